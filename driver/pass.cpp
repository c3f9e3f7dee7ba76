// One pass: from the command line to the hand-over to "$.BAT".
#include "driver/pass.h"

#include <cstdio>
#include <string>

#include "diagnostics/diagnostics.h"
#include "expr/matherror.h"
#include "platform/dosfile.h"
#include "platform/filenames.h"
#include "platform/folderlock.h"
#include "platform/terminal.h"
#include "fastpath/evaluateline.h"
#include "povray3/povray3mode.h"
#include "reader/outputwriter.h"
#include "reader/sourcereader.h"
#include "reader/varfile.h"
#include "render/animation.h"
#include "render/errorscreen.h"
#include "render/framecounter.h"
#include "render/framerecord.h"
#include "render/help.h"
#include "render/renderfiles.h"
#include "render/renderoptions.h"
#include "render/rendervariables.h"
#include "textfile/textfile.h"
#include "vars/variablelist.h"

// Prints every variable as name=value, each entry filling whole 20-column cells.
static void ListVariables() {
  // Each entry is padded with blanks up to the next multiple of 20 characters: 13 characters get 7
  // blanks. A length that is already a multiple still gets 20 more, so neighbouring entries never
  // touch.
  printf("\nUser variables:\n\n");
  for (const auto& variable : theVariables) {
    std::string entry = variable->GetName() + "=" + FormatNumber(variable->GetValue());
    fputs(entry.c_str(), stdout);
    for (size_t pad = 20 - entry.size() % 20; pad > 0; --pad) fputc(' ', stdout);
  }
}

// An animation is a loop without a condition of its own: its frames end it.
static bool InLoop() { return renderOptions.animation.framesGiven || !loopCondition.empty(); }

// Evaluates the loop condition: true when another pass is to follow. An
// animation goes on to its last frame, or until the condition holds.
static bool DecideLoop() {
  if (!InLoop() || breakLoop != 0) return false;
  bool loopContinue = true;
  if (!loopCondition.empty()) {
    std::string condition = loopCondition;
    double value = 0.0;
    if (!EvaluateLine(condition, &value)) ReportError("Can not evaluate <%s>", loopCondition.c_str());
    loopContinue = value == 0.0;
  }
  if (renderOptions.animation.framesGiven && loopValue >= LastFrame(renderOptions.animation)) loopContinue = false;
  if (loopContinue && outputVariableFile.empty()) outputVariableFile = LoopVariableFileName;
  return loopContinue;
}

// The last pass of a loop waits for its batch, so that it can say which
// frames POV-Ray failed on, the last one included, and end with 1 then; a
// batch that ended otherwise (interrupted, stopped) keeps its own code.
[[noreturn]] static void EndLoop() {
  int exitCode = RunBatchFileAndWait(BatchFileName);
  std::string failed = FailedFramesLine();
  if (!failed.empty()) {
    printf("\n%s\n", failed.c_str());
    if (exitCode == 0) exitCode = 1;
  }
  ExitProgram(exitCode);
}

// "--help" and "--version" anywhere on the command line are answered before
// anything else is looked at or touched; the first of them wins.
static void AnswerInformationRequests(int argc, char** argv) {
  for (int index = 1; index < argc; ++index) {
    std::string argument = argv[index];
    if (argument == "--help") PrintHelp();
    if (argument == "--version") PrintVersion();
  }
}

// One run per folder: a second run would overwrite the fixed files that the
// first one's batch and POV-Ray are still reading. It is refused before it
// touches any of them. A run that makes its passes itself holds the lock from
// its first pass on.
static void LockFolder() {
  int holder = -1;
  if (TakeFolderLock(holder)) return;
  if (holder > 0) ReportError("Another Kalvane run is using this folder (process %d)", holder);
  ReportError("Another Kalvane run is using this folder (its process is not known)");
}

bool RunPassToRenderFiles(int argc, char** argv) {
  AnswerInformationRequests(argc, argv);
  LockFolder();
  TakeFrameRecord();
  TerminalEnterRaw();
  DosDelete(ErrorFileName);
  if (argc == 1) PrintHelp();
  if (argc == 2 && std::string(argv[1]) == "*") {
    // The batch maps the screen when POV-Ray failed on the frame it was given.
    NoteLastFrameFailed();
    MapErrorScreen();
  }

  renderOptions.ScanCommandLine(argc, argv);
  CreateRenderVariables();
  if (!inputVariableFile.empty()) ReadVariableFile(inputVariableFile);
  if (!declarations.empty()) {
    printf("\nKalvane: parsing arguments from command line");
    for (auto& declaration : declarations) EvaluateLine(declaration, nullptr);
  }
  SetFrameClock();
  ForgetClockAssignment();

  printf("\nKalvane: parsing file <%s>, creating temp file <%s>\n\n", renderOptions.inputFile, ScenePovName);
  if (!sceneOutput.Open(ScenePovName, ModeCreate)) ReportError("Can not open <%s> for writing", ScenePovName);
  ParseSourceFile(renderOptions.inputFile, -1, -1);
  if (!sceneOutput.Flush()) ReportError("Can not write to <%s>", ScenePovName);
  sceneOutput.Close();

  if (userAbort) {
    printf("\n\n### USER ABORT ###\n\n");
    ExitProgram(4);
  }
  if (systemAbort) {
    printf("\n\n### SYSTEM ABORT ###\n\n");
    ExitProgram(5);
  }

  ReadBackRenderVariables();
  bool loopContinue = DecideLoop();
  if (!outputVariableFile.empty()) WriteVariableFile(outputVariableFile);
  if (printVariables) {
    ListVariables();
    ExitProgram(3);
  }
  if (MathErrorFlag) ExitProgram(2);

  WriteRenderFiles(argv[0], povrayLocation, loopContinue, "_loop", loopValue, loopCondition, outputVariableFile,
                   renderOptions);
  printf("\n\nDone !\n\n");
  return loopContinue;
}

void HandOverToBatch(bool loopContinue) {
  bool inLoop = InLoop();
  if (inLoop) PrintFrameCounter(renderOptions, loopValue);
  HandFolderLockOn();
  if (!inLoop) RunBatchFile(BatchFileName);
  NoteFrameRendered(loopValue);
  HandFrameRecordOn();
  if (loopContinue) RunBatchFile(BatchFileName);
  EndLoop();
}

void RunPass(int argc, char** argv) { HandOverToBatch(RunPassToRenderFiles(argc, argv)); }
