// Programs of a batch run with their output passed through and onto the text screen in "$.SCR".
#pragma once

#include <string>
#include <vector>

#include "platform/textscreen.h"

struct ProgramRunResult {
  bool started = false;      // false: the program could not be run
  int exitCode = 0;          // 128 + signal number for a program ended by a signal
  bool interrupted = false;  // ended by SIGINT
};

// Everything written while a batch runs, by this interpreter and by the
// programs it starts, goes to standard output as it comes and onto the
// screen, which other programs see as "$.SCR" in the current directory.
class CScreenRunner {
 public:
  // Loads "$.SCR" (missing or not 4000 bytes: a blank screen) and puts the
  // cursor below the text on it, where the last output ended.
  void Start();
  // Saves the screen to "$.SCR".
  void Finish();

  void Output(const std::string& text);

  // Runs arguments[0] (a path) with the arguments and waits for it: on a
  // pseudo-terminal with the keys forwarded when standard input is a
  // terminal, else with standard output and error on a pipe. SIGINT is
  // ignored here meanwhile, so that the batch outlives the program it
  // interrupts.
  ProgramRunResult Run(const std::vector<std::string>& arguments);

  // Saves the screen and replaces this process by the program; returns
  // only when it could not be started, with the system's error number.
  int Exec(const std::vector<std::string>& arguments);

 private:
  // Saves the screen; a failure is told on standard error, leaves no "$.SCR"
  // and gives false.
  bool SaveScreen() const;

  CTextScreen screen;
};
