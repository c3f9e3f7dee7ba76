// A batch file read into its lines.
#include "dosbatch/batchfile.h"

#include <fstream>
#include <iterator>

// Reads the whole file as bytes, cuts it at the first Ctrl-Z, then splits at line feeds. Earlier
// contents of lines are dropped even on failure.
bool ReadBatchFile(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return false;
  size_t end = text.find('\x1a');
  if (end != std::string::npos) text.erase(end);
  size_t start = 0;
  while (start < text.size()) {
    size_t stop = text.find('\n', start);
    if (stop == std::string::npos) stop = text.size();
    std::string line = text.substr(start, stop - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    // Without a final line feed, stop is text.size(), so this ends the loop.
    start = stop + 1;
  }
  return true;
}
