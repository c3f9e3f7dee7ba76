// Line evaluation: grouping into expressions, substitution of variables, assignments, the rebuilt line.
#pragma once

#include <string>
#include <vector>

// Rewrites text; true when exactly one group evaluated. When value is given
// it receives the value of the last group that evaluated.
bool EvaluateLine(std::string& text, double* value, bool include);
bool EvaluateTokens(const std::vector<std::string>& tokens, std::string& text, double* value, bool include);
bool EvaluateTokenGroup(const std::vector<std::string>& group, std::string& piece, double* value, bool include);
