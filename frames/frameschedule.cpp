// The frames of a run rendered side by side: started in frame order, at most n at once, their images put in place in frame order.
#include "frames/frameschedule.h"

#include <time.h>

#include <cstdio>

#include "frames/frameconsole.h"
#include "frames/framefolder.h"
#include "render/errorscreen.h"

using Clock = std::chrono::steady_clock;

// Runs one POV-Ray process per frame without threads: progress happens only when the caller calls
// Tend or one of the waiting methods. Each call collects ended processes, which frees slots, then
// starts waiting frames. Every frame that ends passes through End, which counts it, prints its
// line and lets Deliver move the images that are due. Frames before nextToStart have been started,
// and running counts the processes not yet collected.
static double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// A signal that is handled cuts nanosleep short, so the waiting loops see their stop flag without
// sitting out the ten milliseconds.
static void Pause() {
  struct timespec interval {0, 10 * 1000 * 1000};
  nanosleep(&interval, nullptr);
}

CFrameSchedule::CFrameSchedule(CChildProcesses& processes, std::string folder, std::string povray, int slots)
    : processes(processes), folder(std::move(folder)), povray(std::move(povray)), slots(slots) {}

void CFrameSchedule::Add(int number, const std::string& imageFolder) {
  Frame frame;
  frame.number = number;
  frame.imageFolder = imageFolder;
  frames.push_back(frame);
  Tend();
}

void CFrameSchedule::SetFrameCount(int count) { frameCount = count; }

void CFrameSchedule::Tend() {
  Collect();
  while (!stopped && running < slots && nextToStart < frames.size()) StartFrame(frames[nextToStart++]);
}

bool CFrameSchedule::AllEnded() const { return framesEnded == static_cast<int>(frames.size()); }

void CFrameSchedule::WaitForAll(const volatile sig_atomic_t& stop) {
  for (Tend(); stop == 0 && !AllEnded(); Tend()) Pause();
}

void CFrameSchedule::WaitForRoom(const volatile sig_atomic_t& stop) {
  // With 2 slots, 5 frames added and 2 started, 3 wait, so this blocks until two more have started
  // and 1 waits.
  for (Tend(); stop == 0 && frames.size() - nextToStart >= static_cast<size_t>(slots); Tend()) Pause();
}

std::vector<int> CFrameSchedule::FailedFrames() const {
  std::vector<int> failed;
  for (const Frame& frame : frames) {
    if (frame.failed) failed.push_back(frame.number);
  }
  return failed;
}

void CFrameSchedule::StartFrame(Frame& frame) {
  std::string name = FrameName(frame.number);
  // Tend has already advanced nextToStart, so 1 means the first frame; the total time counts from
  // here.
  if (nextToStart == 1) firstStart = Clock::now();
  frame.started = true;
  frame.start = Clock::now();
  printf("%s\n", FrameLine({frame.number, frameCount, false, false, 0, 0.0, framesEnded, 0.0}).c_str());
  fflush(stdout);
  frame.pid = processes.Start(povray, {povray, name + ".def"}, folder + "/" + name, name + ".log");
  if (frame.pid < 0) {
    printf("Kalvane: frame %d: can not run <%s>\n", frame.number, povray.c_str());
    // No process exists to collect, so the frame ends here, before running is raised; 127 is the
    // shell's code for a command it can not run.
    End(frame, 127);
    return;
  }
  ++running;
}

void CFrameSchedule::Collect() {
  ChildEnd end;
  while (processes.Collect(end)) {
    for (Frame& frame : frames) {
      // The system may reuse the pid of a collected process, so frames that have ended are passed
      // over.
      if (frame.started && !frame.ended && frame.pid == end.pid) {
        --running;
        End(frame, end.exitCode);
        break;
      }
    }
  }
}

void CFrameSchedule::End(Frame& frame, int exitCode) {
  frame.ended = true;
  frame.failed = exitCode != 0;
  ++framesEnded;
  Clock::time_point now = Clock::now();
  FrameEvent event{frame.number,         frameCount,  true,
                   frame.failed,         exitCode,    Seconds(now - frame.start),
                   framesEnded,          Seconds(now - firstStart)};
  printf("%s\n", FrameLine(event).c_str());
  if (frame.failed) ReportFailure(frame);
  fflush(stdout);
  Deliver();
}

// POV-Ray's messages mapped back to the scene's lines, as the loop maps them on the screen.
void CFrameSchedule::ReportFailure(const Frame& frame) {
  std::string name = FrameName(frame.number);
  std::string frameFolder = folder + "/" + name;
  for (const std::string& row : MapLogRows(ReadWhole(frameFolder + "/" + name + ".log"), frameFolder)) {
    printf("Kalvane: frame %d: %s\n", frame.number, row.c_str());
  }
  printf("Kalvane: frame %d: POV-Ray's messages are in %s/%s.log\n", frame.number, frameFolder.c_str(), name.c_str());
}

// Images go where the loop writes them in frame order, so that of frames
// that name the same image the last one's stays, as in the loop.
void CFrameSchedule::Deliver() {
  for (Frame& frame : frames) {
    // A frame still rendering or waiting holds back all later images: if 2 ends before 1, its
    // image moves only when 1 ends. Failed frames are skipped and hold nothing back.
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

void CFrameSchedule::Stop(int signalNumber, std::chrono::milliseconds grace) {
  // Set first, so that a later Tend starts nothing; frames still waiting never end, and AllEnded
  // stays false for them.
  stopped = true;
  for (const Frame& frame : frames) {
    if (frame.started && !frame.ended && frame.pid > 0) processes.Signal(frame.pid, signalNumber);
  }
  Clock::time_point deadline = Clock::now() + grace;
  for (Collect(); running > 0 && Clock::now() < deadline; Collect()) Pause();
  for (const Frame& frame : frames) {
    if (frame.started && !frame.ended && frame.pid > 0) processes.Signal(frame.pid, SIGKILL);
  }
  // SIGKILL can not be caught or ignored, so this wait has no deadline.
  for (Collect(); running > 0; Collect()) Pause();
}
