// The one handler of mathematical errors: prints the message, zeroes the result, sets MathErrorFlag.
#pragma once

#include <cstdint>

inline constexpr int16_t MathDomain = 1;
inline constexpr int16_t MathSingularity = 2;
inline constexpr int16_t MathOverflow = 3;
inline constexpr int16_t MathUnderflow = 4;
inline constexpr int16_t MathTotalLoss = 5;
inline constexpr int16_t MathPartialLoss = 6;

struct MathError {
  int16_t kind = 0;
  const char* functionName = "";
  double arg1 = 0.0;
  double arg2 = 0.0;
  double result = 0.0;
};

// "\nMath error in %s:%ld, function %s (%s): " and the kind's text; always 1.
int16_t MathErrorHandler(MathError& error);

// Fills a record, hands it to the handler and returns its result (0).
double RaiseMathError(int16_t kind, const char* functionName, double arg1, double arg2 = 0.0);

extern uint8_t MathErrorFlag;  // a math error was reported in this pass
