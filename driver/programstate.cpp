// Putting the program-wide state back as it was at program start.
#include "driver/programstate.h"

#include "diagnostics/diagnostics.h"
#include "expr/builtins.h"
#include "expr/evaluator.h"
#include "expr/matherror.h"
#include "reader/languagestack.h"
#include "povray3/loopwarning.h"
#include "reader/outputwriter.h"
#include "povray3/povray3mode.h"
#include "povray3/povraylibrary.h"
#include "reader/sourcereader.h"
#include "render/renderoptions.h"
#include "render/rendervariables.h"
#include "textfile/textfile.h"
#include "vars/variablelist.h"

// Resets the globals of several modules one by one, by assigning a fresh value or calling the
// module's own reset. Nothing registers itself here, so a new program-wide variable needs its own
// line, or its value carries over from one pass into the next in the same process.
void ResetProgramState() {
  sceneOutput.Close();
  // Assigning a fresh object also covers members added to the struct later.
  renderOptions = RenderOptions{};
  povrayLocation.clear();
  inputVariableFile.clear();
  outputVariableFile.clear();
  loopCondition.clear();
  declarations.clear();
  // The start value is -1, not 0 as for the flags and counters here.
  frameSlots = -1;
  writeJobList = 0;
  theVariables.Reset();
  languageStack.Reset();
  ResetPovrayLibrary();
  ResetLoopWarnings();
  ResetPovray3Mode();
  MathErrorFlag = printVariables = breakLoop = userAbort = systemAbort = 0;
  loopValue = includeDepth = 0;
  errorContext = ErrorContext{};
  exprStatus = 0;
  // The fixed seed keeps one pass's draws from shifting the random numbers of the next.
  SeedRandom(1);
}
