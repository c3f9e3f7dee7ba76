// A command tail split into arguments as the DOS C runtime splits it.
#include "platform/commandtail.h"

std::vector<std::string> SplitCommandTail(const std::string& tail) {
  std::vector<std::string> arguments;
  std::string argument;
  bool inArgument = false;
  bool quoted = false;
  for (char ch : tail) {
    if (ch == '"') {
      quoted = !quoted;
      inArgument = true;
    } else if ((ch == ' ' || ch == '\t') && !quoted) {
      if (inArgument) arguments.push_back(argument);
      argument.clear();
      inArgument = false;
    } else {
      argument += ch;
      inArgument = true;
    }
  }
  if (inArgument) arguments.push_back(argument);
  return arguments;
}
