// The moments at which another handle or another program can see the files: held-back writes reach the disk first.
#pragma once

#include <cstdint>

// The one writer of held-back bytes (the text file layer) registers here the
// function that writes them all to disk.
void SetHeldBytesWriter(void (*writer)());

// Called before a file is opened, a command runs or the program is replaced:
// afterwards the disk holds every byte written so far.
void WriteHeldBytes();

// Counts the moments after which a file may hold other bytes than it did: a
// file opened for writing, a command run. Bytes read before such a moment are
// not served after it.
uint32_t FileChanges();
void NoteFileChange();
