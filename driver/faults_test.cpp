// Process tests of faults around the program: full disks, unwritable folders, missing files and programs,
// a renderer killed or interrupted in a render loop, Ctrl-C on a terminal.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/testsupport.h"

namespace {

ChildResult RunKalvane(const TempDir& dir, const std::vector<std::string>& arguments,
                       const std::string& comspec = "/bin/true") {
  ProgramRun run;
  run.arguments = {KalvanePath()};
  run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
  run.dir = dir.Path();
  run.environment["COMSPEC"] = comspec;
  return RunProgram(run);
}

// "$.SCR" holding one POV-Ray message row about line 1 of "$.POV".
std::string ScreenWithAMessage() {
  std::string row = "File '$.POV' line 1: Parse Error: Expected 'object'";
  std::string bytes;
  for (int cell = 0; cell < 25 * 80; ++cell) {
    bytes += cell < static_cast<int>(row.size()) ? row[cell] : ' ';
    bytes += '\x07';
  }
  return bytes;
}

// Runs kalvane in dir as the user nobody when we are root (who may write anywhere), else as ourselves.
ChildResult RunKalvaneUnprivileged(const TempDir& dir, const std::vector<std::string>& arguments) {
  int output[2];
  if (pipe(output) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(output[1], 1);
    dup2(output[1], 2);
    close(output[0]);
    close(output[1]);
    if (chdir(dir.Path().c_str()) != 0) _exit(126);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
    setenv("COMSPEC", "/bin/true", 1);
    std::vector<std::string> all{KalvanePath()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    alarm(60);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(output[1]);
  ChildResult result;
  char chunk[4096];
  ssize_t n;
  while ((n = read(output[0], chunk, sizeof chunk)) > 0) result.output.append(chunk, static_cast<size_t>(n));
  close(output[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// Every file of a pass, each in turn behind /dev/full: the write is a fatal error, and nothing after it
// runs (no hand-over to COMSPEC=/bin/true, which would end with 0).
TEST(Faults, FullDiskIsAFatalErrorForEveryOutputFile) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  struct Case {
    const char* full;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> files;
  };
  const Case cases[] = {
      {"$.POV", {"+Iscene.pov"}, {}},
      {"out.var", {"+Iscene.pov", "/Oout.var"}, {}},
      {"$.VAR", {"+Iscene.pov", "/L(_loop>=3)"}, {}},  // the file between the passes of a loop
      {"$.BAT", {"+Iscene.pov"}, {}},
      {"$.DEF", {"+Iscene.pov"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.full);
    TempDir dir;
    WriteFile(dir.File("scene.pov"), "#declare r = 2\nsphere { 0, r }\n");
    for (const auto& [name, content] : c.files) WriteFile(dir.File(name), content);
    ASSERT_EQ(symlink("/dev/full", dir.File(c.full).c_str()), 0);
    ChildResult result = RunKalvane(dir, c.arguments);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("Can not write to <" + std::string(c.full) + ">\n\n"), std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("Done !"), std::string::npos) << result.output;
  }
}

// The mapping's "$.ERR" behind /dev/full. The program deletes an old "$.ERR" first, so the link lives in
// a sticky folder where the user nobody may write but not delete root's link.
TEST(Faults, FullDiskIsAFatalErrorForTheMappedRows) {
  if (geteuid() != 0 || access("/dev/full", W_OK) != 0) GTEST_SKIP() << "needs root and /dev/full";
  TempDir dir;
  chmod(dir.Path().c_str(), 01777);
  WriteFile(dir.File("$.SCR"), ScreenWithAMessage());
  WriteFile(dir.File("$.POV"), "/*SCENE.POV:7*/\tbox\r\n");
  chmod(dir.File("$.SCR").c_str(), 0666);
  chmod(dir.File("$.POV").c_str(), 0644);
  ASSERT_EQ(symlink("/dev/full", dir.File("$.ERR").c_str()), 0);
  ChildResult result = RunKalvaneUnprivileged(dir, {"*"});
  if (result.exitCode == 125) GTEST_SKIP() << "can not become nobody";
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("SCENE.POV:7: Parse Error: Expected 'object'\n"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("\n\nCan not write to <$.ERR>\n\n"), std::string::npos) << result.output;
  EXPECT_NE(ReadFile(dir.File("$.SCR")).find("S\aC\aE\aN\aE"), std::string::npos) << "the screen is rewritten all the same";
}

TEST(Faults, UnwritableFolderStopsBeforeParsing) {
  TempDir dir;
  WriteFile(dir.File("scene.pov"), "sphere\n");
  chmod(dir.File("scene.pov").c_str(), 0644);
  chmod(dir.Path().c_str(), 0555);
  ChildResult result = RunKalvaneUnprivileged(dir, {"+Iscene.pov"});
  chmod(dir.Path().c_str(), 0755);
  if (result.exitCode == 125) GTEST_SKIP() << "can not become nobody";
  EXPECT_EQ(result.exitCode, 1) << result.output;
  EXPECT_NE(result.output.find("\n\nCan not open <$.POV> for writing\n\n"), std::string::npos) << result.output;

  // The same where "$.POV" is taken by a folder.
  TempDir taken;
  WriteFile(taken.File("scene.pov"), "sphere\n");
  mkdir(taken.File("$.POV").c_str(), 0755);
  result = RunKalvane(taken, {"+Iscene.pov"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("\n\nCan not open <$.POV> for writing\n\n"), std::string::npos) << result.output;
}

TEST(Faults, SceneFilesThatAreMissingUnreadableOrGone) {
  struct Case {
    const char* name;
    std::string scene;  // empty: scene.pov is a folder
    int exitCode;
    std::string message;
    std::string inScene;  // in "$.POV" when not empty
  };
  const Case cases[] = {
      {"a folder", "", 1, "\n\nCan not open <SCENE.POV> for reading\n\n", ""},
      {"an include removed before it is read", "#exec \"rm part.inc\"\n#include \"part.inc\"\n", 1,
       "SCENE.POV:2 Can not open <part.inc> for reading\n\n", ""},
      // The open file stays readable: the loop body is read again after the name has gone.
      {"the scene removed while it is read",
       "#exec \"rm scene.pov\"\n#declare n = 0\n#repeat\n#declare n = n + 1\nbox { n }\n#until (n == 3)\ncone\n", 0,
       "Done !", "/*SCENE.POV:7*/\tcone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.scene.empty()) {
      mkdir(dir.File("scene.pov").c_str(), 0755);
    } else {
      WriteFile(dir.File("scene.pov"), c.scene);
    }
    WriteFile(dir.File("part.inc"), "torus\n");
    ChildResult result = RunKalvane(dir, {"+Iscene.pov"});
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    if (!c.inScene.empty()) {
      std::string scene = ReadFile(dir.File("$.POV"));
      EXPECT_NE(scene.find(c.inScene), std::string::npos) << scene;
      EXPECT_NE(scene.find("\tbox { 3 }"), std::string::npos) << scene;
    }
  }
  TempDir dir;
  ChildResult result = RunKalvane(dir, {"+Imissing.pov"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("\n\nCan not open <MISSING.POV> for reading\n\n"), std::string::npos) << result.output;
}

TEST(Faults, MissingCommandInterpreterIsAFatalErrorAfterTheFilesAreWritten) {
  TempDir dir;
  WriteFile(dir.File("scene.pov"), "sphere\n");
  ChildResult result = RunKalvane(dir, {"+Iscene.pov"}, dir.File("no-such-shell"));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("SCENE.POV:3 Can not shell to $.BAT: the command interpreter " + dir.File("no-such-shell") +
                               " that COMSPEC names can not be run: No such file or directory\n\n"),
            std::string::npos)
      << result.output;
  EXPECT_NE(ReadFile(dir.File("$.BAT")).find(":STOP\r\n"), std::string::npos);
  EXPECT_NE(ReadFile(dir.File("$.DEF")).find("-I$.POV\r\n"), std::string::npos);

  // Without COMSPEC, a program with no dosbatch beside it nor on PATH says where it looked.
  std::string program = dir.File("kalvane");
  WriteFile(program, ReadFile(KalvanePath()));
  chmod(program.c_str(), 0755);
  ProgramRun run;
  run.arguments = {program, "+Iscene.pov"};
  run.dir = dir.Path();
  run.environment = {{"COMSPEC", ""}, {"PATH", dir.File("nowhere")}};
  result = RunProgram(run);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("SCENE.POV:3 Can not shell to $.BAT: dosbatch, looked for beside the program (in " +
                               dir.Path() + "/) and on PATH, can not be run: No such file or directory\n\n"),
            std::string::npos)
      << result.output;
}

// A stand-in POV-Ray that counts its runs in "passes", keeps each pass's variable file, and on the pass
// that "kill" names dies by SIGKILL, on the one that "interrupt" names tells its batch's process group in
// "ready" and waits to be interrupted, and on the one that "deaf" names ignores SIGINT, tells the group
// in "ready", and ends with 0 once "sent" exists.
const char* const StandInPovray = R"sh(#!/bin/sh
n=$(cat passes 2>/dev/null || echo 0)
n=$((n + 1))
echo $n > passes
cp '$.VAR' "var.$n" 2>/dev/null
[ "$(cat kill 2>/dev/null)" = "$n" ] && kill -KILL $$
if [ "$(cat interrupt 2>/dev/null)" = "$n" ]; then
  echo $PPID > ready
  sleep 20
fi
if [ "$(cat deaf 2>/dev/null)" = "$n" ]; then
  trap '' INT
  echo $PPID > ready
  while [ ! -e sent ]; do sleep 0.05; done
fi
exit 0
)sh";

class RenderLoopFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string bin = dir.File("bin");
    mkdir(bin.c_str(), 0755);
    WriteFile(bin + "/povray", StandInPovray);
    chmod((bin + "/povray").c_str(), 0755);
    WriteFile(dir.File("scene.pov"),
              "#if (_loop==0)\n#declare total = 100\n#endif\n#declare total = total + _loop\nsphere { 0, total }\n");
  }

  // The loop through the real batch interpreter beside kalvane.
  ChildResult Loop() {
    ProgramRun run;
    run.arguments = {KalvanePath(), "+Iscene.pov", "/L(_loop>=3)"};
    run.dir = dir.Path();
    const char* path = getenv("PATH");
    run.environment = {{"PATH", dir.File("bin") + ":" + (path != nullptr ? path : "/usr/bin:/bin")}, {"COMSPEC", ""}};
    return RunProgram(run);
  }

  TempDir dir;
};

// Exit level 137 is at least 75: the batch goes on to the loop line, so the passes go on, and the
// variable file is whole after every pass.
TEST_F(RenderLoopFaults, RendererKilledBySignalInTheLoopGoesOnAsTheErrorLevelSays) {
  WriteFile(dir.File("kill"), "2\n");
  ChildResult result = Loop();
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(ReadFile(dir.File("passes")), "4\n") << result.output;
  const char* totals[] = {"100", "101", "103", "106"};
  for (int pass = 1; pass <= 4; ++pass) {
    std::string variables = ReadFile(dir.File("var." + std::to_string(pass)));
    SCOPED_TRACE(pass);
    EXPECT_NE(variables.find("\r\n_loop=" + std::to_string(pass - 1) + "\r\n"), std::string::npos) << variables;
    EXPECT_NE(variables.find("\r\ntotal=" + std::string(totals[pass - 1]) + "\r\n"), std::string::npos) << variables;
    EXPECT_EQ(variables.substr(variables.size() - 2), "\r\n");
  }
}

// Ctrl-C reaches the whole foreground group: the batch ends, whether the renderer ends by it or ignores it
// and ends well, so no further pass starts; the variable file of the last pass stays whole.
TEST_F(RenderLoopFaults, InterruptStopsTheLoop) {
  for (const char* how : {"interrupt", "deaf"}) {
    SCOPED_TRACE(how);
    for (const char* name : {"interrupt", "deaf", "passes", "ready", "sent"}) unlink(dir.File(name).c_str());
    WriteFile(dir.File(how), "2\n");
    auto started = std::chrono::steady_clock::now();
    std::thread interrupter([this] {
      for (int tries = 0; tries < 400 && ReadFile(dir.File("ready")).empty(); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      std::string ready = ReadFile(dir.File("ready"));
      if (!ready.empty()) kill(-static_cast<pid_t>(std::stol(ready)), SIGINT);
      WriteFile(dir.File("sent"), "");
    });
    ChildResult result = Loop();
    interrupter.join();
    EXPECT_EQ(result.exitCode, 130) << result.output;
    EXPECT_EQ(ReadFile(dir.File("passes")), "2\n") << result.output;
    EXPECT_NE(ReadFile(dir.File("$.VAR")).find("\r\ntotal=101\r\n"), std::string::npos);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
  }
}

// Kalvane on a terminal of its own, parsing a loop without end: SIGINT ends it by that signal and gives
// the terminal back its mode.
TEST(Faults, InterruptWhileParsingOnATerminalRestoresItsMode) {
  TempDir dir;
  WriteFile(dir.File("scene.pov"), "#declare n = 0\n#repeat\n#declare n = n + 1\n#until (n < 0)\n");
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  pid_t pid = ForkOnTerminal(master, slave);
  if (pid == 0) {
    if (chdir(dir.Path().c_str()) != 0) _exit(126);
    setenv("COMSPEC", "/bin/true", 1);
    alarm(60);
    execl(KalvanePath().c_str(), KalvanePath().c_str(), "+Iscene.pov", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Drain the terminal's output so that the program never blocks on it; wait until it is raw.
  std::thread drain([master] {
    char chunk[4096];
    while (read(master, chunk, sizeof chunk) > 0) {
    }
  });
  bool raw = false;
  for (int tries = 0; tries < 400 && !raw; ++tries) {
    termios now{};
    tcgetattr(slave, &now);
    raw = (now.c_lflag & ICANON) == 0;
    if (!raw) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(raw);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // well inside the parsing
  kill(-pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  termios after{};
  tcgetattr(slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  close(slave);
  close(master);
  drain.join();
}

}  // namespace
