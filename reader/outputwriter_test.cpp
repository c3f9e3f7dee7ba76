// Tests of the output writer: the annotation of each line and its number, silence for empty lines, a failed write.
#include "reader/outputwriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "platform/filenames.h"
#include "testsupport/testsupport.h"
#include "textfile/textfile.h"

TEST(OutputWriter, AnnotatesEachLineWithItsSourceAndEndsItWithCrLf) {
  TempDir dir;
  ChildResult result = RunInChild(
      [] {
        const std::string scene = "t.pov";
        const std::string included = "C:\\inc\\part.inc";
        sceneOutput.Open(ScenePovName, ModeCreate);
        COutputAnnotation sceneAnnotation(scene.c_str());
        COutputAnnotation includedAnnotation(included.c_str());
        errorContext = {scene.c_str(), 3};
        WriteOutputLine("box ", sceneAnnotation);
        WriteOutputLine("", sceneAnnotation);
        errorContext = {included.c_str(), 1234567};
        WriteOutputLine("a\tb", includedAnnotation);
        sceneOutput.Close();
        WriteOutputLine("after close", includedAnnotation);
      },
      dir.Path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ReadFile(dir.File("$.POV")),
            "/*t.pov:3*/\tbox \r\n/*C:\\inc\\part.inc:1234567*/\ta\tb\r\n");
}

// The line numbers as the reader meets them: one more, the same again, back
// to a loop's body, through nines, 0 and below; then lines of every length
// numbered on, across many windows.
TEST(OutputWriter, EachLineNumberAsItComes) {
  std::vector<int32_t> numbers = {1, 2, 9, 10, 11, 19, 20, 99, 100, 100, 101, 7, 8, 999, 1000, 0, 1, -1, 0,
                                  2147483646, 2147483647, 5};
  for (int32_t n = 1; n <= 3000; ++n) numbers.push_back(n);
  std::string expected;
  for (size_t i = 0; i < numbers.size(); ++i) {
    expected += "/*s.pov:" + std::to_string(numbers[i]) + "*/\t" + std::string(1 + i % 97, 'x') + "\r\n";
  }
  TempDir dir;
  ChildResult result = RunInChild(
      [&numbers] {
        const std::string scene = "s.pov";
        sceneOutput.Open(ScenePovName, ModeCreate);
        COutputAnnotation annotation(scene.c_str());
        for (size_t i = 0; i < numbers.size(); ++i) {
          errorContext = {scene.c_str(), numbers[i]};
          WriteOutputLine(std::string(1 + i % 97, 'x'), annotation);
        }
        sceneOutput.Close();
      },
      dir.Path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ReadFile(dir.File("$.POV")), expected);
}

TEST(OutputWriter, AFailedWriteIsFatal) {
  // /dev/full accepts the file but no byte of it: the first write of the
  // windows held back in memory fails, and the next line cannot be written.
  ChildResult result = RunInChild([] {
    const std::string scene = "t.pov";
    if (!sceneOutput.Open("/dev/full", ModeCreate)) ExitProgram(99);
    COutputAnnotation annotation(scene.c_str());
    errorContext = {scene.c_str(), 7};
    for (int i = 0; i < 2 * TextFileBlockSize / 60; ++i) WriteOutputLine(std::string(60, 'x'), annotation);
  });
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "\n\nt.pov:7 Can not write to <$.POV>\n\n");
}
