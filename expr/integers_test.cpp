// Tests of the values' conversion to integers.
#include "expr/integers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

TEST(Integers, TruncationToInt32StaysInRange) {
  EXPECT_EQ(TruncateToInt32(2.9), 2);
  EXPECT_EQ(TruncateToInt32(-2.9), -2);
  // The cast is undefined beyond int32_t's range, so the bounds answer first.
  EXPECT_EQ(TruncateToInt32(1e20), INT32_MAX);
  EXPECT_EQ(TruncateToInt32(-1e20), INT32_MIN);
  // NaN compares false with both bounds, so it needs its own check.
  EXPECT_EQ(TruncateToInt32(std::nan("")), 0);
}
