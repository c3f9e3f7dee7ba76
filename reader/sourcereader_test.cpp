// Tests of comment removal and of the lines it keeps whole, the parts of the source reader that work on a line alone.
#include "reader/sourcereader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

TEST(SourceReader, CommentRemoval) {
  struct Case {
    const char* line;
    int16_t depthBefore;
    const char* kept;
    int16_t depthAfter;
  };
  const Case cases[] = {
      {"a/*x*/b", 0, "ab", 0},
      {"a/b a*b", 0, "a/b a*b", 0},
      {"x = 2 // half", 0, "x = 2 ", 0},
      {"end /", 0, "end /", 0},
      {"end *", 0, "end *", 0},
      {"/", 0, "/", 0},
      {"", 0, "", 0},
      {"", 2, "", 2},
      {"box /* opens", 0, "box ", 1},
      {"inside, #if (0)", 1, "", 1},
      {"still */ sphere", 1, " sphere", 0},
      {"in /* deeper", 1, "", 2},
      {"/* one /* two */ still */ cone", 0, " cone", 0},
      {"a/* // */b", 0, "a", 1},  // "//" ends the line inside the comment too
      {"**/x", 1, "x", 0},
      {"/*/", 0, "", 1},
      {"a//*b", 0, "a", 0},
      {"#message /* x */ hi", 0, "#message  hi", 0},
      {"a*/*b", 1, "*b", 0},  // the "/" that closes cannot open again
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    int16_t depth = c.depthBefore;
    RemoveComments(line, depth);
    EXPECT_EQ(line, c.kept) << c.line;
    EXPECT_EQ(depth, c.depthAfter) << c.line;
  }
}

// The comment scan one character at a time; false where a "*/" outside any
// comment makes the line fatal. Lines with neither '/' nor '*' are left out
// of the comparison: those stay whole, NUL included.
static bool RemoveCommentsByCharacter(std::string& line, int16_t& depth) {
  std::string kept;
  char previous = '\0';
  char current = '\0';
  for (size_t i = 0; i < line.size(); ++i) {
    previous = current;
    current = line[i];
    if (previous == '*' && current == '/') {
      if (--depth < 0) return false;
      current = '\0';
    } else if (previous == '/' && current == '*') {
      ++depth;
      current = '\0';
    } else if (previous == '/' && current == '/') {
      break;
    } else if ((previous == '*' || previous == '/') && depth == 0) {
      kept.push_back(previous);
    }
    if ((current != '*' && current != '/') || i + 1 == line.size()) {
      if (depth == 0 && current != '\0') kept.push_back(current);
    }
  }
  line = kept;
  return true;
}

TEST(SourceReader, CommentRemovalAgreesWithTheCharacterScan) {
  std::mt19937 random(77);
  const char alphabet[] = "ab /*//**";
  for (int i = 0; i < 200000; ++i) {
    std::string line(random() % 12, 'a');
    for (char& c : line) c = random() % 40 == 0 ? '\0' : alphabet[random() % (sizeof alphabet - 1)];
    if (line.find_first_of("/*") == std::string::npos) continue;
    auto before = static_cast<int16_t>(random() % 3);
    std::string expected = line;
    int16_t expectedDepth = before;
    if (!RemoveCommentsByCharacter(expected, expectedDepth)) continue;
    std::string kept = line;
    int16_t depth = before;
    RemoveComments(kept, depth);
    ASSERT_EQ(kept, expected) << line << " at depth " << before;
    ASSERT_EQ(depth, expectedDepth) << line << " at depth " << before;
  }
}

// Random lines of every length around the 16 and 17 bytes compared at once,
// with the marks at every place, against the marks looked for one by one.
TEST(SourceReader, PlainLinesHoldNoQuoteHashOrCommentMark) {
  std::mt19937 random(16);
  const char alphabet[] = "ab /*#\"";
  for (int i = 0; i < 100000; ++i) {
    std::string line(random() % 70, 'a');
    const size_t marks = random() % 4;
    for (size_t m = 0; m < marks && !line.empty(); ++m) line[random() % line.size()] = alphabet[random() % 7];
    const bool plain = line.find_first_of("\"#") == std::string::npos && line.find("/*") == std::string::npos &&
                       line.find("*/") == std::string::npos && line.find("//") == std::string::npos;
    ASSERT_EQ(PlainLine(line), plain) << line;
    if (!plain) continue;
    std::string kept = line;
    int16_t depth = 0;
    RemoveComments(kept, depth);
    ASSERT_EQ(kept, line);
  }
}
