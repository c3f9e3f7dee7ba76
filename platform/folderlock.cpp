// One run per folder: a kernel lock on the current folder, held from a pass's start until its batch has ended.
#include "platform/folderlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/handeddescriptor.h"

// The lock lies on the folder itself, so that neither the run that holds it
// nor one that is refused creates or changes a file there; a descriptor of
// the folder that an earlier pass opened carries the lock across the batch.
static constexpr const char* LockVariable = "KALVANE_FOLDER_LOCK";

static int lockDescriptor = -1;

static bool IsCurrentFolder(int descriptor) {
  struct stat folder {};
  struct stat current {};
  return fstat(descriptor, &folder) == 0 && stat(".", &current) == 0 && S_ISDIR(folder.st_mode) &&
         folder.st_dev == current.st_dev && folder.st_ino == current.st_ino;
}

// The process that took the lock on the folder, as the kernel lists its
// locks; -1 when it is not listed.
static int LockHolder(int descriptor) {
  struct stat folder {};
  if (fstat(descriptor, &folder) != 0) return -1;
  char key[64];
  snprintf(key, sizeof key, " %02x:%02x:%lu ", major(folder.st_dev), minor(folder.st_dev),
           static_cast<unsigned long>(folder.st_ino));
  FILE* locks = fopen("/proc/locks", "re");
  if (locks == nullptr) return -1;
  int holder = -1;
  char line[256];
  while (holder < 0 && fgets(line, sizeof line, locks) != nullptr) {
    // "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234 0 EOF": the process id stands before the key.
    char* at = strstr(line, key);
    if (at == nullptr || strstr(line, "FLOCK") == nullptr) continue;
    char* start = at;
    while (start > line && start[-1] >= '0' && start[-1] <= '9') --start;
    if (start < at && sscanf(start, "%d", &holder) == 1 && holder <= 0) holder = -1;
  }
  fclose(locks);
  return holder;
}

bool TakeFolderLock(int& holder) {
  holder = -1;
  if (lockDescriptor >= 0) return true;
  int descriptor = TakeHandedDescriptor(LockVariable, IsCurrentFolder);
  if (descriptor < 0) descriptor = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return true;  // the run's own file errors will say what is wrong
  // The descriptor handed on already holds the lock: taking it again keeps it.
  while (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    bool refused = errno == EWOULDBLOCK;
    if (refused) holder = LockHolder(descriptor);
    close(descriptor);
    return !refused;
  }
  lockDescriptor = descriptor;
  return true;
}

void HandFolderLockOn() {
  if (lockDescriptor >= 0) HandDescriptorOn(LockVariable, lockDescriptor);
}
