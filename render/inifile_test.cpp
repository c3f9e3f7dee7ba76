// Tests of POV-Ray's INI files on Kalvane's command line: keys, sections, warnings, and names that stand alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/testsupport.h"

namespace {

// Whether "$.DEF" holds the line.
bool HasLine(const TempDir& dir, const std::string& line) {
  // The line break put in front lets the first line match like the others. Breaks on both sides
  // demand a whole line, so -W32 is not found in -W320.
  return ("\r\n" + ReadFile(dir.File("$.DEF"))).find("\r\n" + line + "\r\n") != std::string::npos;
}

}  // namespace

TEST(IniFile, KeysAreTheSwitchesTheyStandFor) {
  TempDir dir;
  WriteFile(dir.File("ball.pov"), "sphere { 0, 1 }\n");
  // The threshold comes before ANTIALIAS=On on purpose: each key sets just its own field, so
  // switching antialiasing on must leave 0.1 alone and give +A0.100. The file type N and the depth
  // 16 come from two keys and are expected joined, as +FN16.
  WriteFile(dir.File("scene.ini"),
            "; a POV-Ray INI file\r\n"
            "Width=320\r\n"
            "  height = 240   ; with blanks and a comment\r\n"
            "Antialias_Threshold=0.1\r\n"
            "ANTIALIAS=On\r\n"
            "Jitter=off\r\n"
            "Output_File_Type=N\r\n"
            "Bits_Per_Color=16\r\n"
            "Output_File_Name=\"ball.png\"\r\n"
            "Library_Path=inc\r\n"
            "Work_Threads=4\r\n"
            "Output_Alpha=yes\r\n"
            "Debug_File=debug.txt\r\n"
            "Warning_Console=false\r\n"
            "Verbose=true\r\n"
            "+Q5 -UA\r\n"
            "+L\"my inc\" +L\"open inc\r\n");  // blanks between quotes; the line's end closes them
  ChildResult result = RunKalvaneToHandOver(dir, {"+Iball.pov", "scene.ini"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  // Presence is checked, not order. Output_Alpha=yes and the later -UA do not replace each other:
  // both +UA and -UA are expected, just as the three library paths add up.
  for (const char* line : {"-W320", "-H240", "+A0.100", "-J", "+FN16", "-Oball.png", "-Linc", "+WT4", "+UA",
                           "+GDdebug.txt", "-GW", "+V", "-Q5", "-UA", "-L\"my inc\"", "-L\"open inc\""}) {
    EXPECT_TRUE(HasLine(dir, line)) << line << "\n" << ReadFile(dir.File("$.DEF"));
  }
}

TEST(IniFile, SectionsAreReadAsPovrayReadsThem) {
  TempDir dir;
  WriteFile(dir.File("ball.pov"), "sphere { 0, 1 }\n");
  // Height stands before the first header and so counts in each case. [Low] and [low] are one
  // section in two pieces: asking for LOW takes width 32 from the first and quality 3 from the
  // second.
  WriteFile(dir.File("sizes.ini"),
            "Height=50\n"
            "[Low]\n"
            "Width=32\n"
            "[High]\n"
            "Width=640\n"
            "[low]\n"
            "Quality=3\n");
  struct Case {
    const char* argument;
    std::vector<const char*> lines;
  };
  // Width 100 and quality 9 are what is handed over when no line that was read sets them. A
  // section that no header names, such as None, is no error.
  const Case cases[] = {
      {"sizes.ini", {"-W100", "-H50", "-Q9"}},
      {"sizes.ini[LOW]", {"-W32", "-H50", "-Q3"}},
      {"sizes.ini[High]", {"-W640", "-H50", "-Q9"}},
      {"sizes.ini[None]", {"-W100", "-H50", "-Q9"}},
  };
  for (const Case& c : cases) {
    ChildResult result = RunKalvaneToHandOver(dir, {"+Iball.pov", c.argument});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    for (const char* line : c.lines) EXPECT_TRUE(HasLine(dir, line)) << c.argument << ": " << line;
  }
}

TEST(IniFile, AnUnknownKeyIsWarnedOfAndABadValueRefused) {
  TempDir dir;
  WriteFile(dir.File("ball.pov"), "sphere { 0, 1 }\n");
  // The extension in capitals must still mark an INI file. Height comes after both odd lines to
  // show that a warning does not stop the reading.
  WriteFile(dir.File("odd.INI"), "Width=64\nPre_Scene_Command=make\njust words\nHeight=48\n");
  ChildResult result = RunKalvaneToHandOver(dir, {"+Iball.pov", "odd.INI"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("\nWARNING: odd.INI:2: Kalvane does not know the key Pre_Scene_Command: skipped\n"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("\nWARNING: odd.INI:3: <just words> is neither a key with a value nor an option"),
            std::string::npos)
      << result.output;
  EXPECT_TRUE(HasLine(dir, "-W64"));
  EXPECT_TRUE(HasLine(dir, "-H48"));

  struct Case {
    const char* line;
    const char* message;
  };
  // The two values are refused on different ways. Antialias accepts just the on and off words.
  // Initial_Frame=first becomes the word +KFIFIRST, and since FIRST is no number, looking the
  // switch up does not give back the key's own entry.
  const Case bad[] = {
      {"Antialias=maybe", "bad.ini:1: Antialias=maybe: the value must be on or off"},
      {"Initial_Frame=first", "bad.ini:1: Initial_Frame=first: the value must be a number"},
  };
  for (const Case& c : bad) {
    WriteFile(dir.File("bad.ini"), std::string(c.line) + "\n");
    result = RunKalvaneToHandOver(dir, {"+Iball.pov", "bad.ini"});
    EXPECT_EQ(result.exitCode, 1) << c.line;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
  }
}

// "kalvane scene.ini" works as "povray scene.ini" does; a path that begins with '/' is a name when it
// names an existing scene or INI file, and an own option otherwise.
TEST(IniFile, NamesStandForThemselves) {
  TempDir dir;
  // The sum is there to be worked out: finding 2 in $.POV shows that the scene was parsed and not
  // merely copied.
  WriteFile(dir.File("ball.pov"), "sphere { 0, 1+1 }\n");
  WriteFile(dir.File("scene.ini"), "Input_File_Name=ball.pov\nWidth=64\n");
  ChildResult result = RunKalvaneToHandOver(dir, {"scene.ini"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(ReadFile(dir.File("$.POV")).find("sphere { 0 , 2 }"), std::string::npos) << result.output;
  EXPECT_TRUE(HasLine(dir, "-W64"));

  // A second working directory makes the full paths necessary. The section x has no header in
  // far.ini, yet its one line is read because it stands before any header.
  TempDir elsewhere;
  WriteFile(dir.File("far.ini"), "Input_File_Name=" + dir.File("ball.pov") + "\n");
  for (const std::string& argument : {dir.File("ball.pov"), dir.File("far.ini"), dir.File("far.ini") + "[x]"}) {
    result = RunKalvaneToHandOver(elsewhere, {argument});
    EXPECT_EQ(result.exitCode, 0) << argument << ": " << result.output;
    EXPECT_NE(ReadFile(elsewhere.File("$.POV")).find("sphere { 0 , 2 }"), std::string::npos) << argument;
  }
  // With no such file the path is scanned as an option: the scanner takes the character after the
  // slash and turns it into a capital, so /tmp/... is reported as /T.
  result = RunKalvaneToHandOver(elsewhere, {dir.File("missing.pov")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("Unknown Kalvane option : /" + std::string(1, std::toupper(dir.Path()[1]))),
            std::string::npos)
      << result.output;
}
