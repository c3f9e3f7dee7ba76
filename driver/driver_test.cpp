// Process tests of the program: its start, its fatal errors and what they leave in "$.POV".
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "testsupport/testsupport.h"

namespace {

ChildResult RunKalvane(const TempDir& dir, std::vector<std::string> arguments) {
  ProgramRun run;
  run.arguments = {KalvanePath()};
  run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
  run.dir = dir.Path();
  return RunProgram(run);
}

TEST(Driver, WithoutArgumentsDeletesTheErrorFileAndShowsHelp) {
  TempDir dir;
  WriteFile(dir.File("$.ERR"), "old rows");
  ChildResult result = RunKalvane(dir, {});
  EXPECT_EQ(result.exitCode, 5);
  EXPECT_FALSE(FileExists(dir.File("$.ERR")));
}

std::set<std::string> Entries(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) names.insert(entry.path().filename());
  return names;
}

// "--help" and "--version" anywhere on the line are answered before any argument is scanned, so that they
// win over a faulty one; the first of them wins, and neither touches a file.
TEST(Driver, HelpAndVersionAnywhereOnTheLine) {
  TempDir empty;
  const std::string help = RunKalvane(empty, {}).output;
  const std::string version = "Kalvane v.0.4 \xC3\x9F\n";
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    const std::string& output;
  };
  const Case cases[] = {
      {{"--help"}, 5, help},
      {{"+Iscene.pov", "+Z", "missing.opt", "--help"}, 5, help},
      {{"--version"}, 0, version},
      {{"scene.pov", "/Q", "--version", "--help"}, 0, version},
      {{"--help", "--version"}, 5, help},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir.File("$.ERR"), "old rows");
    WriteFile(dir.File("scene.pov"), "box\n");
    ChildResult result = RunKalvane(dir, c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.back();
    EXPECT_EQ(result.output, c.output) << c.arguments.back();
    EXPECT_EQ(Entries(dir), (std::set<std::string>{"$.ERR", "scene.pov"})) << c.arguments.back();
  }
  EXPECT_NE(help.find("Thanks for trying Kalvane"), std::string::npos) << help;
}

TEST(Driver, FatalErrorBeforeParsingHasNoContext) {
  TempDir dir;
  ChildResult result = RunKalvane(dir, {"+Imissing.pov", "NOFILE.OPT"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "\n\nCan not open argument file NOFILE.OPT\n\n");
}

// A parenthesis error on line 3 ends the pass; the two lines before it are in
// "$.POV", flushed, with their CR LF ends.
TEST(Driver, FatalErrorWhileParsingKeepsTheLinesWrittenBefore) {
  TempDir dir;
  WriteFile(dir.File("scene.pov"), "sphere\nbox\nplane )\ncone\n");
  ChildResult result = RunKalvane(dir, {"+Iscene.pov"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find(":3 Syntax Error in nested parenthesis\n\n"), std::string::npos) << result.output;
  std::string scene = ReadFile(dir.File("$.POV"));
  EXPECT_NE(scene.find(":1*/\tsphere"), std::string::npos) << scene;
  EXPECT_NE(scene.find(":2*/\tbox"), std::string::npos) << scene;
  EXPECT_EQ(scene.find("plane"), std::string::npos) << scene;
  EXPECT_EQ(scene.substr(scene.size() - 2), "\r\n");
}

// "$.POV" on a full disk: a small scene fails when it is flushed at the end,
// a large one when a line no longer fits the window.
TEST(Driver, WritingToAFullDiskIsAFatalError) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  std::string large;
  for (int i = 0; i < 200; ++i) large += "sphere\n";
  for (const std::string& scene : {std::string("sphere\n"), large}) {
    TempDir dir;
    WriteFile(dir.File("scene.pov"), scene);
    ASSERT_EQ(symlink("/dev/full", dir.File("$.POV").c_str()), 0);
    ChildResult result = RunKalvane(dir, {"+Iscene.pov"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("Can not write to <$.POV>\n\n"), std::string::npos) << result.output;
    EXPECT_FALSE(FileExists(dir.File("$.BAT")));
  }
}

}  // namespace
