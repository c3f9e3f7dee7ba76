// The program-wide objects and flags, constructed in this order before the main
// sequence and destroyed in reverse order at every exit.
#include "driver/globals.h"

#include "driver/diagnostics.h"
#include "expr/builtins.h"
#include "expr/evaluator.h"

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

void ResetProgramState() {
  sceneOutput.Close();
  renderOptions = RenderOptions{};
  povrayLocation.clear();
  inputVariableFile.clear();
  outputVariableFile.clear();
  loopCondition.clear();
  declarations.clear();
  theVariables.Reset();
  languageStack.Reset();
  MathErrorFlag = printVariables = breakLoop = userAbort = systemAbort = 0;
  loopValue = includeDepth = 0;
  errorContext = ErrorContext{};
  exprStatus = 0;
  SeedRandom(1);
}
