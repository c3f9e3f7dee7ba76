// The frames of a run rendered side by side: started in frame order, at most n at once, their images put in place in frame order.
#pragma once

#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/childprocess.h"

class CFrameSchedule {
 public:
  // POV-Ray (povray, a path) renders each frame in its folder inside folder, slots at a time.
  CFrameSchedule(CChildProcesses& processes, std::string folder, std::string povray, int slots);

  // A frame whose files are stored; it starts as soon as there is room.
  void Add(int number, const std::string& imageFolder);
  // The console lines name this number of frames from here on: the animation's
  // from the start, the frames stored once the passes have all run.
  void SetFrameCount(int count);
  // Collects the frames that ended and starts waiting ones while there is room.
  void Tend();
  bool AllEnded() const;
  // Tends the frames until all have ended or stop is not 0 (a signal's handler sets it).
  void WaitForAll(const volatile sig_atomic_t& stop);
  // Tends the frames while as many as may run at once wait to start: the
  // passes keep that far ahead of the renders, and no farther, so that a
  // long animation does not fill the disk with frames waiting to render.
  void WaitForRoom(const volatile sig_atomic_t& stop);
  // Starts no further frame; sends the signal to the POV-Rays running and
  // waits for them, ending those that are still running after grace.
  void Stop(int signalNumber, std::chrono::milliseconds grace);

  std::vector<int> FailedFrames() const;
  int FrameCount() const { return static_cast<int>(frames.size()); }
  int FramesEnded() const { return framesEnded; }

 private:
  struct Frame {
    int number = 0;
    std::string imageFolder;
    int pid = 0;
    bool started = false;
    bool ended = false;
    bool failed = false;
    bool delivered = false;
    std::chrono::steady_clock::time_point start;
  };

  void StartFrame(Frame& frame);
  void Collect();
  void End(Frame& frame, int exitCode);
  void ReportFailure(const Frame& frame);
  void Deliver();

  CChildProcesses& processes;
  std::string folder;
  std::string povray;
  int slots;
  std::vector<Frame> frames;
  size_t nextToStart = 0;
  int running = 0;
  int framesEnded = 0;
  int frameCount = 0;
  bool stopped = false;
  std::chrono::steady_clock::time_point firstStart;
};
