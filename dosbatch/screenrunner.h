// Programs of a batch run with their output passed through and onto the text screen in "$.SCR".
#pragma once

#include <string>
#include <vector>

#include "platform/textscreen.h"

struct ProgramRunResult {
  bool started = false;  // false: the program could not be run
  int exitCode = 0;      // 128 + signal number for a program ended by a signal
};

// Everything written while a batch runs, by this interpreter and by the
// programs it starts, goes to standard output as it comes and onto the
// screen, which other programs see as "$.SCR" in the current directory.
class CScreenRunner {
 public:
  // Loads "$.SCR" (missing or not 4000 bytes: a blank screen) and puts the
  // cursor below the text on it, where the last output ended. From here on
  // SIGINT is noted instead of ending this process (unless it was ignored
  // when this process started, as it then stays).
  void Start();
  // Saves the screen to "$.SCR".
  void Finish();

  void Output(const std::string& text);

  // Runs arguments[0] (a path) with the arguments and waits for it: on a
  // pseudo-terminal with the keys forwarded when standard input is a
  // terminal, else with standard output and error on a pipe. The program
  // gets SIGINT as this process got it at its start.
  ProgramRunResult Run(const std::vector<std::string>& arguments);

  // Saves the screen and replaces this process by the program; returns
  // only when it could not be started, with the system's error number, or
  // when an interrupt came before (Interrupted is then true).
  int Exec(const std::vector<std::string>& arguments);

  // True once an interrupt came: SIGINT to this process, Ctrl-C typed to a
  // program on its terminal, or a program ended by SIGINT.
  bool Interrupted() const;

 private:
  // Saves the screen; a failure is told on standard error, leaves no "$.SCR"
  // and gives false.
  bool SaveScreen() const;

  CTextScreen screen;
};
