// The line tokenizer: runs of one character class, every parenthesis a token of its own.
#include "preproc/tokenizer.h"

#include <cstdlib>

#include "driver/diagnostics.h"

void ReportNestingError() { ReportError("Syntax Error in nested parenthesis"); }

// The end of a text with parentheses still open, or more closed than opened.
static void CheckBalanced(int16_t parenDepth) {
  if (parenDepth != 0) {
    ReportError("Missing %d %c parenthesis in math expression", std::abs(parenDepth), parenDepth > 0 ? ')' : '(');
  }
}

int16_t TokenizerState::AddChar(char ch) {
  int16_t b = Classify(ch);
  if (tokenClass == 0) {
    token.clear();
    tokenClass = b;
  }
  int16_t result = 0;
  if (b != tokenClass || b == ClassParenthesis) {
    result = tokenClass;
    tokenClass = b;
    completed = token;
    token.clear();
  }
  token += ch;
  return result;
}

const std::string& TokenizerState::Finish() {
  CheckBalanced(parenDepth);
  completed = token;
  tokenClass = 0;
  return completed;
}

void Tokenize(const std::string& text, std::vector<std::string>& tokens) {
  TokenizerState state;
  for (char ch : text) {
    if (state.AddChar(ch) != 0) tokens.push_back(state.completed);
  }
  tokens.push_back(state.Finish());
}

void TokenizeViews(std::string_view text, std::vector<std::string_view>& tokens) {
  // The rule of AddChar with the scan state in locals: the hot path of every line.
  int16_t parenDepth = 0;
  bool inQuote = false;
  int16_t tokenClass = 0;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (ch == '(') ++parenDepth;
    if (ch == ')' && --parenDepth < 0) ReportNestingError();
    if (ch == '"') inQuote = !inQuote;
    int situation = inQuote ? ScanInQuotes : parenDepth > 0 ? ScanInParentheses : ScanOutside;
    int16_t b = CharacterClasses[situation][static_cast<unsigned char>(ch)];
    if (tokenClass == 0) tokenClass = b;
    if (b != tokenClass || b == ClassParenthesis) {
      tokens.push_back(text.substr(start, i - start));
      start = i;
      tokenClass = b;
    }
  }
  CheckBalanced(parenDepth);
  tokens.push_back(text.substr(start));
}
