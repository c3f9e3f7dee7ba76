// Tests of splitting a command tail into arguments.
#include "platform/commandtail.h"

#include <gtest/gtest.h>

// Compares the whole argument list for each tail, so a lost, extra or wrongly joined argument
// fails and the message shows the tail.
TEST(CommandTail, SplitsAsTheDosRuntime) {
  struct Case {
    const char* tail;
    std::vector<std::string> arguments;
  };
  // A closing quote does not end an argument: in "a b"c d the c still joins, and only the blank
  // after it splits, giving a bc and d.
  const Case cases[] = {
      {"a b", {"a", "b"}},
      {"  a \t b\t", {"a", "b"}},
      {"/L\"(_loop>=9)\"", {"/L(_loop>=9)"}},
      {"/L\"(a >= 9)\" /V_loop=4", {"/L(a >= 9)", "/V_loop=4"}},
      {"\"a b\"c d", {"a bc", "d"}},
      {"x \"\" y", {"x", "", "y"}},
      {"\"open to the end", {"open to the end"}},
      {"C:\\POV\\ \"C:\\DIR\\\"", {"C:\\POV\\", "C:\\DIR\\"}},  // backslashes are plain
      {"", {}},
      {" \t ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandTail(c.tail), c.arguments) << c.tail;
}
