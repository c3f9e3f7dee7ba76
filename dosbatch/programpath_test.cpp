// Tests of finding the program a command name runs: DOS path rules, current folder, PATH.
#include "dosbatch/programpath.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "testsupport/batchtest.h"

// Runs in a fresh folder with its bin on PATH, both given back afterwards.
class ProgramPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    oldDirectory = buffer;
    const char* path = getenv("PATH");
    oldPath = path != nullptr ? path : "";
    ASSERT_EQ(chdir(folder.Path().c_str()), 0);
    setenv("PATH", (std::string("/nonexistent::") + folder.Bin()).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(chdir(oldDirectory.c_str()), 0);
  }
  BatchFolder folder;
  std::string oldDirectory;
  std::string oldPath;
};

TEST_F(ProgramPathTest, ResolvesAsDos) {
  folder.Script("povray", "");
  folder.Script("both", "");
  folder.Script("data", "");
  WriteFile(folder.Bin() + "/TOOL.BAT", "");
  mkdir((folder.Bin() + "/adir").c_str(), 0755);
  WriteFile(folder.File("MINE.BAT"), "");
  WriteFile(folder.File("both"), "");
  chmod(folder.File("both").c_str(), 0755);
  WriteFile(folder.File("data"), "");  // not executable: not a program
  mkdir(folder.File("sub").c_str(), 0755);
  WriteFile(folder.File("sub/prog"), "");
  chmod(folder.File("sub/prog").c_str(), 0755);

  struct Case {
    std::string name;
    std::string path;
    bool isBatch;
  };
  const std::string bin = folder.Bin();
  const Case cases[] = {
      {"POVRAY", bin + "/povray", false},
      {"PovRay.EXE", bin + "/povray", false},
      {"povray.com", bin + "/povray", false},
      {"tool", bin + "/TOOL.BAT", true},
      {"Tool.Bat", bin + "/TOOL.BAT", true},
      {"mine", "./MINE.BAT", true},
      {"both", "./both", false},  // the current folder comes before PATH
      {"DATA", bin + "/data", false},
      {"SUB\\PROG", "sub/prog", false},
      {"C:sub\\PROG.EXE", "sub/prog", false},
      {folder.Path() + "/SUB/Prog", folder.Path() + "/sub/prog", false},
  };
  for (const Case& c : cases) {
    ProgramPath found;
    ASSERT_TRUE(FindProgram(c.name, found)) << c.name;
    EXPECT_EQ(found.path, c.path) << c.name;
    EXPECT_EQ(found.isBatch, c.isBatch) << c.name;
  }
  // Not found: unknown names, folders, a directory given but not holding it,
  // .BAT added only to a name without extension.
  for (const char* name : {"nothing", "", "adir", "x\\povray", "MINE.X", "povray.sh"}) {
    ProgramPath found;
    EXPECT_FALSE(FindProgram(name, found)) << name;
  }
}
