// POV-Ray's own include library: its folders, and the includes that are POV-Ray's to read.
#include "povray3/povraylibrary.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>

#include "platform/dosfile.h"
#include "sourcefile/sourcefile.h"

namespace {

// Unset means not yet looked up, while an empty vector is a finished answer of no library. A
// configuration without usable folders is therefore not read again until ResetPovrayLibrary.
std::optional<std::vector<std::string>> libraryFolders;  // real paths
std::set<std::string> announced;

std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

bool IsLibraryPathKey(const std::string& key) { return strcasecmp(key.c_str(), "Library_Path") == 0; }

std::string ReadWholeFile(const char* path) {
  std::string text;
  if (FILE* file = fopen(path, "rb")) {
    char chunk[4096];
    size_t count;
    while ((count = fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, count);
    fclose(file);
  }
  return text;
}

// The configured folders as POV-Ray names them.
std::vector<std::string> ConfiguredFolders() {
  // A variable that is set but empty still wins: the loop adds nothing and neither ini file is
  // consulted.
  if (const char* list = getenv("KALVANE_POVRAY_LIBRARY")) {
    std::vector<std::string> folders;
    std::string text = list;
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find(':', start);
      if (end == std::string::npos) end = text.size();
      // Skips empty entries, so "/a::/b:" gives "/a" and "/b".
      if (end > start) folders.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return folders;
  }
  std::string user;
  if (const char* home = getenv("HOME")) user = std::string(home) + "/.povray/3.7/povray.ini";
  // Only existence counts: a user's file that is there but yields no folders does not fall back to
  // the one in /etc.
  if (user.empty() || access(user.c_str(), F_OK) != 0) user = "/etc/povray/3.7/povray.ini";
  return LibraryPathsOfIni(ReadWholeFile(user.c_str()));
}

// The real path of a file or folder, empty when it does not exist.
std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return "";
  return resolved;
}

bool InsideLibrary(const std::string& dosPath) {
  std::string file = RealPath(ResolveDosPath(dosPath));
  if (file.empty()) return false;
  for (const std::string& folder : PovrayLibraryFolders()) {
    // Both sides are real paths, so links and ".." do not disturb the prefix test. The character
    // behind the prefix must be a slash: with the folder "/a/lib", "/a/library/x.inc" has an 'r'
    // at index 6 and does not match. The root folder already ends in its slash, hence the other
    // alternative.
    if (file.size() > folder.size() && file.compare(0, folder.size(), folder) == 0 &&
        (folder.back() == '/' || file[folder.size()] == '/')) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<std::string> LibraryPathsOfIni(const std::string& text) {
  std::vector<std::string> paths;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // A CR LF pair leaves an empty line between its two characters, which has no equals sign and
    // is skipped.
    start = end + 1;
    size_t equals = line.find('=');
    if (equals == std::string::npos || !IsLibraryPathKey(Trim(line.substr(0, equals)))) continue;
    std::string value = Trim(line.substr(equals + 1));
    if (!value.empty() && value.front() == '"') {
      size_t close = value.find('"', 1);
      // Within quotes a semicolon belongs to the path; without a closing quote the rest of the
      // line is taken.
      value = close == std::string::npos ? value.substr(1) : value.substr(1, close - 1);
    } else {
      value = Trim(value.substr(0, value.find(';')));
    }
    if (!value.empty()) paths.push_back(value);
  }
  return paths;
}

const std::vector<std::string>& PovrayLibraryFolders() {
  if (!libraryFolders) {
    libraryFolders.emplace();
    for (const std::string& folder : ConfiguredFolders()) {
      std::string real = RealPath(folder);
      if (!real.empty()) libraryFolders->push_back(real);
    }
  }
  return *libraryFolders;
}

bool IsPovrayLibraryFile(const std::string& name) {
  if (name.empty() || PovrayLibraryFolders().empty()) return false;
  // Where the reader would find it, if anywhere.
  std::string found = FindSourceFile(name, [](const std::string& candidate) { return DosExists(candidate); });
  // Where the reader finds a file, that place alone decides, so a user's file outside the library
  // wins over a library file of the same name.
  if (!found.empty()) return InsideLibrary(found);
  for (const std::string& folder : PovrayLibraryFolders()) {
    if (DosExists(folder + "/" + name)) return true;
  }
  return false;
}

void AnnouncePovrayInclude(const std::string& name) {
  if (announced.insert(name).second) printf("\nPOV-Ray includes <%s>", name.c_str());
}

void ResetPovrayLibrary() {
  // This destroys the vector, so a reference obtained from PovrayLibraryFolders must not be held
  // across the call.
  libraryFolders.reset();
  announced.clear();
}
