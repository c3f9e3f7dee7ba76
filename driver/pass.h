// One pass: from the command line to the hand-over to "$.BAT".
#pragma once

// Runs the main sequence; ends the program with one of its exit codes or
// hands over to the batch.
[[noreturn]] void RunPass(int argc, char** argv);

// The main sequence up to the hand-over: "$.DEF" and "$.BAT" are written.
// Returns whether another pass follows; every earlier end of the pass goes
// through ExitProgram.
bool RunPassToRenderFiles(int argc, char** argv);
