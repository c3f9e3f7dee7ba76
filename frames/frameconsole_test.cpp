// Tests of the console lines of frames rendered side by side.
#include "frames/frameconsole.h"

#include <gtest/gtest.h>

TEST(FrameConsole, StartAndEndLinesSayWhatIsKnown) {
  EXPECT_EQ(FrameLine({3, 0, false, false, 0, 0.0, 0, 0.0}), "Kalvane: frame 3 started");
  EXPECT_EQ(FrameLine({3, 20, false, false, 0, 0.0, 2, 1.0}), "Kalvane: frame 3 of 20 started");
  EXPECT_EQ(FrameLine({3, 20, true, false, 0, 1.25, 5, 4.0}),
            "Kalvane: frame 3 of 20 done in 1.2 s (5 of 20 done, 4.0 s so far, 12.0 s left)");
  EXPECT_EQ(FrameLine({3, 0, true, true, 1, 0.5, 1, 0.5}),
            "Kalvane: frame 3 failed with exit code 1 in 0.5 s (1 done, 0.5 s so far)");
}

TEST(FrameConsole, TheLastLineNamesTheFailedFrames) {
  EXPECT_EQ(FailedFramesLine({1, 3}, 5), "2 of 5 frames failed: 1, 3");
}
