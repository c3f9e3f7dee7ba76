// The system clock: calendar seconds and the time of day with milliseconds.
#include "platform/clock.h"

#include <time.h>

uint32_t CalendarSeconds() { return static_cast<uint32_t>(time(nullptr)); }

void ClockNow(int32_t& seconds, int32_t& milliseconds) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  seconds = static_cast<int32_t>(static_cast<uint32_t>(now.tv_sec));
  milliseconds = static_cast<int32_t>(now.tv_nsec / 1000000);
}
