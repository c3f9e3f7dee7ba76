// Tests of running a batch's programs: the screen in "$.SCR", the last program exec'd, Ctrl-C, terminals.
#include "dosbatch/screenrunner.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

#include "testsupport/batchtest.h"

TEST(ScreenRunner, OutputGoesThroughAndOntoTheScreen) {
  BatchFolder folder;
  folder.Script("pov", "printf 'Error in line 12\\r\\nab\\bc\\tX\\n'\necho to stderr >&2\nexit 1\n");
  // The mapping stand-in sees the screen as saved before it started,
  // rewrites a character of row 1 and prints a line of its own.
  folder.Script("mapper", "cp '$.SCR' seen.scr\nprintf 'Z' | dd of='$.SCR' bs=1 seek=160 conv=notrunc 2>/dev/null\n"
                          "echo mapped row\n");
  std::string old(4000, ' ');
  for (size_t cell = 1; cell < old.size(); cell += 2) old[cell] = 0x07;
  old.replace(0, 3, "o\x07" "d");
  old[3] = 0x1e;  // a colour of the old screen stays
  WriteFile(folder.File("$.SCR"), old);

  ChildResult result = folder.RunBatch("T.BAT", "@echo off\npov\nif errorlevel 1 mapper\necho after\n");
  EXPECT_EQ(result.output, "Error in line 12\r\nab\bc\tX\nto stderr\nmapped row\nafter\n");
  EXPECT_EQ(result.exitCode, 0);

  std::string seen = ReadFile(folder.File("seen.scr"));
  ASSERT_EQ(seen.size(), 4000u);
  EXPECT_EQ(ScreenRow(seen, 0), "od");
  EXPECT_EQ(ScreenRow(seen, 1), "Error in line 12");
  EXPECT_EQ(ScreenRow(seen, 2), "ac      X");
  EXPECT_EQ(ScreenRow(seen, 3), "to stderr");
  EXPECT_EQ(ScreenRow(seen, 4), "");

  std::string screen = ReadFile(folder.File("$.SCR"));
  ASSERT_EQ(screen.size(), 4000u);
  EXPECT_EQ(ScreenRow(screen, 1), "Zrror in line 12") << "the rewrite stays";
  EXPECT_EQ(ScreenRow(screen, 4), "after") << "the mapper's own line does not";
  EXPECT_EQ(screen[3], 0x1e);
  EXPECT_EQ(screen[9], 0x07);
}

// A screen that can not be saved is told about and leaves no "$.SCR" for the program to take for one.
TEST(ScreenRunner, ScreenThatCanNotBeSavedIsReported) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  BatchFolder folder;
  ASSERT_EQ(symlink("/dev/full", folder.File("$.SCR").c_str()), 0);
  folder.Script("look", "[ -e '$.SCR' ] && echo seen || echo none\n");
  ChildResult result = folder.RunBatch("T.BAT", "@echo off\necho hello\nlook\necho after\n");
  EXPECT_EQ(result.output, "hello\ndosbatch: Can not write to <$.SCR>\nnone\nafter\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ScreenRow(ReadFile(folder.File("$.SCR")), 1), "none") << "saved at the end, where it could be";
}

TEST(ScreenRunner, ScreenFileOfTheWrongSizeIsBlank) {
  BatchFolder folder;
  WriteFile(folder.File("$.SCR"), std::string(100, 'q'));
  folder.RunBatch("T.BAT", "@echo off\necho hello\n");
  std::string screen = ReadFile(folder.File("$.SCR"));
  ASSERT_EQ(screen.size(), 4000u);
  EXPECT_EQ(ScreenRow(screen, 0), "hello");
  EXPECT_EQ(ScreenRow(screen, 1), "");
}

// The last thing a batch can do replaces dosbatch: the second "ids" runs
// as the process that was the first one's parent.
TEST(ScreenRunner, LastProgramReplacesTheInterpreter) {
  BatchFolder folder;
  folder.Script("ids", "echo \"$$ $PPID\"\n");
  folder.Script("fail", "exit 3\n");
  for (const char* batch : {"@echo off\nids\nids\n", "@echo off\nids\nids\r\n\r\n:END\r\n  REM done\n@rem\n",
                            "@echo off\nids\nfail\nIF ERRORLEVEL 3 ids\n:LEVEL_3\n",
                            "@echo off\nids\ncall sub\n", "@echo off\nids\nsub\necho end\n"}) {
    WriteFile(folder.File("SUB.BAT"), "@echo off\r\nids\r\n");
    unlink(folder.File("$.SCR").c_str());
    ChildResult result = folder.RunBatch("T.BAT", batch);
    std::istringstream lines(result.output);
    long firstPid = 0, firstParent = 0, secondPid = 0, secondParent = 0;
    lines >> firstPid >> firstParent >> secondPid >> secondParent;
    EXPECT_EQ(secondPid, firstParent) << batch;
    EXPECT_NE(secondParent, firstParent) << batch;
    EXPECT_EQ(ScreenRow(ReadFile(folder.File("$.SCR")), 0), std::to_string(firstPid) + " " + std::to_string(firstParent))
        << "saved before the exec: " << batch;
  }
  // Anything that follows keeps dosbatch as the parent.
  ChildResult result = folder.RunBatch("T.BAT", "@echo off\nids\nids\necho end\n");
  std::istringstream lines(result.output);
  long pid = 0, firstParent = 0, secondParent = 0;
  lines >> pid >> firstParent >> pid >> secondParent;
  EXPECT_EQ(secondParent, firstParent);
}

// Waits for the pid that a program writes to "ready", sends SIGINT to that process group as Ctrl-C on a
// terminal would, and then creates "sent".
static std::thread InterruptWhenReady(const BatchFolder& folder) {
  return std::thread([&folder] {
    for (int tries = 0; tries < 200 && ReadFile(folder.File("ready")).empty(); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::string ready = ReadFile(folder.File("ready"));
    if (!ready.empty()) kill(-static_cast<pid_t>(std::stol(ready)), SIGINT);
    WriteFile(folder.File("sent"), "");
  });
}

TEST(ScreenRunner, InterruptEndsTheBatch) {
  BatchFolder folder;
  folder.Script("selfint", "kill -INT $$\n");
  folder.Script("fail", "exit 1\n");
  ChildResult result = folder.RunBatch("T.BAT", "@echo off\nfail\nselfint\necho after\n");
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.exitCode, 130);

  // Ctrl-C on a terminal reaches the whole foreground group: dosbatch must
  // outlive it to stop the batch. Other signals only end the program.
  folder.Script("wait", "echo waiting\necho $PPID > ready\nsleep 20\n");
  folder.Script("term", "kill -TERM $$\n");
  WriteFile(folder.File("T.BAT"), "@echo off\nterm\nif errorlevel 143 echo terminated\nwait\necho after\n");
  auto started = std::chrono::steady_clock::now();
  std::thread interrupter = InterruptWhenReady(folder);
  result = folder.Run("T.BAT");
  interrupter.join();
  EXPECT_EQ(result.output, "terminated\nwaiting\n");
  EXPECT_EQ(result.exitCode, 130);
  EXPECT_EQ(ScreenRow(ReadFile(folder.File("$.SCR")), 1), "waiting") << "dosbatch saved the screen at its end";
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));

  // A program that ignores the interrupt and ends well: the interrupt reached dosbatch all the same.
  unlink(folder.File("ready").c_str());
  unlink(folder.File("sent").c_str());
  folder.Script("deaf", "trap '' INT\necho $PPID > ready\nwhile [ ! -e sent ]; do sleep 0.05; done\nexit 0\n");
  WriteFile(folder.File("T.BAT"), "@echo off\ndeaf\necho after\n");
  interrupter = InterruptWhenReady(folder);
  result = folder.Run("T.BAT");
  interrupter.join();
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.exitCode, 130);
}

// A render loop in miniature: each pass runs a program and ends by
// starting dosbatch again through a program exec'd as the last line.
TEST(ScreenRunner, LoopOfPassesKeepsOneProcess) {
  BatchFolder folder;
  folder.Script("pass",
                "n=$(cat count 2>/dev/null || echo 0); n=$((n+1)); echo $n > count\n"
                "read -r _ _ _ grand _ < /proc/$PPID/stat\necho \"$PPID $grand\" >> chain\n"
                "echo \"pass $n\"\n[ $n -lt 200 ]\n");
  folder.Script("restart", "exec \"$DOSBATCH\" /C LOOP.BAT\n");
  WriteFile(folder.File("LOOP.BAT"), "@echo off\r\npass\r\nif errorlevel 1 goto END\r\nrestart\r\n:END\r\n");
  ChildResult result = folder.Run("LOOP.BAT", 120);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(ReadFile(folder.File("count")), "200\n");
  std::istringstream chain(ReadFile(folder.File("chain")));
  std::string first, line;
  std::getline(chain, first);
  EXPECT_EQ(first.substr(first.find(' ') + 1), std::to_string(getpid())) << "dosbatch is our child";
  int passes = 1;
  while (std::getline(chain, line)) {
    ++passes;
    ASSERT_EQ(line, first) << "pass " << passes << " runs under another chain";
  }
  EXPECT_EQ(passes, 200);
  std::string screen = ReadFile(folder.File("$.SCR"));
  EXPECT_EQ(ScreenRow(screen, 0), "pass 177");
  EXPECT_EQ(ScreenRow(screen, 23), "pass 200");
  EXPECT_EQ(ScreenRow(screen, 24), "");
}

// On a terminal the program runs on a terminal of its own; the keys typed
// reach it (ESC included), Ctrl-C typed there ends the batch, whether it
// ends the program or not, and the terminal gets its mode back at the end.
TEST(ScreenRunner, ProgramOnATerminalGetsTheKeys) {
  BatchFolder folder;
  folder.Script("ask", "[ -t 0 ] && [ -t 1 ] && echo on a terminal\nread line\necho \"got $line\"\n");
  // Ended by Ctrl-C, or deaf to it and ending well: either way the batch ends.
  for (const char* nap : {"echo napping\nsleep 20\n",
                          "trap '' INT\necho napping\nwhile [ ! -e typed ]; do sleep 0.05; done\nexit 0\n"}) {
    SCOPED_TRACE(nap);
    unlink(folder.File("$.SCR").c_str());
    unlink(folder.File("typed").c_str());
    folder.Script("nap", nap);
    WriteFile(folder.File("T.BAT"), "@echo off\nask\nnap\necho not reached\n");
    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    struct termios before;
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    pid_t pid = ForkOnTerminal(master, slave);
    if (pid == 0) {
      if (chdir(folder.Path().c_str()) != 0) _exit(126);
      setenv("PATH", (folder.Bin() + ":/usr/bin:/bin").c_str(), 1);
      alarm(30);
      execl(DosbatchPath().c_str(), "dosbatch", "/C", "T.BAT", static_cast<char*>(nullptr));
      _exit(127);
    }
    std::string output;
    const char* keys[] = {"a\x1b" "b\r", "\x03"};
    const char* prompts[] = {"on a terminal", "napping"};
    size_t typed = 0;
    int status = 0;
    char buffer[1024];
    for (;;) {
      struct pollfd fd = {master, POLLIN, 0};
      if (poll(&fd, 1, 200) > 0) {
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) output.append(buffer, static_cast<size_t>(n));
      } else if (waitpid(pid, &status, WNOHANG) == pid) {
        break;
      }
      if (typed < 2 && output.find(prompts[typed]) != std::string::npos) {
        ssize_t length = static_cast<ssize_t>(strlen(keys[typed]));
        ASSERT_EQ(write(master, keys[typed], static_cast<size_t>(length)), length);
        ++typed;
        if (typed == 2) WriteFile(folder.File("typed"), "");
      }
    }
    struct termios after;
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    close(master);
    close(slave);
    EXPECT_NE(output.find("got a\x1b" "b"), std::string::npos) << output;
    EXPECT_EQ(output.find("not reached"), std::string::npos) << output;
    ASSERT_TRUE(WIFEXITED(status)) << "dosbatch outlives the interrupt";
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    std::string screen = ReadFile(folder.File("$.SCR"));
    EXPECT_EQ(ScreenRow(screen, 0), "on a terminal");
    EXPECT_EQ(ScreenRow(screen, 3), "napping");
  }
}
