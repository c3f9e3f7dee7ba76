// The line tokenizer: runs of one character class, every parenthesis a token of its own.
#pragma once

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

struct TokenizerState {
  std::string token;
  std::string completed;
  int16_t tokenClass = 0;
  int16_t parenDepth = 0;
  uint8_t inQuote = 0;

  int16_t Classify(char ch);  // updates parenDepth and inQuote
  int16_t AddChar(char ch);   // 0, or the class of the token now in completed
  const std::string& Finish();

  // The token boundary rule of AddChar without collecting texts: 0 while ch
  // extends the current token, else the class of the token it completes.
  int16_t Advance(char ch);
  void CheckBalanced() const;  // the end-of-text parenthesis check of Finish
};

void Tokenize(const std::string& text, std::vector<std::string>& tokens);

// The same tokens as views into text, appended to tokens.
void TokenizeViews(std::string_view text, std::vector<std::string_view>& tokens);
