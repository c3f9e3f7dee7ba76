// The output writer: each processed line to "$.POV" behind its "/*file:line*/" annotation.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "diagnostics/diagnostics.h"
#include "textfile/textfile.h"

// The annotation of the lines of one source file, "/*name:number*/" and a
// tab, kept with the number last written: the next line's number is mostly
// one more, and only its digits change.
class COutputAnnotation {
 public:
  explicit COutputAnnotation(const char* fileName);
  std::string_view For(int32_t lineNumber) {
    // Mostly the last digit goes up by one.
    char& lastDigit = text[text.size() - 4];
    if (lineNumber == number + 1 && number >= 0 && lastDigit != '9') {
      ++lastDigit;
      number = lineNumber;
      return text;
    }
    return lineNumber == number ? text : Renumber(lineNumber);
  }

 private:
  std::string_view Renumber(int32_t lineNumber);

  std::string text;
  size_t nameEnd;  // the length of "/*name:"
  int64_t number = 0;  // the number in text
};

extern CTextFile sceneOutput;  // "$.POV", closed until parsing starts

// Writes head, line and CR LF where they do not fit into the output window.
void WriteOutputLineAcrossWindows(std::string_view head, const std::string& line);

// Writes line, which holds no NUL, to "$.POV" behind the annotation of the
// file being read (the one errorContext names) at errorContext's line number:
// once per scene line, so inline, straight into the output window where the
// line fits there.
inline void WriteOutputLine(const std::string& line, COutputAnnotation& annotation) {
  if (line.empty() || !sceneOutput.IsOpen()) return;
  const std::string_view head = annotation.For(errorContext.lineNumber);
  const size_t count = head.size() + line.size() + 2;
  if (char* const room = sceneOutput.RoomAhead(count)) {
    memcpy(room, head.data(), head.size());
    memcpy(room + head.size(), line.data(), line.size());
    memcpy(room + head.size() + line.size(), "\r\n", 2);
    sceneOutput.TakeRoom(count);
  } else {
    WriteOutputLineAcrossWindows(head, line);
  }
}
