// The values' conversion to the integers that settings, built-in functions, line ranges and seeds take.
#pragma once

#include <cstdint>

// trunc(value) taken as a 16-bit signed integer: its low 16 bits. Values
// without an integer part (infinities, undefined values) give 0.
int16_t TruncateToInt16(double value);
// A value truncated toward zero as a 32-bit signed integer; beyond the
// range, the nearest end; NaN gives 0.
int32_t TruncateToInt32(double value);
