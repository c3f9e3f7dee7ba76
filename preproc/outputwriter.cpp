// The output writer: each processed line to "$.POV" behind its "/*file:line*/" annotation.
#include "preproc/outputwriter.h"

#include <charconv>
#include <cstring>

#include "diagnostics/diagnostics.h"
#include "platform/filenames.h"
#include "textfile/textfile.h"

CTextFile sceneOutput;

namespace {

// Behind the "/*name:" at start, the line number, "*/", a tab, the line and
// CR LF; the end of what it wrote.
char* PlaceLine(char* start, size_t nameLength, const char* line, size_t lineLength) {
  char* end = std::to_chars(start + nameLength + 3, start + nameLength + 27,
                            static_cast<long>(errorContext.lineNumber)).ptr;
  memcpy(end, "*/\t", 3);
  memcpy(end + 3, line, lineLength);
  end += 3 + lineLength;
  memcpy(end, "\r\n", 2);
  return end + 2;
}

}  // namespace

void WriteOutputLine(const std::string& line) {
  if (line.empty() || !sceneOutput.IsOpen()) return;
  // One text reused for every line, which keeps "/*" and the file name of
  // the line before: the writer runs once per scene line.
  static std::string text = "/*:";
  const char* name = errorContext.fileName != nullptr ? errorContext.fileName : "";
  const size_t nameLength = strlen(name);
  if (text.size() < nameLength + 3 || text[nameLength + 2] != ':' || memcmp(text.data() + 2, name, nameLength) != 0) {
    text.assign("/*").append(name, nameLength).push_back(':');
  }
  // The line as WriteLine would write it: the text up to a NUL, CR LF. It
  // goes straight into the output window where it fits there, else into the
  // text, which only grows, and from there to the file.
  const size_t lineLength = strnlen(line.c_str(), line.size());
  const size_t longest = nameLength + 3 + 24 + 3 + lineLength + 2;
  if (char* const room = sceneOutput.RoomAhead(longest)) {
    memcpy(room, text.data(), nameLength + 3);
    sceneOutput.TakeRoom(static_cast<size_t>(PlaceLine(room, nameLength, line.data(), lineLength) - room));
    return;
  }
  if (text.size() < longest) text.resize(2 * longest);
  char* const start = text.data();
  const char* const end = PlaceLine(start, nameLength, line.data(), lineLength);
  // A lost line would make POV-Ray render something other than the scene.
  if (!sceneOutput.WriteText(start, static_cast<size_t>(end - start))) ReportError("Can not write to <%s>", ScenePovName);
}
