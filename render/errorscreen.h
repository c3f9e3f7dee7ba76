// The error-screen mapping: POV-Ray message rows rewritten to name the source file and line.
#pragma once

// Reads "$.SCR", maps its rows, appends them to "$.ERR", writes "$.SCR" back; exit code 1.
[[noreturn]] void MapErrorScreen();
