// Running a command line through the system's command interpreter and waiting for it to end.
#pragma once

#include <string>
#include <vector>

// Runs "/bin/sh -c commandLine" as system() does and waits for it. Returns 0
// when the interpreter ran, whatever its exit status; otherwise the errno of
// the failure to start it.
int RunShellCommand(const std::string& commandLine);

// Runs a program (found along PATH when searchPath is set) with the
// arguments and waits for it, as RunShellCommand does. Returns 0 when it
// ran, with its exit code in exitCode (128 + the signal for one ended by a
// signal); otherwise the errno of the failure to start it.
int RunProgramAndWait(const std::string& path, const std::vector<std::string>& arguments, bool searchPath,
                      int& exitCode);
