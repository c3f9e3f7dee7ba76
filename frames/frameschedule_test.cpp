// Tests of the order in which frames start, end and are put in place, with processes that end on cue.
#include "frames/frameschedule.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/testsupport.h"

namespace {

// Each "POV-Ray" writes data.tga ("frame N") into its frame's folder and ends when the test says.
class CScriptedChildren : public CChildProcesses {
 public:
  int Start(const std::string&, const std::vector<std::string>&, const std::string& folder,
            const std::string&) override {
    int frame = std::stoi(folder.substr(folder.rfind('/') + 1));
    mkdir(folder.c_str(), 0755);
    WriteFile(folder + "/data.tga", "frame " + std::to_string(frame));
    started.push_back(frame);
    pids[frame] = 100 + frame;
    return 100 + frame;
  }
  bool Collect(ChildEnd& end) override {
    if (ended.empty()) return false;
    end = ended.front();
    ended.pop_front();
    return true;
  }
  void Signal(int pid, int signalNumber) override {
    signals.emplace_back(pid - 100, signalNumber);
    if (signalNumber == SIGKILL || pid - 100 != stubborn) ended.push_back({pid, 128 + signalNumber});
  }
  void End(int frame, int exitCode = 0) { ended.push_back({pids.at(frame), exitCode}); }

  std::vector<int> started;
  std::vector<std::pair<int, int>> signals;
  int stubborn = 0;  // the frame that ignores all but SIGKILL

 private:
  std::map<int, int> pids;
  std::deque<ChildEnd> ended;
};

}  // namespace

TEST(FrameSchedule, FramesStartInOrderAtMostSlotsAtOnce) {
  TempDir dir;
  CScriptedChildren children;
  CFrameSchedule schedule(children, dir.Path(), "povray", 2);
  for (int frame = 1; frame <= 4; ++frame) schedule.Add(frame, dir.Path());
  EXPECT_EQ(children.started, std::vector<int>({1, 2}));
  children.End(2);
  schedule.Tend();
  EXPECT_EQ(children.started, std::vector<int>({1, 2, 3}));
  children.End(1);
  children.End(3, 1);
  schedule.Tend();
  EXPECT_EQ(children.started, std::vector<int>({1, 2, 3, 4}));
  EXPECT_FALSE(schedule.AllEnded());
  children.End(4);
  schedule.Tend();
  EXPECT_TRUE(schedule.AllEnded());
  EXPECT_EQ(schedule.FailedFrames(), std::vector<int>({3}));
}

// As in the loop, the last of frames that write the same image leaves its image, whichever ends first.
TEST(FrameSchedule, ImagesArePutInPlaceInFrameOrder) {
  TempDir dir;
  CScriptedChildren children;
  CFrameSchedule schedule(children, dir.Path(), "povray", 3);
  for (int frame = 1; frame <= 3; ++frame) schedule.Add(frame, dir.Path());
  children.End(3, 1);
  children.End(2);
  schedule.Tend();
  EXPECT_FALSE(FileExists(dir.File("data.tga"))) << "frame 1 is still rendering";
  children.End(1);
  schedule.Tend();
  EXPECT_EQ(ReadFile(dir.File("data.tga")), "frame 2");
  EXPECT_EQ(ReadFile(dir.File("0003/data.tga")), "frame 3") << "a failed frame's image stays in its folder";
}

TEST(FrameSchedule, AStopSignalsTheFramesRunningEndsTheStubbornAndStartsNoMore) {
  TempDir dir;
  CScriptedChildren children;
  children.stubborn = 1;
  CFrameSchedule schedule(children, dir.Path(), "povray", 2);
  for (int frame = 1; frame <= 3; ++frame) schedule.Add(frame, dir.Path());
  schedule.Stop(SIGINT, std::chrono::milliseconds(30));
  std::vector<std::pair<int, int>> signals = {{1, SIGINT}, {2, SIGINT}, {1, SIGKILL}};
  EXPECT_EQ(children.signals, signals);
  schedule.Tend();
  EXPECT_EQ(children.started, std::vector<int>({1, 2}));
  EXPECT_EQ(schedule.FramesEnded(), 2);
}
