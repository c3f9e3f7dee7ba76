// The mathematical library functions, each checking its own error conditions and reporting them as math errors.
#include "expr/checkedmath.h"

#include <cfloat>
#include <cmath>

#include "expr/matherror.h"

// The library reduces every finite trigonometric argument exactly, so it
// never loses significance; an infinite argument is outside the domain.
static double Trigonometric(double (*function)(double), const char* name, double x) {
  if (std::isinf(x)) return RaiseMathError(MathDomain, name, x);
  return function(x);
}

// A finite argument whose result is infinite has overflowed.
static double Overflowing(double result, const char* name, double x, double y = 0.0) {
  if (std::isinf(result) && std::isfinite(x) && std::isfinite(y)) return RaiseMathError(MathOverflow, name, x, y);
  return result;
}

double CheckedAcos(double x) {
  if (std::fabs(x) > 1.0) return RaiseMathError(MathDomain, "acos", x);
  return std::acos(x);
}

double CheckedAsin(double x) {
  if (std::fabs(x) > 1.0) return RaiseMathError(MathDomain, "asin", x);
  return std::asin(x);
}

double CheckedAtan2(double y, double x) {
  if (y == 0.0 && x == 0.0) return RaiseMathError(MathDomain, "atan2", y, x);
  return std::atan2(y, x);
}

double CheckedCos(double x) { return Trigonometric(std::cos, "cos", x); }
double CheckedSin(double x) { return Trigonometric(std::sin, "sin", x); }
double CheckedTan(double x) { return Trigonometric(std::tan, "tan", x); }

double CheckedCosh(double x) { return Overflowing(std::cosh(x), "cosh", x); }
double CheckedSinh(double x) { return Overflowing(std::sinh(x), "sinh", x); }

double CheckedExp(double x) {
  double result = std::exp(x);
  // Below the smallest normal double the result has lost its precision.
  if (std::isfinite(x) && result < DBL_MIN) return RaiseMathError(MathUnderflow, "exp", x);
  return Overflowing(result, "exp", x);
}

double CheckedHypot(double x, double y) { return Overflowing(std::hypot(x, y), "hypot", x, y); }

static double Logarithm(double (*function)(double), const char* name, double x) {
  if (x < 0.0) return RaiseMathError(MathDomain, name, x);
  if (x == 0.0) return RaiseMathError(MathSingularity, name, x);
  return function(x);
}

double CheckedLog(double x) { return Logarithm(std::log, "log", x); }
double CheckedLog10(double x) { return Logarithm(std::log10, "log10", x); }

double CheckedPow(double x, double y) {
  if (x < 0.0 && std::isfinite(x) && std::isfinite(y) && std::trunc(y) != y) {
    return RaiseMathError(MathDomain, "pow", x, y);
  }
  if (x == 0.0 && y < 0.0) return RaiseMathError(MathSingularity, "pow", x, y);
  double result = std::pow(x, y);
  // A nonzero finite base gives a nonzero power; one below the smallest
  // normal double has underflowed.
  if (x != 0.0 && std::isfinite(x) && std::isfinite(y) && std::fabs(result) < DBL_MIN) {
    return RaiseMathError(MathUnderflow, "pow", x, y);
  }
  return Overflowing(result, "pow", x, y);
}

double CheckedSqrt(double x) {
  if (x < 0.0) return RaiseMathError(MathDomain, "sqrt", x);
  return std::sqrt(x);
}
