// Tests of the frame counter's text.
#include "render/framecounter.h"

#include <gtest/gtest.h>

TEST(FrameCounter, FrameAndTimeSoFarAndLeft) {
  EXPECT_EQ(FrameCounterText(1, 20, -1), "Kalvane: frame 1 of 20\n");
  EXPECT_EQ(FrameCounterText(1, 20, 0), "Kalvane: frame 1 of 20\n");
  // Two frames took 10 s: 18 more at that rate.
  EXPECT_EQ(FrameCounterText(3, 20, 10), "Kalvane: frame 3 of 20\nKalvane: 0:00:10 so far, 0:01:30 left\n");
  EXPECT_EQ(FrameCounterText(2, 2, 3725), "Kalvane: frame 2 of 2\nKalvane: 1:02:05 so far, 1:02:05 left\n");
  // A loop that only its condition ends has no count and no time left.
  EXPECT_EQ(FrameCounterText(4, 0, 61), "Kalvane: frame 4\nKalvane: 0:01:01 so far\n");
  // A later frame whose loop's start is not known.
  EXPECT_EQ(FrameCounterText(4, 5, -1), "Kalvane: frame 4 of 5\n");
}
