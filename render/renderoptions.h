// The record of render settings, the option letters' effects, the command line and argument files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/animation.h"
#include "render/optionscanner.h"
#include "render/povrayswitches.h"

inline constexpr int PathTextSize = 260;
inline constexpr int MaxLibraryPaths = 10;

// A switch of POV-Ray 3.7 as it was given: it reaches POV-Ray in "$.DEF" as written.
struct GivenSwitch {
  char switchCharacter;
  const PovraySwitch* entry;
  std::string value;  // what followed the name, in capitals
};

class RenderOptions : public COptionScanner {
 public:
  void SetDefaults();
  void HandleOption(char switchCharacter, char letter, const char* value);
  // The value an own option takes: none for /J or /D given apart from it.
  const char* OwnOptionValue(char letter, const char* value);
  void ScanCommandLine(int count, char** vector);
  void ScanOptions();
  void ReadArgumentFile(const char* path);
  // A POV-Ray INI file, "name.ini" or "name.ini[Section]".
  void ReadIniFile(const char* argument);
  // One option word of an argument or INI file, in capitals.
  void HandleWord(const char* word);
  // A switch of POV-Ray 3.7 (the letters after the switch character);
  // false, and nothing done, when the letters are not one.
  bool TakePovraySwitch(char switchCharacter, const char* letters);
  // A name that stands for itself: a scene is +I, an INI file is read.
  void TakeBareName(const char* argument);

  uint8_t displayOn;
  char displayType;
  char displayPalette;
  uint8_t verbose;
  uint8_t pauseAtEnd;
  uint8_t allowAbort;
  uint8_t fileOutput;
  char fileType;
  std::string fileDepth;  // the bit depth after a type of POV-Ray 3.7: +FN16
  uint8_t continueTrace;
  int16_t quality;
  uint8_t antialias;
  double aaThreshold;
  int16_t bufferSize;
  uint8_t jitter;
  double jitterScale;
  double clockValue;
  uint8_t boundingSlabs;
  int16_t boundingThreshold;
  int16_t maxSymbols;
  double languageVersion;
  int16_t aaDepth;
  int16_t width;
  int16_t height;
  int16_t startRow;
  int16_t endRow;
  int16_t startColumn;
  int16_t endColumn;
  char inputFile[PathTextSize];
  char outputFile[PathTextSize];
  char libraryPaths[MaxLibraryPaths][PathTextSize];
  int16_t libraryPathCount;
  uint8_t vistaBuffer;
  uint8_t lightBuffer;
  uint8_t splitFinite;
  uint8_t splitAll;
  uint8_t boundQuadrics;
  uint8_t preview;
  Animation animation;
  std::vector<GivenSwitch> povraySwitches;  // in the order given, the animation's among them
};

// The numbers of option values: blanks, one sign, digits (a real number also
// a point and an exponent); no digits give 0. Integers wrap at 16 bits.
int16_t ReadOptionInteger(const char* text);
double ReadOptionReal(const char* text);
// The text with its ASCII letters in capitals, as options are read.
std::string UpperCase(std::string text);

// A name of a scene file (ends in ".pov", any case) that exists.
bool NamesScene(const char* argument);
// A name of an INI file: ends in ".ini" (any case), or "name.ini[Section]".
bool NamesIniFile(const char* argument);
// The file that such a name names: the name without its "[Section]".
std::string IniFilePath(const char* argument);

extern RenderOptions renderOptions;        // the render settings and the option scanner
extern std::string povrayLocation;         // /N, #path
extern std::string inputVariableFile;      // /I
extern std::string outputVariableFile;     // /O, "$.VAR" in a loop
extern std::string loopCondition;          // /L, #loop
extern std::vector<std::string> declarations;  // /V, in command-line order
extern uint8_t printVariables;             // /P, _print
extern int16_t frameSlots;                 // /J: frames rendered at once, 0 for one a processor; -1 without /J
extern uint8_t writeJobList;               // /D: the folder of frames and its job list, nothing rendered

// Sets the loop condition of /L and #loop: no text never holds, so the passes
// go on until _break; a text stands in parentheses.
void SetLoopCondition(const char* text);
