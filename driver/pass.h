// One pass: from the command line to the hand-over to "$.BAT".
#pragma once

// Runs the main sequence; ends the program with one of its exit codes or
// hands over to the batch.
[[noreturn]] void RunPass(int argc, char** argv);

// The main sequence up to the hand-over: "$.DEF" and "$.BAT" are written.
// Returns whether another pass follows; every earlier end of the pass goes
// through ExitProgram.
bool RunPassToRenderFiles(int argc, char** argv);

// The end of a pass that hands over: the frame counter of a loop, the folder
// lock and the record of frames handed on, and "$.BAT" run; the last pass of
// a loop waits for it and names the frames POV-Ray failed on.
[[noreturn]] void HandOverToBatch(bool loopContinue);
