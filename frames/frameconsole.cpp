// The console line of a frame that starts or ends while frames render side by side.
#include "frames/frameconsole.h"

#include <cmath>

#include "diagnostics/diagnostics.h"
#include "render/framecounter.h"

std::string FrameLine(const FrameEvent& event) {
  std::string line = FormatText("Kalvane: frame %d", event.frame);
  if (!event.ended) return line + " started";
  line += event.failed ? FormatText(" failed with exit code %d", event.exitCode) : std::string(" done");
  std::string of = event.frameCount > 0 ? FormatText(" of %d", event.frameCount) : "";
  long soFar = std::lround(event.secondsSoFar);
  return line + FormatText(" in %.1f s (%d%s done, ", event.seconds, event.framesDone, of.c_str()) +
         FrameTimeText(soFar, event.framesDone, event.frameCount) + ")";
}
