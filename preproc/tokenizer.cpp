// The line tokenizer: runs of one character class, every parenthesis a token of its own.
#include "preproc/tokenizer.h"

#include <array>
#include <cstdlib>

#include "driver/diagnostics.h"

// The class of every byte outside quotes and parentheses: the first set in
// table order that holds the byte decides; NUL counts as a blank.
static constexpr std::array<int16_t, 256> BaseClasses = [] {
  std::array<int16_t, 256> classes{};
  const char* sets[] = {BlankCharacters,       SeparatorCharacters, AssignCharacters,
                        OperatorCharacters,    ParenthesisCharacters, WordCharacters};
  int16_t tokenClass = ClassBlank;
  for (const char* characters : sets) {
    for (const char* ch = characters; *ch != '\0'; ++ch) {
      auto& entry = classes[static_cast<unsigned char>(*ch)];
      if (entry == 0) entry = tokenClass;
    }
    ++tokenClass;
  }
  classes[0] = ClassBlank;
  for (auto& entry : classes) {
    if (entry == 0) entry = ClassOther;
  }
  return classes;
}();

int16_t TokenizerState::Classify(char ch) {
  if (ch == '(') ++parenDepth;
  if (ch == ')') --parenDepth;
  if (ch == '"') inQuote = !inQuote;
  if (parenDepth < 0) ReportError("Syntax Error in nested parenthesis");

  int16_t base = BaseClasses[static_cast<unsigned char>(ch)];
  if (base >= ClassSeparator && base <= ClassParenthesis) {
    // Inside quotes punctuation belongs to the word; inside parentheses a
    // separator or an equals sign is part of the expression.
    if (inQuote) return ClassWord;
    if (parenDepth > 0 && base <= ClassAssign) return ClassOperator;
  }
  return base;
}

int16_t TokenizerState::Advance(char ch) {
  int16_t b = Classify(ch);
  if (tokenClass == 0) tokenClass = b;
  if (b == tokenClass && b != ClassParenthesis) return 0;
  int16_t result = tokenClass;
  tokenClass = b;
  return result;
}

int16_t TokenizerState::AddChar(char ch) {
  if (tokenClass == 0) token.clear();
  int16_t result = Advance(ch);
  if (result != 0) {
    completed = token;
    token.clear();
  }
  token += ch;
  return result;
}

void TokenizerState::CheckBalanced() const {
  if (parenDepth != 0) {
    ReportError("Missing %d %c parenthesis in math expression", std::abs(parenDepth), parenDepth > 0 ? ')' : '(');
  }
}

const std::string& TokenizerState::Finish() {
  CheckBalanced();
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
  TokenizerState state;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (state.tokenClass == 0) start = i;
    if (state.Advance(text[i]) != 0) {
      tokens.push_back(text.substr(start, i - start));
      start = i;
    }
  }
  state.CheckBalanced();
  tokens.push_back(text.substr(start));
}
