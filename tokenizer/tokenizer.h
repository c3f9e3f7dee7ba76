// The line tokenizer: runs of one character class, every parenthesis a token of its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int16_t ClassBlank = 1;
inline constexpr int16_t ClassSeparator = 2;
inline constexpr int16_t ClassAssign = 3;
inline constexpr int16_t ClassOperator = 4;
inline constexpr int16_t ClassParenthesis = 5;
inline constexpr int16_t ClassWord = 6;
inline constexpr int16_t ClassOther = 7;

inline constexpr const char* BlankCharacters = "\t ";
inline constexpr const char* SeparatorCharacters = "<>[]{},#";
inline constexpr const char* AssignCharacters = "=";
inline constexpr const char* OperatorCharacters = "+-*/^!";
inline constexpr const char* ParenthesisCharacters = "()";
inline constexpr const char* WordCharacters =
    ":\\\"._0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The class of every byte in the three situations of a scan: outside quotes
// and parentheses, inside parentheses, inside quotes. Outside, the first set
// in the order above that holds the byte decides; NUL counts as a blank.
// Inside parentheses a separator or an equals sign is part of the expression;
// inside quotes every punctuation character belongs to the word.
inline constexpr int ScanOutside = 0;
inline constexpr int ScanInParentheses = 1;
inline constexpr int ScanInQuotes = 2;
inline constexpr std::array<std::array<int16_t, 256>, 3> CharacterClasses = [] {
  std::array<int16_t, 256> base{};
  const char* sets[] = {BlankCharacters,    SeparatorCharacters,   AssignCharacters,
                        OperatorCharacters, ParenthesisCharacters, WordCharacters};
  int16_t tokenClass = ClassBlank;
  for (const char* characters : sets) {
    for (const char* ch = characters; *ch != '\0'; ++ch) {
      auto& entry = base[static_cast<unsigned char>(*ch)];
      if (entry == 0) entry = tokenClass;
    }
    ++tokenClass;
  }
  base[0] = ClassBlank;
  std::array<std::array<int16_t, 256>, 3> classes{};
  for (size_t ch = 0; ch < 256; ++ch) {
    int16_t b = base[ch] == 0 ? ClassOther : base[ch];
    bool punctuation = b >= ClassSeparator && b <= ClassParenthesis;
    classes[ScanOutside][ch] = b;
    classes[ScanInParentheses][ch] = b == ClassSeparator || b == ClassAssign ? ClassOperator : b;
    classes[ScanInQuotes][ch] = punctuation ? ClassWord : b;
  }
  return classes;
}();

// The characters that change the scan situation.
inline constexpr std::array<bool, 256> ChangesSituation = [] {
  std::array<bool, 256> table{};
  table['('] = table[')'] = table['"'] = true;
  return table;
}();

[[noreturn]] void ReportNestingError();  // "Syntax Error in nested parenthesis"

// Follows a '(', ')' or '"' of a scan into its depth and quote state.
inline void TrackSituation(unsigned char c, int16_t& parenDepth, uint8_t& inQuote) {
  if (c == '(') {
    ++parenDepth;
  } else if (c == ')') {
    if (--parenDepth < 0) ReportNestingError();
  } else {
    inQuote = !inQuote;
  }
}

struct TokenizerState {
  std::string token;
  std::string completed;
  int16_t tokenClass = 0;
  int16_t parenDepth = 0;
  uint8_t inQuote = 0;

  // The class of ch at this point of the scan; updates parenDepth and inQuote.
  int16_t Classify(char ch) {
    auto c = static_cast<unsigned char>(ch);
    if (ChangesSituation[c]) TrackSituation(c, parenDepth, inQuote);
    int situation = inQuote ? ScanInQuotes : parenDepth > 0 ? ScanInParentheses : ScanOutside;
    return CharacterClasses[situation][c];
  }
  int16_t AddChar(char ch);   // 0, or the class of the token now in completed
  const std::string& Finish();
};

void Tokenize(const std::string& text, std::vector<std::string>& tokens);

// The same tokens as views into text, appended to tokens.
void TokenizeViews(std::string_view text, std::vector<std::string_view>& tokens);
