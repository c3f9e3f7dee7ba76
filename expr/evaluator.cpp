// The expression evaluator: an expression text to a double, with a silent status for texts that are not expressions.
#include "expr/evaluator.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "diagnostics/diagnostics.h"
#include "expr/builtins.h"
#include "expr/checkedmath.h"
#include "expr/matherror.h"

ExprStatus exprStatus = StatusOk;

namespace {

constexpr int StackSize = 6;

// Passes nest once per parenthesis and function argument. A text nested
// deeper than this is no expression (status -1): the limit lies far beyond
// any scene and keeps the evaluator's recursion well inside the stack.
constexpr int MaxNestingDepth = 1000;

constexpr int TokenOperator = 1;
constexpr int TokenNumber = 2;
constexpr int TokenCall = 3;
constexpr int TokenBadCharacter = -1;
constexpr int TokenBadNumber = -2;
constexpr int TokenBadCall = -3;

struct OperatorRank {
  unsigned char code;
  char digit;
};

constexpr OperatorRank OperatorPrecedence[] = {
    {'+', '1'}, {'-', '1'}, {'*', '2'}, {'/', '2'}, {'^', '3'}, {'!', '4'},
    {OpGreaterEqual, '5'}, {OpGreater, '5'}, {OpLessEqual, '5'}, {OpLess, '5'}, {OpNotEqual, '5'}, {OpEqual, '5'},
};

// The stacks of one pass. The operator stack cannot fill up: an operator is
// pushed only after every operator of the same or a higher precedence has
// been applied, so it holds at most one per precedence level.
struct Pass {
  double operands[StackSize];
  unsigned char operators[StackSize];
  int operandCount = 0;
  int operatorCount = 0;
};

// Where the most recently finished pass stopped.
const char* resumePosition = nullptr;
int nestingDepth = 0;
bool tooDeep = false;

// The precedence of every byte (-1: none) and whether it is an operator
// character, looked up once per character.
constexpr std::array<int8_t, 256> PrecedenceTable = [] {
  std::array<int8_t, 256> table{};
  table.fill(-1);
  for (const OperatorRank& rank : OperatorPrecedence) table[rank.code] = static_cast<int8_t>(rank.digit - '0');
  return table;
}();

constexpr std::array<bool, 256> OperatorCharacters = [] {
  std::array<bool, 256> table{};
  for (const char* c = "!^*/+-()"; *c != '\0'; ++c) table[static_cast<unsigned char>(*c)] = true;
  for (int code = OpGreaterEqual; code <= 255; ++code) table[code] = true;
  return table;
}();

int Precedence(unsigned char code) { return PrecedenceTable[code]; }

bool IsOperatorCharacter(unsigned char c) { return OperatorCharacters[c]; }
bool IsLowercase(char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// What may follow a number or a call: an operator other than "(", a blank or the end.
bool EndsOperand(const char* p, const char* end) {
  return p == end || IsBlank(*p) || (*p != '(' && IsOperatorCharacter(static_cast<unsigned char>(*p)));
}

// Reads the token at p (up to end, where the text ends) and moves p past
// every character taken into it; tokenStart receives its first character.
int NextToken(const char*& p, const char* end, const char*& tokenStart) {
  while (p < end && IsBlank(*p)) ++p;
  tokenStart = p;
  if (p == end) return TokenBadCharacter;
  char c = *p;
  if (IsLowercase(c)) {
    while (p < end && (IsLowercase(*p) || IsDigit(*p))) ++p;
    if (p == end || *p != '(') return TokenBadCall;
    int depth = 0;
    do {
      if (*p == '(') ++depth;
      if (*p == ')') --depth;
      ++p;
    } while (depth > 0 && p < end);
    if (depth > 0) return TokenBadCall;
    return EndsOperand(p, end) ? TokenCall : TokenBadCall;
  }
  if (IsDigit(c) || c == '.') {
    ++p;
    while (p < end && IsDigit(*p)) ++p;
    if (p < end && *p == '.') {
      ++p;
      while (p < end && IsDigit(*p)) ++p;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
      ++p;
      if (p == end || (*p != '+' && *p != '-')) return TokenBadNumber;
      ++p;
      if (p == end || !IsDigit(*p)) return TokenBadNumber;
      while (p < end && IsDigit(*p)) ++p;
    }
    return EndsOperand(p, end) ? TokenNumber : TokenBadNumber;
  }
  ++p;
  return IsOperatorCharacter(static_cast<unsigned char>(c)) ? TokenOperator : TokenBadCharacter;
}

// The value of the number token from start to end, as strtod reads it. Up
// to 15 significant digits with a power of ten up to 22 either way are two
// exact doubles and one correctly rounded multiplication or division, which
// is what strtod gives; other texts go to strtod. Substituted variables make
// such numbers the most common operands. ScanNumberLiteral in evaluator.h
// restates it for plain literals.
double ReadNumber(const char* start, const char* end) {
  uint64_t digits = 0;
  int significant = 0;
  int seen = 0;
  int exponent = 0;  // of ten, applied to digits
  bool afterPoint = false;
  const char* p = start;
  for (; p < end; ++p) {
    if (IsDigit(*p)) {
      ++seen;
      if (digits != 0 || *p != '0') ++significant;
      digits = digits * 10 + static_cast<uint64_t>(*p - '0');
      if (afterPoint) --exponent;
    } else if (*p == '.' && !afterPoint) {
      afterPoint = true;
    } else {
      break;
    }
  }
  if (seen == 0 || significant > 15) return std::strtod(start, nullptr);
  if (p < end) {
    if (*p != 'e' && *p != 'E') return std::strtod(start, nullptr);  // a second point
    const char* e = p + 1;  // a sign and digits: the token has been checked
    bool negative = *e == '-';
    int value = 0;
    for (++e; e < end; ++e) {
      if (value > 1000) return std::strtod(start, nullptr);
      value = value * 10 + (*e - '0');
    }
    exponent += negative ? -value : value;
  }
  if (digits == 0) return 0.0;
  if (exponent >= 0 && exponent <= 22) return static_cast<double>(digits) * PowersOfTen[exponent];
  if (exponent < 0 && exponent >= -22) return static_cast<double>(digits) / PowersOfTen[-exponent];
  return std::strtod(start, nullptr);
}

bool PushOperand(Pass& pass, double value) {
  if (pass.operandCount == StackSize) return false;
  pass.operands[pass.operandCount++] = value;
  return true;
}

// An operator at the end of a text or group finds no right operand: it is
// dropped and the status is 7, as for an operator in a place where none
// belongs; its left operand stays the value.
void ApplyOperator(Pass& pass) {
  unsigned char code = pass.operators[--pass.operatorCount];
  if (pass.operandCount < 2) {
    exprStatus = StatusMisplacedOperator;
    return;
  }
  double right = pass.operands[--pass.operandCount];
  double& left = pass.operands[pass.operandCount - 1];
  switch (code) {
    case '+': left += right; break;
    case '-': left -= right; break;
    case '*': left *= right; break;
    case '/':
      if (right == 0.0) {
        RaiseMathError(MathOverflow, "'/' op.", 0.0);
        exprStatus = StatusDivideByZero;
      } else {
        left /= right;
      }
      break;
    case '^': left = CheckedPow(left, right); break;
    case '!': left = Factorial(right != 0.0 ? right : left); break;
    case OpGreaterEqual: left = left >= right ? 1.0 : 0.0; break;
    case OpGreater: left = left > right ? 1.0 : 0.0; break;
    case OpLessEqual: left = left <= right ? 1.0 : 0.0; break;
    case OpLess: left = left < right ? 1.0 : 0.0; break;
    case OpNotEqual: left = left != right ? 1.0 : 0.0; break;
    case OpEqual: left = left == right ? 1.0 : 0.0; break;
  }
}

void PushOperator(unsigned char code, Pass& pass) {
  while (pass.operatorCount > 0 && Precedence(code) <= Precedence(pass.operators[pass.operatorCount - 1])) {
    ApplyOperator(pass);
  }
  pass.operators[pass.operatorCount++] = code;
}

double EvaluateSubexpression(const char* p, const char* end);

// A call token from its name to its closing ")", which end points just past.
double CallFunction(const char* start, const char* end) {
  const char* open = start;
  while (*open != '(') ++open;
  size_t nameLength = static_cast<size_t>(open - start);
  const BuiltinFunction* row = BuiltinFunctions;
  while (row->name != nullptr && (std::strlen(row->name) != nameLength || std::memcmp(row->name, start, nameLength) != 0)) {
    ++row;
  }
  if (row->name == nullptr) {
    exprStatus = StatusUnknownFunction;
    return 0.0;
  }

  // The commas at depth 0 split the list; every comma after the second
  // starts the third argument anew. The last argument ends with the ")".
  const char* argumentStart[3] = {open + 1, nullptr, nullptr};
  const char* argumentEnd[3] = {end, end, end};
  int texts = 1;
  int depth = 0;
  for (const char* c = open + 1; c < end; ++c) {
    if (*c == '(') {
      ++depth;
    } else if (*c == ')') {
      --depth;
    } else if (*c == ',' && depth == 0) {
      if (texts < 3) argumentEnd[texts - 1] = c;
      argumentStart[texts < 3 ? texts : 2] = c + 1;
      if (texts < 3) ++texts;
    }
  }
  bool present[3];
  for (int i = 0; i < 3; ++i) {
    present[i] = argumentStart[i] != nullptr && argumentStart[i] != argumentEnd[i] && *argumentStart[i] != ')';
  }
  if ((!present[0] && (present[1] || present[2])) || (!present[1] && present[2])) {
    ReportError("%s: Incorrect parameters syntax", row->name);
  }
  int count = present[0] + present[1] + present[2];
  if (count != row->arity) ReportError("%s: Bad number of parameters, %d wanted", row->name, row->arity);

  double arguments[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < count; ++i) {
    arguments[i] = EvaluateSubexpression(argumentStart[i], argumentEnd[i]);
    if (tooDeep) return 0.0;
  }
  return row->handler(arguments);
}

// One pass from p to its ")" or to end. Beyond six operands side by side
// (as in (1)(2)(3)(4)(5)(6)(7)) the text is no expression: the pass stops
// with status -1 as on a bad token. A pass without operands gives 0.
double EvaluateSubexpression(const char* p, const char* end) {
  exprStatus = StatusOk;
  if (nestingDepth == MaxNestingDepth) tooDeep = true;
  if (tooDeep) {
    resumePosition = p;
    return 0.0;
  }
  ++nestingDepth;
  Pass pass;
  bool afterOperator = false;
  bool stopped = false;
  while (p < end && !tooDeep) {
    const char* tokenStart = nullptr;
    int kind = NextToken(p, end, tokenStart);
    if (kind < 0) {
      stopped = true;
      break;
    }
    unsigned char code = static_cast<unsigned char>(*tokenStart);
    if (kind == TokenOperator && code == ')') break;
    if (kind == TokenOperator && code != '(') {
      if (afterOperator || pass.operandCount == 0) {
        if (!PushOperand(pass, 0.0)) {
          stopped = true;
          break;
        }
        if (code != '+' && code != '-') exprStatus = StatusMisplacedOperator;
      }
      afterOperator = true;
      PushOperator(code, pass);
    } else {
      double operand;
      if (kind == TokenNumber) {
        operand = ReadNumber(tokenStart, p);
      } else if (kind == TokenCall) {
        operand = CallFunction(tokenStart, p);
      } else {
        operand = EvaluateSubexpression(p, end);
        p = resumePosition;
      }
      if (!PushOperand(pass, operand)) {
        stopped = true;
        break;
      }
      afterOperator = false;
    }
    while (p < end && IsBlank(*p)) ++p;
  }
  --nestingDepth;
  resumePosition = p;
  if (stopped || tooDeep) {
    exprStatus = StatusBadToken;
    return 0.0;
  }
  while (pass.operatorCount > 0) ApplyOperator(pass);
  return pass.operandCount > 0 ? pass.operands[pass.operandCount - 1] : 0.0;
}

// Makes every comparison one byte, so that each operator is one character.
void RewriteComparisons(char* text, size_t length) {
  for (size_t i = 0; i < length;) {
    char c = text[i];
    if (i + 1 < length && text[i + 1] == '=' && std::strchr("=!<>", c) != nullptr) {
      unsigned char code = c == '=' ? OpEqual : c == '!' ? OpNotEqual : c == '<' ? OpLessEqual : OpGreaterEqual;
      text[i] = static_cast<char>(code);
      text[i + 1] = ' ';
      i += 2;
    } else {
      if (c == '<') text[i] = static_cast<char>(OpLess);
      if (c == '>') text[i] = static_cast<char>(OpGreater);
      ++i;
    }
  }
}

}  // namespace

ExprStatus EvaluateExpression(std::string& text, double& result) {
  size_t length = std::strlen(text.c_str());
  RewriteComparisons(text.data(), length);
  nestingDepth = 0;
  tooDeep = false;
  result = EvaluateSubexpression(text.data(), text.data() + length);
  return exprStatus;
}
