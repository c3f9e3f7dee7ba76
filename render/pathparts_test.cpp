// Tests of the path rule: splitting into drive, directory, base name and extension, and joining.
#include "render/pathparts.h"

#include <gtest/gtest.h>

// Every row runs both ways: the path is split and its four parts compared, then the parts are
// joined and must give the same text back, so a row such as "C:KALVANE.EXE" also shows that
// joining adds no separator the path did not have.
TEST(PathParts, SplitsIntoFourParts) {
  struct Case {
    const char* path;
    const char* drive;
    const char* directory;
    const char* baseName;
    const char* extension;
  };
  const Case cases[] = {
      {"DATA.TGA", "", "", "DATA", ".TGA"},
      {"DATA", "", "", "DATA", ""},
      {"C:\\UTIL\\KALVANE.EXE", "C", "\\UTIL\\", "KALVANE", ".EXE"},
      {"C:KALVANE.EXE", "C", "", "KALVANE", ".EXE"},
      {"C:\\POV\\", "C", "\\POV\\", "", ""},
      {"out/dir.x/img", "", "out/dir.x/", "img", ""},  // a dot in a directory is no extension
      {"a\\b/c.d.e", "", "a\\b/", "c.d", ".e"},
      {".TGA", "", "", "", ".TGA"},
      {"", "", "", "", ""},
      {"X", "", "", "X", ""},
  };
  for (const Case& c : cases) {
    PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.drive, c.drive) << c.path;
    EXPECT_EQ(parts.directory, c.directory) << c.path;
    EXPECT_EQ(parts.baseName, c.baseName) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
    EXPECT_EQ(JoinPath(parts), c.path) << "split and joined again";
  }
}

// A directory without a final separator gets a backslash and an extension without a dot gets one:
// "005" becomes ".005", while "dir/" keeps its own slash.
TEST(PathParts, JoiningAddsTheSeparators) {
  EXPECT_EQ(JoinPath({"C", "POV", "POVRAY", "EXE"}), "C:POV\\POVRAY.EXE");
  EXPECT_EQ(JoinPath({"", "dir/", "DATA", "005"}), "dir/DATA.005");
  EXPECT_EQ(JoinPath({"", "", "POVRAY", ""}), "POVRAY");
}
