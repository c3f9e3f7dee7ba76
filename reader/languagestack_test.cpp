// Tests of the language stack: saving and restoring frames, and its two fatal checks.
#include "reader/languagestack.h"

#include <gtest/gtest.h>

#include "testsupport/testsupport.h"

TEST(LanguageStack, PushSavesACopyAndPopRestoresIt) {
  CLanguageStack stack;
  stack.current.kind = FrameRepeat;
  stack.current.repeatPosition = 40;
  stack.current.repeatLine = 3;
  // Push leaves current as it was, so the changes below edit the live frame while the saved copy
  // keeps repeatLine 3.
  stack.Push();
  stack.current.kind = FrameIf;
  stack.current.conditionFalse = 1;
  stack.current.repeatLine = 9;
  ASSERT_EQ(stack.saved.size(), 1u);
  EXPECT_EQ(stack.saved.front().kind, FrameRepeat);

  stack.Push();
  stack.current.kind = FrameElse;
  stack.Pop();
  EXPECT_EQ(stack.current.kind, FrameIf);
  EXPECT_EQ(stack.current.repeatLine, 9);
  stack.Pop();
  EXPECT_EQ(stack.current.kind, FrameRepeat);
  EXPECT_EQ(stack.current.conditionFalse, 0);
  EXPECT_EQ(stack.current.repeatPosition, 40);
  EXPECT_EQ(stack.current.repeatLine, 3);
  EXPECT_TRUE(stack.Empty());
}

TEST(LanguageStack, PopOfAnEmptyStackIsFatal) {
  // The error ends the process, so it has to happen in a child.
  ChildResult result = RunInChild([] {
    CLanguageStack stack;
    stack.Pop();
  });
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "\n\nSystem Error, Stack language is empty !\n\n");
}

TEST(LanguageStack, EndOfFileLooksAtTheCurrentFrameOnly) {
  // The #repeat saved underneath goes unreported, because only current.kind is tested; an open #if
  // or #else is left to CheckEndOfScene.
  for (int16_t kind : {FrameNone, FrameIf, FrameElse}) {
    ChildResult result = RunInChild([kind] {
      CLanguageStack stack;
      stack.current.kind = FrameRepeat;
      stack.Push();
      stack.current.kind = kind;
      stack.CheckEndOfFile();
    });
    EXPECT_EQ(result.exitCode, 0) << kind;
  }
  // openedIn is still null in this frame, so the message comes without the file and line of the
  // #repeat.
  ChildResult result = RunInChild([] {
    CLanguageStack stack;
    stack.current.kind = FrameRepeat;
    stack.CheckEndOfFile();
  });
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "\n\nEnd of file : #until not found\n\n");
}
