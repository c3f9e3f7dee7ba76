// Fatal errors, the source position they are reported at, and the number-to-text rule.
#pragma once

#include <cstdint>
#include <string>

// The source file and line being processed. Only the source reader writes it;
// fileName points at the path its caller passed and stays null until the
// first source file is opened.
struct ErrorContext {
  const char* fileName = nullptr;
  int32_t lineNumber = 0;
};

extern ErrorContext errorContext;

// Prints "\n\n", the context "file:line " when both parts are set, the
// message and "\n\n" to standard output, then ends the program with exit
// code 1. The message is never cut.
[[noreturn]] void ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text of a formatted print, of any length.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Ends the program: flushes standard output and runs the exit handlers, so
// the program-wide objects are destroyed in reverse order.
[[noreturn]] void ExitProgram(int code);

// A way out that ExitProgram takes after the flush in place of ending the
// program, for a harness that runs whole passes in process (the fuzz targets
// throw); it must not return. nullptr: the program ends again.
void SetExitAction(void (*action)(int code));

// "%.10f" with trailing zeros and a trailing point removed. Values of any
// magnitude are written in full; infinities give "inf" and "-inf", undefined
// values "nan".
std::string FormatNumber(double value);
// FormatNumber's text into out, for every finite value below 1e15 in
// magnitude, whose text has at most ShortNumberSize bytes; else 0, for
// FormatNumber to answer.
inline constexpr size_t ShortNumberSize = 32;
size_t FormatShortNumber(double value, char* out);
