// The record of render settings, the option letters' effects, the command line and argument files.
#include "render/renderoptions.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "diagnostics/diagnostics.h"
#include "platform/dosfile.h"
#include "render/errorscreen.h"
#include "render/help.h"

RenderOptions renderOptions;
std::string povrayLocation;
std::string inputVariableFile;
std::string outputVariableFile;
std::string loopCondition;
std::vector<std::string> declarations;
uint8_t printVariables = 0;
int16_t frameSlots = -1;
uint8_t writeJobList = 0;

void SetLoopCondition(const char* text) {
  if (text == nullptr) {
    loopCondition = "(1==0)";  // never true: the passes go on until _break
  } else if (text[0] == '(') {
    loopCondition = text;
  } else {
    loopCondition = std::string("(") + text + ")";
  }
}

void RenderOptions::SetDefaults() {
  displayOn = 0;
  displayType = '0';
  displayPalette = '3';
  verbose = 0;
  pauseAtEnd = 0;
  allowAbort = 0;
  fileOutput = 1;
  fileType = 'T';
  fileDepth.clear();
  continueTrace = 0;
  quality = 9;
  antialias = 0;
  aaThreshold = 0.3;
  bufferSize = 4;
  jitter = 1;
  jitterScale = 1.0;
  clockValue = 0.0;
  boundingSlabs = 1;
  boundingThreshold = 25;
  maxSymbols = 1000;
  languageVersion = 2.0;
  aaDepth = 3;
  width = 100;
  height = 100;
  startRow = 1;
  endRow = 100;
  startColumn = 1;
  endColumn = 100;
  std::strcpy(inputFile, "OBJECT.POV");
  std::strcpy(outputFile, "DATA.TGA");
  libraryPathCount = 0;
  vistaBuffer = 0;
  lightBuffer = 0;
  splitFinite = 0;
  splitAll = 0;
  boundQuadrics = 0;
  preview = 0;
  animation = Animation{};
  povraySwitches.clear();
}

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Reads an integer from the start of text: blanks, one sign, digits. It wraps
// around at 16 bits as the setting does; no digits give 0.
int16_t ReadOptionInteger(const char* text) {
  while (IsBlank(*text)) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  uint16_t value = 0;
  for (; IsDigit(*text); ++text) value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(*text - '0'));
  if (negative) value = static_cast<uint16_t>(0u - value);
  return static_cast<int16_t>(value);
}

// Reads a real number from the start of text: blanks, one sign, digits with
// an optional decimal point and exponent. No digits give 0.
double ReadOptionReal(const char* text) {
  while (IsBlank(*text)) ++text;
  const char* start = text;
  if (*text == '-' || *text == '+') ++text;
  bool digits = false;
  for (; IsDigit(*text); ++text) digits = true;
  if (*text == '.') {
    for (++text; IsDigit(*text); ++text) digits = true;
  }
  if (!digits) return 0.0;
  if (*text == 'E' || *text == 'e') {
    const char* exponent = text + 1;
    if (*exponent == '-' || *exponent == '+') ++exponent;
    if (IsDigit(*exponent)) {
      text = exponent;
      while (IsDigit(*text)) ++text;
    }
  }
  // strtod on the number alone: it would also take hexadecimal, "inf" and "nan".
  return std::strtod(std::string(start, text).c_str(), nullptr);
}

// Stores a value in one of the fixed 260-byte texts; a value that does not
// fit ends the program instead of being cut.
static void StoreText(char (&field)[PathTextSize], const char* value, char switchCharacter, char letter) {
  size_t length = std::strlen(value);
  if (length >= PathTextSize) {
    ReportError("Value of option %c%c is too long (more than %d characters)", switchCharacter, letter,
                PathTextSize - 1);
  }
  std::memcpy(field, value, length + 1);
}

// The number of /J: digits alone, up to 1000 frames at once.
static int16_t ReadFrameSlots(const char* value) {
  int slots = 0;
  for (const char* digit = value; *digit != '\0'; ++digit) {
    if (!IsDigit(*digit) || (slots = slots * 10 + (*digit - '0')) > 1000) {
      ReportError("PARAM /J: must be a number of frames from 0 to 1000, not <%s>", value);
    }
  }
  return static_cast<int16_t>(slots);
}

// The own options, which write the driver settings.
static void HandleOwnOption(char letter, const char* value, char rawOptionChar) {
  switch (letter) {
    case '?':
      PrintHelp();
    case 'D':
      writeJobList = 1;
      break;
    case 'J':
      frameSlots = value != nullptr ? ReadFrameSlots(value) : 0;
      break;
    case 'M':
      if (value == nullptr) ReportError("PARAM /%c: must have a string name", letter);
      MapLogFile(value);
    case 'I':
    case 'O':
      if (value == nullptr) ReportError("PARAM /%c: must have a string name", letter);
      (letter == 'I' ? inputVariableFile : outputVariableFile) = value;
      break;
    case 'L':
      SetLoopCondition(value);
      break;
    case 'N':
      povrayLocation = value != nullptr ? value : "";
      break;
    case 'P':
      printVariables = 1;
      break;
    case 'V':
      declarations.emplace_back(value != nullptr ? value : "");
      break;
    default:
      ReportError("Unknown Kalvane option : %c%c", '/', letter == OptionUnknown ? rawOptionChar : letter);
  }
}

// /J and /D take no value in a word of their own: "/J scene.pov" means the
// scene, which goes back to the command line; /D takes none at all.
const char* RenderOptions::OwnOptionValue(char letter, const char* value) {
  if (value == nullptr || (letter != 'D' && letter != 'J')) return value;
  bool separate = argv != nullptr && argIndex > 1 && value == argv[argIndex - 1];
  if (letter == 'J' && !separate) return value;
  if (!separate) ReportError("PARAM /%c: takes no value", letter);
  --argIndex;
  return nullptr;
}

// E and S: a column after "C", a row after "R" or a row given by digits alone.
static void SetRange(const char* value, int16_t& column, int16_t& row) {
  if (value == nullptr) return;
  if (value[0] == 'C') {
    column = ReadOptionInteger(value + 1);
  } else if (value[0] == 'R') {
    row = ReadOptionInteger(value + 1);
  } else if (IsDigit(value[0])) {
    row = ReadOptionInteger(value);
  }
}

// What an option letter of POV-Ray 2.2 was given: its sign, and its value in capitals or nullptr.
struct GivenLetter {
  char switchCharacter;
  const char* value;
  bool On() const { return switchCharacter == '+'; }
};

// The number of an option's value, or the setting's default when none is given.
static int16_t IntegerOr(const char* value, double fallback) {
  return value != nullptr ? ReadOptionInteger(value) : static_cast<int16_t>(fallback);
}
static double RealOr(const char* value, double fallback) {
  return value != nullptr ? ReadOptionReal(value) : fallback;
}

// How an option letter of POV-Ray 2.2 takes its value.
enum class LetterUse {
  Sign,      // the sign sets the flag, a value is ignored: +C, -P
  SignReal,  // the sign sets the flag, and when on a number or the default: +A0.3, +J
  Integer,   // a number or the default, whatever the sign: +B8, -Q
  Real,      // a real number or the default, whatever the sign: +K1.5
  Size,      // a width or height, of which then the whole is rendered: +W320
  Range,     // a column after "C", a row after "R" or digits alone: +EC50, +S7
  Text,      // a file name; none keeps the one there: +Iscene.pov
  // D, F, L, M, U: each read by a helper of its own.
  Display,
  FileType,
  Library,
  Memory,
  Buffers,
};

// An option letter of POV-Ray 2.2 and the fields it sets.
struct OptionLetter {
  char letter;
  LetterUse use;
  double fallback = 0.0;                                // the number without a value
  uint8_t RenderOptions::*flag = nullptr;               // Sign, SignReal
  double RenderOptions::*real = nullptr;                // SignReal, Real
  int16_t RenderOptions::*integers[3] = {};             // Integer: its one; Size: size, first, last; Range: column, row
  char (RenderOptions::*text)[PathTextSize] = nullptr;  // Text
};

using R = RenderOptions;
static const OptionLetter optionLetters[] = {
    {'A', LetterUse::SignReal, 0.3, &R::antialias, &R::aaThreshold},
    {'B', LetterUse::Integer, 4, nullptr, nullptr, {&R::bufferSize}},
    {'C', LetterUse::Sign, 0, &R::continueTrace},
    {'D', LetterUse::Display},
    {'E', LetterUse::Range, 0, nullptr, nullptr, {&R::endColumn, &R::endRow}},
    {'F', LetterUse::FileType},
    {'H', LetterUse::Size, 100, nullptr, nullptr, {&R::height, &R::startRow, &R::endRow}},
    {'I', LetterUse::Text, 0, nullptr, nullptr, {}, &R::inputFile},
    {'J', LetterUse::SignReal, 1.0, &R::jitter, &R::jitterScale},
    {'K', LetterUse::Real, 0.0, nullptr, &R::clockValue},
    {'L', LetterUse::Library},
    {'M', LetterUse::Memory},
    {'O', LetterUse::Text, 0, nullptr, nullptr, {}, &R::outputFile},
    {'P', LetterUse::Sign, 0, &R::pauseAtEnd},
    {'Q', LetterUse::Integer, 9, nullptr, nullptr, {&R::quality}},
    {'R', LetterUse::Integer, 3, nullptr, nullptr, {&R::aaDepth}},
    {'S', LetterUse::Range, 0, nullptr, nullptr, {&R::startColumn, &R::startRow}},
    {'U', LetterUse::Buffers},
    {'V', LetterUse::Sign, 0, &R::verbose},
    {'W', LetterUse::Size, 100, nullptr, nullptr, {&R::width, &R::startColumn, &R::endColumn}},
    {'X', LetterUse::Sign, 0, &R::allowAbort},
};

static const OptionLetter* FindOptionLetter(char letter) {
  for (const OptionLetter& entry : optionLetters) {
    if (entry.letter == letter) return &entry;
  }
  return nullptr;
}

// D: a display type and palette; a type alone keeps the palette, so the option line stays whole.
static void SetDisplay(RenderOptions& o, const GivenLetter& given) {
  o.displayOn = given.On();
  if (!given.On()) return;
  if (given.value == nullptr) {
    o.displayType = '0';
    o.displayPalette = '3';
    return;
  }
  o.displayType = given.value[0];
  if (given.value[1] != '\0') o.displayPalette = given.value[1];
}

// F: the output type. Another type letter is stored and passed on as it is;
// an output file of the default name follows the type.
static void SetFileType(RenderOptions& o, const GivenLetter& given) {
  o.fileOutput = given.On();
  if (!given.On()) return;
  o.fileType = given.value != nullptr ? given.value[0] : 'T';
  o.fileDepth.clear();
  // POV-Ray 2.2's types, then the extensions that POV-Ray 3.7 gives its own
  // (it would add ".png" to "data.tga").
  static const struct {
    char type;
    const char* name;
  } defaultNames[] = {{'T', "DATA.TGA"}, {'D', "DATA.DIS"}, {'R', "DATA"},     {'C', "DATA.TGA"}, {'N', "DATA.PNG"},
                      {'P', "DATA.PPM"}, {'J', "DATA.JPG"}, {'E', "DATA.EXR"}, {'H', "DATA.HDR"}};
  if (std::strstr(o.outputFile, "DATA") == nullptr) return;
  for (const auto& entry : defaultNames) {
    if (o.fileType == entry.type) std::strcpy(o.outputFile, entry.name);
  }
}

// L: one more library path, up to ten; those after are dropped.
static void AddLibraryPath(RenderOptions& o, const GivenLetter& given) {
  if (given.value == nullptr || o.libraryPathCount >= MaxLibraryPaths) return;
  StoreText(o.libraryPaths[o.libraryPathCount], given.value, given.switchCharacter, 'L');
  ++o.libraryPathCount;
}

// M: the bounding slabs after "B", the symbols (at least 1000) after "S", the language version after "V".
static void SetMemory(RenderOptions& o, const GivenLetter& given) {
  if (given.value == nullptr) return;
  const char* number = given.value[1] != '\0' ? given.value + 1 : nullptr;
  if (given.value[0] == 'B') {
    o.boundingSlabs = given.On();
    if (given.On()) o.boundingThreshold = IntegerOr(number, 25);
  } else if (given.value[0] == 'S') {
    o.maxSymbols = IntegerOr(number, 1000);
    if (o.maxSymbols < 1000) o.maxSymbols = 1000;
  } else if (given.value[0] == 'V') {
    o.languageVersion = RealOr(number, 2.0);
  }
}

// U: a buffer or split of two letters switched on, whatever the sign; what follows them is ignored.
static void SetBuffers(RenderOptions& o, const char* value) {
  static const struct {
    const char* code;
    uint8_t RenderOptions::*flag;
  } codes[] = {
      {"VB", &R::vistaBuffer}, {"LB", &R::lightBuffer},   {"SF", &R::splitFinite},
      {"SI", &R::splitAll},    {"BQ", &R::boundQuadrics}, {"PV", &R::preview},
  };
  if (value == nullptr || value[1] == '\0') return;
  for (const auto& code : codes) {
    if (value[0] == code.code[0] && value[1] == code.code[1]) o.*code.flag = 1;
  }
}

// Sets the fields that the letter's entry names, its value read as the entry says.
static void TakeOptionLetter(RenderOptions& o, const OptionLetter& entry, const GivenLetter& given) {
  const char* value = given.value;
  const auto& integers = entry.integers;
  switch (entry.use) {
    case LetterUse::Sign:
      o.*entry.flag = given.On();
      break;
    case LetterUse::SignReal:
      o.*entry.flag = given.On();
      if (given.On()) o.*entry.real = RealOr(value, entry.fallback);
      break;
    case LetterUse::Integer:
      o.*integers[0] = IntegerOr(value, entry.fallback);
      break;
    case LetterUse::Real:
      o.*entry.real = RealOr(value, entry.fallback);
      break;
    case LetterUse::Size:
      o.*integers[0] = IntegerOr(value, entry.fallback);
      o.*integers[1] = 1;
      o.*integers[2] = o.*integers[0];
      break;
    case LetterUse::Range:
      SetRange(value, o.*integers[0], o.*integers[1]);
      break;
    case LetterUse::Text:
      if (value != nullptr) StoreText(o.*entry.text, value, given.switchCharacter, entry.letter);
      break;
    case LetterUse::Display:
      SetDisplay(o, given);
      break;
    case LetterUse::FileType:
      SetFileType(o, given);
      break;
    case LetterUse::Library:
      AddLibraryPath(o, given);
      break;
    case LetterUse::Memory:
      SetMemory(o, given);
      break;
    case LetterUse::Buffers:
      SetBuffers(o, value);
      break;
  }
}

// One option as the scanner found it: one of Kalvane's own after '/', else a letter of POV-Ray 2.2.
void RenderOptions::HandleOption(char switchCharacter, char letter, const char* value) {
  if (switchCharacter == 0) return;
  if (value != nullptr && value[0] == '\0') value = nullptr;
  if (switchCharacter == '/') {
    HandleOwnOption(letter, OwnOptionValue(letter, value), rawOptionChar);
    return;
  }
  const OptionLetter* entry = FindOptionLetter(letter);
  if (entry == nullptr) {
    ReportError("Unknown PovRay option : %c%c", switchCharacter, letter == OptionUnknown ? rawOptionChar : letter);
  }
  std::string upper = value != nullptr ? UpperCase(value) : "";
  TakeOptionLetter(*this, *entry, {switchCharacter, value != nullptr ? upper.c_str() : nullptr});
}

// The animation switches: POV-Ray's defaults when no value is given; the sign
// matters only to +KC.
static void SetAnimation(Animation& a, const char* name, bool on, const char* value) {
  std::string switchName = name;
  if (switchName == "KFI" || switchName == "KFF") {
    a.framesGiven = true;
    (switchName == "KFI" ? a.initialFrame : a.finalFrame) = value != nullptr ? ReadOptionInteger(value) : 1;
  } else if (switchName == "KI") {
    a.initialClock = value != nullptr ? ReadOptionReal(value) : 0.0;
  } else if (switchName == "KF") {
    a.finalClock = value != nullptr ? ReadOptionReal(value) : 1.0;
  } else if (switchName == "KC") {
    a.cyclic = on;
  } else {
    bool start = switchName == "SF";
    (start ? a.subsetStartGiven : a.subsetEndGiven) = value != nullptr;
    (start ? a.subsetStart : a.subsetEnd) = value != nullptr ? ReadOptionReal(value) : 0.0;
  }
}

bool RenderOptions::TakePovraySwitch(char switchCharacter, const char* letters) {
  if (switchCharacter != '+' && switchCharacter != '-') return false;
  const PovraySwitch* entry = FindPovraySwitch(letters);
  if (entry == nullptr) return false;
  std::string value = UpperCase(letters + std::strlen(entry->name));
  if (entry->kind == SwitchKind::FileType) {
    // The F setting keeps the type, so that -F and +FT after it still hold.
    const char type[2] = {entry->name[1], '\0'};
    HandleOption(switchCharacter, 'F', type);
    if (switchCharacter == '+') fileDepth = value;
    return true;
  }
  if (entry->kind == SwitchKind::Animation) {
    SetAnimation(animation, entry->name, switchCharacter == '+', value.empty() ? nullptr : value.c_str());
  }
  povraySwitches.push_back({switchCharacter, entry, value});
  return true;
}

void RenderOptions::HandleWord(const char* word) {
  if (!IsSwitchCharacter(word[0]) || TakePovraySwitch(word[0], word + 1)) return;
  HandleOption(word[0], word[1], word[1] != '\0' && word[2] != '\0' ? word + 2 : nullptr);
}

// An existing file named by a path that begins with '/', which is no option of Kalvane's own.
static bool NamesExistingSceneOrIni(const char* argument) {
  if (NamesScene(argument)) return true;
  return NamesIniFile(argument) && DosExists(IniFilePath(argument));
}

void RenderOptions::ScanOptions() {
  for (;;) {
    // An argument holds one option; before its first letter, the whole of it may be more.
    if ((nextChar == nullptr || *nextChar == '\0') && argIndex < argc) {
      const char* argument = argv[argIndex];
      if (argument[0] == '/' && NamesExistingSceneOrIni(argument)) {
        ++argIndex;
        TakeBareName(argument);
        continue;
      }
      // Read by their first letter, these would be -D, -H, -I, -V with odd values.
      if (IsWindowOption(argument)) {
        ReportError("%s is an option of POV-Ray's X Window display, which Kalvane does not open "
                    "(\"kalvane --help\" shows Kalvane's options)", argument);
      }
      if (TakePovraySwitch(argument[0], argument + 1)) {
        ++argIndex;
        continue;
      }
    }
    if (NextOption() == OptionEnd) return;
    HandleOption(switchChar, optionChar, optionValue);
  }
}

bool NamesScene(const char* argument) {
  size_t length = std::strlen(argument);
  return length >= 4 && strcasecmp(argument + length - 4, ".pov") == 0 && DosExists(argument);
}

std::string IniFilePath(const char* argument) {
  std::string name = argument;
  if (!name.empty() && name.back() == ']' && name.rfind('[') != std::string::npos) name.erase(name.rfind('['));
  return name;
}

bool NamesIniFile(const char* argument) {
  std::string name = IniFilePath(argument);
  return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".ini") == 0;
}

void RenderOptions::TakeBareName(const char* argument) {
  if (NamesScene(argument)) {
    HandleOption('+', 'I', argument);
  } else if (NamesIniFile(argument)) {
    ReadIniFile(argument);
  } else {
    ReadArgumentFile(argument);
  }
}

void RenderOptions::ScanCommandLine(int count, char** vector) {
  // The scanner counts arguments in 16 bits.
  if (count > INT16_MAX) ReportError("Too many arguments (more than %d)", INT16_MAX - 1);
  Init(count, vector, OptionString);
  SetDefaults();
  while (ArgIndex() < argc) {
    ScanOptions();
    // A scene file holds no options: "kalvane scene.pov" means the scene.
    if (ArgIndex() < argc) TakeBareName(argv[ArgIndex()]);
    SkipArgument();
  }
}
