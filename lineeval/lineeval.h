// Line evaluation as defined: tokens grouped into expressions, variables substituted, assignments made, the line rebuilt.
#pragma once

#include <span>
#include <string>
#include <string_view>

// What a quoted token of an #include line is handed to: the source reader's
// include, which reads the named file in place of the line and answers true
// when it took the token (the token then leaves its group). Line evaluation
// knows no files; without an action quoted tokens are text like any other.
using IncludeAction = bool (*)(const std::string& name);

// The definition of line evaluation, without shortcuts: text cut into
// tokens, the tokens grouped, each group evaluated and replaced by its
// piece. Rewrites text; true when exactly one group evaluated. When value
// is given it receives the value of the last group that evaluated.
// EvaluateLine (fastpath/evaluateline.h), the entry every caller uses, gives
// what this gives.
bool EvaluateLineByTokens(std::string& text, double* value, IncludeAction include = nullptr);

// A scene line (an ordinary line of the scene or of a file it includes).
// Outside POV-Ray 3 mode what EvaluateLineByTokens(text, nullptr) gives. In
// the mode, Kalvane changes only what is its own: the names the line's
// #declare and #local set become POV-Ray's (forgotten, never assigned); a
// line without a word of Kalvane's stays as it stands; in one with such a
// word, a group without one keeps its text, and strings stay whole.
bool EvaluateSceneLineByTokens(std::string& text);

// One group of a line without include, evaluated as EvaluateLineByTokens
// evaluates it: its piece appended to out; true when it evaluated.
bool EvaluateGroupViews(std::span<const std::string_view> group, std::string& out, double* place);
