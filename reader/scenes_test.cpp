// Tests of whole scenes read through the source reader: fixture scenes with their expected "$.POV" and
// console output, the fatal messages of reading, directives and includes, the keyboard, and program runs.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <utility>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "platform/filenames.h"
#include "platform/keyboard.h"
#include "reader/outputwriter.h"
#include "reader/sourcereader.h"
#include "render/renderoptions.h"
#include "testsupport/queuedkeyboard.h"
#include "testsupport/testsupport.h"
#include "textfile/textfile.h"

namespace {

struct SceneRun {
  std::string scene = "scene.pov";
  std::vector<std::string> libraries;  // libraryPaths entries, in order
  std::deque<int> keys;                // keys pressed, one taken per line
};

// Parses the scene in a child whose current folder is dir. The child ends
// with 4 after ESC and 5 after #abort, as the program does.
ChildResult ParseScene(const std::string& dir, const SceneRun& run) {
  return RunInChild(
      [&run] {
        static CQueuedKeyboard keyboard;
        keyboard.keys = run.keys;
        SetKeyboard(&keyboard);
        for (size_t i = 0; i < run.libraries.size(); ++i) {
          strncpy(renderOptions.libraryPaths[i], run.libraries[i].c_str(), PathTextSize - 1);
        }
        if (!sceneOutput.Open(ScenePovName, ModeCreate)) ExitProgram(99);
        ParseSourceFile(run.scene, -1, -1);
        sceneOutput.Close();
        ExitProgram(userAbort ? 4 : systemAbort ? 5 : 0);
      },
      dir);
}

// "$.POV" with its CR LF line ends as LF; a bare LF shows up as "<LF>".
std::string ReadScenePov(const std::string& path) {
  std::string text = ReadFile(path);
  std::string lines;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
      lines += "<LF>";
      continue;
    }
    lines += text[i];
  }
  return lines;
}

void WriteFiles(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& [name, content] : files) WriteFile(dir.File(name), content);
}

}  // namespace

// Each folder of testdata/scenes holds a scene, the files it uses, and
// expected.pov and expected.out: "$.POV" (line ends as LF) and the console output.
TEST(Scenes, FixturesGiveTheirExpectedOutput) {
  struct Fixture {
    const char* folder;
    int exitCode;
    SceneRun run;
  };
  const Fixture fixtures[] = {
      {"comments", 0, {}},
      {"control", 0, {}},
      {"directives", 0, {}},
      {"include", 0, {}},
      {"library", 0, {"scene.pov", {"", "nowhere", "libdir"}, {}}},
      {"abort", 5, {}},
      {"exec", 0, {}},
      {"vars", 0, {}},
      {"longline", 0, {}},
      {"nesting", 1, {"self.pov", {}, {}}},
  };
  for (const Fixture& fixture : fixtures) {
    SCOPED_TRACE(fixture.folder);
    const std::string source = SourcePath(std::string("reader/testdata/scenes/") + fixture.folder);
    TempDir dir;
    std::filesystem::copy(source, dir.Path(), std::filesystem::copy_options::recursive);
    ChildResult result = ParseScene(dir.Path(), fixture.run);
    EXPECT_EQ(result.exitCode, fixture.exitCode);
    EXPECT_EQ(result.output, ReadFile(source + "/expected.out"));
    EXPECT_EQ(ReadScenePov(dir.File("$.POV")), ReadFile(source + "/expected.pov"));
  }
}

// Every fatal message of a scene, with the file and line it is reported at.
TEST(Scenes, FatalErrorsNameTheirFileAndLine) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;  // the first is the scene
    std::string endOfOutput;
  };
  const Case cases[] = {
      {{{"scene.pov", "box\n*/ sphere"}}, "\npart <>\nstr <*/ sphere>\ni= 1\n\nscene.pov:2 Can not found start of comment\n\n"},
      {{{"scene.pov", "box */"}}, "\npart <box >\nstr <box */>\ni= 5\n\nscene.pov:1 Can not found start of comment\n\n"},
      {{{"scene.pov", "/* open\nstill open"}}, "scene.pov:2 Can not found end of Comment !\n\n"},
      {{{"scene.pov", "#include \"part.inc\"\n"}, {"part.inc", "/* open\n*/ #return /* again\nbox\n"}},
       "part.inc:2 Can not found end of Comment !\n\n"},
      {{{"scene.pov", "box\n#include \"nothere.inc\"\n"}}, "scene.pov:2 Can not open <nothere.inc> for reading\n\n"},
      {{{"scene.pov", "#include \"a.inc\" \"b.inc\"\n"}, {"a.inc", "box"}},
       "scene.pov:1 Can not open <b.inc> for reading\n\n"},
      {{{"scene.pov", "#include \",\"\n"}}, "scene.pov:1 Can not open NULL name\n\n"},
      {{{"scene.pov", "#include \"part.inc,2.5\"\n"}}, "scene.pov:1 First line #include value can not have decimal (2.5)\n\n"},
      {{{"scene.pov", "#include \"part.inc,1,7/4\"\n"}}, "scene.pov:1 Last line #include value can not have decimal (1.75)\n\n"},
      {{{"scene.pov", "#include \"part.inc,a*b\"\n"}}, "scene.pov:1 Can not evaluate <a*b> to a number\n\n"},
      {{{"scene.pov", "#include \"part.inc,1,box\"\n"}}, "scene.pov:1 Can not evaluate <box> to a number\n\n"},
      {{{"scene.pov", "#if a b\n"}}, "scene.pov:1 #if: Can not evaluate < a b> to a number\n\n"},
      {{{"scene.pov", "#if (0)\n#if a b\n#endif\n#endif\n"}}, "scene.pov:2 #if: Can not evaluate < a b> to a number\n\n"},
      {{{"scene.pov", "#repeat\n#until\n"}}, "scene.pov:2 #until: Can not evaluate <> to a number\n\n"},
      {{{"scene.pov", "#time 1 2\n"}}, "scene.pov:1 #time: Can not evaluate < 1 2> to a number\n\n"},
      {{{"scene.pov", "#srand x\n"}}, "scene.pov:1 #srand: Can not evaluate < x> to a number\n\n"},
      {{{"scene.pov", "#else\n"}}, "scene.pov:1 Found #else without #if\n\n"},
      {{{"scene.pov", "#if (1)\n#else\n#else\n"}}, "scene.pov:3 Found #else without #if\n\n"},
      {{{"scene.pov", "#if (1)\n#endif\n#endif\n"}}, "scene.pov:3 Found #endif without #if\n\n"},
      {{{"scene.pov", "#until (1)\n"}}, "scene.pov:1 Found #until without #repeat\n\n"},
      {{{"scene.pov", "#repeat\n#if (1)\n#until (1)\n"}}, "scene.pov:3 Found #until without #repeat\n\n"},
      {{{"scene.pov", "#if (1)\n#break\n"}}, "scene.pov:2 There's no current loop to break\n\n"},
      {{{"scene.pov", "#include \"loop.inc\"\n"}, {"loop.inc", "box\n#break\n"}},
       "loop.inc:2 There's no current loop to break\n\n"},
      {{{"scene.pov", "#repeat\nbox\n"}}, "scene.pov:2 End of file : #until not found (the #repeat of scene.pov:1)\n\n"},
      // A false #if closed by POV-Ray's #end would drop the rest of the scene.
      {{{"scene.pov", "#if (0)\nbox\n#end\nsphere\n"}}, "scene.pov:4 End of file : #endif not found (the #if of scene.pov:1)\n\n"},
      {{{"scene.pov", "#if (1)\n#else\nbox"}}, "scene.pov:3 End of file : #endif not found (the #if of scene.pov:1)\n\n"},
      {{{"scene.pov", "#if (1)\n#include \"open.inc\"\n#endif\n"}, {"open.inc", "#if (0)\n"}},
       "scene.pov:3 End of file : #endif not found (the #if of scene.pov:1)\n\n"},
      // The #if left open by an included file that has ended is named there.
      {{{"scene.pov", "#include \"open.inc\"\nbox\n"}, {"open.inc", "box\n#if (1)\n"}},
       "scene.pov:2 End of file : #endif not found (the #if of open.inc:2)\n\n"},
      {{{"scene.pov", "#repeat\n#include \"part.inc\"\n"}, {"part.inc", "box"}},
       "part.inc:1 End of file : #until not found (the #repeat of scene.pov:1)\n\n"},
      {{{"scene.pov", "#if (1)\n#include \"ret.inc\"\n#endif\n"}, {"ret.inc", "#return"}},
       "scene.pov:3 Found #endif without #if\n\n"},
      {{{"scene.pov", "#path name\n"}}, "scene.pov:1 #path: Can not find first quote in < name>\n\n"},
      {{{"scene.pov", "#loop \"x\n"}}, "scene.pov:1 #loop: Can not find last quote in < \"x>\n\n"},
      {{{"scene.pov", "#exec echo\n"}}, "scene.pov:1 #exec: Can not find first quote in < echo>\n\n"},
      {{{"scene.pov", "#input_var \"\"\n"}}, "scene.pov:1 #input_var: No variable file name define\n\n"},
      {{{"scene.pov", "#output_var\"\"\n"}}, "scene.pov:1 #output_var: No variable file name define\n\n"},
      {{{"scene.pov", "#input_var \"missing.var\"\n"}}, "scene.pov:1 Can not open <missing.var> for reading\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.front().second);
    TempDir dir;
    WriteFiles(dir, c.files);
    ChildResult result = ParseScene(dir.Path(), {});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.ends_with(c.endOfOutput)) << result.output;
  }
}

// The levels an included file leaves open carry over into the including file, which closes them.
TEST(Scenes, IfLevelsOpenAtTheEndOfAnIncludedFileCarryOver) {
  TempDir dir;
  WriteFiles(dir, {{"scene.pov", "#include \"open.inc\"\nbox\n#else\nsphere\n#endif\ncone\n"},
                   {"open.inc", "#if (0)\nplane\n"}});
  ChildResult result = ParseScene(dir.Path(), {});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(ReadScenePov(dir.File("$.POV")), "/*scene.pov:4*/\tsphere \n/*scene.pov:6*/\tcone \n");
}

// POV-Ray 3's loops and macros are warned of once per file and directive; the output is as without it.
TEST(Scenes, PovrayLoopsAreWarnedOfOncePerFileAndName) {
  TempDir dir;
  const std::string loop = "#declare I = 0;\n#while (I < 3)\n#declare I = I + 1;\n#end\n";
  WriteFiles(dir, {{"scene.pov", "#repeat\n" + loop + "#macro M() box #end\n#until (1)\n#while\n#format\n"
                                 "#include \"loop.inc\"\n"},
                   {"loop.inc", loop + "#for (J, 1, 2) #end\n"}});
  ChildResult result = ParseScene(dir.Path(), {});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  const char* tail = ": Kalvane evaluates the lines of its body once, so a counter set with #declare becomes a "
                     "constant; Kalvane's loop is #repeat ... #until, and a #version 3.7; line lets POV-Ray 3's "
                     "language through";
  EXPECT_EQ(result.output, std::string("\nParsing scene.pov...") +
                               "\nWARNING: scene.pov:3: #while is POV-Ray's" + tail +
                               "\nWARNING: scene.pov:6: #macro is POV-Ray's" + tail +
                               "\nParsing loop.inc..." +
                               "\nWARNING: loop.inc:2: #while is POV-Ray's" + tail +
                               "\nWARNING: loop.inc:5: #for is POV-Ray's" + tail +
                               "\nParsing scene.pov...");
  EXPECT_EQ(ReadScenePov(dir.File("$.POV")),
            "/*scene.pov:2*/\t#declare I= 0 ;\n/*scene.pov:3*/\t#while ( I < 3 ) \n/*scene.pov:4*/\t#declare I= 1 ;\n"
            "/*scene.pov:5*/\t#end \n/*scene.pov:6*/\t#macro M ( ) box #end \n/*scene.pov:8*/\t#while \n"
            "/*scene.pov:9*/\t#format \n/*loop.inc:1*/\t#declare I= 0 ;\n/*loop.inc:2*/\t#while ( I < 3 ) \n"
            "/*loop.inc:3*/\t#declare I= 1 ;\n/*loop.inc:4*/\t#end \n/*loop.inc:5*/\t#for ( J , 1 , 2 ) #end \n");
}

// A key other than ESC is swallowed; ESC stops the included file and the
// file that includes it at their next lines, with no further message.
TEST(Scenes, EscapeStopsEveryFileBeingRead) {
  TempDir dir;
  WriteFiles(dir, {{"scene.pov", "one\n#include \"inc.inc\"\nnever\n"}, {"inc.inc", "inc one\ninc never\n"}});
  ChildResult result = ParseScene(dir.Path(), {"scene.pov", {}, {'x', 'y', 'z', 27}});
  EXPECT_EQ(result.exitCode, 4);
  EXPECT_EQ(result.output, "\nParsing scene.pov...\nParsing inc.inc...");
  EXPECT_EQ(ReadScenePov(dir.File("$.POV")), "/*scene.pov:1*/\tone \n/*inc.inc:1*/\tinc one \n");
}

// A NUL ends the text of its line: what follows it on the line is neither
// evaluated, nor a comment mark, nor written.
TEST(Scenes, ANulEndsTheTextOfItsLine) {
  TempDir dir;
  WriteFiles(dir, {{"scene.pov", std::string("box\0 hidden\nr = 3\0 junk\nsphere { r } /\0/ x\n"
                                             "/* c\0 */ cone\n*/ torus\0 */\n", 70)}});
  ChildResult result = ParseScene(dir.Path(), {});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ReadScenePov(dir.File("$.POV")),
            "/*scene.pov:1*/\tbox \n/*scene.pov:2*/\tr= 3 \n/*scene.pov:3*/\tsphere { 3 }/ \n/*scene.pov:5*/\ttorus \n");
}

// The program around the reader: keys fed to getch() through a pipe
// without a terminal, a library directory given by +L, and #abort, each with
// its exit code. The option scanner gives the scene name in capitals.
TEST(Scenes, ProgramRuns) {
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    int exitCode;
    std::string outputPart;
    std::string scenePov;
  };
  const Case cases[] = {
      {{"+Ikeys.pov"}, "\x1b" "b", 0, "\n\nDone !\n\n", "/*KEYS.POV:2*/\tsphere { 27 , 98 }\n"},
      {{"+Iscene.pov", "+Llib"}, "", 0, "\nParsing lib.inc...", "/*lib.inc:1*/\tfrom library \n/*SCENE.POV:2*/\tabort \n"},
      {{"+Iabort.pov"}, "", 5, "\n\n### SYSTEM ABORT ###\n\n", "/*ABORT.POV:1*/\tbefore \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    TempDir dir;
    std::filesystem::create_directory(dir.File("lib"));
    WriteFiles(dir, {{"scene.pov", "#include \"lib.inc\"\nabort\n"},
                     {"lib/lib.inc", "from library\n"},
                     {"abort.pov", "before\n#abort\nafter\n"},
                     // The poll of each line leaves the keys for getch().
                     {"keys.pov", "#eval a = 1\nsphere { getch(), getch() }\n"}});
    ProgramRun run;
    run.arguments = {KalvanePath()};
    run.arguments.insert(run.arguments.end(), c.arguments.begin(), c.arguments.end());
    run.dir = dir.Path();
    run.input = c.input;
    run.environment = {{"COMSPEC", "/bin/true"}};
    ChildResult result = RunProgram(run);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
    EXPECT_NE(result.output.find(c.outputPart), std::string::npos) << result.output;
    EXPECT_EQ(ReadScenePov(dir.File("$.POV")), c.scenePov);
  }
}

// Scenes whose lines the fast path once served wrongly, run by the program
// with the fast path and without it (KALVANE_FAST_PATH=off): the same
// "$.POV", console and exit code. A loop body of two lines alike but for
// their digits, one longer than a plan holds, lost digits of a literal; a
// scene that reads its own output back as a variable file wrote past a
// plan's buffers and crashed, where the line evaluation ends with the
// parenthesis message.
TEST(Scenes, ScenesGiveTheSameWithAndWithoutTheFastPath) {
  struct Case {
    const char* scene;
    int exitCode;
    const char* outputPart;
    const char* scenePovPart;
    int partCount;  // how often it is in "$.POV"
  };
  const Case cases[] = {
      {"loopbody.pov", 0, "Parsing SCENE.POV...", "polygon { 1873 ,<( 1e != 55571 ) ,", 8},
      {"readsownoutput.pov", 1, "SCENE.POV:2010 Missing 2 ) parenthesis in math expression",
       "\tsphere {< 1846863.96 , 1433 , 3.5 >, 52745 }", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    ChildResult results[2];
    std::string scenePovs[2];
    for (int fast = 0; fast < 2; ++fast) {
      TempDir dir;
      WriteFile(dir.File("scene.pov"), ReadFile(SourcePath(std::string("reader/testdata/fastpath/") + c.scene)));
      ProgramRun run;
      run.arguments = {KalvanePath(), "+Iscene.pov"};
      run.dir = dir.Path();
      run.environment = {{"COMSPEC", "/bin/true"}, {"KALVANE_FAST_PATH", fast == 1 ? "" : "off"}};
      results[fast] = RunProgram(run);
      scenePovs[fast] = ReadFile(dir.File("$.POV"));
    }
    EXPECT_EQ(results[0].exitCode, c.exitCode) << results[0].output;
    EXPECT_NE(results[0].output.find(c.outputPart), std::string::npos) << results[0].output;
    int count = 0;
    for (size_t at = scenePovs[0].find(c.scenePovPart); at != std::string::npos;
         at = scenePovs[0].find(c.scenePovPart, at + 1)) {
      ++count;
    }
    EXPECT_EQ(count, c.partCount);
    EXPECT_EQ(results[1].exitCode, results[0].exitCode);
    EXPECT_EQ(results[1].output, results[0].output);
    EXPECT_EQ(scenePovs[1], scenePovs[0]);
  }
}

// ESC typed on the terminal aborts, whether standard input is that terminal
// or a pipe (the poll then reads the controlling terminal, not the pipe).
TEST(Scenes, EscTypedOnTheTerminalAborts) {
  for (const char* input : {"", "scene names\n"}) {
    SCOPED_TRACE(*input != '\0' ? "a pipe on standard input" : "the terminal on standard input");
    TempDir dir;
    WriteFile(dir.File("scene.pov"), "#declare n = 0\n#repeat\n#declare n = n + 1\n#until (n < 0)\n");
    ProgramRun run;
    run.arguments = {KalvanePath(), "+Iscene.pov"};
    run.dir = dir.Path();
    run.input = input;
    run.environment = {{"COMSPEC", "/bin/true"}};
    ChildResult result = RunProgramOnTerminal(run, "\x1b");
    EXPECT_EQ(result.exitCode, 4) << result.output;
    EXPECT_NE(result.output.find("### USER ABORT ###"), std::string::npos) << result.output;
  }
}
