// The line-range include: "name[,first[,last]]" read in place of the #include line.
#pragma once

#include <string>

// Reads the file that text names; false when it is POV-Ray's to read, so that
// the include token is given back as written.
bool IncludeLineRange(const std::string& text);

// Evaluates an #include line, reading the files it names; true when one of
// them was handed on to POV-Ray, so that the line is to be written.
bool EvaluateIncludeLine(std::string& line);
