// The line-range include: "name[,first[,last]]" read in place of the #include line.
#include "preproc/include.h"

#include <cmath>

#include "diagnostics/diagnostics.h"
#include "preproc/directives.h"
#include "preproc/lineeval.h"
#include "preproc/povraylibrary.h"
#include "preproc/sourcereader.h"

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
