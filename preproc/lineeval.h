// Line evaluation: grouping into expressions, substitution of variables, assignments, the rebuilt line.
#pragma once

#include <string>
#include <vector>

// What a quoted token of an #include line is handed to: the source reader's
// include, which reads the named file in place of the line and answers true
// when it took the token (the token then leaves its group). Line evaluation
// knows no files; without an action quoted tokens are text like any other.
using IncludeAction = bool (*)(const std::string& name);

// Rewrites text; true when exactly one group evaluated. When value is given
// it receives the value of the last group that evaluated.
bool EvaluateLine(std::string& text, double* value, IncludeAction include = nullptr);
bool EvaluateTokens(const std::vector<std::string>& tokens, std::string& text, double* value,
                    IncludeAction include = nullptr);
bool EvaluateTokenGroup(const std::vector<std::string>& group, std::string& piece, double* value,
                        IncludeAction include = nullptr);
