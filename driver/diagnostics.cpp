// Fatal errors, the source position they are reported at, and the number-to-text rule.
#include "driver/diagnostics.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Ends the program on a fatal error and turns doubles into text. ReportError prints its message,
// prefixed with the file and line held in the shared errorContext when both are set, and leaves
// through ExitProgram with code 1. FormatNumber tries exact integer arithmetic first and falls
// back to snprintf for large magnitudes; both ways drop trailing zeros.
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
  // The measuring vsnprintf uses up its list, so it gets a copy and the original stays fresh for
  // the second call.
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

// The text of "%.10f" for magnitudes below 1e15, computed exactly: the value
// times 10^10 as a 128-bit integer, rounded half to even like printf.
static bool FormatFixed10(double value, std::string& text) {
  double magnitude = std::fabs(value);
  // Written negated so that NaN is refused too. The bound keeps the scaled value within 84 bits
  // and the whole part within 64.
  if (!(magnitude < 1e15)) return false;
  int exponent = 0;
  double fraction = std::frexp(magnitude, &exponent);  // magnitude = fraction * 2^exponent
  auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
  int shift = exponent - 53 + 10;  // value * 10^10 = mantissa * 5^10 * 2^shift
  unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * 9765625u;
  if (shift >= 0) {
    scaled <<= shift;
  } else if (-shift >= 100) {
    // The product is below 2^77, so a drop of 100 bits or more leaves far less than one half.
    scaled = 0;
  } else {
    int drop = -shift;
    unsigned __int128 rest = scaled & ((static_cast<unsigned __int128>(1) << drop) - 1);
    unsigned __int128 half = static_cast<unsigned __int128>(1) << (drop - 1);
    scaled >>= drop;
    // A tie goes to the even neighbour: 2^-11 scales to 4882812.5, stays at 4882812 and gives
    // "0.0004882812".
    if (rest > half || (rest == half && (scaled & 1) != 0)) ++scaled;
  }
  auto whole = static_cast<uint64_t>(scaled / 10000000000u);
  auto decimals = static_cast<uint64_t>(scaled % 10000000000u);
  char digits[48];
  char* end = digits + sizeof digits;
  char* start = end;
  if (decimals != 0) {
    int places = 10;
    // Ends because decimals is not zero: 2.5 has 5000000000, which becomes 5 with one place left.
    while (decimals % 10 == 0) {
      decimals /= 10;
      --places;
    }
    for (; places > 0; --places) {
      *--start = static_cast<char>('0' + decimals % 10);
      decimals /= 10;
    }
    *--start = '.';
  }
  do {
    *--start = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  // The sign bit, unlike a comparison with zero, also marks -0.0, which gives "-0".
  if (std::signbit(value)) *--start = '-';
  text.assign(start, end);
  return true;
}

std::string FormatNumber(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::string text;
  if (FormatFixed10(value, text)) return text;
  char small[48];
  int size = snprintf(small, sizeof small, "%.10f", value);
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
