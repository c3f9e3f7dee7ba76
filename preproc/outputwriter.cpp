// The output writer: each processed line to "$.POV" behind its "/*file:line*/" annotation.
#include "preproc/outputwriter.h"

#include <charconv>

#include "diagnostics/diagnostics.h"
#include "platform/filenames.h"
#include "textfile/textfile.h"

CTextFile sceneOutput;

void WriteOutputLine(const std::string& line) {
  if (line.empty() || !sceneOutput.IsOpen()) return;
  // One text reused for every line: the writer runs once per scene line.
  static std::string text;
  char number[16];
  auto converted = std::to_chars(number, number + sizeof number, static_cast<long>(errorContext.lineNumber));
  text.assign("/*");
  if (errorContext.fileName != nullptr) text.append(errorContext.fileName);
  text.push_back(':');
  text.append(number, converted.ptr);
  text.append("*/\t");
  text.append(line);
  // A lost line would make POV-Ray render something other than the scene.
  if (!sceneOutput.WriteLine(text.c_str())) ReportError("Can not write to <%s>", ScenePovName);
}
