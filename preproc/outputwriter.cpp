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
  text.resize(nameLength + 3);
  char number[16];
  auto converted = std::to_chars(number, number + sizeof number, static_cast<long>(errorContext.lineNumber));
  text.append(number, converted.ptr);
  text.append("*/\t");
  // The line as WriteLine would write it: the text up to a NUL, CR LF.
  text.append(line.c_str(), strnlen(line.c_str(), line.size()));
  text.append("\r\n");
  // A lost line would make POV-Ray render something other than the scene.
  if (!sceneOutput.WriteText(text.data(), text.size())) ReportError("Can not write to <%s>", ScenePovName);
}
