// Fuzz target: the expression evaluator on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzzstate.h"
#include "expr/evaluator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PrepareFuzzRun();
  std::string text(reinterpret_cast<const char*>(data), size);
  RunGuarded([&] {
    double value = 0.0;
    EvaluateExpression(text, value);
  });
  return 0;
}
