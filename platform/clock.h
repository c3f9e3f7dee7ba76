// The system clock: calendar seconds and the time of day with milliseconds.
#pragma once

#include <cstdint>

uint32_t CalendarSeconds();  // seconds since 1970-01-01 00:00:00 UTC
// Whole seconds and milliseconds of the same reading.
void ClockNow(int32_t& seconds, int32_t& milliseconds);
