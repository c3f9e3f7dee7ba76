// Programs run in the background, each in a process group of its own, with their output in a file.
#pragma once

#include <string>
#include <vector>

struct ChildEnd {
  int pid = 0;
  int exitCode = 0;  // 128 + signal number for a child ended by a signal
};

class CChildProcesses {
 public:
  virtual ~CChildProcesses() = default;
  // Starts program (a path) with arguments (arguments[0] included) in
  // folder: standard input from /dev/null, standard output and error into
  // logPath (created anew, relative to folder), SIGINT and SIGTERM at their
  // defaults. Returns the pid, or -1 when the program could not be started.
  virtual int Start(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
                    const std::string& logPath) = 0;
  // Collects one child that has ended; false when none has, at once.
  virtual bool Collect(ChildEnd& end) = 0;
  // Sends the signal to the child's process group: to whatever it started too.
  virtual void Signal(int pid, int signalNumber) = 0;
};

// The system's processes.
CChildProcesses& SystemChildProcesses();
