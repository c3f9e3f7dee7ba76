// Tests of the record of a loop's frames: the line that names the failed ones.
#include "render/framerecord.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "testsupport/testsupport.h"

namespace {

TEST(FrameRecord, TheLineNamesEachFailedFrameOnceInOrder) {
  struct Step {
    bool failed;
    int frame;  // -1 with failed: the frame noted last, as the error-screen mapping marks it
  };
  struct Case {
    std::vector<Step> steps;
    const char* line;
  };
  const Case cases[] = {
      {{{false, 0}, {false, 1}, {true, -1}, {false, 2}}, "1 of 3 frames failed: 1"},
      {{{false, 0}, {true, -1}, {false, 1}, {false, 2}, {true, -1}, {false, 3}, {false, 4}, {true, 4}},
       "3 of 5 frames failed: 0, 2, 4"},
      {{{false, 0}, {true, -1}}, "1 of 1 frame failed: 0"},
      {{{false, 0}, {false, 1}}, ""},
      {{{true, -1}}, ""},  // no loop, no record: a failure outside a loop is POV-Ray's own exit code
  };
  for (const Case& c : cases) {
    ChildResult result = RunInChild([&c] {
      for (const Step& step : c.steps) {
        if (!step.failed) {
          NoteFrameRendered(step.frame);
        } else if (step.frame < 0) {
          NoteLastFrameFailed();
        } else {
          NoteFrameFailed(step.frame);
        }
      }
      printf("%s", FailedFramesLine().c_str());
    });
    EXPECT_EQ(result.output, c.line);
  }
}

}  // namespace
