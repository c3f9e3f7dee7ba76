// Tests of variable list files: the written lines, reading them back, hand-written files and failures.
#include "reader/varfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "diagnostics/diagnostics.h"
#include "testsupport/testsupport.h"
#include "vars/variablelist.h"

namespace {

// Every variable as name=value, one per line.
std::string Listing() {
  std::string listing;
  for (const auto& variable : theVariables) {
    listing += variable->GetName() + "=" + FormatNumber(variable->GetValue()) + "\n";
  }
  return listing;
}

TEST(VariableFile, WritesEveryVariableAndReadsItBack) {
  TempDir dir;
  const std::string path = dir.File("vars.var");
  ChildResult result = RunInChild([&] {
    theVariables.Reset();
    theVariables.AddVariable("two", 2);
    theVariables.AddVariable("half", 0.5);
    theVariables.AddVariable("third", 1.0 / 3.0);
    theVariables.AddVariable("neg", -2.25);
    WriteVariableFile(path);
    // Read into a list where the values differ and one variable is missing.
    theVariables.Reset();
    theVariables.AddVariable("half", 7);
    ReadVariableFile(path);
    printf("\n%s", Listing().c_str());
    printf("third exact: %d\n", theVariables.FindVariable("third")->GetValue() == 0.3333333333);
  });
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(ReadFile(path),
            "Pi=3.1415927\r\nLn10=2.302585093\r\nR2D2=0.707106781\r\n"
            "two=2\r\nhalf=0.5\r\nthird=0.3333333333\r\nneg=-2.25\r\n");
  EXPECT_EQ(result.output,
            "\nWriting variable list file: <" + path + ">" +
            "\nReading variable list file: <" + path + ">" +
            "\nPi=3.1415927\nLn10=2.302585093\nR2D2=0.707106781\n"
            "half=0.5\ntwo=2\nthird=0.3333333333\nneg=-2.25\n"
            "third exact: 1\n");
}

TEST(VariableFile, EvaluatesHandWrittenLines) {
  TempDir dir;
  const std::string path = dir.File("hand.var");
  // LF-only and CR LF line ends, a blank line, a directive name, a comment
  // marker and a last line without a line end.
  WriteFile(path, "x = 1+2\ny=x*2\r\n\r\n   \r\n#kill x\r\n// z = 1\r\nlast=(y==6)");
  ChildResult result = RunInChild([&] {
    theVariables.Reset();
    ReadVariableFile(path);
    printf("\n%s", Listing().c_str());
  });
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output, "\nReading variable list file: <" + path + ">" +
                               "\nPi=3.1415927\nLn10=2.302585093\nR2D2=0.707106781\n"
                               "x=3\ny=6\nz=1\nlast=1\n");
}

TEST(VariableFile, FailuresAreFatal) {
  TempDir dir;
  struct Case {
    bool write;
    std::string path;
    std::string output;
  };
  const Case cases[] = {
      {false, dir.File("missing.var"), "\n\nCan not open <" + dir.File("missing.var") + "> for reading\n\n"},
      {true, dir.File("no/such/dir.var"), "\n\nCan not open <" + dir.File("no/such/dir.var") + "> for writing\n\n"},
      {true, "/dev/full", "\nWriting variable list file: </dev/full>\n\nCan not write to </dev/full>\n\n"},
  };
  for (const auto& c : cases) {
    ChildResult result = RunInChild([&] {
      if (c.write) {
        WriteVariableFile(c.path);
      } else {
        ReadVariableFile(c.path);
      }
    });
    EXPECT_EQ(result.exitCode, 1) << c.path;
    EXPECT_EQ(result.output, c.output) << c.path;
  }
}

}  // namespace
