// Tests of the system clock: calendar seconds and the same reading with milliseconds.
#include "platform/clock.h"

#include <gtest/gtest.h>
#include <time.h>

namespace {

TEST(ClockTest, SecondsAndMillisecondsOfTheCalendarTime) {
  uint32_t before = static_cast<uint32_t>(time(nullptr));
  int32_t seconds = 0;
  int32_t milliseconds = -1;
  ClockNow(seconds, milliseconds);
  uint32_t after = CalendarSeconds();
  EXPECT_GE(static_cast<uint32_t>(seconds), before);
  EXPECT_LE(static_cast<uint32_t>(seconds), after);
  EXPECT_LE(after, static_cast<uint32_t>(time(nullptr)));
  EXPECT_GE(milliseconds, 0);
  EXPECT_LT(milliseconds, 1000);
}

}  // namespace
