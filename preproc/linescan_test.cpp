// Tests of the one scan of a line: on random and adversarial lines it gives what the token list's evaluation gives.
#include "preproc/linescan.h"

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
#include "preproc/lineeval.h"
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

// Evaluates the lines in order in a child, from the same program state each
// time, and prints after each line what any later part could see of it: the
// rebuilt text, the result, the value, the status, the math error flag; at
// the end every variable. The child of the scan marks each line that the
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
    for (const std::string& line : lines) {
      std::string text = line;
      double value = -1.25;
      bool result;
      if (!scan) {
        result = EvaluateLineByTokens(text, &value);
      } else if (std::optional<bool> answer = ScanLine(text, &value)) {
        result = *answer;
        putchar('\1');
      } else {
        result = EvaluateLineByTokens(text, &value);
      }
      printf("\n<%s> %d %s %d %d", Shown(text).c_str(), result, FormatNumber(value).c_str(), exprStatus,
             MathErrorFlag);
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

// Sequences of random lines, so that assignments change the variables that
// later groups read; each sequence ends at its first fatal error.
TEST(LineScan, RandomLinesGiveWhatTheTokenListGives) {
  std::mt19937 random(20261224);
  int evaluated = 0;
  int answered = 0;
  for (int sequence = 0; sequence < 120; ++sequence) {
    std::vector<std::string> sequenceLines;
    for (int i = 0; i < 40; ++i) sequenceLines.push_back(RandomLine(random));
    // A scene's lines repeat: the cache answers the second time.
    for (int i = 0; i < 10; ++i) sequenceLines.push_back(sequenceLines[random() % sequenceLines.size()]);
    SCOPED_TRACE(sequence);
    answered += ExpectSameAsTokenList(sequenceLines, evaluated);
    if (HasFailure()) break;
  }
  // Most lines are the scan's own, or the comparison says little.
  EXPECT_GT(evaluated, 1500);
  EXPECT_GT(answered, evaluated / 2);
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
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(Shown(line));
    // Twice: the second time answers may come from the cache.
    int evaluated = 0;
    ExpectSameAsTokenList({line, line}, evaluated);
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

}  // namespace
