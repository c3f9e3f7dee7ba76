// Tests of the render options: defaults, each option letter's effect, the own options and their errors.
#include "render/renderoptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testsupport/testsupport.h"

// Scanning an empty argument list leaves the settings at their defaults. The later cases lean on
// these values: an option letter given without a value often restores one, as -B brings the buffer
// size back to 4 and -Q the quality to 9, so a changed default must be changed in those cases too.
TEST(RenderOptions, Defaults) {
  RenderOptions o = ScanArguments({});
  EXPECT_EQ(o.displayOn, 0);
  // The display type and palette are characters, not numbers, and hold their defaults even while
  // the display is off, so +D alone can turn it on with '0' and '3'.
  EXPECT_EQ(o.displayType, '0');
  EXPECT_EQ(o.displayPalette, '3');
  // The flags are unsigned and are added as int, so the sum is 0 only when each of them is 0.
  EXPECT_EQ(o.verbose + o.pauseAtEnd + o.allowAbort + o.continueTrace + o.antialias, 0);
  EXPECT_EQ(o.fileOutput, 1);
  EXPECT_EQ(o.fileType, 'T');
  EXPECT_EQ(o.quality, 9);
  EXPECT_EQ(o.aaThreshold, 0.3);
  EXPECT_EQ(o.bufferSize, 4);
  EXPECT_EQ(o.jitter, 1);
  EXPECT_EQ(o.jitterScale, 1.0);
  EXPECT_EQ(o.clockValue, 0.0);
  EXPECT_EQ(o.boundingSlabs, 1);
  EXPECT_EQ(o.boundingThreshold, 25);
  EXPECT_EQ(o.maxSymbols, 1000);
  EXPECT_EQ(o.languageVersion, 2.0);
  EXPECT_EQ(o.aaDepth, 3);
  EXPECT_EQ(o.width, 100);
  EXPECT_EQ(o.height, 100);
  // Rows and columns count from 1 and the end is included, so 1 to 100 covers the whole default
  // image of 100 by 100.
  EXPECT_EQ(o.startRow, 1);
  EXPECT_EQ(o.endRow, 100);
  EXPECT_EQ(o.startColumn, 1);
  EXPECT_EQ(o.endColumn, 100);
  EXPECT_STREQ(o.inputFile, "OBJECT.POV");
  EXPECT_STREQ(o.outputFile, "DATA.TGA");
  EXPECT_EQ(o.libraryPathCount, 0);
  EXPECT_EQ(o.vistaBuffer + o.lightBuffer + o.splitFinite + o.splitAll + o.boundQuadrics + o.preview, 0);
}

// Each case is scanned from the defaults, not from what the case before it left: +EC50 expects
// endRow 100 although the case before it set 50. Within a case the arguments act from left to
// right, so their order is part of what is tested.
TEST(RenderOptions, PovRayLetters) {
  using Check = std::function<void(const RenderOptions&)>;
  struct Case {
    std::vector<std::string> arguments;
    // The table's lambdas take auto&, which becomes a const reference here: a check can read the
    // settings but not change them.
    Check check;
  };
  // Pairs of arguments show what a second option keeps. After +A0.7, -A0.5 turns antialiasing off
  // and leaves the threshold at 0.7; after +D14, +D2 replaces the type and keeps palette '4'. A
  // new height resets the rows, so +SR10 +ER20 +H240 ends with 1 to 240, while +SR10 after +H240
  // stays. The symbol limit does not go below 1000: 500 leaves it there, 2000 raises it. Integers
  // wrap at 16 bits: 70000 - 65536 = 4464. A real number stops at the first character that does
  // not fit, so 2E reads as 2 and 0x10 as 0.
  const Case cases[] = {
      {{"+A"}, [](auto& o) { EXPECT_EQ(o.antialias, 1); EXPECT_EQ(o.aaThreshold, 0.3); }},
      {{"+A0.7", "-A0.5"}, [](auto& o) { EXPECT_EQ(o.antialias, 0); EXPECT_EQ(o.aaThreshold, 0.7); }},
      {{"+B8"}, [](auto& o) { EXPECT_EQ(o.bufferSize, 8); }},
      {{"+B8", "-B"}, [](auto& o) { EXPECT_EQ(o.bufferSize, 4); }},
      {{"+C5"}, [](auto& o) { EXPECT_EQ(o.continueTrace, 1); }},
      {{"+D"}, [](auto& o) { EXPECT_EQ(o.displayOn, 1); EXPECT_EQ(o.displayType, '0'); EXPECT_EQ(o.displayPalette, '3'); }},
      {{"+Dgh"}, [](auto& o) { EXPECT_EQ(o.displayType, 'G'); EXPECT_EQ(o.displayPalette, 'H'); }},
      {{"+D14", "+D2"}, [](auto& o) { EXPECT_EQ(o.displayType, '2'); EXPECT_EQ(o.displayPalette, '4'); }},
      {{"+D14", "-D"}, [](auto& o) { EXPECT_EQ(o.displayOn, 0); EXPECT_EQ(o.displayType, '1'); }},
      {{"+E50"}, [](auto& o) { EXPECT_EQ(o.endRow, 50); EXPECT_EQ(o.endColumn, 100); }},
      {{"-ER50"}, [](auto& o) { EXPECT_EQ(o.endRow, 50); }},
      {{"+EC50"}, [](auto& o) { EXPECT_EQ(o.endColumn, 50); EXPECT_EQ(o.endRow, 100); }},
      {{"+EX", "+E"}, [](auto& o) { EXPECT_EQ(o.endRow, 100); EXPECT_EQ(o.endColumn, 100); }},
      {{"+S7", "+SC8"}, [](auto& o) { EXPECT_EQ(o.startRow, 7); EXPECT_EQ(o.startColumn, 8); }},
      {{"+SR-3"}, [](auto& o) { EXPECT_EQ(o.startRow, -3); }},
      {{"+FD"}, [](auto& o) { EXPECT_EQ(o.fileType, 'D'); EXPECT_STREQ(o.outputFile, "DATA.DIS"); }},
      {{"+Omydata.tga", "+FD"}, [](auto& o) { EXPECT_STREQ(o.outputFile, "DATA.DIS"); }},
      {{"+Oscene.tga", "+FD"}, [](auto& o) { EXPECT_EQ(o.fileType, 'D'); EXPECT_STREQ(o.outputFile, "SCENE.TGA"); }},
      {{"+FR"}, [](auto& o) { EXPECT_STREQ(o.outputFile, "DATA"); }},
      {{"+FR", "+F"}, [](auto& o) { EXPECT_EQ(o.fileType, 'T'); EXPECT_STREQ(o.outputFile, "DATA.TGA"); }},
      {{"+FX"}, [](auto& o) { EXPECT_EQ(o.fileType, 'X'); EXPECT_STREQ(o.outputFile, "DATA.TGA"); }},
      // POV-Ray 3.7's types give the default name their extension; a name of the user's own stays.
      {{"+FN16"}, [](auto& o) { EXPECT_EQ(o.fileType, 'N'); EXPECT_STREQ(o.outputFile, "DATA.PNG"); }},
      {{"+FJ", "+FE"}, [](auto& o) { EXPECT_STREQ(o.outputFile, "DATA.EXR"); }},
      {{"+FN", "+FT"}, [](auto& o) { EXPECT_STREQ(o.outputFile, "DATA.TGA"); }},
      {{"+Oball", "+FN"}, [](auto& o) { EXPECT_STREQ(o.outputFile, "BALL"); }},
      {{"-FD"}, [](auto& o) { EXPECT_EQ(o.fileOutput, 0); EXPECT_EQ(o.fileType, 'T'); }},
      {{"+SR10", "+ER20", "+H240"}, [](auto& o) { EXPECT_EQ(o.height, 240); EXPECT_EQ(o.startRow, 1); EXPECT_EQ(o.endRow, 240); }},
      {{"+H240", "+SR10"}, [](auto& o) { EXPECT_EQ(o.startRow, 10); EXPECT_EQ(o.endRow, 240); }},
      {{"+SC10", "+W320"}, [](auto& o) { EXPECT_EQ(o.width, 320); EXPECT_EQ(o.startColumn, 1); EXPECT_EQ(o.endColumn, 320); }},
      {{"+W320", "+SC10"}, [](auto& o) { EXPECT_EQ(o.startColumn, 10); }},
      {{"-W"}, [](auto& o) { EXPECT_EQ(o.width, 100); EXPECT_EQ(o.endColumn, 100); }},
      {{"+W 320"}, [](auto& o) { EXPECT_EQ(o.width, 320); }},   // leading blanks
      {{"+Wabc"}, [](auto& o) { EXPECT_EQ(o.width, 0); }},      // no digits
      {{"+W70000"}, [](auto& o) { EXPECT_EQ(o.width, 4464); }}, // 16 bits
      {{"+Iscene.pov"}, [](auto& o) { EXPECT_STREQ(o.inputFile, "SCENE.POV"); }},
      {{"-I", "dir\\scene.pov"}, [](auto& o) { EXPECT_STREQ(o.inputFile, "DIR\\SCENE.POV"); }},
      {{"+I"}, [](auto& o) { EXPECT_STREQ(o.inputFile, "OBJECT.POV"); }},
      {{"+J0.5", "-J2"}, [](auto& o) { EXPECT_EQ(o.jitter, 0); EXPECT_EQ(o.jitterScale, 0.5); }},
      {{"-J", "+J"}, [](auto& o) { EXPECT_EQ(o.jitter, 1); EXPECT_EQ(o.jitterScale, 1.0); }},
      {{"+K1.5e1"}, [](auto& o) { EXPECT_EQ(o.clockValue, 15.0); }},
      {{"+K-.25x"}, [](auto& o) { EXPECT_EQ(o.clockValue, -0.25); }},
      {{"+Kinf"}, [](auto& o) { EXPECT_EQ(o.clockValue, 0.0); }},
      {{"+K0x10"}, [](auto& o) { EXPECT_EQ(o.clockValue, 0.0); }},
      {{"+K2E"}, [](auto& o) { EXPECT_EQ(o.clockValue, 2.0); }},
      {{"+K3", "-K"}, [](auto& o) { EXPECT_EQ(o.clockValue, 0.0); }},
      {{"+MS500"}, [](auto& o) { EXPECT_EQ(o.maxSymbols, 1000); }},
      {{"-MS2000"}, [](auto& o) { EXPECT_EQ(o.maxSymbols, 2000); }},
      {{"-MS2000", "+MS"}, [](auto& o) { EXPECT_EQ(o.maxSymbols, 1000); }},
      {{"-MB", "+MB"}, [](auto& o) { EXPECT_EQ(o.boundingSlabs, 1); EXPECT_EQ(o.boundingThreshold, 25); }},
      {{"+MB10", "-MB40"}, [](auto& o) { EXPECT_EQ(o.boundingSlabs, 0); EXPECT_EQ(o.boundingThreshold, 10); }},
      {{"+MV3.1"}, [](auto& o) { EXPECT_EQ(o.languageVersion, 3.1); }},
      {{"+MV3.1", "-MV"}, [](auto& o) { EXPECT_EQ(o.languageVersion, 2.0); }},
      {{"+MX5", "+M"}, [](auto& o) { EXPECT_EQ(o.maxSymbols, 1000); EXPECT_EQ(o.boundingSlabs, 1); }},
      {{"+Oout.tga"}, [](auto& o) { EXPECT_STREQ(o.outputFile, "OUT.TGA"); }},
      {{"+P", "-V", "+V", "+X"}, [](auto& o) { EXPECT_EQ(o.pauseAtEnd, 1); EXPECT_EQ(o.verbose, 1); EXPECT_EQ(o.allowAbort, 1); }},
      {{"+P", "-P", "+X", "-X"}, [](auto& o) { EXPECT_EQ(o.pauseAtEnd, 0); EXPECT_EQ(o.allowAbort, 0); }},
      {{"+Q5", "+R4"}, [](auto& o) { EXPECT_EQ(o.quality, 5); EXPECT_EQ(o.aaDepth, 4); }},
      {{"+Q5", "-Q", "+R4", "-R"}, [](auto& o) { EXPECT_EQ(o.quality, 9); EXPECT_EQ(o.aaDepth, 3); }},
      {{"-UVB", "+ulbx"}, [](auto& o) { EXPECT_EQ(o.vistaBuffer, 1); EXPECT_EQ(o.lightBuffer, 1); EXPECT_EQ(o.splitAll, 0); }},
      {{"+USF", "+USI", "+UBQ", "+UPV"},
       [](auto& o) { EXPECT_EQ(o.splitFinite + o.splitAll + o.boundQuadrics + o.preview, 4); EXPECT_EQ(o.vistaBuffer, 0); }},
      {{"+UV", "+UXY", "+U"},
       [](auto& o) { EXPECT_EQ(o.vistaBuffer + o.lightBuffer + o.splitFinite + o.splitAll + o.boundQuadrics + o.preview, 0); }},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& argument : c.arguments) joined += argument + " ";
    // Adds the case's arguments to the message of a check that fails inside the lambda, until this
    // pass of the loop ends.
    SCOPED_TRACE(joined);
    c.check(ScanArguments(c.arguments));
  }
}

// libraryPaths has room for ten entries. Eleven are given, LIB0 to LIB10, and the last is dropped
// without ending the program.
TEST(RenderOptions, LibraryPathsKeepTheFirstTen) {
  std::vector<std::string> arguments;
  for (int i = 0; i < 11; ++i) arguments.push_back("+Llib" + std::to_string(i));
  // Placed between LIB2 and LIB3: if it took a slot, LIB3 would move to index 4 and the comparison
  // below would fail.
  arguments.insert(arguments.begin() + 3, "+L");  // no value: nothing
  RenderOptions o = ScanArguments(arguments);
  // Stops the test here on a wrong count, since the loop below reads ten entries.
  ASSERT_EQ(o.libraryPathCount, 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(std::string(o.libraryPaths[i]), "LIB" + std::to_string(i));
}

// Options after a slash write the global settings rather than the returned record, so the result
// of the scan is not used. Their values keep their case, unlike those of + and -, which arrive in
// capitals.
TEST(RenderOptions, OwnOptionsWriteTheDriverSettings) {
  ScanArguments({"/Vx=1", "/V", "/Nc:\\Pov\\", "/Ivars.in", "/Oout.var", "/Lx>5"});
  // A /V without a value still adds an entry, an empty one, in its place in the order.
  EXPECT_EQ(declarations, (std::vector<std::string>{"x=1", ""}));
  EXPECT_EQ(povrayLocation, "c:\\Pov\\");
  EXPECT_EQ(inputVariableFile, "vars.in");
  EXPECT_EQ(outputVariableFile, "out.var");
  EXPECT_EQ(loopCondition, "(x>5)");
  EXPECT_EQ(printVariables, 0);

  struct Case {
    std::vector<std::string> arguments;
    const char* condition;
  };
  // A text that already starts and ends with a parenthesis stays as written, even (a)+(b), where
  // the two are not a pair; x becomes (x). A later /L replaces an earlier one, and without a text
  // it gives a condition that is never true.
  const Case conditions[] = {
      {{"/L(x>5)"}, "(x>5)"},
      {{"/L(a)+(b)"}, "(a)+(b)"},
      {{"/Lx"}, "(x)"},
      {{"/Lx", "/L"}, "(1==0)"},
  };
  for (const Case& c : conditions) {
    ScanArguments(c.arguments);
    EXPECT_EQ(loopCondition, c.condition) << c.arguments[0];
  }

  // The second /N has no value and so clears the location set by the first. The last word is
  // neither an option nor the name of a scene or INI file, and the scan passes over it.
  ScanArguments({"/Nx", "/N", "/P", "ignored"});
  EXPECT_EQ(povrayLocation, "");
  EXPECT_EQ(printVariables, 1);
}

// A refused option ends the process with exit code 1, so each scan runs in a child process to keep
// the test program alive.
TEST(RenderOptions, RefusedOptionsEndTheProgram) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // One character too many: a path field has 260 bytes, and the closing null leaves 259 for the
  // text.
  const std::string tooLong(260, 'x');
  // Messages show the letter in capitals with the switch character as given, so -t is reported as
  // -T. A value may come from the next argument, as for -I, and has the same length limit there;
  // but /O followed by -A still counts as having no name, because another option is not taken as
  // its value.
  const Case cases[] = {
      {{"+W320", "+Z"}, "Unknown PovRay option : +Z"},
      {{"-t"}, "Unknown PovRay option : -T"},
      {{"+N"}, "Unknown PovRay option : +N"},
      {{"+?"}, "Unknown PovRay option : +?"},
      {{"/Q"}, "Unknown Kalvane option : /Q"},
      {{"/X"}, "Unknown Kalvane option : /X"},
      {{"/t"}, "Unknown Kalvane option : /T"},
      {{"/I"}, "PARAM /I: must have a string name"},
      {{"/O", "-A"}, "PARAM /O: must have a string name"},
      {{"+O" + tooLong}, "Value of option +O is too long (more than 259 characters)"},
      {{"-I", tooLong}, "Value of option -I is too long (more than 259 characters)"},
      {{"+L" + tooLong}, "Value of option +L is too long (more than 259 characters)"},
  };
  for (const Case& c : cases) {
    ChildResult result = RunInChild([&] { ScanArguments(c.arguments); });
    EXPECT_EQ(result.exitCode, 1) << c.message;
    // The whole output is compared, so the child may print nothing besides the message and its
    // blank lines.
    EXPECT_EQ(result.output, "\n\n" + c.message + "\n\n");
  }
  // 259 characters still fit.
  EXPECT_EQ(std::string(ScanArguments({"+O" + tooLong.substr(1)}).outputFile), std::string(259, 'X'));
}
