// Line evaluation's entry: the fast path where it answers, the definition where it declines.
#include "fastpath/evaluateline.h"

#include <algorithm>
#include <cstdlib>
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

bool EvaluatePovray3SceneLine(std::string& text) {
  // The definition takes what the fast path does not know of: the names of
  // #declare and #local, and a line whose own text holds "  -".
  if (!fastPathOn || text.find('#') != std::string::npos || FindBlanksMinus(text, 0) != std::string::npos) {
    return EvaluateSceneLineByTokens(text);
  }
  // Whether the line holds a word of Kalvane's is asked before the fast path
  // after a line that held none (lines of POV-Ray's alone come in runs, and
  // are copies), else after it, and only when no group evaluated: a group
  // that evaluated is Kalvane's. A line without such a word gives the fast
  // path nothing to do but write POV-Ray's groups as their text, which has
  // no effect: its own text is put back.
  static bool afterCopy = true;
  if (afterCopy && !HoldsKalvaneWord(text)) return false;
  static std::string line;
  line = text;
  const std::optional<int> groups = ScanLineGroups(text, nullptr);
  if (!groups.has_value()) return EvaluateSceneLineByTokens(text);
  afterCopy = *groups == 0 && !afterCopy && !HoldsKalvaneWord(line);
  if (afterCopy) {
    text = line;
    return false;
  }
  ParenthesiseNegativesAfterValues(text);
  return *groups == 1;
}
