// The fixed names of the files the programs hand each other, all in the current directory.
#pragma once

inline constexpr const char* ScenePovName = "$.POV";
inline constexpr const char* OptionFileName = "$.DEF";
inline constexpr const char* BatchFileName = "$.BAT";
inline constexpr const char* ErrorFileName = "$.ERR";
inline constexpr const char* LoopVariableFileName = "$.VAR";
inline constexpr const char* ScreenFileName = "$.SCR";
