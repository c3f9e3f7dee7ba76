// Tests of the math errors: the handler's message and kinds, and the errors each operation reports.
#include "expr/matherror.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "diagnostics/diagnostics.h"
#include "expr/builtins.h"
#include "expr/evaluator.h"
#include "testsupport/testsupport.h"

namespace {

// Checks the math errors at three levels: the handler called directly, RaiseMathError without a
// source position, and whole expressions run through EvaluateExpression. Each case runs in a child
// whose printed output is compared exactly, so a missing, extra or reordered message fails the
// test. The children also print MathErrorFlag, status or value after the message, which ties the
// text to the state that the error leaves behind.
TEST(MathErrorTest, HandlerPrintsTheMessageAndSetsTheFlag) {
  struct Kind {
    int16_t kind;
    const char* text;
  };
  // The last two rows lie just outside the range 1 to 6 on either side and must reach the default
  // text.
  const Kind kinds[] = {
      {MathDomain, "Argument domain error"},       {MathSingularity, "Argument singularity"},
      {MathOverflow, "Overflow range error"},      {MathUnderflow, "Underflow range error"},
      {MathTotalLoss, "Total loss of significance"}, {MathPartialLoss, "Partial loss of significance"},
      {0, "Unknown Math error (!)"},               {7, "Unknown Math error (!)"},
  };
  for (const Kind& kind : kinds) {
    ChildResult result = RunInChild([&] {
      errorContext.fileName = "scene.pov";
      errorContext.lineNumber = 12;
      MathError error;
      error.kind = kind.kind;
      error.functionName = "sqrt";
      error.arg1 = -1.5;
      // A result other than 0, so that the 0 printed below proves that the handler overwrote it.
      error.result = 7.0;
      printf("[%d]", MathErrorFlag);
      int16_t handled = MathErrorHandler(error);
      printf("[%d %g %d]", handled, error.result, MathErrorFlag);
    });
    // The bracket follows the text directly because the handler ends its message without a line
    // feed. "[1 0 1]" is the return value, the zeroed result and the flag.
    EXPECT_EQ(result.output, std::string("[0]\nMath error in scene.pov:12, function sqrt (-1.5): ") + kind.text +
                                 "[1 0 1]");
  }
}

// With no position set, the null file name must come out as "(null)" and the line as 0.
TEST(MathErrorTest, BeforeTheFirstSourceFileTheFileIsNull) {
  ChildResult result = RunInChild([] { printf("[%g]", RaiseMathError(MathSingularity, "log", 0.0)); });
  EXPECT_EQ(result.output, "\nMath error in (null):0, function log (0): Argument singularity[0]");
}

// Each expression in a child: the message, then "|status|value".
TEST(MathErrorTest, OperationsReportTheirErrors) {
  struct Reported {
    const char* text;
    std::string messages;
    ExprStatus status;
    double value;
  };
  const std::string domain = "Argument domain error";
  const std::string pole = "Argument singularity";
  const std::string overflow = "Overflow range error";
  const std::string underflow = "Underflow range error";
  const std::string division = "function '/' op. (0): " + overflow;
  // A division by zero keeps its left operand and gives status 2. The sign in "6/-2" acts on an
  // inserted 0, so it is worked out as 6/0-2: the division reports, leaves 6, and 6-2 gives 4. In
  // "1/0+(1)" the group's pass puts the status back to 0. Negative exponents need parentheses for
  // the same reason: 10^-400 would be 10^0-400. The hyperbolic rows expect the argument in
  // radians, as converted before the call.
  const Reported cases[] = {
      {"1/0", division, 2, 1},
      {"6/-2", division, 2, 4},
      {"1/0+(1)", division, 0, 2},
      {"eval(1/0)", division, 0, 0},
      {"fact(70)", "function '!' fact (70): " + domain, 4, 0},
      {"fact(-1)", "function '!' fact (-1): " + domain, 4, 0},
      {"fact(2.5)", "function '!' fact (2.5): " + domain, 4, 0},
      {"70!+0", "function '!' fact (70): " + domain, 4, 0},
      {"sqrt(-4)", "function sqrt (-4): " + domain, 0, 0},
      {"sqrt(-4)+1", "function sqrt (-4): " + domain, 0, 1},
      {"log(0)", "function log (0): " + pole, 0, 0},
      {"log(-1)", "function log (-1): " + domain, 0, 0},
      {"log10(0)", "function log10 (0): " + pole, 0, 0},
      {"log10(-2)", "function log10 (-2): " + domain, 0, 0},
      {"exp(1000)", "function exp (1000): " + overflow, 0, 0},
      {"exp(-1000)", "function exp (-1000): " + underflow, 0, 0},
      {"acos(2)", "function acos (2): " + domain, 0, 0},
      {"asin(-1.5)", "function asin (-1.5): " + domain, 0, 0},
      {"atan2(0,0)", "function atan2 (0): " + domain, 0, 0},
      {"(-8)^0.5", "function pow (-8): " + domain, 0, 0},
      {"pow(-8,0.5)", "function pow (-8): " + domain, 0, 0},
      {"0^(-1)", "function pow (0): " + pole, 0, 0},
      {"pow(10,400)", "function pow (10): " + overflow, 0, 0},
      {"10^(-400)", "function pow (10): " + underflow, 0, 0},
      {"cosh(100000)", "function cosh (" + FormatNumber(100000 * DegToRad) + "): " + overflow, 0, 0},
      {"sinh(-100000)", "function sinh (" + FormatNumber(-100000 * DegToRad) + "): " + overflow, 0, 0},
      {"sin(1e+308*10)", "function sin (inf): " + domain, 0, 0},
      {"cos(1e+308*10)", "function cos (inf): " + domain, 0, 0},
      {"tan(0-1e+308*10)", "function tan (-inf): " + domain, 0, 0},
      {"hypot(1e+308,1.5e+308)", "function hypot (" + FormatNumber(1e308) + "): " + overflow, 0, 0},
      {"sqrt(-1)+log(0)", "function sqrt (-1): " + domain + "\nMath error in (null):0, function log (0): " + pole, 0,
       0},
  };
  for (const Reported& reported : cases) {
    ChildResult result = RunInChild([&] {
      // A copy for each case, since the evaluator takes a changeable string and rewrites
      // comparisons in it.
      std::string text = reported.text;
      double value = 0.0;
      ExprStatus status = EvaluateExpression(text, value);
      printf("|%d|%s|%d", status, FormatNumber(value).c_str(), MathErrorFlag);
    });
    // The prefix covers the first message only; a row with two errors spells out the second one's
    // prefix itself. The closing 1 is the flag, set even where the status is 0.
    EXPECT_EQ(result.output, "\nMath error in (null):0, " + reported.messages + "|" +
                                 std::to_string(reported.status) + "|" + FormatNumber(reported.value) + "|1");
  }
}

TEST(MathErrorTest, FailureFreeFunctionsReportNothing) {
  // Results that overflow or have no finite value pass silently here, while exp(-700) and
  // pow(2,-1000) are tiny but still representable, unlike the exp(-1000) reported above.
  const char* texts[] = {"fmod(7,0)", "ldexp(1,5000)", "vect(1e+300,1e+300,0)", "tan(90)", "atan(1e+308*10)",
                         "tanh(1e+308*10)", "exp(-700)", "pow(2,-1000)", "sin(1e+300)", "abs(-1)+sign(0)"};
  for (const char* text : texts) {
    ChildResult result = RunInChild([&] {
      std::string expression = text;
      double value = 0.0;
      EvaluateExpression(expression, value);
      printf("%d", MathErrorFlag);
    });
    // A lone "0" shows both that no message was printed and that the flag stayed clear.
    EXPECT_EQ(result.output, "0") << text;
  }
}

}  // namespace
