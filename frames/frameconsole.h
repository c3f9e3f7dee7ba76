// The console line of a frame that starts or ends while frames render side by side.
#pragma once

#include <string>

struct FrameEvent {
  int frame = 0;           // the frame's number: _loop, as the loop without /J names it
  int frameCount = 0;      // frames of the run; 0 while not known
  bool ended = false;      // false: the frame starts
  bool failed = false;
  int exitCode = 0;        // POV-Ray's, for a failed frame
  double seconds = 0.0;    // the frame's own time, once ended
  int framesDone = 0;      // frames ended so far, this one included
  double secondsSoFar = 0.0;  // since the first frame started
};

// "Kalvane: frame 3 started", or on its end "Kalvane: frame 3 done in 1.2 s (5 of 20 done, 0:00:04 so
// far, 0:00:12 left)"; "failed with exit code 1" for a failed frame; without "of N" and the time left
// while the number of frames is not known. The count is of frames, not a frame's number: a loop's
// frames may begin at 0, an animation's subset anywhere.
std::string FrameLine(const FrameEvent& event);
