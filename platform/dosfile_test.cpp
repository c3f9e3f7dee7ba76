// Tests of the DOS file services: path rules (separators, drive letters, case) and file handles.
#include "platform/dosfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "testsupport/testsupport.h"

namespace {

// Runs a test inside a temporary folder and goes back afterwards.
class DosFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before the switch, because the tests name their files relative to the current
    // directory and TearDown needs the old one.
    previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
  }
  // Runs before the members are destroyed, so the process has already left the folder when dir
  // goes away.
  void TearDown() override { std::filesystem::current_path(previous); }

  TempDir dir;
  std::filesystem::path previous;
};

TEST_F(DosFileTest, ResolvesSeparatorsDrivesAndCase) {
  std::filesystem::create_directories("Lib/Sub");
  WriteFile("scene.pov", "");
  WriteFile("Lib/Sub/inc.INC", "");
  WriteFile("Data.txt", "");
  // A second name differing from Data.txt only in case, so that "data.txt" below has two
  // candidates and no exact match.
  WriteFile("DATA.TXT", "");
  // An absolute root checks that path components above the test's own folder pass through
  // unchanged, with and without a drive letter.
  const std::string root = dir.Path();
  struct Case {
    std::string dosPath, linuxPath;
  };
  const Case cases[] = {
      {"scene.pov", "scene.pov"},
      {"SCENE.POV", "scene.pov"},
      {"C:SCENE.POV", "scene.pov"},
      {"lib\\sub\\INC.inc", "Lib/Sub/inc.INC"},
      {"LIB/SUB\\inc.inc", "Lib/Sub/inc.INC"},
      {".\\LIB\\..\\Scene.Pov", "./Lib/../scene.pov"},
      {"LIB\\", "Lib/"},
      {root + "\\LIB\\SUB\\INC.INC", root + "/Lib/Sub/inc.INC"},
      {"c:" + root + "\\lib\\sub\\inc.inc", root + "/Lib/Sub/inc.INC"},
      // The exact spelling wins; otherwise one of the matches, always the same.
      {"Data.txt", "Data.txt"},
      {"DATA.TXT", "DATA.TXT"},
      {"data.txt", "DATA.TXT"},
      // What does not exist keeps the spelling it was given.
      {"LIB\\NEW.TXT", "Lib/NEW.TXT"},
      {"NODIR\\SUB\\X.POV", "NODIR/SUB/X.POV"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveDosPath(c.dosPath), c.linuxPath) << c.dosPath;
}

TEST_F(DosFileTest, CreatingACaseDifferentNameReusesTheFile) {
  WriteFile("scene.pov", "old content");
  // Creating must truncate the file it matches: without that, writing "new" over "old content"
  // would leave "new content".
  int handle = DosOpen("SCENE.POV", DosOpenCreate);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(DosWrite(handle, "new", 3), 3);
  EXPECT_TRUE(DosClose(handle));
  EXPECT_EQ(ReadFile("scene.pov"), "new");
  EXPECT_FALSE(FileExists("SCENE.POV"));
}

TEST_F(DosFileTest, CreateUsesReadWritePermissionUnderTheUmask) {
  // The mask 027 takes group write and all rights of others from 0666, which leaves 0640. It
  // belongs to the whole process, so it is put back before an assertion can leave the test.
  mode_t old = umask(027);
  int handle = DosOpen("NEW.TXT", DosOpenCreate);
  umask(old);
  ASSERT_GE(handle, 0);
  DosClose(handle);
  struct stat info;
  ASSERT_EQ(stat("NEW.TXT", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(DosFileTest, HandlesReadWriteSeekAndLength) {
  WriteFile("f.txt", "0123456789");
  int handle = DosOpen("F.TXT", DosOpenReadWrite);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(DosFileLength(handle), 10);
  EXPECT_EQ(DosSeek(handle, 4, SEEK_SET), 4);
  char bytes[8] = {};
  EXPECT_EQ(DosRead(handle, bytes, 3), 3);
  EXPECT_EQ(std::string(bytes, 3), "456");
  EXPECT_EQ(DosSeek(handle, 0, SEEK_END), 10);
  EXPECT_EQ(DosWrite(handle, "ab", 2), 2);
  EXPECT_EQ(DosFileLength(handle), 12);
  // The write left the offset at 12, the end of the file, so reading gives 0 bytes and not the -1
  // of a failure.
  EXPECT_EQ(DosRead(handle, bytes, 8), 0);
  EXPECT_TRUE(DosClose(handle));

  handle = DosOpen("f.txt", DosOpenRead);
  ASSERT_GE(handle, 0);
  // A handle opened for reading refuses the write; the final content check confirms that no "x"
  // arrived.
  EXPECT_LT(DosWrite(handle, "x", 1), 0);
  DosClose(handle);
  EXPECT_EQ(ReadFile("f.txt"), "0123456789ab");
}

TEST_F(DosFileTest, OpenFailsOnMissingFilesDirectoriesAndBadModes) {
  std::filesystem::create_directory("Dir");
  WriteFile("f.txt", "");
  EXPECT_LT(DosOpen("MISSING.TXT", DosOpenRead), 0);
  EXPECT_LT(DosOpen("MISSING.TXT", DosOpenReadWrite), 0);
  // Linux itself lets a directory be opened read-only, so this failure has to come from DosOpen.
  EXPECT_LT(DosOpen("DIR", DosOpenRead), 0);
  // Creating makes the file but not the directory it would lie in.
  EXPECT_LT(DosOpen("NODIR\\NEW.TXT", DosOpenCreate), 0);
  // The file exists, so only the mode, outside 0 to 2, can make this fail.
  EXPECT_LT(DosOpen("F.TXT", 3), 0);
  EXPECT_FALSE(FileExists("MISSING.TXT"));
}

TEST_F(DosFileTest, ExistsAndDelete) {
  std::filesystem::create_directory("Dir");
  WriteFile("$.err", "x");
  EXPECT_TRUE(DosExists("$.ERR"));
  EXPECT_FALSE(DosExists("DIR"));
  EXPECT_FALSE(DosExists("NOTHERE"));
  EXPECT_TRUE(DosDelete("$.ERR"));
  EXPECT_FALSE(FileExists("$.err"));
  // The first delete removed the only match, so a second one reports failure.
  EXPECT_FALSE(DosDelete("$.ERR"));
}

}  // namespace
