// Tests of the animation's frames and clocks: the frames and clocks POV-Ray 3.7 itself renders.
#include "render/animation.h"

#include <gtest/gtest.h>

namespace {

Animation Frames(int16_t initial, int16_t final) {
  Animation a;
  a.framesGiven = true;
  a.initialFrame = initial;
  a.finalFrame = final;
  return a;
}

Animation Subset(Animation a, double start, double end) {
  a.subsetStartGiven = start >= -100;
  a.subsetStart = start;
  a.subsetEndGiven = end >= -100;
  a.subsetEnd = end;
  return a;
}

}  // namespace

// The frames POV-Ray 3.7 rendered with these switches (a value below -100 stands for none).
TEST(Animation, FramesOfTheSubsetAsPovrayTakesThem) {
  struct Case {
    Animation animation;
    int first;
    int last;
  };
  const Case cases[] = {
      {Frames(1, 10), 1, 10},
      {Frames(5, 3), 5, 5},                       // +KFI5 +KFF3
      {Subset(Frames(1, 10), 3, 5), 3, 5},
      {Subset(Frames(1, 10), 0.5, 0.7), 5, 7},    // fractions of the number of frames
      {Subset(Frames(1, 10), 0.55, -200), 5, 10},
      {Subset(Frames(0, 20), 0.33, 0.33), 6, 6},
      {Subset(Frames(11, 20), 0.6, 0.9), 11, 11},  // 6 and 9: frame numbers below the first
      {Subset(Frames(1, 10), 1.0, 1), 1, 1},       // 1.0 is a frame, not all of the frames
      {Subset(Frames(1, 10), 12, 15), 12, 15},     // beyond the final frame
      {Subset(Frames(1, 10), 5, 3), 5, 5},
      {Subset(Frames(1, 10), -3, 2), 1, 2},
      {Subset(Frames(1, 10), 8, -200), 8, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstFrame(c.animation), c.first) << c.animation.subsetStart;
    EXPECT_EQ(LastFrame(c.animation), c.last) << c.animation.subsetEnd;
  }
}

// The clocks POV-Ray 3.7 printed for these frames, which it keeps in single precision.
TEST(Animation, ClockOfEachFrameAsPovrayComputesIt) {
  Animation ten = Frames(1, 10);
  EXPECT_EQ(FrameClock(ten, 1), 0.0);
  EXPECT_EQ(FrameClock(ten, 3), static_cast<double>(2.0f / 9.0f));
  EXPECT_NEAR(FrameClock(ten, 3), 0.222222223878, 1e-12);
  EXPECT_EQ(FrameClock(ten, 10), 1.0);
  EXPECT_NEAR(FrameClock(ten, 12), 1.222222208977, 1e-12);

  Animation cyclic = ten;
  cyclic.cyclic = true;
  EXPECT_NEAR(FrameClock(cyclic, 3), 0.200000002980, 1e-12);

  Animation backwards = Frames(1, 3);
  backwards.initialClock = 2;
  backwards.finalClock = 1;
  backwards.cyclic = true;
  EXPECT_NEAR(FrameClock(backwards, 2), 1.666666626930, 1e-12);

  // POV-Ray divides by nothing here and gives its scene no number; Kalvane gives the initial clock.
  Animation single = Frames(3, 3);
  single.initialClock = 0.5;
  EXPECT_EQ(FrameClock(single, 3), 0.5);
}

TEST(Animation, SwitchesOfOneFrame) { EXPECT_EQ(FrameSwitches(7), "+SF7 +EF7"); }
