// The expression evaluator: an expression text to a double, with a silent status for texts that are not expressions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using ExprStatus = int16_t;

inline constexpr ExprStatus StatusOk = 0;
inline constexpr ExprStatus StatusBadToken = -1;
inline constexpr ExprStatus StatusDivideByZero = 2;
inline constexpr ExprStatus StatusFactorialDomain = 4;
inline constexpr ExprStatus StatusUnknownFunction = 5;
inline constexpr ExprStatus StatusMisplacedOperator = 7;

// Internal codes of the comparisons after the rewrite.
inline constexpr unsigned char OpGreaterEqual = 250;
inline constexpr unsigned char OpGreater = 251;
inline constexpr unsigned char OpLessEqual = 252;
inline constexpr unsigned char OpLess = 253;
inline constexpr unsigned char OpNotEqual = 254;
inline constexpr unsigned char OpEqual = 255;

// The status shared by all passes; written by every pass and by the
// functions that report errors, read and cleared by eval().
extern ExprStatus exprStatus;

// Evaluates text (comparisons are rewritten in place) and always writes
// result; returns the status, 0 when the text was an expression.
ExprStatus EvaluateExpression(std::string& text, double& result);

// The number reader's rule, which the fast path of line evaluation applies
// ahead of an evaluation to skip it for the commonest texts. It is inline
// because it runs once per group of every scene line. Its twin is ReadNumber
// in evaluator.cpp: a change to one is a change to both.

// The powers of ten that the number reader scales its digits by, each exact.
inline constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// What one scan of a text tells about it as a number literal (digits, a
// point, digits; at least one digit).
struct NumberLiteral {
  // At most 15 digits: the value is the number reader's conversion of the
  // text, the digits as an exact integer over an exact power of ten, one
  // correctly rounded division. Such texts, the most common groups of a
  // scene, need no evaluation.
  bool plain = false;
  // FormatNumber writes the value back exactly as the text stands: no leading
  // zero, at most ten decimals and no trailing zero among them, at most 15
  // digits, and with decimals a whole part below 2^18, where the double lies
  // within a fifth of the tenth decimal's unit of the literal.
  bool asItStands = false;
  double value = 0.0;
};

inline NumberLiteral ScanNumberLiteral(std::string_view text) {
  NumberLiteral literal;
  // The longest text of either kind: six whole digits, a point, ten decimals.
  if (text.empty() || text.size() > 17) return literal;
  uint64_t digits = 0;
  uint64_t whole = 0;
  int count = 0;
  int decimals = -1;  // digits after the point; -1 before the point
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') {
      digits = digits * 10 + static_cast<uint64_t>(ch - '0');
      ++count;
      if (decimals >= 0) ++decimals;
    } else if (ch == '.' && decimals < 0) {
      decimals = 0;
      whole = digits;
    } else {
      return literal;
    }
  }
  if (count == 0) return literal;
  if (text.size() <= 16 && count <= 15) {
    literal.plain = true;
    literal.value = static_cast<double>(digits) / PowersOfTen[decimals < 0 ? 0 : decimals];
  }
  int wholeCount = decimals < 0 ? count : count - decimals;
  if (wholeCount == 0 || wholeCount > 15 || (text[0] == '0' && wholeCount > 1)) return literal;
  literal.asItStands =
      decimals < 0 || (decimals >= 1 && decimals <= 10 && text.back() != '0' && wholeCount <= 6 && whole < 262144);
  return literal;
}
