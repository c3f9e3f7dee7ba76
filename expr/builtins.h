// The table of the 32 built-in functions, the factorial, the random generator and the tone.
#pragma once

#include <cstdint>

struct BuiltinFunction {
  const char* name;  // nullptr in the end row
  int16_t arity;
  double (*handler)(const double* arguments);
};

// The 32 rows in their order, then an end row without a name.
extern const BuiltinFunction BuiltinFunctions[];

inline constexpr double DegToRad = 0.0174532925199433;
inline constexpr double RadToDeg = 57.2957795130823;
inline constexpr int FactorialLimit = 69;

// x! for integers 0 to 69; otherwise a "'!' fact" domain error, status 4, 0.
double Factorial(double x);

// The state of the random generator behind rand(); #srand seeds it.
void SeedRandom(uint16_t seed);
int NextRandom();  // 0 to 32767

// Sounds frequency Hz for duration hundredths of a second and returns after it.
void PlayTone(int16_t frequency, int16_t duration);
int32_t ElapsedTicks(int16_t unitsPerSecond);
