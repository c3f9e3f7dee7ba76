// Whether the evaluation of a line would stop at its parentheses, found without stopping.
#include "povray3/parenthesischeck.h"

#include <cstdint>
#include <vector>

#include "tokenizer/tokenizer.h"

namespace {

// The classification of the tokenizer's state, with a failure in place of the fatal error.
struct Classifier {
  int16_t parenDepth = 0;
  bool inQuote = false;
  bool failed = false;

  int16_t Classify(char ch) {
    if (ch == '(') ++parenDepth;
    if (ch == ')' && --parenDepth < 0) failed = true;
    if (ch == '"') inQuote = !inQuote;
    int situation = inQuote ? ScanInQuotes : parenDepth > 0 ? ScanInParentheses : ScanOutside;
    return CharacterClasses[situation][static_cast<unsigned char>(ch)];
  }
};

char First(std::string_view token) { return token.empty() ? '\0' : token.front(); }

// A group's own classifier sees the first characters of its tokens.
bool GroupFails(const std::vector<std::string_view>& group) {
  Classifier classifier;
  for (std::string_view token : group) {
    classifier.Classify(First(token));
    if (classifier.failed) return true;
  }
  return false;
}

}  // namespace

bool ParenthesesStopEvaluation(std::string_view line) {
  // Most lines have no parenthesis at all.
  if (line.find_first_of("()") == std::string_view::npos) return false;
  int depth = 0;
  for (char ch : line) {
    if (ch == '(') ++depth;
    if (ch == ')' && --depth < 0) return true;
  }
  if (depth != 0) return true;

  // The grouping of the line evaluation (EvaluateViews in lineeval.cpp), step
  // by step: a change to one is a change to both.
  std::vector<std::string_view> tokens;
  TokenizeViews(line, tokens);
  Classifier lineClassifier;
  std::vector<std::string_view> group;
  bool afterWord = false;
  int16_t currentClass = 0;
  for (std::string_view token : tokens) {
    int16_t previousClass = currentClass;
    currentClass = lineClassifier.Classify(First(token));
    if (lineClassifier.failed) return true;
    switch (currentClass) {
      case ClassBlank:
        if (previousClass == ClassWord) afterWord = true;
        break;
      case ClassSeparator:
      case ClassOther:
        if (GroupFails(group)) return true;
        group.clear();
        afterWord = false;
        break;
      default:
        if (afterWord && currentClass == ClassWord && !group.empty()) {
          if (GroupFails(group)) return true;
          group.clear();
        }
        group.push_back(token);
        afterWord = false;
        break;
    }
  }
  return GroupFails(group);
}
