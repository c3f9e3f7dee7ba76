// Running a command line through the system's command interpreter and waiting for it to end.
#include "platform/shell.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "platform/filemoments.h"

extern char** environ;

// Starts the program and waits for it; 0 and its wait status, or the errno
// of the failure to start it.
static int SpawnAndWait(const char* path, char* const* arguments, bool searchPath, int& status) {
  // The program sees every byte written so far, and may change any file.
  WriteHeldBytes();
  NoteFileChange();
  // As with system(), Ctrl-C and Ctrl-\ reach the program but leave the
  // waiting one alone; the program gets the dispositions we had.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction oldInterrupt {};
  struct sigaction oldQuit {};
  sigaction(SIGINT, &ignore, &oldInterrupt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  if (oldInterrupt.sa_handler != SIG_IGN) sigaddset(&defaults, SIGINT);
  if (oldQuit.sa_handler != SIG_IGN) sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  pid_t child = 0;
  // posix_spawn reports a failed start as its result, which system() would
  // hide behind the exit status 127.
  int error = searchPath ? posix_spawnp(&child, path, nullptr, &attributes, arguments, environ)
                         : posix_spawn(&child, path, nullptr, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  if (error == 0) {
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  sigaction(SIGINT, &oldInterrupt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return error;
}

int RunShellCommand(const std::string& commandLine) {
#ifdef KALVANE_FUZZING
  // A fuzzed scene's commands are never run.
  (void)commandLine;
  return 0;
#endif
  char shell[] = "sh";
  char option[] = "-c";
  char* arguments[] = {shell, option, const_cast<char*>(commandLine.c_str()), nullptr};
  int status = 0;
  return SpawnAndWait("/bin/sh", arguments, false, status);
}

int RunProgramAndWait(const std::string& path, const std::vector<std::string>& arguments, bool searchPath,
                      int& exitCode) {
  std::vector<char*> vector;
  for (const std::string& argument : arguments) vector.push_back(const_cast<char*>(argument.c_str()));
  vector.push_back(nullptr);
  int status = 0;
  int error = SpawnAndWait(path.c_str(), vector.data(), searchPath, status);
  exitCode = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  return error;
}
