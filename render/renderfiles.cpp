// The POV-Ray option file "$.DEF", the driver batch "$.BAT", and the hand-over to the batch.
#include "render/renderfiles.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diagnostics/diagnostics.h"
#include "platform/dosfile.h"
#include "platform/filemoments.h"
#include "platform/filenames.h"
#include "platform/quotedword.h"
#include "platform/shell.h"
#include "platform/terminal.h"
#include "render/animation.h"
#include "render/pathparts.h"
#include "render/renderoptions.h"
#include "render/rendervariables.h"
#include "textfile/textfile.h"

// One line of an output file; a write that fails (a full disk) ends the program.
static void PutLine(CTextFile& file, const char* name, const std::string& text) {
  if (!file.WriteLine(text.c_str())) ReportError("Can not write to <%s>", name);
}

// The program's own drive and directory with the name POVRAY, each part that the location gives
// taking the place of the program's. Without a location, a POVRAY beside the program that does not
// exist leaves the bare name for the command interpreter to look for.
static std::string PovrayPath(const std::string& programPath, const std::string& location) {
  PathParts parts = SplitPath(programPath);
  parts.baseName = "POVRAY";
  if (!location.empty()) {
    PathParts given = SplitPath(location);
    if (!given.drive.empty()) parts.drive = given.drive;
    if (!given.directory.empty()) parts.directory = given.directory;
    if (!given.baseName.empty()) parts.baseName = given.baseName;
    if (!given.extension.empty()) parts.extension = given.extension;
  }
  std::string path = JoinPath(parts);
  if (location.empty() && !DosExists(path)) {
    parts.drive.clear();
    parts.directory.clear();
    path = JoinPath(parts);
  }
  return path;
}

static void WriteBatchLines(CTextFile& file, const std::string& programPath, const std::string& location,
                            uint8_t loopContinue, const std::string& loopVariable, int16_t loopValue,
                            const std::string& condition, const std::string& variableFile,
                            const RenderOptions& options) {
  std::string programWord = QuotedWord(programPath);
  const char* program = programWord.c_str();
  PutLine(file, BatchFileName, "@echo off");
  std::string call =
      FormatText("CALL %s %s", QuotedWord(PovrayPath(programPath, location)).c_str(), OptionFileName);
  // An animation's pass renders its one frame of POV-Ray's animation.
  if (options.animation.framesGiven) call.append(" ").append(FrameSwitches(loopValue));
  PutLine(file, BatchFileName, call);
  PutLine(file, BatchFileName, "if ERRORLEVEL 75 GOTO LEVEL_75");
  PutLine(file, BatchFileName, "if ERRORLEVEL 3 GOTO LEVEL_3");
  PutLine(file, BatchFileName, "if ERRORLEVEL 2 GOTO STOP");
  PutLine(file, BatchFileName, FormatText("if ERRORLEVEL 1 %s *", program));
  PutLine(file, BatchFileName, ":LEVEL_75");
  if (loopContinue) {
    PutLine(file, BatchFileName,
            FormatText("if ERRORLEVEL 0 %s %s -%c%s /%c%s /%c\"%s\" /%c%s /%c%s /%c%s=%d", program, OptionFileName, 'I',
                   QuotedWord(options.inputFile).c_str(), 'N', QuotedWord(location).c_str(), 'L', condition.c_str(), 'I',
                   QuotedWord(variableFile).c_str(), 'O', QuotedWord(variableFile).c_str(), 'V', loopVariable.c_str(),
                   loopValue + 1));
  }
  PutLine(file, BatchFileName, ":LEVEL_3");
  PutLine(file, BatchFileName, ":STOP");
}

// The clock as -K gives it to POV-Ray, which computes with it: three
// decimals when they give the value exactly, else the fewest digits that
// give it back.
static std::string ClockText(double clock) {
  std::string text = FormatText("%1.3f", clock);
  for (int digits = 1; digits <= 17 && std::strtod(text.c_str(), nullptr) != clock; ++digits) {
    text = FormatText("%.*g", digits, clock);
  }
  return text;
}

static void WriteOptionLines(CTextFile& file, const RenderOptions& o) {
  auto put = [&file](const std::string& text) { PutLine(file, OptionFileName, text); };
  auto sign = [](uint8_t flag) { return flag ? '+' : '-'; };

  put(o.displayOn ? FormatText("+%c%c%c", 'D', o.displayType, o.displayPalette) : FormatText("-%c", 'D'));
  put(FormatText("%c%c", sign(o.verbose), 'V'));
  put(FormatText("%c%c", sign(o.pauseAtEnd), 'P'));
  put(FormatText("%c%c", sign(o.allowAbort), 'X'));
  put(o.fileOutput ? FormatText("+%c%c%s", 'F', o.fileType, o.fileDepth.c_str()) : FormatText("-%c", 'F'));
  put(FormatText("%c%c", sign(o.continueTrace), 'C'));
  put(FormatText("-%c%d", 'Q', o.quality));
  put(o.antialias ? FormatText("+%c%1.3f", 'A', o.aaThreshold) : FormatText("-%c", 'A'));
  if (o.bufferSize > 4) put(FormatText("-%c%d", 'B', o.bufferSize));
  if (o.antialias) put(o.jitter ? FormatText("+%c%1.3f", 'J', o.jitterScale) : FormatText("-%c", 'J'));
  put(FormatText("-%c%s", 'K', ClockText(o.clockValue).c_str()));
  put(o.boundingSlabs ? FormatText("+%cB%d", 'M', o.boundingThreshold) : FormatText("-%cB", 'M'));
  if (o.maxSymbols > 1000) put(FormatText("-%cS%d", 'M', o.maxSymbols));
  put(FormatText("-%cV%1.1f", 'M', o.languageVersion));
  if (o.antialias) put(FormatText("-%c%d", 'R', o.aaDepth));
  put(FormatText("-%c%d", 'W', o.width));
  put(FormatText("-%c%d", 'H', o.height));
  put(FormatText("-%cR%d", 'S', o.startRow));
  put(FormatText("-%cR%d", 'E', o.endRow));
  put(FormatText("-%cC%d", 'S', o.startColumn));
  put(FormatText("-%cC%d", 'E', o.endColumn));
  put(FormatText("-%c%s", 'I', ScenePovName));
  // POV-Ray opens these names as they stand: they go as the Linux names that
  // Kalvane's own files would have.
  put(FormatText("-%c%s", 'O', QuotedWord(LinuxName(o.outputFile)).c_str()));
  for (const auto& path : o.libraryPaths) {
    if (path[0] != '\0') put(FormatText("-%c%s", 'L', QuotedWord(LinuxName(path)).c_str()));
  }
  if (o.vistaBuffer) put(FormatText("+%cVB", 'U'));
  if (o.lightBuffer) put(FormatText("+%cLB", 'U'));
  if (o.splitFinite) put(FormatText("+%cSF", 'U'));
  if (o.splitAll) put(FormatText("+%cSI", 'U'));
  if (o.boundQuadrics) put(FormatText("+%cBQ", 'U'));
  if (o.preview) put(FormatText("+%cPV", 'U'));
  for (const GivenSwitch& given : o.povraySwitches) {
    bool name = given.entry->kind == SwitchKind::FileName && !given.value.empty();
    put(FormatText("%c%s%s", given.switchCharacter, given.entry->name,
                   (name ? QuotedWord(LinuxName(given.value)) : given.value).c_str()));
  }
}

// Writes what the window still holds; a failed flush is a failed write.
static void CloseOutput(CTextFile& file, const char* name) {
  if (!file.Flush()) ReportError("Can not write to <%s>", name);
  file.Close();
}

void WriteRenderFiles(const std::string& programPath, const std::string& location, uint8_t loopContinue,
                      const std::string& loopVariable, int16_t loopValue, const std::string& condition,
                      const std::string& variableFile, const RenderOptions& options) {
  CTextFile batch;
  CTextFile optionFile;
  if (!batch.Open(BatchFileName, ModeCreate)) ReportError("Can not create file %s", BatchFileName);
  if (!optionFile.Open(OptionFileName, ModeCreate)) ReportError("Can not create file %s", OptionFileName);
  WriteBatchLines(batch, programPath, location, loopContinue, loopVariable, loopValue, condition, variableFile,
                  options);
  WriteOptionLines(optionFile, options);
  CloseOutput(batch, BatchFileName);
  CloseOutput(optionFile, OptionFileName);
}

// The folder of the running program, from the link the kernel keeps for it; empty when unknown.
static std::string OwnDirectory() {
  char path[PATH_MAX];
  ssize_t size = readlink("/proc/self/exe", path, sizeof path - 1);
  if (size <= 0) return "";
  std::string text(path, static_cast<size_t>(size));
  size_t slash = text.rfind('/');
  return slash == std::string::npos ? "" : text.substr(0, slash + 1);
}

// Starts the interpreter: COMSPEC's, else dosbatch beside the program, else
// dosbatch along PATH; in place of this program, or as a child waited for.
// Returns its exit code when waited for; a failure to start it is fatal and
// names what could not be run, where it was looked for, and why.
static int ShellTo(const std::string& name, bool wait) {
  // Everything buffered goes out now (an exec runs no exit handlers), and
  // the terminal is handed over in its normal mode.
  fflush(nullptr);
  WriteHeldBytes();
  TerminalRestore();
#ifdef KALVANE_FUZZING
  // A pass run in process ends here, as the hand-over would end it.
  (void)name;
  (void)wait;
  ExitProgram(0);
#endif
  int exitCode = 0;
  auto start = [&](const std::string& path, const std::string& argument0, bool searchPath) {
    if (wait) return RunProgramAndWait(path, {argument0, "/C", name}, searchPath, exitCode);
    if (searchPath) {
      execlp(path.c_str(), argument0.c_str(), "/C", name.c_str(), static_cast<char*>(nullptr));
    } else {
      execl(path.c_str(), argument0.c_str(), "/C", name.c_str(), static_cast<char*>(nullptr));
    }
    return errno;
  };
  const char* comspec = getenv("COMSPEC");
  if (comspec != nullptr && comspec[0] != '\0') {
    int error = start(ResolveDosPath(comspec), comspec, false);
    if (error == 0) return exitCode;
    ReportError("Can not shell to %s: the command interpreter %s that COMSPEC names can not be run: %s", name.c_str(),
                comspec, strerror(error));
  }
  std::string directory = OwnDirectory();
  int besideError = ENOENT;
  if (!directory.empty()) {
    std::string beside = directory + "dosbatch";
    besideError = start(beside, beside, false);
    if (besideError == 0) return exitCode;
  }
  int error = start("dosbatch", "dosbatch", true);
  if (error == 0) return exitCode;
  // A dosbatch beside the program that is there but cannot run says more than the search of PATH.
  if (besideError != ENOENT) error = besideError;
  ReportError("Can not shell to %s: dosbatch, looked for beside the program (in %s) and on PATH, can not be run: %s",
              name.c_str(), directory.empty() ? "an unknown folder" : directory.c_str(), strerror(error));
}

void RunBatchFile(const std::string& name) {
  ShellTo(name, false);
  __builtin_unreachable();  // without waiting, ShellTo comes back only through ReportError
}

int RunBatchFileAndWait(const std::string& name) { return ShellTo(name, true); }
