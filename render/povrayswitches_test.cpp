// Tests of POV-Ray 3.7's switches on Kalvane's command line: found by their whole name, written to "$.DEF"
// as given, and POV-Ray 2.2's switches read as before.
#include "render/povrayswitches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testsupport/testsupport.h"

namespace {

// "$.DEF" of a pass over an empty scene with the arguments, as lines without their CR LF.
std::vector<std::string> OptionLines(const std::vector<std::string>& arguments) {
  TempDir dir;
  WriteFile(dir.File("empty.pov"), "");
  WriteFile(dir.File("head.inc"), "");
  std::vector<std::string> all = {"+Iempty.pov"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  ChildResult result = RunKalvaneToHandOver(dir, all);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  std::string text = ReadFile(dir.File("$.DEF"));
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// The 19 lines of the defaults, with antialiasing as +A0.3 sets it.
const std::vector<std::string> AntialiasedDefaults = {
    "-D",  "-V",    "-P",     "-X",  "+FT",  "-C",    "-Q9",   "+A0.300", "+J1.000", "-K0.000", "+MB25",
    "-MV2.0", "-R3", "-W100", "-H100", "-SR1", "-ER100", "-SC1", "-EC100", "-I$.POV",  "-Odata.tga"};

}  // namespace

TEST(PovraySwitches, ThreadsAndSamplingReachPovrayAsWrittenBesideTheThreshold) {
  std::vector<std::string> expected = AntialiasedDefaults;
  expected.push_back("+WT4");
  expected.push_back("+AM2");
  EXPECT_EQ(OptionLines({"+WT4", "+AM2", "+A0.3"}), expected);
}

// Each switch of POV-Ray 3.7 as the last line of "$.DEF"; each of 2.2 as its line.
TEST(PovraySwitches, EachSwitchReachesPovrayAsItsLine) {
  struct Case {
    std::vector<std::string> arguments;
    std::string line;  // the last line of "$.DEF", or the line of a 2.2 setting
  };
  const Case povray37[] = {
      {{"-wt2"}, "-WT2"},       {{"+AG2.2"}, "+AG2.2"},   {{"+UA"}, "+UA"},       {{"-UF"}, "-UF"},
      {{"+UO"}, "+UO"},         {{"+UV"}, "+UV"},         {{"-UL"}, "-UL"},       {{"+UD"}, "+UD"},
      {{"+UR"}, "+UR"},         {{"+SU"}, "+SU"},         {{"+BM2"}, "+BM2"},     {{"+MI128"}, "+MI128"},
      {{"+SP8"}, "+SP8"},       {{"+EP1"}, "+EP1"},       {{"+WL1"}, "+WL1"},     {{"+HIhead.inc"}, "+HIhead.inc"},
      {{"+GA"}, "+GA"},         {{"-GD"}, "-GD"},         {{"+GFerrors.txt"}, "+GFerrors.txt"},
      {{"+GR"}, "+GR"},         {{"+GS"}, "+GS"},         {{"+GW"}, "+GW"},       {{"+GIall.ini"}, "+GIall.ini"},
      {{"+KC"}, "+KC"},         {{"+KI0.5"}, "+KI0.5"},   {{"+SF3"}, "+SF3"},     {{"+EF0.5"}, "+EF0.5"},
      {{"+UVB", "+UV"}, "+UV"}, {{"+RTR"}, "+RTR"},   {{"+BS16"}, "+BS16"},   {{"+THFS"}, "+THFS"},
  };
  for (const Case& c : povray37) {
    std::vector<std::string> lines = OptionLines(c.arguments);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.line) << c.arguments[0];
  }

  // The output types of 3.7 are the F setting, with a bit depth: a later -F or +FT still holds.
  const Case fileTypes[] = {
      {{"+FN16"}, "+FN16"}, {{"+FN"}, "+FN"}, {{"+FE"}, "+FE"}, {{"+FJ"}, "+FJ"}, {{"+FP"}, "+FP"},
      {{"+FC"}, "+FC"},     {{"+FH"}, "+FH"}, {{"+FS"}, "+FS"}, {{"+FN16", "-F"}, "-F"},
      {{"+FN16", "+FT"}, "+FT"}, {{"-F", "+FN8"}, "+FN8"},
  };
  for (const Case& c : fileTypes) EXPECT_EQ(OptionLines(c.arguments)[4], c.line) << c.arguments[0];

  // POV-Ray 2.2's switches keep their lines, and add none.
  const Case povray22[] = {
      {{"+A0.3"}, "+A0.300"}, {{"+Q9"}, "-Q9"},     {{"+FT"}, "+FT"},   {{"+K0.5"}, "-K0.500"},
      {{"+MV2.0"}, "-MV2.0"}, {{"+UVB"}, "+UVB"},   {{"+W64"}, "-W64"}, {{"+SR5"}, "-SR5"},
      {{"+E50"}, "-ER50"},    {{"+MB40"}, "+MB40"}, {{"+ULB"}, "+ULB"},
  };
  for (const Case& c : povray22) {
    std::vector<std::string> lines = OptionLines(c.arguments);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.arguments[0];
    size_t expected = c.line == "+A0.300" ? 21 : (c.line[1] == 'U' ? 20 : 19);
    EXPECT_EQ(lines.size(), expected) << c.arguments[0];
  }
}

TEST(PovraySwitches, SwitchesOfNeitherPovrayAreRefused) {
  struct Case {
    const char* argument;
    const char* message;
  };
  const Case cases[] = {
      {"+Z", "Unknown PovRay option : +Z"},
      {"+GX", "Unknown PovRay option : +G"},
      {"+T", "Unknown PovRay option : +T"},
      {"-Y1", "Unknown PovRay option : -Y"},
      {"-help", "-help is an option of POV-Ray's X Window display, which Kalvane does not open"},
      {"-display", "-display is an option of POV-Ray's X Window display"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir.File("empty.pov"), "");
    ChildResult result = RunKalvaneToHandOver(dir, {"+Iempty.pov", c.argument});
    EXPECT_EQ(result.exitCode, 1) << c.argument;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    EXPECT_FALSE(FileExists(dir.File("$.DEF"))) << c.argument;
  }
}

// Longer names come first, and a flag is not the start of a 2.2 switch.
TEST(PovraySwitches, FoundByTheirWholeName) {
  EXPECT_STREQ(FindPovraySwitch("KFI1")->name, "KFI");
  EXPECT_STREQ(FindPovraySwitch("kff10")->name, "KFF");
  EXPECT_STREQ(FindPovraySwitch("KF2.5")->name, "KF");
  EXPECT_EQ(FindPovraySwitch("UVB"), nullptr);
  EXPECT_EQ(FindPovraySwitch("FT"), nullptr);
  EXPECT_EQ(FindPovraySwitch("FNX"), nullptr);
  EXPECT_EQ(FindPovraySwitch("A0.3"), nullptr);
  EXPECT_EQ(FindPovraySwitch("Kinf"), nullptr);
  EXPECT_EQ(FindPovraySwitch("KC1"), nullptr);
  EXPECT_STREQ(FindPovraySwitchByKey("work_threads")->name, "WT");
}
