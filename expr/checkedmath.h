// The mathematical library functions, each checking its own error conditions and reporting them as math errors.
#pragma once

// The functions that can fail. Each gives the library's value, or, for an
// argument outside the domain, a pole or a result out of range, the result of
// the math error handler (0) after reporting under the library name with the
// first argument.
// Angles are in radians here; the degree conversion belongs to the callers.
// A NaN argument gives NaN without a report, as the library does.
double CheckedAcos(double x);
double CheckedAsin(double x);
double CheckedAtan2(double y, double x);
double CheckedCos(double x);
double CheckedSin(double x);
double CheckedTan(double x);
double CheckedCosh(double x);
double CheckedSinh(double x);
double CheckedExp(double x);
double CheckedHypot(double x, double y);
double CheckedLog(double x);
double CheckedLog10(double x);
double CheckedPow(double x, double y);
double CheckedSqrt(double x);
