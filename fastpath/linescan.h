// The fast path of line evaluation: one scan of a line's bytes that gives what the definition gives, or declines.
#pragma once

#include <optional>
#include <string>

// The contract.
//
// Given the text of a line without include and a place for its value (or
// none), ScanLine rewrites the text as EvaluateLineByTokens (lineeval/, the
// definition) would and gives its result, with exactly the definition's
// effects: the value in the place, the variables' values and the variables
// created, the math error flag and the math error messages. Or it gives
// nothing, having changed nothing, and the definition takes the line: a line
// with a quote, with unbalanced parentheses, with a group that begins inside
// parentheses, or longer than 1,024 bytes. The evaluator's status is not part
// of the answer: every evaluation sets it before it reads it, and eval()
// reads its own argument's.
//
// No rule of evaluation lives here: a group that assigns, calls a function
// or is more than one operation is evaluated by the definition's own group
// evaluation (EvaluateGroupViews) or the evaluator; what is answered here is
// answered by the one operation the evaluator would do. A rule of POV-Ray 3
// mode is asked of povray3/povray3mode.h, as the definition asks it.
//
// In POV-Ray 3 mode ScanLine is given only scene lines with a word of
// Kalvane's, without '#' and without "  -" (EvaluateSceneLine in
// evaluateline.cpp), and rewrites them as EvaluateSceneLineByTokens would
// but for the parentheses around a negative value after another group's
// piece, which the entry adds: a group of POV-Ray's stands for its text.
//
// Words used here:
//   piece       what a group becomes in the rebuilt line: the assignment as it
//               stood, the value between blanks; or its tokens, each with a blank
//   copy        separators and other characters, which stand in the rebuilt line as in the line
//   stamp       a variable's value stamp (CVariable::Stamp), new at every value it takes
//   shape       the variable list's stamp (CVariableList::Shape), new at every
//               variable added or removed, and when a name comes to stand for
//               something else otherwise (NewShape: in POV-Ray 3 mode clock
//               becomes Kalvane's in POV-Ray's text when it is assigned)
//   kept answer a group's piece and value, kept by the group's text (groupcache.h)
//   plan        where the copies and groups lie in every line that differs from
//               another only in its runs of digits (lineplan.h)
//   memo        the last answer of one group of a plan
//   rendering   the rebuilt text of the line a plan last served
//
// What is kept across lines, and what each kept thing is checked against
// before it serves:
//   kept answer (groupcache.h)      its key is the group's text; the shape is the
//                                   one it was found with; each variable it read
//                                   has its stamp; none is kept after a math
//                                   error, nor for a text with a function call
//   reading of a value's text       CVariable::KeptReading, dropped when the value is set
//   a variable's operations         CVariable::FindDerived: the operator, the
//                                   variable's side and the literal's text; dropped
//                                   when the value is set
//   a value's text                  CVariable::ValueText, formatted anew for a new stamp
//   plan (lineplan.h)               the line masks as its key; the shape
//   a plan's fixed text             copies, and words that named no variable:
//                                   the shape (a word names a variable only
//                                   after one is added)
//   memo                            the same text of the group, the mode, each
//                                   variable read has its stamp; the plan's shape
//   rendering                       the line is the planned one but for digits
//                                   in the same places; no value asked; the
//                                   mode; groups whose digits or variables
//                                   changed are answered anew
//   the planned line                only a line that fits the plan's buffers
//                                   (PlannedLineFits) is remembered
//   the plan of the line before,    asked first, checked as any plan is
//   and the plan that followed it
//   lines that needed more          the masks of the last eight lines without
//                                   plan, a plan's needsMore: a hint only, the
//                                   line is then cut and answered group by group
//
// The pointer invariant: kept answers and memos hold CVariable pointers, which
// are read only after the shape has been found unchanged. A variable is freed
// only when it is removed, which changes the shape, so every pointer read then
// points to a live variable with the stamp it had or a newer one.
std::optional<int> ScanLineGroups(std::string& text, double* place);  // how many groups evaluated

inline std::optional<bool> ScanLine(std::string& text, double* place) {
  const std::optional<int> groups = ScanLineGroups(text, place);
  if (!groups.has_value()) return std::nullopt;
  return *groups == 1;
}
