// The values' conversion to the integers that settings, built-in functions, line ranges and seeds take.
#include "expr/integers.h"

#include <cmath>

int16_t TruncateToInt16(double value) {
  double whole = std::trunc(value);
  if (!std::isfinite(whole)) return 0;
  // Exact, within (-65536, 65536).
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(std::fmod(whole, 65536.0))));
}

int32_t TruncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}
