// The help screen.
#pragma once

inline constexpr const char* VersionText = "0.4 \xC3\x9F";

[[noreturn]] void PrintHelp();  // exit code 5
