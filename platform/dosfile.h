// MS-DOS file services on Linux: handles, and DOS path rules mapped onto the file system.
#pragma once

#include <cstdint>
#include <string>

// DOS path rules: a backslash separates directories like a slash, a leading
// drive letter ("C:") is dropped, and each component is matched against the
// directory's entries case-insensitively (an exact match first). Returns the
// Linux path of the existing file; for a component that matches nothing, the
// component as written (so the result names a file that may be created).
std::string ResolveDosPath(const std::string& dosPath);

// The name that ResolveDosPath gives, with the part that matches nothing in
// lower case: the Linux name for a program that opens names as they stand.
std::string LinuxName(const std::string& dosPath);

// Open modes of DosOpen.
inline constexpr int DosOpenRead = 0;       // existing file, read only
inline constexpr int DosOpenReadWrite = 1;  // existing file, read and write
inline constexpr int DosOpenCreate = 2;     // created or truncated, read and write

// All return -1 (or false) on failure with errno set, as the system calls do.
int DosOpen(const std::string& dosPath, int mode);
long DosRead(int handle, void* buffer, unsigned long count);
long DosWrite(int handle, const void* data, unsigned long count);
long DosSeek(int handle, long offset, int whence);  // whence as lseek; returns the new offset
long DosFileLength(int handle);
bool DosSameFile(int first, int second);  // both handles reach the same file
bool DosClose(int handle);
bool DosDelete(const std::string& dosPath);
bool DosExists(const std::string& dosPath);
