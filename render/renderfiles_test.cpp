// Tests of "$.DEF", "$.BAT", the POV-Ray path they name and the hand-over to the command interpreter.
#include "render/renderfiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

#include "testsupport/testsupport.h"

namespace {

// Checks the two files that WriteRenderFiles leaves in the current folder, and the start of the
// command interpreter on the batch. A test fills a Call, which stands for one set of arguments.
// WriteFiles then runs WriteWithDefaults in a child process inside a temporary folder, because the
// file names are relative and a failure ends the process. The test afterwards reads "$.DEF" or
// "$.BAT" back and compares the text, CR LF included. The hand-over tests call RunBatchFile in a
// child as well, since it does not return.
struct Call {
  std::string programPath = "C:\\UTIL\\KALVANE.EXE";
  std::string location;
  uint8_t loopContinue = 0;
  int16_t loopValue = 0;
  std::string condition;
  std::string variableFile;
  std::function<void(RenderOptions&)> setup;
};

// The setup runs after SetDefaults, so a case names only the settings in which it differs. A null
// setup makes an empty std::function, which the test before the call skips. The loop variable is
// "_loop" for every Call, which is why the expected loop lines end in /V_loop=.
void WriteWithDefaults(const Call& call) {
  RenderOptions options{};
  options.SetDefaults();
  if (call.setup) call.setup(options);
  WriteRenderFiles(call.programPath, call.location, call.loopContinue, "_loop", call.loopValue, call.condition,
                   call.variableFile, options);
}

ChildResult WriteFiles(const TempDir& dir, const Call& call) {
  return RunInChild([&call] { WriteWithDefaults(call); }, dir.Path());
}

// The lines of a file, each ended by CR LF, from a text of lines separated by single blanks.
std::string CrLfLines(const std::string& words) {
  // Splitting at blanks means that a line which holds a blank itself can not be given this way;
  // such lines go through the overload that takes a vector.
  std::istringstream in(words);
  std::string word;
  std::string text;
  while (in >> word) text += word + "\r\n";
  return text;
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// The second line of "$.BAT": the POV-Ray call.
std::string PovrayCall(const std::string& bat) {
  // The search begins behind the first CR LF, which ends "@echo off", and stops before the next
  // one. The text must hold at least that first line end.
  size_t start = bat.find("\r\n") + 2;
  return bat.substr(start, bat.find("\r\n", start) - start);
}

// With antialiasing off there is no J and no R line, and the default buffer size and symbol count
// lie within the limits up to which B and MS are left out. That makes 19 lines, the number that
// DefaultsAreNineteenLines counts.
const char* const DefaultLines =
    "-D -V -P -X +FT -C -Q9 -A -K0.000 +MB25 -MV2.0 -W100 -H100 -SR1 -ER100 -SC1 -EC100 -I$.POV -Odata.tga";

}  // namespace

TEST(OptionFile, EachLineFollowsItsSetting) {
  struct Case {
    const char* name;
    std::function<void(RenderOptions&)> setup;
    const char* lines;
  };
  const Case cases[] = {
      {"defaults", nullptr, DefaultLines},
      {"antialiasing with jitter and depth", [](RenderOptions& o) { o.antialias = 1; },
       "-D -V -P -X +FT -C -Q9 +A0.300 +J1.000 -K0.000 +MB25 -MV2.0 -R3 -W100 -H100 -SR1 -ER100 -SC1 -EC100 "
       "-I$.POV -Odata.tga"},
      {"antialiasing without jitter",
       [](RenderOptions& o) {
         // Antialiasing governs three lines: the threshold after A, and the J and R lines, which
         // appear only with it. Jitter turned off therefore still writes a bare -J here.
         o.antialias = 1;
         o.jitter = 0;
         // The threshold is cut to three decimals, 0.1234 to +A0.123. Only the clock gets more
         // digits when it needs them.
         o.aaThreshold = 0.1234;
         o.aaDepth = 5;
       },
       "-D -V -P -X +FT -C -Q9 +A0.123 -J -K0.000 +MB25 -MV2.0 -R5 -W100 -H100 -SR1 -ER100 -SC1 -EC100 "
       "-I$.POV -Odata.tga"},
      {"buffer above 4 and symbols above 1000",
       [](RenderOptions& o) {
         // The B line comes between A and K, and the MS line between MB and MV; the comparison of
         // the whole file holds them to these places.
         o.bufferSize = 8;
         o.maxSymbols = 2000;
       },
       "-D -V -P -X +FT -C -Q9 -A -B8 -K0.000 +MB25 -MS2000 -MV2.0 -W100 -H100 -SR1 -ER100 -SC1 -EC100 "
       "-I$.POV -Odata.tga"},
      {"buffer of 2 and 1000 symbols are not written",
       [](RenderOptions& o) {
         o.bufferSize = 2;
         // The limit itself: MS is written only above 1000, so exactly 1000 adds no line.
         o.maxSymbols = 1000;
       },
       DefaultLines},
      {"every flag turned", [](RenderOptions& o) {
         o.displayOn = 1;
         o.displayType = 'V';
         // The palette is a character, not a number; it follows the display type directly, which
         // gives +DV1.
         o.displayPalette = '1';
         o.verbose = o.pauseAtEnd = o.allowAbort = o.continueTrace = 1;
         // Without file output the line is a bare -F, with neither type nor depth. In the same way
         // -MB loses its threshold when the slabs are off.
         o.fileOutput = 0;
         o.boundingSlabs = 0;
         // The first minus of -Q-3 is the switch character and the second belongs to the number.
         // The same holds for -K-1.500.
         o.quality = -3;
         o.clockValue = -1.5;
         o.languageVersion = 1.0;
         o.width = 320;
         o.height = 200;
         o.startRow = 10;
         o.endRow = 20;
         o.startColumn = 30;
         o.endColumn = 40;
         std::strcpy(o.outputFile, "OUT\\IMG.TGA");
       },
       "+DV1 +V +P +X -F +C -Q-3 -A -K-1.500 -MB -MV1.0 -W320 -H200 -SR10 -ER20 -SC30 -EC40 -I$.POV "
       "-Oout/img.tga"},
      {"library paths in entry order, empty entries left out",
       [](RenderOptions& o) {
         // Entries 1 and 3 to 8 stay empty and give no line, so a gap does not end the list. The
         // name is written as a Linux name: the drive goes, the backslashes turn and the capitals
         // become small, which gives /pov/inc.
         std::strcpy(o.libraryPaths[0], "C:\\POV\\INC");
         std::strcpy(o.libraryPaths[2], "lib");
         std::strcpy(o.libraryPaths[9], "/usr/share/inc");
       },
       "-D -V -P -X +FT -C -Q9 -A -K0.000 +MB25 -MV2.0 -W100 -H100 -SR1 -ER100 -SC1 -EC100 -I$.POV -Odata.tga "
       "-L/pov/inc -Llib -L/usr/share/inc"},
      {"the six U options",
       [](RenderOptions& o) { o.vistaBuffer = o.lightBuffer = o.splitFinite = o.splitAll = o.boundQuadrics = o.preview = 1; },
       "-D -V -P -X +FT -C -Q9 -A -K0.000 +MB25 -MV2.0 -W100 -H100 -SR1 -ER100 -SC1 -EC100 -I$.POV -Odata.tga "
       "+UVB +ULB +USF +USI +UBQ +UPV"},
      {"one U option", [](RenderOptions& o) { o.splitAll = 1; },
       "-D -V -P -X +FT -C -Q9 -A -K0.000 +MB25 -MV2.0 -W100 -H100 -SR1 -ER100 -SC1 -EC100 -I$.POV -Odata.tga "
       "+USI"},
  };
  for (const Case& c : cases) {
    // A new folder for each case keeps files of an earlier case from changing how a name is
    // spelled, since existing files lend their own spelling.
    TempDir dir;
    Call call;
    call.setup = c.setup;
    ChildResult result = WriteFiles(dir, call);
    EXPECT_EQ(result.exitCode, 0) << c.name << ": " << result.output;
    EXPECT_EQ(ReadFile(dir.File("$.DEF")), CrLfLines(std::string(c.lines))) << c.name;
  }
}

// POV-Ray computes with the clock -K gives it: three decimals as ever where they give the value, else
// the fewest digits that give it back.
TEST(OptionFile, ClockGoesWithTheDigitsThatGiveItsValue) {
  // 0.25 reads back exactly from 0.250, so that text stays. 0.3548 would become 0.355; the digits
  // then grow from one, over 0.4, 0.35 and 0.355, to 0.3548, the first that gives the value back.
  // 1e-5 would become 0.000 and is already exact with one digit. The sum 0.1 + 0.2 needs 17
  // digits, the most that ClockText tries.
  const std::pair<double, const char*> cases[] = {
      {0.25, "-K0.250"}, {-1.5, "-K-1.500"}, {12, "-K12.000"}, {0.3548, "-K0.3548"},
      {0.1 + 0.2, "-K0.30000000000000004"}, {1.0 / 3, "-K0.3333333333333333"}, {1e-5, "-K1e-05"},
  };
  for (const auto& [clock, expected] : cases) {
    TempDir dir;
    Call call;
    call.setup = [clock](RenderOptions& o) { o.clockValue = clock; };
    ASSERT_EQ(WriteFiles(dir, call).exitCode, 0);
    const std::string def = ReadFile(dir.File("$.DEF"));
    // The line ends on both sides make the whole line match, so that a clock with further digits
    // does not pass for a shorter one.
    EXPECT_NE(def.find(std::string("\r\n") + expected + "\r\n"), std::string::npos) << expected << " in\n" << def;
  }
}

// POV-Ray opens the -O and -L names as they stand: they are the Linux names of the files Kalvane would
// open, real folders and files by their own spelling, the rest in lower case.
TEST(OptionFile, OutputAndLibraryNamesAreLinuxNames) {
  struct Case {
    const char* output;
    const char* library;
    const char* lines;  // the -O and -L lines
  };
  const Case cases[] = {
      {"DATA.TGA", "", "-Odata.tga"},
      {"FRAMES/ORB.000", "MYINC", "-Oframes/orb.000 -LMyInc"},
      {"FRAMES\\ORB", "C:\\NOWHERE\\INC", "-Oframes/orb -L/nowhere/inc"},
      {"C:\\IMG\\PIC.TGA", "FRAMES\\SUB", "-O/img/pic.tga -Lframes/sub"},
      {"OLD.TGA", "", "-OOld.tga"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // These three names are what the cases meet on disk: FRAMES finds frames, MYINC finds MyInc
    // and OLD.TGA finds Old.tga. DATA.TGA finds nothing and goes in lower case.
    mkdir(dir.File("frames").c_str(), 0755);
    mkdir(dir.File("MyInc").c_str(), 0755);
    WriteFile(dir.File("Old.tga"), "");
    Call call;
    call.setup = [&c](RenderOptions& o) {
      std::strcpy(o.outputFile, c.output);
      // An empty library leaves the entry empty, and then no -L line is expected.
      std::strcpy(o.libraryPaths[0], c.library);
    };
    ChildResult result = WriteFiles(dir, call);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::string def = ReadFile(dir.File("$.DEF"));
    // Only L, U and 3.7 switch lines can follow -O, and the cases set none of the latter two. The
    // rest of the file is thus exactly the -O and -L lines.
    size_t start = def.find("\r\n-O") + 2;
    EXPECT_EQ(def.substr(start), CrLfLines(std::string(c.lines))) << c.output;
  }
}

TEST(OptionFile, DefaultsAreNineteenLines) {
  TempDir dir;
  WriteFiles(dir, Call());
  std::string def = ReadFile(dir.File("$.DEF"));
  size_t lines = 0;
  // The step of 2 passes the pair just counted; without it the search would find the same one
  // again.
  for (size_t at = 0; (at = def.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, 19u);
}

// The next pass of a loop reads "$.DEF" back as an argument file: what it reads must write the same file.
TEST(OptionFile, ReadsBackAsTheSameSettings) {
  TempDir dir;
  // Both writes and the reading happen in one child, because the second pass has to find the file
  // of the first in the same folder.
  ChildResult result = RunInChild(
      [] {
        Call call;
        call.setup = [](RenderOptions& o) {
          o.antialias = 1;
          o.jitter = 0;
          o.aaThreshold = 0.25;
          o.aaDepth = 4;
          o.verbose = 1;
          o.quality = 5;
          o.bufferSize = 16;
          o.maxSymbols = 3000;
          o.clockValue = 2.5;
          o.boundingThreshold = 10;
          o.width = 64;
          o.height = 48;
          o.endRow = 48;
          o.endColumn = 64;
          std::strcpy(o.outputFile, "FRAME.007");
          std::strcpy(o.libraryPaths[0], "INC");  // values are read upper-cased
          // The blank makes QuotedWord put the name in quotes, so reading back has to take the
          // quotes off again.
          std::strcpy(o.libraryPaths[1], "/MY INC");
          o.preview = 1;
        };
        WriteWithDefaults(call);
        // The second write creates "$.DEF" anew, so the first one is moved aside, both as the
        // input of the scan and for the comparison.
        std::rename("$.DEF", "first.def");
        RenderOptions again{};
        // The scan takes an argument vector like that of main, hence writable arrays, the
        // program's name first, and a count of 2 that leaves out the closing null.
        char program[] = "kalvane";
        char file[] = "first.def";
        char* arguments[] = {program, file, nullptr};
        again.ScanCommandLine(2, arguments);
        // The other arguments reach only "$.BAT"; "$.DEF" depends on the options alone.
        WriteRenderFiles("kalvane", "", 0, "_loop", 0, "", "", again);
      },
      dir.Path());
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(ReadFile(dir.File("$.DEF")), ReadFile(dir.File("first.def")));
}

TEST(BatchFile, NineLinesWithoutALoopAndTheLoopLineWithOne) {
  TempDir dir;
  WriteFiles(dir, Call());
  // ERRORLEVEL n holds for n and above, so the tests must run from high to low. Codes from 75 up
  // go to LEVEL_75, where a loop line would stand; 3 to 74 jump past it to LEVEL_3, and 2 goes to
  // STOP. If the test for 1 came first, it would catch the higher codes too.
  EXPECT_EQ(ReadFile(dir.File("$.BAT")), CrLfLines(std::vector<std::string>{
                                             "@echo off",
                                             "CALL POVRAY.EXE $.DEF",
                                             "if ERRORLEVEL 75 GOTO LEVEL_75",
                                             "if ERRORLEVEL 3 GOTO LEVEL_3",
                                             "if ERRORLEVEL 2 GOTO STOP",
                                             "if ERRORLEVEL 1 C:\\UTIL\\KALVANE.EXE *",
                                             ":LEVEL_75",
                                             ":LEVEL_3",
                                             ":STOP",
                                         }));

  TempDir loopDir;
  Call loop;
  loop.loopContinue = 1;
  // The loop line passes on loopValue + 1, so 3 becomes /V_loop=4.
  loop.loopValue = 3;
  loop.condition = "(_loop>=9)";
  loop.variableFile = "$.VAR";
  // The scene goes into the loop line as given, not as a Linux name. It has to be named there
  // because the -I line of "$.DEF" names $.POV instead.
  loop.setup = [](RenderOptions& o) { std::strcpy(o.inputFile, "SCENE.POV"); };
  WriteFiles(loopDir, loop);
  EXPECT_EQ(ReadFile(loopDir.File("$.BAT")),
            CrLfLines(std::vector<std::string>{
                "@echo off",
                "CALL POVRAY.EXE $.DEF",
                "if ERRORLEVEL 75 GOTO LEVEL_75",
                "if ERRORLEVEL 3 GOTO LEVEL_3",
                "if ERRORLEVEL 2 GOTO STOP",
                "if ERRORLEVEL 1 C:\\UTIL\\KALVANE.EXE *",
                ":LEVEL_75",
                "if ERRORLEVEL 0 C:\\UTIL\\KALVANE.EXE $.DEF -ISCENE.POV /N /L\"(_loop>=9)\" /I$.VAR /O$.VAR "
                "/V_loop=4",
                ":LEVEL_3",
                ":STOP",
            }));
}

TEST(BatchFile, LoopLineCarriesTheLocationAndTheNextPassNumber) {
  TempDir dir;
  Call loop;
  loop.programPath = "kalvane";
  // The location serves twice: joined with POVRAY in the CALL line, and unchanged after /N, so
  // that the next pass is given the same one.
  loop.location = "/opt/pov/";
  loop.loopContinue = 1;
  // A value below zero counts up like others: -1 gives /V_loop=0.
  loop.loopValue = -1;
  loop.condition = "(1==0)";
  loop.variableFile = "state.var";
  WriteFiles(dir, loop);
  std::string bat = ReadFile(dir.File("$.BAT"));
  // No setup is given, so OBJECT.POV is the input file that SetDefaults leaves. The :LEVEL_3 at
  // the end pins the loop line to its place right before that label.
  EXPECT_NE(bat.find("\r\nif ERRORLEVEL 0 kalvane $.DEF -IOBJECT.POV /N/opt/pov/ /L\"(1==0)\" /Istate.var "
                     "/Ostate.var /V_loop=0\r\n:LEVEL_3\r\n"),
            std::string::npos)
      << bat;
}

// A path with blanks, which Linux allows, goes in double quotes, so that the batch takes it as one word.
TEST(BatchFile, PathsWithBlanksAreQuoted) {
  TempDir dir;
  Call loop;
  loop.programPath = "/opt/my tools/kalvane";
  loop.location = "/opt/my pov/";
  loop.loopContinue = 1;
  loop.condition = "(_loop >= 2)";
  loop.variableFile = "my state.var";
  loop.setup = [](RenderOptions& o) { std::strcpy(o.inputFile, "/HOME/ME/MY SCENES/BALL.POV"); };
  WriteFiles(dir, loop);
  std::string bat = ReadFile(dir.File("$.BAT"));
  EXPECT_NE(bat.find("\r\nCALL \"/opt/my pov/POVRAY\" $.DEF\r\n"), std::string::npos) << bat;
  EXPECT_NE(bat.find("\r\nif ERRORLEVEL 1 \"/opt/my tools/kalvane\" *\r\n"), std::string::npos) << bat;
  // The quotes open after the switch letters, as in -I"...", not before them. The condition has
  // quotes of its own from the format, with or without blanks.
  EXPECT_NE(bat.find("\r\nif ERRORLEVEL 0 \"/opt/my tools/kalvane\" $.DEF -I\"/HOME/ME/MY SCENES/BALL.POV\" "
                     "/N\"/opt/my pov/\" /L\"(_loop >= 2)\" /I\"my state.var\" /O\"my state.var\" /V_loop=1\r\n"),
            std::string::npos)
      << bat;
}

TEST(BatchFile, PovrayPathFromTheProgramPathAndTheLocation) {
  struct Case {
    const char* programPath;
    const char* location;
    const char* existing;  // a file made in the current folder first, or null
    const char* call;
  };
  const Case cases[] = {
      {"C:\\UTIL\\KALVANE.EXE", "", nullptr, "CALL POVRAY.EXE $.DEF"},
      {"UTIL\\KALVANE.EXE", "", "util/povray.exe", "CALL UTIL\\POVRAY.EXE $.DEF"},
      {"C:\\UTIL\\KALVANE.EXE", "C:\\POV\\", nullptr, "CALL C:\\POV\\POVRAY.EXE $.DEF"},
      {"C:\\UTIL\\KALVANE.EXE", "MYPOV.BAT", nullptr, "CALL C:\\UTIL\\MYPOV.BAT $.DEF"},
      {"C:\\UTIL\\KALVANE.EXE", "D:", nullptr, "CALL D:\\UTIL\\POVRAY.EXE $.DEF"},
      {"C:\\UTIL\\KALVANE.EXE", "E:\\RAY\\TRACE.COM", nullptr, "CALL E:\\RAY\\TRACE.COM $.DEF"},
      {"C:\\UTIL\\KALVANE.EXE", "POV\\", nullptr, "CALL C:POV\\POVRAY.EXE $.DEF"},
      {"/opt/kalvane/bin/kalvane", "", nullptr, "CALL POVRAY $.DEF"},
      {"bin/kalvane", "", "bin/povray", "CALL bin/POVRAY $.DEF"},
      {"kalvane", "", nullptr, "CALL POVRAY $.DEF"},
      {"/opt/kalvane/bin/kalvane", "/usr/bin/", nullptr, "CALL /usr/bin/POVRAY $.DEF"},
      {"/opt/kalvane/bin/kalvane", "povray", nullptr, "CALL /opt/kalvane/bin/povray $.DEF"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (c.existing != nullptr) {
      std::string path = dir.File(c.existing);
      // The existing files lie one folder deep, so making the parent folder is enough.
      mkdir(path.substr(0, path.rfind('/')).c_str(), 0755);
      WriteFile(path, "");
    }
    Call call;
    call.programPath = c.programPath;
    call.location = c.location;
    WriteFiles(dir, call);
    EXPECT_EQ(PovrayCall(ReadFile(dir.File("$.BAT"))), c.call) << c.programPath << " with " << c.location;
  }
}

TEST(RenderFiles, FailuresToCreateOrWriteAreFatal) {
  struct Case {
    const char* name;
    const char* directory;  // made where a file is to be created
    const char* fullFile;   // a link to /dev/full, where every write fails
    const char* message;
  };
  const Case cases[] = {
      {"batch not created", "$.BAT", nullptr, "\n\nCan not create file $.BAT\n\n"},
      {"options not created", "$.DEF", nullptr, "\n\nCan not create file $.DEF\n\n"},
      {"batch not written", nullptr, "$.BAT", "\n\nCan not write to <$.BAT>\n\n"},
      {"options not written", nullptr, "$.DEF", "\n\nCan not write to <$.DEF>\n\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // A folder that already has the file's name makes the creation fail whatever the user's rights
    // are.
    if (c.directory != nullptr) mkdir(dir.File(c.directory).c_str(), 0755);
    if (c.fullFile != nullptr) {
      // The link can be opened, so the failure comes later, in a written line or in the final
      // flush. Both report the same message.
      ASSERT_EQ(symlink("/dev/full", dir.File(c.fullFile).c_str()), 0);
    }
    ChildResult result = WriteFiles(dir, Call());
    EXPECT_EQ(result.exitCode, 1) << c.name;
    // The exact text also shows that the first failure ends the child, with no second message
    // after it.
    EXPECT_EQ(result.output, c.message) << c.name;
  }

  // "$.DEF" is left alone when "$.BAT" fails; "$.BAT" stays empty when "$.DEF" fails.
  TempDir batchFails;
  mkdir(batchFails.File("$.BAT").c_str(), 0755);
  WriteFile(batchFails.File("$.DEF"), "old");
  WriteFiles(batchFails, Call());
  // The batch is opened first, and its failure ends the program before "$.DEF" is opened, which
  // would have emptied it.
  EXPECT_EQ(ReadFile(batchFails.File("$.DEF")), "old");
  TempDir optionsFail;
  mkdir(optionsFail.File("$.DEF").c_str(), 0755);
  WriteFiles(optionsFail, Call());
  // Both files are opened before a line goes into either, so the batch exists by now but has no
  // content. This check tells an empty file from a missing one.
  EXPECT_TRUE(FileExists(optionsFail.File("$.BAT")));
  EXPECT_EQ(ReadFile(optionsFail.File("$.BAT")), "");
}

TEST(HandOver, ComspecRunsTheBatchInThisFolderAfterTheOutputIsFlushed) {
  TempDir dir;
  std::string interpreter = dir.File("interpreter.sh");
  // The script writes into its current folder, which shows where it was started, and its exit code
  // of 7 is one that the program does not use itself here.
  WriteFile(interpreter, "#!/bin/sh\nprintf '<%s>' \"$@\" > arguments.txt\nexit 7\n");
  chmod(interpreter.c_str(), 0755);
  ChildResult result = RunInChild(
      [&interpreter] {
        setenv("COMSPEC", interpreter.c_str(), 1);
        printf("Done !");  // still in the buffer of a pipe when the hand-over begins
        RunBatchFile("$.BAT");
      },
      dir.Path());
  // The interpreter takes the place of the child process, so its exit code is the child's.
  EXPECT_EQ(result.exitCode, 7);
  // An exec drops what stdio still buffers, so this text arrives only because ShellTo flushes
  // before it.
  EXPECT_EQ(result.output, "Done !");
  // The shell's printf repeats its format for each argument, and "$@" leaves out argument 0, so
  // exactly /C and the batch name show.
  EXPECT_EQ(ReadFile(dir.File("arguments.txt")), "</C><$.BAT>");
}

TEST(HandOver, AnInterpreterThatCannotStartIsFatal) {
  TempDir dir;
  ChildResult result = RunInChild(
      [&dir] {
        // A COMSPEC that is set is the only interpreter tried: when it can not run, there is no
        // fall back to dosbatch.
        setenv("COMSPEC", dir.File("missing").c_str(), 1);
        RunBatchFile("$.BAT");
      },
      dir.Path());
  EXPECT_EQ(result.exitCode, 1);
  // The message gives COMSPEC as it was set, followed by the system's text for the errno that the
  // failed exec left.
  EXPECT_EQ(result.output, "\n\nCan not shell to $.BAT: the command interpreter " + dir.File("missing") +
                               " that COMSPEC names can not be run: No such file or directory\n\n");
}

// Without COMSPEC the batch runs in dosbatch, found beside the running program even when PATH
// does not lead to it.
TEST(HandOver, WithoutComspecDosbatchBesideTheProgramRunsTheBatch) {
  TempDir dir;
  WriteFile(dir.File("$.BAT"), "@echo off\r\nECHO batch ran\r\n");
  ChildResult result = RunInChild(
      [&dir] {
        // The variable may come from the environment of the test run, and it would be preferred to
        // dosbatch.
        unsetenv("COMSPEC");
        // The temporary folder holds no dosbatch, so the search along PATH can not succeed. The
        // running program is the test program here, so a dosbatch has to stand in its folder.
        setenv("PATH", dir.Path().c_str(), 1);
        RunBatchFile("$.BAT");
      },
      dir.Path());
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("batch ran"), std::string::npos) << result.output;
}
