// The option scanner: one option (switch character, letter, value) at a time from the argument vector.
#pragma once

#include <cstdint>
#include <cstring>

inline constexpr const char* SwitchCharacters = "+-/";
// A character that starts an option, on the command line and in argument files.
inline bool IsSwitchCharacter(char c) { return c != '\0' && std::strchr(SwitchCharacters, c) != nullptr; }
inline constexpr const char* OptionString = "D:V:P:X:F:C:Q:A:B:J:K:M:R:W:H:S:E:I:O:L:U:?:N:V:P:I:O:L:";
inline constexpr char OptionUnknown = static_cast<char>(0xA8);
inline constexpr char OptionEnd = static_cast<char>(0xFF);  // -1 as a signed byte

class COptionScanner {
 public:
  void Init(int count, char** vector, const char* options);
  char NextOption();
  void SkipArgument();
  int16_t ArgIndex() const { return argIndex; }

  char** argv = nullptr;
  const char* optionString = nullptr;
  const char* nextChar = nullptr;
  int16_t argc = 0;
  int16_t finished = 0;
  int16_t argIndex = 1;
  char switchChar = 0;
  char optionChar = 0;
  char rawOptionChar = 0;
  const char* optionValue = nullptr;
};
