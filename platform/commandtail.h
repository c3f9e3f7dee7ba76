// A command tail split into arguments as the DOS C runtime splits it.
#pragma once

#include <string>
#include <vector>

// Blanks and tabs separate arguments; a double quote starts or ends a
// stretch in which they do not, and is itself dropped, so /L"(a >= 9)" is
// the one argument /L(a >= 9). Backslashes are ordinary characters, as DOS
// paths are full of them. A pair of quotes with nothing between them gives
// an empty argument.
std::vector<std::string> SplitCommandTail(const std::string& tail);
