// Tests of the option scanner: options, values in the same and the next argument, runs and their ends.
#include "render/optionscanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Scans the arguments as the command line is scanned and writes what comes
// out: "+W=320" for an option with a value, "+A" for one without, "?Z" for an
// unknown letter, "[x]" for the argument x taken as an argument file name.
static std::string Trace(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "prog");
  std::vector<char*> vector;
  for (std::string& argument : arguments) vector.push_back(argument.data());
  COptionScanner scanner;
  scanner.Init(static_cast<int>(vector.size()), vector.data(), OptionString);
  std::string trace;
  for (int guard = 0; scanner.ArgIndex() < scanner.argc && guard < 100; ++guard) {
    for (char result; (result = scanner.NextOption()) != OptionEnd;) {
      trace += ' ';
      if (result == OptionUnknown) {
        trace += std::string("?") + scanner.rawOptionChar;
        continue;
      }
      trace += std::string(1, scanner.switchChar) + result;
      if (scanner.optionValue != nullptr) trace += std::string("=") + scanner.optionValue;
    }
    if (scanner.ArgIndex() < scanner.argc) trace += " [" + arguments[static_cast<size_t>(scanner.ArgIndex())] + "]";
    scanner.SkipArgument();
  }
  return trace.empty() ? trace : trace.substr(1);
}

TEST(OptionScanner, ScansOptionsValuesAndFileNames) {
  struct Case {
    std::vector<std::string> arguments;
    const char* trace;
  };
  const Case cases[] = {
      {{"+W320", "+H240", "scene.opt", "+A"}, "+W=320 +H=240 [scene.opt] +A"},
      {{"+w320", "-h", "240"}, "+W=320 -H=240"},           // case, a value in the next argument
      {{"+I", "scene.pov", "/P"}, "+I=scene.pov /P"},        // the next argument is a value, not a file
      {{"+V", "scene.opt"}, "+V=scene.opt"},
      {{"+V", "-X"}, "+V -X"},                               // a next argument with a switch is no value
      {{"+VP"}, "+V=P"},                                     // one option per argument
      {{"/Vx=1", "/?"}, "/V=x=1 /?"},
      {{"--", "scene.opt", "+A"}, "[scene.opt] +A"},
      {{"--", "+W320", "+A"}, "[+W320] +A"},                 // after a run's end anything is a file name
      {{"+", "x.opt"}, "[x.opt]"},
      {{"+W320", "-"}, "+W=320"},                            // a run ending at the end reads no file
      {{"a.opt", "b.opt"}, "[a.opt] [b.opt]"},
      {{""}, "[]"},
      {{"+Z"}, "?Z"},
      {{"/t5"}, "?T ?5"},                                 // an unknown letter takes no value
      {{"+\xE9"}, "?\xE9"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& argument : c.arguments) joined += argument + " ";
    EXPECT_EQ(Trace(c.arguments), c.trace) << joined;
  }
}

TEST(OptionScanner, EndOfRunNeedsSkipArgument) {
  std::string file = "scene.opt";
  std::string program = "prog";
  char* vector[] = {program.data(), file.data()};
  COptionScanner scanner;
  scanner.Init(2, vector, OptionString);
  EXPECT_EQ(scanner.NextOption(), OptionEnd);
  EXPECT_EQ(scanner.finished, -1);
  EXPECT_EQ(scanner.ArgIndex(), 1);
  EXPECT_EQ(scanner.NextOption(), OptionEnd);  // stays on the file name until skipped
  scanner.SkipArgument();
  EXPECT_EQ(scanner.ArgIndex(), 2);
  EXPECT_EQ(scanner.finished, 0);
  scanner.SkipArgument();  // without an ended run: nothing
  EXPECT_EQ(scanner.ArgIndex(), 2);
}
