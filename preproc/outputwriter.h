// The output writer: each processed line to "$.POV" behind its "/*file:line*/" annotation.
#pragma once

#include <string>

void WriteOutputLine(const std::string& line);
