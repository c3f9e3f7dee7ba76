// Tests of the expression evaluator: precedence, signs, comparisons, numbers, statuses, calls and their limits.
#include "expr/evaluator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "testsupport/testsupport.h"

namespace {

struct Case {
  const char* text;
  double value;
  ExprStatus status;
};

void ExpectCases(const Case* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    std::string text = cases[i].text;
    double value = -12345.0;
    ExprStatus status = EvaluateExpression(text, value);
    EXPECT_EQ(status, cases[i].status) << "text: " << cases[i].text;
    EXPECT_DOUBLE_EQ(value, cases[i].value) << "text: " << cases[i].text;
  }
}

TEST(EvaluatorTest, PrecedenceAndLeftAssociativity) {
  const Case cases[] = {
      {"3+4*2", 11, 0},  {"(3+4)*2", 14, 0}, {"2^3^2", 64, 0},  {"8/2/2", 2, 0},     {"10-4-3", 3, 0},
      {"2*3^2", 18, 0},  {"-2^2", -4, 0},    {"1+2==3", 1, 0},  {"(1+2)==3", 1, 0},  {"2*3<7", 2, 0},
      {"1<2<3", 1, 0},   {"3<2<1", 1, 0},    {"3>=3", 1, 0},    {"5!=3", 1, 0},      {"2<1", 0, 0},
      {"2<=2", 1, 0},    {"3>2", 1, 0},      {"2==2", 1, 0},    {"2!=2", 0, 0},      {"1>=2", 0, 0},
      {"1 + 2 * 3", 7, 0},
      // Six operands and five operators, one per precedence level: the fullest well-formed stacks.
      {"1+2*3^4!5<6", 7, 0},
  };
  ExpectCases(cases, std::size(cases));
}

TEST(EvaluatorTest, SignsActOnAnInsertedZero) {
  const Case cases[] = {
      {"(-3)", -3, 0},  {"+5", 5, 0},     {"1+-2", -1, 0},   {"2*-3", -3, 0},  {"2^-1", 0, 0},
      {"2*(-3)", -6, 0}, {"--2", -2, 0},  {"5!+1", 121, 0},  {"5!-1", 119, 0}, {"5!+0", 120, 0},
      {"4!-1", 23, 0},
      // Any other operator in a sign's place is misplaced, and the evaluation goes on.
      {"*2", 0, 7},     {"5!*2", 240, 7}, {"2**3", 0, 7},
  };
  ExpectCases(cases, std::size(cases));
}

TEST(EvaluatorTest, Numbers) {
  const Case cases[] = {
      {"1e+3", 1000, 0}, {"1E-2", 0.01, 0}, {".5", 0.5, 0}, {"5.", 5, 0},     {"3E-2", 0.03, 0},
      {"1.5e+2", 150, 0}, {"007", 7, 0},    {" 2 ", 2, 0},  {"\t3\t", 3, 0},
      // The conversion takes the longest well-formed prefix.
      {".", 0, 0},       {"..5", 0, 0},     {".e+5", 0, 0}, {".5.", 0.5, 0},
  };
  ExpectCases(cases, std::size(cases));
}

// Every number is read as the C library's strtod reads it, to the last bit:
// short and long digit strings, leading zeros, points, exponents far and near.
TEST(EvaluatorTest, NumbersReadExactlyAsTheLibraryReadsThem) {
  std::mt19937_64 random(777);
  auto digitsOf = [&](size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += static_cast<char>('0' + random() % 10);
    return text;
  };
  for (int i = 0; i < 200000; ++i) {
    std::string text(random() % 3, '0');
    text += digitsOf(random() % 18);
    if (random() % 2) {
      text += '.';
      text += digitsOf(random() % 18);
    }
    if (text.empty()) text.push_back('0');
    if (random() % 3 == 0) {
      text += random() % 2 ? 'e' : 'E';
      text += random() % 2 ? '+' : '-';
      text += digitsOf(1 + random() % 3);
    }
    std::string evaluated = text;
    double value = -1.0;
    ASSERT_EQ(EvaluateExpression(evaluated, value), 0) << text;
    double expected = std::strtod(text.c_str(), nullptr);
    ASSERT_EQ(memcmp(&value, &expected, sizeof value), 0) << text << " " << value << " " << expected;
  }
}

TEST(EvaluatorTest, TextsThatAreNoExpression) {
  const Case cases[] = {
      {"1e3", 0, -1},      {"1e", 0, -1},      {"1e+", 0, -1},       {"2(", 0, -1},        {"2x", 0, -1},
      {"2,", 0, -1},       {"1.2.3", 0, -1},   {"sin (30)", 0, -1},  {"Sin(30)", 0, -1},   {"x", 0, -1},
      {"1=2", 0, -1},      {"abs(1", 0, -1},   {"abs(1)2", 0, -1},   {"abs(1)(2)", 0, -1}, {"a_b(1)", 0, -1},
      {"$", 0, -1},        {"1+x", 0, -1},
      // The bad group stops its own pass; the enclosing one goes on after the bad token.
      {"(1)+(x)", 1, -1},  {"(x)+(1)", 0, -1},
      {"foo(1)", 0, 5},    {"si(1)", 0, 5},    {"sine(1)", 0, 5},    {"foo(x)+1", 1, 5},
  };
  ExpectCases(cases, std::size(cases));
}

TEST(EvaluatorTest, EveryPassStartsWithStatusZero) {
  const Case cases[] = {
      {"*(2)", 0, 0},    // the group's pass replaces the status 7 of "*"
      {"*2+(1)", 1, 0},
      {"(x)", 0, -1},
      {"1+(2)x", 0, -1},  // a bad token after the group still stops the pass
      {"foo(1)+(2)", 2, 0},
  };
  ExpectCases(cases, std::size(cases));
}

TEST(EvaluatorTest, ParenthesesAndLooseOperands) {
  const Case cases[] = {
      {"1+2)*5", 3, 0}, {"(1+2", 3, 0},  {"((2))", 2, 0},     {"1 2", 2, 0},  {"(2)(3)", 3, 0},
      {"1+2 3", 5, 0},  // the loose 2 becomes the left operand of "+"
      {"(1)(2)(3)(4)(5)(6)", 6, 0},
      // Empty texts and groups: status 0, value 0.
      {"", 0, 0},       {"()", 0, 0},    {"( )", 0, 0},       {"()+1", 1, 0},
  };
  ExpectCases(cases, std::size(cases));
}

// An operator without a right operand is dropped with status 7; more
// operands side by side than the stack holds make the text no expression.
TEST(EvaluatorTest, StacksAreNeverOverrun) {
  const Case cases[] = {
      {"1+", 1, 7},
      {"(2*)", 2, 7},
      {"5!", 5, 7},
      {"2^", 2, 7},
      {"1<", 1, 7},
      {"(2*)+1", 3, 7},
      {"(2*)+(1)", 3, 0},
      {"(1)(2)(3)(4)(5)(6)(7)", 0, -1},
      {"1 2 3 4 5 6 7", 0, -1},
      {"1 2 3 4 5 6*-1", 0, -1},  // the inserted 0 is a seventh operand
      {"((1)(2)(3)(4)(5)(6)(7))+1", 0, -1},
  };
  ExpectCases(cases, std::size(cases));
}

TEST(EvaluatorTest, DeepNestingEndsWithStatusMinusOne) {
  const int deep = 10000;
  std::string parentheses = std::string(deep, '(') + "1" + std::string(deep, ')');
  std::string calls;
  for (int i = 0; i < deep; ++i) calls += "abs(";
  calls += "-1" + std::string(deep, ')');
  std::string unclosed = std::string(deep, '(') + "1";
  for (std::string text : {parentheses, calls, unclosed, "eval(" + parentheses + ")"}) {
    double value = -1.0;
    EXPECT_EQ(EvaluateExpression(text, value), -1);
    EXPECT_EQ(value, 0.0);
  }

  std::string nested = std::string(500, '(') + "2" + std::string(500, ')') + "+1";
  double value = 0.0;
  EXPECT_EQ(EvaluateExpression(nested, value), 0);
  EXPECT_EQ(value, 3.0);
}

TEST(EvaluatorTest, ComparisonsAreRewrittenInPlace) {
  struct Rewrite {
    const char* text;
    std::string after;
  };
  const Rewrite rewrites[] = {
      {"1==1", "1\xFF 1"},  {"1!=2", "1\xFE 2"}, {"1<=2", "1\xFC 2"}, {"1>=2", "1\xFA 2"},
      {"1<2>3", "1\xFD" "2\xFB" "3"}, {"a=<b", "a=\xFD" "b"}, {"x=1", "x=1"}, {"1<==2", "1\xFC =2"},
  };
  for (const Rewrite& rewrite : rewrites) {
    std::string text = rewrite.text;
    double value = 0.0;
    EvaluateExpression(text, value);
    EXPECT_EQ(text, rewrite.after) << rewrite.text;
  }
}

TEST(EvaluatorTest, CallArguments) {
  const Case cases[] = {
      {"max(1,2)+min(3,4)", 5, 0},
      {"max(max(1,5),3)", 5, 0},      // a comma inside inner parentheses does not split
      {"vect(1,2,3,4)", 4.58257569495584, 0},  // the fourth argument replaces the third
      {"abs(-2,)", 2, 0},             // a trailing empty argument is absent
      {"max(1, )", 1, 0},             // a blank one is present and empty
      {"abs( -2 )", 2, 0},
      {"abs((1))", 1, 0},
      {"abs(1) +1", 2, 0},
      {"max(1,2)*2", 4, 0},
      {"abs(x)", 0, -1},               // the status of the last argument's pass
      {"max(x,1)", 1, 0},
  };
  ExpectCases(cases, std::size(cases));
}

TEST(EvaluatorTest, WrongArgumentsAreFatal) {
  struct Fatal {
    const char* text;
    const char* message;
  };
  const Fatal cases[] = {
      {"max(1)", "max: Bad number of parameters, 2 wanted"},
      {"time(1)", "time: Bad number of parameters, 0 wanted"},
      {"abs()", "abs: Bad number of parameters, 1 wanted"},
      {"abs(,)", "abs: Bad number of parameters, 1 wanted"},
      {"max(1,2,3)", "max: Bad number of parameters, 2 wanted"},
      {"beep( )", "beep: Bad number of parameters, 0 wanted"},
      {"max(,2)", "max: Incorrect parameters syntax"},
      {"vect(1,,3)", "vect: Incorrect parameters syntax"},
      {"1+(2*max(,getch()))", "max: Incorrect parameters syntax"},
  };
  for (const Fatal& fatal : cases) {
    ChildResult result = RunInChild([&] {
      std::string text = fatal.text;
      double value = 0.0;
      EvaluateExpression(text, value);
    });
    EXPECT_EQ(result.exitCode, 1) << fatal.text;
    EXPECT_EQ(result.output, std::string("\n\n") + fatal.message + "\n\n") << fatal.text;
  }
}

}  // namespace
