// Fatal errors, the source position they are reported at, and the number-to-text rule.
#include "diagnostics/diagnostics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

ErrorContext errorContext;

static void (*exitAction)(int code) = nullptr;

void SetExitAction(void (*action)(int code)) { exitAction = action; }

void ExitProgram(int code) {
  fflush(stdout);
  if (exitAction != nullptr) exitAction(code);
  std::exit(code);
}

static std::string FormatTextList(const char* format, va_list arguments) {
  va_list copy;
  va_copy(copy, arguments);
  int size = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size > 0) vsnprintf(text.data(), text.size() + 1, format, arguments);
  return text;
}

std::string FormatText(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string text = FormatTextList(format, arguments);
  va_end(arguments);
  return text;
}

void ReportError(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string message = FormatTextList(format, arguments);
  va_end(arguments);

  fputs("\n\n", stdout);
  if (errorContext.fileName != nullptr && errorContext.lineNumber != 0) {
    printf("%s:%ld ", errorContext.fileName, static_cast<long>(errorContext.lineNumber));
  }
  printf("%s\n\n", message.c_str());
  ExitProgram(1);
}

namespace {

// Digits are written two at a time, from the right.
constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr uint64_t PowersOfTen[] = {1,
                                    10,
                                    100,
                                    1000,
                                    10000,
                                    100000,
                                    1000000,
                                    10000000,
                                    100000000,
                                    1000000000,
                                    10000000000,
                                    100000000000,
                                    1000000000000,
                                    10000000000000,
                                    100000000000000,
                                    1000000000000000};
constexpr uint64_t PowersOfFive[] = {1, 5, 25, 125, 625, 3125, 15625, 78125, 390625, 1953125, 9765625};

// The number of digits of a number below 10^15, at least one.
int DigitCount(uint64_t number) {
  const int guess = ((64 - std::countl_zero(number | 1)) * 1233) >> 12;
  return std::max(1, guess + (number >= PowersOfTen[guess] ? 1 : 0));
}

// Writes the last count digits of number, leading zeros included, so that
// they end at end; numbers below 2^32 take the cheaper 32-bit division.
template <typename Number>
[[gnu::always_inline]] inline char* WriteDigits(char* end, Number number, int count) {
  for (; count >= 2; count -= 2) {
    end -= 2;
    std::memcpy(end, DigitPairs + 2 * (number % 100), 2);
    number /= 100;
  }
  if (count != 0) *--end = static_cast<char>('0' + number);
  return end;
}
[[gnu::always_inline]] inline char* WriteDigits(char* end, uint64_t number, int count) {
  if (number <= UINT32_MAX) return WriteDigits<uint32_t>(end, static_cast<uint32_t>(number), count);
  return WriteDigits<uint64_t>(end, number, count);
}

// The text of a finite value below 1e15 in magnitude: its whole part, then
// `places` decimals (none: no point) of which decimals holds the digits.
[[gnu::always_inline]] inline size_t WriteFixed(double value, uint64_t whole, uint64_t decimals, int places,
                                                char* out) {
  const bool negative = std::signbit(value);
  const int wholeDigits = DigitCount(whole);
  const auto size = static_cast<size_t>(negative + wholeDigits + (places != 0 ? places + 1 : 0));
  char* end = out + size;
  if (places != 0) {
    end = WriteDigits(end, decimals, places);
    *--end = '.';
  }
  WriteDigits(end, whole, wholeDigits);
  if (negative) out[0] = '-';
  return size;
}

// The text of "%.10f" for a value below 1e15 in magnitude that is whole or
// has at most ten binary places (halves, quarters, ...), or 0. Such a value's
// decimals are exact: its fraction F / 2^k is F * 5^k / 10^k, k digits.
size_t FormatFewPlaces(double value, char* out) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < 1e15)) return 0;
  if (magnitude == 0.0) return WriteFixed(value, 0, 0, 0, out);
  uint64_t bits = 0;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const auto biased = static_cast<int>(bits >> 52);
  if (biased == 0) return 0;  // far below the tenth decimal
  const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | uint64_t{1} << 52;
  const int zeros = std::countr_zero(mantissa);
  const int places = 52 - (biased - 1023) - zeros;  // binary places of the value
  if (places > 10) return 0;
  if (places <= 0) return WriteFixed(value, static_cast<uint64_t>(magnitude), 0, 0, out);
  const uint64_t odd = mantissa >> zeros;  // magnitude = odd / 2^places
  const uint64_t fraction = odd & ((uint64_t{1} << places) - 1);
  return WriteFixed(value, odd >> places, fraction * PowersOfFive[places], places, out);
}

// The text of "%.10f" for magnitudes below 1e15, computed exactly: the value
// times 10^10 as an integer of 64 or 128 bits, rounded half to even like printf.
// Writes at most ShortNumberSize bytes to out and gives their count, or 0.
size_t FormatFixed10(double value, char* out) {
  double magnitude = std::fabs(value);
  if (!(magnitude < 1e15)) return 0;
  uint64_t whole = 0;
  uint64_t decimals = 0;
  if (magnitude == static_cast<double>(static_cast<uint64_t>(magnitude))) {
    whole = static_cast<uint64_t>(magnitude);  // a whole number is its own text
  } else {
    uint64_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    auto biased = static_cast<int>(bits >> 52);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    if (biased != 0) mantissa |= uint64_t{1} << 52;  // magnitude = mantissa * 2^(exponent - 52)
    int exponent = biased != 0 ? biased - 1023 : -1022;
    int shift = exponent - 52 + 10;  // value * 10^10 = mantissa * 5^10 * 2^shift
    if (shift < 0) {
      // Factors of two common to the mantissa and the divisor 2^-shift leave
      // the quotient as it is; what remains of a value with few binary
      // places is then worked out in 64 bits.
      int common = std::min(std::countr_zero(mantissa), -shift);
      mantissa >>= common;
      shift += common;
    }
    if (shift <= 0 && shift > -64 && mantissa < (uint64_t{1} << 40)) {
      uint64_t product = mantissa * 9765625u;  // below 2^64
      int drop = -shift;
      uint64_t small = drop == 0 ? product : product >> drop;
      if (drop != 0) {
        uint64_t rest = product & ((uint64_t{1} << drop) - 1);
        uint64_t half = uint64_t{1} << (drop - 1);
        if (rest > half || (rest == half && (small & 1) != 0)) ++small;
      }
      whole = small / 10000000000u;
      decimals = small % 10000000000u;
    } else {
      unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * 9765625u;
      if (shift >= 0) {
        scaled <<= shift;
      } else if (-shift >= 100) {
        scaled = 0;
      } else {
        int drop = -shift;
        unsigned __int128 rest = scaled & ((static_cast<unsigned __int128>(1) << drop) - 1);
        unsigned __int128 half = static_cast<unsigned __int128>(1) << (drop - 1);
        scaled >>= drop;
        if (rest > half || (rest == half && (scaled & 1) != 0)) ++scaled;
      }
      if ((scaled >> 64) == 0) {  // below 1.8e9: 64-bit division, far cheaper
        auto small = static_cast<uint64_t>(scaled);
        whole = small / 10000000000u;
        decimals = small % 10000000000u;
      } else {
        whole = static_cast<uint64_t>(scaled / 10000000000u);
        decimals = static_cast<uint64_t>(scaled % 10000000000u);
      }
    }
  }
  int places = decimals != 0 ? 10 : 0;
  for (; places != 0 && decimals % 10 == 0; --places) decimals /= 10;
  return WriteFixed(value, whole, decimals, places, out);
}

// The texts of recent values, by their bits: a scene
// substitutes the same variables and gets the same results line after line.
struct RecentText {
  uint64_t bits = 0;
  uint8_t size = 0;  // 0: empty
  char text[31];
};
std::array<RecentText, 256> recentTexts;

// FormatShortNumber's text through the texts of recent values.
size_t FormatRecent(double value, char* out) {
  if (std::isnan(value) || std::isinf(value)) return 0;
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  RecentText& recent = recentTexts[(bits * 0x9E3779B97F4A7C15u) >> 56];
  static_assert(sizeof recent.text < ShortNumberSize);
  if (recent.size != 0 && recent.bits == bits) {
    std::memcpy(out, recent.text, sizeof recent.text);  // a fixed size: no call
    return recent.size;
  }
  size_t size = FormatFewPlaces(value, out);
  if (size == 0) size = FormatFixed10(value, out);
  if (size != 0 && size <= sizeof recent.text) {
    recent.bits = bits;
    recent.size = static_cast<uint8_t>(size);
    std::memcpy(recent.text, out, sizeof recent.text);
  }
  return size;
}

}  // namespace

// A value of few binary places is written at once: that costs less than a
// miss among the recent texts, which lines answered with new values (a
// product of each of many variables) would see at every group.
size_t FormatShortNumber(double value, char* out) {
  if (size_t size = FormatFewPlaces(value, out); size != 0) return size;
  return FormatRecent(value, out);
}

// The text of a value being set (a variable's, an assignment's) is likely
// one of the recent ones, as loops and scenes set the same values again.
std::string FormatNumber(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char fixed[ShortNumberSize];
  if (size_t size = FormatRecent(value, fixed); size != 0) return std::string(fixed, size);
  std::string text;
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
