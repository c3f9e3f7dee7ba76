// The warning for POV-Ray 3's loop and macro directives, whose bodies Kalvane rewrites once.
#pragma once

#include <cstdint>
#include <string>

// Warns, once per file and directive name, when line holds #while, #for or #macro.
void WarnOfPovrayLoop(const std::string& line, const char* fileName, int32_t lineNumber);

// Forgets the warnings given (a new pass).
void ResetLoopWarnings();
