// The record of a render loop's frames, kept from pass to pass of one run: the frames handed to POV-Ray, those it failed on.
#include "render/framerecord.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>

#include "platform/handeddescriptor.h"

// The record is a file in memory that the passes hand each other with the
// batch: it ends with the run, and nothing that a later run reads holds it.
// Each line is "rendered <n>" or "failed <n>"; every writer appends at the
// end that the passes share.
static constexpr const char* RecordVariable = "KALVANE_FRAME_RECORD";
static constexpr const char* RecordName = "kalvane-frames";

static int recordDescriptor = -1;

static bool IsFrameRecord(int descriptor) {
  char link[64];
  char target[64] = {};
  snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
  ssize_t size = readlink(link, target, sizeof target - 1);
  return size > 0 && strncmp(target, "/memfd:kalvane-frames", strlen("/memfd:kalvane-frames")) == 0;
}

void TakeFrameRecord() {
  if (recordDescriptor < 0) recordDescriptor = TakeHandedDescriptor(RecordVariable, IsFrameRecord);
}

static void Append(const char* word, int frame) {
  if (recordDescriptor < 0) return;
  char line[32];
  int length = snprintf(line, sizeof line, "%s %d\n", word, frame);
  // A record that cannot be written only loses the last line's count.
  if (write(recordDescriptor, line, static_cast<size_t>(length)) != length) return;
}

void NoteFrameRendered(int frame) {
#ifdef KALVANE_FUZZING
  // A fuzzed pass hands no frame to POV-Ray: the record of one process's
  // many passes would only grow.
  (void)frame;
  return;
#endif
  if (recordDescriptor < 0) recordDescriptor = memfd_create(RecordName, MFD_CLOEXEC);
  Append("rendered", frame);
}

void NoteFrameFailed(int frame) { Append("failed", frame); }

// Each frame once, in the order of their numbers, and the one noted last.
struct Frames {
  std::set<int> rendered;
  std::set<int> failed;
  bool anyRendered = false;
  int lastRendered = 0;
};

static Frames ReadRecord() {
  Frames frames;
  if (recordDescriptor < 0) return frames;
  std::string text;
  char chunk[4096];
  ssize_t size = 0;
  for (off_t offset = 0; (size = pread(recordDescriptor, chunk, sizeof chunk, offset)) > 0; offset += size) {
    text.append(chunk, static_cast<size_t>(size));
  }
  char word[16];
  int frame = 0;
  int consumed = 0;
  for (const char* at = text.c_str(); sscanf(at, "%15s %d\n%n", word, &frame, &consumed) == 2; at += consumed) {
    if (strcmp(word, "failed") == 0) {
      frames.failed.insert(frame);
    } else {
      frames.rendered.insert(frame);
      frames.anyRendered = true;
      frames.lastRendered = frame;
    }
  }
  return frames;
}

void NoteLastFrameFailed() {
  Frames frames = ReadRecord();
  if (frames.anyRendered) NoteFrameFailed(frames.lastRendered);
}

void HandFrameRecordOn() {
  if (recordDescriptor >= 0) HandDescriptorOn(RecordVariable, recordDescriptor);
}

std::string FailedFramesLine() {
  Frames frames = ReadRecord();
  if (frames.failed.empty()) return "";
  frames.rendered.insert(frames.failed.begin(), frames.failed.end());
  std::string line = std::to_string(frames.failed.size()) + " of " + std::to_string(frames.rendered.size()) +
                     " frame" + (frames.rendered.size() == 1 ? "" : "s") + " failed: ";
  const char* separator = "";
  for (int frame : frames.failed) {
    line += separator + std::to_string(frame);
    separator = ", ";
  }
  return line;
}
