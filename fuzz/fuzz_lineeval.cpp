// Fuzz target: line evaluation with substitution and assignments, line by line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzzstate.h"
#include "fastpath/evaluateline.h"
#include "vars/variablelist.h"

// Evaluates the input line by line in a single guarded run, after a reset, with r and x defined
// beforehand so that lines can use them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PrepareFuzzRun();
  theVariables.AddVariable("r", 1.5);
  theVariables.AddVariable("x", -2);
  std::string input(reinterpret_cast<const char*>(data), size);
  RunGuarded([&] {
    size_t start = 0;
    // The <= also evaluates the empty line after a final line feed, and one empty line for empty
    // input.
    while (start <= input.size()) {
      size_t end = input.find('\n', start);
      if (end == std::string::npos) end = input.size();
      std::string line = input.substr(start, end - start);
      double value = 0.0;
      EvaluateLine(line, &value);
      start = end + 1;
    }
  });
  return 0;
}
