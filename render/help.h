// The help screen.
#pragma once

inline constexpr const char* VersionText = "0.4 \xC3\x9F";

[[noreturn]] void PrintHelp();     // exit code 5
[[noreturn]] void PrintVersion();  // the program's name and version on one line; exit code 0
