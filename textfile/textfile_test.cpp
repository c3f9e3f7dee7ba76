// Tests of the buffered text file: line splitting, positions, the window, writing and its failures.
#include "textfile/textfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/dosfile.h"
#include "platform/shell.h"
#include "testsupport/testsupport.h"

namespace {

struct Line {
  std::string text;
  bool result;
  bool atEnd;
  bool operator==(const Line&) const = default;
};

void PrintTo(const Line& line, std::ostream* out) {
  *out << "{\"" << line.text << "\", " << line.result << ", " << line.atEnd << "}";
}

// Reads lines with the 512-byte buffer every caller uses, until AtEnd; a
// reading into a string, after it, must give the same lines and positions.
std::vector<Line> ReadAll(const std::string& path) {
  std::vector<Line> lines;
  std::vector<int32_t> positions;
  {
    CTextFile file;
    EXPECT_TRUE(file.Open(path, ModeRead));
    char buffer[512];
    for (int guard = 0; guard < 10000; ++guard) {
      bool result = file.ReadLine(buffer, sizeof buffer);
      lines.push_back({buffer, result, file.AtEnd()});
      positions.push_back(file.Position());
      if (file.AtEnd()) break;
    }
  }
  CTextFile file;
  EXPECT_TRUE(file.Open(path, ModeRead));
  std::string text = "left over";
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool result = file.ReadLine(text, 512);
    EXPECT_EQ((Line{text, result, file.AtEnd()}), lines[i]) << i;
    EXPECT_EQ(file.Position(), positions[i]) << i;
  }
  return lines;
}

std::string Repeat(char c, size_t n) { return std::string(n, c); }

TEST(TextFileRead, LineEnds) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<Line> lines;
  };
  const std::string a600 = Repeat('a', 600);
  const std::string b511 = Repeat('b', 511);
  const std::vector<Case> cases = {
      {"CR LF", "ab\r\ncd\r\n", {{"ab", true, false}, {"cd", true, false}, {"", false, true}}},
      {"no final line end", "ab\r\ncd", {{"ab", true, false}, {"cd", false, true}}},
      {"LF only", "ab\ncd\n", {{"ab", true, false}, {"cd", true, false}, {"", false, true}}},
      {"LF only, empty line", "a\n\nb", {{"a", true, false}, {"", true, false}, {"b", false, true}}},
      {"LF first in file", "\nab", {{"", true, false}, {"ab", false, true}}},
      {"empty CR LF lines", "\r\n\r\n", {{"", true, false}, {"", true, false}, {"", false, true}}},
      {"LF after a CR LF", "ab\r\n\ncd", {{"ab", true, false}, {"", true, false}, {"cd", false, true}}},
      {"lone CR", "ab\rcd\r", {{"ab", true, false}, {"cd", true, false}, {"", false, true}}},
      {"Ctrl-Z ends a line, not the file",
       "ab\x1a"
       "cd\r\n",
       {{"ab", true, false}, {"cd", true, false}, {"", false, true}}},
      {"empty file", "", {{"", false, true}}},
      {"NUL", std::string("a\0b\r\n\0\ncd", 9), {{"a", true, false}, {"", true, false}, {"cd", false, true}}},
      {"600 characters", a600 + "\r\nz", {{a600.substr(0, 511), true, false}, {a600.substr(511), true, false},
                                          {"z", false, true}}},
      {"511 characters, CR LF", b511 + "\r\nz", {{b511, true, false}, {"", true, false}, {"z", false, true}}},
      {"511 characters, LF", b511 + "\nz", {{b511, true, false}, {"", true, false}, {"z", false, true}}},
      // The LF of the CR LF pair before a line counts toward its 511 bytes.
      {"511 characters after a CR LF", "z\r\n" + b511,
       {{"z", true, false}, {b511.substr(0, 510), true, false}, {"b", false, true}}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    WriteFile(dir.File("in"), c.content);
    EXPECT_EQ(ReadAll(dir.File("in")), c.lines) << c.name;
  }
}

// Every line end at every place of a line, among bytes that differ from the
// line ends in one bit or share their low bits, and NUL, where the text read
// ends.
TEST(TextFileRead, LineEndsAtEveryOffset) {
  const std::string neighbours("\x09\x0b\x0c\x0e\x19\x1b\x1e\x8a\x8d\x9a\xff\x01x\0", 14);
  const char* ends[] = {"\r\n", "\r", "\n", "\x1a"};
  std::string content;
  std::vector<Line> expected;
  for (size_t length = 1; length <= 40; ++length) {
    for (const char* end : ends) {
      std::string text;
      for (size_t i = 0; i < length; ++i) text += neighbours[(i + length) % neighbours.size()];
      content += text + end;
      expected.push_back({text.substr(0, text.find('\0')), true, false});
    }
  }
  expected.push_back({"", false, true});
  TempDir dir;
  WriteFile(dir.File("in"), content);
  EXPECT_EQ(ReadAll(dir.File("in")), expected);
}

// A CR LF pair or an LF pair split by the window boundary: the line feed is the
// first byte of the second window, and the byte before it lies in the first.
TEST(TextFileRead, LineFeedAtWindowBoundary) {
  const std::string a = Repeat('a', 500), b = Repeat('b', 500), c = Repeat('c', 19);
  const std::string prefix = a + "\r\n" + b + "\r\n" + c;
  ASSERT_EQ(prefix.size(), 1023u);
  TempDir dir;
  WriteFile(dir.File("crlf"), prefix + "\r\nnext\r\n");
  EXPECT_EQ(ReadAll(dir.File("crlf")), (std::vector<Line>{{a, true, false}, {b, true, false}, {c, true, false},
                                                            {"next", true, false}, {"", false, true}}));
  WriteFile(dir.File("lf"), prefix + "\n\nnext\n");
  EXPECT_EQ(ReadAll(dir.File("lf")), (std::vector<Line>{{a, true, false}, {b, true, false}, {c, true, false},
                                                          {"", true, false}, {"next", true, false},
                                                          {"", false, true}}));
}

TEST(TextFileRead, ReadBytesPastTheEndStoresCtrlZ) {
  TempDir dir;
  WriteFile(dir.File("in"), "ab");
  CTextFile file;
  ASSERT_TRUE(file.Open(dir.File("in"), ModeRead));
  unsigned char bytes[4] = {1, 1, 1, 1};
  EXPECT_TRUE(file.ReadBytes(bytes, 0));
  EXPECT_FALSE(file.ReadBytes(bytes, 4));
  EXPECT_EQ(std::string(bytes, bytes + 4), std::string("ab\x1a\x01"));
  EXPECT_TRUE(file.AtEnd());
  EXPECT_EQ(file.Seek(0, SeekFromCurrent), 2);
}

// The reader notes the position after a line and comes back to it, as a loop
// body is read again.
TEST(TextFileSeek, ReturnToANotedLine) {
  TempDir dir;
  char buffer[512];
  for (const std::string end : {"\r\n", "\n"}) {
    WriteFile(dir.File("in"), "ab" + end + "cd" + end + "ef" + end);
    CTextFile file;
    ASSERT_TRUE(file.Open(dir.File("in"), ModeRead));
    file.ReadLine(buffer, sizeof buffer);
    int32_t noted = file.Seek(0, SeekFromCurrent);
    // After a CR LF line the position is that of its LF; an LF alone is consumed.
    EXPECT_EQ(noted, 3);
    for (int turn = 0; turn < 2; ++turn) {
      EXPECT_EQ(file.Seek(noted, SeekFromStart), noted);
      EXPECT_TRUE(file.ReadLine(buffer, sizeof buffer));
      EXPECT_STREQ(buffer, "cd");
      EXPECT_TRUE(file.ReadLine(buffer, sizeof buffer));
      EXPECT_STREQ(buffer, "ef");
    }
  }
}

TEST(TextFileSeek, WithinTheWindowTheFileIsNotReadAgain) {
  TempDir dir;
  WriteFile(dir.File("in"), "old\r\nline\r\n");
  CTextFile file;
  ASSERT_TRUE(file.Open(dir.File("in"), ModeRead));
  char buffer[512];
  file.ReadLine(buffer, sizeof buffer);
  WriteFile(dir.File("in"), "new\r\nline\r\n");
  file.Seek(0, SeekFromStart);
  file.ReadLine(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "old");
}

TEST(TextFileSeek, Origins) {
  TempDir dir;
  WriteFile(dir.File("in"), "0123456789");
  CTextFile file;
  ASSERT_TRUE(file.Open(dir.File("in"), ModeRead));
  EXPECT_EQ(file.Seek(4, SeekFromStart), 4);
  EXPECT_EQ(file.Seek(3, SeekFromCurrent), 7);
  EXPECT_EQ(file.Seek(-2, SeekFromEnd), 8);
  EXPECT_EQ(file.Seek(5, 3), 8);
  char buffer[512];
  EXPECT_FALSE(file.ReadLine(buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "89");
  // A position before the start reads nothing and does not crash.
  file.Seek(-5, SeekFromStart);
  EXPECT_FALSE(file.ReadLine(buffer, sizeof buffer));
  EXPECT_TRUE(file.AtEnd());
}

TEST(TextFileWrite, ManyWindowsOfLinesRoundTrip) {
  TempDir dir;
  std::string expected;
  {
    CTextFile file;
    ASSERT_TRUE(file.Open(dir.File("out"), ModeCreate));
    for (int i = 0; i < 400; ++i) {
      std::string text = "line " + std::to_string(i) + " " + Repeat('x', static_cast<size_t>(i % 37));
      ASSERT_TRUE(file.WriteLine(text.c_str()));
      expected += text + "\r\n";
    }
    EXPECT_TRUE(file.WriteLine(""));
    EXPECT_TRUE(file.WriteString(""));
    expected += "\r\n";
    EXPECT_EQ(file.Seek(0, SeekFromEnd), static_cast<int32_t>(expected.size()));
    file.Close();
  }
  ASSERT_GT(expected.size(), 8u * TextFileBufferSize);
  EXPECT_EQ(ReadFile(dir.File("out")), expected);
  std::vector<Line> lines = ReadAll(dir.File("out"));
  ASSERT_EQ(lines.size(), 402u);
  EXPECT_EQ(lines[399], (Line{"line 399 " + Repeat('x', 399 % 37), true, false}));
  EXPECT_EQ(lines[400], (Line{"", true, false}));
}

// Overwriting behind the window (after it moved on) and inside it, then
// reading the result through the same object.
TEST(TextFileWrite, SeekBackAndOverwrite) {
  TempDir dir;
  CTextFile file;
  ASSERT_TRUE(file.Open(dir.File("out"), ModeCreate));
  std::string expected = Repeat('.', 3000);
  ASSERT_TRUE(file.WriteString(expected.c_str()));
  file.Seek(10, SeekFromStart);
  ASSERT_TRUE(file.WriteString("OUT"));
  file.Seek(2990, SeekFromStart);
  ASSERT_TRUE(file.WriteString("IN"));
  file.Seek(2999, SeekFromStart);
  ASSERT_TRUE(file.WriteString("END"));
  expected.replace(10, 3, "OUT");
  expected.replace(2990, 2, "IN");
  expected.replace(2999, 1, "END");
  EXPECT_EQ(file.Seek(0, SeekFromEnd), 3002);
  file.Seek(8, SeekFromStart);
  char buffer[512];
  file.ReadLine(buffer, 6);
  EXPECT_STREQ(buffer, "..OUT");
  file.Close();
  EXPECT_EQ(ReadFile(dir.File("out")), expected);
}

TEST(TextFileWrite, UpdateKeepsTheRestOfTheFile) {
  TempDir dir;
  WriteFile(dir.File("f"), "abc\r\ndef\r\n");
  CTextFile file;
  ASSERT_TRUE(file.Open(dir.File("f"), ModeUpdate));
  file.Seek(5, SeekFromStart);
  ASSERT_TRUE(file.WriteString("XY"));
  file.Seek(0, SeekFromEnd);
  ASSERT_TRUE(file.WriteLine("g"));
  file.Close();
  EXPECT_EQ(ReadFile(dir.File("f")), "abc\r\nXYf\r\ng\r\n");
}

TEST(TextFileOpen, CreateTruncatesAndMissingFilesFail) {
  TempDir dir;
  WriteFile(dir.File("old"), "old content\r\n");
  CTextFile file;
  ASSERT_TRUE(file.Open(dir.File("old"), ModeCreate));
  EXPECT_EQ(file.Seek(0, SeekFromEnd), 0);
  file.Close();
  EXPECT_EQ(ReadFile(dir.File("old")), "");

  for (int16_t mode : {ModeRead, ModeUpdate}) {
    EXPECT_FALSE(file.Open(dir.File("missing"), mode));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.AtEnd());
  }
  EXPECT_FALSE(file.Open(dir.File("old"), 3));
  EXPECT_FALSE(file.Open(dir.Path(), ModeRead));
  EXPECT_FALSE(FileExists(dir.File("missing")));
}

TEST(TextFileOpen, OpeningAgainClosesAndFlushesTheFirstFile) {
  TempDir dir;
  CTextFile file;
  ASSERT_TRUE(file.Open(dir.File("a"), ModeCreate));
  ASSERT_TRUE(file.WriteLine("first"));
  ASSERT_TRUE(file.Open(dir.File("b"), ModeCreate));
  EXPECT_EQ(ReadFile(dir.File("a")), "first\r\n");
}

// A file opened read only is read a block at a time: bytes written into its
// window are read back from the window, never from the block, and a window
// loaded again after the failed flush holds the file's own bytes.
TEST(TextFileWrite, WritesIntoAReadOnlyWindowStayInIt) {
  TempDir dir;
  std::string content;
  for (int i = 0; i < 300; ++i) content += "line " + std::to_string(i) + "\r\n";
  WriteFile(dir.File("f"), content);
  CTextFile file;
  ASSERT_TRUE(file.Open(dir.File("f"), ModeRead));
  std::string line;
  ASSERT_TRUE(file.ReadLine(line, 512));
  EXPECT_EQ(line, "line 0");
  file.Seek(2, SeekFromStart);
  ASSERT_TRUE(file.WriteBytes("XY", 2));
  ASSERT_TRUE(file.ReadLine(line, 512));
  EXPECT_EQ(line, " 0");
  file.Seek(0, SeekFromStart);
  ASSERT_TRUE(file.ReadLine(line, 512));
  EXPECT_EQ(line, "liXY 0");
  file.Seek(2000, SeekFromStart);
  EXPECT_FALSE(file.ReadLine(line, 512));  // the flush of the written window fails
  file.Seek(2000, SeekFromStart);
  ASSERT_TRUE(file.ReadLine(line, 512));
  file.Seek(0, SeekFromStart);
  ASSERT_TRUE(file.ReadLine(line, 512));
  EXPECT_EQ(line, "line 0");
}

// A file that takes no writes (opened read only): the window takes the first
// bytes, the flush that empties it fails, and so does the write that needs a
// fresh window. What was written in the window is lost, not retried.
TEST(TextFileWrite, FailuresReachTheCaller) {
  TempDir dir;
  WriteFile(dir.File("f"), "content");
  CTextFile file;
  ASSERT_TRUE(file.Open(dir.File("f"), ModeRead));
  EXPECT_TRUE(file.WriteLine("fits the window"));
  EXPECT_FALSE(file.Flush());
  EXPECT_TRUE(file.Flush());

  file.Seek(0, SeekFromStart);
  const std::string text = Repeat('x', 100);
  int written = 0;
  while (written < 20 && file.WriteLine(text.c_str())) ++written;
  EXPECT_EQ(written, 10);
  file.Close();
  EXPECT_EQ(ReadFile(dir.File("f")), "content");
}

// The file seen through the object behaves as a plain byte array, whatever
// mix of writes, reads and seeks crosses the windows: lines of every length
// with CR, LF and Ctrl-Z in them, writes inside, behind and past the end of
// the window (a gap reads as zeros), line limits cutting through windows.
TEST(TextFileModel, RandomAccessMatchesAPlainByteArray) {
  TempDir dir;
  std::mt19937 random(20261222);
  const char alphabet[] = {'a', 'b', 'c', ' ', '\r', '\n', 26};
  for (int round = 0; round < 20; ++round) {
    CTextFile file;
    ASSERT_TRUE(file.Open(dir.File("model"), ModeCreate));
    std::string model;  // the bytes of the file
    int32_t position = 0;
    bool atEnd = false;  // as the file's flag: whether the last attempt to read a byte found none
    for (int step = 0; step < 400; ++step) {
      switch (random() % 3) {
        case 0: {
          std::string text(random() % 700, 'x');
          for (char& c : text) {
            unsigned letters = random() % 4 == 0 ? 7 : 4;  // sequenced: the same draws with every compiler
            c = alphabet[random() % letters];
          }
          // Every other text goes straight into the window where it fits
          // there, as the output writer puts its lines.
          char* room = text.size() % 2 == 0 ? file.RoomAhead(text.size() + 5) : nullptr;
          if (room != nullptr) {
            memcpy(room, text.data(), text.size());
            file.TakeRoom(text.size());
          } else {
            ASSERT_TRUE(file.WriteString(text.c_str()));
          }
          if (model.size() < position + text.size()) model.resize(position + text.size(), '\0');
          model.replace(static_cast<size_t>(position), text.size(), text);
          position += static_cast<int32_t>(text.size());
          break;
        }
        case 1:
          position = static_cast<int32_t>(random() % (model.size() + 20));
          ASSERT_EQ(file.Seek(position, SeekFromStart), position);
          break;
        default: {
          // The reading rule: CR and Ctrl-Z end a line and are dropped; an LF
          // right after a CR is dropped, any other LF ends its line.
          auto size = static_cast<uint16_t>(1 + random() % 600);
          std::string expected;
          bool result = true;
          for (uint16_t consumed = 0; consumed + 1 < size; ++consumed) {
            if (static_cast<size_t>(position) >= model.size()) {
              result = false;
              atEnd = true;
              break;
            }
            atEnd = false;
            char c = model[static_cast<size_t>(position++)];
            if (c == '\r' || c == 26) break;
            if (c == '\n' && (consumed != 0 || position < 2 || model[static_cast<size_t>(position) - 2] != '\r')) break;
            if (c != '\n') expected += c;
          }
          char buffer[600];
          ASSERT_EQ(file.ReadLine(buffer, size), result) << round << " " << step;
          ASSERT_EQ(std::string(buffer), expected.substr(0, expected.find('\0'))) << round << " " << step;
          ASSERT_EQ(file.AtEnd(), atEnd) << round << " " << step;
          ASSERT_EQ(file.Seek(0, SeekFromCurrent), position) << round << " " << step;
        }
      }
    }
    ASSERT_EQ(file.Seek(0, SeekFromEnd), static_cast<int32_t>(model.size()));
    file.Close();
    ASSERT_EQ(ReadFile(dir.File("model")), model) << round;
  }
}

}  // namespace

// Written bytes wait in memory, but whenever another handle or program can
// look (a file opened, a command run), the disk holds exactly the windows
// flushed so far: every full window before the one being written.
TEST(TextFileDisk, OthersSeeExactlyTheFlushedWindows) {
  TempDir dir;
  std::mt19937 random(20261224);
  CTextFile file;
  ASSERT_TRUE(file.Open(dir.File("out"), ModeCreate));
  std::string written;
  auto flushedPart = [&] {
    size_t windows = written.empty() ? 0 : (written.size() - 1) / TextFileBufferSize;
    return written.substr(0, windows * TextFileBufferSize);
  };
  for (int look = 0; look < 300; ++look) {
    for (int lines = static_cast<int>(random() % 40); lines > 0; --lines) {
      std::string text(random() % 120, static_cast<char>('a' + random() % 26));
      ASSERT_TRUE(file.WriteLine(text.c_str()));
      written += text + "\r\n";
    }
    if (look % 50 == 0) {
      // A command that copies the file sees what the window rules left.
      ASSERT_EQ(RunShellCommand("cp '" + dir.File("out") + "' '" + dir.File("seen") + "'"), 0);
      EXPECT_EQ(ReadFile(dir.File("seen")), flushedPart()) << look;
    } else {
      int other = DosOpen(dir.File("out"), DosOpenRead);
      ASSERT_NE(other, -1);
      DosClose(other);
      EXPECT_EQ(ReadFile(dir.File("out")), flushedPart()) << look;
    }
  }
  ASSERT_GT(written.size(), 2u * TextFileBlockSize);
  EXPECT_TRUE(file.Flush());
  EXPECT_EQ(ReadFile(dir.File("out")), written);
}

// A file read a block at a time: a window loaded after a command ran comes
// from the disk as the command left it; within the window nothing is read.
// Lines that run past the end of a window: the next window starts where the
// last one ended, which shows once a command has changed the file: the rest
// of the window holds the old bytes, what follows it the new.
TEST(TextFileDisk, AWindowEndsWhereTheNextBegins) {
  TempDir dir;
  std::string before, after;
  for (int i = 0; i < 300; ++i) {
    before += "old " + std::string(i % 97, static_cast<char>('a' + i % 26)) + "\r";
    after += "new " + std::string(i % 97, static_cast<char>('A' + i % 26)) + "\r";
  }
  ASSERT_EQ(before.size(), after.size());
  WriteFile(dir.File("next"), after);
  for (int read = 1; read < 300; read += 7) {
    WriteFile(dir.File("in"), before);
    CTextFile file;
    ASSERT_TRUE(file.Open(dir.File("in"), ModeRead));
    std::string line;
    for (int i = 0; i < read; ++i) ASSERT_TRUE(file.ReadLine(line, 512));
    const int32_t position = file.Position();
    const int32_t windowEnd = (position - 1) / TextFileBufferSize * TextFileBufferSize + TextFileBufferSize;
    ASSERT_EQ(RunShellCommand("cp '" + dir.File("next") + "' '" + dir.File("in") + "'"), 0);
    std::string rest;
    while (file.ReadLine(line, 512)) rest += line + "\r";
    const std::string expected = windowEnd >= static_cast<int32_t>(before.size())
                                     ? before.substr(position)
                                     : before.substr(position, windowEnd - position) + after.substr(windowEnd);
    ASSERT_EQ(rest, expected) << read;
  }
}

TEST(TextFileDisk, ReadsAfterACommandSeeWhatItChanged) {
  TempDir dir;
  std::string before, after;
  for (int i = 0; i < 400; ++i) {
    before += "old " + std::to_string(i) + "\r\n";
    after += "new " + std::to_string(i) + "\r\n";
  }
  WriteFile(dir.File("in"), before);
  WriteFile(dir.File("next"), after);
  CTextFile file;
  ASSERT_TRUE(file.Open(dir.File("in"), ModeRead));
  char buffer[512];
  ASSERT_TRUE(file.ReadLine(buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "old 0");
  file.Seek(2000, SeekFromStart);  // outside the window, inside the block
  ASSERT_TRUE(file.ReadLine(buffer, sizeof buffer));
  ASSERT_TRUE(file.ReadLine(buffer, sizeof buffer));
  EXPECT_EQ(std::string(buffer).substr(0, 4), "old ");
  ASSERT_EQ(RunShellCommand("cp '" + dir.File("next") + "' '" + dir.File("in") + "'"), 0);
  int32_t inWindow = file.Seek(0, SeekFromCurrent) - 10;
  file.Seek(inWindow, SeekFromStart);
  ASSERT_TRUE(file.ReadLine(buffer, sizeof buffer));
  file.Seek(0, SeekFromStart);
  ASSERT_TRUE(file.ReadLine(buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "new 0");
}

// The same file open for writing and for reading: the reader sees the
// writer's flushed windows and nothing else, as with one window each.
TEST(TextFileDisk, AReaderOfTheFileBeingWrittenSeesItsFlushedWindows) {
  TempDir dir;
  CTextFile writer, reader;
  ASSERT_TRUE(writer.Open(dir.File("f"), ModeCreate));
  ASSERT_TRUE(reader.Open(dir.File("f"), ModeRead));
  std::string written;
  for (int i = 0; i < 100; ++i) {
    std::string text = "line " + std::to_string(i) + " " + Repeat('y', 60);
    ASSERT_TRUE(writer.WriteLine(text.c_str()));
    written += text + "\r\n";
  }
  char buffer[512];
  std::string read;
  for (int guard = 0; guard < 1000; ++guard) {
    reader.ReadLine(buffer, sizeof buffer);
    read += buffer;
    if (reader.AtEnd()) break;
    read += "\r\n";
  }
  std::string flushed = written.substr(0, (written.size() - 1) / TextFileBufferSize * TextFileBufferSize);
  if (flushed.back() == '\r') flushed += '\n';  // its LF is still in the writer's window
  EXPECT_EQ(read, flushed);
}
