// Tests of line evaluation: grouping, substitution, assignments, the rebuilt text and includes.
#include "lineeval/lineeval.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "expr/evaluator.h"
#include "expr/matherror.h"
#include "fastpath/evaluateline.h"
#include "reader/sourcereader.h"
#include "reader/outputwriter.h"
#include "tokenizer/tokenizer.h"
#include "testsupport/testsupport.h"
#include "textfile/textfile.h"
#include "vars/variablelist.h"

namespace {

class LineEval : public ::testing::Test {
 protected:
  void SetUp() override {
    theVariables.Reset();
    theVariables.AddVariable("r", 1.5);
  }
  void TearDown() override { theVariables.Reset(); }
};

std::optional<double> ValueOf(const char* name) {
  const CVariable* variable = theVariables.FindVariable(name);
  if (variable == nullptr) return std::nullopt;
  return variable->GetValue();
}

struct LineCase {
  std::string line;
  std::string rebuilt;
  bool result;
  std::optional<double> value;  // none: the place keeps its old content
};

TEST_F(LineEval, RebuildsLinesAndReportsOneEvaluatedGroup) {
  theVariables.AddVariable("third", 1.0 / 3.0);
  theVariables.AddVariable("two", 2);
  const double untouched = -123.0;
  const LineCase cases[] = {
      {"1+2", " 3 ", true, 3},
      {"sphere {<0, 1, 2>, r*2 }", "sphere {< 0 , 1 , 2 >, 3 }", false, 3},
      {"box", "box ", false, std::nullopt},
      {"   \t ", "", false, std::nullopt},
      {"", "", false, std::nullopt},
      {"1 2", " 1  2 ", false, 2},  // two groups: the place holds the second
      {"color red 1", "color red  1 ", true, 1},
      {"a;b", "a ;b ", false, std::nullopt},
      {"<1,2>,<3>", "< 1 , 2 >,< 3 >", false, 3},
      // Variables are replaced by their value text before evaluation.
      {"third*3", " 0.9999999999 ", true, 0.9999999999},
      {"(r==1.5)", " 1 ", true, 1},
      {"max(r, 2)", " 2 ", true, 2},
      // A group that does not evaluate gives back its tokens, names unchanged.
      {"r + q", "r + q ", false, std::nullopt},
      {"(q)", "( q ) ", false, std::nullopt},
      // Two words apart form two groups even when one holds operators.
      {"rotate r*2 translate two", "rotate  3 translate  2 ", false, 2},
      // Words of every first character, and calls that start like words.
      {"Box _b :c \\d \"e\" f2", "Box _b :c \\d \"e\" f2 ", false, std::nullopt},
      {"abs (-2)", " 2 ", true, 2},
      {"sqrt(4)+1", " 3 ", true, 3},
  };
  for (const auto& c : cases) {
    std::string text = c.line;
    double value = untouched;
    EXPECT_EQ(EvaluateLine(text, &value), c.result) << c.line;
    EXPECT_EQ(text, c.rebuilt) << c.line;
    EXPECT_DOUBLE_EQ(value, c.value.value_or(untouched)) << c.line;
  }
  EXPECT_EQ(theVariables.Size(), 6u);  // nothing was created
}

// Number literals are the most common groups; each must come out exactly as
// the evaluator reads it.
TEST_F(LineEval, LiteralsHaveTheEvaluatorsValue) {
  const char* literals[] = {"0",   "007",  "5.",  ".5",  "0.1", "2.675", "0.000000000000001", "123456789012345",
                            "999999999999999.", "1234567890123456", "9007199254740993", "3.141592653589793",
                            "0.30000000000000004", "1e+5", ".", "..5", "1.2.3", "1e5", "262143.9999999999",
                            "262144.0000000001", "262143.0000000001", "0.1234567891", "0.12345678901", "10.50",
                            "1.0", "00.5", "100", "100000.1234567891", "262144.5", "0.", "000"};
  std::vector<std::string> texts(std::begin(literals), std::end(literals));
  // Literals with up to 7 whole digits and up to 11 decimals, near the
  // places where the text could stop being its own value's text.
  std::mt19937 random(99);
  for (int i = 0; i < 20000; ++i) {
    std::string text = std::to_string(random() % (i % 2 ? 300000 : 10000000));
    if (random() % 4 != 0) {
      text += '.';
      for (unsigned decimals = 1 + random() % 11; decimals > 0; --decimals) text += static_cast<char>('0' + random() % 10);
    }
    texts.push_back(text);
  }
  for (const std::string& literal : texts) {
    std::string expression = literal;
    double expected = 0;
    const bool evaluates = EvaluateExpression(expression, expected) == StatusOk;
    std::string text = literal;
    double value = -1;
    EXPECT_EQ(EvaluateLine(text, &value), evaluates) << literal;
    if (evaluates) {
      EXPECT_EQ(text, std::string(" ").append(FormatNumber(expected)).append(" ")) << literal;
      EXPECT_EQ(value, expected) << literal;
    } else {
      EXPECT_EQ(text, std::string(literal) + " ") << literal;
    }
  }
}

TEST_F(LineEval, AssignsAtTheTopLevel) {
  struct AssignCase {
    std::string line;
    std::string rebuilt;
    bool result;
    const char* name;
    std::optional<double> value;  // of the variable afterwards; none: it does not exist
  };
  const AssignCase cases[] = {
      {"#declare Radius = 2*Pi", "#declare Radius= 6.2831854 ", true, "Radius", 6.2831854},
      {"x = 5", "x= 5 ", true, "x", 5},
      {"x == 7", "x== 7 ", true, "x", 7},  // "==" at the top level assigns
      {"x=-x", "x= -7 ", true, "x", -7},    // the old value is used on the right
      {"(x==5)", " 0 ", true, "x", -7},     // inside parentheses it compares
      {"r = r*2, s = 1", "r= 3 ,s= 1 ", false, "r", 3},
      {"y = q", "y = q ", false, "y", std::nullopt},  // no value, no variable
      {"y =", "y = ", false, "y", std::nullopt},
      // The prefix is kept even when the equals sign is not followed by an expression.
      {"x = = 5", "x= 0 ", true, "x", -7},
  };
  for (const auto& c : cases) {
    std::string text = c.line;
    double value = 0;
    EXPECT_EQ(EvaluateLine(text, &value), c.result) << c.line;
    EXPECT_EQ(text, c.rebuilt) << c.line;
    EXPECT_EQ(ValueOf(c.name), c.value) << c.line;
  }
  EXPECT_EQ(ValueOf("s"), 1.0);
  // Assignments never create a second variable of a name.
  EXPECT_EQ(theVariables.Size(), 7u);
}

// Any text can name a variable: a literal or a keyword that names one is
// replaced like any other name.
TEST_F(LineEval, VariablesNamedLikeLiteralsOrKeywords) {
  theVariables.AddVariable("5", 2);
  theVariables.AddVariable("Box", 4);
  const LineCase cases[] = {
      {"5", " 2 ", true, 2},
      {"Box", " 4 ", true, 4},
      {"<5, Box, 6>", "< 2 , 4 , 6 >", false, 6},
  };
  for (const auto& c : cases) {
    std::string text = c.line;
    double value = -1;
    EXPECT_EQ(EvaluateLine(text, &value), c.result) << c.line;
    EXPECT_EQ(text, c.rebuilt) << c.line;
    EXPECT_EQ(value, c.value) << c.line;
  }
}

TEST_F(LineEval, AssignmentAfterKillCreatesTheVariableAtTheEnd) {
  ASSERT_TRUE(theVariables.KillVariable("Pi"));
  std::string text = "Pi = 3";
  EXPECT_TRUE(EvaluateLine(text, nullptr));
  std::vector<std::string> names;
  for (const auto& variable : theVariables) names.push_back(variable->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"Ln10", "R2D2", "r", "Pi"}));
  EXPECT_EQ(ValueOf("Pi"), 3.0);
}

TEST_F(LineEval, ChainedAssignmentIsFatal) {
  ChildResult result = RunInChild([] {
    std::string text = "a = b = 3";
    EvaluateLine(text, nullptr);
  });
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "\n\nAlloc twice for EQUAL\n\n");

  result = RunInChild([] {
    std::string text = "(a b)";  // the second group starts inside the parentheses
    EvaluateLine(text, nullptr);
  });
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "\n\nSyntax Error in nested parenthesis\n\n");
}

// Arithmetic that recurs from line to line gives the same text, value and
// status every time, and a math error is reported again on every line.
TEST_F(LineEval, RepeatedArithmeticIsEvaluatedAlike) {
  const char* lines[] = {"1+2*3", "r*2", "2^0.5", "3!", "2*-3", "1+", "1/0", "(-1)!", "x = 1+2*3"};
  for (const char* line : lines) {
    std::string first = line;
    double firstValue = -1;
    bool firstResult = EvaluateLine(first, &firstValue);
    ExprStatus firstStatus = exprStatus;
    for (int turn = 0; turn < 2; ++turn) {
      std::string again = line;
      double value = -1;
      EXPECT_EQ(EvaluateLine(again, &value), firstResult) << line;
      EXPECT_EQ(again, first) << line;
      EXPECT_EQ(value, firstValue) << line;
      EXPECT_EQ(exprStatus, firstStatus) << line;
    }
  }

  ChildResult result = RunInChild([] {
    for (int line = 1; line <= 2; ++line) {
      errorContext.lineNumber = line;
      MathErrorFlag = 0;
      std::string text = "box 10^400";
      EvaluateLine(text, nullptr);
      printf(" [%s]", text.c_str());
    }
  });
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.output.find(":1,"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find(":2,"), std::string::npos) << result.output;
}

TEST_F(LineEval, LineAndGroupEntriesMatchTheLine) {
  std::string text = "#declare Radius = 2*Pi";
  EXPECT_TRUE(EvaluateLineByTokens(text, nullptr));
  EXPECT_EQ(text, "#declare Radius= 6.2831854 ");

  std::string piece;
  double value = 0;
  const std::string_view group[] = {"z", "=", "r", "*", "4"};
  EXPECT_TRUE(EvaluateGroupViews(group, piece, &value));
  EXPECT_EQ(piece, "z= 6 ");
  EXPECT_EQ(value, 6);
  piece.clear();
  const std::string_view word[] = {"box"};
  EXPECT_FALSE(EvaluateGroupViews(word, piece, nullptr));
  EXPECT_EQ(piece, "box ");
}

TEST_F(LineEval, QuotedTokensAreIncludedOnlyWithTheFlag) {
  TempDir dir;
  // The included line is evaluated while the including line is still being worked on.
  WriteFile(dir.File("inc.txt"), "y = 2*3 + 1\r\nbox { <y, y*2, 3> }\r\n");
  ChildResult result = RunInChild(
      [] {
        if (!sceneOutput.Open("$.POV", ModeCreate)) return;
        struct Case {
          std::string line;
          bool include;
        };
        const Case cases[] = {
            {"#include \"inc.txt\"", true},
            {"#include \"inc.txt\"+r", true},  // the include leaves the rest of the group
            {"#include \"inc.txt\"", false},
            {"#include \"\"", true},  // two quotes only name no file
        };
        for (const auto& c : cases) {
          std::string text = c.line;
          bool good = EvaluateLine(text, nullptr, c.include ? IncludeLineRange : nullptr);
          printf("[%s] %d\n", text.c_str(), good);
        }
        printf("y=%s\n", FormatNumber(theVariables.FindVariable("y")->GetValue()).c_str());
        sceneOutput.Close();
      },
      dir.Path());
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output,
            "\nParsing inc.txt...[#include ] 0\n"  // a file read is not given back
            "\nParsing inc.txt...[#include  1.5 ] 1\n"
            "[#include \"inc.txt\" ] 0\n"
            "[#include \"\" ] 0\n"
            "y=7\n");
  const std::string scene = ReadFile(dir.File("$.POV"));
  EXPECT_NE(scene.find("\tbox {< 7 , 14 , 3 >}\r\n"), std::string::npos) << scene;
}

}  // namespace
