// Tests of the text screen: console output rules, the 4000-byte file, attributes.
#include "platform/textscreen.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/testsupport.h"

static std::string Row(const CTextScreen& screen, int row) {
  std::string text;
  for (int column = 0; column < ScreenColumns; ++column) text += screen.GetChar(row, column);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(TextScreen, ConsoleRules) {
  struct Case {
    std::string output;
    std::string row0;
    std::string row1;
    int cursorRow;
    int cursorColumn;
  };
  const Case cases[] = {
      {"abc", "abc", "", 0, 3},
      {"abc\r\ndef", "abc", "def", 1, 3},
      {"abc\ndef", "abc", "def", 1, 3},  // a line feed alone also returns the carriage
      {"abcdef\rXY", "XYcdef", "", 0, 2},
      {"abc\b\bX", "aXc", "", 0, 2},  // backspace moves back without erasing
      {"\b\bab", "ab", "", 0, 2},      // and stops at column 0
      {"a\tb", "a       b", "", 0, 9},
      {"12345678\tb", "12345678        b", "", 0, 17},
      {"a\x07\x1b" "b", "ab", "", 0, 2},  // bell and escape leave no mark
      {"\xe9\x80", "\xe9\x80", "", 0, 2},  // bytes above 127 are stored as they are
      {std::string(80, 'x') + "y", std::string(80, 'x'), "y", 1, 1},
      {std::string(79, 'x') + "\tz", std::string(79, 'x'), "z", 1, 1},
  };
  for (const Case& c : cases) {
    CTextScreen screen;
    screen.Write(c.output.data(), c.output.size());
    EXPECT_EQ(Row(screen, 0), c.row0) << c.output;
    EXPECT_EQ(Row(screen, 1), c.row1) << c.output;
    EXPECT_EQ(screen.cursorRow, c.cursorRow) << c.output;
    EXPECT_EQ(screen.cursorColumn, c.cursorColumn) << c.output;
  }
}

TEST(TextScreen, ScrollsAtTheBottom) {
  CTextScreen screen;
  std::string output;
  for (int line = 0; line < 30; ++line) output += "line " + std::to_string(line) + "\n";
  screen.Write(output.data(), output.size());
  // 30 lines and the empty row after the last: rows 0..23 hold lines 6..29.
  EXPECT_EQ(Row(screen, 0), "line 6");
  EXPECT_EQ(Row(screen, 23), "line 29");
  EXPECT_EQ(Row(screen, 24), "");
  EXPECT_EQ(screen.cursorRow, 24);
  EXPECT_EQ(screen.cursorColumn, 0);
  // A full bottom row wraps into a scroll as well.
  std::string full(80, 'w');
  screen.Write(full.data(), full.size());
  EXPECT_EQ(Row(screen, 23), full);
  EXPECT_EQ(Row(screen, 22), "line 29");
  EXPECT_EQ(screen.cursorRow, 24);
  EXPECT_EQ(screen.GetAttribute(24, 79), ScreenAttribute);
}

TEST(TextScreen, FileIsTheColourTextPage) {
  TempDir dir;
  std::string path = dir.File(ScreenFileName);
  CTextScreen screen;
  screen.Write("AB\nC", 4);
  ASSERT_TRUE(screen.Save(path));
  std::string bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), 4000u);
  EXPECT_EQ(bytes.substr(0, 6), std::string("A\x07" "B\x07 \x07"));
  EXPECT_EQ(bytes.substr(160, 4), std::string("C\x07 \x07"));

  // Attributes come from the file and survive a character being rewritten.
  bytes[1] = 0x1e;
  bytes[3999] = 0x4f;
  WriteFile(path, bytes);
  CTextScreen loaded;
  ASSERT_TRUE(loaded.Load(path));
  EXPECT_EQ(loaded.GetChar(0, 0), 'A');
  EXPECT_EQ(loaded.GetChar(1, 0), 'C');
  EXPECT_EQ(loaded.GetAttribute(0, 0), 0x1e);
  loaded.SetChar(0, 0, 'Z');
  loaded.SetChar(24, 79, '!');
  loaded.SetChar(25, 0, '?');  // off the screen: ignored
  EXPECT_EQ(loaded.GetAttribute(0, 0), 0x1e);
  ASSERT_TRUE(loaded.Save(path));
  bytes = ReadFile(path);
  EXPECT_EQ(bytes.substr(0, 2), "Z\x1e");
  EXPECT_EQ(bytes.substr(3998, 2), "!\x4f");
}

TEST(TextScreen, MissingOrWrongSizedFileIsABlankScreen) {
  TempDir dir;
  std::string path = dir.File(ScreenFileName);
  CTextScreen screen;
  screen.Write("old", 3);
  EXPECT_TRUE(screen.Load(path)) << "a missing file is a blank screen";
  EXPECT_EQ(Row(screen, 0), "");
  EXPECT_EQ(screen.cursorColumn, 3) << "loading leaves the cursor alone";

  for (size_t size : {0u, 3999u, 4001u, 8000u}) {
    WriteFile(path, std::string(size, 'q'));
    screen.Write("old", 3);
    EXPECT_FALSE(screen.Load(path)) << size;
    EXPECT_EQ(Row(screen, 0), "") << size;
    EXPECT_EQ(screen.GetAttribute(0, 0), ScreenAttribute) << size;
  }
}
