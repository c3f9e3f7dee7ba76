// The file that a command name of a batch line runs, found as DOS finds it.
#pragma once

#include <string>

struct ProgramPath {
  std::string path;      // the Linux path of the file
  bool isBatch = false;  // a batch file, run by this interpreter
};

// Resolves a command name through the DOS path rules: a name with a
// directory or drive is looked up there only, any other in the current
// directory and then in each directory of PATH, every component matched
// ignoring case. In each place the name is tried as written, then, for a
// name ending in .EXE or .COM, without that extension (Linux programs have
// none), then, for a name without extension, with .BAT added. A file whose
// name ends in .BAT is a batch; any other must be executable.
bool FindProgram(const std::string& name, ProgramPath& found);
