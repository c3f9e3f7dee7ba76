// Runs the examples of the user's manual through kalvane and checks what the manual says they give.
//
// The manual marks its examples with fenced blocks whose info string names their role:
//   ```scene NAME      a file written into the example's folder before it runs
//   ```run [exit=N]    one command line "kalvane ARGS", expected to end with code N (0 by default)
//   ```output          what the run before it prints
//   ```expect NAME     the content of the file NAME after the run before it
// A scene block that follows a run starts a new example in a fresh folder. The hand-over goes to
// COMSPEC=/bin/true, so nothing is rendered; POV-Ray's library is the one /etc/povray names. Texts
// are compared line by line with CR LF read as LF, trailing blanks dropped, and blank lines at either
// end ignored; the path of kalvane in what the program writes reads as "kalvane".
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/testsupport.h"

namespace {

struct Block {
  std::string kind;      // scene, run, output, expect
  std::string argument;  // file name, or the run's exit=N
  std::string text;
  int line = 0;          // where the block opens in the manual
};

struct Example {
  std::vector<Block> blocks;
  std::string name;
};

std::vector<Block> ReadBlocks(const std::string& manual) {
  std::vector<Block> blocks;
  std::istringstream in(manual);
  std::string line;
  int number = 0;
  Block* open = nullptr;
  bool inOtherFence = false;
  while (std::getline(in, line)) {
    ++number;
    bool fence = line.rfind("```", 0) == 0;
    if (open) {
      if (fence) open = nullptr;
      else open->text += line + "\n";
      continue;
    }
    if (!fence) continue;
    if (inOtherFence) {
      inOtherFence = false;
      continue;
    }
    std::istringstream info(line.substr(3));
    std::string kind, argument;
    info >> kind >> argument;
    if (kind == "scene" || kind == "run" || kind == "output" || kind == "expect") {
      blocks.push_back({kind, argument, "", number});
      open = &blocks.back();
    } else {
      inOtherFence = true;  // a block for reading only (sh, a sample)
    }
  }
  return blocks;
}

std::vector<Example> ReadExamples() {
  std::vector<Example> examples;
  bool ran = true;
  for (const Block& block : ReadBlocks(ReadFile(SourcePath("docs/manual.md")))) {
    if (examples.empty() || (block.kind == "scene" && ran)) {
      examples.push_back({});
      examples.back().name = "line" + std::to_string(block.line);
      ran = false;
    }
    if (block.kind == "run") ran = true;
    examples.back().blocks.push_back(block);
  }
  return examples;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); !from.empty() && at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string Normalized(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(Replace(text, "\r\n", "\n"));
  std::string line;
  while (std::getline(in, line)) {
    line.erase(line.find_last_not_of(" \t\r") + 1);
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  size_t first = 0;
  while (first < lines.size() && lines[first].empty()) ++first;
  std::string result;
  for (size_t i = first; i < lines.size(); ++i) result += lines[i] + "\n";
  return result;
}

void PrintTo(const Example& example, std::ostream* out) { *out << example.name; }

class ManualExample : public testing::TestWithParam<Example> {};

TEST_P(ManualExample, GivesWhatTheManualSays) {
  TempDir dir;
  ChildResult result;
  bool ran = false;
  for (const Block& block : GetParam().blocks) {
    SCOPED_TRACE("docs/manual.md:" + std::to_string(block.line));
    if (block.kind == "scene") {
      ASSERT_FALSE(block.argument.empty()) << "a scene block needs a file name";
      std::filesystem::create_directories(std::filesystem::path(dir.File(block.argument)).parent_path());
      WriteFile(dir.File(block.argument), block.text);
    } else if (block.kind == "run") {
      std::istringstream words(block.text);
      ProgramRun run;
      std::string word;
      while (words >> word) run.arguments.push_back(word);
      ASSERT_FALSE(run.arguments.empty());
      ASSERT_EQ(run.arguments[0], "kalvane");
      run.arguments[0] = KalvanePath();
      run.dir = dir.Path();
      run.environment["COMSPEC"] = "/bin/true";
      // POV-Ray's library is the one its system configuration names.
      run.environment["HOME"] = dir.Path();
      run.environment["KALVANE_POVRAY_LIBRARY"] = "";
      int expectedExit = 0;
      if (block.argument.rfind("exit=", 0) == 0) expectedExit = std::stoi(block.argument.substr(5));
      result = RunProgram(run);
      ran = true;
      EXPECT_EQ(result.exitCode, expectedExit) << result.output;
    } else {
      ASSERT_TRUE(ran) << block.kind << " block before any run block";
      std::string actual = block.kind == "output" ? result.output : ReadFile(dir.File(block.argument));
      if (block.kind == "expect") {
        EXPECT_TRUE(FileExists(dir.File(block.argument))) << block.argument;
      }
      EXPECT_EQ(Normalized(Replace(actual, KalvanePath(), "kalvane")), Normalized(block.text));
    }
  }
  EXPECT_TRUE(ran) << "an example without a run block";
}

INSTANTIATE_TEST_SUITE_P(Manual, ManualExample, testing::ValuesIn(ReadExamples()),
                         [](const testing::TestParamInfo<Example>& info) { return info.param.name; });

}  // namespace
