// Tests of comment removal, the one part of the source reader that works on a line alone.
#include "preproc/sourcereader.h"

#include <gtest/gtest.h>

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
