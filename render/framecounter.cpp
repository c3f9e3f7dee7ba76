// The frame counter: the lines each pass of a loop prints before POV-Ray starts.
#include "render/framecounter.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "diagnostics/diagnostics.h"
#include "platform/clock.h"
#include "render/animation.h"

// The variable that carries the time of the loop's first frame from pass to pass.
static constexpr const char* LoopStartVariable = "KALVANE_LOOP_START";

// 7384 s gives 2:03:04; the hours have no upper limit.
static std::string Duration(long seconds) {
  return FormatText("%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string FrameCounterText(int position, int count, long secondsSoFar) {
  std::string text = FormatText("Kalvane: frame %d", position);
  if (count > 0) text += FormatText(" of %d", count);
  text += "\n";
  // The estimate below divides by position - 1, so position 1 must leave here.
  if (position < 2 || secondsSoFar < 0) return text;
  text += "Kalvane: " + Duration(secondsSoFar) + " so far";
  if (count > 0) {
    // position - 1 frames are done and the current one is still to come: at frame 5 of 10 after 60
    // s, 60 * 6 / 4 gives 90 s.
    long left = secondsSoFar * (count - position + 1) / (position - 1);
    text += ", " + Duration(left) + " left";
  }
  return text + "\n";
}

void PrintFrameCounter(const RenderOptions& options, int16_t loopValue) {
  int position = loopValue + 1;
  int count = 0;
  if (options.animation.framesGiven) {
    // Both ends count: loop value 7 in frames 5 to 24 is frame 3 of 20.
    position = loopValue - FirstFrame(options.animation) + 1;
    count = LastFrame(options.animation) - FirstFrame(options.animation) + 1;
  }
  long now = static_cast<long>(CalendarSeconds());
  long secondsSoFar = -1;
  const char* start = getenv(LoopStartVariable);
  if (position <= 1) {
    // The 1 overwrites a start that an earlier loop may have left.
    setenv(LoopStartVariable, std::to_string(now).c_str(), 1);
  } else if (start != nullptr) {
    secondsSoFar = now - std::strtol(start, nullptr, 10);
    // A clock set back would give a negative time, which FrameCounterText takes as not known.
    if (secondsSoFar < 0) secondsSoFar = 0;
  }
  fputs(FrameCounterText(position, count, secondsSoFar).c_str(), stdout);
}
