// The terminal keys are read from, and its mode: raw while Kalvane reads keys, normal again at every exit.
#include "platform/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

static termios originalMode;
static bool modeSaved = false;
static volatile sig_atomic_t modeRaw = 0;

// The signals that end the program by default and would leave the terminal raw.
static constexpr int FatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Restores the terminal, then dies by the same signal.
static void RestoreAndDie(int signalNumber) {
  TerminalRestore();
  DieBySignal(signalNumber);
}

void DieBySignal(int signalNumber) {
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

static void InstallRestore() {
  atexit(TerminalRestore);
  for (int signalNumber : FatalSignals) {
    struct sigaction previous {};
    sigaction(signalNumber, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) continue;  // ignored by whoever started us: stays so
    struct sigaction action {};
    action.sa_handler = RestoreAndDie;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
  }
}

int TerminalDescriptor() {
  // Neither changes while the program runs: the terminal is found once.
  static const int descriptor = [] {
    if (isatty(STDIN_FILENO)) return STDIN_FILENO;
    return open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  }();
  return descriptor;
}

bool TerminalInBackground() {
  pid_t foreground = tcgetpgrp(TerminalDescriptor());
  return foreground != -1 && foreground != getpgrp();
}

bool TerminalIsRaw() { return modeRaw != 0; }

void TerminalEnterRaw() {
  if (modeRaw || TerminalDescriptor() < 0 || TerminalInBackground()) return;
  if (!modeSaved) {
    if (tcgetattr(TerminalDescriptor(), &originalMode) != 0) return;
    modeSaved = true;
    InstallRestore();
  }
  termios raw = originalMode;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(TerminalDescriptor(), TCSANOW, &raw) == 0) modeRaw = 1;
}

// Only async-signal-safe calls: it also runs in the signal handler (the
// terminal was found before the mode was changed). With
// SIGTTOU blocked the restore goes through even after the job was moved to
// the background.
void TerminalRestore() {
  if (!modeRaw) return;
  sigset_t blocked;
  sigset_t previous;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTTOU);
  sigprocmask(SIG_BLOCK, &blocked, &previous);
  tcsetattr(TerminalDescriptor(), TCSANOW, &originalMode);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  modeRaw = 0;
}
