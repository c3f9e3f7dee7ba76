// Tests of reading a batch file into lines.
#include "dosbatch/batchfile.h"

#include <gtest/gtest.h>

#include "testsupport/testsupport.h"

TEST(BatchFile, LineEnds) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\n\nb", {"a", "", "b"}},  // mixed ends, last line without one
      {"a\rb\r\n", {"a\rb"}},        // a carriage return alone ends no line
      {"a\r\nb\x1a" "c\r\n", {"a", "b"}},  // Ctrl-Z ends the file
      {"", {}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    WriteFile(dir.File("T.BAT"), c.text);
    std::vector<std::string> lines{"stale"};
    ASSERT_TRUE(ReadBatchFile(dir.File("T.BAT"), lines));
    EXPECT_EQ(lines, c.lines) << c.text;
  }
  std::vector<std::string> lines;
  EXPECT_FALSE(ReadBatchFile(dir.File("MISSING.BAT"), lines));
}
