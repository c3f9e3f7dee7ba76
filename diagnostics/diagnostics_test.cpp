// Tests of the fatal error reporter and of the number-to-text rule.
#include "diagnostics/diagnostics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "platform/filenames.h"
#include "reader/outputwriter.h"
#include "testsupport/testsupport.h"
#include "textfile/textfile.h"

namespace {

TEST(FormatNumber, FixedPointWithoutTrailingZeros) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {2.5, "2.5"},
      {3, "3"},
      {100, "100"},
      {0, "0"},
      {1.0 / 3, "0.3333333333"},
      {2.0 / 3, "0.6666666667"},
      {0.0000000001, "0.0000000001"},
      {0.00000000004, "0"},
      {-0.00000000004, "-0"},
      {-2.25, "-2.25"},
      {-0.0, "-0"},
      {1e20, "100000000000000000000"},
      {-1e19, "-10000000000000000000"},
      {123456789.125, "123456789.125"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::nan(""), "nan"},
      {-std::nan(""), "nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value), c.text) << c.text;
}

// The reference: "%.10f" through the C library, trailing zeros and point removed.
static std::string PrintfNumber(double value) {
  char text[400];
  snprintf(text, sizeof text, "%.10f", value);
  size_t end = strlen(text);
  while (end > 1 && text[end - 1] == '0') --end;
  if (text[end - 1] == '.') --end;
  return std::string(text, end);
}

TEST(FormatNumber, MatchesTheLibraryFormatEverywhere) {
  std::mt19937_64 random(12345);
  std::uniform_real_distribution<double> exponent(-14, 17);
  for (int i = 0; i < 100000; ++i) {
    // Random magnitudes, random bit patterns, and exact decimal ties near the rounding digit.
    double scaled = std::pow(10.0, exponent(random)) * (random() % 2 ? 1 : -1);
    uint64_t bits = random();
    double pattern;
    memcpy(&pattern, &bits, sizeof pattern);
    double tie = static_cast<double>(random() % 2000000) / 2048.0 + 0.00000000005;
    // Values of few binary places, whole parts of every width, around ten places.
    double dyadic = std::ldexp(static_cast<double>(random() % (uint64_t{1} << (1 + random() % 53))),
                               -static_cast<int>(random() % 13)) * (random() % 2 ? 1 : -1);
    for (double value : {scaled, pattern, tie, std::nextafter(tie, 0.0), static_cast<double>(i) / 8.0, dyadic}) {
      if (std::isnan(value) || std::isinf(value)) continue;
      const std::string expected = PrintfNumber(value);
      ASSERT_EQ(FormatNumber(value), expected) << value;
      // The short form agrees wherever it answers, and answers below 1e15.
      char text[ShortNumberSize];
      const size_t size = FormatShortNumber(value, text);
      if (size != 0) {
        ASSERT_EQ(std::string(text, size), expected) << value;
      }
      ASSERT_EQ(size != 0, std::fabs(value) < 1e15) << value;
    }
  }
}

TEST(FormatNumber, LargeMagnitudesAreWrittenInFull) {
  std::string text = FormatNumber(-1e300);
  EXPECT_EQ(text.size(), 302u);
  EXPECT_EQ(text.substr(0, 12), "-10000000000");
  EXPECT_EQ(text.find('.'), std::string::npos);
  EXPECT_EQ(FormatNumber(std::numeric_limits<double>::max()).size(), 309u);
}

TEST(ReportError, PrintsTheMessageWithItsContextAndExitsWithOne) {
  const std::string longName(400, 'n');
  struct Case {
    const char* fileName;
    int32_t lineNumber;
    std::string expected;
  };
  const Case cases[] = {
      {nullptr, 0, "\n\nCan not open <x.pov> for reading\n\n"},
      {"scene.pov", 12, "\n\nscene.pov:12 Can not open <x.pov> for reading\n\n"},
      {"scene.pov", 0, "\n\nCan not open <x.pov> for reading\n\n"},
      {nullptr, 7, "\n\nCan not open <x.pov> for reading\n\n"},
  };
  for (const auto& c : cases) {
    ChildResult result = RunInChild([&] {
      errorContext.fileName = c.fileName;
      errorContext.lineNumber = c.lineNumber;
      printf("before");
      ReportError("Can not open <%s> for %s", "x.pov", "reading");
    });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "before" + c.expected);
  }
  // No message is cut, however long.
  ChildResult result = RunInChild([&] { ReportError("Can not open <%s> for writing", longName.c_str()); });
  EXPECT_EQ(result.output, "\n\nCan not open <" + longName + "> for writing\n\n");
}

// The exit runs the destructors of the program-wide objects, so the scene
// output holds, flushed, every line written before the error.
TEST(ReportError, LeavesTheSceneOutputFlushed) {
  TempDir dir;
  ChildResult result = RunInChild(
      [] {
        if (!sceneOutput.Open(ScenePovName, ModeCreate)) return;
        sceneOutput.WriteLine("first");
        sceneOutput.WriteLine("second");
        ReportError("Stop");
      },
      dir.Path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(ReadFile(dir.File("$.POV")), "first\r\nsecond\r\n");
}

}  // namespace
