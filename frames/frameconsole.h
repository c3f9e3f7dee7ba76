// The console line of a frame that starts or ends while frames render side by side.
#pragma once

#include <string>
#include <vector>

struct FrameEvent {
  int frame = 0;
  int frameCount = 0;      // frames of the run; 0 while the passes have not all run
  bool ended = false;      // false: the frame starts
  bool failed = false;
  int exitCode = 0;        // POV-Ray's, for a failed frame
  double seconds = 0.0;    // the frame's own time, once ended
  int framesDone = 0;      // frames ended so far, this one included
  double secondsSoFar = 0.0;  // since the first frame started
};

// "Kalvane: frame 3 of 20 started", or on its end "Kalvane: frame 3 of 20 done in 1.2 s (5 of 20
// done, 4.0 s so far, 12.0 s left)"; "failed with exit code 1" for a failed frame; without "of N"
// and the time left while the number of frames is not known.
std::string FrameLine(const FrameEvent& event);

// "2 of 5 frames failed: 1, 3"
std::string FailedFramesLine(const std::vector<int>& failed, int frameCount);
