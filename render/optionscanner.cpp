// The option scanner: one option (switch character, letter, value) at a time from the argument vector.
#include "render/optionscanner.h"

#include <cstring>

// Walks the argument vector with two cursors, argIndex for the next argument and nextChar for the
// place inside the current one, and hands out one option per call. When NextOption answers
// OptionEnd, the caller looks at ArgIndex for a file name and must call SkipArgument before
// scanning on.
void COptionScanner::Init(int count, char** vector, const char* options) {
  argc = static_cast<int16_t>(count);
  argv = vector;
  optionString = options;
  nextChar = nullptr;
  finished = 0;
  rawOptionChar = 0;
  optionChar = 0;
  optionValue = nullptr;
  argIndex = 1;
}

// Ends the current run of option arguments.
static char EndRun(COptionScanner& scanner) {
  scanner.optionChar = OptionEnd;
  scanner.finished = -1;
  return OptionEnd;
}

char COptionScanner::NextOption() {
  optionValue = nullptr;
  if (nextChar == nullptr || *nextChar == '\0') {
    if (argIndex >= argc) return EndRun(*this);
    const char* argument = argv[argIndex];
    if (!IsSwitchCharacter(argument[0])) return EndRun(*this);  // an argument file: argIndex stays on it
    ++argIndex;
    switchChar = argument[0];
    nextChar = argument + 1;
    // argIndex is already past the lone or doubled switch here, so the argument after it becomes
    // the file name.
    if (*nextChar == '\0' || IsSwitchCharacter(*nextChar)) return EndRun(*this);
  }

  char letter = *nextChar++;
  rawOptionChar = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
  const char* entry = std::strchr(optionString, rawOptionChar);
  // nextChar stays inside the word, so the next call goes on with the character after the unknown
  // letter.
  if (entry == nullptr) {
    optionChar = OptionUnknown;
    return OptionUnknown;
  }
  if (entry[1] == ':') {
    if (*nextChar != '\0') {
      optionValue = nextChar;
    } else if (argIndex < argc && !IsSwitchCharacter(argv[argIndex][0])) {
      optionValue = argv[argIndex];
      ++argIndex;
    }
    nextChar = nullptr;
  }
  optionChar = rawOptionChar;
  return optionChar;
}

void COptionScanner::SkipArgument() {
  if (finished == 0) return;
  nextChar = nullptr;
  ++argIndex;
  finished = 0;
}
