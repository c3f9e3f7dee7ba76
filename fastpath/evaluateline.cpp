// Line evaluation's entry: the fast path where it answers, the definition where it declines.
#include "fastpath/evaluateline.h"

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <optional>

#include "fastpath/linescan.h"
#include "povray3/povray3mode.h"

bool fastPathOn = [] {
  const char* setting = getenv("KALVANE_FAST_PATH");
  return setting == nullptr || strcmp(setting, "off") != 0;
}();

bool EvaluateLine(std::string& text, double* value, IncludeAction include) {
  if (text.empty()) return false;
  // POV-Ray 3 mode's rules are the definition's alone.
  if (include == nullptr && fastPathOn && !povray3Mode) {
    if (std::optional<bool> answer = ScanLine(text, value)) return *answer;
  }
  return EvaluateLineByTokens(text, value, include);
}

// Where text holds "  -" from from on, or npos: found by its '-', which few
// lines hold, where a search for the blank would stop at every blank.
static size_t FindBlanksMinus(const std::string& text, size_t from) {
  for (size_t at = text.find('-', from + 2); at != std::string::npos; at = text.find('-', at + 1)) {
    if (text[at - 1] == ' ' && text[at - 2] == ' ') return at - 2;
  }
  return std::string::npos;
}

// The fast path's rebuilt scene line with what POV-Ray 3 mode adds: a
// negative value right after another group's piece in parentheses. Pieces
// begin with no blank, except a value's, and end with one; copies hold no
// blank: "  -" is such a value, where the line itself holds no "  -".
static void ParenthesiseNegativesAfterValues(std::string& text) {
  for (size_t at = FindBlanksMinus(text, 0); at != std::string::npos; at = FindBlanksMinus(text, at + 3)) {
    text.insert(std::min(text.find(' ', at + 2), text.size()), 1, ')');
    text.insert(at + 2, 1, '(');
  }
}

bool EvaluateSceneLine(std::string& text) {
  if (!povray3Mode) return EvaluateLine(text, nullptr);
  // The definition takes what the fast path does not know of: the names of
  // #declare and #local, and a line whose own text holds "  -".
  if (!fastPathOn || text.find('#') != std::string::npos || FindBlanksMinus(text, 0) != std::string::npos) {
    return EvaluateSceneLineByTokens(text);
  }
  if (!HoldsKalvaneWord(text)) return false;
  if (std::optional<bool> answer = ScanLine(text, nullptr)) {
    ParenthesiseNegativesAfterValues(text);
    return *answer;
  }
  return EvaluateSceneLineByTokens(text);
}
