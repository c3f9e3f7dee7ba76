// The output writer: each processed line to "$.POV" behind its "/*file:line*/" annotation.
#include "reader/outputwriter.h"

#include <charconv>
#include <cstring>

#include "diagnostics/diagnostics.h"
#include "platform/filenames.h"
#include "textfile/textfile.h"

CTextFile sceneOutput;

namespace {

constexpr std::string_view AnnotationEnd = "*/\t";

}  // namespace

COutputAnnotation::COutputAnnotation(const char* fileName) {
  text.assign("/*").append(fileName != nullptr ? fileName : "").push_back(':');
  nameEnd = text.size();
  text.append("0").append(AnnotationEnd);
}

std::string_view COutputAnnotation::Renumber(int32_t lineNumber) {
  // One more: the 9s behind the last digit that is not a 9 become 0s, and
  // that digit goes up by one; only a number of nines grows by a digit.
  if (number >= 0 && lineNumber == number + 1) {
    size_t at = text.size() - AnnotationEnd.size();
    while (at > nameEnd && text[at - 1] == '9') text[--at] = '0';
    if (at > nameEnd) {
      ++text[at - 1];
      number = lineNumber;
      return text;
    }
  }
  char digits[16];
  char* const end = std::to_chars(digits, digits + sizeof digits, lineNumber).ptr;
  text.resize(nameEnd);
  text.append(digits, static_cast<size_t>(end - digits)).append(AnnotationEnd);
  number = lineNumber;
  return text;
}

void WriteOutputLineAcrossWindows(std::string_view head, const std::string& line) {
  // From a text reused for every such line, which only grows.
  static std::string whole;
  whole.assign(head).append(line).append("\r\n");
  // A lost line would make POV-Ray render something other than the scene.
  if (!sceneOutput.WriteText(whole.data(), whole.size())) ReportError("Can not write to <%s>", ScenePovName);
}
