// Line evaluation's entry: the fast path where it answers, the definition where it declines.
#include "fastpath/evaluateline.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#include "fastpath/linescan.h"

bool fastPathOn = [] {
  const char* setting = getenv("KALVANE_FAST_PATH");
  return setting == nullptr || strcmp(setting, "off") != 0;
}();

bool EvaluateLine(std::string& text, double* value, IncludeAction include) {
  if (text.empty()) return false;
  if (include == nullptr && fastPathOn) {
    if (std::optional<bool> answer = ScanLine(text, value)) return *answer;
  }
  return EvaluateLineByTokens(text, value, include);
}
