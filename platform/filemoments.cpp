// The moments at which another handle or another program can see the files: held-back writes reach the disk first.
#include "platform/filemoments.h"

// Plain data, constant-initialized: usable from every constructor and
// destructor of program-wide objects.
static void (*heldBytesWriter)() = nullptr;
static uint32_t fileChanges = 0;

void SetHeldBytesWriter(void (*writer)()) { heldBytesWriter = writer; }

void WriteHeldBytes() {
  if (heldBytesWriter != nullptr) heldBytesWriter();
}

uint32_t FileChanges() { return fileChanges; }

void NoteFileChange() { ++fileChanges; }
