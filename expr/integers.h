// The values' conversion to the 16-bit integers that settings and built-in functions take.
#pragma once

#include <cstdint>

// trunc(value) taken as a 16-bit signed integer: its low 16 bits. Values
// without an integer part (infinities, undefined values) give 0.
int16_t TruncateToInt16(double value);
