// Tests of the keyboard and the terminal mode: bytes of a pipe or file, and keys through a pseudo-terminal.
#include "platform/keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "platform/terminal.h"
#include "testsupport/queuedkeyboard.h"
#include "testsupport/testsupport.h"

namespace {

// Without a terminal no key is ever waiting, and keys are read from
// standard input only when one is asked for: each byte is a key.
TEST(KeyboardTest, WithoutATerminalEachByteOfStandardInputIsAKeyAskedFor) {
  const std::string bytes("a\x1b[A\0z", 6);  // no escape sequences outside a terminal
  TempDir dir;
  WriteFile(dir.File("keys"), bytes);
  auto readKeys = [] {
    CKeyboard& keyboard = Keyboard();
    printf("%d ", keyboard.KeyWaiting() ? 1 : 0);
    for (int key = 0; key < 8; ++key) printf("%d ", keyboard.ReadKey());
    printf("%s", keyboard.Exhausted() ? "exhausted" : "");
  };
  const char* expected = "0 97 27 91 65 0 122 0 0 exhausted";
  ChildResult fromFile = RunInChild([&] {
    int fd = open(dir.File("keys").c_str(), O_RDONLY);
    dup2(fd, 0);
    readKeys();
  });
  EXPECT_EQ(fromFile.output, expected);

  ChildResult fromPipe = RunInChild([&] {
    int fds[2];
    if (pipe(fds) != 0) return;
    dup2(fds[0], 0);
    if (write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return;
    close(fds[1]);
    readKeys();
  });
  EXPECT_EQ(fromPipe.output, expected);
}

// With standard input a pipe, keys come from the controlling terminal: the
// poll finds them there, and the pipe's bytes are all left to read.
TEST(KeyboardTest, WithAPipeOnStandardInputKeysComeFromTheControllingTerminal) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(write(master, "\x1bq", 2), 2);
  ChildResult result = RunInChild([&] {
    ioctl(slave, TIOCSCTTY, 0);
    close(slave);
    int fds[2];
    if (pipe(fds) != 0 || write(fds[1], "s2.pov\n", 7) != 7) return;
    close(fds[1]);
    dup2(fds[0], 0);
    while (!Keyboard().KeyWaiting()) usleep(1000);
    printf("%d ", Keyboard().ReadKey());
    printf("%d ", Keyboard().ReadKey());
    char rest[16] = {};
    printf("%s", read(0, rest, sizeof rest - 1) > 0 ? rest : "(nothing)");
  });
  EXPECT_EQ(result.output, "27 113 s2.pov\n");
  close(master);
  close(slave);
}

// Reads count ints from fd, waiting at most five seconds for each.
std::vector<int> ReadCodes(int fd, size_t count) {
  std::vector<int> codes;
  while (codes.size() < count) {
    pollfd request{fd, POLLIN, 0};
    int code = 0;
    if (poll(&request, 1, 5000) != 1 || read(fd, &code, sizeof code) != sizeof code) break;
    codes.push_back(code);
  }
  return codes;
}

bool SameMode(const termios& a, const termios& b) {
  return a.c_lflag == b.c_lflag && a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

// A child with the slave side of a pseudo-terminal as standard input; it
// switches it to raw mode, says so with the code -1 on its report pipe,
// then runs body with the report pipe's write end.
struct TerminalChild {
  int master = -1;
  int slave = -1;
  int report = -1;
  pid_t pid = -1;
  termios before{};

  explicit TerminalChild(void (*body)(int report)) {
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return;
    tcgetattr(slave, &before);
    int fds[2];
    if (pipe(fds) != 0) return;
    fflush(stdout);
    pid = fork();
    if (pid == 0) {
      close(master);
      close(fds[0]);
      setsid();
      dup2(slave, 0);
      int devNull = open("/dev/null", O_WRONLY);
      dup2(devNull, 1);
      TerminalEnterRaw();
      int ready = -1;
      if (write(fds[1], &ready, sizeof ready) != sizeof ready) _exit(2);
      body(fds[1]);
      std::exit(0);
    }
    close(fds[1]);
    report = fds[0];
  }

  ~TerminalChild() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    close(report);
    close(master);
    close(slave);
  }

  bool IsRaw() const {
    termios now{};
    tcgetattr(slave, &now);
    return (now.c_lflag & (ICANON | ECHO)) == 0;
  }

  // 128 + the signal for a child ended by a signal, else its exit code.
  int Wait() {
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  }
};

// Reads a key and reports it: false after 'q' or when the report fails.
bool ReportNextKey(int report) {
  int key = Keyboard().ReadKey();
  return write(report, &key, sizeof key) == sizeof key && key != 'q';
}

void ReportKeys(int report) {
  while (ReportNextKey(report)) {
  }
}

TEST(KeyboardTest, TerminalKeysAndTheirTwoCodeForm) {
  TerminalChild child(ReportKeys);
  ASSERT_EQ(ReadCodes(child.report, 1), std::vector<int>{-1});
  EXPECT_TRUE(child.IsRaw());

  struct Key {
    std::string bytes;
    std::vector<int> codes;
  };
  const Key keys[] = {
      {"\x1b", {27}},               // a lone ESC, told from a sequence by the pause after it
      {"a", {97}},
      {"\x1bOP", {0, 59}},          // F1
      {"\x1b[A", {0, 72}},          // up arrow
      {"\x1b[11~", {0, 59}},        {"\x1b[[A", {0, 59}},   {"\x1bOQ", {0, 60}},     {"\x1b[15~", {0, 63}},
      {"\x1b[21~", {0, 68}},        {"\x1b[23~", {0, 133}}, {"\x1b[24~", {0, 134}},  {"\x1b[B", {0, 80}},
      {"\x1bOD", {0, 75}},          {"\x1b[C", {0, 77}},    {"\x1b[H", {0, 71}},     {"\x1b[4~", {0, 79}},
      {"\x1b[5~", {0, 73}},         {"\x1b[6~", {0, 81}},   {"\x1b[2~", {0, 82}},    {"\x1b[3~", {0, 83}},
      {"\x1b[1;5A", {0, 72}},       {"\x1b[15;2~", {0, 63}},
      {"\x1bx", {27, 120}},         // ESC before a byte that starts no sequence
      {"\x1b[99~b", {98}},          // an unknown sequence gives no key
  };
  for (const Key& key : keys) {
    ASSERT_EQ(write(child.master, key.bytes.data(), key.bytes.size()), static_cast<ssize_t>(key.bytes.size()));
    EXPECT_EQ(ReadCodes(child.report, key.codes.size()), key.codes) << key.bytes.substr(1);
  }

  ASSERT_EQ(write(child.master, "q", 1), 1);
  EXPECT_EQ(ReadCodes(child.report, 1), std::vector<int>{'q'});
  EXPECT_EQ(child.Wait(), 0);
  termios after{};
  tcgetattr(child.slave, &after);
  EXPECT_TRUE(SameMode(child.before, after));
}

// Polls as the reader does once per line, and reports each key it then reads.
void PollAndReportKeys(int report) {
  do {
    while (!Keyboard().KeyWaiting()) usleep(1000);
  } while (ReportNextKey(report));
}

// A raw terminal is polled without a key until one is typed; ESC alone, a
// plain key and a cursor key then come as ReadKey gives them.
TEST(KeyboardTest, PollingARawTerminalFindsEachKeyTyped) {
  TerminalChild child(PollAndReportKeys);
  ASSERT_EQ(ReadCodes(child.report, 1), std::vector<int>{-1});
  usleep(20000);  // some polls that find nothing
  const std::pair<std::string, std::vector<int>> keys[] = {
      {"\x1b", {27}}, {"a", {97}}, {"\x1b[A", {0, 72}}, {"q", {'q'}}};
  for (const auto& [bytes, codes] : keys) {
    ASSERT_EQ(write(child.master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(ReadCodes(child.report, codes.size()), codes) << bytes.substr(1);
  }
  EXPECT_EQ(child.Wait(), 0);
}

void WaitForever(int) {
  for (;;) pause();
}

void FailFatally(int) { ReportError("broken"); }

TEST(KeyboardTest, TerminalModeIsRestoredAtEveryExit) {
  struct Exit {
    const char* name;
    void (*body)(int);
    int signalNumber;  // sent once the child is raw; 0 for none
    int exitCode;
  };
  const Exit exits[] = {
      {"return", [](int) {}, 0, 0},
      {"fatal error", FailFatally, 0, 1},
      {"SIGINT", WaitForever, SIGINT, 128 + SIGINT},
      {"SIGTERM", WaitForever, SIGTERM, 128 + SIGTERM},
  };
  for (const Exit& exit : exits) {
    TerminalChild child(exit.body);
    ASSERT_EQ(ReadCodes(child.report, 1), std::vector<int>{-1}) << exit.name;
    if (exit.signalNumber != 0) {
      EXPECT_TRUE(child.IsRaw()) << exit.name;
      kill(child.pid, exit.signalNumber);
    }
    EXPECT_EQ(child.Wait(), exit.exitCode) << exit.name;
    termios after{};
    tcgetattr(child.slave, &after);
    EXPECT_TRUE(SameMode(child.before, after)) << exit.name;
  }
}

// A job in the background of its terminal neither stops on the terminal
// mode nor reads the keys meant for the job in the foreground.
TEST(KeyboardTest, BackgroundJobLeavesTheTerminalAlone) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  tcgetattr(slave, &before);
  ASSERT_EQ(write(master, "k", 1), 1);
  ChildResult result = RunInChild([&] {
    setsid();
    dup2(slave, 0);
    ioctl(0, TIOCSCTTY, 0);
    fflush(stdout);
    pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      TerminalEnterRaw();
      printf("%d %d ", Keyboard().KeyWaiting() ? 1 : 0, Keyboard().ReadKey());
      fflush(stdout);
      _exit(0);
    }
    int status = 0;
    waitpid(job, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
      printf("stopped");
      kill(job, SIGKILL);
      waitpid(job, &status, 0);
    }
  });
  EXPECT_EQ(result.output, "0 0 ");
  termios after{};
  tcgetattr(slave, &after);
  EXPECT_TRUE(SameMode(before, after));
  close(master);
  close(slave);
}

TEST(KeyboardTest, QueuedKeysThenTheEndOfInput) {
  CQueuedKeyboard keyboard;
  keyboard.keys = {'a', 0, 59};
  SetKeyboard(&keyboard);
  std::vector<int> codes;
  while (Keyboard().KeyWaiting()) codes.push_back(Keyboard().ReadKey());
  codes.push_back(Keyboard().ReadKey());
  SetKeyboard(nullptr);
  EXPECT_EQ(codes, (std::vector<int>{'a', 0, 59, 0}));
}

}  // namespace
