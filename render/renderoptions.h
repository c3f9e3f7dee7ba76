// The record of render settings, the option letters' effects, the command line and argument files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/optionscanner.h"

inline constexpr int PathTextSize = 260;
inline constexpr int MaxLibraryPaths = 10;

class RenderOptions : public COptionScanner {
 public:
  void SetDefaults();
  void HandleOption(char switchCharacter, char letter, const char* value);
  void ScanCommandLine(int count, char** vector);
  void ScanOptions();
  void ReadArgumentFile(const char* path);

  uint8_t displayOn;
  char displayType;
  char displayPalette;
  uint8_t verbose;
  uint8_t pauseAtEnd;
  uint8_t allowAbort;
  uint8_t fileOutput;
  char fileType;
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
};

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
