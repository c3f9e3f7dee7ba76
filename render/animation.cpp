// POV-Ray 3.7's animation as Kalvane's render loop: its frames, the clock of each, the switches that render one.
#include "render/animation.h"

#include <algorithm>

// POV-Ray ends an animation no earlier than it begins.
static int LastOfAll(const Animation& a) { return std::max<int>(a.initialFrame, a.finalFrame); }

// A subset value below 1 and above 0 is a fraction of the number of frames;
// POV-Ray takes that many frames as the frame number itself, cut to a whole.
static int SubsetFrame(const Animation& a, double value) {
  if (value > 0.0 && value < 1.0) return static_cast<int>(value * (LastOfAll(a) - a.initialFrame + 1));
  if (value <= -32768.0 || value >= 32768.0) return value < 0 ? -32768 : 32767;
  return static_cast<int>(value);
}

int16_t FirstFrame(const Animation& a) {
  int first = a.subsetStartGiven ? SubsetFrame(a, a.subsetStart) : a.initialFrame;
  return static_cast<int16_t>(std::max<int>(first, a.initialFrame));
}

int16_t LastFrame(const Animation& a) {
  int last = a.subsetEndGiven ? SubsetFrame(a, a.subsetEnd) : LastOfAll(a);
  return static_cast<int16_t>(std::max<int>(last, FirstFrame(a)));
}

double FrameClock(const Animation& a, int frame) {
  // A cyclic animation's last frame stops one step short of the final clock.
  int steps = LastOfAll(a) - a.initialFrame + (a.cyclic ? 1 : 0);
  if (steps == 0) return a.initialClock;
  double clock = a.initialClock + (a.finalClock - a.initialClock) * (frame - a.initialFrame) / steps;
  return static_cast<float>(clock);
}

std::string FrameSwitches(int frame) {
  std::string number = std::to_string(frame);
  return "+SF" + number + " +EF" + number;
}
