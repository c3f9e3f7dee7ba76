// Line evaluation's entry: the fast path where it answers, the definition where it declines.
#pragma once

#include <string>

#include "lineeval/lineeval.h"
#include "povray3/povray3mode.h"

// Rewrites text; true when exactly one group evaluated. When value is given
// it receives the value of the last group that evaluated. What the
// definition (EvaluateLineByTokens) gives, by the fast path for a line
// without include that it answers.
bool EvaluateLine(std::string& text, double* value, IncludeAction include = nullptr);

// A scene line in POV-Ray 3 mode, as EvaluateSceneLineByTokens (the
// definition) evaluates it: by the fast path where it serves.
bool EvaluatePovray3SceneLine(std::string& text);

// A scene line (an ordinary line of the scene or of a file it includes), as
// EvaluateSceneLineByTokens evaluates it. Inline: outside POV-Ray 3 mode it
// is EvaluateLine, once per line.
inline bool EvaluateSceneLine(std::string& text) {
  return povray3Mode ? EvaluatePovray3SceneLine(text) : EvaluateLine(text, nullptr);
}

// Whether EvaluateLine asks the fast path at all: true unless the environment
// variable KALVANE_FAST_PATH is "off" at program start. Off, every line takes
// the definition, against which the differential tests and the differential
// fuzz target hold the fast path.
extern bool fastPathOn;
