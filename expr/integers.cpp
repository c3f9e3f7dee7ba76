// The values' conversion to the 16-bit integers that settings and built-in functions take.
#include "expr/integers.h"

#include <cmath>

int16_t TruncateToInt16(double value) {
  double whole = std::trunc(value);
  if (!std::isfinite(whole)) return 0;
  // Exact, within (-65536, 65536).
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(std::fmod(whole, 65536.0))));
}
