// Line evaluation: grouping into expressions, substitution of variables, assignments, the rebuilt line.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What a quoted token of an #include line is handed to: the source reader's
// include, which reads the named file in place of the line and answers true
// when it took the token (the token then leaves its group). Line evaluation
// knows no files; without an action quoted tokens are text like any other.
using IncludeAction = bool (*)(const std::string& name);

bool EvaluateTokens(const std::vector<std::string>& tokens, std::string& text, double* value,
                    IncludeAction include = nullptr);
bool EvaluateTokenGroup(const std::vector<std::string>& group, std::string& piece, double* value,
                        IncludeAction include = nullptr);

// The two commonest groups, a lone scene keyword and a lone number literal,
// that are no variable's name, answered as the general path would: true or
// false when the group was handled here (its replacement appended to out),
// nothing when it was not.
std::optional<bool> EvaluateLoneToken(std::string_view token, std::string& out, double* place);
// The evaluation by the token list, which EvaluateLine uses where the one
// scan of the line (linescan.h) does not answer.
bool EvaluateLineByTokens(std::string& text, double* value, IncludeAction include = nullptr);
// One group of a line without include, its replacement appended to out.
bool EvaluateGroupViews(std::span<const std::string_view> group, std::string& out, double* place);
// A group's expression, variables replaced, evaluated as a group's is; the
// text may be rewritten.
bool EvaluateGroupExpression(std::string& expression, double& value);
