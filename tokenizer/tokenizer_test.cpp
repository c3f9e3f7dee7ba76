// Tests of the line tokenizer: token boundaries, character classes and the parenthesis errors.
#include "tokenizer/tokenizer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "testsupport/testsupport.h"

namespace {

// The character rule as it reads, one character at a time, that the scan
// of views is held against: a character of another class than the token's,
// and every parenthesis, completes the token before it (even an empty one);
// the last token is appended even when empty, after the parentheses are
// checked.
void Tokenize(const std::string& text, std::vector<std::string>& tokens) {
  TokenizerState state;
  std::string token;
  int16_t tokenClass = 0;
  for (char ch : text) {
    const int16_t b = state.Classify(ch);
    if (tokenClass == 0) tokenClass = b;
    if (b != tokenClass || b == ClassParenthesis) {
      tokens.push_back(token);
      token.clear();
      tokenClass = b;
    }
    token += ch;
  }
  if (state.parenDepth != 0) {
    ReportError("Missing %d %c parenthesis in math expression", std::abs(state.parenDepth),
                state.parenDepth > 0 ? ')' : '(');
  }
  tokens.push_back(token);
}

std::string Join(const std::vector<std::string>& tokens) {
  std::string joined;
  for (size_t i = 0; i < tokens.size(); ++i) joined += (i == 0 ? "" : "|") + tokens[i];
  return joined;
}

std::string JoinViews(const std::vector<std::string_view>& tokens) {
  return Join(std::vector<std::string>(tokens.begin(), tokens.end()));
}

struct TokenCase {
  std::string text;
  std::string tokens;  // joined by '|'
};

TEST(Tokenizer, CutsTextsIntoTokens) {
  const TokenCase cases[] = {
      {"x = 3*y", "x| |=| |3|*|y"},
      {"max(a,b)", "max|(|a|,|b|)"},  // the comma inside parentheses is an operator
      {"((1))", "|(|(|1|)|)"},       // a leading parenthesis completes an empty token
      {"<1, 2>", "<|1|,| |2|>"},
      {"a==b", "a|==|b"},
      {"(x==5)", "|(|x|==|5|)"},
      {"1.5e-3", "1.5e|-|3"},
      {">,", ">,"},
      {"", ""},
      {"   \t", "   \t"},
      {"\"two words\"", "\"two| |words\""},         // the blank still separates inside quotes
      {"\"a,b=(c)+d\" e", "\"a,b=(c)+d\"| |e"},    // punctuation inside quotes is word
      {"\"a;b$\"", "\"a|;|b|$|\""},                  // other characters stay other in quotes
      {"a;$b", "a|;$|b"},
      {"x\xe9\xff" "y", "x|\xe9\xff|y"},
      {"f(a=1,<2>)", "f|(|a|=|1|,<|2|>|)"},  // inside parentheses "=", "," and "<" are operators
      {"a+-b", "a|+-|b"},
      {"C:\\dir\\f.inc", "C:\\dir\\f.inc"},
      {"x()", "x|(|)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> tokens{"before"};
    Tokenize(c.text, tokens);
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens.front(), "before") << c.text;  // appended, not replaced
    tokens.erase(tokens.begin());
    EXPECT_EQ(Join(tokens), c.tokens) << c.text;

    std::vector<std::string_view> views;
    TokenizeViews(c.text, views);
    EXPECT_EQ(JoinViews(views), c.tokens) << c.text;
  }
}

// POV-Ray 3 mode's reading: a string is a token of its own, a backslash in it takes the next
// character with it, and what follows it is read as if it were not there.
TEST(Tokenizer, WholeStringsAreTokensOfTheirOwn) {
  const TokenCase cases[] = {
      {"\"two words\"", "\"two words\""},
      {"f(\"(\", x)", "f|(|\"(\"|,| |x|)"},                 // its parenthesis is its own
      {"\"a\\\"b\" c", "\"a\\\"b\"| |c"},                     // an escaped quote does not end it
      {"\"\\\\\" (x)", "\"\\\\\"| |(|x|)"},                   // nor does an escaped backslash begin one
      {"a\"b\"c", "a|\"b\"|c"},
      {"\"a\"\"b\"", "\"a\"|\"b\""},
      {"\"a\"(b)", "\"a\"|(|b|)"},                          // no empty token after a string
      {"\"open ( to the end", "\"open ( to the end"},
      {"<\"x\", 1>", "<|\"x\"|,| |1|>"},
  };
  for (const auto& c : cases) {
    std::vector<std::string_view> views;
    TokenizeViews(c.text, views, Quotes::WholeStrings);
    EXPECT_EQ(JoinViews(views), c.tokens) << c.text;
  }
  EXPECT_EQ(StringEnd("\"a\\\"b\" c", 0), 6u);
  EXPECT_EQ(StringEnd("x \"abc", 2), 6u);
}

TEST(Tokenizer, ClassifiesByQuoteAndDepth) {
  // Each character with the class it has at its place in one scan.
  const std::string text = std::string("<,=+-(<,=+)\"<,=+()\" ;x\xe9\t") + '\0';
  const std::vector<int16_t> expected = {
      ClassSeparator, ClassSeparator, ClassAssign, ClassOperator, ClassOperator,
      ClassParenthesis, ClassOperator, ClassOperator, ClassOperator, ClassOperator, ClassParenthesis,
      ClassWord, ClassWord, ClassWord, ClassWord, ClassWord, ClassWord, ClassWord, ClassWord,  // "<,=+()"
      ClassBlank, ClassOther, ClassWord, ClassOther, ClassBlank, ClassBlank};
  ASSERT_EQ(text.size(), expected.size());
  TokenizerState state;
  for (size_t i = 0; i < text.size(); ++i) {
    EXPECT_EQ(state.Classify(text[i]), expected[i]) << "character " << i;
  }
  EXPECT_EQ(state.parenDepth, 0);
  EXPECT_EQ(state.inQuote, 0);

  TokenizerState quoted;
  quoted.Classify('"');
  EXPECT_EQ(quoted.Classify(' '), ClassBlank);
  EXPECT_EQ(quoted.Classify(';'), ClassOther);
  EXPECT_EQ(quoted.Classify('('), ClassWord);
  EXPECT_EQ(quoted.parenDepth, 1);  // parentheses count inside quotes too
}

// The scan of views cuts every balanced text where the character rule does.
TEST(Tokenizer, ViewsAgreeWithTheCharacterRule) {
  std::mt19937 random(4242);
  const char alphabet[] = "ab1. \t(((())))\"\"<,=+;\xe9";
  for (int i = 0; i < 20000; ++i) {
    std::string text(random() % 30, 'a');
    int depth = 0;
    for (char& c : text) {
      c = alphabet[random() % (sizeof alphabet - 1)];
      if (c == ')' && depth == 0) c = '(';
      depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    }
    text.append(static_cast<size_t>(depth), ')');
    std::vector<std::string> tokens;
    Tokenize(text, tokens);
    std::vector<std::string_view> views;
    TokenizeViews(text, views);
    ASSERT_EQ(JoinViews(views), Join(tokens)) << text;
  }
}

TEST(Tokenizer, UnbalancedParenthesesAreFatal) {
  const TokenCase cases[] = {
      {")a", "\n\nSyntax Error in nested parenthesis\n\n"},
      {"(a))+(b", "\n\nSyntax Error in nested parenthesis\n\n"},
      {"(", "\n\nMissing 1 ) parenthesis in math expression\n\n"},
      {"f((a", "\n\nMissing 2 ) parenthesis in math expression\n\n"},
      {"\"(\" x", "\n\nMissing 1 ) parenthesis in math expression\n\n"},
  };
  for (const auto& c : cases) {
    for (bool views : {false, true}) {
      ChildResult result = RunInChild([&] {
        if (views) {
          std::vector<std::string_view> tokens;
          TokenizeViews(c.text, tokens);
        } else {
          std::vector<std::string> tokens;
          Tokenize(c.text, tokens);
        }
      });
      EXPECT_EQ(result.exitCode, 1) << c.text;
      EXPECT_EQ(result.output, c.tokens) << c.text;
    }
  }
}

}  // namespace
