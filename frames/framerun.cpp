// Kalvane's run: one pass handed over to "$.BAT", or with /J or /D every pass of the loop in this process.
#include "frames/framerun.h"

#include <signal.h>
#include <strings.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "dosbatch/batchfile.h"
#include "dosbatch/commandtail.h"
#include "dosbatch/programpath.h"
#include "driver/pass.h"
#include "driver/programstate.h"
#include "frames/frameconsole.h"
#include "frames/framefolder.h"
#include "platform/childprocess.h"
#include "platform/dosfile.h"
#include "platform/filemoments.h"
#include "platform/filenames.h"
#include "platform/terminal.h"
#include "render/errorscreen.h"
#include "render/renderfiles.h"
#include "render/renderoptions.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Frame {
  int number = 0;
  std::string imageFolder;
  int pid = 0;
  bool started = false;
  bool ended = false;
  bool failed = false;
  bool delivered = false;
  Clock::time_point start;
};

// A pass's end through ExitProgram, thrown so that the frames still rendering are waited for.
struct PassExit {
  int code;
};

void ThrowPassExit(int code) { throw PassExit{code}; }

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

void Pause() {
  struct timespec interval {0, 10 * 1000 * 1000};
  nanosleep(&interval, nullptr);
}

// The arguments of the first line of "$.BAT" that begins with start, as the batch splits them.
std::vector<std::string> BatchLine(const char* start) {
  std::vector<std::string> lines;
  ReadBatchFile(ResolveDosPath(BatchFileName), lines);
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
  std::vector<std::string> call = BatchLine("CALL ");
  ProgramPath found;
  if (call.empty() || !FindProgram(call[0], found) || found.isBatch) {
    ReportError("Can not find POV-Ray <%s> to run", call.empty() ? "" : call[0].c_str());
  }
  return found.path;
}

int Processors() {
  long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<int>(count) : 1;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class CFrameRun {
 public:
  CFrameRun(std::string folder, std::string povray, int slots)
      : folder(std::move(folder)), povray(std::move(povray)), slots(slots) {}

  void Add(int number, const std::string& imageFolder) {
    Frame frame;
    frame.number = number;
    frame.imageFolder = imageFolder;
    frames.push_back(frame);
    Tend();
  }

  void SetFrameCount() { frameCount = static_cast<int>(frames.size()); }

  // Starts and collects frames until every frame started has ended, or until a stop signal.
  void WaitForAll() {
    while (stopSignal == 0 && framesEnded < static_cast<int>(frames.size())) {
      Tend();
      Pause();
    }
    if (stopSignal != 0) StopRunning();
  }

  // The exit code of the run, after its last line.
  int Finish(int passCode) {
    std::vector<int> failed;
    for (const Frame& frame : frames) {
      if (frame.failed) failed.push_back(frame.number);
    }
    if (stopSignal != 0) {
      printf("Kalvane: stopped by a signal; %d of %d frames rendered\n", framesEnded - static_cast<int>(failed.size()),
             static_cast<int>(frames.size()));
      fflush(nullptr);
      WriteHeldBytes();
      TerminalRestore();
      DieBySignal(stopSignal);
      _exit(128 + stopSignal);
    }
    if (!failed.empty()) printf("%s\n", FailedFramesLine(failed, static_cast<int>(frames.size())).c_str());
    if (passCode != 0) return passCode;
    return failed.empty() ? 0 : 1;
  }

 private:
  void Tend() {
    Collect();
    while (stopSignal == 0 && running < slots && nextToStart < frames.size()) StartFrame(frames[nextToStart++]);
  }

  void StartFrame(Frame& frame) {
    std::string name = FrameName(frame.number);
    std::string frameFolder = folder + "/" + name;
    if (framesStarted == 0) firstStart = Clock::now();
    ++framesStarted;
    frame.started = true;
    frame.start = Clock::now();
    printf("%s\n", FrameLine({frame.number, frameCount, false, false, 0, 0.0, framesEnded, 0.0}).c_str());
    fflush(stdout);
    frame.pid = StartChild(povray, {povray, name + ".def"}, frameFolder, name + ".log");
    if (frame.pid < 0) {
      printf("Kalvane: frame %d: can not run <%s>\n", frame.number, povray.c_str());
      End(frame, 127);
      return;
    }
    ++running;
  }

  void Collect() {
    ChildEnd end;
    while (CollectChild(end)) {
      for (Frame& frame : frames) {
        if (frame.started && !frame.ended && frame.pid == end.pid) {
          --running;
          End(frame, end.exitCode);
        }
      }
    }
  }

  void End(Frame& frame, int exitCode) {
    frame.ended = true;
    frame.failed = exitCode != 0;
    ++framesEnded;
    Clock::time_point now = Clock::now();
    FrameEvent event{frame.number, frameCount, true, frame.failed, exitCode,
                     std::chrono::duration<double>(now - frame.start).count(), framesEnded,
                     std::chrono::duration<double>(now - firstStart).count()};
    printf("%s\n", FrameLine(event).c_str());
    if (frame.failed) ReportFailure(frame);
    fflush(stdout);
    Deliver();
  }

  // POV-Ray's messages mapped back to the scene's lines, as the loop maps them on the screen.
  void ReportFailure(const Frame& frame) {
    std::string name = FrameName(frame.number);
    std::string frameFolder = folder + "/" + name;
    for (const std::string& row : MapLogRows(ReadWhole(frameFolder + "/" + name + ".log"), frameFolder)) {
      printf("Kalvane: frame %d: %s\n", frame.number, row.c_str());
    }
    printf("Kalvane: frame %d: POV-Ray's messages are in %s/%s.log\n", frame.number, frameFolder.c_str(),
           name.c_str());
  }

  // Images go where the loop writes them in frame order, so that of frames
  // that name the same image the last one's stays, as in the loop.
  void Deliver() {
    for (Frame& frame : frames) {
      if (!frame.ended) return;
      if (frame.delivered || frame.failed) continue;
      frame.delivered = true;
      if (!DeliverFrame(folder, frame.number, frame.imageFolder)) {
        frame.failed = true;
        printf("Kalvane: frame %d: can not move its image into <%s>\n", frame.number,
               frame.imageFolder.empty() ? "." : frame.imageFolder.c_str());
      }
    }
  }

  // Passes the signal on to every POV-Ray still running, gives them a few
  // seconds to end, then ends them; none is left behind.
  void StopRunning() {
    int signalNumber = stopSignal;
    for (const Frame& frame : frames) {
      if (frame.started && !frame.ended && frame.pid > 0) SignalChild(frame.pid, signalNumber);
    }
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(3);
    while (running > 0 && Clock::now() < deadline) {
      Collect();
      Pause();
    }
    for (const Frame& frame : frames) {
      if (frame.started && !frame.ended && frame.pid > 0) SignalChild(frame.pid, SIGKILL);
    }
    while (running > 0) {
      Collect();
      Pause();
    }
  }

  std::string folder;
  std::string povray;
  int slots;
  std::vector<Frame> frames;
  size_t nextToStart = 0;
  int running = 0;
  int framesStarted = 0;
  int framesEnded = 0;
  int frameCount = 0;
  Clock::time_point firstStart;
};

// The command line of the next pass, as the loop line of "$.BAT" gives it.
std::vector<std::string> NextPassArguments(const char* program) {
  std::vector<std::string> arguments = BatchLine("if ERRORLEVEL 0 ");
  if (arguments.empty()) ReportError("Can not find the next pass in <%s>", BatchFileName);
  arguments[0] = program;
  return arguments;
}

// Runs one more pass in process; whether another follows it. A pass that ends
// the program early throws PassExit.
bool RunFollowingPass(const char* program) {
  std::vector<std::string> arguments = NextPassArguments(program);
  std::vector<char*> vector;
  for (std::string& argument : arguments) vector.push_back(argument.data());
  vector.push_back(nullptr);
  ResetProgramState();
  return RunPassToRenderFiles(static_cast<int>(arguments.size()), vector.data());
}

// Stores each frame's files, then writes one job a frame; nothing is rendered.
int WriteJobList(const std::string& folder, const char* program, bool more) {
  std::vector<int> frames;
  int passCode = 0;
  try {
    for (int number = 1;; ++number) {
      StoreFrame(folder, number);
      frames.push_back(number);
      if (!more) break;
      more = RunFollowingPass(program);
    }
  } catch (const PassExit& exit) {
    passCode = exit.code;
  }
  SetExitAction(nullptr);
  std::string jobs = folder + "/jobs.txt";
  std::ofstream out(jobs, std::ios::binary);
  for (int number : frames) out << JobLine(number, "povray") << "\n";
  out.close();
  if (!out) ReportError("Can not write to <%s>", jobs.c_str());
  printf("Kalvane: %zu frames and their job list in <%s>\n", frames.size(), jobs.c_str());
  return passCode;
}

}  // namespace

void RunKalvane(int argc, char** argv) {
  bool more = RunPassToRenderFiles(argc, argv);
  if (frameSlots < 0 && !writeJobList) RunBatchFile(BatchFileName);

  std::string folder = FramesFolderName(renderOptions.inputFile);
  PrepareFramesFolder(folder);
  std::string povray = writeJobList ? "" : PovrayProgram();
  // From here on an end of the program, a pass's or one of storing a frame,
  // comes back here first, so that no frame is left rendering.
  SetExitAction(ThrowPassExit);
  if (writeJobList) ExitProgram(WriteJobList(folder, argv[0], more));

  int slots = frameSlots == 0 ? Processors() : frameSlots;
  CFrameRun run(folder, povray, slots);
  printf("Kalvane: up to %d frames at once, their files in <%s>\n", slots, folder.c_str());
  fflush(stdout);
  CatchStopSignals();
  int passCode = 0;
  try {
    for (int number = 1; stopSignal == 0; ++number) {
      run.Add(number, StoreFrame(folder, number));
      if (!more) break;
      more = RunFollowingPass(argv[0]);
    }
  } catch (const PassExit& exit) {
    passCode = exit.code;
  }
  SetExitAction(nullptr);
  run.SetFrameCount();
  run.WaitForAll();
  ExitProgram(run.Finish(passCode));
}
