// Fuzz target: line evaluation's fast path against its definition, on lines and on scenes; a difference is a finding.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "driver/pass.h"
#include "expr/matherror.h"
#include "fuzz/fuzzstate.h"
#include "fastpath/evaluateline.h"
#include "povray3/povray3mode.h"
#include "vars/variablelist.h"

namespace {

// Standard output into a file while body runs (the fuzzer may have closed
// it), given back as text.
std::string Console(const std::function<void()>& body) {
  fflush(stdout);
  const int saved = dup(1);
  const int file = open("console.txt", O_RDWR | O_CREAT | O_TRUNC, 0600);
  dup2(file, 1);
  close(file);
  body();
  fflush(stdout);
  if (saved >= 0) {
    dup2(saved, 1);
    close(saved);
  } else {
    close(1);
  }
  FILE* in = fopen("console.txt", "rb");
  std::string text;
  for (int c; in != nullptr && (c = fgetc(in)) != EOF;) text += static_cast<char>(c);
  if (in != nullptr) fclose(in);
  remove("console.txt");
  return text;
}

std::string Variables() {
  std::string text;
  for (const auto& variable : theVariables) {
    text += variable->GetName() + "=" + FormatNumber(variable->GetValue()) + "\n";
  }
  return text;
}

// Everything a later part can see of the lines, evaluated one after another
// (not the evaluator's status, which every evaluation sets anew): a line that
// begins with byte 1 asks for no value, as scene lines do. In POV-Ray 3 mode
// such a line is evaluated as a scene line.
std::string EvaluateLines(const std::string& input, bool povray3) {
  PrepareFuzzRun();
  povray3Mode = povray3;
  theVariables.AddVariable("r", 1.5);
  theVariables.AddVariable("x", -2);
  theVariables.AddVariable("clock", 0.25);  // as a pass has it; POV-Ray's in POV-Ray 3 mode until assigned
  std::string seen;
  const std::string console = Console([&] {
    const int exitCode = RunGuarded([&] {
      size_t start = 0;
      while (start <= input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        std::string line = input.substr(start, end - start);
        const bool valueless = !line.empty() && line[0] == '\1';
        if (valueless) line.erase(0, 1);
        double value = -1.25;
        const bool result = povray3 && valueless ? EvaluateSceneLine(line)
                                                 : EvaluateLine(line, valueless ? nullptr : &value);
        seen += "<" + line + "> " + std::to_string(result) + " " + FormatNumber(value) + " " +
                std::to_string(MathErrorFlag) + "\n";
        start = end + 1;
      }
    });
    seen += "exit " + std::to_string(exitCode) + "\n";
  });
  return seen + Variables() + console;
}

// The lines as the body of a loop of a few turns, read as a scene by a
// whole pass: its console, exit code, "$.POV" and variables. In POV-Ray 3
// mode the scene begins with its #version line, and the loop counts with
// #eval, as #declare gives its name to POV-Ray.
std::string RunScene(const std::string& body, int turns, bool povray3) {
  PrepareFuzzRun();
  const std::string set = povray3 ? "#eval" : "#declare";
  WriteFuzzFile("SCENE.POV", (povray3 ? "#version 3.7;\n" : "") + set + " turn = 0\n#repeat\n" + body + "\n" + set +
                                 " turn = turn + 1\n#until (turn>=" + std::to_string(turns) + ")\n");
  std::vector<std::string> arguments{"kalvane", "+ISCENE.POV", "/Vr=1.5"};
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int exitCode = 0;
  const std::string console = Console([&] {
    exitCode = RunGuarded([&] { RunPass(static_cast<int>(arguments.size()), argv.data()); });
  });
  FILE* in = fopen("$.POV", "rb");
  std::string scenePov;
  for (int c; in != nullptr && (c = fgetc(in)) != EOF;) scenePov += static_cast<char>(c);
  if (in != nullptr) fclose(in);
  return "exit " + std::to_string(exitCode) + "\n" + console + "\n$.POV\n" + scenePov + "\n" + Variables();
}

// What depends on the clock differs between two runs by itself.
bool ReadsTheClock(std::string input) {
  std::transform(input.begin(), input.end(), input.begin(), [](unsigned char c) { return std::tolower(c); });
  return input.find("time") != std::string::npos || input.find("srand") != std::string::npos;
}

void Report(const std::string& definition, const std::string& fast) {
  fprintf(stderr, "the fast path differs from the definition\n--- definition\n%s\n--- fast path\n%s\n",
          definition.c_str(), fast.c_str());
  std::abort();
}

}  // namespace

// The first byte chooses the mode: even, lines one by one; odd, a scene of
// the lines as a loop body, run for 2 to 9 turns by its next three bits; its
// fifth bit switches POV-Ray 3 mode on.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (ReadsTheClock(input)) return 0;
  const bool scene = (data[0] & 1) != 0;
  const int turns = 2 + (data[0] >> 1) % 8;
  const bool povray3 = (data[0] & 16) != 0;
  std::string results[2];
  for (int fast = 0; fast < 2; ++fast) {
    fastPathOn = fast == 1;
    results[fast] = scene ? RunScene(input, turns, povray3) : EvaluateLines(input, povray3);
  }
  if (results[0] != results[1]) Report(results[0], results[1]);
  return 0;
}
