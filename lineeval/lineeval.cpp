// Line evaluation as defined: tokens grouped into expressions, variables substituted, assignments made, the line rebuilt.
#include "lineeval/lineeval.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "diagnostics/diagnostics.h"
#include "expr/evaluator.h"
#include "expr/matherror.h"
#include "povray3/povray3mode.h"
#include "tokenizer/tokenizer.h"
#include "vars/variablelist.h"

namespace {

// Buffers of one evaluation. They keep their capacity from line to line, so a
// line costs no allocations once the buffers have grown. An include inside a
// line evaluates the included file's lines while the including line is still
// being worked on, so every nesting level has its own set.
struct Scratch {
  std::string line;  // the text being evaluated; the tokens look into it
  std::vector<std::string_view> tokens;
  std::vector<std::string_view> group;
  std::string expression;
  std::string assignPrefix;
  std::vector<size_t> readIncludes;  // positions in the group of the include tokens read
  // POV-Ray 3 mode: whether the line is a scene line, whose groups without a
  // word of Kalvane's keep their text; the names its #declare or #local set,
  // which Kalvane does not assign; whether the last piece was a group's.
  bool sceneLine = false;
  std::vector<std::string_view> declared;
  bool afterGroup = false;
};

std::vector<std::unique_ptr<Scratch>> scratchLevels;
size_t scratchDepth = 0;

class ScratchLease {
 public:
  ScratchLease() {
    if (scratchDepth == scratchLevels.size()) scratchLevels.push_back(std::make_unique<Scratch>());
    scratch = scratchLevels[scratchDepth++].get();
  }
  ~ScratchLease() { --scratchDepth; }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
  Scratch& operator*() const { return *scratch; }

 private:
  Scratch* scratch;
};

// The group's expression, in scratch.expression: its tokens, each variable
// replaced by its value in parentheses, from the token after its assignment
// on; scratch.assignPrefix the assignment as it stood. An include token the
// action took leaves the group. Gives the name the group assigns, or "".
std::string_view BuildExpression(std::span<const std::string_view> group, IncludeAction include, Scratch& scratch) {
  TokenizerState classifier;
  classifier.wholeStrings = povray3Mode;
  std::string_view current, previous1, previous2;
  int16_t class0 = 0, class1 = 0, class2 = 0;
  std::string& expression = scratch.expression;
  std::string& assignPrefix = scratch.assignPrefix;
  expression.clear();
  assignPrefix.clear();
  std::string_view assignedName;
  scratch.readIncludes.clear();

  for (const std::string_view& token : group) {
    previous2 = previous1;
    previous1 = current;
    current = token;

    if (include != nullptr && token.size() > 2 && token.front() == '"' && token.back() == '"' &&
        include(std::string(token.substr(1, token.size() - 2)))) {
      scratch.readIncludes.push_back(static_cast<size_t>(&token - group.data()));
      assignPrefix.clear();
      expression.clear();
      continue;
    }

    class2 = class1;
    class1 = class0;
    class0 = classifier.Classify(FirstCharacter(token));

    if (class1 == ClassAssign && class2 == ClassWord) {
      if (class0 == ClassOperator || class0 == ClassParenthesis || class0 == ClassWord) {
        if (!assignedName.empty()) ReportError("Alloc twice for EQUAL");
        assignedName = previous2;
        expression.clear();
      }
      assignPrefix.assign(previous2);
      assignPrefix.append(previous1);
    }

    // In POV-Ray 3 mode a string is never substituted.
    const CVariable* variable = povray3Mode && token.starts_with('"') ? nullptr : theVariables.FindVariable(token);
    if (variable != nullptr) {
      expression += '(';
      expression += variable->ValueText();
      expression += ')';
    } else {
      expression.append(token);
    }
  }
  return assignedName;
}

// The text of a group as it stands in its line, from its first token to its last.
std::string_view GroupText(std::span<const std::string_view> group) {
  const char* start = group.front().data();
  return {start, static_cast<size_t>(group.back().data() + group.back().size() - start)};
}

// Evaluates one group and appends its replacement to out: the assignment as it
// stood, the value, each followed by a blank; or, when the group is no
// expression, its tokens each followed by a blank.
bool EvaluateLineGroup(std::span<const std::string_view> group, std::string& out, double* place, IncludeAction include,
                       Scratch& scratch) {
  const bool afterGroup = scratch.afterGroup;
  scratch.afterGroup = true;
  if (povray3Mode && scratch.sceneLine && IsPovrayGroupText(GroupText(group))) {
    out += GroupText(group);
    out += ' ';
    return false;
  }
  if (povray3Mode && ContinuesPovrayExpression(FirstCharacter(group.front()))) {
    for (std::string_view token : group) {
      out.append(token);
      out += ' ';
    }
    return false;
  }
  const std::string_view assignedName = BuildExpression(group, include, scratch);
  double value = 0.0;
  if (!scratch.expression.empty() && EvaluateExpression(scratch.expression, value) == StatusOk) {
    // The name a #declare or #local of the line sets is POV-Ray's.
    const bool povrayName = std::find(scratch.declared.begin(), scratch.declared.end(), assignedName) !=
                            scratch.declared.end();
    if (!assignedName.empty() && !povrayName) {
      if (CVariable* variable = theVariables.FindVariable(assignedName)) {
        variable->SetValue(value);
      } else {
        theVariables.AddVariable(std::string(assignedName), value);
      }
      NoteAssignment(assignedName);
    }
    if (place != nullptr) *place = value;
    out += scratch.assignPrefix;
    out += ' ';
    // POV-Ray 3 mode: a negative value right after another value would be
    // read as a subtraction from it (<A B C> without commas).
    const std::string number = FormatNumber(value);
    const bool parenthesised = povray3Mode && afterGroup && scratch.assignPrefix.empty() && number.front() == '-';
    if (parenthesised) out += '(';
    out += number;
    if (parenthesised) out += ')';
    out += ' ';
    return true;
  }

  // An include that was read is not given back: the line is written only
  // for an include handed on to POV-Ray.
  size_t nextRead = 0;
  for (size_t i = 0; i < group.size(); ++i) {
    if (nextRead < scratch.readIncludes.size() && scratch.readIncludes[nextRead] == i) {
      ++nextRead;
      continue;
    }
    out.append(group[i]);
    out += ' ';
  }
  return false;
}

// The line rebuilt from its tokens: the groups of the grouping rule each
// replaced by its piece, separators and other tokens as they stand.
bool EvaluateViews(std::span<const std::string_view> tokens, std::string& text, double* place, IncludeAction include,
                   Scratch& scratch) {
  text.clear();
  int goodCount = 0;
  TokenizerState classifier;
  classifier.wholeStrings = povray3Mode;
  GroupingRule grouping;
  scratch.afterGroup = false;
  std::vector<std::string_view>& group = scratch.group;
  group.clear();

  auto flush = [&] {
    if (group.empty()) return;
    if (EvaluateLineGroup(group, text, place, include, scratch)) ++goodCount;
    group.clear();
  };

  for (std::string_view token : tokens) {
    switch (grouping.Next(classifier.Classify(FirstCharacter(token)), !group.empty())) {
      case GroupStep::Drop:
        break;
      case GroupStep::Copy:
        flush();
        text.append(token);
        scratch.afterGroup = false;
        break;
      case GroupStep::CloseAndJoin:
        flush();
        group.push_back(token);
        break;
      case GroupStep::Join:
        group.push_back(token);
        break;
    }
  }
  flush();
  return goodCount == 1;
}

}  // namespace

bool EvaluateLineByTokens(std::string& text, double* value, IncludeAction include) {
  if (text.empty()) return false;
  ScratchLease lease;
  Scratch& scratch = *lease;
  scratch.sceneLine = false;
  scratch.declared.clear();
  scratch.line = text;
  scratch.tokens.clear();
  TokenizeViews(scratch.line, scratch.tokens, povray3Mode ? Quotes::WholeStrings : Quotes::Switch);
  return EvaluateViews(scratch.tokens, text, value, include, scratch);
}

bool EvaluateSceneLineByTokens(std::string& text) {
  if (!povray3Mode) return EvaluateLineByTokens(text, nullptr);
  if (text.empty()) return false;
  ForgetPovrayNames(text);
  // A line without a group of Kalvane's is POV-Ray's as it stands.
  if (!HoldsKalvaneWord(text)) return false;
  ScratchLease lease;
  Scratch& scratch = *lease;
  scratch.sceneLine = true;
  scratch.line = text;
  scratch.tokens.clear();
  TokenizeViews(scratch.line, scratch.tokens, Quotes::WholeStrings);
  scratch.declared = DeclaredNames(scratch.line);
  return EvaluateViews(scratch.tokens, text, nullptr, nullptr, scratch);
}

bool EvaluateGroupViews(std::span<const std::string_view> group, std::string& out, double* place) {
  ScratchLease lease;
  (*lease).sceneLine = false;
  (*lease).declared.clear();
  (*lease).afterGroup = false;
  return EvaluateLineGroup(group, out, place, nullptr, *lease);
}

