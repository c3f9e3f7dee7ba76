// Programs run in the background, each in a process group of its own, with their output in a file.
#include "platform/childprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/filemoments.h"

namespace {

class CSystemChildProcesses : public CChildProcesses {
 public:
  int Start(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
            const std::string& logPath) override;
  bool Collect(ChildEnd& end) override;
  void Signal(int pid, int signalNumber) override;
};

}  // namespace

CChildProcesses& SystemChildProcesses() {
  static CSystemChildProcesses processes;
  return processes;
}

// Only async-signal-safe calls between fork and exec; a failure is told
// through the pipe, which a good exec closes.
int CSystemChildProcesses::Start(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::string& folder, const std::string& logPath) {
  WriteHeldBytes();
  std::vector<char*> vector;
  for (const std::string& argument : arguments) vector.push_back(const_cast<char*>(argument.c_str()));
  vector.push_back(nullptr);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    // Its own group: Ctrl-C typed at the terminal reaches Kalvane alone,
    // which passes it on, and a signal to the group ends what it started.
    setpgid(0, 0);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    sigaction(SIGINT, &defaults, nullptr);
    sigaction(SIGTERM, &defaults, nullptr);
    int error = 0;
    int input = open("/dev/null", O_RDONLY);
    if (chdir(folder.c_str()) != 0) error = errno;
    int log = error == 0 ? open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    if (error == 0 && (input < 0 || log < 0)) error = errno;
    if (error == 0) {
      dup2(input, STDIN_FILENO);
      dup2(log, STDOUT_FILENO);
      dup2(log, STDERR_FILENO);
      execv(program.c_str(), vector.data());
      error = errno;
    }
    ssize_t written = write(report[1], &error, sizeof error);
    (void)written;
    _exit(127);
  }
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    return -1;
  }
  // The parent sets the group too, so that a signal sent at once reaches it.
  setpgid(pid, pid);
  int error = 0;
  ssize_t got;
  while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (got == 0) return pid;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  errno = error;
  return -1;
}

bool CSystemChildProcesses::Collect(ChildEnd& end) {
  int status = 0;
  pid_t pid = waitpid(-1, &status, WNOHANG);
  if (pid <= 0) return false;
  end.pid = pid;
  end.exitCode = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : (WIFEXITED(status) ? WEXITSTATUS(status) : 1);
  return true;
}

void CSystemChildProcesses::Signal(int pid, int signalNumber) {
  if (kill(-pid, signalNumber) != 0) kill(pid, signalNumber);
}
