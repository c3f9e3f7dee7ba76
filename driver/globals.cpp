// The program-wide objects and flags, constructed in this order before the main
// sequence and destroyed in reverse order at every exit.
#include "driver/globals.h"

CTextFile sceneOutput;
RenderOptions renderOptions;
std::string povrayLocation;
std::string inputVariableFile;
std::string outputVariableFile;
std::string loopCondition;
std::vector<std::string> declarations;
CVariableList theVariables;
CLanguageStack languageStack;

uint8_t MathErrorFlag = 0;
uint8_t printVariables = 0;
uint8_t breakLoop = 0;
int16_t loopValue = 0;
int16_t includeDepth = 0;
uint8_t userAbort = 0;
uint8_t systemAbort = 0;
