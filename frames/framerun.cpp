// Kalvane's run: one pass handed over to "$.BAT", or with /J or /D every pass of the loop in this process.
#include "frames/framerun.h"

#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "dosbatch/batchfile.h"
#include "dosbatch/programpath.h"
#include "driver/pass.h"
#include "driver/programstate.h"
#include "frames/frameconsole.h"
#include "frames/framefolder.h"
#include "frames/frameschedule.h"
#include "platform/childprocess.h"
#include "platform/commandtail.h"
#include "platform/dosfile.h"
#include "platform/filemoments.h"
#include "platform/filenames.h"
#include "platform/terminal.h"
#include "render/animation.h"
#include "render/framerecord.h"
#include "render/renderfiles.h"
#include "render/renderoptions.h"
#include "render/rendervariables.h"

namespace {

// A pass's end through ExitProgram, thrown so that the frames still rendering are waited for.
struct PassExit {
  int code;
};

void ThrowPassExit(int code) { throw PassExit{code}; }

// The exit code of a fatal error reported while the exit action throws.
int ReportedCode(const std::string& message) {
  try {
    ReportError("%s", message.c_str());
  } catch (const PassExit& exit) {
    return exit.code;
  }
}

// Runs body; the exit code with which it ended the program, or 0 when it
// returned. An exception that nothing caught is a fatal error, as in main.
int Guarded(const std::function<void()>& body) {
  try {
    body();
  } catch (const PassExit& exit) {
    return exit.code;
  } catch (const std::bad_alloc&) {
    return ReportedCode("Not enough memory");
  } catch (const std::exception& error) {
    return ReportedCode(std::string("Internal error: ") + error.what());
  }
  return 0;
}

volatile sig_atomic_t stopSignal = 0;

void NoteStop(int signalNumber) { stopSignal = signalNumber; }

// SIGINT and SIGTERM end no pass midway: they stop the run between passes and
// while frames render. A signal ignored by whoever started us stays ignored.
void CatchStopSignals() {
  for (int signalNumber : {SIGINT, SIGTERM}) {
    struct sigaction previous {};
    sigaction(signalNumber, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction note {};
    note.sa_handler = NoteStop;
    sigemptyset(&note.sa_mask);
    sigaction(signalNumber, &note, nullptr);
  }
}

// The lines of "$.BAT" as the pass wrote it.
std::vector<std::string> PassBatch() {
  std::vector<std::string> lines;
  ReadBatchFile(ResolveDosPath(BatchFileName), lines);
  return lines;
}

// The arguments of the first line of the batch that begins with start, as the batch splits them.
std::vector<std::string> BatchLine(const std::vector<std::string>& lines, const char* start) {
  size_t length = std::string(start).size();
  for (const std::string& line : lines) {
    if (line.size() > length && strncasecmp(line.c_str(), start, length) == 0) {
      return SplitCommandTail(line.substr(length));
    }
  }
  return {};
}

// POV-Ray as "$.BAT" calls it, found as the batch finds it.
std::string PovrayProgram() {
  std::vector<std::string> call = BatchLine(PassBatch(), "CALL ");
  ProgramPath found;
  std::string name = call.empty() ? "" : call[0];
  if (!FindProgram(name, found)) ReportError("Can not find POV-Ray <%s>", name.c_str());
  if (found.isBatch) ReportError("With /J Kalvane runs POV-Ray itself, not the batch <%s>", name.c_str());
  return found.path;
}

// What "$.BAT" hands POV-Ray after its options file: an animation's one frame, "+SF3 +EF3".
std::vector<std::string> CallSwitches(const std::vector<std::string>& batch) {
  std::vector<std::string> call = BatchLine(batch, "CALL ");
  return call.size() > 2 ? std::vector<std::string>(call.begin() + 2, call.end()) : std::vector<std::string>{};
}

struct StoredFrame {
  int number;
  std::string imageFolder;
};

// The pass's frame under the number the loop without /J gives it: _loop as
// the scene left it, the frame of an animation.
StoredFrame StorePassFrame(const std::string& folder, const std::vector<std::string>& batch) {
  int frame = loopValue;
  return {frame, StoreFrame(folder, frame, CallSwitches(batch))};
}

int Processors() {
  long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<int>(count) : 1;
}

// The command line of the next pass, as the loop line of "$.BAT" gives it.
std::vector<std::string> NextPassArguments(const char* program, const std::vector<std::string>& batch) {
  std::vector<std::string> arguments = BatchLine(batch, "if ERRORLEVEL 0 ");
  if (arguments.empty()) ReportError("Can not find the next pass in <%s>", BatchFileName);
  arguments[0] = program;
  return arguments;
}

// Runs one more pass in process; whether another follows it. A pass that ends
// the program early throws PassExit.
bool RunFollowingPass(const char* program, const std::vector<std::string>& batch) {
  std::vector<std::string> arguments = NextPassArguments(program, batch);
  std::vector<char*> vector;
  for (std::string& argument : arguments) vector.push_back(argument.data());
  vector.push_back(nullptr);
  ResetProgramState();
  return RunPassToRenderFiles(static_cast<int>(arguments.size()), vector.data());
}

// A word the shell takes as it stands: quoted unless it is made of plain characters only.
std::string ShellWord(const std::string& word) {
  if (word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._+-") ==
      std::string::npos) {
    return word;
  }
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The POV-Ray a job runs: `povray` from each machine's PATH, or where /N (or
// #path) put it, as the batch would find it here.
std::string JobProgram(const std::vector<std::string>& batch) {
  if (povrayLocation.empty()) return "povray";
  std::vector<std::string> call = BatchLine(batch, "CALL ");
  if (call.empty()) return "povray";
  ProgramPath found;
  return ShellWord(FindProgram(call[0], found) && !found.isBatch ? found.path : call[0]);
}

struct Job {
  int frame;
  std::string povray;
};

// Stores each frame's files, then writes one job a frame; nothing is rendered.
int WriteJobList(const std::string& folder, const char* program, bool more) {
  std::vector<Job> frames;
  int passCode = Guarded([&] {
    for (;;) {
      std::vector<std::string> batch = PassBatch();
      frames.push_back({StorePassFrame(folder, batch).number, JobProgram(batch)});
      if (!more) break;
      more = RunFollowingPass(program, batch);
    }
  });
  SetExitAction(nullptr);
  std::string jobs = folder + "/jobs.txt";
  std::ofstream out(jobs, std::ios::binary);
  for (const Job& job : frames) out << JobLine(job.frame, job.povray) << "\n";
  out.close();
  if (!out) ReportError("Can not write to <%s>", jobs.c_str());
  printf("Kalvane: %zu frames and their job list in <%s>\n", frames.size(), jobs.c_str());
  return passCode;
}

}  // namespace

void RunKalvane(int argc, char** argv) {
  bool more = RunPassToRenderFiles(argc, argv);
  if (frameSlots < 0 && !writeJobList) HandOverToBatch(more);

  std::string folder = FramesFolderName(renderOptions.inputFile);
  PrepareFramesFolder(folder);
  std::string povray = writeJobList ? "" : PovrayProgram();
  // From here on an end of the program, a pass's or one of storing a frame,
  // comes back here first, so that no frame is left rendering.
  SetExitAction(ThrowPassExit);
  if (writeJobList) ExitProgram(WriteJobList(folder, argv[0], more));

  int slots = frameSlots == 0 ? Processors() : frameSlots;
  CFrameSchedule run(SystemChildProcesses(), folder, povray, slots);
  printf("Kalvane: up to %d frames at once, their files in <%s>\n", slots, folder.c_str());
  fflush(stdout);
  run.SetFrameCount(FrameCount(renderOptions.animation));
  CatchStopSignals();
  int passCode = Guarded([&] {
    while (stopSignal == 0) {
      std::vector<std::string> batch = PassBatch();
      StoredFrame frame = StorePassFrame(folder, batch);
      run.Add(frame.number, frame.imageFolder);
      if (!more) break;
      run.WaitForRoom(stopSignal);
      if (stopSignal != 0) break;
      more = RunFollowingPass(argv[0], batch);
    }
  });
  SetExitAction(nullptr);
  run.SetFrameCount(run.FrameCount());
  run.WaitForAll(stopSignal);
  if (stopSignal != 0) {
    run.Stop(stopSignal, std::chrono::seconds(3));
    printf("Kalvane: stopped by a signal; %d of %d frames rendered\n",
           run.FramesEnded() - static_cast<int>(run.FailedFrames().size()), run.FrameCount());
    fflush(nullptr);
    WriteHeldBytes();
    TerminalRestore();
    DieBySignal(stopSignal);
    _exit(128 + stopSignal);
  }
  std::vector<int> failed = run.FailedFrames();
  if (!failed.empty()) printf("%s\n", FailedFramesLine(failed, run.FrameCount()).c_str());
  ExitProgram(passCode != 0 ? passCode : (failed.empty() ? 0 : 1));
}
