// Finding a source file: as named, or under each of POV-Ray's library directories in turn.
#include "sourcefile/sourcefile.h"

#include <cstring>

#include "render/renderoptions.h"

std::string FindSourceFile(const std::string& path, const std::function<bool(const std::string&)>& found) {
  if (found(path)) return path;
  std::string name;
  for (const auto& directory : renderOptions.libraryPaths) {
    name.assign(directory, strnlen(directory, sizeof directory));
    name.push_back('\\');
    name.append(path);
    if (found(name)) return name;
  }
  return "";
}
