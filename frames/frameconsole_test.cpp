// Tests of the console lines of frames rendered side by side.
#include "frames/frameconsole.h"

#include <gtest/gtest.h>

TEST(FrameConsole, StartAndEndLinesSayWhatIsKnown) {
  EXPECT_EQ(FrameLine({3, 0, false, false, 0, 0.0, 0, 0.0}), "Kalvane: frame 3 started");
  EXPECT_EQ(FrameLine({0, 20, false, false, 0, 0.0, 2, 1.0}), "Kalvane: frame 0 started");
  // Five frames took 4 s: 15 more at that rate, in the frame counter's words.
  EXPECT_EQ(FrameLine({3, 20, true, false, 0, 1.25, 5, 4.4}),
            "Kalvane: frame 3 done in 1.2 s (5 of 20 done, 0:00:04 so far, 0:00:12 left)");
  EXPECT_EQ(FrameLine({3, 0, true, true, 1, 0.5, 1, 0.5}),
            "Kalvane: frame 3 failed with exit code 1 in 0.5 s (1 done, 0:00:01 so far)");
}
