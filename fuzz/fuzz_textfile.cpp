// Fuzz target: the text-file reader on arbitrary bytes, with seeks back as a loop body makes them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzzstate.h"
#include "textfile/textfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PrepareFuzzRun();
  WriteFuzzFile("INPUT.TXT", std::string(reinterpret_cast<const char*>(data), size));
  CTextFile file;
  if (!file.Open("INPUT.TXT", ModeRead)) return 0;
  char line[512];
  int32_t noted = 0;
  int lines = 0;
  int jumps = 0;
  do {
    file.ReadLine(line, sizeof line);
    ++lines;
    if (lines % 7 == 3) noted = file.Seek(0, SeekFromCurrent);
    if (lines % 11 == 0 && jumps < 3) {
      file.Seek(noted, SeekFromStart);
      ++jumps;
    }
  } while (!file.AtEnd());
  file.Close();
  return 0;
}
