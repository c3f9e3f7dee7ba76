// Micro-benchmarks of the hot paths: the evaluator, the tokenizer, line evaluation and number text.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "expr/evaluator.h"
#include "fastpath/evaluateline.h"
#include "tokenizer/tokenizer.h"
#include "vars/variablelist.h"

// Times the hot paths one function at a time, handing results to DoNotOptimize so that the
// compiler cannot drop the work being measured. Where a call takes a string it may change, a fresh
// copy is made inside the loop, so the cost of that copy is part of the figure. The two line
// benchmarks work on the program-wide theVariables, which keeps its entries from one benchmark to
// the next.
static void BM_EvaluateExpression(benchmark::State& state) {
  const std::string source = "(1.5)*2+max(3,4)/(2^3)-sin(30)";
  for (auto _ : state) {
    std::string text = source;
    double value = 0.0;
    benchmark::DoNotOptimize(EvaluateExpression(text, value));
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_EvaluateExpression);

static void BM_TokenizeViews(benchmark::State& state) {
  const std::string line = "sphere { <17, r*2, 1+2*3>, r/2 pigment { color rgb <0.5, 0.25, 1> } }";
  std::vector<std::string_view> tokens;
  for (auto _ : state) {
    // clear keeps the vector's capacity, so later iterations can reuse the storage.
    tokens.clear();
    TokenizeViews(line, tokens);
    benchmark::DoNotOptimize(tokens.data());
  }
}
BENCHMARK(BM_TokenizeViews);

static void BM_EvaluateLine(benchmark::State& state) {
  // The library may call this function several times while it settles on an iteration count, and r
  // outlives each call, so it is added only when absent.
  if (theVariables.FindVariable("r") == nullptr) theVariables.AddVariable("r", 1.5);
  const std::string line = "sphere { <17, r*2, 1+2*3>, r/2 pigment { color rgb <0.5, 0.25, 1> } }";
  for (auto _ : state) {
    std::string text = line;
    benchmark::DoNotOptimize(EvaluateLine(text, nullptr));
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_EvaluateLine);

static void BM_EvaluateLineManyVariables(benchmark::State& state) {
  // Setup outside the timed loop: w0 to w9999 get their number plus a half, so w17 is 17.5 and
  // w9321 is 9321.5. The line uses just three of them.
  for (int i = 0; i < 10000; ++i) {
    std::string name = std::to_string(i);
    name.insert(name.begin(), 'w');
    if (theVariables.FindVariable(name) == nullptr) theVariables.AddVariable(name, i + 0.5);
  }
  const std::string line = "sphere { <w17, w9321*2, 1>, w55/2 pigment { color rgb <0.5, 0.25, 1> } }";
  for (auto _ : state) {
    std::string text = line;
    benchmark::DoNotOptimize(EvaluateLine(text, nullptr));
  }
}
BENCHMARK(BM_EvaluateLineManyVariables);

static void BM_FormatNumber(benchmark::State& state) {
  // After the first round these can be answered from recentTexts, unless two of them share a slot
  // and displace each other.
  double values[] = {3.0, 0.5, 1.0 / 3.0, 123456.789, -2.25, 1e-11};
  for (auto _ : state) {
    for (double value : values) benchmark::DoNotOptimize(FormatNumber(value));
  }
}
BENCHMARK(BM_FormatNumber);

// Values met once each: the formatting itself, without the table of recent texts.
static void BM_FormatNumberFresh(benchmark::State& state) {
  double value = 0.125;
  for (auto _ : state) {
    // The step is 1 + 2^-10, so the values (1.1259765625 first) keep at most ten binary places and
    // FormatFewPlaces can write them after the lookup misses.
    value += 1.0009765625;
    benchmark::DoNotOptimize(FormatNumber(value));
  }
}
BENCHMARK(BM_FormatNumberFresh);

BENCHMARK_MAIN();
