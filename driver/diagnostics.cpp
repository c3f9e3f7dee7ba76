// Fatal errors, the source position they are reported at, and the number-to-text rule.
#include "driver/diagnostics.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

ErrorContext errorContext;

void ExitProgram(int code) {
  fflush(stdout);
#ifdef KALVANE_FUZZING
  throw ProgramExit{code};
#else
  std::exit(code);
#endif
}

void ReportError(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list copy;
  va_copy(copy, arguments);
  int size = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string message(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size > 0) vsnprintf(message.data(), message.size() + 1, format, arguments);
  va_end(arguments);

  fputs("\n\n", stdout);
  if (errorContext.fileName != nullptr && errorContext.lineNumber != 0) {
    printf("%s:%ld ", errorContext.fileName, static_cast<long>(errorContext.lineNumber));
  }
  printf("%s\n\n", message.c_str());
  ExitProgram(1);
}

std::string FormatNumber(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char small[48];
  int size = snprintf(small, sizeof small, "%.10f", value);
  std::string text;
  if (size < static_cast<int>(sizeof small)) {
    text.assign(small, static_cast<size_t>(size));
  } else {
    text.resize(static_cast<size_t>(size));
    snprintf(text.data(), text.size() + 1, "%.10f", value);
  }
  if (text.find('.') != std::string::npos) {
    size_t end = text.size();
    while (end > 1 && text[end - 1] == '0') --end;
    if (end > 0 && text[end - 1] == '.') --end;
    text.resize(end);
  }
  return text;
}
