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

// The classes of the situation of a scan at parenDepth, inside quotes or not.
inline const int16_t* SituationClasses(int16_t parenDepth, bool inQuote) {
  return CharacterClasses[inQuote ? ScanInQuotes : parenDepth > 0 ? ScanInParentheses : ScanOutside].data();
}

// The class of c in that situation.
inline int16_t ClassIn(unsigned char c, int16_t parenDepth, bool inQuote) {
  return SituationClasses(parenDepth, inQuote)[c];
}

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

// The situation of a scan: its parenthesis depth and whether it is inside
// quotes. Each scan, and each classification of the first characters of a
// line's or a group's tokens, has its own. With wholeStrings a '"' opens a
// token that is a whole string (WholeStrings below), after which the scan
// goes on as before it: the quote changes nothing.
struct TokenizerState {
  int16_t parenDepth = 0;
  uint8_t inQuote = 0;
  bool wholeStrings = false;

  // The class of ch at this point of the scan; updates parenDepth and inQuote.
  int16_t Classify(char ch) {
    auto c = static_cast<unsigned char>(ch);
    if (ChangesSituation[c] && !(wholeStrings && c == '"')) TrackSituation(c, parenDepth, inQuote);
    return ClassIn(c, parenDepth, inQuote);
  }
};

// Where the string that opens with the quote at text[quote] ends: just past
// its closing quote, or at the end of text when it does not close. A
// backslash takes the next character with it, so that "a\"b" is one string
// and "\\" a string of one escaped backslash. Every scan that follows quotes
// in POV-Ray 3 mode reads strings by this rule.
inline size_t StringEnd(std::string_view text, size_t quote) {
  for (size_t i = quote + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return text.size();
}

// How a tokenizer reads double quotes: as word characters that switch the
// classes of what follows (the line language as it was made), or as the
// opening of a string that is one token of its own, its parentheses and
// punctuation its own text (POV-Ray 3 mode).
enum class Quotes : uint8_t { Switch, WholeStrings };

// The tokens of text as views into it, appended to tokens: runs of one class,
// every parenthesis a token of its own, the last token appended even when it
// is empty. Unbalanced parentheses are fatal.
void TokenizeViews(std::string_view text, std::vector<std::string_view>& tokens, Quotes quotes = Quotes::Switch);

// The first character of a token, NUL for an empty one (a class of its own: blank).
inline char FirstCharacter(std::string_view token) { return token.empty() ? '\0' : token.front(); }

// The grouping of a line's tokens into expression groups, on the class of
// each token's first character: a group is a run of assignment, operator,
// parenthesis and word tokens; it ends at a separator or an other token,
// which is copied as it stands, and where two word tokens lie apart by
// blanks only. Blank tokens are dropped. Line evaluation, the parenthesis
// check of POV-Ray 3 mode and the fast path all group by this rule.
enum class GroupStep : uint8_t {
  Drop,          // a blank token
  Copy,          // close the open group, if any, and copy the token
  Join,          // the token joins the open group, or opens one
  CloseAndJoin,  // close the open group; the token opens the next
};

struct GroupingRule {
  int16_t previousClass = 0;  // of the token before, blank tokens included
  bool afterWord = false;     // the token before was blank, and the one before it a word

  GroupStep Next(int16_t tokenClass, bool groupOpen) {
    const int16_t previous = previousClass;
    previousClass = tokenClass;
    if (tokenClass == ClassBlank) {
      if (previous == ClassWord) afterWord = true;
      return GroupStep::Drop;
    }
    const bool apart = afterWord && tokenClass == ClassWord && groupOpen;
    afterWord = false;
    if (tokenClass == ClassSeparator || tokenClass == ClassOther) return GroupStep::Copy;
    return apart ? GroupStep::CloseAndJoin : GroupStep::Join;
  }
};
