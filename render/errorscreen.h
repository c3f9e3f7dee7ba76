// The error-screen mapping: POV-Ray message rows rewritten to name the source file and line.
#pragma once

#include <string>
#include <vector>

// Reads "$.SCR", maps its rows, appends them to "$.ERR", writes "$.SCR" back; exit code 1.
[[noreturn]] void MapErrorScreen();

// The rows of a POV-Ray log mapped as the screen's rows are: the log's text is
// put on a screen as the console would show it, and the files that its rows
// name are opened in folder (the folder POV-Ray ran in). A file that is not
// there leaves its row unmapped. Shows nothing and writes no file.
std::vector<std::string> MapLogRows(const std::string& logText, const std::string& folder);

// /M: prints the mapped rows of a log, whose named files lie beside it; exit code 1.
[[noreturn]] void MapLogFile(const std::string& path);
