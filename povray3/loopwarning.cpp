// The warning for POV-Ray 3's loop and macro directives, whose bodies Kalvane rewrites once.
#include "povray3/loopwarning.h"

#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace {

constexpr const char* LoopDirectives[] = {"#while", "#for", "#macro"};

std::set<std::pair<std::string, std::string>> warned;  // file, directive

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether line holds the directive as a word of its own ("#for", not "#format").
bool Holds(const std::string& line, std::string_view directive) {
  for (size_t at = line.find(directive); at != std::string::npos; at = line.find(directive, at + 1)) {
    size_t end = at + directive.size();
    if (end == line.size() || !IsNameCharacter(line[end])) return true;
  }
  return false;
}

}  // namespace

void WarnOfPovrayLoop(const std::string& line, const char* fileName, int32_t lineNumber) {
  if (line.find('#') == std::string::npos) return;
  for (const char* directive : LoopDirectives) {
    if (!Holds(line, directive) || !warned.emplace(fileName, directive).second) continue;
    printf("\nWARNING: %s:%d: %s is POV-Ray's: Kalvane evaluates the lines of its body once, so a counter "
           "set with #declare becomes a constant; Kalvane's loop is #repeat ... #until, and a #version 3.7; line lets "
           "POV-Ray 3's language through",
           fileName, static_cast<int>(lineNumber), directive);
  }
}

void ResetLoopWarnings() { warned.clear(); }
