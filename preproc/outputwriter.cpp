// The output writer: each processed line to "$.POV" behind its "/*file:line*/" annotation.
#include "preproc/outputwriter.h"

#include <charconv>
#include <cstring>

#include "diagnostics/diagnostics.h"
#include "platform/filenames.h"
#include "textfile/textfile.h"

CTextFile sceneOutput;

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
  // The line as WriteLine would write it: the text up to a NUL, CR LF. The
  // text only grows, and the annotation and the line are written into it in
  // place.
  const size_t lineLength = strnlen(line.c_str(), line.size());
  const size_t longest = nameLength + 3 + 24 + 3 + lineLength + 2;
  if (text.size() < longest) text.resize(2 * longest);
  char* const start = text.data();
  char* end = std::to_chars(start + nameLength + 3, start + nameLength + 27,
                            static_cast<long>(errorContext.lineNumber)).ptr;
  memcpy(end, "*/\t", 3);
  memcpy(end + 3, line.data(), lineLength);
  end += 3 + lineLength;
  memcpy(end, "\r\n", 2);
  end += 2;
  // A lost line would make POV-Ray render something other than the scene.
  if (!sceneOutput.WriteText(start, static_cast<size_t>(end - start))) ReportError("Can not write to <%s>", ScenePovName);
}
