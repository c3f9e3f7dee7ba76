// A file read and written line by line through one 1024-byte window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr int16_t ModeRead = 0;    // existing file, read only
inline constexpr int16_t ModeUpdate = 1;  // existing file, read and write
inline constexpr int16_t ModeCreate = 2;  // created or truncated, read and write

inline constexpr int16_t SeekFromStart = 0;
inline constexpr int16_t SeekFromCurrent = 1;
inline constexpr int16_t SeekFromEnd = 2;

inline constexpr int TextFileBufferSize = 1024;

// The operating system is asked for this much at a time where the window's
// bytes can be served from memory with the same result.
inline constexpr int TextFileBlockSize = 65536;

class CTextFile {
 public:
  CTextFile();
  ~CTextFile();
  CTextFile(const CTextFile&) = delete;
  CTextFile& operator=(const CTextFile&) = delete;

  // Opens through the DOS file layer (backslashes, drive letters and case
  // are mapped onto the Linux file system).
  bool Open(const std::string& path, int16_t mode);
  void Close();
  bool IsOpen() const { return handle != -1; }
  bool AtEnd() const { return atEnd != 0; }

  // Reads one line into buffer as a NUL-terminated text of at most size-1
  // consumed bytes. A line ends at CR, at Ctrl-Z, at the end of the file, or
  // at an LF that does not directly follow a CR; an LF after a CR is dropped.
  bool ReadLine(char* buffer, uint16_t size);
  // The same line as the text that ReadLine(buffer, size) leaves in buffer:
  // the bytes before the first NUL of the line, all of whose bytes are read.
  bool ReadLine(std::string& text, uint16_t size);
  bool ReadBytes(void* buffer, uint16_t count);
  bool WriteBytes(const void* data, uint16_t count);
  bool WriteString(const char* text);
  bool WriteLine(const char* text);  // the text, then CR LF
  bool WriteText(const char* data, size_t count);  // WriteBytes of any length
  // Where count bytes written now would land in the window in one go, or
  // nullptr when they would not; TakeRoom(n) then counts n <= count of them
  // as written there, as WriteText of the same bytes would.
  char* RoomAhead(size_t count) {
    OwnWindow();
    if (windowStart == -1 || windowEnd == -1 || position < windowStart || position > windowEnd ||
        static_cast<size_t>(position - windowStart) + count > TextFileBufferSize) {
      return nullptr;
    }
    return reinterpret_cast<char*>(buffer + (position - windowStart));
  }
  void TakeRoom(size_t count) {
    if (count == 0) return;
    position += static_cast<int32_t>(count);
    if (windowEnd < position) windowEnd = position;
    if (length < windowEnd) length = windowEnd;
    dirty = 1;
  }
  int32_t Seek(int32_t offset, int16_t origin);
  int32_t Position() const { return position; }  // Seek(0, SeekFromCurrent)
  // Writes a dirty window and every byte held back; false when any write
  // since the last Flush failed.
  bool Flush();

  // Writes the held-back bytes of every open file (see filemoments.h).
  static void WriteAllHeld();

 private:
  template <class Sink>
  bool ReadLineInto(Sink& sink, uint16_t size);
  bool LoadWindow();
  // Bytes are written into the buffer only: a window that lies in the block
  // is copied there first.
  void OwnWindow() {
    if (window != buffer) CopyWindowOut();
  }
  void CopyWindowOut();
  bool LoadFromBlock();   // the window from the block of a file read only
  bool NextWindowInBlock() const;  // LoadWindow at windowEnd would take it from the block
  bool FlushWindow();     // the dirty window to the held bytes or to the file
  bool WriteHeld();       // the held bytes to the file
  void NoteDiskEnd(int32_t end);  // the file ends at end (as far as known)
  void ForgetDiskEnd();           // a failed write leaves the end unknown
  bool SeekFile(int32_t offset);  // moves the file pointer unless it is there already
  bool ReadByte(unsigned char& byte);
  bool WriteByte(unsigned char byte);
  bool WriteRun(const unsigned char* bytes, size_t count);  // WriteByte for each, advancing position

  int handle = -1;
  // The window: the bytes of the file from windowStart to windowEnd; those
  // behind windowEnd are never read or written to the file.
  unsigned char* buffer = nullptr;
  // Where the window's bytes are: in the buffer, or, for a window of a file
  // read only, in the block it was loaded from, whose bytes stay as they are
  // until the next window is loaded.
  const unsigned char* window = nullptr;
  uint8_t dirty = 0;
  uint8_t atEnd = 0;
  int32_t windowStart = -1;
  int32_t windowEnd = -1;
  int32_t length = 0;
  int32_t position = 0;
  // Where the operating system's file pointer stands, -1 when unknown: a
  // window read or written where the last one ended needs no seek.
  long fileOffset = -1;

  // Flushed windows of a file opened for writing are held back here while
  // they join up, and reach the disk in one write when the space is full or
  // before anything else can look at the file (a file opened, a command run).
  unsigned char* held = nullptr;
  int32_t heldStart = 0;
  int32_t heldCount = 0;
  bool heldFailed = false;  // a write of held bytes failed since the last Flush
  // A file read only is read a block at a time; a window is copied out of it
  // while no file can have changed since it was read.
  unsigned char* block = nullptr;
  int32_t blockStart = -1;
  int32_t blockEnd = -1;
  bool blockShort = false;  // the read ended at the end of the file
  uint32_t blockChanges = 0;
  // Where the file ends on disk, held bytes included, while diskEndChanges is
  // still the count of file changes: a window there needs no read.
  int32_t diskEnd = 0;
  uint32_t diskEndChanges = 0;
  bool writable = false;
  // Another open object reaches the same file: every window is read and
  // written at once, as the window rules say.
  bool shared = false;
  CTextFile* previousOpen = nullptr;
  CTextFile* nextOpen = nullptr;
};
