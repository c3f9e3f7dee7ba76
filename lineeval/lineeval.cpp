// Line evaluation: grouping into expressions, substitution of variables, assignments, the rebuilt line.
#include "lineeval/lineeval.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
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

// The first character of an empty token counts as NUL.
char FirstCharacter(std::string_view token) { return token.empty() ? '\0' : token.front(); }

// Texts of digits, points, arithmetic operators and parentheses only: their
// evaluation reads no variable, calls no function, rewrites no comparison and
// depends on nothing but the text, so a value found once holds for every
// later occurrence. Scenes repeat such groups ("(1.5)*2") on line after line.
constexpr std::array<bool, 256> PureArithmetic = [] {
  std::array<bool, 256> table{};
  for (const char* c = "0123456789.+-*/^!()"; *c != '\0'; ++c) table[static_cast<unsigned char>(*c)] = true;
  return table;
}();

// The values of pure arithmetic texts evaluated without error or math error,
// one entry per hash slot.
struct KnownValue {
  std::string text;
  double value = 0.0;
};
std::array<KnownValue, 256> knownValues;

bool Evaluate(std::string& expression, double& value) {
  if (NumberLiteral literal = ScanNumberLiteral(expression); literal.plain) {
    value = literal.value;
    return true;
  }
  uint32_t hash = 2166136261u;
  bool pure = true;
  for (char ch : expression) {
    auto c = static_cast<unsigned char>(ch);
    pure = pure && PureArithmetic[c];
    hash = (hash ^ c) * 16777619u;
  }
  // A math error is reported with the line it arose on: such a text is
  // evaluated every time, as is every text while the flag is already set.
  pure = pure && MathErrorFlag == 0;
  KnownValue& known = knownValues[(hash ^ (hash >> 16)) & 255];
  if (pure && known.text == expression) {
    SetStatusOfKnownValue();
    value = known.value;
    return true;
  }
  if (RefusedAtFirstCharacter(expression) || EvaluateExpression(expression, value) != StatusOk) return false;
  if (pure && MathErrorFlag == 0) {
    known.text = expression;
    known.value = value;
  }
  return true;
}

}  // namespace

std::optional<bool> EvaluateLoneToken(std::string_view token, std::string& out, double* place) {
  char first = FirstCharacter(token);
  bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first == '_';
  bool digit = first >= '0' && first <= '9';
  if (!letter && !digit) return std::nullopt;
  if (theVariables.FindVariable(token) != nullptr) return std::nullopt;
  if (letter) {
    if (!RefusedAtFirstCharacter(token)) return std::nullopt;
    out.append(token);
    out += ' ';
    return false;
  }
  NumberLiteral literal = ScanNumberLiteral(token);
  if (!literal.plain) return std::nullopt;
  if (place != nullptr) *place = literal.value;
  out += ' ';
  if (literal.asItStands) {
    out.append(token);
  } else {
    out += FormatNumber(literal.value);
  }
  out += ' ';
  return true;
}

namespace {

// POV-Ray 3 mode: a group that begins with "*", "/" or "^" continues the
// POV-Ray expression before it ("rgb <1, 0, 0> * Intensity").
bool ContinuesPovrayExpression(std::span<const std::string_view> group) {
  char first = FirstCharacter(group.front());
  return first == '*' || first == '/' || first == '^';
}

// Evaluates one group and appends its replacement to out: the assignment as it
// stood, the value, each followed by a blank; or, when the group is no
// expression, its tokens each followed by a blank.
bool EvaluateLineGroup(std::span<const std::string_view> group, std::string& out, double* place, IncludeAction include,
                   Scratch& scratch) {
  if (povray3Mode && ContinuesPovrayExpression(group)) {
    for (std::string_view token : group) {
      out.append(token);
      out += ' ';
    }
    return false;
  }
  if (group.size() == 1) {
    if (std::optional<bool> answer = EvaluateLoneToken(group.front(), out, place)) return *answer;
  }
  TokenizerState classifier;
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

    if (const CVariable* variable = theVariables.FindVariable(token)) {
      expression += '(';
      expression += variable->ValueText();
      expression += ')';
    } else {
      expression.append(token);
    }
  }

  if (!expression.empty()) {
    double value = 0.0;
    if (Evaluate(expression, value)) {
      if (!assignedName.empty()) {
        if (CVariable* variable = theVariables.FindVariable(assignedName)) {
          variable->SetValue(value);
        } else {
          theVariables.AddVariable(std::string(assignedName), value);
        }
      }
      if (place != nullptr) *place = value;
      out += assignPrefix;
      out += ' ';
      // A lone literal is its own text: the most common group of a scene.
      if (group.size() == 1 && expression == group.front() && ScanNumberLiteral(expression).asItStands) {
        out += expression;
      } else {
        out += FormatNumber(value);
      }
      out += ' ';
      return true;
    }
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

// The grouping below has two twins that change with it: ParenthesesStopEvaluation
// (groupcheck.cpp) repeats it without stopping, and ScanLine (linescan.cpp)
// answers the lines it can in one scan; tests hold each against this path.
bool EvaluateViews(std::span<const std::string_view> tokens, std::string& text, double* place, IncludeAction include,
                   Scratch& scratch) {
  text.clear();
  int goodCount = 0;
  bool afterWord = false;
  int16_t currentClass = 0, previousClass = 0;
  TokenizerState classifier;
  std::vector<std::string_view>& group = scratch.group;
  group.clear();

  auto flush = [&] {
    if (group.empty()) return;
    if (EvaluateLineGroup(group, text, place, include, scratch)) ++goodCount;
    group.clear();
  };

  for (std::string_view token : tokens) {
    previousClass = currentClass;
    currentClass = classifier.Classify(FirstCharacter(token));
    switch (currentClass) {
      case ClassBlank:
        if (previousClass == ClassWord) afterWord = true;
        break;
      case ClassSeparator:
      case ClassOther:
        flush();
        afterWord = false;
        text.append(token);
        break;
      default:
        if (afterWord && currentClass == ClassWord && !group.empty()) flush();
        group.push_back(token);
        afterWord = false;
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
  scratch.line = text;
  scratch.tokens.clear();
  TokenizeViews(scratch.line, scratch.tokens);
  return EvaluateViews(scratch.tokens, text, value, include, scratch);
}

bool EvaluateTokens(const std::vector<std::string>& tokens, std::string& text, double* value,
                    IncludeAction include) {
  ScratchLease lease;
  Scratch& scratch = *lease;
  scratch.tokens.assign(tokens.begin(), tokens.end());
  return EvaluateViews(scratch.tokens, text, value, include, scratch);
}

bool EvaluateTokenGroup(const std::vector<std::string>& group, std::string& piece, double* value,
                        IncludeAction include) {
  ScratchLease lease;
  Scratch& scratch = *lease;
  scratch.group.assign(group.begin(), group.end());
  piece.clear();
  return EvaluateLineGroup(scratch.group, piece, value, include, scratch);
}

bool EvaluateGroupViews(std::span<const std::string_view> group, std::string& out, double* place) {
  ScratchLease lease;
  return EvaluateLineGroup(group, out, place, nullptr, *lease);
}

bool EvaluateGroupExpression(std::string& expression, double& value) { return Evaluate(expression, value); }
