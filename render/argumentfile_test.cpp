// Tests of argument files: words, upper-casing, separators, quotes, Ctrl-Z, the last word, and files in place.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "render/renderoptions.h"
#include "testsupport/testsupport.h"

TEST(ArgumentFile, WordsOfTheFile) {
  using Check = std::function<void(const RenderOptions&)>;
  struct Case {
    std::string content;
    Check check;
  };
  const Case cases[] = {
      {"+W320\r\n+H240 /Vx=1",  // the last word has no line end
       [](auto& o) { EXPECT_EQ(o.width, 320); EXPECT_EQ(o.height, 240);
                     EXPECT_EQ(declarations, std::vector<std::string>{"X=1"}); }},
      {"\t+w320\t\t-a\n\n", [](auto& o) { EXPECT_EQ(o.width, 320); }},
      {"+I scene.pov", [](auto& o) { EXPECT_STREQ(o.inputFile, "OBJECT.POV"); }},  // a value never is the next word
      {"+W320\x1A+H240\r\n", [](auto& o) { EXPECT_EQ(o.width, 320); EXPECT_EQ(o.height, 100); }},
      {"+W320\x1A", [](auto& o) { EXPECT_EQ(o.width, 320); }},
      // A byte from 128 up belongs to the word, as UTF-8 names need; only ASCII letters become capitals.
      {"+O/tmp/gr\xC3\xB6\xC3\x9F" "e/bild.tga", [](auto& o) { EXPECT_STREQ(o.outputFile, "/TMP/GR\xC3\xB6\xC3\x9F" "E/BILD.TGA"); }},
      {"+Lc:\\pov\\include /Ldone /Nc:\\Pov\\",
       [](auto& o) { EXPECT_STREQ(o.libraryPaths[0], "C:\\POV\\INCLUDE"); EXPECT_EQ(loopCondition, "(DONE)");
                     EXPECT_EQ(povrayLocation, "C:\\POV\\"); }},
      {"other.opt +W320 x" + std::string(300, 'y'), [](auto& o) { EXPECT_EQ(o.width, 320); }},  // other words are skipped
      {std::string(4094, ' ') + "+W320 +H240", [](auto& o) { EXPECT_EQ(o.width, 320); EXPECT_EQ(o.height, 240); }},
      {"", [](auto& o) { EXPECT_EQ(o.width, 100); }},
      // Blanks between double quotes belong to the word; a line end ends an open quote.
      {"-L\"/my inc\" +O\"my frame.tga\"\r\n+W\"320\r\n+H240",
       [](auto& o) { EXPECT_STREQ(o.libraryPaths[0], "/MY INC"); EXPECT_STREQ(o.outputFile, "MY FRAME.TGA");
                     EXPECT_EQ(o.width, 320); EXPECT_EQ(o.height, 240); }},
  };
  TempDir dir;
  std::string path = dir.File("scene.opt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content.substr(0, 60));
    WriteFile(path, c.content);
    c.check(ScanArguments({"--", path}));  // "--": an absolute path begins with a switch character
  }
}

TEST(ArgumentFile, ReadInPlaceOfItsName) {
  TempDir dir;
  WriteFile(dir.File("scene.opt"), "+SC10 -A\r\n");
  struct Case {
    std::vector<std::string> arguments;
    const char* settings;  // width, height, startColumn, antialias
  };
  // Order decides: the file's "-A" yields to a later "+A", so antialias ends as 1, while
  // "scene.opt" without one leaves 0. If "missing.opt" were opened as a file, the error message
  // would replace the expected settings.
  const Case cases[] = {
      {{"+W320", "+H240", "scene.opt", "+A"}, "320 240 10 1"},
      {{"+W320", "+H240", "--", "scene.opt", "+A"}, "320 240 10 1"},
      {{"scene.opt", "+W320"}, "320 100 1 0"},
      {{"+V", "missing.opt"}, "100 100 1 0"},  // values, not file names
      {{"/P", "missing.opt"}, "100 100 1 0"},
  };
  for (const Case& c : cases) {
    ChildResult result = RunInChild(
        [&] {
          RenderOptions o = ScanArguments(c.arguments);
          printf("%d %d %d %d", o.width, o.height, o.startColumn, o.antialias);
        },
        dir.Path());
    EXPECT_EQ(result.output, c.settings) << c.arguments[0] << " " << c.arguments[1];
  }
}

// "SCENE.OPT" must find "scene.opt", and ".\$.def" must find "$.DEF", although case and path
// separator differ on disk.
TEST(ArgumentFile, NamesAreDosNames) {
  TempDir dir;
  WriteFile(dir.File("scene.opt"), "+W320");
  WriteFile(dir.File("$.DEF"), "-H240");
  ChildResult result = RunInChild(
      [] {
        RenderOptions o = ScanArguments({"SCENE.OPT", ".\\$.def"});
        printf("%d %d", o.width, o.height);
      },
      dir.Path());
  EXPECT_EQ(result.output, "320 240");
}

TEST(ArgumentFile, RefusedFilesAndWords) {
  TempDir dir;
  struct Case {
    std::string content;  // empty: no file at all
    std::string message;
  };
  // The last content is 260 characters with its "+O", one more than a word can hold. "/I" ends
  // right after its letter, so the option gets a null value.
  const Case cases[] = {
      {"", "Can not open argument file missing.opt"},
      {"+W320 +Z", "Unknown PovRay option : +Z"},
      {"+N", "Unknown PovRay option : +N"},
      {"/Q5", "Unknown Kalvane option : /Q"},
      {"/I", "PARAM /I: must have a string name"},
      {"+O" + std::string(258, 'x'), "Option +O in argument file scene.opt is too long (more than 259 characters)"},
  };
  for (const Case& c : cases) {
    std::string name = c.content.empty() ? "missing.opt" : "scene.opt";
    if (!c.content.empty()) WriteFile(dir.File(name), c.content);
    ChildResult result = RunInChild([&] { ScanArguments({name}); }, dir.Path());
    EXPECT_EQ(result.exitCode, 1) << c.message;
    // The exact match also shows that nothing is printed before the error.
    EXPECT_EQ(result.output, "\n\n" + c.message + "\n\n");
  }
  // A word of 259 characters fits.
  WriteFile(dir.File("fits.opt"), "+O" + std::string(257, 'x'));
  // "+O" and 257 characters make 259, the longest word accepted; the value comes back upper-cased.
  EXPECT_EQ(std::string(ScanArguments({"--", dir.File("fits.opt")}).outputFile), std::string(257, 'X'));
}
