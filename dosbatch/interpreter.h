// The batch language: ECHO, REM, labels, GOTO, IF, CALL and program lines.
#pragma once

#include <string>

#include "dosbatch/screenrunner.h"

// Runs a command line as the DOS command interpreter's /C does: a batch it
// names runs in its place. Returns the exit code of the interpreter: the
// ERRORLEVEL left by the last program run (0 when none ran); 130 when an
// interrupt came (CScreenRunner::Interrupted), which ends every batch
// whatever the program's status; 127 when a program line names nothing that
// can be run, which ends the batch too.
int InterpretCommandLine(const std::string& commandLine, CScreenRunner& runner);
