// The console line of a frame that starts or ends while frames render side by side.
#include "frames/frameconsole.h"

#include "diagnostics/diagnostics.h"

std::string FrameLine(const FrameEvent& event) {
  std::string of = event.frameCount > 0 ? FormatText(" of %d", event.frameCount) : "";
  std::string line = FormatText("Kalvane: frame %d%s", event.frame, of.c_str());
  if (!event.ended) return line + " started";
  line += event.failed ? FormatText(" failed with exit code %d", event.exitCode) : std::string(" done");
  line += FormatText(" in %.1f s (%d%s done, %.1f s so far", event.seconds, event.framesDone, of.c_str(),
                     event.secondsSoFar);
  if (event.frameCount > 0) {
    double left = event.secondsSoFar / event.framesDone * (event.frameCount - event.framesDone);
    line += FormatText(", %.1f s left", left);
  }
  return line + ")";
}

std::string FailedFramesLine(const std::vector<int>& failed, int frameCount) {
  std::string frames;
  for (int frame : failed) frames += (frames.empty() ? "" : ", ") + std::to_string(frame);
  return FormatText("%zu of %d frames failed: %s", failed.size(), frameCount, frames.c_str());
}
