// The expression evaluator: an expression text to a double, with a silent status for texts that are not expressions.
#pragma once

#include <cstdint>
#include <string>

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
