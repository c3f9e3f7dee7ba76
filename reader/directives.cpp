// The directive processor: recognises the nineteen directives in a line and carries them out.
#include "reader/directives.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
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

void UseVariableFile(Directive directive, const std::string& argument) {
  std::string name = QuotedArgument(directive, argument);
  if (name.empty()) ReportError("%s: No variable file name define", DirectiveNames[directive].data());
  if (directive == InputVar) {
    ReadVariableFile(name);
  } else {
    WriteVariableFile(name);
  }
}

}  // namespace

DirectiveResult ProcessDirective(const std::string& line, int32_t& position, int32_t& lineCounter,
                                 CLanguageStack& stack) {
  ControlFrame& current = stack.current;
  if (stack.breakPending) {
    // The rest of the loop body is dropped up to its #until.
    if (current.kind == FrameRepeat && line.find("#until") != std::string::npos) {
      stack.breakPending = 0;
      stack.Pop();
    }
    return DirectiveConsumed;
  }

  // In POV-Ray 3 mode a directive name inside a string is text.
  std::string blanked;
  if (povray3Mode && line.find('"') != std::string::npos) blanked = WithStringsBlanked(line);
  const Found found = FindDirective(blanked.empty() ? std::string_view(line) : std::string_view(blanked));
  switch (found.directive) {
    case If: {
      if (current.IsSkipping()) ++stack.skipDepth;
      stack.Push();
      // Evaluated even in a skipped region: a bad condition is an error there too.
      double value = EvaluateArgument(If, line.substr(found.argument));
      current.kind = FrameIf;
      current.conditionFalse = value == 0.0;
      current.openedIn = errorContext.fileName;
      current.openedLine = lineCounter;
      return DirectiveConsumed;
    }
    case Else:
      if (current.kind != FrameIf) ReportError("Found %s without %s", "#else", "#if");
      current.kind = FrameElse;
      return DirectiveConsumed;
    case Endif:
      if (current.kind != FrameIf && current.kind != FrameElse) ReportError("Found %s without %s", "#endif", "#if");
      stack.Pop();
      if (current.IsSkipping()) --stack.skipDepth;
      return DirectiveConsumed;
    default:
      break;
  }
  if (stack.Skipping()) return DirectiveConsumed;

  switch (found.directive) {
    case Srand: {
      // Blanks alone (a comment removed after the name leaves them) count as
      // no argument, like nothing at all: the seed comes from the clock.
      std::string argument = line.substr(found.argument);
      bool fromClock = argument.find_first_not_of(" \t") == std::string::npos;
      double value = fromClock ? CalendarSeconds() & 0xFFFF : EvaluateArgument(Srand, argument);
      SeedRandom(static_cast<uint16_t>(TruncateToInt32(value)));
      return DirectiveConsumed;
    }
    case Repeat:
      stack.Push();
      current.kind = FrameRepeat;
      current.repeatPosition = position;
      current.repeatLine = lineCounter;
      current.openedIn = errorContext.fileName;
      current.openedLine = lineCounter;
      return DirectiveConsumed;
    case Until:
      if (current.kind != FrameRepeat) ReportError("Found %s without %s", "#until", "#repeat");
      if (EvaluateArgument(Until, line.substr(found.argument)) == 0.0) {
        position = current.repeatPosition;
        lineCounter = current.repeatLine;
        return DirectiveJumpBack;
      }
      stack.Pop();
      return DirectiveConsumed;
    case Break:
      stack.breakPending = 1;
      // The #if levels inside the loop close at once; their #endif lines are
      // dropped with the rest of the body.
      while (current.kind != FrameRepeat) {
        if (current.kind == FrameNone) ReportError("There's no current loop to break");
        stack.Pop();
      }
      return DirectiveConsumed;
    case Message:
      printf("\nMESSAGE:%s", line.c_str() + found.argument);
      return DirectiveConsumed;
    case Return:
      while (current.kind != FrameNone) stack.Pop();
      return DirectiveReturn;
    case Kill:
      KillNamedVariable(line, found.argument);
      return DirectiveConsumed;
    case Include:
      return DirectiveInclude;
    case Time:
      PrintTime(EvaluateArgument(Time, line.substr(found.argument)));
      return DirectiveConsumed;
    case Path:
      povrayLocation = QuotedArgument(Path, line.substr(found.argument));
      return DirectiveConsumed;
    case Loop: {
      std::string value = QuotedArgument(Loop, line.substr(found.argument));
      SetLoopCondition(value.empty() ? nullptr : value.c_str());
      return DirectiveConsumed;
    }
    case Abort:
      return DirectiveAbort;
    case Exec:
      Execute(QuotedArgument(Exec, line.substr(found.argument)));
      return DirectiveConsumed;
    case InputVar:
    case OutputVar:
      UseVariableFile(found.directive, line.substr(found.argument));
      return DirectiveConsumed;
    case Eval:
      return DirectiveEval;
    default:
      return DirectiveOrdinary;
  }
}
