// Tests of the output writer: the annotation of each line, silence for empty lines, a failed write.
#include "preproc/outputwriter.h"

#include <gtest/gtest.h>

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
        errorContext = {scene.c_str(), 3};
        WriteOutputLine("box ");
        WriteOutputLine("");
        errorContext = {included.c_str(), 1234567};
        WriteOutputLine("a\tb");
        sceneOutput.Close();
        WriteOutputLine("after close");
      },
      dir.Path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ReadFile(dir.File("$.POV")), "/*t.pov:3*/\tbox \r\n/*C:\\inc\\part.inc:1234567*/\ta\tb\r\n");
}

TEST(OutputWriter, AFailedWriteIsFatal) {
  // /dev/full accepts the file but no byte of it: the first write of the
  // windows held back in memory fails, and the next line cannot be written.
  ChildResult result = RunInChild([] {
    const std::string scene = "t.pov";
    if (!sceneOutput.Open("/dev/full", ModeCreate)) ExitProgram(99);
    errorContext = {scene.c_str(), 7};
    for (int i = 0; i < 2 * TextFileBlockSize / 60; ++i) WriteOutputLine(std::string(60, 'x'));
  });
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "\n\nt.pov:7 Can not write to <$.POV>\n\n");
}
