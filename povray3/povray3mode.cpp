// POV-Ray 3 mode: the lines of POV-Ray 3's own language that go to POV-Ray as they stand.
#include "povray3/povray3mode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "diagnostics/diagnostics.h"
#include "vars/variablelist.h"
#include "textfile/textfile.h"

bool povray3Mode = false;

namespace {

constexpr std::string_view BlockOpeners[] = {"while", "for", "macro", "switch"};
constexpr std::string_view IfOpeners[] = {"if", "ifdef", "ifndef"};
constexpr std::string_view BlockClosers[] = {"end", "endif"};
constexpr std::string_view OneLineDirectives[] = {"debug", "warning", "error",  "local",  "undef",     "fopen",
                                                  "read",  "write",   "fclose", "render", "statistics"};
constexpr std::string_view NameChanging[] = {"declare", "local", "undef"};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

bool IsNameCharacter(char c) { return IsLetter(c) || (c >= '0' && c <= '9'); }

template <size_t N>
bool OneOf(std::string_view word, const std::string_view (&names)[N]) {
  return std::find(std::begin(names), std::end(names), word) != std::end(names);
}

template <size_t N>
bool HoldsOneOf(std::string_view line, const std::string_view (&names)[N]) {
  if (line.find('#') == std::string_view::npos) return false;
  for (std::string_view word : DirectiveWords(line)) {
    if (OneOf(word, names)) return true;
  }
  return false;
}

std::map<std::string, std::vector<int32_t>> scannedFiles;

}  // namespace

std::vector<std::string_view> DirectiveWords(std::string_view line) {
  std::vector<std::string_view> words;
  bool inQuote = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') {
      inQuote = !inQuote;
    } else if (line[i] == '#' && !inQuote) {
      size_t end = i + 1;
      while (end < line.size() && IsLetter(line[end])) ++end;
      if (end > i + 1) words.push_back(line.substr(i + 1, end - i - 1));
      i = end - 1;
    }
  }
  return words;
}

bool IsPovray3Version(std::string_view line) {
  size_t at = line.find("#version");
  if (at == std::string_view::npos) return false;
  std::string rest(line.substr(at + 8));
  const char* start = rest.c_str();
  char* end = nullptr;
  double version = std::strtod(start, &end);
  return end != start && version >= 3.0;
}

bool IsPovrayOneLineDirective(std::string_view line) { return HoldsOneOf(line, OneLineDirectives); }

bool OpensPovrayBlock(std::string_view line) { return HoldsOneOf(line, BlockOpeners); }

bool HoldsIf(std::string_view line) { return HoldsOneOf(line, IfOpeners); }

int BlockDepthChange(std::string_view line) {
  if (line.find('#') == std::string_view::npos) return 0;
  int change = 0;
  for (std::string_view word : DirectiveWords(line)) {
    if (OneOf(word, BlockOpeners) || OneOf(word, IfOpeners)) ++change;
    if (OneOf(word, BlockClosers)) --change;
  }
  return change;
}

const std::vector<int32_t>& PovrayIfLines(const std::string& file) {
  auto known = scannedFiles.find(file);
  if (known != scannedFiles.end()) return known->second;
  std::vector<int32_t>& ifLines = scannedFiles[file];
  CTextFile source;
  if (!source.Open(file, ModeRead)) return ifLines;
  // The reader's lines: the same buffer, the same comment removal.
  struct Opener {
    int32_t line;
    bool isIf;
  };
  std::vector<Opener> open;
  char buffer[512];
  std::string line;
  int16_t commentDepth = 0;
  int32_t lineNumber = 0;
  do {
    source.ReadLine(buffer, sizeof buffer);
    ++lineNumber;
    line.assign(buffer);
    // The reader reports a stray "*/" at its own line; the scan stops there.
    if (!RemoveCommentsOutsideQuotes(line, commentDepth, true)) break;
    if (line.find('#') == std::string::npos) continue;
    bool ifSeen = false;
    for (std::string_view word : DirectiveWords(line)) {
      if (OneOf(word, IfOpeners) || OneOf(word, BlockOpeners)) {
        // Only the first #if of a line decides what the line is.
        bool first = OneOf(word, IfOpeners) && !ifSeen;
        ifSeen = ifSeen || OneOf(word, IfOpeners);
        open.push_back({first ? lineNumber : 0, first});
      } else if (OneOf(word, BlockClosers) && !open.empty()) {
        if (open.back().isIf && word == "end") ifLines.push_back(open.back().line);
        open.pop_back();
      }
    }
  } while (!source.AtEnd());
  source.Close();
  std::sort(ifLines.begin(), ifLines.end());
  return ifLines;
}

void ForgetPovrayNames(std::string_view text) {
  for (size_t at = text.find('#'); at != std::string_view::npos; at = text.find('#', at + 1)) {
    for (std::string_view directive : NameChanging) {
      std::string_view rest = text.substr(at + 1);
      if (!rest.starts_with(directive)) continue;
      size_t start = directive.size();
      while (start < rest.size() && (rest[start] == ' ' || rest[start] == '\t')) ++start;
      size_t end = start;
      while (end < rest.size() && IsNameCharacter(rest[end])) ++end;
      if (end > start) theVariables.KillVariable(rest.substr(start, end - start));
    }
  }
}

bool IncludeHoldsOtherText(std::string_view line) {
  size_t at = line.find("#include");
  if (at == std::string_view::npos) return false;
  std::string rest(line.substr(0, at));
  rest.append(line.substr(at + 8));
  // What is left without the quoted names and the blanks.
  bool inQuote = false;
  for (char c : rest) {
    if (c == '"') {
      inQuote = !inQuote;
    } else if (!inQuote && c != ' ' && c != '\t') {
      return true;
    }
  }
  return false;
}

bool RemoveCommentsOutsideQuotes(std::string& line, int16_t& commentDepth, bool quiet) {
  std::string kept;
  bool inQuote = false;
  const size_t count = line.size();
  for (size_t i = 0; i < count; ++i) {
    char c = line[i];
    char next = i + 1 < count ? line[i + 1] : '\0';
    if (commentDepth > 0) {
      if (c == '/' && next == '/') break;
      if (c == '*' && next == '/') {
        --commentDepth;
        ++i;
      } else if (c == '/' && next == '*') {
        ++commentDepth;
        ++i;
      }
      continue;
    }
    if (c == '\0') continue;
    if (inQuote || c == '"') {
      if (c == '"') inQuote = !inQuote;
      kept.push_back(c);
      continue;
    }
    if (c == '/' && next == '/') break;
    if (c == '/' && next == '*') {
      ++commentDepth;
      ++i;
      continue;
    }
    if (c == '*' && next == '/') {
      if (quiet) {
        line.swap(kept);
        return false;
      }
      printf("\npart <%s>\nstr <%s>\ni= %d", kept.c_str(), line.c_str(), static_cast<int>(i + 1));
      ReportError("Can not found start of comment");
    }
    kept.push_back(c);
  }
  line.swap(kept);
  return true;
}

void ResetPovray3Mode() {
  povray3Mode = false;
  scannedFiles.clear();
}
