// The file that a command name of a batch line runs, found as DOS finds it.
#include "dosbatch/programpath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "platform/dosfile.h"

// Turns a command name into the path of a file that can be run. The name's form decides which
// places are searched; in each place the possible spellings are tried in turn, resolved by the DOS
// path rules and checked on disk. The first match fills the result and ends the search, and a
// failed search leaves the result untouched.
static bool HasDirectory(const std::string& name) {
  return name.find_first_of("/\\") != std::string::npos || (name.size() >= 2 && name[1] == ':');
}

// The name must be longer than the extension, so a bare ".EXE" does not count and cutting the
// extension never leaves an empty name.
static bool EndsWith(const std::string& name, const char* extension) {
  size_t length = strlen(extension);
  return name.size() > length && strcasecmp(name.c_str() + name.size() - length, extension) == 0;
}

// A dot followed by a separator belongs to a directory: "..\tool" has no extension and so gets
// .BAT added.
static bool HasExtension(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot != std::string::npos && name.find_first_of("/\\", dot) == std::string::npos;
}

static std::vector<std::string> Candidates(const std::string& name) {
  std::vector<std::string> candidates{name};
  if (EndsWith(name, ".EXE") || EndsWith(name, ".COM")) {
    candidates.push_back(name.substr(0, name.size() - 4));
  } else if (!HasExtension(name)) {
    candidates.push_back(name + ".BAT");
  }
  return candidates;
}

static bool Runnable(const std::string& path, bool isBatch) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // A batch is only read by the interpreter, so it needs no execute permission.
  return access(path.c_str(), isBatch ? R_OK : X_OK) == 0;
}

static bool FindIn(const std::string& directory, const std::string& name, ProgramPath& found) {
  for (const std::string& candidate : Candidates(name)) {
    std::string path = ResolveDosPath(directory.empty() ? candidate : directory + "/" + candidate);
    bool isBatch = EndsWith(candidate, ".BAT");
    if (Runnable(path, isBatch)) {
      // exec runs a path without a slash from the current directory, but the
      // program would see it as its name and might look for it along PATH.
      found.path = path.find('/') == std::string::npos ? "./" + path : path;
      found.isBatch = isBatch;
      return true;
    }
  }
  return false;
}

bool FindProgram(const std::string& name, ProgramPath& found) {
  if (name.empty()) return false;
  // A name with a directory or drive never falls back to PATH.
  if (HasDirectory(name)) return FindIn("", name, found);
  if (FindIn("", name, found)) return true;
  const char* searchPath = getenv("PATH");
  std::string directories = searchPath != nullptr ? searchPath : "";
  size_t start = 0;
  while (start <= directories.size()) {
    size_t end = directories.find(':', start);
    if (end == std::string::npos) end = directories.size();
    std::string directory = directories.substr(start, end - start);
    // Empty PATH entries are skipped, including the one that an empty PATH or a trailing colon
    // yields; the current directory was already searched.
    if (!directory.empty() && FindIn(directory, name, found)) return true;
    start = end + 1;
  }
  return false;
}
