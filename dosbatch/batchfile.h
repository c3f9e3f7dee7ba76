// A batch file read into its lines.
#pragma once

#include <string>
#include <vector>

// Reads the lines of a batch file: each ends at a line feed, a carriage
// return before it is dropped, and a Ctrl-Z ends the file as DOS editors
// mark its end. Returns false when the file cannot be read.
bool ReadBatchFile(const std::string& path, std::vector<std::string>& lines);
