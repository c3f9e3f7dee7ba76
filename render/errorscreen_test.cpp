// Tests of the error-screen mapping: which rows are mapped, how they are rewritten, "$.ERR" and "$.SCR".
#include "render/errorscreen.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/textscreen.h"
#include "testsupport/testsupport.h"

namespace {

// "$.SCR" with the given rows, each cell's attribute 1Eh so that a changed attribute shows.
std::string ScreenFile(const std::vector<std::string>& rows) {
  std::string bytes;
  // All ScreenRows rows are written, however few are given: the missing ones are blank, and text
  // past the last column is cut. A cell is two bytes, the character and then its attribute.
  for (int row = 0; row < ScreenRows; ++row) {
    std::string text = row < static_cast<int>(rows.size()) ? rows[row] : "";
    for (int column = 0; column < ScreenColumns; ++column) {
      bytes += column < static_cast<int>(text.size()) ? text[column] : ' ';
      bytes += '\x1E';
    }
  }
  return bytes;
}

// The characters of one row of "$.SCR", trailing blanks removed.
std::string Row(const std::string& screen, int row) {
  std::string text;
  for (int column = 0; column < ScreenColumns; ++column) text += screen[(row * ScreenColumns + column) * 2];
  // On a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
  // empty string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Attributes are the odd bytes. The size is compared first, or an empty screen would pass for want
// of cells to look at.
bool AttributesUntouched(const std::string& screen) {
  if (screen.size() != static_cast<size_t>(ScreenBytes)) return false;
  for (size_t cell = 1; cell < screen.size(); cell += 2) {
    if (screen[cell] != '\x1E') return false;
  }
  return true;
}

// MapErrorScreen ends the process and names its files without a folder, so it runs in a child
// process that works in the test's folder. The caller reads what it left there and judges the
// child's exit code and output.
ChildResult Map(const TempDir& dir) {
  return RunInChild([] { MapErrorScreen(); }, dir.Path());
}

// A processed scene whose line n (from 1) is annotated with line 10 * n of s.pov.
std::string ProcessedScene(int lines) {
  std::string text;
  for (int line = 1; line <= lines; ++line) text += "/*s.pov:" + std::to_string(line * 10) + "*/\tbox\r\n";
  return text;
}

}  // namespace

// The colon after 12 ends the number, and the text behind it is dropped: this form keeps only the
// first words, the name, the number and the annotation.
TEST(ErrorScreen, MessageRowsNameTheSourceLine) {
  TempDir dir;
  WriteFile(dir.File("$.POV"), ProcessedScene(12));
  WriteFile(dir.File("$.SCR"), ScreenFile({
                                   "Persistence of Vision Ray Tracer",
                                   "Error in file $.POV line 12: Bad texture",
                                   "Warning in file $.POV line 5",
                               }));
  ChildResult result = Map(dir);
  EXPECT_EQ(result.exitCode, 1);
  std::string screen = ReadFile(dir.File("$.SCR"));
  EXPECT_TRUE(AttributesUntouched(screen));
  EXPECT_EQ(Row(screen, 0), "Persistence of Vision Ray Tracer");
  EXPECT_EQ(Row(screen, 1), "Error ($.POV:12) in file s.pov:120");
  EXPECT_EQ(Row(screen, 2), "Warning ($.POV:5) in file s.pov:50");
  EXPECT_EQ(ReadFile(dir.File("$.ERR")),
            "//Error ($.POV:12) in file s.pov:120\r\n//Warning ($.POV:5) in file s.pov:50\r\n");
  EXPECT_EQ(result.output, "Error ($.POV:12) in file s.pov:120\nWarning ($.POV:5) in file s.pov:50\n");
}

TEST(ErrorScreen, RowsThatAreNotMappedStayAsTheyWere) {
  TempDir dir;
  WriteFile(dir.File("$.POV"), "/*s.pov:1*/\tbox\r\nno annotation here\r\ns.pov:3*/\tsphere\r\n");
  const std::vector<std::string> rows = {
      "Warning ($.POV:1) in file s.pov:1",            // '(' in column 8: already mapped
      "Error: ($.POV:1) in file",                      // '(' in column 7
      "error in file $.POV line 1",                    // lower case
      " Error in file $.POV line 1",                   // not in column 0
      "Error in file $.POV",                           // no fifth word and number
      "Error in file $.POV line twelve",               // no number
      "Error in file AVERYLONGFILENAME.POV line 1",    // a word of more than 15 characters
      "Error in file $.POV line 2",                    // the line has no "*/"
      "Error in file $.POV line 4",                    // beyond the last line
      "Error in file $.POV line 0",
      "Error in file $.POV line 99999999999",          // beyond 32 bits
  };
  std::string before = ScreenFile(rows);
  WriteFile(dir.File("$.SCR"), before);
  ChildResult result = Map(dir);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(ReadFile(dir.File("$.SCR")), before);
  EXPECT_FALSE(FileExists(dir.File("$.ERR")));
}

TEST(ErrorScreen, AnnotationIsTheTextBeforeTheFirstCommentEnd) {
  TempDir dir;
  WriteFile(dir.File("$.POV"), "/*s.pov:1*/\tbox\r\ns.pov:2*/\tsphere /* x */\r\n/**/\tx\r\n");
  WriteFile(dir.File("$.SCR"), ScreenFile({
                                   "Error in file $.POV line 2",
                                   "Error in file $.POV line 1, twice",
                                   "Error in file $.POV line 3",
                                   "Error in file $.POV line 1",
                               }));
  EXPECT_EQ(Map(dir).exitCode, 1);
  std::string screen = ReadFile(dir.File("$.SCR"));
  EXPECT_EQ(Row(screen, 0), "Error ($.POV:2) in file s.pov:2");
  EXPECT_EQ(Row(screen, 1), "Error ($.POV:1) in file s.pov:1");  // each search starts at line 1
  EXPECT_EQ(Row(screen, 2), "Error ($.POV:3) in file");
  EXPECT_EQ(Row(screen, 3), "Error ($.POV:1) in file s.pov:1");
}

// The source name has 80 characters, so the rewritten row has 24 + 80 + 2 = 106. A row of this
// form is rewritten on one screen row: the last 26 characters are dropped there rather than
// spilled into row 1, which might hold another message, while "$.ERR" and the terminal get them
// all.
TEST(ErrorScreen, ALongRowIsCutOnTheScreenOnly) {
  TempDir dir;
  std::string sourceName = std::string(70, 'd') + "/scene.pov";
  WriteFile(dir.File("$.POV"), "/*" + sourceName + ":7*/\tbox\r\n");
  WriteFile(dir.File("$.SCR"), ScreenFile({"Error in file $.POV line 1"}));
  ChildResult result = Map(dir);
  std::string full = "Error ($.POV:1) in file " + sourceName + ":7";
  ASSERT_GT(full.size(), 80u);
  std::string screen = ReadFile(dir.File("$.SCR"));
  EXPECT_EQ(Row(screen, 0), full.substr(0, 80));
  EXPECT_EQ(Row(screen, 1), "");
  EXPECT_EQ(ReadFile(dir.File("$.ERR")), "//" + full + "\r\n");
  EXPECT_EQ(result.output, full + "\n");
}

// The name in upper case with a backslash finds out/scene.pov, and the mapped row still shows it
// as the message wrote it. Its 13 characters keep within the 15 that ParseMessageRow allows a
// word.
TEST(ErrorScreen, NamedFileOpensByDosRules) {
  TempDir dir;
  mkdir(dir.File("out").c_str(), 0755);
  WriteFile(dir.File("out/scene.pov"), ProcessedScene(3));
  WriteFile(dir.File("$.SCR"), ScreenFile({"Error in file OUT\\SCENE.POV line 3"}));
  Map(dir);
  EXPECT_EQ(Row(ReadFile(dir.File("$.SCR")), 0), "Error (OUT\\SCENE.POV:3) in file s.pov:30");
}

TEST(ErrorScreen, AMissingScreenChangesNothing) {
  TempDir dir;
  ChildResult result = Map(dir);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "");
  EXPECT_FALSE(FileExists(dir.File("$.SCR")));
  EXPECT_FALSE(FileExists(dir.File("$.ERR")));
}

// FindAnnotation calls SaveResults before it reports the missing file, because ReportError does
// not come back. Without that call the first row's mapping would be lost from "$.SCR".
TEST(ErrorScreen, AFileThatCannotBeOpenedIsFatalButKeepsWhatWasMapped) {
  TempDir dir;
  WriteFile(dir.File("$.POV"), ProcessedScene(2));
  WriteFile(dir.File("$.SCR"), ScreenFile({"Error in file $.POV line 2", "Error in file GONE.POV line 2"}));
  ChildResult result = Map(dir);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "Error ($.POV:2) in file s.pov:20\n\n\nCan not re-open GONE.POV\n\n");
  std::string screen = ReadFile(dir.File("$.SCR"));
  EXPECT_EQ(Row(screen, 0), "Error ($.POV:2) in file s.pov:20");
  EXPECT_EQ(Row(screen, 1), "Error in file GONE.POV line 2");
  EXPECT_EQ(ReadFile(dir.File("$.ERR")), "//Error ($.POV:2) in file s.pov:20\r\n");
}

TEST(ErrorScreen, ErrorFileThatCannotBeCreatedIsSilentOneThatCannotBeWrittenIsFatal) {
  TempDir dir;
  WriteFile(dir.File("$.POV"), ProcessedScene(1));
  WriteFile(dir.File("$.SCR"), ScreenFile({"Error in file $.POV line 1"}));
  // A folder in the place of "$.ERR" makes the open fail. Rewrite then skips the file and notes no
  // failure. The exit code is 1 in both halves of the test, so the output has to tell them apart.
  mkdir(dir.File("$.ERR").c_str(), 0755);
  ChildResult result = Map(dir);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "Error ($.POV:1) in file s.pov:10\n");
  EXPECT_EQ(Row(ReadFile(dir.File("$.SCR")), 0), "Error ($.POV:1) in file s.pov:10");

  TempDir full;
  WriteFile(full.File("$.POV"), ProcessedScene(1));
  WriteFile(full.File("$.SCR"), ScreenFile({"Error in file $.POV line 1"}));
  // /dev/full can be opened but refuses every write for lack of space. Whether the failure shows
  // at WriteLine or only at Flush, SaveResults saves the screen before it reports it.
  ASSERT_EQ(symlink("/dev/full", full.File("$.ERR").c_str()), 0);
  result = Map(full);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "Error ($.POV:1) in file s.pov:10\n\n\nCan not write to <$.ERR>\n\n");
  EXPECT_EQ(Row(ReadFile(full.File("$.SCR")), 0), "Error ($.POV:1) in file s.pov:10");
}

// The rows as POV-Ray 3.x prints them, put on the screen by the console rules that the batch
// interpreter applies to a program's output.
TEST(ErrorScreen, FileLineRowsOfLaterVersionsWithTheirContinuations) {
  TempDir dir;
  // No s.pov is made here, so DiskAnnotation finds no such file and leaves "s.pov:30" as written.
  WriteFile(dir.File("$.POV"), ProcessedScene(3));
  mkdir(dir.File("lib").c_str(), 0755);
  WriteFile(dir.File("lib/colors.inc"), "#declare Red = rgb <1, 0, 0>;\n#declare A = 1 + ;\n");
  CTextScreen console;
  std::string output =
      "==== [Parsing...] ==========================================================\n"
      "File '$.POV' line 3: Parse Error: Expected 'object or directive', undeclared\n"
      " identifier 'foo' found instead\n"
      "File '$.POV' line 2: Possible Parse Error: Cannot find file 'nonexist.inc', even\n"  // 80 columns
      " after trying to append file type extension.\n"
      "File '" + dir.File("$.POV") + "' line 1: Parse Warning: x\n"
      "File '" + dir.File("lib/colors.inc") + "' line 2: Parse Error: Expected\n"
      " expression\n"
      "File '$.POV' line 9: beyond the end\n"
      "File '$.POV' line : no number\n"
      "Fatal error in parser: Cannot parse input.\n";
  // Write breaks the lines as a console would. The message line of exactly 80 columns fills row 3,
  // its line feed leaves row 4 empty and the rest stands on row 5, so ContinuationRows must give 2
  // for row 3.
  console.Write(output.data(), output.size());
  ASSERT_TRUE(console.Save(dir.File("$.SCR")));
  ChildResult result = Map(dir);
  EXPECT_EQ(result.exitCode, 1);

  const std::string first = "s.pov:30: Parse Error: Expected 'object or directive', undeclared identifier 'foo' "
                            "found instead";
  const std::string second = "s.pov:20: Possible Parse Error: Cannot find file 'nonexist.inc', even after trying "
                             "to append file type extension.";
  const std::string third = "s.pov:10: Parse Warning: x";
  std::string screen = ReadFile(dir.File("$.SCR"));
  EXPECT_EQ(Row(screen, 1), first.substr(0, 80));
  EXPECT_EQ(Row(screen, 2), first.substr(80));
  EXPECT_EQ(Row(screen, 3), second.substr(0, 80));
  EXPECT_EQ(Row(screen, 4), second.substr(80));
  // The second message took three rows but its new text fills only two; Rewrite blanks the third,
  // or the old continuation would remain here.
  EXPECT_EQ(Row(screen, 5), "");
  EXPECT_EQ(Row(screen, 6), third);
  EXPECT_EQ(Row(screen, 7).substr(0, 6), "File '");  // the library file has no annotations
  EXPECT_EQ(Row(screen, 8), " expression");
  EXPECT_EQ(Row(screen, 9), "File '$.POV' line 9: beyond the end");
  EXPECT_EQ(Row(screen, 10), "File '$.POV' line : no number");
  EXPECT_EQ(Row(screen, 11), "Fatal error in parser: Cannot parse input.");
  EXPECT_EQ(ReadFile(dir.File("$.ERR")), "//" + first + "\r\n//" + second + "\r\n//" + third + "\r\n");
  EXPECT_EQ(result.output, first + "\n" + second + "\n" + third + "\n");
}

// The line has 21 + 97 = 118 characters, so it takes 80 columns of row 0 and 38 of row 1. Row 1
// begins with a q, so it is the filled last column of row 0 that marks it as a continuation. Row 1
// is not full, so "Render failed" stays a row of its own.
TEST(ErrorScreen, ALineWrappedByTheScreenContinuesAtColumnZero) {
  TempDir dir;
  WriteFile(dir.File("$.POV"), ProcessedScene(1));
  std::string message = "Parse Error: " + std::string(70, 'q') + " found instead";
  CTextScreen console;
  std::string output = "File '$.POV' line 1: " + message + "\nRender failed\n";
  console.Write(output.data(), output.size());
  ASSERT_TRUE(console.Save(dir.File("$.SCR")));
  Map(dir);
  std::string screen = ReadFile(dir.File("$.SCR"));
  std::string rewritten = "s.pov:10: " + message;
  EXPECT_EQ(Row(screen, 0), rewritten.substr(0, 80));
  // The new text of 107 characters leaves 27 on row 1, and the 11 old characters after them must
  // be blanked.
  EXPECT_EQ(Row(screen, 1), rewritten.substr(80));
  EXPECT_EQ(Row(screen, 2), "Render failed");
  EXPECT_EQ(ReadFile(dir.File("$.ERR")), "//" + rewritten + "\r\n");
}

// An annotation of a path that begins with "/" ends at the "*/" after its "/*", not at the one inside
// "/*/". The later form of a row names the file as it is on disk, relative to the current folder inside
// it; a name that names no file stays as written, and the classic form keeps the names as written.
TEST(ErrorScreen, AbsolutePathsAndNamesOnDisk) {
  TempDir dir;
  mkdir(dir.File("Lib").c_str(), 0755);
  WriteFile(dir.File("Lib/Parts.inc"), "");
  WriteFile(dir.File("scene.pov"), "");
  std::string dosScene = dir.File("SCENE.POV");
  for (char& c : dosScene) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  WriteFile(dir.File("$.POV"), "/*" + dosScene + ":9*/\tbox\r\n/*LIB\\PARTS.INC:7*/\tx\r\n/*GONE.POV:3*/\ty\r\n"
                               "/*/NO/SUCH.POV:4*/\tz\r\n/*LIB\\PARTS.INC*/\tw\r\n");
  CTextScreen console;
  std::string output = "File '$.POV' line 1: Parse Error: a\nFile '$.POV' line 2: Parse Error: b\n"
                       "File '$.POV' line 3: Parse Error: c\nFile '$.POV' line 4: Parse Error: d\n"
                       "File '$.POV' line 5: Parse Error: e\nError in file $.POV line 1\n";
  console.Write(output.data(), output.size());
  ASSERT_TRUE(console.Save(dir.File("$.SCR")));
  EXPECT_EQ(Map(dir).exitCode, 1);
  const std::string rows[] = {"scene.pov:9: Parse Error: a", "Lib/Parts.inc:7: Parse Error: b",
                              "GONE.POV:3: Parse Error: c",  "/NO/SUCH.POV:4: Parse Error: d",
                              "LIB\\PARTS.INC: Parse Error: e", "Error ($.POV:1) in file " + dosScene + ":9"};
  std::string screen = ReadFile(dir.File("$.SCR"));
  std::string errors;
  for (int row = 0; row < 6; ++row) {
    EXPECT_EQ(Row(screen, row), rows[row].substr(0, 80));
    errors += "//" + rows[row] + "\r\n";
  }
  EXPECT_EQ(ReadFile(dir.File("$.ERR")), errors);
}
