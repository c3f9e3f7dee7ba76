// Whether the evaluation of a line would stop at its parentheses, found without stopping.
#pragma once

#include <string_view>

// True when EvaluateLine in POV-Ray 3 mode would report "Syntax Error in
// nested parenthesis" or "Missing %d %c parenthesis in math expression" for
// line: the tokenizer counts every parenthesis outside strings, the grouping
// those that begin a token.
bool ParenthesesStopEvaluation(std::string_view line);
