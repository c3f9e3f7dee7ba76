// Fuzz target: a whole pass over an arbitrary scene file, in process.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/pass.h"
#include "fuzz/fuzzstate.h"

// Runs a complete pass on the input as SCENE.POV, with a fixed PART.INC beside it that a scene can
// include; both are written after PrepareFuzzRun, which empties the folder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PrepareFuzzRun();
  WriteFuzzFile("SCENE.POV", std::string(reinterpret_cast<const char*>(data), size));
  WriteFuzzFile("PART.INC", "sphere { <1, 2, 3>, r }\r\n#declare q = r*2\r\n");
  std::vector<std::string> arguments{"kalvane", "+ISCENE.POV", "/Vr=1.5", "/L_loop>=1"};
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  // Ends argv but is not counted in the argument count.
  argv.push_back(nullptr);
  RunGuarded([&] { RunPass(static_cast<int>(arguments.size()), argv.data()); });
  return 0;
}
