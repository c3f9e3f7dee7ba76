// The path rule: drive, directory, base name and extension, split and joined.
#include "render/pathparts.h"

// Cuts drive, directory and extension off a path in turn; what is left is the base name. JoinPath
// puts back the colon dropped here and adds a separator or dot only where one is lacking, so a
// split path joins to the same text.
PathParts SplitPath(const std::string& path) {
  PathParts parts;
  std::string rest = path;
  if (rest.size() >= 2 && rest[1] == ':') {
    parts.drive = rest.substr(0, 1);
    rest.erase(0, 2);
  }
  size_t slash = rest.find_last_of("\\/");
  if (slash != std::string::npos) {
    parts.directory = rest.substr(0, slash + 1);
    rest.erase(0, slash + 1);
  }
  // The directory must be off by now, or the dot in a.b/c would count as an extension.
  size_t dot = rest.rfind('.');
  if (dot != std::string::npos) {
    parts.extension = rest.substr(dot);
    rest.erase(dot);
  }
  parts.baseName = rest;
  return parts;
}

std::string JoinPath(const PathParts& parts) {
  std::string path;
  if (!parts.drive.empty()) path += parts.drive + ":";
  path += parts.directory;
  if (!parts.directory.empty() && parts.directory.back() != '\\' && parts.directory.back() != '/') path += '\\';
  path += parts.baseName;
  if (!parts.extension.empty() && parts.extension.front() != '.') path += '.';
  path += parts.extension;
  return path;
}
