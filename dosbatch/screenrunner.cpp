// Programs of a batch run with their output passed through and onto the text screen in "$.SCR".
#include "dosbatch/screenrunner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/terminal.h"

// The real terminal's mode while keys are forwarded, for the handlers that
// give it back when a signal ends this process meanwhile.
static struct termios savedTerminal;
static const int RestoredSignals[] = {SIGTERM, SIGHUP, SIGQUIT};

// Set by an interrupt; read by the batch after each program and before each
// command, so that none is lost between the two.
static volatile sig_atomic_t interruptSeen = 0;
// SIGINT as this process got it, and so as the programs get it.
static struct sigaction inheritedInterrupt;

static void NoteInterrupt(int) { interruptSeen = 1; }

static void NoteInterrupts() {
  if (inheritedInterrupt.sa_handler == SIG_IGN) return;
  struct sigaction note {};
  note.sa_handler = NoteInterrupt;
  note.sa_flags = SA_RESTART;
  sigemptyset(&note.sa_mask);
  sigaction(SIGINT, &note, nullptr);
}

// Blocks SIGINT; gives back the mask that was before, for RestoreMask.
static sigset_t BlockInterrupt() {
  sigset_t interrupt, before;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigprocmask(SIG_BLOCK, &interrupt, &before);
  return before;
}

static void RestoreMask(const sigset_t& mask) { sigprocmask(SIG_SETMASK, &mask, nullptr); }

bool CScreenRunner::Interrupted() const { return interruptSeen != 0; }

// Ctrl-C typed for a program on its own terminal becomes SIGINT there and
// never reaches this process: it counts as an interrupt when the terminal
// turns it into one.
static void NoteTypedInterrupt(int terminalFd, const char* keys, size_t count) {
  struct termios mode;
  if (tcgetattr(terminalFd, &mode) != 0 || (mode.c_lflag & ISIG) == 0) return;
  cc_t interrupt = mode.c_cc[VINTR];
  if (interrupt != _POSIX_VDISABLE && memchr(keys, interrupt, count) != nullptr) interruptSeen = 1;
}

static void RestoreTerminalAndDie(int signalNumber) {
  tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  DieBySignal(signalNumber);
}

static void WriteAll(int fd, const char* data, size_t count) {
  while (count > 0) {
    ssize_t n = write(fd, data, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    count -= static_cast<size_t>(n);
  }
}

static bool SameScreen(const CTextScreen& a, const CTextScreen& b) {
  for (int row = 0; row < ScreenRows; ++row) {
    for (int column = 0; column < ScreenColumns; ++column) {
      if (a.GetChar(row, column) != b.GetChar(row, column) ||
          a.GetAttribute(row, column) != b.GetAttribute(row, column)) {
        return false;
      }
    }
  }
  return true;
}

// The process state is not kept with the screen, so the cursor goes to the
// start of the row below the last row with text, as after output that ended
// its last line; text on the bottom row leaves it behind that text.
void CScreenRunner::Start() {
  sigaction(SIGINT, nullptr, &inheritedInterrupt);
  NoteInterrupts();
  screen.Load(ScreenFileName);
  screen.cursorRow = 0;
  screen.cursorColumn = 0;
  for (int row = ScreenRows - 1; row >= 0; --row) {
    int end = ScreenColumns;
    while (end > 0 && (screen.GetChar(row, end - 1) == ' ' || screen.GetChar(row, end - 1) == '\0')) --end;
    if (end == 0) continue;
    if (row < ScreenRows - 1) {
      screen.cursorRow = row + 1;
    } else {
      screen.cursorRow = row;
      screen.cursorColumn = end < ScreenColumns ? end : ScreenColumns - 1;
    }
    return;
  }
}

// A screen that could not be saved is no screen at all: a partly written or
// an older "$.SCR" would show the next program rows that are not there.
bool CScreenRunner::SaveScreen() const {
  if (screen.Save(ScreenFileName)) return true;
  unlink(ScreenFileName);
  fprintf(stderr, "dosbatch: Can not write to <%s>\n", ScreenFileName);
  return false;
}

void CScreenRunner::Finish() { SaveScreen(); }

void CScreenRunner::Output(const std::string& text) {
  fflush(stdout);
  WriteAll(STDOUT_FILENO, text.data(), text.size());
  screen.Write(text.data(), text.size());
}

static std::vector<char*> ArgumentVector(const std::vector<std::string>& arguments, const char* shell) {
  std::vector<char*> vector;
  if (shell != nullptr) vector.push_back(const_cast<char*>(shell));
  for (const std::string& argument : arguments) vector.push_back(const_cast<char*>(argument.c_str()));
  vector.push_back(nullptr);
  return vector;
}

// A script without a "#!" line is run by the shell, as the shells do.
static int ExecProgram(const std::vector<std::string>& arguments) {
  std::vector<char*> vector = ArgumentVector(arguments, nullptr);
  execv(vector[0], vector.data());
  if (errno == ENOEXEC) {
    vector = ArgumentVector(arguments, "sh");
    execv("/bin/sh", vector.data());
    errno = ENOEXEC;
  }
  return errno;
}

static int StatusCode(int status) {
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// Passes the program's output through until it ends (end of file on the
// output, or the program gone and its output drained, so that a process it
// left behind holding the output open does not keep the batch waiting), and
// forwards keys to it when input is a terminal.
static int Pump(pid_t pid, int outputFd, bool forwardInput, CScreenRunner& runner) {
  char buffer[4096];
  bool exited = false;
  int status = 0;
  bool inputOpen = forwardInput;
  for (;;) {
    struct pollfd fds[2] = {{outputFd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    int ready = poll(fds, inputOpen ? 2 : 1, exited ? 0 : 100);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && inputOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      if (n > 0) {
        NoteTypedInterrupt(outputFd, buffer, static_cast<size_t>(n));
        WriteAll(outputFd, buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        inputOpen = false;
      }
    }
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      ssize_t n = read(outputFd, buffer, sizeof buffer);
      if (n > 0) {
        runner.Output(std::string(buffer, static_cast<size_t>(n)));
        continue;
      }
      if (n == 0 || errno != EINTR) break;  // a pseudo-terminal ends with EIO
    }
    if (ready == 0) {
      if (exited) break;
      exited = waitpid(pid, &status, WNOHANG) == pid;
    }
  }
  if (!exited) {
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  return status;
}

// The ends of the program's output: a pseudo-terminal of the real terminal's
// mode and size when input is a terminal, else (or when none opens) a pipe.
struct ProgramOutput {
  int readFd = -1;   // ours
  int childFd = -1;  // the program's standard output and error, on a terminal its input too
  bool onTerminal = false;
};

static bool OpenOutput(const struct termios* terminal, ProgramOutput& output) {
  if (terminal != nullptr) {
    struct winsize size {};
    ioctl(STDIN_FILENO, TIOCGWINSZ, &size);
    if (openpty(&output.readFd, &output.childFd, nullptr, terminal, &size) == 0) {
      fcntl(output.readFd, F_SETFD, FD_CLOEXEC);
      output.onTerminal = true;
      return true;
    }
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  output.readFd = fds[0];
  output.childFd = fds[1];
  return true;
}

// In the child: SIGINT as this process got it, the output on the program's
// end (on a terminal also the input, and it the controlling terminal), then
// the program; a failed exec is reported with its error number.
[[noreturn]] static void RunProgram(const std::vector<std::string>& arguments, const ProgramOutput& output,
                                    const sigset_t& mask, int execReportFd) {
  sigaction(SIGINT, &inheritedInterrupt, nullptr);
  RestoreMask(mask);
  if (output.onTerminal) {
    setsid();
    ioctl(output.childFd, TIOCSCTTY, 0);
    dup2(output.childFd, STDIN_FILENO);
  }
  dup2(output.childFd, STDOUT_FILENO);
  dup2(output.childFd, STDERR_FILENO);
  if (output.childFd > STDERR_FILENO) close(output.childFd);
  int error = ExecProgram(arguments);
  WriteAll(execReportFd, reinterpret_cast<const char*>(&error), sizeof error);
  _exit(127);
}

// Forks the program; the child's ends are closed here. -1 when no child came.
static pid_t StartProgram(const std::vector<std::string>& arguments, const ProgramOutput& output, int execReportFd) {
  // Blocked until the child has the disposition it is to run with, so that
  // an interrupt at the fork neither runs our handler there nor goes unseen.
  sigset_t mask = BlockInterrupt();
  pid_t pid = fork();
  if (pid == 0) RunProgram(arguments, output, mask, execReportFd);
  RestoreMask(mask);
  close(output.childFd);
  close(execReportFd);
  return pid;
}

// The exec report closes without a word when the program was started.
static bool ProgramStarted(int execReportFd) {
  int error = 0;
  ssize_t got;
  while ((got = read(execReportFd, &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(execReportFd);
  return got == 0;
}

// With a terminal, the keys reach the program as typed: the real terminal is
// raw meanwhile, and a signal that ends this process gives its mode back.
static int PassOutput(pid_t pid, int outputFd, const struct termios* terminal, CScreenRunner& runner) {
  if (terminal == nullptr) return Pump(pid, outputFd, false, runner);
  struct sigaction restore {}, oldRestore[3];
  savedTerminal = *terminal;
  restore.sa_handler = RestoreTerminalAndDie;
  for (int i = 0; i < 3; ++i) sigaction(RestoredSignals[i], &restore, &oldRestore[i]);
  struct termios rawMode = *terminal;
  cfmakeraw(&rawMode);
  rawMode.c_oflag = terminal->c_oflag;  // the program's output keeps its line ends
  tcsetattr(STDIN_FILENO, TCSANOW, &rawMode);
  int status = Pump(pid, outputFd, true, runner);
  tcsetattr(STDIN_FILENO, TCSANOW, terminal);
  for (int i = 0; i < 3; ++i) sigaction(RestoredSignals[i], &oldRestore[i], nullptr);
  return status;
}

// A program that rewrote "$.SCR" (the error-screen mapping) owns the
// screen: its rows replace what its own output put there, and the cursor
// stays where it was when the program started. A file left unchanged, or
// one that is no screen, leaves the screen as the output made it.
static void TakeRewrittenScreen(CTextScreen& screen, const CTextScreen& before) {
  CTextScreen fromFile;
  if (!fromFile.Load(ScreenFileName) || SameScreen(fromFile, before)) return;
  fromFile.cursorRow = before.cursorRow;
  fromFile.cursorColumn = before.cursorColumn;
  screen = fromFile;
}

ProgramRunResult CScreenRunner::Run(const std::vector<std::string>& arguments) {
  ProgramRunResult result;
  struct termios terminal;
  bool onTerminal = tcgetattr(STDIN_FILENO, &terminal) == 0;
  CTextScreen before = screen;
  bool saved = SaveScreen();
  fflush(stdout);

  // The child reports a failed exec through a pipe closed by a good one.
  int execFds[2];
  if (pipe2(execFds, O_CLOEXEC) != 0) return result;
  ProgramOutput output;
  if (!OpenOutput(onTerminal ? &terminal : nullptr, output)) {
    close(execFds[0]);
    close(execFds[1]);
    return result;
  }
  pid_t pid = StartProgram(arguments, output, execFds[1]);
  if (pid < 0) {
    close(execFds[0]);
    close(output.readFd);
    return result;
  }
  result.started = ProgramStarted(execFds[0]);
  bool forwardKeys = output.onTerminal && result.started;
  int status = PassOutput(pid, output.readFd, forwardKeys ? &terminal : nullptr, *this);
  close(output.readFd);
  if (!result.started) return result;
  result.exitCode = StatusCode(status);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) interruptSeen = 1;
  // Not when the screen could not be saved for the program: any file is then none of its making.
  if (saved) TakeRewrittenScreen(screen, before);
  return result;
}

// The program then writes to this process's own standard output, so none of
// its output reaches the screen: a screen capture needs this interpreter as
// its parent. The program exec'd here is normally Kalvane starting the next
// pass, which hands over to this interpreter again.
int CScreenRunner::Exec(const std::vector<std::string>& arguments) {
  SaveScreen();
  fflush(stdout);
  fflush(stderr);
  // An interrupt up to here ends the batch; from here on it reaches this
  // process, and then the program, as SIGINT itself.
  sigset_t mask = BlockInterrupt();
  if (interruptSeen) {
    RestoreMask(mask);
    return EINTR;
  }
  sigaction(SIGINT, &inheritedInterrupt, nullptr);
  RestoreMask(mask);
  int error = ExecProgram(arguments);
  NoteInterrupts();
  return error;
}
