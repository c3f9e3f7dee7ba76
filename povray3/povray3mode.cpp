// POV-Ray 3 mode: the lines of POV-Ray 3's own language that go to POV-Ray as they stand.
#include "povray3/povray3mode.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <set>

#include "diagnostics/diagnostics.h"
#include "textfile/textfile.h"
#include "tokenizer/tokenizer.h"
#include "vars/variablelist.h"

// Recognises POV-Ray 3's language in scene lines by their # directives and the names they set or
// use, and holds what is remembered during a pass. The questions about one line rest on two scans,
// DirectiveWords for directives and AnyWord for plain words, and both step over quoted strings.
// PovrayIfLines and HoldsFileLocal instead read a whole file through ForEachDirectiveLine, pair
// openers with closers on a stack and cache the answer under the file's name. ForgetPovrayNames
// fills the set of names that PovrayNameIn later consults, so it has to see a declaring line
// first. ResetPovray3Mode empties all of this state.
bool povray3Mode = false;
bool clockAssigned = false;

namespace {

constexpr std::string_view BlockOpeners[] = {"while", "for", "macro", "switch"};
constexpr std::string_view IfOpeners[] = {"if", "ifdef", "ifndef"};
// Either word closes the innermost opener, but PovrayIfLines tells them apart: only an #if closed
// by "end" is listed there.
constexpr std::string_view BlockClosers[] = {"end", "endif"};
constexpr std::string_view OneLineDirectives[] = {"debug", "warning", "error",  "local",  "undef",     "fopen",
                                                  "read",  "write",   "fclose", "render", "statistics"};
// ForgetPovrayNames uses both lists: all three directives take the name from Kalvane's variables,
// but #undef gives POV-Ray no name, so it is absent from NameSetting.
constexpr std::string_view NameChanging[] = {"declare", "local", "undef"};
constexpr std::string_view NameSetting[] = {"declare", "local"};
// Kalvane's functions that POV-Ray 3.7 has not: a group that calls one is Kalvane's.
constexpr std::string_view KalvaneOnlyFunctions[] = {"beep", "eval",  "fact", "fmod", "getch", "hypot",
                                                     "ldexp", "log10", "sign", "time", "tone",  "vect"};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

bool IsNameCharacter(char c) { return IsLetter(c) || (c >= '0' && c <= '9'); }

// Compares whole words, case included, so "format" is not taken for "for". The array comes by
// reference so that N is deduced from the list.
template <size_t N>
bool OneOf(std::string_view word, const std::string_view (&names)[N]) {
  return std::find(std::begin(names), std::end(names), word) != std::end(names);
}

template <size_t N>
bool HoldsOneOf(std::string_view line, const std::string_view (&names)[N]) {
  // Spares a line without directives the vector that DirectiveWords builds.
  if (line.find('#') == std::string_view::npos) return false;
  for (std::string_view word : DirectiveWords(line)) {
    if (OneOf(word, names)) return true;
  }
  return false;
}

// PovrayIfLines's answers by file name, kept until ResetPovray3Mode.
std::map<std::string, std::vector<int32_t>> scannedFiles;
std::set<std::string, std::less<>> povrayNames;  // set by #declare or #local in this pass
std::map<std::string, bool> filesWithLocal;      // HoldsFileLocal's answers in this pass
int fileMacros = 0;                              // the file macros made in this pass

// The word characters of the tokenizer but the quote, which opens a string.
constexpr std::array<bool, 256> WordByte = [] {
  std::array<bool, 256> table{};
  for (size_t c = 0; c < 256; ++c) table[c] = c != '"' && CharacterClasses[ScanOutside][c] == ClassWord;
  return table;
}();

// The cast matters where char is signed: a byte above 127 would otherwise give a negative index.
bool IsWordCharacter(char c) { return WordByte[static_cast<unsigned char>(c)]; }

// Calls found(word) for each run of word characters of line outside strings,
// until it answers true; true then. By pointers: it is asked of every scene line.
template <typename Found>
bool AnyWord(std::string_view line, Found found) {
  const char* at = line.data();
  const char* const end = at + line.size();
  while (at != end) {
    if (!IsWordCharacter(*at)) {
      // StringEnd gives the position just past the string, so the scan resumes after the closing
      // quote; any other non-word character is stepped over singly.
      at = *at == '"' ? line.data() + StringEnd(line, static_cast<size_t>(at - line.data())) : at + 1;
      continue;
    }
    const char* wordEnd = at + 1;
    while (wordEnd != end && IsWordCharacter(*wordEnd)) ++wordEnd;
    if (found(std::string_view(at, static_cast<size_t>(wordEnd - at)))) return true;
    at = wordEnd;
  }
  return false;
}

// The names that the directives of names set in line, in order.
template <size_t N>
std::vector<std::string_view> NamesSet(std::string_view line, const std::string_view (&names)[N]) {
  std::vector<std::string_view> set;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') {
      // One less than the end of the string, because the loop's ++i follows.
      i = StringEnd(line, i) - 1;
      continue;
    }
    if (line[i] != '#') continue;
    for (std::string_view directive : names) {
      std::string_view rest = line.substr(i + 1);
      if (!rest.starts_with(directive)) continue;
      // Blanks between directive and name are optional in number: in "#declare  Foo = 1" the name
      // starts at 9 of rest and ends at 12, giving "Foo". A directive with no name after it adds
      // nothing.
      size_t start = directive.size();
      while (start < rest.size() && (rest[start] == ' ' || rest[start] == '\t')) ++start;
      size_t end = start;
      while (end < rest.size() && IsNameCharacter(rest[end])) ++end;
      if (end > start) set.push_back(rest.substr(start, end - start));
    }
  }
  return set;
}

}  // namespace

// Gives the words without their '#', in line order, as views into line, which must outlive them.
// The letters have to follow the '#' directly, so a lone '#' adds nothing, and a '#' inside a
// string is passed over: #if (a) "#end" #else gives "if" and "else".
std::vector<std::string_view> DirectiveWords(std::string_view line) {
  std::vector<std::string_view> words;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') {
      i = StringEnd(line, i) - 1;
    } else if (line[i] == '#') {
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
  // A copy, because strtod needs a terminated string and a view has no terminator. 8 is the length
  // of "#version".
  std::string rest(line.substr(at + 8));
  const char* start = rest.c_str();
  char* end = nullptr;
  double version = std::strtod(start, &end);
  // end stays at start when no number follows, and the line is then no version line; "#version
  // 3.7;" parses as 3.7 and passes.
  return end != start && version >= 3.0;
}

bool IsPovrayOneLineDirective(std::string_view line) { return HoldsOneOf(line, OneLineDirectives); }

bool OpensPovrayBlock(std::string_view line) { return HoldsOneOf(line, BlockOpeners); }

bool HoldsIf(std::string_view line) { return HoldsOneOf(line, IfOpeners); }

// The net count of openers over closers, negative when closers prevail. #else counts as neither.
// "#if (a) #while (b) #end" gives 1 + 1 - 1 = 1, so one block stays open after the line.
int BlockDepthChange(std::string_view line) {
  if (line.find('#') == std::string_view::npos) return 0;
  int change = 0;
  for (std::string_view word : DirectiveWords(line)) {
    if (OneOf(word, BlockOpeners) || OneOf(word, IfOpeners)) ++change;
    if (OneOf(word, BlockClosers)) --change;
  }
  return change;
}

namespace {

// Calls onWords(lineNumber, words) with the directive words of each line of
// file that has a '#', read as the reader reads its lines (the same buffer,
// the same comment removal), until it answers false or the file ends.
template <typename OnWords>
void ForEachDirectiveLine(const std::string& file, OnWords onWords) {
  // A file that does not open gives no calls, so its scan ends with the caller's initial answer.
  CTextFile source;
  if (!source.Open(file, ModeRead)) return;
  char buffer[512];
  std::string line;
  // Lives across the lines, so that a comment opened on one line hides directives on the next
  // ones.
  int16_t commentDepth = 0;
  int32_t lineNumber = 0;
  bool more = true;
  do {
    source.ReadLine(buffer, sizeof buffer);
    ++lineNumber;
    line.assign(buffer);
    // The reader reports a stray "*/" at its own line; the scan stops there.
    if (!RemoveCommentsOutsideQuotes(line, commentDepth, true)) break;
    // The line has been counted already, which keeps lineNumber in step with the file; continue in
    // a do loop still tests the condition below.
    if (line.find('#') == std::string::npos) continue;
    // The words are views into line, which the next round overwrites: onWords must not keep them.
    more = onWords(lineNumber, DirectiveWords(line));
  } while (more && !source.AtEnd());
  source.Close();
}

}  // namespace

const std::vector<int32_t>& PovrayIfLines(const std::string& file) {
  auto known = scannedFiles.find(file);
  if (known != scannedFiles.end()) return known->second;
  // The entry exists before the scan, so an unreadable file is remembered as having no such lines.
  // Map entries do not move when others are added, so the returned reference holds until
  // ResetPovray3Mode clears the map.
  std::vector<int32_t>& ifLines = scannedFiles[file];
  struct Opener {
    int32_t line;
    bool isIf;
  };
  std::vector<Opener> open;
  ForEachDirectiveLine(file, [&](int32_t lineNumber, const std::vector<std::string_view>& words) {
    bool ifSeen = false;
    for (std::string_view word : words) {
      if (OneOf(word, IfOpeners) || OneOf(word, BlockOpeners)) {
        // Only the first #if of a line decides what the line is.
        bool first = OneOf(word, IfOpeners) && !ifSeen;
        ifSeen = ifSeen || OneOf(word, IfOpeners);
        // A later #if of the same line is pushed too, as a plain block, so that its closer pops it
        // and not the opener below.
        open.push_back({first ? lineNumber : 0, first});
      } else if (OneOf(word, BlockClosers) && !open.empty()) {
        if (open.back().isIf && word == "end") ifLines.push_back(open.back().line);
        open.pop_back();
      }
    }
    return true;
  });
  std::sort(ifLines.begin(), ifLines.end());
  return ifLines;
}

// Hands names over from Kalvane to POV-Ray. Both steps belong together: PovrayNameIn accepts a
// name only when it is in povrayNames and theVariables does not find it.
void ForgetPovrayNames(std::string_view text) {
  if (text.find('#') == std::string_view::npos) return;
  for (std::string_view name : NamesSet(text, NameChanging)) theVariables.KillVariable(name);
  for (std::string_view name : NamesSet(text, NameSetting)) {
    if (!povrayNames.contains(name)) povrayNames.emplace(name);
  }
}

std::vector<std::string_view> DeclaredNames(std::string_view line) {
  if (line.find('#') == std::string_view::npos) return {};
  return NamesSet(line, NameSetting);
}

bool IsKalvaneOnlyFunction(std::string_view word) { return OneOf(word, KalvaneOnlyFunctions); }

bool HoldsKalvaneWord(std::string_view line) {
  return AnyWord(line, [](std::string_view word) { return IsKalvaneWord(word); });
}

// Returns the first word of text outside strings that belongs to POV-Ray, or an empty string. A
// Kalvane variable of the same name takes precedence.
std::string PovrayNameIn(std::string_view text) {
  std::string name;
  AnyWord(text, [&name](std::string_view word) {
    if (theVariables.FindVariable(word) != nullptr || !povrayNames.contains(word)) return false;
    name = word;
    return true;
  });
  return name;
}

// Only the first #include is cut out, so a second one counts as other text, as does a semicolon.
// For #include "a.inc" just the blank and the quoted name remain, and the answer is false.
bool IncludeHoldsOtherText(std::string_view line) {
  size_t at = line.find("#include");
  if (at == std::string_view::npos) return false;
  std::string rest(line.substr(0, at));
  rest.append(line.substr(at + 8));
  // What is left without the quoted names and the blanks.
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '"') {
      i = StringEnd(rest, i) - 1;
    } else if (rest[i] != ' ' && rest[i] != '\t') {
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
      // A backslash in a string takes the next character with it.
      if (inQuote && c == '\\' && i + 1 < count) {
        // Keeps both characters, so an escaped quote does not flip inQuote and the string goes on.
        kept.push_back(c);
        c = line[++i];
      } else if (c == '"') {
        inQuote = !inQuote;
      }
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

// Only the first assignment to clock has an effect; later ones find the flag set and leave the
// variables' shape alone.
void NoteAssignment(std::string_view name) {
  if (clockAssigned || name != "clock") return;
  clockAssigned = true;
  // What the fast path kept for groups with clock was POV-Ray's text.
  theVariables.NewShape();
}

void ForgetClockAssignment() {
  if (!clockAssigned) return;
  clockAssigned = false;
  theVariables.NewShape();
}

void ResetPovray3Mode() {
  povray3Mode = false;
  clockAssigned = false;
  scannedFiles.clear();
  povrayNames.clear();
  filesWithLocal.clear();
  fileMacros = 0;
}

// Whether file has a #local outside every #while, #for, #macro and #switch. An #if around it does
// not count as such a block: "#if (a) #local b = 1; #end" gives true, the same #local inside a
// #macro false.
bool HoldsFileLocal(const std::string& file) {
  auto known = filesWithLocal.find(file);
  if (known != filesWithLocal.end()) return known->second;
  bool& found = filesWithLocal[file];
  // The openers still open, true for a block of POV-Ray's (#while, #for, #macro, #switch).
  std::vector<bool> open;
  ForEachDirectiveLine(file, [&](int32_t, const std::vector<std::string_view>& words) {
    for (std::string_view word : words) {
      if (OneOf(word, BlockOpeners) || OneOf(word, IfOpeners)) {
        // #if openers go on the stack as false, since their closers would otherwise pop a
        // surrounding block.
        open.push_back(OneOf(word, BlockOpeners));
      } else if (OneOf(word, BlockClosers)) {
        if (!open.empty()) open.pop_back();
      } else if (word == "local" && std::find(open.begin(), open.end(), true) == open.end()) {
        found = true;
      }
    }
    // One such #local settles the answer, so the rest of the file is not read.
    return !found;
  });
  return found;
}

// Counts before use: the first name after a reset ends in 1.
std::string NextFileMacroName() { return "Kalvane_File_" + std::to_string(++fileMacros); }

// Keeps the length and the outer quotes, so positions found in the result also hold in line: x
// "ab" y becomes x "  " y.
std::string WithStringsBlanked(std::string_view line) {
  std::string blanked(line);
  for (size_t i = 0; i < blanked.size(); ++i) {
    if (blanked[i] != '"') continue;
    const size_t end = StringEnd(line, i);
    for (size_t j = i + 1; j < end; ++j) {
      // The last character stays only if it is a quote; an unclosed string is blanked to its end,
      // and a quote further inside is blanked too.
      if (j + 1 < end || blanked[j] != '"') blanked[j] = ' ';
    }
    i = end - 1;
  }
  return blanked;
}
