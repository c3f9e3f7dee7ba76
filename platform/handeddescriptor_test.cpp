// Tests of descriptors handed from pass to pass: taken only when open, well named and accepted, closed in commands.
#include "platform/handeddescriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

bool Accept(int) { return true; }
bool Refuse(int) { return false; }

TEST(HandedDescriptor, TakenOnlyWhenOpenWellNamedAndAccepted) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  HandDescriptorOn("KALVANE_TEST_DESCRIPTOR", fds[0]);
  EXPECT_EQ(fcntl(fds[0], F_GETFD) & FD_CLOEXEC, 0) << "kept open across the hand-over";
  EXPECT_EQ(getenv("KALVANE_TEST_DESCRIPTOR"), std::to_string(fds[0]));

  // The same number comes back, not a duplicate, so the test still closes fds[0] itself.
  EXPECT_EQ(TakeHandedDescriptor("KALVANE_TEST_DESCRIPTOR", Accept), fds[0]);
  EXPECT_NE(fcntl(fds[0], F_GETFD) & FD_CLOEXEC, 0) << "closed in the commands the pass runs";
  EXPECT_EQ(getenv("KALVANE_TEST_DESCRIPTOR"), nullptr);
  EXPECT_EQ(TakeHandedDescriptor("KALVANE_TEST_DESCRIPTOR", Accept), -1) << "taken once";

  const std::string closed = std::to_string(fds[1] + 100);
  // "7x" stops the parse at the x, "-1" is below zero and 99999999999 exceeds INT_MAX; the closed
  // number parses well and fails only at fcntl.
  for (const std::string& value : {std::string("7x"), std::string(""), std::string("-1"), closed,
                                   std::string("99999999999")}) {
    setenv("KALVANE_TEST_DESCRIPTOR", value.c_str(), 1);
    EXPECT_EQ(TakeHandedDescriptor("KALVANE_TEST_DESCRIPTOR", Accept), -1) << value;
    // The variable is unset before its text is judged, so a malformed value goes too.
    EXPECT_EQ(getenv("KALVANE_TEST_DESCRIPTOR"), nullptr) << value;
  }
  // fds[1] is open and well named, which leaves the check as the only reason to refuse; a refused
  // descriptor stays open.
  HandDescriptorOn("KALVANE_TEST_DESCRIPTOR", fds[1]);
  EXPECT_EQ(TakeHandedDescriptor("KALVANE_TEST_DESCRIPTOR", Refuse), -1) << "not what its owner handed on";
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
