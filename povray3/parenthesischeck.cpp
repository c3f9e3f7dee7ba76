// Whether the evaluation of a line would stop at its parentheses, found without stopping.
#include "povray3/parenthesischeck.h"

#include <cstdint>
#include <vector>

#include "tokenizer/tokenizer.h"

namespace {

// The classification of the tokenizer's state, with a failure in place of the fatal error.
struct Classifier {
  int16_t parenDepth = 0;
  bool failed = false;

  // A string is a token of its own whose quote changes nothing.
  int16_t Classify(char ch) {
    if (ch == '(') ++parenDepth;
    if (ch == ')' && --parenDepth < 0) failed = true;
    return ClassIn(static_cast<unsigned char>(ch), parenDepth, false);
  }
};

// A group's own classifier sees the first characters of its tokens.
bool GroupFails(const std::vector<std::string_view>& group) {
  Classifier classifier;
  for (std::string_view token : group) {
    classifier.Classify(FirstCharacter(token));
    if (classifier.failed) return true;
  }
  return false;
}

}  // namespace

bool ParenthesesStopEvaluation(std::string_view line) {
  // Most lines have no parenthesis at all.
  // (Two look-ups of one byte each: find_first_of looks up every byte of the line in the set.)
  if (line.find('(') == std::string_view::npos && line.find(')') == std::string_view::npos) return false;
  int depth = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') {
      i = StringEnd(line, i) - 1;
      continue;
    }
    if (line[i] == '(') ++depth;
    if (line[i] == ')' && --depth < 0) return true;
  }
  if (depth != 0) return true;

  // The line evaluation's tokens and grouping, each group's own parentheses counted.
  std::vector<std::string_view> tokens;
  TokenizeViews(line, tokens, Quotes::WholeStrings);
  Classifier lineClassifier;
  GroupingRule grouping;
  std::vector<std::string_view> group;
  for (std::string_view token : tokens) {
    const int16_t tokenClass = lineClassifier.Classify(FirstCharacter(token));
    if (lineClassifier.failed) return true;
    switch (grouping.Next(tokenClass, !group.empty())) {
      case GroupStep::Drop:
        break;
      case GroupStep::Copy:
        if (GroupFails(group)) return true;
        group.clear();
        break;
      case GroupStep::CloseAndJoin:
        if (GroupFails(group)) return true;
        group.clear();
        group.push_back(token);
        break;
      case GroupStep::Join:
        group.push_back(token);
        break;
    }
  }
  return GroupFails(group);
}
