// POV-Ray 3 mode: the lines of POV-Ray 3's own language that go to POV-Ray as they stand.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vars/variablelist.h"

// On for the rest of a pass from a #version line of 3 or more, or from the
// start with +MV3 or more.
extern bool povray3Mode;

// The names of the directives of a line, outside double quotes, in order:
// "while" for "#while (I < 3)".
std::vector<std::string_view> DirectiveWords(std::string_view line);

// Whether line is a #version line of 3 or more.
bool IsPovray3Version(std::string_view line);

// Whether line is one of POV-Ray's one-line directives (#debug, #local, #undef, ...).
bool IsPovrayOneLineDirective(std::string_view line);

// Whether line opens a block of POV-Ray's: #while, #for, #macro or #switch.
bool OpensPovrayBlock(std::string_view line);

// Whether line holds #if, #ifdef or #ifndef.
bool HoldsIf(std::string_view line);

// The change of block depth over line: +1 for each opener (#while, #for,
// #macro, #switch, #if, #ifdef, #ifndef), -1 for each #end or #endif.
int BlockDepthChange(std::string_view line);

// The numbers of the lines of file whose first #if, #ifdef or #ifndef is
// closed by #end before any #endif: POV-Ray's. One scan per file and pass.
const std::vector<int32_t>& PovrayIfLines(const std::string& file);

// Forgets the variables that the #declare, #local and #undef lines of text
// change, outside strings: POV-Ray gives them other values. The names that
// #declare and #local set are noted as POV-Ray's for the rest of the pass.
void ForgetPovrayNames(std::string_view text);

// The names that the #declare and #local of line set, outside strings.
std::vector<std::string_view> DeclaredNames(std::string_view line);

// Whether word is one of Kalvane's functions that POV-Ray 3.7 has not (fact, fmod, eval, ...).
bool IsKalvaneOnlyFunction(std::string_view word);

// POV-Ray's clock. In the mode `clock` in POV-Ray's text is POV-Ray's own
// clock, which "$.DEF" or POV-Ray's animation gives the value of Kalvane's,
// until the scene sets clock with Kalvane's assignment (#eval, a bare '='
// group of Kalvane's): from then on it is Kalvane's variable there too.
// Kalvane's directives read Kalvane's clock throughout.
extern bool clockAssigned;

// Line evaluation's every assignment of one of Kalvane's variables.
void NoteAssignment(std::string_view name);

// The scene begins: an assignment of clock before it (an option, the
// variable file) left POV-Ray's clock the value of Kalvane's.
void ForgetClockAssignment();

// Whether word is one of Kalvane's: one of its variables at this moment
// (clock only once assigned), or one of its functions that POV-Ray 3.7 has
// not. Inline, since it is asked of the words of every scene line: their
// names have four or five letters.
inline bool IsKalvaneWord(std::string_view word) {
  if (theVariables.FindVariable(word) != nullptr) return clockAssigned || word != "clock";
  return word.size() >= 4 && word.size() <= 5 && IsKalvaneOnlyFunction(word);
}

// Whether a word of line outside its strings is one of Kalvane's: only then
// does a group of the line belong to Kalvane.
bool HoldsKalvaneWord(std::string_view line);

// The first word of text outside strings that #declare or #local made
// POV-Ray's in this pass and that is no variable of Kalvane's now; "" when
// there is none.
std::string PovrayNameIn(std::string_view text);

// Whether file holds a #local outside POV-Ray's blocks (#while, #for, #macro,
// #switch): POV-Ray keeps such names to the file. One scan per file and pass.
bool HoldsFileLocal(const std::string& file);

// The name of the next macro that wraps a file read whole: a name of
// Kalvane's, one per file read and pass.
std::string NextFileMacroName();

// Whether an #include line holds text of POV-Ray's besides its includes.
bool IncludeHoldsOtherText(std::string_view line);

// Comment removal that leaves "//", "/*" and "*/" between double quotes
// alone. A "*/" with no comment open is the reader's fatal error, or when
// quiet, false with the line kept up to it.
bool RemoveCommentsOutsideQuotes(std::string& line, int16_t& commentDepth, bool quiet = false);

// line with what its strings hold (not their quotes) blanked out: where
// POV-Ray 3 mode looks for Kalvane's directive names, the same places.
std::string WithStringsBlanked(std::string_view line);

// Back to the start of a pass: the mode off, the scans, POV-Ray's names and the file macros forgotten.
void ResetPovray3Mode();

// The rules of the mode inside line evaluation, which both the definition
// (lineeval/) and the fast path (fastpath/) ask while povray3Mode is on. A new
// rule of how a group or a line is evaluated in the mode goes here, asked by
// the definition; the fast path gives such groups to the definition (or
// answers them as it does).

// A group that begins with '*', '/' or '^' continues the POV-Ray expression
// before it ("rgb <1, 0, 0> * Intensity"): it is given back as it stands.
inline bool ContinuesPovrayExpression(char first) { return first == '*' || first == '/' || first == '^'; }

// A group of a scene line is POV-Ray's, given back with its text as it
// stands, when no word of it outside strings is one of Kalvane's or when it
// continues POV-Ray's expression before it.
inline bool IsPovrayGroupText(std::string_view group) {
  return ContinuesPovrayExpression(group.front()) || !HoldsKalvaneWord(group);
}
