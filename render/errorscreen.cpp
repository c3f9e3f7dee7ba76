// The error-screen mapping: POV-Ray message rows rewritten to name the source file and line.
#include "render/errorscreen.h"

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "platform/dosfile.h"
#include "platform/filenames.h"
#include "platform/textscreen.h"
#include "textfile/textfile.h"

static constexpr size_t MaxWordSize = 15;
static constexpr int LineBufferSize = 512;
static const std::string FileRowStart = "File '";

namespace {

struct ScreenMapping {
  CTextScreen screen;
  CTextFile errors;  // "$.ERR", created with the first rewritten row
  bool screenChanged = false;
  bool errorsFailed = false;
  // A log's rows are collected here instead of being shown, and the files
  // they name are opened in the folder the log was written in.
  bool fromLog = false;
  std::string folder;
  std::vector<std::string> logRows;
};

// A POV-Ray 2.2 message row: "Error in file $.POV line 12", say.
struct MessageRow {
  std::string words[5];
  int32_t lineNumber = 0;
};

}  // namespace

static bool IsBlank(char ch) { return ch == '\0' || isspace(static_cast<unsigned char>(ch)) != 0; }

static std::string RowText(const CTextScreen& screen, int row) {
  std::string text(ScreenColumns, ' ');
  for (int column = 0; column < ScreenColumns; ++column) text[column] = screen.GetChar(row, column);
  return text;
}

static std::string TrimRight(std::string text) {
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  return text;
}

// Five words and a decimal line number with an optional sign, as a message row holds them; anything may
// follow the number's digits. A row with fewer words, without digits, with a word longer than 15
// characters or a number beyond 32 bits is no message row and is left alone.
static bool ParseMessageRow(const std::string& text, MessageRow& row) {
  size_t at = 0;
  auto skipBlanks = [&] {
    while (at < text.size() && IsBlank(text[at])) ++at;
  };
  for (auto& word : row.words) {
    skipBlanks();
    size_t start = at;
    while (at < text.size() && !IsBlank(text[at])) ++at;
    if (at == start || at - start > MaxWordSize) return false;
    word = text.substr(start, at - start);
  }
  skipBlanks();
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  if (at == text.size() || isdigit(static_cast<unsigned char>(text[at])) == 0) return false;
  int64_t number = 0;
  for (; at < text.size() && isdigit(static_cast<unsigned char>(text[at])) != 0; ++at) {
    number = number * 10 + (text[at] - '0');
    if (number > INT32_MAX) return false;
  }
  row.lineNumber = static_cast<int32_t>(negative ? -number : number);
  return true;
}

// "File '<name>' line <n>: <message>", the form of POV-Ray 3.x.
static bool ParseFileLineRow(const std::string& text, std::string& name, int32_t& lineNumber,
                             std::string& message) {
  static const std::string lineWord = "' line ";
  size_t nameStart = FileRowStart.size();
  if (text.compare(0, nameStart, FileRowStart) != 0) return false;
  size_t nameEnd = text.find(lineWord, nameStart);
  if (nameEnd == std::string::npos || nameEnd == nameStart) return false;
  size_t at = nameEnd + lineWord.size();
  if (at == text.size() || isdigit(static_cast<unsigned char>(text[at])) == 0) return false;
  int64_t number = 0;
  for (; at < text.size() && isdigit(static_cast<unsigned char>(text[at])) != 0; ++at) {
    number = number * 10 + (text[at] - '0');
    if (number > INT32_MAX) return false;
  }
  if (at == text.size() || text[at] != ':') return false;
  ++at;
  while (at < text.size() && IsBlank(text[at])) ++at;
  name = text.substr(nameStart, nameEnd - nameStart);
  lineNumber = static_cast<int32_t>(number);
  message = text.substr(at);
  return true;
}

// Closes "$.ERR" and writes the screen back; only then is a failure of either reported, so that
// neither is lost for the other. Every end of the mapping comes through here.
static void SaveResults(ScreenMapping& mapping) {
  if (mapping.errors.IsOpen()) {
    if (!mapping.errors.Flush()) mapping.errorsFailed = true;
    mapping.errors.Close();
  }
  bool screenSaved = !mapping.screenChanged || mapping.screen.Save(ScreenFileName);
  if (mapping.errorsFailed) ReportError("Can not write to <%s>", ErrorFileName);
  if (!screenSaved) ReportError("Can not write to <%s>", ScreenFileName);
}

// The source annotation of a line of the named file: the text between a leading "/*" and the first "*/"
// after it (a path that begins with "/" puts one inside "/*/"), or, without the "/*", before the first
// "*/". False when the file has no such line or the line holds no such "*/".
static bool FindAnnotation(ScreenMapping& mapping, const std::string& fileName, int32_t lineNumber,
                           std::string& annotation) {
  CTextFile file;
  bool inFolder = !mapping.folder.empty() && !fileName.empty() && fileName[0] != '/';
  if (!file.Open(inFolder ? mapping.folder + "/" + fileName : fileName, ModeRead)) {
    // A log may come from another machine, whose files need not all be here.
    if (mapping.fromLog) return false;
    SaveResults(mapping);
    ReportError("Can not re-open %s", fileName.c_str());
  }
  char line[LineBufferSize];
  bool found = false;
  for (int32_t counter = 1;; ++counter) {
    file.ReadLine(line, LineBufferSize);
    if (counter == lineNumber) {
      std::string text(line);
      size_t start = text.compare(0, 2, "/*") == 0 ? 2 : 0;
      size_t end = text.find("*/", start);
      if (end != std::string::npos) {
        annotation = text.substr(start, end - start);
        found = true;
      }
      break;
    }
    if (file.AtEnd()) break;
  }
  file.Close();
  return found;
}

// Shows the rewritten text on the given rows, a row's width at a time, blanks after its end; then on the
// terminal, where a row that has scrolled away cannot be rewritten, and in "$.ERR".
static void Rewrite(ScreenMapping& mapping, int firstRow, int rowCount, const std::string& text) {
  if (mapping.fromLog) {
    mapping.logRows.push_back(text);
    return;
  }
  for (int row = 0; row < rowCount; ++row) {
    for (int column = 0; column < ScreenColumns; ++column) {
      size_t index = static_cast<size_t>(row * ScreenColumns + column);
      mapping.screen.SetChar(firstRow + row, column, index < text.size() ? text[index] : ' ');
    }
  }
  mapping.screenChanged = true;
  printf("%s\n", text.c_str());

  if (!mapping.errors.IsOpen()) mapping.errors.Open(ErrorFileName, ModeCreate);
  if (mapping.errors.IsOpen() && !mapping.errors.WriteLine(("//" + text).c_str())) {
    mapping.errorsFailed = true;
    SaveResults(mapping);  // reports the failure and ends the program
  }
}

static bool IsSelected(const std::string& text) {
  return (text[0] == 'W' && text[1] == 'a' && text[8] != '(') || (text[0] == 'E' && text[1] == 'r' && text[7] != '(');
}

static void MapMessageRow(ScreenMapping& mapping, int row, const std::string& text) {
  MessageRow message;
  if (!ParseMessageRow(text, message)) return;
  std::string annotation;
  if (!FindAnnotation(mapping, message.words[3], message.lineNumber, annotation)) return;
  std::string rewritten = message.words[0] + " (" + message.words[3] + ":" + std::to_string(message.lineNumber) +
                          ") " + message.words[1] + " " + message.words[2] + " " + annotation;
  Rewrite(mapping, row, 1, rewritten);
}

// The count of rows that continue the message at row. POV-Ray 3.x wraps a long message itself at 80
// columns, going on with a blank on the next line; a longer line wraps on the screen, going on at the
// next row's first column. A line of exactly 80 columns leaves the cursor on the next row, so its line
// feed leaves that row empty: an empty row after a full one belongs to the message when a row starting
// with a blank follows.
static int ContinuationRows(const CTextScreen& screen, int row) {
  auto isEmpty = [&screen](int r) { return TrimRight(RowText(screen, r)).empty(); };
  auto isFull = [&screen](int r) { return !IsBlank(screen.GetChar(r, ScreenColumns - 1)); };
  auto startsWithBlank = [&screen](int r) { return IsBlank(screen.GetChar(r, 0)); };
  int last = row;
  while (last + 1 < ScreenRows) {
    int next = last + 1;
    if (isEmpty(next)) {
      if (!isFull(last) || next + 1 >= ScreenRows || isEmpty(next + 1) || !startsWithBlank(next + 1)) break;
      last = next + 1;
    } else if (startsWithBlank(next) ||
               (isFull(last) && RowText(screen, next).compare(0, FileRowStart.size(), FileRowStart) != 0)) {
      last = next;
    } else {
      break;
    }
  }
  return last - row;
}

// An annotation "<DOS name>:<line>" with the name of the file as it is on disk, so that editors and
// terminals can open the place: relative to the current folder when the file lies inside it, else
// absolute. An annotation whose name names no file stays as it is.
static std::string DiskAnnotation(const std::string& annotation) {
  size_t colon = annotation.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == annotation.size() ||
      annotation.find_first_not_of("0123456789", colon + 1) != std::string::npos) {
    return annotation;
  }
  std::string dosName = annotation.substr(0, colon);
  if (!DosExists(dosName)) return annotation;
  char folder[4096];
  if (getcwd(folder, sizeof folder) == nullptr) return annotation;
  std::filesystem::path current(folder);
  std::filesystem::path file = (current / ResolveDosPath(dosName)).lexically_normal();
  std::filesystem::path relative = file.lexically_relative(current);
  bool inside = !relative.empty() && *relative.begin() != "..";
  return (inside ? relative : file).string() + annotation.substr(colon);
}

// Maps a "File '<name>' line <n>: <message>" row and the rows that continue it to the annotation with the
// file's name on disk, ": " and the message; gives the number of rows the message takes.
static int MapFileLineRow(ScreenMapping& mapping, int row) {
  int rowCount = 1 + ContinuationRows(mapping.screen, row);
  std::string text;
  for (int part = 0; part < rowCount; ++part) text += TrimRight(RowText(mapping.screen, row + part));
  std::string name;
  std::string message;
  int32_t lineNumber = 0;
  if (!ParseFileLineRow(text, name, lineNumber, message)) return 1;
  std::string annotation;
  if (FindAnnotation(mapping, name, lineNumber, annotation)) {
    Rewrite(mapping, row, rowCount, DiskAnnotation(annotation) + ": " + message);
  }
  return rowCount;
}

static void MapRows(ScreenMapping& mapping) {
  for (int row = 0; row < ScreenRows;) {
    std::string text = RowText(mapping.screen, row);
    if (text.compare(0, FileRowStart.size(), FileRowStart) == 0) {
      row += MapFileLineRow(mapping, row);
      continue;
    }
    if (IsSelected(text)) MapMessageRow(mapping, row, text);
    ++row;
  }
}

void MapErrorScreen() {
  ScreenMapping mapping;
  // A missing screen file is a blank screen; one that is not a whole screen
  // cannot be trusted to show what the renderer printed.
  if (!mapping.screen.Load(ScreenFileName)) ReportError("Can not read the text screen from <%s>", ScreenFileName);
  MapRows(mapping);
  SaveResults(mapping);
  ExitProgram(1);
}

std::vector<std::string> MapLogRows(const std::string& logText, const std::string& folder) {
  ScreenMapping mapping;
  mapping.fromLog = true;
  mapping.folder = folder;
  mapping.screen.Write(logText.data(), logText.size());
  MapRows(mapping);
  return mapping.logRows;
}

void MapLogFile(const std::string& path) {
  std::string linuxPath = ResolveDosPath(path);
  std::ifstream in(linuxPath, std::ios::binary);
  if (!in) ReportError("Can not open <%s> for reading", path.c_str());
  std::ostringstream text;
  text << in.rdbuf();
  size_t slash = linuxPath.rfind('/');
  std::string folder = slash == std::string::npos ? "." : linuxPath.substr(0, slash);
  for (const std::string& row : MapLogRows(text.str(), folder)) printf("%s\n", row.c_str());
  ExitProgram(1);
}
