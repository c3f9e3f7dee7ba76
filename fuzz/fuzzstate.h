// The fuzz targets' shared set-up: a private folder, a fresh program state, fatal errors as returns.
#pragma once

#include <functional>
#include <string>

// Once per process: moves into a private temporary folder. Every input:
// empties the folder, resets the program-wide state, mutes the speaker and
// gives a keyboard that presses ESC after a thousand lines. (Commands and
// the hand-over to the batch never run in the fuzzing build.)
void PrepareFuzzRun();

// Runs body; an exit of the program (a fatal error, the end of a pass) comes
// back as a return, its exit code the result (-1 when body returned). A file
// that body leaves open aborts the run.
int RunGuarded(const std::function<void()>& body);

void WriteFuzzFile(const std::string& name, const std::string& content);
