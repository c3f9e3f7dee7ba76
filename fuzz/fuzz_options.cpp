// Fuzz target: the option scanner on arbitrary arguments, and the argument-file and INI readers on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzzstate.h"
#include "render/renderoptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PrepareFuzzRun();
  std::string input(reinterpret_cast<const char*>(data), size);
  // The input is the content of the argument file "ARGS.OPT", of the INI file
  // "ARGS.INI" read with its section [A], and, split at line feeds, the
  // command line.
  WriteFuzzFile("ARGS.OPT", input);
  WriteFuzzFile("ARGS.INI", input);
  std::vector<std::string> arguments{"kalvane"};
  size_t start = 0;
  while (start < input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    arguments.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  arguments.push_back("ARGS.INI[A]");
  arguments.push_back("ARGS.OPT");
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  RunGuarded([&] { renderOptions.ScanCommandLine(static_cast<int>(arguments.size()), argv.data()); });
  return 0;
}
