// Tests of the predefined render variables: creation from the settings and reading back into them.
#include "render/renderoptions.h"
#include "render/rendervariables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "testsupport/testsupport.h"
#include "vars/variablelist.h"

// Plays one pass of a scene: CreateRenderVariables copies the settings into variables, Set changes
// some as a scene would, and ReadBackRenderVariables converts them back into the settings that are
// then checked. The variable list, renderOptions and the values beside it are global, so SetUp
// restores them before each test, and table tests call it again for each row. Creation must come
// before Set, which expects the variable to exist.
class RenderVariables : public ::testing::Test {
 protected:
  void SetUp() override {
    theVariables.Reset();
    // A new record clears what SetDefaults doesn't touch, such as the library paths; SetDefaults
    // must follow, since zero isn't the default for width or quality.
    renderOptions = RenderOptions{};
    renderOptions.SetDefaults();
    printVariables = 0;
    breakLoop = 0;
    loopValue = 0;
  }
  static void Set(const char* name, double value) { theVariables.FindVariable(name)->SetValue(value); }
};

TEST_F(RenderVariables, CreatedInOrderFromTheSettings) {
  renderOptions.quality = 5;
  renderOptions.antialias = 1;
  renderOptions.width = 320;
  renderOptions.preview = 1;
  printVariables = 1;
  CreateRenderVariables();
  std::vector<std::string> names;
  std::string values;
  for (const auto& variable : theVariables) {
    names.push_back(variable->GetName());
    values += FormatNumber(variable->GetValue()) + " ";
  }
  // Pi, Ln10 and R2D2 are in the list after Reset; _loop comes next, then the bindings table in
  // its own order.
  const std::vector<std::string> expected = {
      "Pi", "Ln10", "R2D2", "_loop", "_quality", "_aliasing", "_tolerance", "_rays", "_jitter", "_scale", "clock",
      "_symbol", "_width", "_height", "_start_r", "_end_r", "_start_c", "_end_c", "_name", "_ext",
      "_ftp_vista_buffer", "_ftp_light_buffer", "_ftp_split_finite", "_ftp_split_all", "_ftp_bound_quadrics",
      "_ftp_preview", "_print", "_break"};
  EXPECT_EQ(names, expected);
  // Starts at _loop, 0, and _quality, 5, which leaves out the digits of the constants. _name and
  // _ext have no setting and start at -1. The end column is still 100 beside a width of 320,
  // because the width was assigned directly and not through +W.
  EXPECT_EQ(values.substr(values.find("0 5 ")),
            "0 5 1 0.3 3 1 1 0 1000 320 100 1 100 1 100 -1 -1 0 0 0 0 0 1 1 0 ");
}

// _loop is the one variable looked up before it is added, so a value already there survives: 7
// comes back.
TEST_F(RenderVariables, LoopIsCreatedOnlyWhenAbsent) {
  theVariables.AddVariable("_loop", 7.0);
  CreateRenderVariables();
  size_t loops = 0;
  for (const auto& variable : theVariables) loops += variable->GetName() == "_loop";
  EXPECT_EQ(loops, 1u);
  ReadBackRenderVariables();
  EXPECT_EQ(loopValue, 7);
}

TEST_F(RenderVariables, UnchangedVariablesLeaveTheSettings) {
  renderOptions.aaThreshold = 0.125;
  renderOptions.startColumn = 10;
  CreateRenderVariables();
  ReadBackRenderVariables();
  EXPECT_EQ(renderOptions.aaThreshold, 0.125);
  EXPECT_EQ(renderOptions.startColumn, 10);
  EXPECT_EQ(renderOptions.quality, 9);
  EXPECT_EQ(renderOptions.jitter, 1);
  EXPECT_STREQ(renderOptions.outputFile, "DATA.TGA");
  EXPECT_EQ(printVariables + breakLoop + loopValue, 0);
}

TEST_F(RenderVariables, IntegersAndFlagsAreTruncated) {
  struct Case {
    const char* name;
    int (*setting)();
    std::vector<std::pair<double, int>> values;  // value of the variable, setting read back
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Conversion drops the fraction, then wraps at 16 bits: 70000 - 65536 = 4464, and -65537 + 65536
  // = -1. Infinity, NaN and 1e300 give 0. Flags are converted before the test for non-zero, so 0.5
  // and 65536 turn a flag off while -1 turns it on.
  const Case cases[] = {
      {"_quality", [] { return int{renderOptions.quality}; }, {{5.9, 5}, {-5.9, -5}, {0.999, 0}}},
      {"_width", [] { return int{renderOptions.width}; },
       {{70000, 4464}, {32768, -32768}, {-65537, -1}, {1e300, 0}, {inf, 0}, {-inf, 0}, {std::nan(""), 0}}},
      {"_aliasing", [] { return int{renderOptions.antialias}; }, {{0.5, 0}, {-1, 1}, {2, 1}, {65536, 0}, {inf, 0}}},
      {"_print", [] { return int{printVariables}; }, {{1, 1}, {0.2, 0}}},
      {"_break", [] { return int{breakLoop}; }, {{-3, 1}, {0.9, 0}}},
      {"_loop", [] { return int{loopValue}; }, {{3.7, 3}, {-2.5, -2}}},
  };
  for (const Case& c : cases) {
    for (const auto& [value, setting] : c.values) {
      // Without a new start, the variables of the previous row would still be in the list and
      // _loop would keep its old value.
      SetUp();
      CreateRenderVariables();
      Set(c.name, value);
      ReadBackRenderVariables();
      EXPECT_EQ(c.setting(), setting) << c.name << " = " << value;
    }
  }
}

TEST_F(RenderVariables, EachVariableReachesItsSetting) {
  CreateRenderVariables();
  Set("_tolerance", 0.25);
  Set("_rays", 4);
  Set("_jitter", 0);
  Set("_scale", 0.5);
  Set("clock", 2.5);
  Set("_symbol", 500);  // no lower bound here
  Set("_width", 320);   // the column range stays
  Set("_height", 240);
  Set("_start_r", 2);
  Set("_end_r", 3);
  Set("_start_c", 4);
  Set("_end_c", 5);
  for (const char* flag : {"_ftp_vista_buffer", "_ftp_light_buffer", "_ftp_split_finite", "_ftp_split_all",
                           "_ftp_bound_quadrics", "_ftp_preview"}) {
    Set(flag, 1);
  }
  ReadBackRenderVariables();
  const RenderOptions& o = renderOptions;
  EXPECT_EQ(o.aaThreshold, 0.25);
  EXPECT_EQ(o.aaDepth, 4);
  EXPECT_EQ(o.jitter, 0);
  EXPECT_EQ(o.jitterScale, 0.5);
  EXPECT_EQ(o.clockValue, 2.5);
  EXPECT_EQ(o.maxSymbols, 500);
  EXPECT_EQ(o.width, 320);
  EXPECT_EQ(o.height, 240);
  EXPECT_EQ(std::vector<int>({o.startRow, o.endRow, o.startColumn, o.endColumn}), std::vector<int>({2, 3, 4, 5}));
  EXPECT_EQ(o.vistaBuffer + o.lightBuffer + o.splitFinite + o.splitAll + o.boundQuadrics + o.preview, 6);
}

TEST_F(RenderVariables, KilledVariableLeavesItsSetting) {
  renderOptions.quality = 4;
  CreateRenderVariables();
  theVariables.KillVariable("_quality");
  // Without _name its number counts as -1, so only the extension changes below.
  theVariables.KillVariable("_name");
  theVariables.AddVariable("_quality", 8.0);  // a later one of the same name is found instead
  Set("_ext", 1);
  ReadBackRenderVariables();
  EXPECT_EQ(renderOptions.quality, 8);
  EXPECT_STREQ(renderOptions.outputFile, "DATA.001");

  SetUp();
  renderOptions.quality = 4;
  CreateRenderVariables();
  theVariables.KillVariable("_quality");
  ReadBackRenderVariables();
  EXPECT_EQ(renderOptions.quality, 4);
}

TEST_F(RenderVariables, NameAndExtNumberTheOutputFile) {
  struct Case {
    const char* outputFile;
    double name;
    double ext;
    const char* result;
  };
  // The name number is appended to the base name, and the ext number replaces the extension or
  // adds one; a negative number leaves its part alone. %03d pads to three digits but doesn't cut,
  // so 1000 keeps all four. The dot in IMG.V2 belongs to a directory and isn't taken for an
  // extension.
  const Case cases[] = {
      {"DATA.TGA", 5, -1, "DATA005.TGA"},
      {"DATA.TGA", -1, 5, "DATA.005"},
      {"DATA.TGA", 5, 5, "DATA005.005"},
      {"DATA.TGA", -1, -1, "DATA.TGA"},
      {"DATA.TGA", 1000, 0, "DATA1000.000"},
      {"DATA.TGA", 5.9, -0.5, "DATA005.000"},  // -0.5 truncates to 0
      {"DATA", -1, 12, "DATA.012"},
      {"OBJECTS.TGA", 5, -1, "OBJECTS005.TGA"},
      {"C:\\IMG.V2\\OUT.TGA", 7, 8, "C:\\IMG.V2\\OUT007.008"},
      {"renders/out", 1, -1, "renders/out001"},
      {"DATA005.TGA", 6, 6, "DATA005006.006"},  // the next pass numbers the numbered name again
  };
  for (const Case& c : cases) {
    SetUp();
    std::strcpy(renderOptions.outputFile, c.outputFile);
    CreateRenderVariables();
    Set("_name", c.name);
    Set("_ext", c.ext);
    ReadBackRenderVariables();
    EXPECT_STREQ(renderOptions.outputFile, c.result) << c.outputFile << " " << c.name << " " << c.ext;
  }
}

TEST_F(RenderVariables, NumberedNameMustStillFit) {
  // 256 characters, three digits and the closing zero fill the 260 bytes exactly.
  std::string name(256, 'A');
  std::strcpy(renderOptions.outputFile, name.c_str());
  CreateRenderVariables();
  Set("_name", 123);  // 259 characters fit
  ReadBackRenderVariables();
  EXPECT_EQ(std::string(renderOptions.outputFile), name + "123");

  // The child goes on from the 259-character name, so adding 004 makes 262 and ReportError ends it
  // before anything is copied to the field.
  ChildResult result = RunInChild([] {
    Set("_name", 4);
    ReadBackRenderVariables();
  });
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "\n\nOutput file name " + name + "123004 is too long (more than 259 characters)\n\n");
}
