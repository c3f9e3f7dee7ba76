// Line evaluation's entry: the fast path where it answers, the definition where it declines.
#pragma once

#include <string>

#include "lineeval/lineeval.h"

// Rewrites text; true when exactly one group evaluated. When value is given
// it receives the value of the last group that evaluated. What the
// definition (EvaluateLineByTokens) gives, by the fast path for a line
// without include that it answers.
bool EvaluateLine(std::string& text, double* value, IncludeAction include = nullptr);

// A scene line, as EvaluateSceneLineByTokens (the definition) evaluates it:
// by EvaluateLine outside POV-Ray 3 mode; in the mode by the definition.
bool EvaluateSceneLine(std::string& text);

// Whether EvaluateLine asks the fast path at all: true unless the environment
// variable KALVANE_FAST_PATH is "off" at program start. Off, every line takes
// the definition, against which the differential tests and the differential
// fuzz target hold the fast path.
extern bool fastPathOn;
