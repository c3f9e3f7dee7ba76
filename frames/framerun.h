// Kalvane's run: one pass handed over to "$.BAT", or with /J or /D every pass of the loop in this process.
#pragma once

// Runs the first pass; without /J and /D hands over to "$.BAT" as a pass
// does. With /J the passes follow one another here, each frame's files are
// kept in a folder of its own, and POV-Ray renders the frames side by side;
// with /D the frames' folders and a job list for other machines are written
// and nothing is rendered. Ends the program.
[[noreturn]] void RunKalvane(int argc, char** argv);
