// Argument files: the options written in a file, word by word, handled where the file is named.
#include <cstdint>
#include <cstring>

#include "diagnostics/diagnostics.h"
#include "platform/dosfile.h"
#include "render/renderoptions.h"

static constexpr unsigned char EndOfFileByte = 0x1A;  // Ctrl-Z

// Reads a file through a buffer, one byte at a time; Ctrl-Z stands in for
// every byte after the end of the file or a read error.
class ByteReader {
 public:
  explicit ByteReader(int handle) : handle(handle) {}
  unsigned char Next() {
    if (position == filled) {
      long count = DosRead(handle, buffer, sizeof buffer);
      if (count <= 0) return EndOfFileByte;
      filled = static_cast<size_t>(count);
      position = 0;
    }
    return buffer[position++];
  }

 private:
  int handle;
  unsigned char buffer[4096];
  size_t filled = 0;
  size_t position = 0;
};

// Closes the file also when a fatal error in one of its options ends the
// reading early, so that no handle is left behind by a pass run in process.
struct HandleCloser {
  int handle;
  ~HandleCloser() {
    if (handle >= 0) DosClose(handle);
  }
};

void RenderOptions::ReadArgumentFile(const char* path) {
  int handle = DosOpen(path, DosOpenRead);
  if (handle < 0) ReportError("Can not open argument file %s", path);

  HandleCloser closer{handle};
  ByteReader reader(handle);
  char word[PathTextSize] = {};
  size_t length = 0;
  bool quoted = false;
  for (;;) {
    unsigned char byte = reader.Next();
    // A double quote starts or ends a stretch whose blanks and tabs belong to
    // the word (a path that holds them); the end of a line ends it anyway.
    if (byte == '"') {
      quoted = !quoted;
      continue;
    }
    // Bytes from 128 up belong to words: they are the UTF-8 of Linux file
    // names, which "$.DEF" carries to the next pass.
    bool inWord = quoted && (byte == ' ' || byte == '\t');
    if (byte <= 32 && !inWord) {
      HandleWord(word);
      std::memset(word, 0, sizeof word);
      length = 0;
      quoted = false;
      if (byte == EndOfFileByte) break;
      continue;
    }
    if (length == PathTextSize - 1) {
      // Too long for the word buffer: an option is refused, any other word is skipped anyway.
      if (IsSwitchCharacter(word[0])) {
        ReportError("Option %c%c in argument file %s is too long (more than %d characters)", word[0], word[1],
                    path, PathTextSize - 1);
      }
      continue;
    }
    word[length++] = (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - 'a' + 'A') : static_cast<char>(byte);
  }

  closer.handle = -1;
  if (!DosClose(handle)) ReportError("Can not close file %s", path);
}
