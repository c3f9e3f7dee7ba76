// The one scan of a line without include: bytes classified once, groups answered from their text where that is safe.
#pragma once

#include <optional>
#include <string>

// Rewrites text as EvaluateLineByTokens(text, place, false) would and gives
// its result; or gives nothing, having changed nothing, for a text this scan
// does not answer (quotes, unbalanced parentheses, a group that begins inside
// parentheses, a long text), which the token list's way then takes.
std::optional<bool> ScanLine(std::string& text, double* place);
