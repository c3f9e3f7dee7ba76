// Descriptors that the passes of one run hand each other across the batch, each named by an environment variable.
#include "platform/handeddescriptor.h"

#include <fcntl.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

int TakeHandedDescriptor(const char* variable, bool (*check)(int descriptor)) {
  const char* text = getenv(variable);
  if (text == nullptr) return -1;
  char* end = nullptr;
  errno = 0;
  long number = strtol(text, &end, 10);
  bool wellFormed = errno == 0 && end != text && *end == '\0' && number >= 0 && number <= INT_MAX;
  unsetenv(variable);
  if (!wellFormed) return -1;
  int descriptor = static_cast<int>(number);
  // A number that names no open descriptor, or one that is not what the
  // variable's owner handed on, is not taken.
  if (fcntl(descriptor, F_GETFD) < 0 || !check(descriptor)) return -1;
  fcntl(descriptor, F_SETFD, FD_CLOEXEC);
  return descriptor;
}

void HandDescriptorOn(const char* variable, int descriptor) {
  fcntl(descriptor, F_SETFD, 0);
  setenv(variable, std::to_string(descriptor).c_str(), 1);
}
