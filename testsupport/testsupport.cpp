// Helpers for tests: temporary folders, files, a function run in a child process, the programs run.
#include "testsupport/testsupport.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "render/renderoptions.h"

// Gives tests temporary folders, file access and child processes whose output and exit status come
// back in a ChildResult. The runners share one pattern: fork, rewire standard input, output and
// error in the child, then collect output in the parent until its end before waiting for the exit
// status. Programs are launched from a ProgramRun, either over pipes or on a pseudo-terminal, and
// the kalvane helpers only fill in such a record and hand it to RunProgram. ScanArguments instead
// works in the test process itself and resets program-wide settings there.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kalvane-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Reads to the end of input, which a pipe reports only once every copy of its write end is closed.
// A caller must therefore close its own copy first.
static std::string Drain(int fd) {
  std::string text;
  char chunk[4096];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
      text.append(chunk, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  return text;
}

// Folds both ways of ending into one number: a program stopped by SIGALRM (14) yields 128 + 14 =
// 142, and a status that is neither yields -1.
static int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

ChildResult RunInChild(const std::function<void()>& body, const std::string& dir) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  // Text still buffered at the fork would be copied into the child and show up in the captured
  // output too.
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    close(pipeFds[1]);
    int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    setsid();
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
    body();
    fflush(stdout);
    // Unlike _exit, this runs exit handlers and the destructors of static objects in the child.
    std::exit(0);
  }
  close(pipeFds[1]);
  ChildResult result;
  result.output = Drain(pipeFds[0]);
  close(pipeFds[0]);
  // Waiting comes after draining: a child blocked on a full pipe would never exit.
  result.exitCode = Wait(pid);
  return result;
}

int ForkOnTerminal(int master, int slave) {
  fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    // Only a session leader without a controlling terminal can take one, so setsid has to come
    // first.
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    close(master);
    close(slave);
  }
  return pid;
}

// The arguments as a vector for exec, ending with a null pointer.
static std::vector<char*> ArgumentVector(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  // The pointers borrow the strings' storage, so the arguments must stay alive and unchanged until
  // execv.
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Called between fork and execv, so the changes reach the launched program and leave the test's
// own environment alone.
static void SetEnvironment(const std::map<std::string, std::string>& environment) {
  for (const auto& [name, value] : environment) {
    if (value.empty()) {
      unsetenv(name.c_str());
    } else {
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
}

ChildResult RunProgram(const ProgramRun& run) {
  int outFds[2];
  int inFds[2];
  if (pipe(outFds) != 0 || pipe(inFds) != 0) throw std::runtime_error("pipe failed");
  fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(inFds[0], 0);
    dup2(outFds[1], 1);
    dup2(outFds[1], 2);
    close(inFds[0]);
    close(inFds[1]);
    close(outFds[0]);
    close(outFds[1]);
    // A session of its own: no controlling terminal, so that keys come from
    // standard input alone wherever the tests run.
    setsid();
    if (!run.dir.empty() && chdir(run.dir.c_str()) != 0) _exit(126);
    SetEnvironment(run.environment);
    std::vector<char*> argv = ArgumentVector(run.arguments);
    // A pending alarm survives execv, so it limits the program itself; unless the program handles
    // SIGALRM, running over time ends it. A timeout of 0 sets no limit.
    alarm(static_cast<unsigned>(run.timeoutSeconds));
    execv(argv[0], argv.data());
    // Reached only when execv fails, since it does not return otherwise.
    _exit(127);
  }
  // Both ends are closed before the feeder is forked. A feeder holding the output's write end
  // would delay the end Drain waits for, and one holding the input's read end would never see its
  // writes fail after the program has gone.
  close(inFds[0]);
  close(outFds[1]);
  // Feed standard input from a child of our own so that a large input cannot
  // block against a full output pipe.
  pid_t feeder = fork();
  if (feeder == 0) {
    close(outFds[0]);
    // With the signal ignored, writing to a program that no longer reads fails with an error,
    // which ends the loop.
    signal(SIGPIPE, SIG_IGN);
    size_t done = 0;
    while (done < run.input.size()) {
      ssize_t n = write(inFds[1], run.input.data() + done, run.input.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  // The program sees the end of its input only when this copy and the feeder's are both closed.
  close(inFds[1]);
  ChildResult result;
  result.output = Drain(outFds[0]);
  close(outFds[0]);
  result.exitCode = Wait(pid);
  Wait(feeder);
  return result;
}

ChildResult RunProgramOnTerminal(const ProgramRun& run, const std::string& typed) {
  int master = -1;
  int slave = -1;
  int inFds[2] = {-1, -1};
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
  if (!run.input.empty() && pipe(inFds) != 0) throw std::runtime_error("pipe failed");
  fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(inFds[0] >= 0 ? inFds[0] : slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    close(master);
    close(slave);
    if (inFds[0] >= 0) {
      close(inFds[0]);
      close(inFds[1]);
    }
    if (!run.dir.empty() && chdir(run.dir.c_str()) != 0) _exit(126);
    SetEnvironment(run.environment);
    alarm(static_cast<unsigned>(run.timeoutSeconds));
    std::vector<char*> argv = ArgumentVector(run.arguments);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // While the parent kept the slave open, the read loop below would never see the terminal's last
  // holder go.
  close(slave);
  if (inFds[0] >= 0) {
    close(inFds[0]);
    if (write(inFds[1], run.input.data(), run.input.size()) < 0) perror("write");
    close(inFds[1]);
  }
  // The output is read as it comes, so that the program never blocks on a
  // full terminal; it ends when the last holder of the terminal has gone.
  ChildResult result;
  bool typedYet = typed.empty();
  char chunk[4096];
  for (;;) {
    if (!typedYet) {
      termios mode{};
      // The mode read through the master is that of the slave; a cleared ICANON shows that the
      // program has left line-by-line input.
      if (tcgetattr(master, &mode) == 0 && (mode.c_lflag & ICANON) == 0) {
        typedYet = write(master, typed.data(), typed.size()) == static_cast<ssize_t>(typed.size());
      }
    }
    pollfd request{master, POLLIN, 0};
    // The 10 ms limit brings a silent program back to the mode check above, so typing does not
    // depend on output arriving.
    if (poll(&request, 1, 10) <= 0) continue;
    ssize_t n = read(master, chunk, sizeof chunk);
    if (n > 0) {
      result.output.append(chunk, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(master);
  result.exitCode = Wait(pid);
  return result;
}

bool WaitUntil(const std::function<bool()>& ready) {
  for (int tries = 0; tries < 1000; ++tries) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One last check after the final sleep.
  return ready();
}

ChildResult RunKalvaneToHandOver(const TempDir& dir, const std::vector<std::string>& arguments) {
  ProgramRun run;
  run.arguments = {KalvanePath()};
  run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
  run.dir = dir.Path();
  run.environment["COMSPEC"] = "/bin/true";
  return RunProgram(run);
}

RenderOptions ScanArguments(std::vector<std::string> arguments) {
  povrayLocation.clear();
  inputVariableFile.clear();
  outputVariableFile.clear();
  loopCondition.clear();
  declarations.clear();
  printVariables = 0;
  arguments.insert(arguments.begin(), "prog");
  std::vector<char*> vector;
  // The pointers are taken after the insertion above, which may move the strings.
  for (std::string& argument : arguments) vector.push_back(argument.data());
  RenderOptions options{};
  options.ScanCommandLine(static_cast<int>(vector.size()), vector.data());
  return options;
}

std::string PovrayFolder() {
  const char* path = getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // For "/a::/b" the folders start at 0, 3 and 4: the empty one in the middle is skipped, and
  // start = 7 then passes the size of 6 and ends the search.
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string folder = folders.substr(start, end - start);
    if (!folder.empty() && FileExists(folder + "/povray")) return folder;
    start = end + 1;
  }
  return "";
}

ChildResult RunKalvaneWithPovray(const std::string& dir, std::vector<std::string> arguments,
                                 const std::string& script) {
  std::string povray = PovrayFolder();
  // A missing povray marks the test as failed, but the run still goes ahead.
  EXPECT_FALSE(povray.empty()) << "povray is not on PATH; scripts/install-deps.sh povray installs it";
  ProgramRun run;
  run.arguments = {KalvanePath()};
  // The shell takes the first word after the script as $0, so the arguments appended below become
  // $1 onwards.
  if (!script.empty()) run.arguments = {"/bin/sh", "-c", script, KalvanePath()};
  run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
  run.dir = dir;
  run.environment["COMSPEC"] = "";
  run.environment["PATH"] = povray + ":/usr/bin:/bin";
  run.environment["HOME"] = dir;
  run.environment["KALVANE_POVRAY_LIBRARY"] = "";  // POV-Ray's own configuration names its library
  run.timeoutSeconds = 120;
  return RunProgram(run);
}

std::string KalvanePath() { return std::string(KALVANE_BINARY_DIR) + "/kalvane"; }
std::string DosbatchPath() { return std::string(KALVANE_BINARY_DIR) + "/dosbatch"; }
std::string SourcePath(const std::string& relative) { return std::string(KALVANE_SOURCE_DIR) + "/" + relative; }
