// Whether the evaluation of a line would stop at its parentheses, found without stopping.
#pragma once

#include <string_view>

// True when EvaluateLine would report "Syntax Error in nested parenthesis" or
// "Missing %d %c parenthesis in math expression" for line: the tokenizer
// counts every parenthesis, the grouping those that begin a token.
bool ParenthesesStopEvaluation(std::string_view line);
