// Tests of the help screen: its exact text and exit code, from the command line and an argument file.
#include "render/help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/renderoptions.h"
#include "testsupport/testsupport.h"

// Runs the help code in a child process, because it ends the process it runs in, and compares the
// exit code and the whole output with this one text. The first test calls PrintHelp directly. The
// second gets there through the option scan, once from the argument vector and once from an
// argument file.
static const char* const HelpScreen =
    "\nKalvane v.0.4 \xC3\x9F\n\n"
    "Thanks for trying Kalvane, The PovRay's Mathematical pre-processor.\n"
    "\nAvailable parameters:\n"
    "\n"
    "All Pov's 2.2 parameters are available, with '+' and '-' caracters.\n"
    "Kalvane parameters must be used with the '/' caracter.\n"
    "\n"
    "/? : This message\n"
    "/N : Precise Pov's location (path, name or path+name)\n"
    "/V : Variable declaration. Can be any valid math declaration.\n"
    "/P : Print list of variables after parsing, and abort Pov's call.\n"
    "/I : Input file variable list and declare them (same format as output option).\n"
    "/O : Output file variable list whith values after parsing.\n"
    "/L : Loop call scene until param is TRUE (useful with input/output variables).\n"
    "\n";

TEST(Help, PrintsTheScreenAndEndsWithFive) {
  ChildResult result = RunInChild([] { PrintHelp(); });
  EXPECT_EQ(result.exitCode, 5);
  EXPECT_EQ(result.output, HelpScreen);
}

TEST(Help, ReachedByTheOwnOption) {
  TempDir dir;
  // The option string has no Z, so a scan that went on past /? would meet an unknown letter.
  WriteFile(dir.File("help.opt"), "+W320\r\n/?\r\n+Z\r\n");
  for (std::vector<std::string> arguments :
       {std::vector<std::string>{"prog", "+W320", "/?", "+Z"}, {"prog", "help.opt"}}) {
    ChildResult result = RunInChild(
        [&] {
          // The scan wants writable char pointers; these point into the strings of arguments,
          // which must stay unchanged while it runs.
          std::vector<char*> vector;
          for (std::string& argument : arguments) vector.push_back(argument.data());
          renderOptions.ScanCommandLine(static_cast<int>(vector.size()), vector.data());
        },
        dir.Path());
    EXPECT_EQ(result.exitCode, 5) << arguments[1];
    EXPECT_EQ(result.output, HelpScreen);  // the option after it is never reached
  }
}
