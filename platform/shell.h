// Running a command line through the system's command interpreter and waiting for it to end.
#pragma once

#include <string>

// Runs "/bin/sh -c commandLine" as system() does and waits for it. Returns 0
// when the interpreter ran, whatever its exit status; otherwise the errno of
// the failure to start it.
int RunShellCommand(const std::string& commandLine);
