// A file read and written line by line through one 1024-byte window.
#include "textfile/textfile.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/dosfile.h"
#include "platform/filemoments.h"

static constexpr unsigned char CarriageReturn = 13;
static constexpr unsigned char LineFeed = 10;
static constexpr unsigned char CtrlZ = 26;


// The open files, for WriteAllHeld. A plain pointer: the list outlives
// every program-wide object that is closed at exit.
static CTextFile* firstOpen = nullptr;

CTextFile::CTextFile() {}

CTextFile::~CTextFile() {
  if (IsOpen()) Close();
  handle = -1;
}

bool CTextFile::Open(const std::string& path, int16_t mode) {
  if (IsOpen()) Close();
  if (mode == ModeRead || mode == ModeUpdate || mode == ModeCreate) {
    handle = DosOpen(path, mode == ModeRead ? DosOpenRead : mode == ModeUpdate ? DosOpenReadWrite : DosOpenCreate);
  }
  if (handle != -1) {
    long fileLength = DosFileLength(handle);
    buffer = new (std::nothrow) unsigned char[TextFileBufferSize];
    // Positions are 32-bit: a file they cannot address is not opened.
    if (buffer == nullptr || fileLength < 0 || fileLength > INT32_MAX - TextFileBufferSize) {
      delete[] buffer;
      buffer = nullptr;
      DosClose(handle);
      handle = -1;
      errno = fileLength > INT32_MAX - TextFileBufferSize ? EFBIG : ENOMEM;
    } else {
      length = static_cast<int32_t>(fileLength);
      window = buffer;
      position = 0;
      windowEnd = -1;
      windowStart = -1;
      dirty = 0;
      fileOffset = -1;
      heldCount = 0;
      heldFailed = false;
      blockStart = blockEnd = -1;
      writable = mode != ModeRead;
      shared = false;
      for (CTextFile* other = firstOpen; other != nullptr; other = other->nextOpen) {
        if (DosSameFile(handle, other->handle)) shared = other->shared = true;
      }
      NoteDiskEnd(length);
      previousOpen = nullptr;
      nextOpen = firstOpen;
      if (firstOpen != nullptr) firstOpen->previousOpen = this;
      firstOpen = this;
      SetHeldBytesWriter(WriteAllHeld);
    }
  }
  atEnd = 0;
  return IsOpen();
}

void CTextFile::Close() {
  if (!IsOpen()) return;
  Flush();
  (previousOpen != nullptr ? previousOpen->nextOpen : firstOpen) = nextOpen;
  if (nextOpen != nullptr) nextOpen->previousOpen = previousOpen;
  DosClose(handle);
  handle = -1;
  delete[] buffer;
  buffer = nullptr;
  window = nullptr;
  delete[] held;
  held = nullptr;
  delete[] block;
  block = nullptr;
}

void CTextFile::WriteAllHeld() {
  for (CTextFile* file = firstOpen; file != nullptr; file = file->nextOpen) {
    if (!file->WriteHeld()) file->heldFailed = true;
  }
}

void CTextFile::NoteDiskEnd(int32_t end) {
  diskEnd = end;
  diskEndChanges = FileChanges();
}

void CTextFile::ForgetDiskEnd() { diskEndChanges = FileChanges() - 1; }

bool CTextFile::LoadWindow() {
  if (windowStart != -1 && windowEnd != -1 && windowStart <= position && position < windowEnd) return true;
  if (!FlushWindow()) return false;
  // A position the file cannot have (negative, or a window past the 32-bit
  // range) loads nothing.
  if (position < 0 || position > INT32_MAX - TextFileBufferSize) {
    windowStart = windowEnd = -1;
    return false;
  }
  // At or past the end of the file a read would find nothing, so long as
  // nothing else can have written to it.
  if (!shared && diskEndChanges == FileChanges() && position >= diskEnd) {
    window = buffer;
    windowStart = windowEnd = position;
    return true;
  }
  if (!writable && !shared) return LoadFromBlock();
  // The disk holds every byte written through any object before it is read.
  WriteHeldBytes();
  if (!SeekFile(position)) {
    windowStart = windowEnd = -1;
    return false;
  }
  windowStart = position;
  window = buffer;
  long count = DosRead(handle, buffer, TextFileBufferSize);
  if (count < 0) {
    windowStart = windowEnd = -1;
    fileOffset = -1;
    return false;
  }
  windowEnd = windowStart + static_cast<int32_t>(count);
  fileOffset = windowEnd;
  if (count < TextFileBufferSize) NoteDiskEnd(windowEnd);
  return true;
}

bool CTextFile::NextWindowInBlock() const {
  // As LoadWindow would find it at windowEnd: nothing to flush, no end of the
  // file there, and a block that covers it.
  return window != buffer && !dirty && !shared && blockChanges == FileChanges() &&
         !(diskEndChanges == blockChanges && windowEnd >= diskEnd) && blockStart <= windowEnd &&
         (windowEnd <= blockEnd - TextFileBufferSize || (blockShort && windowEnd < blockEnd));
}

bool CTextFile::LoadFromBlock() {
  bool covered = block != nullptr && blockChanges == FileChanges() && blockStart <= position &&
                 (position <= blockEnd - TextFileBufferSize || (blockShort && position <= blockEnd));
  if (!covered) {
    if (block == nullptr) block = new (std::nothrow) unsigned char[TextFileBlockSize];
    if (block == nullptr || !SeekFile(position)) {
      windowStart = windowEnd = -1;
      return false;
    }
    long count = DosRead(handle, block, TextFileBlockSize);
    if (count < 0) {
      windowStart = windowEnd = -1;
      blockStart = blockEnd = -1;
      fileOffset = -1;
      return false;
    }
    blockStart = position;
    blockEnd = position + static_cast<int32_t>(count);
    blockShort = count < TextFileBlockSize;
    blockChanges = FileChanges();
    fileOffset = blockEnd;
    if (blockShort) NoteDiskEnd(blockEnd);
  }
  int32_t count = blockEnd - position < TextFileBufferSize ? blockEnd - position : TextFileBufferSize;
  window = block + (position - blockStart);
  windowStart = position;
  windowEnd = position + count;
  return true;
}

bool CTextFile::SeekFile(int32_t offset) {
  if (fileOffset == offset) return true;
  fileOffset = DosSeek(handle, offset, SEEK_SET);
  if (fileOffset == offset) return true;
  fileOffset = -1;
  return false;
}

inline bool CTextFile::ReadByte(unsigned char& byte) {
  atEnd = 1;
  if (!LoadWindow() || windowEnd == windowStart) return false;
  atEnd = 0;
  byte = window[position - windowStart];
  return true;
}

void CTextFile::CopyWindowOut() {
  if (windowStart != -1 && windowEnd > windowStart) {
    memcpy(buffer, window, static_cast<size_t>(windowEnd - windowStart));
  }
  window = buffer;
}

inline bool CTextFile::WriteByte(unsigned char byte) {
  OwnWindow();
  // A byte appended right behind the window joins it instead of forcing a reload.
  if (windowStart != -1 && position == windowEnd && windowEnd - windowStart < TextFileBufferSize) {
    windowEnd = position + 1;
  }
  if (!LoadWindow()) return false;
  OwnWindow();
  if (windowEnd < position + 1) windowEnd = position + 1;
  if (length < windowEnd) length = windowEnd;
  buffer[position - windowStart] = byte;
  dirty = 1;
  return true;
}

bool CTextFile::ReadBytes(void* destination, uint16_t count) {
  unsigned char* bytes = static_cast<unsigned char*>(destination);
  for (uint16_t i = 0; i < count; ++i) {
    if (!ReadByte(bytes[i])) {
      bytes[i] = CtrlZ;
      return false;
    }
    ++position;
  }
  return true;
}

// The bytes that end or split a line (1), and NUL (2), where a string stops.
static constexpr std::array<uint8_t, 256> LineStops = [] {
  std::array<uint8_t, 256> table{};
  table[CarriageReturn] = table[LineFeed] = table[CtrlZ] = 1;
  table[0] = 2;
  return table;
}();

template <bool StopAtNul>
static bool StopsRun(unsigned char byte) {
  return (LineStops[byte] & (StopAtNul ? 3 : 1)) != 0;
}

// The length of the run of bytes at from, up to available, none of which ends
// or splits a line: up to the first CR, LF or Ctrl-Z (or NUL, when StopAtNul).
// Where the processor compares 16 bytes at once, it picks out the bytes up to
// Ctrl-Z, which every such byte is, and the few of them that are not one
// (a tab among them) are passed one by one.
template <bool StopAtNul>
static int32_t OrdinaryRun(const unsigned char* from, int32_t available) {
  const unsigned char* next = from;
  const unsigned char* const end = from + available;
#if defined(__SSE2__)
  const __m128i highest = _mm_set1_epi8(static_cast<char>(CtrlZ));
  const __m128i zero = _mm_setzero_si128();
  for (; end - next >= 16; next += 16) {
    // The bytes that Ctrl-Z taken off them leaves 0.
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next));
    auto low = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(bytes, highest), zero)));
    for (; low != 0; low &= low - 1) {
      const unsigned char* const at = next + __builtin_ctz(low);
      if (StopsRun<StopAtNul>(*at)) return static_cast<int32_t>(at - from);
    }
  }
#endif
  for (; next < end; ++next) {
    if (StopsRun<StopAtNul>(*next)) break;
  }
  return static_cast<int32_t>(next - from);
}

namespace {

// Where ReadLine puts a line's bytes: a buffer takes every one of them.
struct BufferSink {
  static constexpr bool StopsAtNul = false;
  char* next;
  bool keeping = true;
  void Append(const unsigned char* from, int32_t count) {
    memcpy(next, from, static_cast<size_t>(count));
    next += count;
  }
  void Put(unsigned char byte) { *next++ = static_cast<char>(byte); }
  void Finish() { *next = '\0'; }
};

// A string takes the bytes before the line's first NUL.
struct StringSink {
  static constexpr bool StopsAtNul = true;
  std::string& text;
  bool keeping = true;
  void Append(const unsigned char* from, int32_t count) {
    if (keeping) text.append(reinterpret_cast<const char*>(from), static_cast<size_t>(count));
  }
  void Put(unsigned char byte) {
    if (byte == 0) keeping = false;
    if (keeping) text.push_back(static_cast<char>(byte));
  }
  void Finish() {}
};

}  // namespace

bool CTextFile::ReadLine(char* line, uint16_t size) {
  if (size == 0) return false;  // no room even for the terminator
  BufferSink sink{line};
  return ReadLineInto(sink, size);
}

bool CTextFile::ReadLine(std::string& text, uint16_t size) {
  text.clear();
  if (size == 0) return false;
  StringSink sink{text};
  return ReadLineInto(sink, size);
}

template <class Sink>
bool CTextFile::ReadLineInto(Sink& sink, uint16_t size) {
  const uint16_t limit = static_cast<uint16_t>(size - 1);
  // Most lines lie whole in the window, behind the LF of the CR LF pair that
  // ended the line before, and end at a CR there: they are taken at once.
  // So is a line that runs on into the next window where the reading loop
  // would load that window from the same block. Any other line is left to
  // the loop below as it stands.
  if (windowStart != -1 && windowStart <= position && position < windowEnd) {
    const unsigned char* from = window + (position - windowStart);
    const int32_t skip = *from == LineFeed ? 1 : 0;
    if (skip == 0 || (position > windowStart && from[-1] == CarriageReturn)) {
      int32_t available = windowEnd - position - skip;
      if (available > limit - skip) available = limit - skip;
      int32_t run = OrdinaryRun<Sink::StopsAtNul>(from + skip, available);
      if (run == available && position + skip + run == windowEnd && NextWindowInBlock()) {
        int32_t more = blockEnd - windowEnd;
        if (more > limit - skip - available) more = limit - skip - available;
        run += OrdinaryRun<Sink::StopsAtNul>(from + skip + run, more);
        available += more;
      }
      if (run < available && (from[skip + run] == CarriageReturn || from[skip + run] == CtrlZ)) {
        sink.Append(from + skip, run);
        position += skip + run + 1;
        atEnd = 0;
        // The window the reading loop would have loaded at the old end.
        if (position > windowEnd) {
          windowStart = windowEnd;
          windowEnd += blockEnd - windowEnd < TextFileBufferSize ? blockEnd - windowEnd : TextFileBufferSize;
          window = block + (windowStart - blockStart);
        }
        sink.Finish();
        return true;
      }
    }
  }
  bool result = true;
  uint16_t consumed = 0;
  while (consumed < limit) {
    // The ordinary bytes ahead in the window are taken in one run: none of
    // them ends the line, and reading them touches nothing else.
    if (windowStart != -1 && windowEnd != -1 && windowStart <= position && position < windowEnd) {
      const unsigned char* from = window + (position - windowStart);
      int32_t available = windowEnd - position;
      if (available > limit - consumed) available = limit - consumed;
      // The LF of a CR LF pair whose CR is in the window too, which opens
      // most lines, is taken here as the byte reads below take it.
      if (*from == LineFeed && consumed == 0 && position > windowStart) {
        ++position;
        atEnd = 0;
        if (from[-1] != CarriageReturn) break;
        ++consumed;
        ++from;
        if (--available == 0) continue;
      }
      // A NUL that a string stops at is taken by the byte reads below.
      int32_t run = sink.keeping ? OrdinaryRun<Sink::StopsAtNul>(from, available) : OrdinaryRun<false>(from, available);
      if (run > 0) {
        sink.Append(from, run);
        position += run;
        consumed = static_cast<uint16_t>(consumed + run);
        atEnd = 0;
        // Most runs stop at the CR that ends the line, in the window.
        if (run < available && (from[run] == CarriageReturn || from[run] == CtrlZ)) {
          ++position;
          break;
        }
        continue;
      }
      // The CR that ends the line is taken here as the byte reads below take it.
      if (*from == CarriageReturn || *from == CtrlZ) {
        ++position;
        atEnd = 0;
        break;
      }
    }
    unsigned char byte = 0;
    result = ReadByte(byte);
    if (!result) break;
    ++position;
    if (byte == CarriageReturn || byte == CtrlZ) break;
    if (byte == LineFeed) {
      // The line feed of a CR LF pair is the first byte of the next line and
      // is dropped; any other line feed ends its line.
      if (consumed != 0) break;
      int32_t after = position;
      position = after - 2;
      unsigned char before = 0;
      bool pair = after >= 2 && ReadByte(before) && before == CarriageReturn;
      position = after;
      atEnd = 0;
      if (!pair) break;
    } else {
      sink.Put(byte);
    }
    ++consumed;
  }
  sink.Finish();
  return result;
}

bool CTextFile::WriteRun(const unsigned char* bytes, size_t count) {
  OwnWindow();
  while (count > 0) {
    // Bytes that land inside the window, or right behind it while it has
    // room, are copied in one go, as byte by byte writing would place them.
    if (windowStart != -1 && windowEnd != -1 && windowStart <= position && position <= windowEnd &&
        position - windowStart < TextFileBufferSize) {
      size_t run = static_cast<size_t>(TextFileBufferSize - (position - windowStart));
      if (run > count) run = count;
      memcpy(buffer + (position - windowStart), bytes, run);
      bytes += run;
      count -= run;
      position += static_cast<int32_t>(run);
      if (windowEnd < position) windowEnd = position;
      if (length < windowEnd) length = windowEnd;
      dirty = 1;
      continue;
    }
    if (!WriteByte(*bytes)) return false;
    ++bytes;
    --count;
    ++position;
  }
  return true;
}

bool CTextFile::WriteBytes(const void* data, uint16_t count) {
  return WriteRun(static_cast<const unsigned char*>(data), count);
}

bool CTextFile::WriteText(const char* data, size_t count) {
  return WriteRun(reinterpret_cast<const unsigned char*>(data), count);
}

bool CTextFile::WriteString(const char* text) {
  return WriteRun(reinterpret_cast<const unsigned char*>(text), strlen(text));
}

bool CTextFile::WriteLine(const char* text) {
  static const unsigned char lineEnd[2] = {CarriageReturn, LineFeed};
  return WriteString(text) && WriteBytes(lineEnd, 2);
}

int32_t CTextFile::Seek(int32_t offset, int16_t origin) {
  int64_t target = position;
  if (origin == SeekFromStart) {
    target = offset;
  } else if (origin == SeekFromCurrent) {
    target = static_cast<int64_t>(position) + offset;
  } else if (origin == SeekFromEnd) {
    target = static_cast<int64_t>(length) + offset;
  }
  position = static_cast<int32_t>(target);
  return position;
}

bool CTextFile::Flush() {
  bool windowWritten = FlushWindow();
  bool heldWritten = WriteHeld();
  bool earlierWritten = !heldFailed;
  heldFailed = false;
  return windowWritten && heldWritten && earlierWritten;
}

bool CTextFile::FlushWindow() {
  if (!dirty) return true;
  dirty = 0;
  if (heldFailed) {
    heldFailed = false;
    return false;
  }
  int32_t count = windowEnd - windowStart;
  const bool extendsDiskEnd = diskEndChanges == FileChanges() && windowEnd > diskEnd;
  if (writable && !shared) {
    // A window that does not continue the held bytes, or does not fit
    // behind them, sends them to the disk first: the order of writes stays.
    if (heldCount > 0 && (windowStart != heldStart + heldCount || heldCount + count > TextFileBlockSize)) {
      if (!WriteHeld()) return false;
    }
    if (held == nullptr) held = new (std::nothrow) unsigned char[TextFileBlockSize];
    if (held != nullptr) {
      if (heldCount == 0) heldStart = windowStart;
      memcpy(held + heldCount, buffer, static_cast<size_t>(count));
      heldCount += count;
      if (extendsDiskEnd) diskEnd = windowEnd;
      return true;
    }
  }
  WriteHeldBytes();
  bool written = false;
  if (SeekFile(windowStart)) {
    long done = DosWrite(handle, buffer, static_cast<unsigned long>(count));
    fileOffset = done < 0 ? -1 : windowStart + done;
    written = done == count;
  }
  if (!written) {
    ForgetDiskEnd();
  } else if (extendsDiskEnd) {
    diskEnd = windowEnd;
  }
  return written;
}

bool CTextFile::WriteHeld() {
  if (heldCount == 0) return true;
  int32_t count = heldCount;
  heldCount = 0;
  if (!SeekFile(heldStart)) {
    ForgetDiskEnd();
    return false;
  }
  long done = DosWrite(handle, held, static_cast<unsigned long>(count));
  fileOffset = done < 0 ? -1 : heldStart + done;
  if (done != count) ForgetDiskEnd();
  return done == count;
}
