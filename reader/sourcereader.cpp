// The source reader: a file line by line, comments removed, directives acted on, lines evaluated and written.
#include "reader/sourcereader.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "diagnostics/diagnostics.h"
#include "expr/integers.h"
#include "platform/keyboard.h"
#include "reader/directives.h"
#include "povray3/parenthesischeck.h"
#include "reader/languagestack.h"
#include "fastpath/evaluateline.h"
#include "povray3/loopwarning.h"
#include "reader/outputwriter.h"
#include "povray3/povray3mode.h"
#include "povray3/povraylibrary.h"
#include "sourcefile/sourcefile.h"
#include "render/renderoptions.h"
#include "textfile/textfile.h"

int16_t includeDepth = 0;
uint8_t userAbort = 0;
uint8_t systemAbort = 0;

static constexpr int EscapeKey = 27;
static constexpr uint16_t LineBufferSize = 512;

// The characters that the comment scan looks at one by one.
static constexpr std::array<bool, 256> HeldBack = [] {
  std::array<bool, 256> table{};
  table['*'] = table['/'] = table['\0'] = true;
  return table;
}();

// Whether the '/' at at is part of "/*", "*/" or "//".
static bool SlashOfCommentMark(std::string_view line, size_t at) {
  return (at > 0 && line[at - 1] == '*') || (at + 1 < line.size() && (line[at + 1] == '*' || line[at + 1] == '/'));
}

// Whether the line holds "/*", "*/" or "//": each of them has a '/', the
// first of which is at slash.
static bool HoldsCommentMark(const std::string& line, size_t slash) {
  for (size_t at = slash; at != std::string::npos; at = line.find('/', at + 1)) {
    if (SlashOfCommentMark(line, at)) return true;
  }
  return false;
}

void RemoveComments(std::string& line, int16_t& commentDepth) {
  // Most lines hold neither '/' nor '*': outside a comment they stay as they
  // are, inside one they vanish whole.
  const size_t slash = line.find('/');
  if (slash == std::string::npos && line.find('*') == std::string::npos) {
    if (commentDepth != 0) line.clear();
    return;
  }
  // Outside a comment, a line with no comment mark keeps every character but
  // NUL, which the scan below drops.
  if (commentDepth == 0 && !HoldsCommentMark(line, slash) && line.find('\0') == std::string::npos) return;
  static std::string kept;
  kept.clear();
  const size_t count = line.size();
  char previous = '\0';
  char current = '\0';
  for (size_t i = 0; i < count; ++i) {
    // A run of characters other than '*', '/' and NUL after one of its own
    // kind is kept or dropped whole.
    if (current != '*' && current != '/') {
      size_t end = i;
      while (end < count && !HeldBack[static_cast<unsigned char>(line[end])]) ++end;
      if (end != i) {
        if (commentDepth == 0) kept.append(line, i, end - i);
        current = line[end - 1];
        i = end - 1;
        continue;
      }
    }
    previous = current;
    current = line[i];
    if (previous == '*' || previous == '/') {
      if (previous == '*' && current == '/') {
        if (--commentDepth < 0) {
          printf("\npart <%s>\nstr <%s>\ni= %d", kept.c_str(), line.c_str(), static_cast<int>(i));
          ReportError("Can not found start of comment");
        }
        current = '\0';
      } else if (previous == '/' && current == '*') {
        ++commentDepth;
        current = '\0';
      } else if (previous == '/' && current == '/') {
        break;
      } else if (commentDepth == 0) {
        kept.push_back(previous);
      }
    }
    // A '*' or '/' waits for the next character to show whether it opens or
    // closes a comment, unless it ends the line.
    if ((current != '*' && current != '/') || i + 1 == count) {
      if (commentDepth == 0 && current != '\0') kept.push_back(current);
    }
  }
  line.swap(kept);
}

// Whether the byte at at is a quote, a '#', or a '/' in "/*", "*/" or "//".
static bool StopsPlainLine(std::string_view line, size_t at) {
  const char byte = line[at];
  return byte == '/' ? SlashOfCommentMark(line, at) : byte == '"' || byte == '#';
}

// Where the processor compares 16 bytes at once, it picks out the quotes, '#'
// and '/', each comment mark's, and looks at those one by one.
bool PlainLine(std::string_view line) {
  size_t at = 0;
#if defined(__SSE2__)
  if (line.size() >= 16) {
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i hash = _mm_set1_epi8('#');  // '"' is '#' but for the lowest bit
    const __m128i lowestBit = _mm_set1_epi8(1);
    // A bit for each quote, '#' and '/' among the 16 bytes at start.
    auto marks = [&](size_t start) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + start));
      const __m128i found =
          _mm_or_si128(_mm_cmpeq_epi8(bytes, slash), _mm_cmpeq_epi8(_mm_or_si128(bytes, lowestBit), hash));
      return static_cast<unsigned>(_mm_movemask_epi8(found));
    };
    // Whether a mark among those of bits, for the bytes at start, stops the line.
    auto stops = [&](size_t start, unsigned bits) {
      for (; bits != 0; bits &= bits - 1) {
        if (StopsPlainLine(line, start + static_cast<size_t>(__builtin_ctz(bits)))) return true;
      }
      return false;
    };
    // 32 bytes a turn, then 16, then the last 16 with those looked at already left out.
    for (; at + 32 <= line.size(); at += 32) {
      if (const unsigned bits = marks(at) | marks(at + 16) << 16; bits != 0 && stops(at, bits)) return false;
    }
    if (at + 16 <= line.size()) {
      if (const unsigned bits = marks(at); bits != 0 && stops(at, bits)) return false;
      at += 16;
    }
    if (at == line.size()) return true;
    const size_t last = line.size() - 16;
    return !stops(last, marks(last) >> (at - last) << (at - last));
  }
#endif
  for (; at < line.size(); ++at) {
    if (StopsPlainLine(line, at)) return false;
  }
  return true;
}

// Takes a waiting key, if any: ESC asks for the abort, any other key is dropped.
static void PollKeyboard() {
  CKeyboard& keyboard = Keyboard();
  if (keyboard.Exhausted() || !keyboard.KeyWaiting()) return;
  int key = keyboard.ReadKey();
  if (key == EscapeKey) {
    userAbort = 1;
  } else if (key == 0 && keyboard.KeyWaiting()) {
    keyboard.ReadKey();  // the second code of a function or cursor key
  }
}

// Opens path where FindSourceFile finds it; returns the name that opened.
static std::string OpenSource(CTextFile& file, const std::string& path) {
  std::string name = FindSourceFile(path, [&](const std::string& candidate) { return file.Open(candidate, ModeRead); });
  if (name.empty()) ReportError("Can not open <%s> for reading", path.c_str());
  return name;
}

// The name under which a file is reported, kept for the whole run: a frame
// of the language stack opened in an included file names it after the file
// has ended, and the error context names the scene after parsing.
static const char* KeptFileName(const std::string& path) {
  static std::unordered_set<std::string> names;
  return names.insert(path).first->c_str();
}

// What the reading of one file keeps from line to line.
struct FileReading {
  // Opens path, or reports that it can not.
  FileReading(const std::string& path, int32_t first, int32_t last)
      : fileName(KeptFileName(path)), openedName(OpenSource(file, path)), firstLine(first), lastLine(last),
        annotation(fileName) {}

  CTextFile file;
  const char* fileName;
  const std::string openedName;  // the name under which the file opened
  int32_t firstLine;  // the lines acted on; 0 or less: no limit on that side
  int32_t lastLine;
  COutputAnnotation annotation;
  std::string fileMacro;  // POV-Ray 3 mode: the macro that keeps the file's #local names, if any
  int32_t lineCounter = 1;
  int32_t fileLastLine = 1;  // the file's last line so far: the empty line after a final line end is none
  int16_t commentDepth = 0;
  int povrayBlockDepth = 0;
};

// POV-Ray 3 mode: a line of POV-Ray's own language (a block up to its #end,
// POV-Ray's #if, a one-line directive, the #version line) goes to POV-Ray as
// it stands. True when the line was such a line; a #version line of 3 or
// more switches the mode on.
static bool TakePovrayLine(const std::string& line, FileReading& reading) {
  if (line.find('#') == std::string::npos && reading.povrayBlockDepth == 0) return false;
  if (!povray3Mode && IsPovray3Version(line)) povray3Mode = true;
  if (!povray3Mode) return false;
  bool take = reading.povrayBlockDepth > 0 || OpensPovrayBlock(line) || IsPovrayOneLineDirective(line) ||
              line.find("#version") != std::string::npos;
  if (!take && HoldsIf(line)) {
    const std::vector<int32_t>& ifLines = PovrayIfLines(reading.openedName);
    take = std::binary_search(ifLines.begin(), ifLines.end(), reading.lineCounter);
  }
  if (!take) return false;
  reading.povrayBlockDepth = std::max(0, reading.povrayBlockDepth + BlockDepthChange(line));
  if (!languageStack.Skipping() && !languageStack.breakPending) {
    ForgetPovrayNames(line);
    WriteOutputLine(line, reading.annotation);
  }
  return true;
}

// POV-Ray 3 mode: a line whose parentheses would stop the evaluation (a macro
// call over several lines) goes to POV-Ray as it stands, with a warning.
static bool WriteUngroupableLine(const std::string& line, FileReading& reading) {
  if (!ParenthesesStopEvaluation(line)) return false;
  printf("\nWARNING: %s:%d: the parentheses of this line do not close on it: it goes to POV-Ray as it stands",
         reading.fileName, static_cast<int>(reading.lineCounter));
  ForgetPovrayNames(line);
  WriteOutputLine(line, reading.annotation);
  return true;
}

// Ends the reading of a file. A nested call hands the error context back to
// the including file: the rest of the #include line is reported under that
// file, whose name, unlike this one's, is still alive.
static void LeaveFile(CTextFile& file, const ErrorContext& parentContext) {
  file.Close();
  if (--includeDepth != 0) errorContext = parentContext;
}

// POV-Ray 3 mode: POV-Ray keeps the #local names of a file it reads to the
// file; a file read whole is written inside a macro of its own to keep them so.
static void OpenFileMacro(FileReading& reading, bool nested) {
  if (!nested || !povray3Mode || reading.firstLine > 0 || reading.lastLine > 0 ||
      !HoldsFileLocal(reading.openedName)) {
    return;
  }
  reading.fileMacro = NextFileMacroName();
  WriteOutputLine("#macro " + reading.fileMacro + "()", reading.annotation);
}

// Reads the next line; returns the position after it.
static int32_t ReadNextLine(FileReading& reading, std::string& line) {
  const int32_t lineStart = reading.file.Position();
  reading.file.ReadLine(line, LineBufferSize);
  const int32_t lineEnd = reading.file.Position();
  if (lineEnd != lineStart || reading.lineCounter == 1) reading.fileLastLine = reading.lineCounter;
  return lineEnd;
}

// What the line asks for, its comments removed: what its directive gives, or
// DirectiveOrdinary for a line to evaluate and write.
static DirectiveResult ResultOfLine(FileReading& reading, std::string& line, int32_t& linePosition) {
  // Most lines outside a comment hold no comment mark, no quote and no '#':
  // comment removal keeps them as they stand, and outside a block of POV-Ray's
  // language they hold no directive, loop warning or line for POV-Ray.
  if (reading.commentDepth == 0 && reading.povrayBlockDepth == 0 && PlainLine(line)) {
    return ResultOfLineWithoutDirective(languageStack);
  }
  if (povray3Mode && line.find('"') != std::string::npos) {
    RemoveCommentsOutsideQuotes(line, reading.commentDepth);
  } else {
    RemoveComments(line, reading.commentDepth);
  }
  if (line.find('#') == std::string::npos && reading.povrayBlockDepth == 0) {
    return ResultOfLineWithoutDirective(languageStack);
  }
  if (!povray3Mode) WarnOfPovrayLoop(line, reading.fileName, reading.lineCounter);
  if (TakePovrayLine(line, reading)) return DirectiveConsumed;
  return ProcessDirective(line, linePosition, reading.lineCounter, languageStack);
}

// The one place where reading recurses: line evaluation hands each quoted
// name of the line to IncludeLineRange, which reads that file (or its range of
// lines) through ParseSourceFile while this line is still being evaluated. An
// include handed on to POV-Ray is POV-Ray's to carry out: the line is then
// written. In POV-Ray 3 mode, so is a line with other text besides its
// includes, which would otherwise be lost.
static void TakeIncludeLine(FileReading& reading, std::string& line) {
  if (povray3Mode && IncludeHoldsOtherText(line)) {
    ForgetPovrayNames(line);
    WriteOutputLine(line, reading.annotation);
  } else if (EvaluateIncludeLine(line)) {
    WriteOutputLine(line, reading.annotation);
  }
}

// Whether the line being read is within the lines to act on; those outside
// are not even looked at for comments.
static bool InRange(const FileReading& reading) {
  const bool beforeRange = reading.firstLine > 0 && reading.lineCounter < reading.firstLine;
  const bool afterRange = reading.lastLine > 0 && reading.lineCounter > reading.lastLine;
  return !beforeRange && !afterRange;
}

// Acts on a line within the range and returns what it asked for; the caller
// sees to #return and #abort.
static DirectiveResult TakeLine(FileReading& reading, std::string& line, int32_t linePosition) {
  const DirectiveResult result = ResultOfLine(reading, line, linePosition);
  switch (result) {
    case DirectiveJumpBack:
      reading.file.Seek(linePosition, SeekFromStart);
      break;
    case DirectiveOrdinary:
      if (povray3Mode && WriteUngroupableLine(line, reading)) break;
      EvaluateSceneLine(line);
      WriteOutputLine(line, reading.annotation);
      break;
    case DirectiveInclude:
      TakeIncludeLine(reading, line);
      break;
    case DirectiveEval:
      EvaluateLine(line, nullptr);
      break;
    default:
      break;
  }
  return result;
}

// Reads the file's lines up to its end or its #return; false when ESC or
// #abort stopped the reading.
static bool ReadLines(FileReading& reading) {
  std::string line;
  for (;;) {
    PollKeyboard();
    if (userAbort) return false;
    const int32_t linePosition = ReadNextLine(reading, line);
    const DirectiveResult result = InRange(reading) ? TakeLine(reading, line, linePosition) : DirectiveConsumed;
    if (result == DirectiveAbort) {
      systemAbort = 1;
      return false;
    }
    ++reading.lineCounter;
    errorContext = {reading.fileName, reading.lineCounter};
    if (result == DirectiveJumpBack) continue;
    if (reading.file.AtEnd() || result == DirectiveReturn) return true;
  }
}

// What is left open at the end is reported at the file's last line; after
// the scene the context names the line past it again.
static void EndFile(FileReading& reading, bool nested) {
  errorContext = {reading.fileName, reading.fileLastLine};
  if (reading.commentDepth != 0) ReportError("Can not found end of Comment !");
  languageStack.CheckEndOfFile();
  if (!nested) languageStack.CheckEndOfScene();
  if (!reading.fileMacro.empty()) WriteOutputLine("#end " + reading.fileMacro + "()", reading.annotation);
  errorContext = {reading.fileName, reading.lineCounter};
}

void ParseSourceFile(const std::string& path, int32_t firstLine, int32_t lastLine) {
  if (userAbort || systemAbort) return;
  if (path.empty()) ReportError("Can not open NULL name");
  if (includeDepth >= MaxNestedFiles) ReportError("Too many nested files: <%s>", path.c_str());

  const bool nested = includeDepth++ != 0;
  const ErrorContext parentContext = errorContext;
  FileReading reading(path, firstLine, lastLine);
  if (!nested && renderOptions.languageVersion >= 3.0) povray3Mode = true;
  errorContext = {reading.fileName, reading.lineCounter};
  printf("\nParsing %s...", reading.fileName);
  OpenFileMacro(reading, nested);

  if (!ReadLines(reading)) {
    LeaveFile(reading.file, parentContext);
    return;
  }
  EndFile(reading, nested);
  LeaveFile(reading.file, parentContext);
  if (nested) printf("\nParsing %s...", parentContext.fileName);
}

// The value of a line-number text; an empty text means no limit.
static double LineNumber(const std::string& text, const char* decimalMessage) {
  if (text.empty()) return 0.0;
  std::string expression = text;
  double value = 0.0;
  if (!EvaluateLine(expression, &value)) ReportError("Can not evaluate <%s> to a number", text.c_str());
  // Infinite and undefined values fail this test as well.
  if (value - std::floor(value) != 0.0) ReportError(decimalMessage, FormatNumber(value).c_str());
  return value;
}

// Set when an include of the line being evaluated is handed on to POV-Ray.
static bool handedOn = false;

bool IncludeLineRange(const std::string& text) {
  size_t comma = text.find(',');
  std::string name = text.substr(0, comma);
  if (IsPovrayLibraryFile(name)) {
    if (comma != std::string::npos) {
      ReportError("Can not include a line range of POV-Ray's include file <%s>: POV-Ray reads it whole",
                  name.c_str());
    }
    AnnouncePovrayInclude(name);
    handedOn = true;
    return false;
  }
  if (comma == std::string::npos) {
    ParseSourceFile(text, 0, 0);
    return true;
  }
  std::string rest = text.substr(comma + 1);
  size_t second = rest.find(',');
  std::string firstText = rest.substr(0, second);
  std::string lastText = second == std::string::npos ? std::string() : rest.substr(second + 1);
  double first = LineNumber(firstText, "First line #include value can not have decimal (%s)");
  double last = LineNumber(lastText, "Last line #include value can not have decimal (%s)");
  ParseSourceFile(name, TruncateToInt32(first), TruncateToInt32(last));
  return true;
}

bool EvaluateIncludeLine(std::string& line) {
  // The included files' own #include lines come here too, in between.
  const bool outer = handedOn;
  handedOn = false;
  EvaluateLine(line, nullptr, IncludeLineRange);
  const bool any = handedOn;
  handedOn = outer;
  return any;
}
