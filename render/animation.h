// POV-Ray 3.7's animation as Kalvane's render loop: its frames, the clock of each, the switches that render one.
#pragma once

#include <cstdint>
#include <string>

// What +KFI +KFF +KI +KF +KC +SF +EF said; POV-Ray's defaults otherwise.
struct Animation {
  bool framesGiven = false;  // +KFI or +KFF: POV-Ray animates, Kalvane makes one pass per frame
  int16_t initialFrame = 1;
  int16_t finalFrame = 1;
  double initialClock = 0.0;
  double finalClock = 1.0;
  bool cyclic = false;
  bool subsetStartGiven = false;
  bool subsetEndGiven = false;
  double subsetStart = 0.0;  // a frame number, or a fraction between 0 and 1
  double subsetEnd = 0.0;
};

// The first and the last frame rendered, the subset applied as POV-Ray applies it.
int16_t FirstFrame(const Animation& animation);
int16_t LastFrame(const Animation& animation);

// The clock POV-Ray gives the frame (it keeps it in single precision). A
// single frame that is not cyclic has the initial clock.
double FrameClock(const Animation& animation, int frame);

// The switches that make POV-Ray render the one frame of its animation: "+SF3 +EF3".
std::string FrameSwitches(int frame);
