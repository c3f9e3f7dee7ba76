// The output writer: each processed line to "$.POV" behind its "/*file:line*/" annotation.
#pragma once

#include <string>

class CTextFile;

void WriteOutputLine(const std::string& line);

extern CTextFile sceneOutput;  // "$.POV", closed until parsing starts
