// The directive processor: recognises the nineteen directives in a line and carries them out.
#include "reader/directives.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

#include "diagnostics/diagnostics.h"
#include "expr/builtins.h"
#include "expr/integers.h"
#include "platform/clock.h"
#include "platform/shell.h"
#include "platform/terminal.h"
#include "fastpath/evaluateline.h"
#include "povray3/povray3mode.h"
#include "reader/varfile.h"
#include "render/renderoptions.h"
#include "vars/variablelist.h"

namespace {

// The directives in the order in which they are looked for: when a line holds
// several names, the first of this table decides.
enum Directive {
  If, Else, Endif, Srand, Repeat, Until, Break, Message, Return, Kill,
  Include, Time, Path, Loop, Abort, Exec, InputVar, OutputVar, Eval, None
};

constexpr std::string_view DirectiveNames[] = {
    "#if",     "#else", "#endif", "#srand", "#repeat", "#until", "#break",     "#message",    "#return", "#kill",
    "#include", "#time", "#path", "#loop",  "#abort",  "#exec",  "#input_var", "#output_var", "#eval"};

constexpr const char* KillNameCharacters =
    ":\\\"._0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

struct Found {
  Directive directive = None;
  size_t argument = 0;  // index of the text after the name's first occurrence
};

// One pass over the line's '#' characters gives the same answer as searching
// for each name in table order: the lowest-numbered name present, at its
// first occurrence.
Found FindDirective(std::string_view line) {
  Found found;
  for (size_t hash = line.find('#'); hash != std::string_view::npos; hash = line.find('#', hash + 1)) {
    std::string_view rest = line.substr(hash);
    for (int d = 0; d < found.directive; ++d) {
      if (rest.starts_with(DirectiveNames[d])) {
        found.directive = static_cast<Directive>(d);
        found.argument = hash + DirectiveNames[d].size();
        break;
      }
    }
  }
  return found;
}

double EvaluateArgument(Directive directive, const std::string& argument) {
  std::string text = argument;
  double value = 0.0;
  if (!EvaluateLine(text, &value)) {
    // POV-Ray 3 mode: a name that #declare or #local gave to POV-Ray.
    if (const std::string name = povray3Mode ? PovrayNameIn(argument) : std::string(); !name.empty()) {
      ReportError("%s: Can not evaluate <%s> to a number: %s is POV-Ray's (set by #declare or #local); "
                  "Kalvane's variables are set with #eval",
                  DirectiveNames[directive].data(), argument.c_str(), name.c_str());
    }
    ReportError("%s: Can not evaluate <%s> to a number", DirectiveNames[directive].data(), argument.c_str());
  }
  return value;
}

// The text between the first and the last double quote of the argument.
std::string QuotedArgument(Directive directive, const std::string& argument) {
  size_t first = argument.find('"');
  if (first == std::string::npos) {
    ReportError("%s: Can not find first quote in <%s>", DirectiveNames[directive].data(), argument.c_str());
  }
  size_t last = argument.rfind('"');
  if (first == last) {
    ReportError("%s: Can not find last quote in <%s>", DirectiveNames[directive].data(), argument.c_str());
  }
  return argument.substr(first + 1, last - first - 1);
}

const char* Plural(long count) { return count > 1 ? "s" : ""; }

void PrintTime(double value) {
  printf("\nTIME:");
  long seconds = TruncateToInt32(value);
  if (seconds >= 86400) {
    long days = seconds / 86400;
    printf(" %ld day%s", days, Plural(days));
    seconds -= 86400 * days;
  }
  if (seconds >= 3600) {
    long hours = seconds / 3600;
    printf(" %ld hour%s", hours, Plural(hours));
    seconds -= 3600 * hours;
  }
  if (seconds >= 60) {
    long minutes = seconds / 60;
    printf(" %ld minute%s", minutes, Plural(minutes));
    seconds -= 60 * minutes;
  }
  if (seconds > 0) printf(" %ld second%s", seconds, Plural(seconds));
}

void KillNamedVariable(const std::string& line, size_t from) {
  size_t start = line.find_first_of(KillNameCharacters, from);
  if (start == std::string::npos) return;
  size_t end = line.find_first_not_of(KillNameCharacters, start);
  theVariables.KillVariable(std::string_view(line).substr(start, end - start));
}

void Execute(const std::string& command) {
  // The command shares the console: what was printed comes first, and the
  // terminal is in its normal mode while the command runs.
  fflush(stdout);
  TerminalRestore();
  int error = RunShellCommand(command);
  TerminalEnterRaw();
  switch (error) {
    case 0:
      return;
    case ENOENT:
      ReportError("system call report ENOENT error");
    case E2BIG:
      ReportError("system call report E2BIG error");
    case ENOEXEC:
      ReportError("system call report ENOEXEC error");
    case ENOMEM:
      ReportError("system call report ENOMEM error");
    default:
      ReportError("system call report unknown error (errno==%d)", error);
  }
}

// The variable file that #input_var or #output_var names.
std::string VariableFileName(Directive directive, const std::string& argument) {
  std::string name = QuotedArgument(directive, argument);
  if (name.empty()) ReportError("%s: No variable file name define", DirectiveNames[directive].data());
  return name;
}

// A directive's line as its handler sees it.
struct DirectiveLine {
  std::string Argument() const { return line.substr(argument); }

  const std::string& line;
  size_t argument;       // index of the text after the directive's name
  int32_t& position;     // where reading goes on: #until moves it back to the loop's start
  int32_t& lineCounter;  // and the line number with it
  CLanguageStack& stack;
};

DirectiveResult CarryOutIf(DirectiveLine& d) {
  ControlFrame& current = d.stack.current;
  if (current.IsSkipping()) ++d.stack.skipDepth;
  d.stack.Push();
  // Evaluated even in a skipped region: a bad condition is an error there too.
  double value = EvaluateArgument(If, d.Argument());
  current.kind = FrameIf;
  current.conditionFalse = value == 0.0;
  current.openedIn = errorContext.fileName;
  current.openedLine = d.lineCounter;
  return DirectiveConsumed;
}

DirectiveResult CarryOutElse(DirectiveLine& d) {
  if (d.stack.current.kind != FrameIf) ReportError("Found %s without %s", "#else", "#if");
  d.stack.current.kind = FrameElse;
  return DirectiveConsumed;
}

DirectiveResult CarryOutEndif(DirectiveLine& d) {
  const int16_t kind = d.stack.current.kind;
  if (kind != FrameIf && kind != FrameElse) ReportError("Found %s without %s", "#endif", "#if");
  d.stack.Pop();
  if (d.stack.current.IsSkipping()) --d.stack.skipDepth;
  return DirectiveConsumed;
}

DirectiveResult CarryOutSrand(DirectiveLine& d) {
  // Blanks alone (a comment removed after the name leaves them) count as
  // no argument, like nothing at all: the seed comes from the clock.
  std::string argument = d.Argument();
  bool fromClock = argument.find_first_not_of(" \t") == std::string::npos;
  double value = fromClock ? CalendarSeconds() & 0xFFFF : EvaluateArgument(Srand, argument);
  SeedRandom(static_cast<uint16_t>(TruncateToInt32(value)));
  return DirectiveConsumed;
}

DirectiveResult CarryOutRepeat(DirectiveLine& d) {
  ControlFrame& current = d.stack.current;
  d.stack.Push();
  current.kind = FrameRepeat;
  current.repeatPosition = d.position;
  current.repeatLine = d.lineCounter;
  current.openedIn = errorContext.fileName;
  current.openedLine = d.lineCounter;
  return DirectiveConsumed;
}

DirectiveResult CarryOutUntil(DirectiveLine& d) {
  const ControlFrame& current = d.stack.current;
  if (current.kind != FrameRepeat) ReportError("Found %s without %s", "#until", "#repeat");
  if (EvaluateArgument(Until, d.Argument()) == 0.0) {
    d.position = current.repeatPosition;
    d.lineCounter = current.repeatLine;
    return DirectiveJumpBack;
  }
  d.stack.Pop();
  return DirectiveConsumed;
}

DirectiveResult CarryOutBreak(DirectiveLine& d) {
  d.stack.breakPending = 1;
  // The #if levels inside the loop close at once; their #endif lines are
  // dropped with the rest of the body.
  while (d.stack.current.kind != FrameRepeat) {
    if (d.stack.current.kind == FrameNone) ReportError("There's no current loop to break");
    d.stack.Pop();
  }
  return DirectiveConsumed;
}

DirectiveResult CarryOutMessage(DirectiveLine& d) {
  printf("\nMESSAGE:%s", d.line.c_str() + d.argument);
  return DirectiveConsumed;
}

DirectiveResult CarryOutReturn(DirectiveLine& d) {
  while (d.stack.current.kind != FrameNone) d.stack.Pop();
  return DirectiveReturn;
}

DirectiveResult CarryOutKill(DirectiveLine& d) {
  KillNamedVariable(d.line, d.argument);
  return DirectiveConsumed;
}

DirectiveResult CarryOutTime(DirectiveLine& d) {
  PrintTime(EvaluateArgument(Time, d.Argument()));
  return DirectiveConsumed;
}

DirectiveResult CarryOutPath(DirectiveLine& d) {
  povrayLocation = QuotedArgument(Path, d.Argument());
  return DirectiveConsumed;
}

DirectiveResult CarryOutLoop(DirectiveLine& d) {
  std::string value = QuotedArgument(Loop, d.Argument());
  SetLoopCondition(value.empty() ? nullptr : value.c_str());
  return DirectiveConsumed;
}

DirectiveResult CarryOutExec(DirectiveLine& d) {
  Execute(QuotedArgument(Exec, d.Argument()));
  return DirectiveConsumed;
}

DirectiveResult CarryOutInputVar(DirectiveLine& d) {
  ReadVariableFile(VariableFileName(InputVar, d.Argument()));
  return DirectiveConsumed;
}

DirectiveResult CarryOutOutputVar(DirectiveLine& d) {
  WriteVariableFile(VariableFileName(OutputVar, d.Argument()));
  return DirectiveConsumed;
}

// What the reader itself carries out (an #include, #abort or #eval line, or a
// line without a directive): the result says which.
template <DirectiveResult result>
DirectiveResult LeftToReader(DirectiveLine&) {
  return result;
}

struct DirectiveHandler {
  DirectiveResult (*carryOut)(DirectiveLine&);
  bool whenSkipping;  // the conditionals nest and close in a skipped region too
};

// The handler of each directive, in the order of Directive; that of None is
// the line's without a directive.
constexpr DirectiveHandler Handlers[] = {
    {CarryOutIf, true},
    {CarryOutElse, true},
    {CarryOutEndif, true},
    {CarryOutSrand, false},
    {CarryOutRepeat, false},
    {CarryOutUntil, false},
    {CarryOutBreak, false},
    {CarryOutMessage, false},
    {CarryOutReturn, false},
    {CarryOutKill, false},
    {LeftToReader<DirectiveInclude>, false},
    {CarryOutTime, false},
    {CarryOutPath, false},
    {CarryOutLoop, false},
    {LeftToReader<DirectiveAbort>, false},
    {CarryOutExec, false},
    {CarryOutInputVar, false},
    {CarryOutOutputVar, false},
    {LeftToReader<DirectiveEval>, false},
    {LeftToReader<DirectiveOrdinary>, false},
};
static_assert(std::size(Handlers) == None + 1);

// After #break the rest of the loop body is dropped up to its #until.
DirectiveResult DropAfterBreak(const std::string& line, CLanguageStack& stack) {
  if (stack.current.kind == FrameRepeat && line.find("#until") != std::string::npos) {
    stack.breakPending = 0;
    stack.Pop();
  }
  return DirectiveConsumed;
}

// In POV-Ray 3 mode a directive name inside a string is text.
Found FindDirectiveOutsideStrings(const std::string& line) {
  std::string blanked;
  if (povray3Mode && line.find('"') != std::string::npos) blanked = WithStringsBlanked(line);
  return FindDirective(blanked.empty() ? std::string_view(line) : std::string_view(blanked));
}

}  // namespace

DirectiveResult ProcessDirective(const std::string& line, int32_t& position, int32_t& lineCounter,
                                 CLanguageStack& stack) {
  if (stack.breakPending) return DropAfterBreak(line, stack);
  const Found found = FindDirectiveOutsideStrings(line);
  const DirectiveHandler& handler = Handlers[found.directive];
  if (!handler.whenSkipping && stack.Skipping()) return DirectiveConsumed;
  DirectiveLine directive{line, found.argument, position, lineCounter, stack};
  return handler.carryOut(directive);
}
