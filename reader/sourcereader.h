// The source reader: a file line by line, comments removed, directives acted on, lines evaluated and written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int MaxNestedFiles = 64;

// Reads path from firstLine to lastLine (0 or less: no limit on that side).
void ParseSourceFile(const std::string& path, int32_t firstLine, int32_t lastLine);

// Whether line holds no quote, no '#' and no "/*", "*/" or "//": outside a
// comment, comment removal keeps such a line (without NUL, as the reader's
// lines are), and it holds no directive.
bool PlainLine(std::string_view line);

// The line-range include: "name[,first[,last]]" read in place of the
// #include line, through the reader again (reader, line, include, reader is
// the one recursion, all of it in this module).
// Reads the file that text names; false when it is POV-Ray's to read, so that
// the include token is given back as written.
bool IncludeLineRange(const std::string& text);

// Evaluates an #include line, reading the files it names; true when one of
// them was handed on to POV-Ray, so that the line is to be written.
bool EvaluateIncludeLine(std::string& line);

// Removes comments from line, carrying the block comment depth across lines.
void RemoveComments(std::string& line, int16_t& commentDepth);

extern int16_t includeDepth;  // source files being read
extern uint8_t userAbort;     // ESC during parsing
extern uint8_t systemAbort;   // #abort
