// Running a command line through the system's command interpreter and waiting for it to end.
#include "platform/shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

int RunCommandLine(const std::string& commandLine) {
  char shell[] = "sh";
  char option[] = "-c";
  char* arguments[] = {shell, option, const_cast<char*>(commandLine.c_str()), nullptr};
  pid_t child = 0;
  // posix_spawn reports a failed exec of the interpreter as its result,
  // which system() would hide behind the exit status 127.
  int error = posix_spawn(&child, "/bin/sh", nullptr, nullptr, arguments, environ);
  if (error != 0) return error;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) break;
  }
  return 0;
}
