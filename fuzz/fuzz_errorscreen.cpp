// Fuzz target: the error-screen mapping on an arbitrary "$.SCR" and "$.POV".
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzzstate.h"
#include "render/errorscreen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PrepareFuzzRun();
  std::string input(reinterpret_cast<const char*>(data), size);
  // The first 4000 bytes are the screen, the rest the processed scene.
  WriteFuzzFile("$.SCR", input.substr(0, 4000));
  WriteFuzzFile("$.POV", input.size() > 4000 ? input.substr(4000) : std::string());
  RunGuarded([] { MapErrorScreen(); });
  return 0;
}
