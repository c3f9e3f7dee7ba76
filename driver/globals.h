// The program-wide objects and flags, constructed in this order before the main
// sequence and destroyed in reverse order at every exit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "preproc/languagestack.h"
#include "render/renderoptions.h"
#include "textfile/textfile.h"
#include "vars/variablelist.h"

extern CTextFile sceneOutput;              // "$.POV", closed until parsing starts
extern RenderOptions renderOptions;        // the render settings and the option scanner
extern std::string povrayLocation;         // /N, #path
extern std::string inputVariableFile;      // /I
extern std::string outputVariableFile;     // /O, "$.VAR" in a loop
extern std::string loopCondition;          // /L, #loop
extern std::vector<std::string> declarations;  // /V, in command-line order
extern CVariableList theVariables;
extern CLanguageStack languageStack;

extern uint8_t MathErrorFlag;   // a math error was reported in this pass
extern uint8_t printVariables;  // /P, _print
extern uint8_t breakLoop;       // _break
extern int16_t loopValue;       // _loop as the scene left it
extern int16_t includeDepth;    // source files being read
extern uint8_t userAbort;       // ESC during parsing
extern uint8_t systemAbort;     // #abort

// Puts every program-wide object and flag back to its state at program start
// (for running several passes in one process, as the fuzz targets do).
void ResetProgramState();

// The fixed file names, all in the current directory.
inline constexpr const char* ScenePovName = "$.POV";
inline constexpr const char* OptionFileName = "$.DEF";
inline constexpr const char* BatchFileName = "$.BAT";
inline constexpr const char* ErrorFileName = "$.ERR";
inline constexpr const char* LoopVariableFileName = "$.VAR";
