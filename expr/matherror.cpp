// The one handler of mathematical errors: prints the message, zeroes the result, sets MathErrorFlag.
#include "expr/matherror.h"

#include <cstdio>

#include "diagnostics/diagnostics.h"

// Turns a failed operation into a printed message and a zero result. RaiseMathError packs the
// operation's arguments into a record, MathErrorHandler prints it with the position held in
// errorContext, and the record's zeroed result goes back to the caller as the value. Nothing here
// clears MathErrorFlag, so it stays 1 until other code resets it.
uint8_t MathErrorFlag = 0;

static const char* KindText(int16_t kind) {
  switch (kind) {
    case MathDomain: return "Argument domain error";
    case MathSingularity: return "Argument singularity";
    case MathOverflow: return "Overflow range error";
    case MathUnderflow: return "Underflow range error";
    case MathTotalLoss: return "Total loss of significance";
    case MathPartialLoss: return "Partial loss of significance";
    default: return "Unknown Math error (!)";
  }
}

int16_t MathErrorHandler(MathError& error) {
  const char* fileName = errorContext.fileName != nullptr ? errorContext.fileName : "(null)";
  // Only arg1 is printed: pow(10,400) is reported as "function pow (10)".
  printf("\nMath error in %s:%ld, function %s (%s): ", fileName, static_cast<long>(errorContext.lineNumber),
         error.functionName, FormatNumber(error.arg1).c_str());
  error.result = 0.0;
  fputs(KindText(error.kind), stdout);
  MathErrorFlag = 1;
  return 1;
}

double RaiseMathError(int16_t kind, const char* functionName, double arg1, double arg2) {
  MathError error;
  error.kind = kind;
  error.functionName = functionName;
  error.arg1 = arg1;
  error.arg2 = arg2;
  MathErrorHandler(error);
  return error.result;
}
