// The fuzz targets' shared set-up: a private folder, a fresh program state, fatal errors as returns.
#include "fuzz/fuzzstate.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "diagnostics/diagnostics.h"
#include "driver/programstate.h"
#include "platform/folderlock.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "platform/terminal.h"
#include "reader/outputwriter.h"
#include "textfile/textfile.h"

namespace {

// A keyboard without keys that, after a budget of polls, has ESC waiting: a
// scene that loops without end is stopped the way its user would stop it.
class CImpatientKeyboard : public CKeyboard {
 public:
  bool KeyWaiting() override { return ++polls > PollBudget; }
  int ReadKey() override { return polls > PollBudget ? 27 : 0; }
  static constexpr long PollBudget = 1000;
  long polls = 0;
};

// A program exit as the fuzz targets see it: thrown, so that a pass returns.
struct ProgramExit {
  int code;
};

void ThrowProgramExit(int code) { throw ProgramExit{code}; }

}  // namespace

void PrepareFuzzRun() {
  static bool moved = false;
  if (!moved) {
    char pattern[] = "/tmp/kalvane-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) std::abort();
    moved = true;
    // What a run keeps open for its whole life, the lock of its folder and
    // the terminal, is opened before the first input counts its files.
    int holder = 0;
    if (!TakeFolderLock(holder)) std::abort();
    TerminalDescriptor();
  }
  // Files that an earlier input wrote would make this one's result depend on it.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(".", ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
  static CImpatientKeyboard keyboard;
  keyboard.polls = 0;
  SetKeyboard(&keyboard);
  speakerMuted = true;
  SetExitAction(ThrowProgramExit);
  ResetProgramState();
}

static int OpenDescriptors() {
  int count = 0;
  std::error_code ignored;
  for (auto entry = std::filesystem::directory_iterator("/proc/self/fd", ignored);
       entry != std::filesystem::directory_iterator(); entry.increment(ignored)) {
    ++count;
  }
  return count;
}

int RunGuarded(const std::function<void()>& body) {
  int before = OpenDescriptors();
  int exitCode = -1;
  try {
    body();
  } catch (const ProgramExit& exit) {
    exitCode = exit.code;
  }
  fflush(stdout);
  // The end of the program closes "$.POV", which a fatal error leaves open.
  sceneOutput.Close();
  // A file left open by an input is a finding of that input, not of the
  // thousandth one after it that finds no handle left.
  if (OpenDescriptors() != before) {
    fprintf(stderr, "a file was left open\n");
    std::abort();
  }
  return exitCode;
}

void WriteFuzzFile(const std::string& name, const std::string& content) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << content;
}
