// The frame counter: the lines each pass of a loop prints before POV-Ray starts.
#pragma once

#include <cstdint>
#include <string>

#include "render/renderoptions.h"

// "Kalvane: frame 3 of 20\n" (without " of 20" when count is 0), and from
// the second frame on, when secondsSoFar is not negative, a line with the
// time the frames took so far and, with a count, the time left at that rate.
std::string FrameCounterText(int position, int count, long secondsSoFar);

// Prints the counter of this pass: the frame of the animation among its
// frames, or the pass of a loop that only its condition ends. The first frame
// notes the time in the environment, which the later passes inherit.
void PrintFrameCounter(const RenderOptions& options, int16_t loopValue);
