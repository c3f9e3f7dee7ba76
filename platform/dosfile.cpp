// MS-DOS file services on Linux: handles, and DOS path rules mapped onto the file system.
#include "platform/dosfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/filemoments.h"

static bool EqualIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return i == a.size() && b[i] == '\0';
}

static bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The entry of directory that equals name ignoring case; of several, the
// smallest, so that the choice does not depend on the directory's order.
static bool FindIgnoringCase(const std::string& directory, const std::string& name, std::string& found) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return false;
  bool any = false;
  while (const dirent* entry = readdir(dir)) {
    if (EqualIgnoringCase(name, entry->d_name) && (!any || found > entry->d_name)) {
      found = entry->d_name;
      any = true;
    }
  }
  closedir(dir);
  return any;
}

// The walk of ResolveDosPath; lowerMissing writes the part that matches
// nothing in lower case.
static std::string ResolvePath(const std::string& dosPath, bool lowerMissing) {
  std::string path = dosPath;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    path.erase(0, 2);
    if (path.empty()) return ".";
  }
  if (path.empty() || Exists(path)) return path;

  // Walk the components, taking each one's own spelling when it exists and
  // else the entry that matches it ignoring case. Below a component that
  // matches nothing, nothing can exist, so the rest stays as written.
  std::string resolved = path[0] == '/' ? "/" : "";
  bool missing = false;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;
    std::string candidate = resolved + component;
    if (!missing && component != "." && component != ".." && !Exists(candidate)) {
      std::string found;
      if (FindIgnoringCase(resolved, component, found)) {
        candidate = resolved + found;
      } else {
        missing = true;
      }
    }
    if (missing && lowerMissing) {
      for (size_t i = candidate.size() - component.size(); i < candidate.size(); ++i) {
        if (candidate[i] >= 'A' && candidate[i] <= 'Z') candidate[i] = static_cast<char>(candidate[i] - 'A' + 'a');
      }
    }
    resolved = candidate;
    if (end < path.size()) resolved += '/';
  }
  return resolved;
}

std::string ResolveDosPath(const std::string& dosPath) { return ResolvePath(dosPath, false); }

std::string LinuxName(const std::string& dosPath) { return ResolvePath(dosPath, true); }

#ifdef KALVANE_FUZZING
// The fuzz targets run as whatever user starts them: a scene may only reach
// files of the folder they work in.
static bool LeavesFolder(const std::string& dosPath) {
  std::string path = ResolveDosPath(dosPath);
  if (path.empty() || path[0] == '/') return true;
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}
#endif

int DosOpen(const std::string& dosPath, int mode) {
#ifdef KALVANE_FUZZING
  if (LeavesFolder(dosPath)) {
    errno = EACCES;
    return -1;
  }
#endif
  int flags;
  switch (mode) {
    case DosOpenRead: flags = O_RDONLY; break;
    case DosOpenReadWrite: flags = O_RDWR; break;
    case DosOpenCreate: flags = O_RDWR | O_CREAT | O_TRUNC; break;
    default: errno = EINVAL; return -1;
  }
  // What this program wrote is on disk before anything else can look, and a
  // file opened for writing may change what other handles would read.
  WriteHeldBytes();
  if (mode != DosOpenRead) NoteFileChange();
  int handle;
  do {
    handle = open(ResolveDosPath(dosPath).c_str(), flags | O_CLOEXEC, 0666);
  } while (handle < 0 && errno == EINTR);
  if (handle < 0) return -1;
  // DOS opens files, not directories.
  struct stat info;
  if (fstat(handle, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(handle);
    errno = EISDIR;
    return -1;
  }
  return handle;
}

long DosRead(int handle, void* buffer, unsigned long count) {
  ssize_t n;
  do {
    n = read(handle, buffer, count);
  } while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}

long DosWrite(int handle, const void* data, unsigned long count) {
  const char* bytes = static_cast<const char*>(data);
  unsigned long done = 0;
  while (done < count) {
    ssize_t n = write(handle, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return done > 0 ? static_cast<long>(done) : -1;
    done += static_cast<unsigned long>(n);
  }
  return static_cast<long>(done);
}

long DosSeek(int handle, long offset, int whence) { return static_cast<long>(lseek(handle, offset, whence)); }

long DosFileLength(int handle) {
  struct stat info;
  if (fstat(handle, &info) != 0) return -1;
  return static_cast<long>(info.st_size);
}

bool DosSameFile(int first, int second) {
  struct stat a, b;
  return fstat(first, &a) == 0 && fstat(second, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool DosClose(int handle) { return close(handle) == 0; }

bool DosDelete(const std::string& dosPath) {
#ifdef KALVANE_FUZZING
  if (LeavesFolder(dosPath)) {
    errno = EACCES;
    return false;
  }
#endif
  return unlink(ResolveDosPath(dosPath).c_str()) == 0;
}

bool DosExists(const std::string& dosPath) {
  struct stat info;
  return stat(ResolveDosPath(dosPath).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}
