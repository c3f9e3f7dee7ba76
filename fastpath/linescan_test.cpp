// Tests of the one scan of a line: on random and adversarial lines it gives what the token list's evaluation gives.
#include "fastpath/linescan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "driver/programstate.h"
#include "expr/evaluator.h"
#include "expr/matherror.h"
#include "fastpath/evaluateline.h"
#include "lineeval/lineeval.h"
#include "povray3/povray3mode.h"
#include "testsupport/testsupport.h"
#include "vars/variablelist.h"

namespace {

// The line as printable text: bytes outside the printable range in hex.
std::string Shown(const std::string& text) {
  std::string shown;
  for (unsigned char c : text) {
    if (c >= 32 && c < 127) {
      shown += static_cast<char>(c);
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02x", c);
      shown += hex;
    }
  }
  return shown;
}

// Lines of RunLines that switch POV-Ray 3 mode on, and the mark of a line
// evaluated with no place for its value.
const std::string PovrayMode = "<POV-Ray 3 mode>";
const std::string Valueless = "\2";

// Evaluates the lines in order in a child, from the same program state each
// time, and prints after each line what any later part could see of it: the
// rebuilt text, the result, the value, the math error flag; at the end every
// variable. (The evaluator's status is not among them: every evaluation sets
// it anew before it reads it, and eval() reads only its own argument's.) The child of the scan marks each line that the
// scan answered itself with a byte 1 in front. A fatal error ends the child with its
// message, as it ends the program.
ChildResult RunLines(const std::vector<std::string>& lines, bool scan) {
  return RunInChild([&lines, scan] {
    ResetProgramState();
    theVariables.AddVariable("r", 1.5);
    theVariables.AddVariable("x", -2);
    theVariables.AddVariable("y", 0);
    theVariables.AddVariable("v1", 1e20);
    theVariables.AddVariable("7", 3);  // a name that looks like a number
    theVariables.AddVariable("clock", 0.25);  // POV-Ray's in POV-Ray 3 mode until assigned
    for (const std::string& line : lines) {
      if (line == PovrayMode) {
        povray3Mode = true;
        continue;
      }
      // A line marked so is evaluated as the reader evaluates scene lines,
      // with no place for the value.
      const bool valueless = !line.empty() && line[0] == Valueless[0];
      std::string text = valueless ? line.substr(1) : line;
      double value = -1.25;
      double* place = valueless ? nullptr : &value;
      bool result;
      if (povray3Mode) {
        // In POV-Ray 3 mode the fast path serves scene lines only, through
        // the entry, which adds the mode's rules around it: the entry is what
        // is compared there (and counted as answered).
        if (valueless) {
          result = scan ? EvaluateSceneLine(text) : EvaluateSceneLineByTokens(text);
        } else {
          result = scan ? EvaluateLine(text, place) : EvaluateLineByTokens(text, place);
        }
        if (scan) putchar('\1');
      } else if (!scan) {
        result = EvaluateLineByTokens(text, place);
      } else if (std::optional<bool> answer = ScanLine(text, place)) {
        result = *answer;
        putchar('\1');
      } else {
        result = EvaluateLineByTokens(text, place);
      }
      printf("\n<%s> %d %s %d", Shown(text).c_str(), result, FormatNumber(value).c_str(), MathErrorFlag);
    }
    for (const auto& variable : theVariables) {
      printf("%s=%s ", Shown(variable->GetName()).c_str(), FormatNumber(variable->GetValue()).c_str());
    }
  });
}

// Runs both ways and compares; gives how many lines the scan answered and
// adds to evaluated how many lines were evaluated before a fatal error.
int ExpectSameAsTokenList(const std::vector<std::string>& lines, int& evaluated) {
  ChildResult byTokens = RunLines(lines, false);
  ChildResult scanned = RunLines(lines, true);
  int answered = 0;
  for (size_t at = scanned.output.find('\1'); at != std::string::npos; at = scanned.output.find('\1', at)) {
    scanned.output.erase(at, 1);
    ++answered;
  }
  for (size_t at = byTokens.output.find("\n<"); at != std::string::npos; at = byTokens.output.find("\n<", at + 1)) {
    ++evaluated;
  }
  EXPECT_EQ(scanned.exitCode, byTokens.exitCode);
  EXPECT_EQ(scanned.output, byTokens.output);
  return answered;
}

// Pieces of scene lines: words, variables, literals of every kind, calls
// with and without effects, math errors, operators, comparisons and
// assignments, separators, blanks, other and high characters, NUL.
const char* const Pieces[] = {
    "sphere", "pigment", "rgb", "Pi", "R2D2", "r", "x", "y", "v1", "7", "Radius", "_n", ":a", "\\b", "a.b",
    "1", "0.5", "1.50", "007", "2.", ".5", ".", "1e5", "1.5e-3", "12345678901234567", "0", "262144.5", "3.14159265358979",
    "sin(r)", "max(x,2)", "rand(x)", "eval(1)", "sqrt(-1)", "1/0", "3!", "(-1)!", "2^0.5",
    "x = x+1 ", "r = r*2 ", "#declare y = r ",
    "+", "-", "*", "/", "^", "!", "=", "==", "!=", "<", ">", "<=", ">=",
    ",", "{", "}", "[", "]", "#", " ", " ", " ", "\t", "  ", "$", ";", "%", "\xe9", "",  // "": a NUL
};

std::string RandomLine(std::mt19937& random) {
  std::string line;
  int count = 1 + static_cast<int>(random() % 14);
  int open = 0;
  for (int i = 0; i < count; ++i) {
    unsigned roll = random() % 100;
    if (roll < 6) {
      line += '(';
      ++open;
    } else if (roll < 12 && open > 0) {
      line += ')';
      --open;
    } else if (roll == 12) {
      line += random() % 2 == 0 ? "\"" : "\"a b\"";  // quotes: not the scan's
    } else if (roll == 13 && random() % 8 == 0) {
      line += random() % 2 == 0 ? ")" : "(";  // unbalanced: a fatal error
    } else {
      const char* piece = Pieces[random() % std::size(Pieces)];
      // In parentheses a blank or another character splits the group, which
      // then ends the program: such lines are the adversarial test's.
      if (open > 0 && (*piece == '\0' || strchr(" \t$;%\xe9", *piece) != nullptr)) continue;
      line += *piece == '\0' ? std::string(1, '\0') : std::string(piece);
      for (const char* c = piece; *c != '\0'; ++c) open += *c == '(' ? 1 : *c == ')' ? -1 : 0;
    }
    if (open == 0 && random() % 3 == 0) line += ' ';  // a blank in parentheses is often fatal
  }
  line.append(static_cast<size_t>(open), ')');
  if (random() % 40 == 0) {  // as long as a source line can be
    while (line.size() < 511) line += line;
    line.resize(511);
  }
  return line;
}

// The line with each digit changed at random, and now and then one added
// to or taken from a run of digits.
std::string WithOtherDigits(const std::string& line, std::mt19937& random) {
  std::string changed;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c < '0' || c > '9') {
      changed += c;
      continue;
    }
    const unsigned roll = random() % 10;
    if (roll == 0 && i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9') continue;  // shorter run
    changed += static_cast<char>('0' + random() % 10);
    if (roll == 1) changed += static_cast<char>('0' + random() % 10);  // longer run
  }
  return changed;
}

// Sequences of random lines, so that assignments change the variables that
// later groups read; each sequence ends at its first fatal error.
TEST(LineScan, RandomLinesGiveWhatTheTokenListGives) {
  std::mt19937 random(20261224);
  int evaluated = 0;
  int answered = 0;
  for (int sequence = 0; sequence < 120; ++sequence) {
    std::vector<std::string> sequenceLines;
    for (int i = 0; i < 40; ++i) sequenceLines.push_back(RandomLine(random));
    // A scene's lines repeat: the cache answers the second time; and they
    // come again with other digits, in runs as long or not: the plan of the
    // line answers then.
    for (int i = 0; i < 10; ++i) sequenceLines.push_back(sequenceLines[random() % sequenceLines.size()]);
    // Half of them asking for no value, as scene lines do, several in a row.
    for (int i = 0; i < 6; ++i) {
      const std::string line = sequenceLines[random() % 40];
      const std::string mark = random() % 2 == 0 ? "" : Valueless;
      for (int again = 0; again < 4; ++again) sequenceLines.push_back(mark + WithOtherDigits(line, random));
    }
    SCOPED_TRACE(sequence);
    answered += ExpectSameAsTokenList(sequenceLines, evaluated);
    if (HasFailure()) break;
  }
  // Most lines are the scan's own, or the comparison says little.
  EXPECT_GT(evaluated, 1500);
  EXPECT_GT(answered, evaluated / 2);
}

// Pieces that POV-Ray 3 mode reads in its own way: strings whole, with
// escaped quotes and backslashes; negative values after other values; the
// names of #declare and #local; Kalvane's own functions.
const char* const ModePieces[] = {
    "\"a b\"", "\"a\\\"b r\"", "\"\\\\\"", "\"(\"", "\"#declare r=1;\"", "  -", " -r ", " x ", " -x",
    "#declare q = r*2;", "#local x = 1;", "fact(3)", "fmod(r,2)", "sin(30)", "pow(q,2)", "max(Foo,2)", "1/vlength(1)",
    "sin(clock*6.28)", " clock ", "r*clock", "clock = r/2 ",
};

// The same in POV-Ray 3 mode, on scene lines: the entry of scene lines with
// the fast path against the definition's scene lines.
TEST(LineScan, RandomSceneLinesInPovray3ModeGiveWhatTheDefinitionGives) {
  std::mt19937 random(20270102);
  int evaluated = 0;
  for (int sequence = 0; sequence < 60; ++sequence) {
    std::vector<std::string> sequenceLines = {PovrayMode};
    for (int i = 0; i < 40; ++i) {
      std::string line = RandomLine(random);
      for (int extra = static_cast<int>(random() % 3); extra > 0; --extra) {
        line.insert(random() % (line.size() + 1), ModePieces[random() % std::size(ModePieces)]);
      }
      sequenceLines.push_back(Valueless + line);
      for (int again = 0; again < 2; ++again) sequenceLines.push_back(Valueless + WithOtherDigits(line, random));
    }
    SCOPED_TRACE(sequence);
    ExpectSameAsTokenList(sequenceLines, evaluated);
    if (HasFailure()) break;
  }
  EXPECT_GT(evaluated, 1500);
}

// The tokenizer's edge cases and the lines where grouping surprises: each
// line in a sequence of its own, as many end with a fatal error.
TEST(LineScan, AdversarialLinesGiveWhatTheTokenListGives) {
  const std::vector<std::string> lines = {
      "", " ", "\t \t", "(", ")", "((1))", "(1)(2)", "() x", "(a b)", "(a $ b)", "(r) (x=1)", "a==b", "x == 5",
      "(x==5)", "x = 5", "x=y=3", "a = b = 3", "#declare Radius = 2*Pi", "Radius = Radius + 1", "1 2", "r*2 r*2",
      "1+2 r/2 x", "<1, 2>", ">,", "sphere { <0, 1, 2>, r*2 }", "1.5e-3", "1e", "1.5e+", "007", "7", "7 = 1", "7*2",
      "\"abc", "\"a(b\" )", "\"a b\"", "\"\"", "max(1,2)", "max(1,2,3)", "sin()", "rand()*0", "eval(1)", "1/0",
      "sqrt(-1) 1/0", "r/0 r/0", "3!", "(-1)!", "!", "+", "- -", "* 2", "2 *", "r!", std::string("a\0b", 3),
      std::string("\0(1)", 4), "a\xe9" "b", "$r$", "r;x", std::string(511, '('), std::string(255, '(') + std::string(255, ')'),
      std::string(511, '1'), std::string(300, ' ') + "r", std::string(2000, 'r'),
      // Shapes answered without the evaluator, and their neighbours that are not.
      "r", "x", "v1", "r-7", "7-r", "r/y", "r/0", "0/r", "x*2", "v1*2", "r*r", "1/3 2/3", "0.1+0.2", ".5*2.", "r^2",
      "r!", "r*2*2", "1234567890123456*2", "r - 2", "(r)*2", "r*(2)", std::string("r\0*\t2", 5), "7+7", "Pi*2 Pi",
      "r*-2", "r *- 2", "2-*r", "r * * 2", "r\t*\t2", "r*2r", "2r*r", "r*x", "x*r", "x*1", "1*x", "r*1234567 1234567*r",
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(Shown(line));
    // Twice: the second time answers may come from the cache. And as a
    // scene line in POV-Ray 3 mode.
    int evaluated = 0;
    ExpectSameAsTokenList({line, line}, evaluated);
    ExpectSameAsTokenList({PovrayMode, Valueless + line, Valueless + line}, evaluated);
  }
  for (const char* line : ModePieces) {
    SCOPED_TRACE(line);
    int evaluated = 0;
    ExpectSameAsTokenList({PovrayMode, Valueless + line, Valueless + line}, evaluated);
  }
}

// Answers kept for groups must follow the variables they read: values set
// by assignments, variables created after the group named none.
TEST(LineScan, KeptAnswersFollowTheVariablesTheyRead) {
  int evaluated = 0;
  ExpectSameAsTokenList({"r*2 x+1", "r = r+1", "r*2 x+1", "#declare x = x*3", "r*2 x+1", "q*2", "q = 4", "q*2",
                         "<q*2, r*2>", "y = 1/0", "r*2 1/0", "r*2", "v1*v1*v1*v1*r", "r = 0", "v1*v1*v1*v1*r",
                         "(r<x)", "x = 9", "(r<x)"},
                        evaluated);
  EXPECT_EQ(evaluated, 18);
}

// In POV-Ray 3 mode a group whose only variable is clock is POV-Ray's text until clock is assigned:
// what the plans, their renderings and the kept answers held for it then serves no longer.
TEST(LineScan, WhatWasKeptForPovraysClockGoesWhenKalvaneAssignsIt) {
  for (const char* assignment : {"clock = 0.5", "\2" "clock = r/3"}) {
    SCOPED_TRACE(assignment);
    int evaluated = 0;
    ExpectSameAsTokenList({PovrayMode, "\2" "<1, sin(clock*6.28), r>", "\2" "<2, sin(clock*6.28), r>",
                           "\2" "<3, sin(clock*6.28), r>", "\2" "<clock*2, r>", "\2" "<clock*2, r>", assignment,
                           "\2" "<4, sin(clock*6.28), r>", "\2" "<5, sin(clock*6.28), r>", "\2" "<clock*2, r>"},
                          evaluated);
  }
}

// The plan a line leaves serves the lines that differ from it only in
// their digits: what each group stands for still follows the variables and
// the words that become variables; lines of more shapes than plans are kept
// take the slots of others.
TEST(LineScan, PlansFollowTheLinesTheyServe) {
  std::vector<std::string> lines = {
      "sphere { <1, r*2, 1+2*3>, r/2 pigment { rgb <0.5, 0.25, 1> } }",
      "sphere { <2, r*2, 1+2*3>, r/2 pigment { rgb <0.5, 0.25, 1> } }",
      "sphere { <33, r*2, 1+2*3>, r/2 pigment { rgb <0.5, 0.25, 1> } }",
      "sphere { <7, r*2, 1+2*3>, r/2 pigment { rgb <0.5, 0.25, 1> } }",  // 7 names a variable
      "sphere { <4, r*3, 1+2*3>, r/2 pigment { rgb <0.5, 0.25, 1> } }",
      "sphere { <5, r*3, 1+2*3>, r/2 pigment { rgb <1.50, 007, 1> } }",
      // After an assignment the next line takes the token list: the one after it the plan.
      "r = r+1",
      "sphere { <6, r*3, 1+2*3>, r/2 pigment { rgb <0.5, 0.25, 1> } }",
      "sphere { <7, r*3, 1+2*3>, r/2 pigment { rgb <0.5, 0.25, 1> } }",
      "pigment = 4",  // a word of the plan becomes a variable
      "sphere { <8, r*3, 1+2*3>, r/2 pigment { rgb <0.5, 0.25, 1> } }",
      "sphere { <8, r*3, 1+2*3>, r/2 pigment { rgb <0.5, 0.25, 1> } }",
      // Digits where the line before had none, and none where it had them.
      "r r", "r1r", "r r", "1 r", "r 1", "11 r", "r 11", "<5>", "<>", "<5>",
      // A group answered from the answers its variable keeps, not from the
      // kept group answers (its blanks differ), whose variable then changes.
      "r*2", "a 1 r *2", "a 2 r *2", "a 3 r *2", "r = r+1", "1", "a 4 r *2", "a 5 r *2",
      // A line between of other runs of digits that gets no plan.
      "1111", "x = 11", "1", "2222",
      // A value first found for a line that asked for none.
      "\2" "1 r*5", "\2" "2 r*5", "3 r*5", "4 r*5",
      // A group that POV-Ray 3 mode gives back as it stands.
      "1, *r, 1", "2, *r, 2", "3, *r, 3", "4, *r, 4", "5, *r, 5", PovrayMode, "6, *r, 6", "7, *r, 7",
      "sphere { <9, r*3, 1+2*3>, r/2 pigment { rgb <0.5, 0.25, 1> } }",
      "sphere { <9, r*3, 1+2*3>, r/2 pigment { rgb <0.5, 0.25, 1> } }",
      "a1 b22 c333 1",
      "a2 b33 c444 2",
      "a2 = 5",
      "a2 b33 c444 3",
      "x*2 y*2 x+y",
      "x*3 y*3 x+y",
      "x = 1/0",
      "x*3 y*3 x+y",
      "x*3 y*3 x+y",
      "(r<7) (x<8)",
      "(r<9) (x<1)",
  };
  // Lines of as many shapes as the plans kept, and more, and the first again.
  for (int i = 0; i < 300; ++i) lines.push_back(std::string(static_cast<size_t>(i % 150 + 1), 'w') + " 1 r*2");
  lines.push_back(lines[0]);
  lines.push_back(lines[1]);
  // All of them again as scene lines, which ask for no value.
  std::vector<std::string> sceneLines;
  for (const std::string& line : lines) sceneLines.push_back(line == PovrayMode ? line : Valueless + line);
  for (const auto* sequence : {&lines, &sceneLines}) {
    int evaluated = 0;
    EXPECT_EQ(ExpectSameAsTokenList(*sequence, evaluated), static_cast<int>(sequence->size()) - 1);
    EXPECT_EQ(evaluated, static_cast<int>(sequence->size()) - 1);
  }
}

// A scene line that differs from the one before only in its digits copies
// that line's rebuilt text but for the groups whose text or variables
// changed: their pieces may grow or shrink, their counts and statuses
// change the line's.
TEST(LineScan, RenderingsFollowTheLinesTheyServe) {
  const std::vector<std::string> lines = {
      "x1 = 12345", "1",
      // The answer of "1+" kept from the token list's evaluation, status 7.
      "<1+> <x1>", "<1+> <x1>", "<1+> <x1>", "<1+> <x1>", "<1+> <x2>", "<1+> <x1>",
      // Pieces that grow and shrink, with groups behind them.
      "<x1> <r*2> <9>", "<x2> <r*2> <8>", "<x1> <r*2> <7>", "<x2> <r*2> <6>", "<x2> <r*2> <5>",
      // Two groups answered anew, the first as long as before, the second not.
      "<1> <r*2> <x2>", "<2> <r*2> <x1>", "<3> <r*2> <x2>", "<4> <r*2> <x1>",
      // How many groups evaluated: one, then none.
      "<x1> <y2>", "<x1> <y2>", "<x2> <y2>", "<x1> <y2>",
      // A group that reads no variable, then one, whose value then changes.
      "<x2> <y2>", "<x2> <y22>", "<x1> <y22>", "x1 = 99", "1", "<x1> <y22>", "<x1> <y33>",
  };
  std::vector<std::string> sceneLines;
  for (const std::string& line : lines) sceneLines.push_back(Valueless + line);
  int evaluated = 0;
  ExpectSameAsTokenList(sceneLines, evaluated);
  EXPECT_EQ(evaluated, static_cast<int>(lines.size()));
}

// Lines of several shapes in turns, as a loop body's are, each after an
// assignment now and then: each follows its own plan and rendering.
TEST(LineScan, LinesInTurnsFollowTheirOwnPlans) {
  std::vector<std::string> lines = {"x1 = 5", "1"};
  for (int turn = 0; turn < 6; ++turn) {
    const std::string digit(1, static_cast<char>('1' + turn % 3));
    lines.push_back("x1 = x1 + " + digit);
    lines.push_back("sphere { <x1, r*2, " + digit + ">, x" + digit + " }");
    lines.push_back("box { <x1, 0, 0>, <x1+1, r, " + digit + "> }");
    lines.push_back("q" + digit + " 1/" + digit + " x1");
  }
  std::vector<std::string> sceneLines;
  for (const std::string& line : lines) sceneLines.push_back(Valueless + line);
  for (const auto* sequence : {&lines, &sceneLines}) {
    int evaluated = 0;
    ExpectSameAsTokenList(*sequence, evaluated);
    EXPECT_EQ(evaluated, static_cast<int>(sequence->size()));
  }
}

// Keys of one hash, and so of one set of slots, that differ in their size or
// in bytes that each way of comparing reads: each gets its own answer.
TEST(LineScan, KeptAnswersAreThoseOfTheirOwnKey) {
  const std::vector<std::string> pairs[] = {
      {"r*288883", "r*532435"},
      {"r*34373", "r*438332"},
      {"r+1+1+1+407342", "r+1+1+1+862018"},
      {"r+1+1+1+1+1+1+539599", "r+1+1+1+1+1+1+722382"},
      {"128102+1+1+1+1+1+1+1+1+r", "202557+1+1+1+1+1+1+1+1+r"},
  };
  for (const std::vector<std::string>& pair : pairs) {
    SCOPED_TRACE(pair[0]);
    int evaluated = 0;
    ExpectSameAsTokenList({pair[0], pair[1], pair[0], pair[1], "r = 2", pair[1], pair[0]}, evaluated);
  }
}

// A variable keeps the answers of operations of it with a literal, which
// other spellings of the same operation (blanks) find: they follow its value,
// and the operator, the side and the literal each tell them apart.
TEST(LineScan, AnswersKeptWithAVariableFollowItsValue) {
  int evaluated = 0;
  ExpectSameAsTokenList({"r*2", "r *2", "r = 3", "r* 2", "r * 2", "2*r", "r-1", "1-r", "1 - r", "r- 1", "r/2",
                         "r / 2", "r/20", "r / 20", "r/0.5", "r/.5", "r/123456", "r /1234567", "r+7", "r + 7",
                         "#declare r = r/3", "r*2 r /2 r* 2", "x*2", "x *2", "r = 1e20", "r*2", "r * 2", "r = 0.1",
                         "r/3", "r / 3", "r = 5", "r*1234567", "1234567 * r", "r*2", "r*1234567"},
                        evaluated);
}

// A plan remembers a line in buffers of a fixed size: lines that mask as
// a plan's key but are longer than those buffers (long runs of digits mask
// into one byte each), and lines whose copied text with the blanks behind
// its words is longer than the line, are each served as the token list
// serves them. Each case is a loop body, run for enough turns that the
// plans and renderings serve.
TEST(LineScan, LinesLongerThanAPlanHoldsGiveWhatTheTokenListGives) {
  std::string words;  // words behind separators: each gains a blank in the copied text
  for (int i = 0; i < 30; ++i) words += i == 0 ? "aaaaa" : ",aaaaa";
  const std::vector<std::vector<std::string>> bodies = {
      // A body of two lines alike but for their digits, one longer than a plan's line.
      {"polygon { 1873, <(1e!=55571) , White*Size , (p4)>, <w, p1-8, p678 + 007>, <p29188*p2861, 498770 * 3, "
       "p3-p3>, <(4e)*-__,((w)) +- 154.21,__-10>, <8875 , p0 * 15 , 27.331>, <p9+49.045 , r , p4 * 9>, "
       "<x, 352167, p8> }",
       "polygon { 5, <(1e!=100) , White*Size , (p4)>, <w, p1-8, p0 + 007>, <p2*p3, 7 * 3, p3-p3>, "
       "<(1e)*-__,((w)) +- 2.50,__-10>, <7 , p0 * 15 , 27.358>, <p0+49.907 , r , p4 * 5>, <x, 8, p2> }"},
      // A short line, then one that masks alike with runs of digits far longer than the line buffer.
      {"sphere { <1*2, 1+1, 3.5> , 1 }",
       "sphere { <" + std::string(300, '7') + "*2, " + std::string(200, '3') + "+1, 3.5> , 4 }"},
      {words, words},
  };
  for (const std::vector<std::string>& body : bodies) {
    SCOPED_TRACE(body.front().substr(0, 40));
    std::vector<std::string> lines = {"k = 0"};
    for (int turn = 0; turn < 8; ++turn) {
      for (const std::string& line : body) lines.push_back(Valueless + line);
      for (const std::string& line : body) lines.push_back(line);
      lines.push_back("k = k + 1");
      lines.push_back("(k>=8)");
    }
    int evaluated = 0;
    ExpectSameAsTokenList(lines, evaluated);
  }
}

// Loop bodies of random lines, each line followed by others alike but for
// their digits, with runs of digits as long, shorter or longer, and now and
// then as long as a source line can be; run for enough turns that the plans
// of the lines and their renderings serve, an assignment between turns.
TEST(LineScan, LoopBodiesOfLinesAlikeButForTheirDigitsGiveWhatTheTokenListGives) {
  std::mt19937 random(20270102);
  int evaluated = 0;
  for (int sequence = 0; sequence < 60; ++sequence) {
    std::vector<std::string> body;
    const int shapes = 1 + static_cast<int>(random() % 3);
    for (int s = 0; s < shapes; ++s) {
      std::string line = RandomLine(random);
      // A run of digits at the end, short in some lines and long in others:
      // lines that mask alike, some longer than a plan's line.
      const bool tail = random() % 2 == 0;
      const int alike = 2 + static_cast<int>(random() % 3);
      for (int a = 0; a < alike; ++a) {
        const size_t run = random() % 2 == 0 ? 1 + random() % 3 : 150 + random() % 300;
        body.push_back(tail ? line + " 1" + std::string(run, '7') : line);
        line = WithOtherDigits(line, random);
      }
    }
    const std::string mark = random() % 2 == 0 ? "" : Valueless;
    std::vector<std::string> lines = {"k = 0"};
    for (int turn = 0; turn < 6; ++turn) {
      for (const std::string& line : body) lines.push_back(mark + line);
      lines.push_back("k = k + 1");
    }
    SCOPED_TRACE(sequence);
    ExpectSameAsTokenList(lines, evaluated);
    if (HasFailure()) break;
  }
  EXPECT_GT(evaluated, 1500);
}

}  // namespace
