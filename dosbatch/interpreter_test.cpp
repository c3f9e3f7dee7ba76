// Tests of the batch commands, run through dosbatch with stand-in programs on PATH.
#include "dosbatch/interpreter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testsupport/batchtest.h"

// Writes small batches and shell scripts into a temporary folder, runs them in a child process and
// compares the output and exit code with what is expected. The scripts print what they were given,
// so the output shows which lines ran, in what order and with which arguments. Since the echo
// prompt holds the current directory, the folder's path is replaced by a fixed word before
// comparing. Commands builds a new folder for each row, while CommandLine shares one among its
// rows.
static std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that contains from is not
  // replaced again. from must not be empty, as an empty text is found at every position.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// exitwith both prints its argument and ends with it, so a row can set the error level and see
// that the program ran. args puts each argument in brackets, which makes an empty one visible as
// [] and shows blanks kept inside one; without arguments it prints just a line end.
static void AddStandIns(const BatchFolder& folder) {
  folder.Script("exitwith", "echo \"exitwith $1\"\nexit $1\n");
  folder.Script("args", "for a in \"$@\"; do printf '[%s]' \"$a\"; done\necho\n");
}

TEST(Interpreter, Commands) {
  struct Case {
    const char* name;
    std::string batch;
    std::string output;  // DIR stands for the folder in the echo prompt
    int exitCode;
  };
  // In the first row exitwith leaves 3, so the test for 4 fails, the one for 3 jumps to :THREE,
  // and "not errorlevel 4" holds. ECHO leaves the level alone, so 3 is also the exit code.
  const Case cases[] = {
      {"errorlevel is n or more, labels ignore case",
       "@echo off\nexitwith 3\nif errorlevel 4 goto four\nif ERRORLEVEL 3 GOTO Three\necho wrong\n"
       ":four\necho four\n:THREE\necho three\nif not errorlevel 3 echo wrong\nIf Not Errorlevel 4 echo below 4\n",
       "exitwith 3\nthree\nbelow 4\n", 3},
      {"errorlevel 0 is always true; crlf lines",
       "@echo off\r\nexitwith 0\r\nif errorlevel 0 goto :end\r\necho wrong\r\n:END\r\necho end\r\n", "exitwith 0\nend\n",
       0},
      {"a goto jumps backwards",
       "@echo off\ngoto start\n:AGAIN\necho again\ngoto out\n:start\nexitwith 5\ngoto again\n:out\necho out\n",
       "exitwith 5\nagain\nout\n", 5},
      {"if exist follows the DOS path rules",
       "@echo off\nif exist SUB\\DATA.txt echo yes\nif exist C:sub\\data.TXT echo drive\nif not exist nothere echo no\n"
       "if exist sub\\nothere echo wrong\nif not exist SUB\\Data.Txt echo wrong\n",
       "yes\ndrive\nno\n", 0},
      {"call returns, a batch named without call does not",
       "@echo off\ncall sub\necho back\nother.bat\necho wrong\n", "in sub\nexitwith 2\nback\nin other\n", 2},
      {"echo on shows each command, @ hides it",
       "echo first\n@echo second\nrem a remark\n@echo off\necho third\necho\necho on\necho\nECHO.\necho  two blanks\n",
       "DIR>echo first\nfirst\nsecond\nDIR>rem a remark\nthird\nECHO is off\nDIR>echo\nECHO is on\nDIR>ECHO.\n\n"
       "DIR>echo  two blanks\n two blanks\n",
       0},
      // A program that cannot be run ends the batch, whatever follows it.
      {"a name that is nowhere", "@echo off\nexitwith 4\nnosuchprogram arg\necho wrong\n",
       "exitwith 4\nBad command or file name: nosuchprogram\n", 127},
      {"a file that is no program", "@echo off\nnotes.txt\nexitwith 0\n", "Bad command or file name: notes.txt\n", 127},
      {"a program the system cannot start", "@echo off\nnoshell\necho wrong\n", "Bad command or file name: noshell\n",
       127},
      {"a renderer that is not where the batch says, named as written",
       "@echo off\nCALL C:\\UTIL\\POVRAY.EXE $.DEF\nif ERRORLEVEL 0 exitwith 0\n",
       "Bad command or file name: C:\\UTIL\\POVRAY.EXE\n", 127},
      {"the last line, which would replace the interpreter", "@echo off\nexitwith 2\n\"no such\" x\n",
       "exitwith 2\nBad command or file name: no such\n", 127},
      {"inside a called batch", "@echo off\ncall broken\necho wrong\n", "Bad command or file name: missing\n", 127},
      {"arguments split as the DOS runtime does",
       "@echo off\nARGS /L\"(_loop>=9)\" a  b\t\"c d\" \"\" C:\\POV\\\nargs\n", "[/L(_loop>=9)][a][b][c d][][C:\\POV\\]\n\n", 0},
      {"names with a DOS extension", "@echo off\nEXITWITH.EXE 6\ncall exitwith.com 7\necho after\n",
       "exitwith 6\nexitwith 7\nafter\n", 7},
      {"a missing label ends the batch", "@echo off\nexitwith 1\ngoto nowhere\necho wrong\n",
       "exitwith 1\nLabel not found\n", 1},
      {"malformed if", "@echo off\nif errorlevel x echo a\nif exist\nif errorlevel 1\nif foo==foo echo b\necho end\n",
       "Syntax error\nSyntax error\nSyntax error\nSyntax error\nend\n", 0},
  };
  for (const Case& c : cases) {
    // A new folder for each row keeps files made by one batch from changing the next.
    BatchFolder folder;
    AddStandIns(folder);
    // The directory sub stands beside SUB.BAT, so "call sub" has to find the batch and not the
    // directory.
    mkdir(folder.File("sub").c_str(), 0755);
    // The name is lower case on disk while the rows ask for SUB\DATA.txt and C:sub\data.TXT, which
    // tests case, backslash and drive letter together.
    WriteFile(folder.File("sub/data.txt"), "");
    WriteFile(folder.File("notes.txt"), "");
    // The 2 left here outlives the return to the caller and becomes that row's exit code, as no
    // later program changes it.
    WriteFile(folder.File("SUB.BAT"), "@echo off\r\necho in sub\r\nexitwith 2\r\n");
    // There is no "echo off" here, yet no prompt is expected: the echo state belongs to the
    // interpreter, not to one batch, and the caller has turned it off.
    WriteFile(folder.File("OTHER.BAT"), "echo in other\r\n");
    // The unknown name ends the caller too, so neither exitwith 1 nor the caller's "echo wrong"
    // may run and the code is 127.
    WriteFile(folder.File("BROKEN.BAT"), "@echo off\r\nmissing\r\nexitwith 1\r\n");
    // Found and executable, but its interpreter is not there: the exec fails in the child.
    WriteFile(folder.Bin() + "/noshell", "#!/nonexistent/sh\n");
    chmod((folder.Bin() + "/noshell").c_str(), 0755);
    ChildResult result = folder.RunBatch("T.BAT", c.batch);
    EXPECT_EQ(ReplaceAll(result.output, folder.Path(), "DIR"), c.output) << c.name;
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
  }
}

// Starts the program with its own argument list, to cover /C in either case, a file without it,
// and no arguments at all.
TEST(Interpreter, CommandLine) {
  BatchFolder folder;
  AddStandIns(folder);
  WriteFile(folder.File("$.BAT"), "@echo off\r\nexitwith 9\r\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string output;
    int exitCode;
  };
  // The quotes in the third row are part of the argument that reaches dosbatch; its own splitting
  // removes them and keeps "b c" as one argument.
  const Case cases[] = {
      {{"/C", "$.bat"}, "exitwith 9\n", 9},
      {{"$.BAT"}, "exitwith 9\n", 9},
      {{"/c", "args", "a", "\"b c\""}, "[a][b c]\n", 0},
      {{"/C", "missing.bat"}, "Bad command or file name: missing.bat\n", 127},
      {{}, "Usage: dosbatch [/C] FILE\n", 1},
  };
  for (const Case& c : cases) {
    ProgramRun run;
    run.arguments = {DosbatchPath()};
    run.arguments.insert(run.arguments.end(), c.arguments.begin(), c.arguments.end());
    run.dir = folder.Path();
    run.environment["PATH"] = folder.Bin() + ":/usr/bin:/bin";
    ChildResult result = RunProgram(run);
    // These rows have no name, so the expected output labels a failure.
    EXPECT_EQ(result.output, c.output) << c.output;
    EXPECT_EQ(result.exitCode, c.exitCode) << c.output;
  }
}

// The batch calls itself until 100 frames are open, the value of MaxNesting; the next CALL is
// refused with a message and the batches go on after it.
TEST(Interpreter, CallsNestOnlySoDeep) {
  BatchFolder folder;
  ChildResult result = folder.RunBatch("SELF.BAT", "@echo off\ncall self\necho x\n");
  // A refused CALL counts as neither a missing program nor a program's failure, and no program
  // ran, so the level is still 0.
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.output.find("Batch files nested too deeply\n"), std::string::npos);
  // Each of the 100 open batches then prints "x" and a line end, 200 bytes in all. Together with
  // the check above, the size shows that the message came just once.
  EXPECT_EQ(result.output.size(), std::string("Batch files nested too deeply\n").size() + 100 * 2);
}
