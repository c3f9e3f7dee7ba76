// Process tests of frames side by side (/J) and the job list (/D), with a stand-in POV-Ray.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/testsupport.h"

namespace {

// Run in a frame's folder with its options file, or in the scene's folder with "$.DEF" by the loop.
// Notes its start and end in the scene's folder ("events", "pids"), sleeps for "sleep.<frame>" (or
// "sleep") seconds, fails like POV-Ray on the frame named in "fail", ignores SIGINT when "ignore"
// exists, and writes as its image the scene it was given and the clock line of its options.
const char* const StandInPovray = R"SH(#!/bin/sh
if [ -f '$.POV' ]; then top=.; name=loop; else top=../..; name=$(basename "$1" .def); fi
[ -f "$top/ignore" ] && trap '' INT
echo "start $name" >> "$top/events"
echo $$ >> "$top/pids"
echo $PPID >> "$top/parents"
options=$(tr -d '\r' < "$1")
scene=$(echo "$options" | sed -n 's/^-I//p')
out=$(echo "$options" | sed -n 's/^-O//p')
wait=$(cat "$top/sleep.$name" 2>/dev/null || cat "$top/sleep" 2>/dev/null || echo 0)
sleep "$wait"
echo "POV-Ray's banner"
if [ "$(cat "$top/fail" 2>/dev/null)" = "$name" ]; then
  echo "File '$scene' line 1: Parse Error: Expected 'object', undeclared identifier 'x' found instead"
  echo "end $name" >> "$top/events"
  exit 1
fi
{ cat "$scene"; echo "$options" | grep '^-K'; } > "$out"
echo "end $name" >> "$top/events"
)SH";

// Five frames, data.000 to data.004 (_loop 0 to 4, the frames' numbers); line 3 of the scene is line
// 1 of each processed scene.
const char* const Scene =
    "#loop \"_loop>=4\"\n"
    "#eval _ext = _loop\n"
    "sphere { 0, _loop+1 }\n"
    "#eval clock = _loop/4\n";

class Frames : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir(dir.File("bin").c_str(), 0755);
    WriteFile(dir.File("bin/povray"), StandInPovray);
    chmod(dir.File("bin/povray").c_str(), 0755);
    WriteFile(dir.File("scene.pov"), Scene);
  }

  std::map<std::string, std::string> Environment() {
    const char* ours = getenv("PATH");
    return {{"PATH", dir.File("bin") + ":" + (ours != nullptr ? ours : "/usr/bin:/bin")}, {"COMSPEC", ""}};
  }

  ChildResult Kalvane(std::vector<std::string> arguments) {
    ProgramRun run;
    run.arguments = {KalvanePath()};
    run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
    run.dir = dir.Path();
    run.environment = Environment();
    return RunProgram(run);
  }

  std::vector<std::string> Events() {
    std::vector<std::string> events;
    std::istringstream in(ReadFile(dir.File("events")));
    for (std::string line; std::getline(in, line);) events.push_back(line);
    return events;
  }

  // Every file under the folder, by its path, with its content.
  std::map<std::string, std::string> TreeContent() {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
      if (entry.is_regular_file()) files[entry.path().string()] = ReadFile(entry.path().string());
    }
    return files;
  }

  TempDir dir;
};

// The most frames that ran at once, from the order of the starts and ends.
int MostAtOnce(const std::vector<std::string>& events) {
  int running = 0, most = 0;
  for (const std::string& event : events) {
    running += event.rfind("start", 0) == 0 ? 1 : -1;
    most = std::max(most, running);
  }
  return most;
}

std::vector<std::string> Starts(const std::vector<std::string>& events) {
  std::vector<std::string> starts;
  for (const std::string& event : events) {
    if (event.rfind("start", 0) == 0) starts.push_back(event.substr(6));
  }
  return starts;
}

const std::vector<std::string> AllFrames = {"0000", "0001", "0002", "0003", "0004"};

}  // namespace

TEST_F(Frames, StartInOrderAtMostNAtOnceAndEachImageGoesWhereTheLoopPutsIt) {
  WriteFile(dir.File("sleep"), "0.6");
  ChildResult result = Kalvane({"+Iscene.pov", "/J2"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  std::vector<std::string> events = Events();
  std::vector<int> started;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    int frame = 0;
    if (line.ends_with(" started") && sscanf(line.c_str(), "Kalvane: frame %d", &frame) == 1) started.push_back(frame);
  }
  EXPECT_EQ(started, std::vector<int>({0, 1, 2, 3, 4})) << result.output;
  EXPECT_EQ(MostAtOnce(events), 2) << ReadFile(dir.File("events"));
  for (int frame = 0; frame < 5; ++frame) {
    std::string image = ReadFile(dir.File("data.00" + std::to_string(frame)));
    EXPECT_NE(image.find("sphere { 0 , " + std::to_string(frame + 1) + " }"), std::string::npos) << image;
  }
  EXPECT_NE(result.output.find("Kalvane: frame 0 started\n"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("(5 of 5 done, "), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("POV-Ray's banner"), std::string::npos) << "the banner belongs in the log";
  EXPECT_NE(ReadFile(dir.File("scene.frames/0004/0004.log")).find("POV-Ray's banner"), std::string::npos);
}

// With one frame at a time, the third pass runs once the first frame has ended and the second started.
TEST_F(Frames, PassesRunAheadOfTheRendersByAtMostAsManyFramesAsRenderAtOnce) {
  WriteFile(dir.File("sleep"), "0.3");
  ChildResult result = Kalvane({"+Iscene.pov", "/J1"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  size_t pass = 0;
  for (int passes = 0; passes < 3; ++passes) pass = result.output.find("Kalvane: parsing file", pass + 1);
  size_t firstDone = result.output.find("Kalvane: frame 0 done");
  ASSERT_NE(pass, std::string::npos) << result.output;
  EXPECT_LT(firstDone, pass) << result.output;
  size_t fifthPass = result.output.find("Kalvane: parsing file", pass + 1);
  fifthPass = result.output.find("Kalvane: parsing file", fifthPass + 1);
  EXPECT_GT(fifthPass, result.output.find("Kalvane: frame 2 done")) << result.output;
}

TEST_F(Frames, AFailedFrameIsMappedToTheSceneLineAndNamedWhileTheOthersRender) {
  WriteFile(dir.File("fail"), "0002");
  ChildResult result = Kalvane({"+Iscene.pov", "/J3"});
  EXPECT_EQ(result.exitCode, 1) << result.output;
  EXPECT_NE(result.output.find("Kalvane: frame 2 failed with exit code 1"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("Kalvane: frame 2: scene.pov:3: Parse Error: Expected 'object', undeclared"),
            std::string::npos)
      << result.output;
  // The frame is named as the loop without /J names it: by _loop.
  EXPECT_TRUE(result.output.ends_with("1 of 5 frames failed: 2\n")) << result.output;
  for (const char* image : {"data.000", "data.001", "data.003", "data.004"}) {
    EXPECT_TRUE(FileExists(dir.File(image))) << image;
  }
  EXPECT_FALSE(FileExists(dir.File("data.002")));
  EXPECT_EQ(Starts(Events()).size(), 5u);
}

TEST_F(Frames, OneAtATimeGivesTheLoopsImagesInTheLoopsOrder) {
  ChildResult loop = Kalvane({"+Iscene.pov"});
  ASSERT_EQ(loop.exitCode, 0) << loop.output;
  std::vector<std::string> loopImages;
  for (int frame = 0; frame < 5; ++frame) {
    std::string name = dir.File("data.00" + std::to_string(frame));
    loopImages.push_back(ReadFile(name));
    unlink(name.c_str());
  }
  ASSERT_EQ(Starts(Events()), std::vector<std::string>(5, "loop"));
  unlink(dir.File("events").c_str());

  ChildResult frames = Kalvane({"+Iscene.pov", "/J1"});
  ASSERT_EQ(frames.exitCode, 0) << frames.output;
  EXPECT_EQ(Starts(Events()), AllFrames);
  EXPECT_EQ(MostAtOnce(Events()), 1);
  for (int frame = 0; frame < 5; ++frame) {
    EXPECT_EQ(ReadFile(dir.File("data.00" + std::to_string(frame))), loopImages[frame]) << frame;
  }
}

// An animation's frames are its frame numbers: each frame's options end with the batch's switches for
// that one frame, the count is known from the first frame on, and the pass prints no counter of its own.
TEST_F(Frames, AnAnimationsFramesAreItsOwnNumbersEachRenderingItsFrame) {
  WriteFile(dir.File("anim.pov"), "sphere { 0, clock }\n");
  WriteFile(dir.File("sleep"), "0.3");
  WriteFile(dir.File("fail"), "0004");
  ChildResult result = Kalvane({"+Ianim.pov", "+KFI1", "+KFF10", "+SF3", "+EF5", "/J1"});
  EXPECT_EQ(result.exitCode, 1) << result.output;
  EXPECT_EQ(Starts(Events()), std::vector<std::string>({"0003", "0004", "0005"}));
  for (int frame = 3; frame <= 5; ++frame) {
    std::string name = "000" + std::to_string(frame);
    std::string options = ReadFile(dir.File("anim.frames/" + name + "/" + name + ".def"));
    std::string switches = "+SF" + std::to_string(frame) + "\r\n+EF" + std::to_string(frame) + "\r\n";
    EXPECT_TRUE(options.ends_with("\r\n+SF3\r\n+EF5\r\n+L../..\r\n" + switches)) << options;
  }
  // With one frame at a time the first frame ends before the last pass has run.
  EXPECT_LT(result.output.find("Kalvane: frame 3 done in "), result.output.rfind("Kalvane: parsing file"))
      << result.output;
  EXPECT_NE(result.output.find("(1 of 3 done, "), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("Kalvane: frame 4: anim.pov:1: Parse Error: "), std::string::npos) << result.output;
  EXPECT_TRUE(result.output.ends_with("\n1 of 3 frames failed: 4\n")) << result.output;
  EXPECT_EQ(result.output.find(" of 3\n"), std::string::npos) << "the pass's own counter: " << result.output;
  EXPECT_EQ(result.output.find(" so far\n"), std::string::npos) << "the pass's own time line: " << result.output;
}

// The job list of an animation renders each frame once, under the animation's frame numbers.
TEST_F(Frames, AnAnimationsJobListNamesItsFrames) {
  WriteFile(dir.File("anim.pov"), "sphere { 0, clock }\n");
  ChildResult list = Kalvane({"+Ianim.pov", "+KFI1", "+KFF10", "+SF3", "+EF5", "/D"});
  ASSERT_EQ(list.exitCode, 0) << list.output;
  EXPECT_EQ(ReadFile(dir.File("anim.frames/jobs.txt")),
            "cd 0003 && povray 0003.def >0003.log 2>&1\n"
            "cd 0004 && povray 0004.def >0004.log 2>&1\n"
            "cd 0005 && povray 0005.def >0005.log 2>&1\n");
  EXPECT_TRUE(ReadFile(dir.File("anim.frames/0005/0005.def")).ends_with("\r\n+SF5\r\n+EF5\r\n"));
}

// A scene whose passes give two frames the same number is stopped before the second would take over the
// first one's folder, and the frame before it still renders.
TEST_F(Frames, AFrameNumberThatComesTwiceIsRefused) {
  // Without /J this loop would render frame 7 for ever.
  WriteFile(dir.File("scene.pov"), "#loop \"_loop>=9\"\n#eval _loop = 7\n#eval _ext = _loop\nbox { 0, 1 }\n");
  ChildResult result = Kalvane({"+Iscene.pov", "/J2"});
  EXPECT_EQ(result.exitCode, 1) << result.output;
  EXPECT_NE(result.output.find("Frame 7 comes a second time: with /J every pass needs a frame number (_loop) of its own"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(Starts(Events()), std::vector<std::string>({"0007"}));
  EXPECT_TRUE(FileExists(dir.File("data.007")));
}

// One run holds the folder while its frames render: a second run, with or without /J, is refused and
// touches nothing, the first one's frames all render, and the folder is free once it has ended.
TEST_F(Frames, ASecondRunIsRefusedWhileFramesRender) {
  WriteFile(dir.File("sleep.0000"), "2");
  ChildResult first;
  std::thread run([&] { first = Kalvane({"+Iscene.pov", "/J1"}); });
  auto waitFor = [](const std::string& path) { return WaitUntil([&] { return FileExists(path); }); };
  // Frame 0 renders and frame 1 waits to start: nothing in the folder changes for a while.
  bool ready = waitFor(dir.File("scene.frames/0001/0001.def")) && waitFor(dir.File("parents"));
  std::map<std::string, std::string> before = TreeContent();
  for (const char* frames : {"/J", "/L_loop>=1"}) {
    ChildResult second = Kalvane({"+Iscene.pov", frames});
    std::string holder = ReadFile(dir.File("parents"));
    holder.erase(holder.find('\n'));
    EXPECT_EQ(second.exitCode, 1) << second.output;
    EXPECT_EQ(second.output, "\n\nAnother Kalvane run is using this folder (process " + holder + ")\n\n");
  }
  EXPECT_TRUE(TreeContent() == before) << "the refused run touched a file";
  run.join();
  ASSERT_TRUE(ready);
  EXPECT_EQ(first.exitCode, 0) << first.output;
  EXPECT_EQ(Starts(Events()), AllFrames);
  for (int frame = 0; frame < 5; ++frame) EXPECT_TRUE(FileExists(dir.File("data.00" + std::to_string(frame))));
  EXPECT_EQ(Kalvane({"+Iscene.pov", "/J"}).exitCode, 0);
}

TEST_F(Frames, AFatalErrorInALaterPassWaitsForTheFramesBeforeIt) {
  WriteFile(dir.File("sleep"), "0.3");
  WriteFile(dir.File("scene.pov"), std::string(Scene) + "#if (_loop==2)\n#include \"missing.inc\"\n#endif\n");
  ChildResult result = Kalvane({"+Iscene.pov", "/J4"});
  EXPECT_EQ(result.exitCode, 1) << result.output;
  std::vector<std::string> starts = Starts(Events());
  std::sort(starts.begin(), starts.end());
  EXPECT_EQ(starts, std::vector<std::string>({"0000", "0001"}));
  EXPECT_TRUE(FileExists(dir.File("data.000")));
  EXPECT_TRUE(FileExists(dir.File("data.001")));
}

TEST_F(Frames, TheJobListRunFromTheFolderGivesTheImagesOfFramesSideBySide) {
  ChildResult list = Kalvane({"+Iscene.pov", "/D"});
  ASSERT_EQ(list.exitCode, 0) << list.output;
  EXPECT_TRUE(Events().empty()) << "nothing is rendered";
  std::string jobs = ReadFile(dir.File("scene.frames/jobs.txt"));
  EXPECT_EQ(jobs.substr(0, jobs.find('\n')), "cd 0000 && povray 0000.def >0000.log 2>&1");
  std::istringstream lines(jobs);
  for (std::string line; std::getline(lines, line);) {
    ProgramRun run;
    run.arguments = {"/bin/sh", "-c", line};
    run.dir = dir.File("scene.frames");
    run.environment = Environment();
    ASSERT_EQ(RunProgram(run).exitCode, 0) << line;
  }
  std::vector<std::string> listed;
  for (int frame = 0; frame < 5; ++frame) {
    std::string number = std::to_string(frame);
    listed.push_back(ReadFile(dir.File("scene.frames/000" + number + "/data.00" + number)));
  }
  ASSERT_EQ(Kalvane({"+Iscene.pov", "/J"}).exitCode, 0);
  for (int frame = 0; frame < 5; ++frame) {
    EXPECT_EQ(ReadFile(dir.File("data.00" + std::to_string(frame))), listed[frame]) << frame;
  }
}

// With /N the jobs run the POV-Ray it names, as found here and written for the shell, not the one of PATH.
TEST_F(Frames, TheJobListRunsThePovrayOfTheLocationGiven) {
  std::string location = dir.File("it's.mine");
  mkdir(location.c_str(), 0755);
  ASSERT_EQ(rename(dir.File("bin/povray").c_str(), (location + "/povray").c_str()), 0);
  ChildResult list = Kalvane({"+Iscene.pov", "/D", "/N" + location + "/"});
  ASSERT_EQ(list.exitCode, 0) << list.output;
  std::string jobs = ReadFile(dir.File("scene.frames/jobs.txt"));
  std::string first = jobs.substr(0, jobs.find('\n'));
  EXPECT_EQ(first, "cd 0000 && '" + dir.File("it'\\''s.mine") + "/povray' 0000.def >0000.log 2>&1");
  ProgramRun run;
  run.arguments = {"/bin/sh", "-c", first};
  run.dir = dir.File("scene.frames");
  run.environment = Environment();
  ASSERT_EQ(RunProgram(run).exitCode, 0) << first;
  EXPECT_TRUE(FileExists(dir.File("scene.frames/0000/data.000")));
}

TEST_F(Frames, OwnOptionsTakeTheirValuesOnlyWrittenOn) {
  // "/J scene.pov" is /J and the scene; a /J that is no number is refused.
  ChildResult result = Kalvane({"/J", "scene.pov"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_TRUE(FileExists(dir.File("data.004")));
  result = Kalvane({"+Iscene.pov", "/Jx"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("PARAM /J: must be a number of frames from 0 to 1000, not <x>"), std::string::npos)
      << result.output;
  result = Kalvane({"+Iscene.pov", "/D4"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("PARAM /D: takes no value"), std::string::npos) << result.output;
}

TEST_F(Frames, AFramesLogIsMappedAfterwards) {
  WriteFile(dir.File("fail"), "0002");
  ASSERT_EQ(Kalvane({"+Iscene.pov", "/J"}).exitCode, 1);
  ChildResult mapped = Kalvane({"/Mscene.frames/0002/0002.log"});
  EXPECT_EQ(mapped.exitCode, 1);
  EXPECT_EQ(mapped.output,
            "scene.pov:3: Parse Error: Expected 'object', undeclared identifier 'x' found instead\n");
}

namespace {

struct Signalled {
  int signalNumber;
  int exitCode;
  bool ignoresInterrupt;
};

class FramesStopped : public Frames, public ::testing::WithParamInterface<Signalled> {};

// A process of the group that is running: one that has ended but not yet been
// collected by whoever inherited it is not.
bool GroupRunning(pid_t group) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::string stat = ReadFile(entry.path().string() + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    char state = 0;
    long parent = 0, processGroup = 0;
    fields >> state >> parent >> processGroup;
    if (processGroup == group && state != 'Z') return true;
  }
  return false;
}

}  // namespace

TEST_P(FramesStopped, NoFurtherFrameStartsNoPovrayIsLeftAndFinishedFramesStay) {
  Signalled signalled = GetParam();
  WriteFile(dir.File("sleep"), "30");
  WriteFile(dir.File("sleep.0000"), "0");
  if (signalled.ignoresInterrupt) WriteFile(dir.File("ignore"), "");
  std::string output = dir.File("output");
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    if (chdir(dir.Path().c_str()) != 0) _exit(126);
    for (const auto& [name, value] : Environment()) {
      if (value.empty()) unsetenv(name.c_str());
      else setenv(name.c_str(), value.c_str(), 1);
    }
    freopen(output.c_str(), "w", stdout);
    dup2(STDOUT_FILENO, STDERR_FILENO);
    std::string kalvane = KalvanePath();
    execl(kalvane.c_str(), kalvane.c_str(), "+Iscene.pov", "/J3", static_cast<char*>(nullptr));
    _exit(127);
  }
  // A Kalvane that the test gave up waiting for does not outlive it (the
  // stand-ins it leaves end by themselves).
  struct Reaper {
    pid_t kalvane;
    bool reaped = false;
    ~Reaper() {
      if (reaped) return;
      kill(-kalvane, SIGKILL);
      waitpid(kalvane, nullptr, 0);
    }
  } reaper{pid};
  ASSERT_TRUE(WaitUntil([&] { return Starts(Events()).size() == 4 && FileExists(dir.File("data.000")); }))
      << ReadFile(output);
  auto stopped = std::chrono::steady_clock::now();
  kill(pid, signalled.signalNumber);
  int status = 0;
  reaper.reaped = WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; });
  ASSERT_TRUE(reaper.reaped) << ReadFile(output);
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(8));
  int exitCode = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  EXPECT_EQ(exitCode, signalled.exitCode) << ReadFile(output);
  EXPECT_EQ(Starts(Events()).size(), 4u) << "no frame starts after the signal";
  EXPECT_TRUE(FileExists(dir.File("data.000")));
  EXPECT_FALSE(FileExists(dir.File("data.001")));
  std::istringstream pids(ReadFile(dir.File("pids")));
  for (pid_t povray; pids >> povray;) {
    EXPECT_FALSE(GroupRunning(povray)) << "POV-Ray " << povray << " or what it started is still running";
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, FramesStopped,
                         testing::Values(Signalled{SIGINT, 130, false}, Signalled{SIGTERM, 143, false},
                                         Signalled{SIGINT, 130, true}),
                         [](const auto& info) {
                           return std::string(info.param.signalNumber == SIGINT ? "Interrupt" : "Terminate") +
                                  (info.param.ignoresInterrupt ? "IgnoredByPovray" : "");
                         });
