// Tests of the directive processor on single lines: recognition, the stack moves, the settings it sets.
#include "reader/directives.h"

#include <gtest/gtest.h>

#include <cmath>

#include "expr/builtins.h"
#include "render/renderoptions.h"


namespace {

// Position and counter are copies here, so what a jump back writes to them is lost; a test that
// checks them calls ProcessDirective itself.
DirectiveResult Process(const std::string& line, CLanguageStack& stack, int32_t position = 0, int32_t counter = 1) {
  return ProcessDirective(line, position, counter, stack);
}

}  // namespace

TEST(Directives, TheFirstNameOfTheTableDecides) {
  struct Case {
    const char* line;
    DirectiveResult result;
  };
  // The place in the table decides, not the place in the line: "#eval #include" gives
  // DirectiveInclude because Include comes before Eval. Names match by case and as bare prefixes,
  // so "#evaluated" counts as #eval, while "#eva" is too short to match.
  const Case cases[] = {
      {"box { 1 }", DirectiveOrdinary},
      {"#declare R = 1", DirectiveOrdinary},
      {"#IF (0)", DirectiveOrdinary},
      {"#Include \"x.inc\"", DirectiveOrdinary},
      {"#include \"x.inc\"", DirectiveInclude},
      {"object#include\"x.inc\"", DirectiveInclude},
      {"#eval #include \"x.inc\"", DirectiveInclude},
      {"#include \"x.inc\" #abort", DirectiveInclude},
      {"#abort #eval", DirectiveAbort},
      {"#return #include", DirectiveReturn},
      {"x = 1 #evaluated", DirectiveEval},
      {"#eva", DirectiveOrdinary},
  };
  for (const Case& c : cases) {
    CLanguageStack stack;
    EXPECT_EQ(Process(c.line, stack), c.result) << c.line;
    EXPECT_TRUE(stack.Empty());
  }
}

TEST(Directives, SkippedRegionsKeepTheirNestingAndDropEverythingElse) {
  CLanguageStack stack;
  // skipDepth counts the skipping frames around the current one. This #if sits in no skipped
  // region, so it stays 0; the next #if finds its parent skipping and raises it to 1, which keeps
  // its body dropped although its own condition is true.
  EXPECT_EQ(Process("#if (0)", stack), DirectiveConsumed);
  EXPECT_EQ(stack.skipDepth, 0);
  EXPECT_EQ(Process("#if (1)", stack), DirectiveConsumed);
  EXPECT_EQ(stack.skipDepth, 1);
  for (const char* line : {"box", "#abort", "#include \"x\"", "#return", "#eval x", "#break"}) {
    EXPECT_EQ(Process(line, stack), DirectiveConsumed) << line;
  }
  // The pop comes first, then the restored frame is looked at: it is the false #if, so skipDepth
  // falls back to 0 and that frame skips by its own condition.
  EXPECT_EQ(Process("#endif", stack), DirectiveConsumed);
  EXPECT_EQ(stack.skipDepth, 0);
  EXPECT_TRUE(stack.Skipping());
  // Only the kind changes to FrameElse; conditionFalse stays 1, which for an #else means its lines
  // are kept.
  EXPECT_EQ(Process("#else", stack), DirectiveConsumed);
  EXPECT_EQ(Process("box", stack), DirectiveOrdinary);
  EXPECT_EQ(Process("#endif", stack), DirectiveConsumed);
  EXPECT_TRUE(stack.Empty());
  EXPECT_EQ(stack.current.kind, FrameNone);
}

TEST(Directives, UntilSendsTheReaderBackToTheLineAfterRepeat) {
  CLanguageStack stack;
  EXPECT_EQ(Process("#repeat", stack, 120, 4), DirectiveConsumed);
  int32_t position = 300;
  int32_t counter = 9;
  EXPECT_EQ(ProcessDirective("#until (1==2)", position, counter, stack), DirectiveJumpBack);
  EXPECT_EQ(position, 120);
  EXPECT_EQ(counter, 4);
  // The jump back overwrote both values, so they are set again to show that a true condition
  // leaves them alone.
  position = 300;
  counter = 9;
  EXPECT_EQ(ProcessDirective("#until (1)", position, counter, stack), DirectiveConsumed);
  EXPECT_EQ(position, 300);
  EXPECT_EQ(counter, 9);
  EXPECT_TRUE(stack.Empty());
}

TEST(Directives, BreakAndReturnUnwindTheStack) {
  CLanguageStack stack;
  Process("#repeat", stack, 10, 1);
  Process("#if (1)", stack);
  Process("#if (1)", stack);
  // Two #if frames are popped and the loop's own frame stays, since the #until line has to pop it.
  EXPECT_EQ(Process("#break", stack), DirectiveConsumed);
  EXPECT_EQ(stack.current.kind, FrameRepeat);
  EXPECT_EQ(stack.breakPending, 1);
  // Until the loop's #until every line is dropped, directives included.
  for (const char* line : {"#endif", "#abort", "#repeat", "box"}) EXPECT_EQ(Process(line, stack), DirectiveConsumed);
  // Finding "#until" in the line is enough. Its condition is not evaluated, or the 0 would send
  // the reader back into the loop.
  EXPECT_EQ(Process("x #until (0)", stack), DirectiveConsumed);
  EXPECT_EQ(stack.breakPending, 0);
  EXPECT_TRUE(stack.Empty());

  Process("#if (1)", stack);
  Process("#repeat", stack);
  Process("#if (0)", stack);
  // Without this #else the region would be skipped and the #return below dropped.
  Process("#else", stack);
  EXPECT_EQ(Process("#return", stack), DirectiveReturn);
  EXPECT_TRUE(stack.Empty());
  EXPECT_EQ(stack.current.kind, FrameNone);
}

TEST(Directives, PathAndLoopTakeTheQuotedText) {
  struct Case {
    const char* line;
    std::string* setting;
    const char* value;
  };
  // The text runs from the first quote to the last, so inner quotes stay and the x and y outside
  // are ignored.
  const Case cases[] = {
      {"#loop \"clock<10\"", &loopCondition, "(clock<10)"},
      {"#loop \"(a)+(b)\"", &loopCondition, "(a)+(b)"},
      {"#loop \"\"", &loopCondition, "(1==0)"},
      {"#loop x\"a\"b\"c\" y", &loopCondition, "(a\"b\"c)"},
      {"#path \"C:\\POVRAY\\\"", &povrayLocation, "C:\\POVRAY\\"},
      {"#path \"\"", &povrayLocation, ""},
  };
  for (const Case& c : cases) {
    CLanguageStack stack;
    *c.setting = "before";
    EXPECT_EQ(Process(c.line, stack), DirectiveConsumed) << c.line;
    EXPECT_EQ(*c.setting, c.value) << c.line;
  }
  // Both settings are globals that outlive this test.
  loopCondition.clear();
  povrayLocation.clear();
}

TEST(Directives, SrandWithBlanksOnlySeedsFromTheClockLikeSrandAlone) {
  CLanguageStack stack;
  EXPECT_EQ(Process("#srand 12", stack), DirectiveConsumed);
  int seeded = NextRandom();
  for (const char* line : {"#srand", "#srand   ", "#srand\t"}) {
    EXPECT_EQ(Process(line, stack), DirectiveConsumed) << line;
  }
  // 6*2 gives the seed 12 again, so the first number drawn must repeat. The clock seeds in between
  // vary and are only checked to be accepted.
  EXPECT_EQ(Process("#srand (6*2)", stack), DirectiveConsumed);
  EXPECT_EQ(NextRandom(), seeded);
}
