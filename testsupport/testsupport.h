// Helpers for tests: temporary folders, files, a function run in a child process, the programs run.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "render/renderoptions.h"

// A fresh folder under the system's temporary folder, removed with its content.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path; }
  std::string File(const std::string& name) const { return path + "/" + name; }

 private:
  std::string path;
};

void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);  // empty when missing
bool FileExists(const std::string& path);

// Polls ready every 10 ms for up to 10 seconds; whether it came true.
bool WaitUntil(const std::function<bool()>& ready);

struct ChildResult {
  int exitCode = -1;  // 128 + signal number for a child ended by a signal
  std::string output;  // what the child wrote to standard output and standard error
};

// Runs body in a forked child whose current folder is dir (when not empty),
// in a session of its own without a terminal, with its standard output
// captured; a body that returns exits with 0.
ChildResult RunInChild(const std::function<void()>& body, const std::string& dir = "");

// Forks a child that runs on the terminal whose ends are master and slave:
// a session of its own with the slave as its controlling terminal and its
// standard input, output and error. Returns 0 in the child, the child's pid
// (or -1) in the parent.
int ForkOnTerminal(int master, int slave);

struct ProgramRun {
  std::vector<std::string> arguments;  // arguments[0] is the program's path
  std::string dir;                     // current folder
  std::string input;                   // standard input
  std::map<std::string, std::string> environment;  // set (empty value: unset) on top of ours
  int timeoutSeconds = 60;
};

// Runs a program in a session of its own, without a terminal, and captures
// its standard output and error.
ChildResult RunProgram(const ProgramRun& run);

// Runs a program on a pseudo-terminal of its own, its controlling terminal
// and its standard output and error; standard input is that terminal too,
// or a pipe holding run.input (a few bytes) when that is not empty. What is typed goes to
// the terminal once the program has switched it to raw mode to read keys.
ChildResult RunProgramOnTerminal(const ProgramRun& run, const std::string& typed);

// Runs kalvane with the arguments in dir up to its hand-over, which goes to
// COMSPEC=/bin/true: "$.DEF" and "$.BAT" are left as the pass wrote them.
ChildResult RunKalvaneToHandOver(const TempDir& dir, const std::vector<std::string>& arguments);

// Scans arguments (without the program's name) as a command line into a
// fresh record, the driver settings emptied first.
RenderOptions ScanArguments(std::vector<std::string> arguments);

// The folder of the first povray along PATH, or empty.
std::string PovrayFolder();

// Runs kalvane with the arguments in dir, with no COMSPEC so that the hand-over finds dosbatch
// beside kalvane, with a PATH on which povray resolves, and dir as HOME (POV-Ray's user settings).
// With a shell script, the script runs instead, with kalvane's path as its $0.
ChildResult RunKalvaneWithPovray(const std::string& dir, std::vector<std::string> arguments,
                                 const std::string& script = "");

// Paths of the built programs and of the source tree.
std::string KalvanePath();
std::string DosbatchPath();
std::string SourcePath(const std::string& relative);
