// End-to-end tests of render loops: kalvane hands over to dosbatch, which runs a stand-in POV-Ray and
// starts the next pass or the error-screen mapping as "$.BAT" says.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/testsupport.h"

namespace {

// Counts its runs in "passes", keeps each pass's "$.POV" and "$.DEF", writes the image file that -O
// names, prints "message.<n>" to standard error when there is one, and ends with the level on line <n>
// of "levels" (0 when there is none). With a file "hold.<n>" it writes its process group to "pgid",
// says "holding.<n>" and waits for "go.<n>".
const char* const StandInPovray = R"(#!/bin/sh
n=$(cat passes 2>/dev/null || echo 0)
n=$((n + 1))
echo $n > passes
echo "$*" >> arguments
cp '$.POV' "pov.$n"
cp '$.DEF' "def.$n"
out=$(tr -d '\r' < '$.DEF' | sed -n 's/^-O//p')
echo "image of pass $n" > "$out"
[ -f "message.$n" ] && cat "message.$n" >&2
if [ -f "hold.$n" ]; then
  cut -d' ' -f5 /proc/$$/stat > pgid
  touch "holding.$n"
  while [ ! -f "go.$n" ]; do sleep 0.02; done
fi
level=$(sed -n "${n}p" levels 2>/dev/null)
exit ${level:-0}
)";

void InstallStandIn(const TempDir& folder) {
  std::string bin = folder.File("bin");
  mkdir(bin.c_str(), 0755);
  WriteFile(bin + "/povray", StandInPovray);
  chmod((bin + "/povray").c_str(), 0755);
}

// Every file of a folder and its content.
std::map<std::string, std::string> FolderContent(const TempDir& folder) {
  std::map<std::string, std::string> files;
  if (DIR* listing = opendir(folder.Path().c_str())) {
    while (dirent* entry = readdir(listing)) {
      if (entry->d_type == DT_REG) files[entry->d_name] = ReadFile(folder.File(entry->d_name));
    }
    closedir(listing);
  }
  return files;
}

// Waits up to thirty seconds for a file.
bool AwaitFile(const std::string& path) {
  for (int tries = 0; tries < 3000 && !FileExists(path); ++tries) usleep(10000);
  return FileExists(path);
}

// Waits up to ten seconds for a folder's lock to be free: the processes of a killed group end one by one,
// and the last of them lets the lock go.
bool AwaitFreeFolder(const TempDir& folder) {
  int descriptor = open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return false;
  bool free = WaitUntil([descriptor] { return flock(descriptor, LOCK_EX | LOCK_NB) == 0; });
  close(descriptor);
  return free;
}

class RenderLoop : public ::testing::Test {
 protected:
  void SetUp() override { InstallStandIn(dir); }

  // PATH is the stand-in's folder before ours unless path is given.
  ChildResult Kalvane(std::vector<std::string> arguments, std::string path = "") {
    return KalvaneIn(dir, arguments, path);
  }

  ChildResult KalvaneIn(const TempDir& folder, std::vector<std::string> arguments, std::string path = "") {
    ProgramRun run;
    run.arguments = {KalvanePath()};
    run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
    run.dir = folder.Path();
    const char* ours = getenv("PATH");
    if (path.empty()) path = folder.File("bin") + ":" + (ours != nullptr ? ours : "/usr/bin:/bin");
    run.environment = {{"PATH", path}, {"COMSPEC", ""}};
    return RunProgram(run);
  }

  std::string Passes() { return ReadFile(dir.File("passes")); }

  TempDir dir;
};

}  // namespace

TEST_F(RenderLoop, PassesRunUntilTheConditionHoldsCarryingVariablesAndNumberingTheImage) {
  WriteFile(dir.File("scene.pov"),
            "#if (_loop==0)\n"
            "#eval total = 100\n"
            "#endif\n"
            "#eval total = total + _loop\n"
            "#eval _ext = _loop\n"
            "#eval clock = _loop / 2\n"
            "sphere { 0, total }\n");
  ChildResult result = Kalvane({"+Iscene.pov", "/L(_loop>=2)"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(Passes(), "3\n") << result.output;
  EXPECT_EQ(ReadFile(dir.File("arguments")), "$.DEF\n$.DEF\n$.DEF\n");
  const char* totals[] = {"100", "101", "103"};
  const char* images[] = {"data.000", "data.001", "data.002"};
  const char* clocks[] = {"-K0.000\r\n", "-K0.500\r\n", "-K1.000\r\n"};
  for (int pass = 0; pass < 3; ++pass) {
    std::string suffix = std::string(".").append(std::to_string(pass + 1));
    std::string pov = ReadFile(dir.File("pov" + suffix));
    EXPECT_NE(pov.find("/*SCENE.POV:7*/\t"), std::string::npos) << pov;
    EXPECT_NE(pov.find(totals[pass]), std::string::npos) << "pass " << pass << ": " << pov;
    std::string def = ReadFile(dir.File("def" + suffix));
    EXPECT_NE(def.find(std::string("\r\n-O") + images[pass] + "\r\n"), std::string::npos) << def;
    EXPECT_NE(def.find(clocks[pass]), std::string::npos) << def;
    EXPECT_EQ(ReadFile(dir.File(images[pass])), "image of pass " + std::to_string(pass + 1) + "\n");
  }
  std::string variables = ReadFile(dir.File("$.VAR"));
  EXPECT_NE(variables.find("\r\n_loop=2\r\n"), std::string::npos) << variables;
  EXPECT_NE(variables.find("\r\ntotal=103\r\n"), std::string::npos) << variables;
  EXPECT_EQ(ReadFile(dir.File("$.BAT")).find("if ERRORLEVEL 0"), std::string::npos) << "the last pass has no loop line";
}

TEST_F(RenderLoop, BreakEndsALoopWithoutCondition) {
  WriteFile(dir.File("scene.pov"),
            "#if (_loop==1)\n"
            "#eval _break = 1\n"
            "#endif\n"
            "box { 0, 1 }\n");
  ChildResult result = Kalvane({"+Iscene.pov", "/L"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(Passes(), "2\n") << result.output;
}

TEST_F(RenderLoop, ErrorLevelOneMapsTheScreenAndGoesOnLevelTwoStops) {
  WriteFile(dir.File("scene.pov"), "box { 0, 1 }\nbad { thing }\n");
  WriteFile(dir.File("message.1"), "File '$.POV' line 2: Parse Error: No bad here\n");
  WriteFile(dir.File("message.2"), "File '$.POV' line 2: Parse Error: Stopped\n");
  WriteFile(dir.File("levels"), "1\n2\n");
  ChildResult result = Kalvane({"+Iscene.pov", "/L(_loop>=5)"});
  EXPECT_EQ(result.exitCode, 2) << result.output;
  EXPECT_EQ(Passes(), "2\n") << result.output;
  EXPECT_NE(result.output.find("\nscene.pov:2: Parse Error: No bad here\n"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("scene.pov:2: Parse Error: Stopped"), std::string::npos) << result.output;
}

TEST_F(RenderLoop, MessageRowsAreMappedOnTheScreenInTheErrorFileAndTheOutput) {
  WriteFile(dir.File("scene.pov"), "// a comment line writes nothing\nbox { 0, 1 }\nbad { thing }\n");
  WriteFile(dir.File("message.1"),
            "Persistence of Vision stand-in\n"
            "Error in file $.POV line 2: bad\n"
            "File '$.POV' line 1: Parse Error: Expected 'object or directive', undeclared\n"
            " identifier 'thing' found instead\n");
  WriteFile(dir.File("levels"), "1\n");
  ChildResult result = Kalvane({"+Iscene.pov"});
  EXPECT_EQ(result.exitCode, 1) << result.output;

  const std::string classic = "Error ($.POV:2) in file SCENE.POV:3";
  const std::string later =
      "scene.pov:2: Parse Error: Expected 'object or directive', undeclared identifier 'thing' found instead";
  EXPECT_EQ(ReadFile(dir.File("$.ERR")), "//" + classic + "\r\n//" + later + "\r\n");
  EXPECT_NE(result.output.find(classic + "\n" + later + "\n"), std::string::npos) << result.output;

  std::string screen = ReadFile(dir.File("$.SCR"));
  ASSERT_EQ(screen.size(), 4000u);
  std::string text;
  for (size_t cell = 0; cell < screen.size(); cell += 2) text += screen[cell];
  EXPECT_NE(text.find(classic + std::string(80 - classic.size(), ' ')), std::string::npos);
  EXPECT_NE(text.find(later), std::string::npos);
  EXPECT_EQ(text.find("File '$.POV'"), std::string::npos);
}

// The later form of a row names the file as it is on disk, for editors to open: a scene named by an
// absolute path outside the current folder by that path, an include in a subfolder relative to the
// folder. The classic form keeps the names as Kalvane read them.
TEST_F(RenderLoop, LaterRowsNameTheFilesAsTheyAreOnDisk) {
  TempDir elsewhere;
  WriteFile(elsewhere.File("Typo.pov"), "#include \"LIB\\PARTS.INC\"\nbox { 0, 1 }\n");
  mkdir(dir.File("lib").c_str(), 0755);
  WriteFile(dir.File("lib/parts.inc"), "// parts\nsphere { 0, 1 }\n");
  WriteFile(dir.File("message.1"),
            "File '$.POV' line 1: Parse Error: in the include\n"
            "File '$.POV' line 2: Parse Error: in the scene\n"
            "Error in file $.POV line 2: classic\n");
  WriteFile(dir.File("levels"), "1\n");
  ChildResult result = Kalvane({"+I" + elsewhere.File("Typo.pov")});
  EXPECT_EQ(result.exitCode, 1) << result.output;
  std::string dosScene = elsewhere.File("TYPO.POV");
  for (char& c : dosScene) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  const std::string rows[] = {"lib/parts.inc:2: Parse Error: in the include",
                              elsewhere.File("Typo.pov") + ":2: Parse Error: in the scene",
                              "Error ($.POV:2) in file " + dosScene + ":2"};
  EXPECT_EQ(ReadFile(dir.File("$.ERR")), "//" + rows[0] + "\r\n//" + rows[1] + "\r\n//" + rows[2] + "\r\n");
  EXPECT_NE(result.output.find(rows[0] + "\n" + rows[1] + "\n" + rows[2] + "\n"), std::string::npos) << result.output;
}

// A bare name that ends in ".pov" and names a file is the scene, as +I would make it; any other bare
// name, a ".pov" name of no file included, is an argument file.
TEST_F(RenderLoop, ABareSceneNameIsTheSceneAnyOtherAnArgumentFile) {
  WriteFile(dir.File("scene.pov"), "box { 0, 1 }\n");
  WriteFile(dir.File("notes.opt"), "+Iscene.pov +W64\n");
  ChildResult result = Kalvane({"Scene.POV", "+W32"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("parsing file <SCENE.POV>"), std::string::npos) << result.output;
  EXPECT_NE(ReadFile(dir.File("pov.1")).find("/*SCENE.POV:1*/\tbox"), std::string::npos);
  EXPECT_NE(ReadFile(dir.File("def.1")).find("\r\n-W32\r\n"), std::string::npos);

  result = Kalvane({"notes.opt"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(Passes(), "2\n");
  EXPECT_NE(ReadFile(dir.File("pov.2")).find("/*SCENE.POV:1*/\tbox"), std::string::npos);
  EXPECT_NE(ReadFile(dir.File("def.2")).find("\r\n-W64\r\n"), std::string::npos);

  result = Kalvane({"missing.pov"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("Can not open argument file missing.pov"), std::string::npos) << result.output;
  EXPECT_EQ(Passes(), "2\n");
}

// Without the renderer the batch names what it could not run and ends with 127: no further pass follows.
TEST_F(RenderLoop, WithoutTheRendererTheBatchStopsAndSaysWhatIsMissing) {
  WriteFile(dir.File("scene.pov"), "box { 0, 1 }\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string path;
    std::string missing;
  };
  const Case cases[] = {
      {{"+Iscene.pov", "/L"}, dir.File("bin"), "POVRAY"},
      {{"+Iscene.pov", "/L", "/N" + dir.File("nowhere/")}, "", dir.File("nowhere/") + "POVRAY"},
  };
  unlink(dir.File("bin/povray").c_str());
  for (const Case& c : cases) {
    ChildResult result = Kalvane(c.arguments, c.path);
    EXPECT_EQ(result.exitCode, 127) << result.output;
    EXPECT_NE(result.output.find("Bad command or file name: " + c.missing + "\n"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("parsing file"), result.output.rfind("parsing file")) << "one pass only";
  }
}

// The image names go to POV-Ray as Linux names: into the real folder frames/, in lower case, and read
// back by the next pass.
TEST_F(RenderLoop, ImagesGoIntoAnExistingFolderUnderTheirLinuxNames) {
  mkdir(dir.File("frames").c_str(), 0755);
  WriteFile(dir.File("scene.pov"), "#eval _ext = _loop\nbox { 0, 1 }\n");
  ChildResult result = Kalvane({"+Iscene.pov", "+OFrames\\Orb", "/L(_loop>=1)"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(Passes(), "2\n") << result.output;
  EXPECT_NE(ReadFile(dir.File("def.1")).find("\r\n-Oframes/orb.000\r\n"), std::string::npos);
  EXPECT_NE(ReadFile(dir.File("def.2")).find("\r\n-Oframes/orb.001\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile(dir.File("frames/orb.000")), "image of pass 1\n");
  EXPECT_EQ(ReadFile(dir.File("frames/orb.001")), "image of pass 2\n");
}

// A second run in the folder of a render loop is refused and touches nothing, through POV-Ray's run and
// into the next pass, which takes the lock over; a folder beside it is free, and so is this one once
// the loop has ended.
TEST_F(RenderLoop, ASecondRunInTheFolderIsRefusedUntilTheLoopHasEnded) {
  WriteFile(dir.File("a.pov"), "box { 1 }\n");
  WriteFile(dir.File("b.pov"), "sphere { 2 }\n");
  WriteFile(dir.File("hold.1"), "");
  WriteFile(dir.File("hold.2"), "");
  ChildResult first;
  std::thread loop([&] { first = Kalvane({"+Ia.pov", "/L(_loop>=1)"}); });
  for (const char* frame : {"1", "2"}) {
    SCOPED_TRACE(std::string("frame ") + frame);
    ASSERT_TRUE(AwaitFile(dir.File(std::string("holding.") + frame)));
    std::map<std::string, std::string> before = FolderContent(dir);
    ChildResult second = Kalvane({"+Ib.pov"});
    EXPECT_EQ(second.exitCode, 1) << second.output;
    std::string holder = ReadFile(dir.File("pgid"));  // the run's first process leads its group
    holder.erase(holder.find_last_not_of("\n") + 1);
    EXPECT_EQ(second.output, "\n\nAnother Kalvane run is using this folder (process " + holder + ")\n\n");
    EXPECT_TRUE(FolderContent(dir) == before) << "the refused run touched a file";
    WriteFile(dir.File(std::string("go.") + frame), "");
  }
  TempDir beside;
  InstallStandIn(beside);
  WriteFile(beside.File("b.pov"), "sphere { 2 }\n");
  EXPECT_EQ(KalvaneIn(beside, {"+Ib.pov"}).exitCode, 0);
  loop.join();
  EXPECT_EQ(first.exitCode, 0) << first.output;
  EXPECT_EQ(Passes(), "2\n") << first.output;
  // POV-Ray read the first run's scene in both frames.
  EXPECT_NE(ReadFile(dir.File("pov.1")).find("\tbox { 1 }"), std::string::npos);
  EXPECT_NE(ReadFile(dir.File("pov.2")).find("\tbox { 1 }"), std::string::npos);
  ChildResult after = Kalvane({"+Ib.pov"});
  EXPECT_EQ(after.exitCode, 0) << after.output;
  EXPECT_NE(ReadFile(dir.File("pov.3")).find("\tsphere { 2 }"), std::string::npos);
}

// A run killed with everything it started leaves no lock behind.
TEST_F(RenderLoop, AKilledRunLeavesTheFolderFree) {
  WriteFile(dir.File("a.pov"), "box { 1 }\n");
  WriteFile(dir.File("hold.1"), "");
  ChildResult killed;
  std::thread loop([&] { killed = Kalvane({"+Ia.pov", "/L(_loop>=1)"}); });
  ASSERT_TRUE(AwaitFile(dir.File("holding.1")));
  kill(-std::stoi(ReadFile(dir.File("pgid"))), SIGKILL);
  loop.join();
  EXPECT_EQ(killed.exitCode, 128 + SIGKILL);
  ASSERT_TRUE(AwaitFreeFolder(dir)) << "the killed run's lock outlived its processes";
  unlink(dir.File("hold.1").c_str());
  unlink(dir.File("passes").c_str());
  ChildResult next = Kalvane({"+Ia.pov"});
  EXPECT_EQ(next.exitCode, 0) << next.output;
  EXPECT_EQ(Passes(), "1\n");
}

// A loop whose POV-Ray failed on some frames goes on to its end, then names them last and ends with 1;
// the last frame counts too. A loop without failure ends with POV-Ray's 0, one whose last frame POV-Ray
// stopped with the level it stopped with.
TEST_F(RenderLoop, ALoopThatLostFramesNamesThemLast) {
  struct Case {
    const char* levels;
    int exitCode;
    const char* lastLine;
  };
  const Case cases[] = {
      {"0\n1\n0\n0\n", 1, "\n1 of 4 frames failed: 1\n"},
      {"1\n0\n0\n1\n", 1, "\n2 of 4 frames failed: 0, 3\n"},
      {"0\n0\n0\n0\n", 0, " so far\n"},  // the last frame's counter is the last line
      {"0\n1\n0\n3\n", 3, "\n1 of 4 frames failed: 1\n"},  // a last frame stopped keeps POV-Ray's level
  };
  WriteFile(dir.File("scene.pov"), "#eval _ext = _loop\nbox { 0, 1 }\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levels);
    unlink(dir.File("passes").c_str());
    WriteFile(dir.File("levels"), c.levels);
    ChildResult result = Kalvane({"+Iscene.pov", "/L(_loop>=3)"});
    EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
    EXPECT_EQ(Passes(), "4\n") << result.output;
    EXPECT_TRUE(result.output.ends_with(c.lastLine)) << result.output;
  }
}

// An animation of POV-Ray 3.7 is one pass per frame: _loop is the frame, clock its clock, and POV-Ray is
// given the frame to render; each pass counts its frame before POV-Ray starts.
TEST_F(RenderLoop, AnAnimationIsOnePassPerFrameWithItsCounter) {
  WriteFile(dir.File("scene.pov"), "sphere { 0, clock } // frame _loop\n#eval seen = _loop\nbox { 0, seen }\n");
  ChildResult result = Kalvane({"+Iscene.pov", "+KFI1", "+KFF3", "+KF2"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(Passes(), "3\n") << result.output;
  EXPECT_EQ(ReadFile(dir.File("arguments")), "$.DEF +SF1 +EF1\n$.DEF +SF2 +EF2\n$.DEF +SF3 +EF3\n");
  const char* radii[] = {"sphere { 0 , 0 }", "sphere { 0 , 1 }", "sphere { 0 , 2 }"};
  for (int pass = 1; pass <= 3; ++pass) {
    std::string pov = ReadFile(dir.File("pov." + std::to_string(pass)));
    EXPECT_NE(pov.find(radii[pass - 1]), std::string::npos) << pov;
    EXPECT_NE(pov.find("box { 0 , " + std::to_string(pass) + " }"), std::string::npos) << pov;
    std::string def = ReadFile(dir.File("def." + std::to_string(pass)));
    EXPECT_NE(def.find("\r\n+KFI1\r\n+KFF3\r\n+KF2\r\n"), std::string::npos) << def;
  }

  // The counter's lines, in order; the time from the second frame on.
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = result.output.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = result.output.substr(start, end - start);
    if (line.rfind("Kalvane: ", 0) == 0 && line.find("parsing") == std::string::npos) lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 5u) << result.output;
  EXPECT_EQ(lines[0], "Kalvane: frame 1 of 3");
  EXPECT_EQ(lines[1], "Kalvane: frame 2 of 3");
  EXPECT_EQ(lines[3], "Kalvane: frame 3 of 3");
  const std::regex time("Kalvane: [0-9]+:[0-5][0-9]:[0-5][0-9] so far, [0-9]+:[0-5][0-9]:[0-5][0-9] left");
  EXPECT_TRUE(std::regex_match(lines[2], time)) << lines[2];
  EXPECT_TRUE(std::regex_match(lines[4], time)) << lines[4];
}

// A loop condition given as well ends an animation early; a loop of a condition alone counts without an end.
TEST_F(RenderLoop, AConditionEndsAnAnimationEarly) {
  WriteFile(dir.File("scene.pov"), "box { 0, 1 }\n");
  ChildResult result = Kalvane({"+Iscene.pov", "+KFF20", "+SF0.5", "/L_loop>=12"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(Passes(), "3\n") << result.output;
  EXPECT_EQ(ReadFile(dir.File("arguments")), "$.DEF +SF10 +EF10\n$.DEF +SF11 +EF11\n$.DEF +SF12 +EF12\n");
  EXPECT_NE(result.output.find("\nKalvane: frame 3 of 11\n"), std::string::npos) << result.output;

  WriteFile(dir.File("passes"), "0\n");
  result = Kalvane({"+Iscene.pov", "/L_loop>=1"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("\nKalvane: frame 1\n"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("\nKalvane: frame 2\n"), std::string::npos) << result.output;
}
