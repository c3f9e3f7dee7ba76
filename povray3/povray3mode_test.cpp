// Tests of POV-Ray 3 mode: each rule with the mode on and the same text without it, the switches of the
// mode, the scan of POV-Ray's #if blocks, and the parenthesis check against the line evaluation.
#include "povray3/povray3mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "platform/filenames.h"
#include "povray3/parenthesischeck.h"
#include "fastpath/evaluateline.h"
#include "reader/outputwriter.h"
#include "reader/sourcereader.h"
#include "render/renderoptions.h"
#include "render/rendervariables.h"
#include "testsupport/testsupport.h"
#include "textfile/textfile.h"

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// Parses scene.pov in a child in a fresh folder holding files; "$.POV" comes back with LF line ends.
struct Parse {
  // Holds the child's exit code and its console output; scenePov is worth comparing only when the
  // exit code is 0, since a fatal error ends the child before the output is closed.
  ChildResult result;
  std::string scenePov;
};

// With a clock, the render variables are made as a pass makes them, clock with that value (+K).
Parse ParseFiles(const Files& files, double languageVersion = 2.0, std::optional<double> clock = std::nullopt) {
  // The folder is new for each parse, so a "$.POV" from an earlier case can never be read as the
  // result of this one.
  TempDir dir;
  for (const auto& [name, content] : files) WriteFile(dir.File(name), content);
  Parse parse;
  // The parse runs in a child because a fatal error ends the process, and because the mode, the
  // variables and the kept scans are global: whatever the scene changes goes with the child, and
  // the next case starts from the test's own state.
  parse.result = RunInChild(
      [languageVersion, clock] {
        renderOptions.languageVersion = languageVersion;
        // Without a clock value the render variables are not made here at all, so a case that
        // depends on clock has to pass one.
        if (clock.has_value()) {
          renderOptions.clockValue = *clock;
          CreateRenderVariables();
        }
        // 99 keeps a failure to open the output apart from the fatal errors of the parser, which
        // the cases expect as 1.
        if (!sceneOutput.Open(ScenePovName, ModeCreate)) ExitProgram(99);
        ParseSourceFile("scene.pov", -1, -1);
        // Closed before the child ends, so that the test finds the whole text when it reads
        // "$.POV" from disk.
        sceneOutput.Close();
      },
      dir.Path());
  parse.scenePov = ReadFile(dir.File("$.POV"));
  // Every CR goes, not only those before an LF. The CR LF line ends themselves are checked in
  // SwitchedOnByTheOption, which reads the file without this step.
  std::erase(parse.scenePov, '\r');
  return parse;
}

// A scene parsed with the mode on (a #version line put first) and without it.
struct ModeCase {
  const char* rule;
  Files files;           // the scene first, without its #version line
  // Decides what inMode is compared with: at 0 it must match the whole of "$.POV" after the
  // version line, otherwise only the end of the console output. exitOutside does the same for
  // outside.
  int exitInMode;
  std::string inMode;    // "$.POV" after the #version line, or the end of the output for a fatal error
  int exitOutside;
  std::string outside;   // "$.POV" without the mode, or the end of the output for a fatal error
  // The default asks nothing: find("") gives position 0, so the check at the end of
  // ExpectInModeAndOutside holds for any output.
  const char* consoleOutside = "";  // a message the console shows without the mode only
};

// quiet: a scene that the mode takes whole shows no warning and no math error there.
void ExpectInModeAndOutside(const ModeCase& c, bool quiet, std::optional<double> clock = std::nullopt) {
  SCOPED_TRACE(c.rule);
  // A copy, because the version line goes only into the run with the mode on; c.files is parsed
  // unchanged further down.
  Files inMode = c.files;
  // The added line moves the scene down by one, so expected texts name scene.pov:3 in the mode
  // where they name scene.pov:2 without it. Line numbers of included files stay the same in both.
  inMode.front().second = "#version 3.7;\n" + inMode.front().second;
  // The language version stays at 2.0 in both runs, so the #version line is the only thing that
  // can switch the mode on.
  Parse on = ParseFiles(inMode, 2.0, clock);
  EXPECT_EQ(on.result.exitCode, c.exitInMode) << on.result.output;
  if (c.exitInMode == 0) {
    EXPECT_EQ(on.scenePov, "/*scene.pov:1*/\t#version 3.7;\n" + c.inMode);
    // Checked only for a scene expected to end with 0; a case that expects a fatal error is not
    // searched for warnings even when quiet is set.
    if (quiet) {
      EXPECT_EQ(on.result.output.find("WARNING"), std::string::npos) << on.result.output;
      EXPECT_EQ(on.result.output.find("Math error"), std::string::npos) << on.result.output;
    }
  } else {
    // Only the end is compared, since progress lines such as "Parsing scene.pov..." and any
    // warnings come before the fatal message.
    EXPECT_TRUE(on.result.output.ends_with(c.inMode)) << on.result.output;
  }
  Parse off = ParseFiles(c.files, 2.0, clock);
  EXPECT_EQ(off.result.exitCode, c.exitOutside) << off.result.output;
  if (c.exitOutside == 0) {
    EXPECT_EQ(off.scenePov, c.outside);
  } else {
    EXPECT_TRUE(off.result.output.ends_with(c.outside)) << off.result.output;
  }
  EXPECT_NE(off.result.output.find(c.consoleOutside), std::string::npos) << off.result.output;
}

TEST(Povray3Mode, DirectiveWordsAndBlockDepth) {
  // The #if inside the quotes must not appear in the result. The views point into the line given,
  // here a literal, which outlives them.
  EXPECT_EQ(DirectiveWords("#while (I < 3) #debug \"#if\" #end"),
            (std::vector<std::string_view>{"while", "debug", "end"}));
  struct Case {
    const char* line;
    int change;
  };
  // The changes add up over the line: "#macro M() box #end" is +1 and -1, so 0, while "#ifdef(X)
  // #ifndef(Y)" is 2. Words like #else and #case stay inside their block and count nothing, and
  // neither does an #end in a string.
  const Case cases[] = {
      {"#while (I < 3)", 1}, {"#macro M() box #end", 0}, {"#ifdef(X) #ifndef(Y)", 2},
      {"#end #endif", -2},   {"#else #elseif #case #range #break", 0}, {"#debug \"#end\"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(BlockDepthChange(c.line), c.change) << c.line;
  EXPECT_TRUE(IsPovray3Version("#version 3.7;"));
  EXPECT_TRUE(IsPovray3Version("  #version 3 ;"));
  EXPECT_FALSE(IsPovray3Version("#version 2.2;"));
  EXPECT_FALSE(IsPovray3Version("#version Old;"));
  EXPECT_TRUE(IncludeHoldsOtherText("object { #include \"a.inc\" }"));
  EXPECT_TRUE(IncludeHoldsOtherText("#include \"a.inc\" #declare X = 1;"));
  // Several file names on one #include line, with blanks around them, are still nothing but
  // includes.
  EXPECT_FALSE(IncludeHoldsOtherText("  #include \"a.inc\"  \"b.inc\" "));
}

// Comment marks between double quotes stay; elsewhere comments go as they always do.
TEST(Povray3Mode, CommentsOutsideQuotes) {
  struct Case {
    const char* line;
    int16_t depthBefore;
    const char* kept;
    int16_t depthAfter;
  };
  const Case cases[] = {
      {"text { \"http://x\" } // end", 0, "text { \"http://x\" } ", 0},
      {"#debug \"a /* b */ c\" /* gone */ d", 0, "#debug \"a /* b */ c\"  d", 0},
      {"a /* \"quoted */ b \"//\"", 0, "a  b \"//\"", 0},
      {"still \"in\" */ out \"/*\"", 1, " out \"/*\"", 0},
      {"x \"open // ends", 0, "x \"open // ends", 0},
      {"a /* b", 0, "a ", 1},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    int16_t depth = c.depthBefore;
    RemoveCommentsOutsideQuotes(line, depth);
    EXPECT_EQ(line, c.kept) << c.line;
    EXPECT_EQ(depth, c.depthAfter) << c.line;
  }
}

// Without double quotes the comments go exactly as the reader's own removal takes them (the lines the
// reader reads hold no NUL).
TEST(Povray3Mode, CommentsWithoutQuotesGoAsEverywhere) {
  // The fixed seed gives the same lines in every run, so a failure can be repeated.
  std::mt19937 random(17);
  // Six of the nine characters are '/' or '*', which makes opening, closing and overlapping marks
  // frequent in short lines. There is no double quote, since the two removals are to agree only
  // without one.
  const char alphabet[] = "ab /*//**";
  for (int i = 0; i < 200000; ++i) {
    std::string line(random() % 12, 'a');
    for (char& c : line) c = alphabet[random() % (sizeof alphabet - 1)];
    // Depths 0 to 2 cover lines that begin inside an open comment, nested ones included.
    auto before = static_cast<int16_t>(random() % 3);
    std::string kept = line;
    int16_t depth = before;
    if (!RemoveCommentsOutsideQuotes(kept, depth, true)) continue;
    std::string expected = line;
    int16_t expectedDepth = before;
    RemoveComments(expected, expectedDepth);
    // ASSERT stops at the first line that differs, rather than reporting up to 200,000 of them.
    ASSERT_EQ(kept, expected) << line << " at depth " << before;
    ASSERT_EQ(depth, expectedDepth) << line << " at depth " << before;
  }
}

// The check says a line stops the evaluation exactly when EvaluateLine stops at its parentheses.
TEST(Povray3Mode, ParenthesisCheckAgreesWithTheEvaluation) {
  const char* lines[] = {
      "M(1,", "  3)", "Thing(a b)", "(a) b)", "sphere { <0, (1+2, 0>, 1 }", "\"(\" )", "(a \"b) c\"",
      "max(1, 2) + (3)", "box { <0, 0, 0>, <1, 1, 1> }", "#declare P = f(x, y);", "((1))", "a (b c) d", "",
      "concat(\"#declare V=\", str(V,0,0), \";\")", "f(\"a\\\")\", 1)", "\"(\\\\\" )",
  };
  std::vector<std::string> all(std::begin(lines), std::end(lines));
  std::mt19937 random(5);
  // Parentheses, quotes and backslashes are in the set so that parentheses inside strings and
  // escaped quotes turn up too, where a plain count of parentheses would give the wrong answer.
  const char alphabet[] = "a1 ()\",<+\\";
  // Far fewer random lines than in the comment test, because each one costs a child process.
  for (int i = 0; i < 300; ++i) {
    std::string line(random() % 10, 'a');
    for (char& c : line) c = alphabet[random() % (sizeof alphabet - 1)];
    all.push_back(line);
  }
  for (const std::string& line : all) {
    ChildResult result = RunInChild([&line] {
      // Set in the child only; the flag of the test program itself is not touched.
      povray3Mode = true;
      std::string text = line;
      EvaluateLine(text, nullptr);
    });
    // Both conditions are needed: a random line can also end the evaluation with another error,
    // and that must not count as a stop at the parentheses.
    bool stopped = result.exitCode == 1 && (result.output.find("parenthesis") != std::string::npos);
    EXPECT_EQ(ParenthesesStopEvaluation(line), stopped) << line << ": " << result.output;
  }
}

// Each rule with the mode switched on by the scene's #version line, and the same text without it, which
// goes as it always has.
TEST(Povray3Mode, RulesInTheModeAndTheSameTextOutsideIt) {
  // In the case of the two #if blocks, A is Kalvane's 1. The first #if is closed by #end, so it
  // goes out unchanged with "box { A, 2 }"; the second is closed by #endif, so Kalvane evaluates
  // it and writes only "plane { 1 }". Without the mode #end closes nothing, the one #endif goes to
  // the inner #if, and the outer one is reported as open at the end of the file.
  const ModeCase cases[] = {
      {"1, 2: a block as it stands; its counter forgotten",
       {{"scene.pov",
         "#declare N = 2;\n#while (N > 0)   // two\n  sphere { <N, 0, 0>, 1 }\n  #if (N = 1) #else box {} #end\n"
         "  #declare N = N - 1;\n#end\nsphere { N, 1 }\n"}},
       0,
       "/*scene.pov:2*/\t#declare N = 2;\n/*scene.pov:3*/\t#while (N > 0)   \n/*scene.pov:4*/\t  sphere { <N, 0, 0>, 1 }\n"
       "/*scene.pov:5*/\t  #if (N = 1) #else box {} #end\n/*scene.pov:6*/\t  #declare N = N - 1;\n"
       "/*scene.pov:7*/\t#end\n/*scene.pov:8*/\tsphere { N, 1 }\n",
       1, "scene.pov:4 #if: Can not evaluate < (N = 1) #else box {} #end> to a number\n\n"},
      {"3: POV-Ray's #if up to its #end, Kalvane's up to its #endif",
       {{"scene.pov",
         "#eval A = 1\n#if (A)\n  box { A, 2 }\n#else\n  cone { A }\n#end\n#if (A)\n  plane { A }\n#endif\n"}},
       0,
       "/*scene.pov:3*/\t#if (A)\n/*scene.pov:4*/\t  box { A, 2 }\n"
       "/*scene.pov:5*/\t#else\n/*scene.pov:6*/\t  cone { A }\n/*scene.pov:7*/\t#end\n/*scene.pov:9*/\tplane { 1 }\n",
       1, "scene.pov:9 End of file : #endif not found (the #if of scene.pov:2)\n\n"},
      {"3: an #ifdef closed by #endif is Kalvane's",
       {{"scene.pov", "#ifdef (A)\n#endif\n"}},
       1, "scene.pov:2 #if: Can not evaluate <def (A)> to a number\n\n",
       1, "scene.pov:1 #if: Can not evaluate <def (A)> to a number\n\n"},
      {"2, 4: one-line directives as they stand; the names they change forgotten",
       {{"scene.pov", "#declare A = 3;\n#local L = 5;\n#debug \"x\"\n#undef A\nsphere { L, A }\n"}},
       0,
       "/*scene.pov:2*/\t#declare A = 3;\n/*scene.pov:3*/\t#local L = 5;\n/*scene.pov:4*/\t#debug \"x\"\n"
       "/*scene.pov:5*/\t#undef A\n/*scene.pov:6*/\tsphere { L, A }\n",
       0,
       "/*scene.pov:1*/\t#declare A= 3 ;\n/*scene.pov:2*/\t#local L= 5 ;\n/*scene.pov:3*/\t#debug \"x\" \n"
       "/*scene.pov:4*/\t#undef  3 \n/*scene.pov:5*/\tsphere { 5 , 3 }\n"},
      {"5: an include with other text goes whole, unread",
       {{"scene.pov", "object { #include \"part.inc\" }\n"}, {"part.inc", "sphere { 0, 1 }\n"}},
       0, "/*scene.pov:2*/\tobject { #include \"part.inc\" }\n", 0, "/*part.inc:1*/\tsphere { 0 , 1 }\n"},
      {"6: a macro call over three lines",
       {{"scene.pov", "M(1,\n  2,\n  3)\n"}},
       0, "/*scene.pov:2*/\tM(1,\n/*scene.pov:3*/\t  2,\n/*scene.pov:4*/\t  3)\n", 1,
       "scene.pov:1 Missing 1 ) parenthesis in math expression\n\n"},
      {"6: a group the grouping cannot close",
       {{"scene.pov", "Thing(a b)\n"}}, 0, "/*scene.pov:2*/\tThing(a b)\n", 1,
       "scene.pov:1 Syntax Error in nested parenthesis\n\n"},
      {"7: an operator continues POV-Ray's expression",
       {{"scene.pov", "#declare I = 2;\ncolor rgb <1, 0, 0> * I / 2\n"}},
       0, "/*scene.pov:2*/\t#declare I = 2;\n/*scene.pov:3*/\tcolor rgb <1, 0, 0> * I / 2\n", 0,
       "/*scene.pov:1*/\t#declare I= 2 ;\n/*scene.pov:2*/\tcolor rgb < 1 , 0 , 0 > 0 \n"},
      {"8: comment marks in a string",
       {{"scene.pov", "text { ttf \"a//b.ttf\" \"/*x*/\" 1, 0 }\n"}},
       0, "/*scene.pov:2*/\ttext { ttf \"a//b.ttf\" \"/*x*/\" 1, 0 }\n",
       0, "/*scene.pov:1*/\ttext {ttf \"a \n"},
  };
  // Not quiet, because lines whose parentheses do not close, such as "M(1,", are warned of in the
  // mode as well.
  for (const ModeCase& c : cases) ExpectInModeAndOutside(c, false);
}

// The rules by which the mode leaves POV-Ray's text to POV-Ray, each in the mode and the same scene
// without it, which gives what it always gave: the whole console is compared where it matters.
TEST(Povray3Mode, KalvaneChangesOnlyWhatIsItsOwn) {
  // Two results need a reason. In <C H D> the last value is written (-5), since without commas
  // POV-Ray would read "1 -5" as a subtraction and find one component too few. In the #local case
  // the macro around part.inc keeps V = 5 inside it, so the sphere after the include still sees V
  // = 1 in POV-Ray; without the mode Kalvane puts 5 there.
  const ModeCase cases[] = {
      {"1, 2: POV-Ray's functions, an unknown name in their arguments, function bodies",
       {{"scene.pov",
         "#declare Foo = 3;\n#declare Q = pow(Foo,2)+1;\n#declare M = max(Foo,2);\n"
         "#declare F = function { pow(x,2) + pow(z,2) - 1 }\n"
         "#declare G = function { 1-(min(pow(x*x + y*y, 0.25), 1) -0.0001) }\n"}},
       0,
       "/*scene.pov:2*/\t#declare Foo = 3;\n/*scene.pov:3*/\t#declare Q = pow(Foo,2)+1;\n"
       "/*scene.pov:4*/\t#declare M = max(Foo,2);\n/*scene.pov:5*/\t#declare F = function { pow(x,2) + pow(z,2) - 1 }\n"
       "/*scene.pov:6*/\t#declare G = function { 1-(min(pow(x*x + y*y, 0.25), 1) -0.0001) }\n",
       0,
       "/*scene.pov:1*/\t#declare Foo= 3 ;\n/*scene.pov:2*/\t#declare Q= 10 ;\n/*scene.pov:3*/\t#declare M= 3 ;\n"
       "/*scene.pov:4*/\t#declare F = function { -1 }\n/*scene.pov:5*/\t#declare G = function { 1.0001 }\n"},
      {"1: a group of POV-Ray's raises no math error",
       {{"scene.pov", "sphere { 0, 1 scale 1/vlength(1) }\nbox { 0, atan2(x, z) }\n"}},
       0, "/*scene.pov:2*/\tsphere { 0, 1 scale 1/vlength(1) }\n/*scene.pov:3*/\tbox { 0, atan2(x, z) }\n",
       0, "/*scene.pov:1*/\tsphere { 0 , 1 scale 1 / vlength ( 1 ) }\n/*scene.pov:2*/\tbox { 0 ,atan2 ( x , z ) }\n",
       "Math error in scene.pov:1, function '/' op. (0): Overflow range error"},
      {"1: POV-Ray's numbers kept; Kalvane's groups in degrees, with its own functions",
       {{"scene.pov",
         "#declare S = sin(0.5) + 2*-3 + 0.123456789012345;\n#eval K = 1\n#declare T = sin(30*K);\n"
         "#declare U = fact(5);\n"}},
       0,
       "/*scene.pov:2*/\t#declare S = sin(0.5) + 2*-3 + 0.123456789012345;\n/*scene.pov:4*/\t#declare T= 0.5 ;\n"
       "/*scene.pov:5*/\t#declare U= 120 ;\n",
       0,
       "/*scene.pov:1*/\t#declare S= -2.8678166755 ;\n/*scene.pov:3*/\t#declare T= 0.5 ;\n"
       "/*scene.pov:4*/\t#declare U= 120 ;\n"},
      {"5: vectors without commas: of POV-Ray's names kept, of Kalvane's a negative value parenthesised",
       {{"scene.pov",
         "#declare Height = 1; #declare Dist4 = -5;\ntranslate <Col1 Height Dist4>\n#eval C = -8\n#eval H = 1\n"
         "#eval D = -5\ntranslate <C H D>\n"}},
       0,
       "/*scene.pov:2*/\t#declare Height = 1; #declare Dist4 = -5;\n/*scene.pov:3*/\ttranslate <Col1 Height Dist4>\n"
       "/*scene.pov:7*/\ttranslate < -8  1  (-5) >\n",
       0,
       "/*scene.pov:1*/\t#declare Height= 1 ;#declare Dist4= -5 ;\n/*scene.pov:2*/\ttranslate <Col1  1  -5 >\n"
       "/*scene.pov:6*/\ttranslate < -8  1  -5 >\n"},
      {"3: strings byte for byte: blanks, digits, //, escaped quotes and backslashes, Kalvane's names",
       {{"scene.pov",
         "#eval K = 2\n#declare R = \"refl. 0.0 | refl. 0.5\";\n"
         "#declare Header1=\"<!DOCTYPE html PUBLIC \\\"-//W3C//DTD\";\n"
         "text { ttf \"a.ttf\" \"K is 2 \\\\ // \\\"K\\\"\" 0.1, 0 translate K }\n"
         "#debug \"  #local K=K+1;\"\nsphere { K, 1 }\n"}},
       0,
       "/*scene.pov:3*/\t#declare R = \"refl. 0.0 | refl. 0.5\";\n"
       "/*scene.pov:4*/\t#declare Header1=\"<!DOCTYPE html PUBLIC \\\"-//W3C//DTD\";\n"
       "/*scene.pov:5*/\ttext {ttf \"a.ttf\" \"K is 2 \\\\ // \\\"K\\\"\" 0.1 ,0 translate  2 }\n"
       "/*scene.pov:6*/\t#debug \"  #local K=K+1;\"\n/*scene.pov:7*/\tsphere { 2 ,1 }\n",
       0,
       "/*scene.pov:2*/\t#declare R = \"refl.  0 |refl. 0.5\" ;\n"
       "/*scene.pov:3*/\t#declare Header1 = \"<!DOCTYPE html PUBLIC \\\" - \n"
       "/*scene.pov:4*/\ttext {ttf \"a.ttf\" \"K is  2 \\\\ \n/*scene.pov:5*/\t#debug \" #local K=K+1 ;\" \n"
       "/*scene.pov:6*/\tsphere { 2 , 1 }\n"},
      {"3: a directive name inside a string is text",
       {{"scene.pov", "#declare S = \"x #if (y) #else\";\n#include \"part.inc\"\n"}, {"part.inc", "box { 0, 1 }\n"}},
       0, "/*scene.pov:2*/\t#declare S = \"x #if (y) #else\";\n/*part.inc:1*/\tbox { 0, 1 }\n",
       1, "scene.pov:1 #if: Can not evaluate < (y) #else\";> to a number\n\n"},
      {"3: the parenthesis check reads strings whole: no warning",
       {{"scene.pov", "#declare V = 2;\n#declare W = concat(\"#declare V=\", str(V,0,0), \";\");\n"}},
       0, "/*scene.pov:2*/\t#declare V = 2;\n/*scene.pov:3*/\t#declare W = concat(\"#declare V=\", str(V,0,0), \";\");\n",
       1, "scene.pov:2 Syntax Error in nested parenthesis\n\n"},
      {"4: #declare with Kalvane's value on its right; the name it sets is POV-Ray's",
       {{"scene.pov", "#eval K = 2\n#declare Angle = K*10;\nbox { Angle, 1 }\n"}},
       0, "/*scene.pov:3*/\t#declare Angle= 20 ;\n/*scene.pov:4*/\tbox { Angle, 1 }\n",
       0, "/*scene.pov:2*/\t#declare Angle= 20 ;\n/*scene.pov:3*/\tbox { 20 , 1 }\n"},
      {"4: Kalvane's #if on a name of POV-Ray's says so",
       {{"scene.pov", "#declare Turn = 30;\n#if (Turn > 20)\n#endif\n"}},
       1,
       "scene.pov:3 #if: Can not evaluate < (Turn > 20)> to a number: Turn is POV-Ray's (set by #declare or "
       "#local); Kalvane's variables are set with #eval\n\n",
       0, "/*scene.pov:1*/\t#declare Turn= 30 ;\n"},
      {"6: a file's #local stays in the file: a macro of its own around it",
       {{"scene.pov", "#declare V = 1;\n#include \"part.inc\"\nsphere { 0, V }\n"},
        {"part.inc", "#local V = 5;\nbox { 0, V }\n"}},
       0,
       "/*scene.pov:2*/\t#declare V = 1;\n/*part.inc:1*/\t#macro Kalvane_File_1()\n/*part.inc:1*/\t#local V = 5;\n"
       "/*part.inc:2*/\tbox { 0, V }\n/*part.inc:2*/\t#end Kalvane_File_1()\n/*scene.pov:4*/\tsphere { 0, V }\n",
       0,
       "/*scene.pov:1*/\t#declare V= 1 ;\n/*part.inc:1*/\t#local V= 5 ;\n/*part.inc:2*/\tbox { 0 , 5 }\n"
       "/*scene.pov:3*/\tsphere { 0 , 5 }\n"},
      {"6: a file with #local only inside a macro, and a line range, stay unwrapped",
       {{"scene.pov", "#include \"macro.inc\"\n#include \"part.inc,1\"\n"},
        {"macro.inc", "#macro M(A) #local B = A; #end\n"}, {"part.inc", "#local V = 5;\n"}},
       0, "/*macro.inc:1*/\t#macro M(A) #local B = A; #end\n/*part.inc:1*/\t#local V = 5;\n",
       0, "/*macro.inc:1*/\t#macro M ( A ) #local B = A ;#end \n/*part.inc:1*/\t#local V= 5 ;\n"},
  };
  for (const ModeCase& c : cases) ExpectInModeAndOutside(c, true);
}

// clock (+K0.25) is POV-Ray's own clock in POV-Ray's text until Kalvane's assignment sets it; Kalvane's
// directives and Kalvane's groups read its value throughout.
TEST(Povray3Mode, ClockIsPovraysUntilKalvaneAssignsIt) {
  // With clock at 0.25, K*clock is 2*0.25 = 0.5, and fact(3)*clock + sin(clock*6.28) is 1.5 plus
  // the sine of 1.57 degrees, 1.5273982403. The #repeat loop ends at N = 3, the first N with N*0.1
  // above 0.25. Once clock is assigned 0.5, clock*2 is written as 1, while the same text on an
  // earlier line stays as it was.
  const ModeCase cases[] = {
      {"clock alone is POV-Ray's",
       {{"scene.pov", "#declare X = sin(clock*6.28);\nbox { 0, 1 rotate y*360*clock translate <clock, 0, 0> }\n"}},
       0,
       "/*scene.pov:2*/\t#declare X = sin(clock*6.28);\n"
       "/*scene.pov:3*/\tbox { 0, 1 rotate y*360*clock translate <clock, 0, 0> }\n",
       0,
       "/*scene.pov:1*/\t#declare X= 0.0273982403 ;\n"
       "/*scene.pov:2*/\tbox { 0 , 1 rotate y * 360 * clock translate < 0.25 , 0 , 0 >}\n"},
      {"with a variable or a function of Kalvane's the group is Kalvane's",
       {{"scene.pov", "#eval K = 2\n#declare P = K*clock;\n#declare F = fact(3)*clock + sin(clock*6.28);\n"}},
       0, "/*scene.pov:3*/\t#declare P= 0.5 ;\n/*scene.pov:4*/\t#declare F= 1.5273982403 ;\n",
       0, "/*scene.pov:2*/\t#declare P= 0.5 ;\n/*scene.pov:3*/\t#declare F= 1.5273982403 ;\n"},
      {"Kalvane's directives read clock",
       {{"scene.pov",
         "#eval T = clock*10\n#if (clock > 0.2)\nsphere { T, 1 }\n#endif\n#eval N = 0\n#repeat\n#eval N = N + 1\n"
         "#until ((N*0.1) > clock)\ncone { N }\n"}},
       0, "/*scene.pov:4*/\tsphere { 2.5 ,1 }\n/*scene.pov:10*/\tcone { 3 }\n",
       0, "/*scene.pov:3*/\tsphere { 2.5 , 1 }\n/*scene.pov:9*/\tcone { 3 }\n"},
      {"#eval makes it Kalvane's for the rest of the pass",
       {{"scene.pov", "#declare A = clock*2;\n#eval clock = 0.5\n#declare B = clock*2;\nbox { clock }\n"}},
       0, "/*scene.pov:2*/\t#declare A = clock*2;\n/*scene.pov:4*/\t#declare B= 1 ;\n/*scene.pov:5*/\tbox { 0.5 }\n",
       0, "/*scene.pov:1*/\t#declare A= 0.5 ;\n/*scene.pov:3*/\t#declare B= 1 ;\n/*scene.pov:4*/\tbox { 0.5 }\n"},
      {"so does a bare = group of Kalvane's",
       {{"scene.pov", "#eval K = 4\n#declare A = clock*2;\nclock = 2/K\n#declare B = clock*2;\n"}},
       0, "/*scene.pov:3*/\t#declare A = clock*2;\n/*scene.pov:4*/\tclock= 0.5 \n/*scene.pov:5*/\t#declare B= 1 ;\n",
       0, "/*scene.pov:2*/\t#declare A= 0.5 ;\n/*scene.pov:3*/\tclock= 0.5 \n/*scene.pov:4*/\t#declare B= 1 ;\n"},
      {"a bare = group of clock alone is POV-Ray's text",
       {{"scene.pov", "clock = 0.5\n#declare B = clock*2;\n"}},
       0, "/*scene.pov:2*/\tclock = 0.5\n/*scene.pov:3*/\t#declare B = clock*2;\n",
       0, "/*scene.pov:1*/\tclock= 0.5 \n/*scene.pov:2*/\t#declare B= 1 ;\n"},
  };
  // Passing 0.25 is what makes ParseFiles create the render variables; without it clock would not
  // be set up as in a real pass.
  for (const ModeCase& c : cases) ExpectInModeAndOutside(c, true, 0.25);
}

}  // namespace

namespace {

// A #macro line is POV-Ray's in the mode, and warned of without it.
const char* const MacroLine = "#macro M() box {} #end\n";

TEST(Povray3Mode, SwitchedOnByVersionLinesAndTheLanguageVersion) {
  struct Case {
    const char* how;
    Files files;
    // Goes straight into the render options in place of the +MV option; the option itself is
    // tested in SwitchedOnByTheOption.
    double languageVersion;
    bool on;
  };
  const Case cases[] = {
      {"#version 3.7 in the scene", {{"scene.pov", std::string("#version 3.7;\n") + MacroLine}}, 2.0, true},
      {"#version 3.7 in an included file, for the rest of the pass",
       {{"scene.pov", std::string("#include \"v.inc\"\n") + MacroLine}, {"v.inc", "#version 3.7;\n"}}, 2.0, true},
      {"+MV3.7", {{"scene.pov", MacroLine}}, 3.7, true},
      {"#version 2.2", {{"scene.pov", std::string("#version 2.2;\n") + MacroLine}}, 2.0, false},
      {"+MV2.0", {{"scene.pov", MacroLine}}, 2.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Parse parse = ParseFiles(c.files, c.languageVersion);
    EXPECT_EQ(parse.result.exitCode, 0) << parse.result.output;
    // The tab and the line end around the text make sure that the whole line came through
    // unchanged, not merely a part of it.
    bool raw = parse.scenePov.find("\t#macro M() box {} #end\n") != std::string::npos;
    bool warned = parse.result.output.find("WARNING") != std::string::npos;
    EXPECT_EQ(raw, c.on) << parse.scenePov;
    // The warning is the counterpart of the raw line: exactly one of the two is expected in each
    // case, and the parse ends with 0 either way.
    EXPECT_EQ(warned, !c.on) << parse.result.output;
  }
}

// The option +MV3.7 on the command line switches the mode on from the start.
TEST(Povray3Mode, SwitchedOnByTheOption) {
  TempDir dir;
  WriteFile(dir.File("scene.pov"), MacroLine);
  ProgramRun run;
  // Runs the program itself, so the reading of the command line is tested too, which ParseFiles
  // passes over by setting the render options directly.
  run.arguments = {KalvanePath(), "+Iscene.pov", "+MV3.7"};
  run.dir = dir.Path();
  // COMSPEC names the command interpreter. /bin/true ends at once with success, so a command
  // started through it does nothing and POV-Ray need not be installed.
  run.environment = {{"COMSPEC", "/bin/true"}};
  ChildResult result = RunProgram(run);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(ReadFile(dir.File("$.POV")).find("\t#macro M() box {} #end\r\n"), std::string::npos);
  // The line ends on both sides require the option to stand on a line of its own in "$.DEF".
  EXPECT_NE(ReadFile(dir.File("$.DEF")).find("\r\n-MV3.7\r\n"), std::string::npos);
}

// A line whose parentheses do not close is warned of with its file and line, once each.
TEST(Povray3Mode, UngroupableLinesAreWarnedOf) {
  Parse parse = ParseFiles({{"scene.pov", "#version 3.7;\nM(1,\n  2,\n  3)\n"}});
  // The whole output is compared, so a repeated warning or any further message fails the test.
  EXPECT_EQ(parse.result.output,
            "\nParsing scene.pov..."
            "\nWARNING: scene.pov:2: the parentheses of this line do not close on it: it goes to POV-Ray as it stands"
            "\nWARNING: scene.pov:4: the parentheses of this line do not close on it: it goes to POV-Ray as it stands");
}

// POV-Ray's #if blocks are found by one scan of a file per pass: a second question about the file is
// answered from the first scan, even after the file has changed.
TEST(Povray3Mode, IfBlocksAreScannedOncePerFile) {
  TempDir dir;
  // The scans are kept in global state, so the child keeps the files and the reset of this test
  // away from the others.
  ChildResult result = RunInChild(
      [] {
        WriteFile("a.pov", "#if (1)\n#while (1)\n#if (2) #end\n#end\n#end\n#if (3)\n#endif\n#ifdef(X) // #end\n");
        // A copy, not a reference: the function returns its kept list, and comparing that list
        // with itself below would prove nothing. The reset further down also forgets the original.
        const std::vector<int32_t> first = PovrayIfLines("a.pov");
        // Each step has its own exit code, so the code reported by the test tells which one
        // failed.
        if (first != std::vector<int32_t>{1, 3}) ExitProgram(2);
        // The new text has no #if closed by #end, so a second scan would give an empty list and be
        // noticed.
        WriteFile("a.pov", "#if (1)\n#endif\n");
        if (PovrayIfLines("a.pov") != first) ExitProgram(3);
        ResetPovray3Mode();
        if (!PovrayIfLines("a.pov").empty()) ExitProgram(4);
      },
      dir.Path());
  EXPECT_EQ(result.exitCode, 0) << result.output;
}

// A scene of 200,000 lines whose POV-Ray #if blocks sit in a Kalvane loop that runs twice: without the
// kept scan every #if of every turn would read the whole file again.
TEST(Povray3Mode, LargeSceneWithManyIfBlocks) {
  // Header, blocks and footer make 3 + 3 * 66,665 + 2 = 200,000 lines. k is 0 in the first turn
  // and 1 in the second, and the loop ends when it reaches 2.
  std::string scene = "#version 3.7;\n#eval k = 0\n#repeat\n";
  // k is Kalvane's variable, yet the #if belongs to POV-Ray because #end closes it, so all three
  // lines are written in each turn, even while k is 0.
  for (int i = 0; i < 66665; ++i) scene += "#if (k)\n  box { 0, 1 }\n#end\n";
  scene += "#eval k = k + 1\n#until (k == 2)\n";
  // No time is measured. Without the kept scan the two turns would read the file 133,330 times,
  // which would show as a run that hardly ends.
  Parse parse = ParseFiles({{"scene.pov", scene}});
  EXPECT_EQ(parse.result.exitCode, 0) << parse.result.output;
  size_t lines = std::count(parse.scenePov.begin(), parse.scenePov.end(), '\n');
  // One #version line plus two turns of three lines for each block, 399,991 in all; #eval, #repeat
  // and #until write nothing.
  EXPECT_EQ(lines, 1u + 2u * 3u * 66665u);
}

}  // namespace
