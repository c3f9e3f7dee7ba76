// The source reader: a file line by line, comments removed, directives acted on, lines evaluated and written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

inline constexpr int MaxNestedFiles = 64;

// Reads path from firstLine to lastLine (0 or less: no limit on that side).
void ParseSourceFile(const std::string& path, int32_t firstLine, int32_t lastLine);

// The first name that found accepts of path as named and path under each
// library directory in turn, or "" when it accepts none: where the reader
// looks for a source file.
std::string FindSourceFile(const std::string& path, const std::function<bool(const std::string&)>& found);

// Whether line holds no quote, no '#' and no "/*", "*/" or "//": outside a
// comment, comment removal keeps such a line (without NUL, as the reader's
// lines are), and it holds no directive.
bool PlainLine(std::string_view line);

// Removes comments from line, carrying the block comment depth across lines.
void RemoveComments(std::string& line, int16_t& commentDepth);

extern int16_t includeDepth;  // source files being read
extern uint8_t userAbort;     // ESC during parsing
extern uint8_t systemAbort;   // #abort
