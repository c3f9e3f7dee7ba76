// The path rule: drive, directory, base name and extension, split and joined.
#pragma once

#include <string>

struct PathParts {
  std::string drive;      // "C" of "C:", or empty
  std::string directory;  // up to and including the last '\' or '/'
  std::string baseName;
  std::string extension;  // from the last '.' after the directory, dot included
};

PathParts SplitPath(const std::string& path);
std::string JoinPath(const PathParts& parts);
