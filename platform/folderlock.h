// One run per folder: a kernel lock on the current folder, held from a pass's start until its batch has ended.
#pragma once

// Takes the lock of the current folder, or takes over the one that an
// earlier pass of this run handed on (the next pass of a render loop, the
// error-screen mapping). True when this run holds it; false when another
// run does, whose process id is then put into holder (-1 when that cannot be
// told). Taking it again in the same process holds it as before. A folder
// that cannot be locked at all is no reason to refuse the run.
bool TakeFolderLock(int& holder);

// Keeps the lock through the hand-over: the batch and the programs it starts
// hold it with this program, and the kernel lets it go when the last of
// them has ended, however it ended.
void HandFolderLockOn();
