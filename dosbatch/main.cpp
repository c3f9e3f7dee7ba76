// The batch interpreter: dosbatch [/C] FILE runs a batch file (or any command) as DOS would.
#include <strings.h>

#include <cstdio>
#include <string>

#include "dosbatch/interpreter.h"
#include "dosbatch/screenrunner.h"

// The arguments after /C form the command line, joined by blanks as DOS
// hands a command tail on.
int main(int argc, char** argv) {
  int first = 1;
  if (first < argc && strcasecmp(argv[first], "/C") == 0) ++first;
  if (first >= argc) {
    printf("Usage: dosbatch [/C] FILE\n");
    return 1;
  }
  std::string commandLine = argv[first];
  for (int index = first + 1; index < argc; ++index) commandLine += std::string(" ") + argv[index];
  CScreenRunner runner;
  runner.Start();
  int exitCode = InterpretCommandLine(commandLine, runner);
  runner.Finish();
  return exitCode;
}
