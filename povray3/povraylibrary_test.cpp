// Tests of POV-Ray's include library: the folders configured, and the includes handed on to POV-Ray.
#include "povray3/povraylibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "testsupport/testsupport.h"

namespace {

// Seven lines give three paths. The commented entry drops out because its key is "; Library_Path"
// with the semicolon, the empty value because nothing is left after trimming, and Library_Paths
// because the whole key must match, though in any case.
TEST(PovrayLibrary, LibraryPathsOfAnIniText) {
  EXPECT_EQ(LibraryPathsOfIni("Width = 800\n"
                              "Library_Path=\"/usr/share/povray-3.7\"\r\n"
                              "; Library_Path=/commented\n"
                              "  library_path = /plain/folder ; a comment\n"
                              "LIBRARY_PATH=\"/with ; semicolon\"\n"
                              "Library_Path=\n"
                              "Library_Paths=/other/key\n"),
            (std::vector<std::string>{"/usr/share/povray-3.7", "/plain/folder", "/with ; semicolon"}));
}

// A scene folder with a library folder of its own, lib/, and a folder of the user's include files, mine/.
class Library : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir.File("lib"));
    std::filesystem::create_directory(dir.File("lib/sub"));
    std::filesystem::create_directory(dir.File("mine"));
    // A file of POV-Ray 3 that Kalvane could not read.
    WriteFile(dir.File("lib/colors.inc"), "#ifndef(Colors_Inc_Temp)\n#declare Red = rgb <1, 0, 0>;\n#end\n");
    WriteFile(dir.File("lib/sub/deep.inc"), "#ifndef(Deep)\n#end\n");
    WriteFile(dir.File("lib/stones.inc"), "#ifndef(Stones)\n#end\n");
    // Shares its name with lib/stones.inc but not its text, so "older stones" in the output proves
    // that this copy was read.
    WriteFile(dir.File("mine/stones.inc"), "older stones\n");
    WriteFile(dir.File("mine/own.inc"), "own\n");
  }

  // Writes the scene anew and runs the program on it in the test's folder, so one test can call
  // this repeatedly. A name in environment that ends in "=" is passed as an argument to env and
  // its mapped value is ignored; other names go into the child's environment map.
  ChildResult Run(const std::string& scene, std::vector<std::string> arguments = {},
                  std::map<std::string, std::string> environment = {}) {
    WriteFile(dir.File("scene.pov"), scene);
    ProgramRun run;
    // An environment variable set to the empty text goes through env.
    run.arguments = {"/usr/bin/env"};
    for (const auto& [name, value] : environment) {
      if (name.ends_with("=")) run.arguments.push_back(name);
    }
    // The assignments for env have to stand before the program's path, since env takes the first
    // argument that is not an assignment as the command.
    run.arguments.push_back(KalvanePath());
    run.arguments.push_back("+Iscene.pov");
    run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
    run.dir = dir.Path();
    // The first folder is never created, so the library must drop it and still use the second one.
    run.environment = {{"COMSPEC", "/bin/true"}, {"KALVANE_POVRAY_LIBRARY", dir.File("nowhere") + ":" + dir.File("lib")}};
    for (const auto& [name, value] : environment) {
      // Replaces a default of the same name, which lets a test choose another library
      // configuration.
      if (!name.ends_with("=")) run.environment[name] = value;
    }
    return RunProgram(run);
  }

  std::string ScenePov() { return ReadFile(dir.File("$.POV")); }

  TempDir dir;
};

}  // namespace

// Every include that POV-Ray is to read is written as POV-Ray's include, announced once and not read;
// a file of the user's own is read, also where a file of the same name is in the library.
TEST_F(Library, IncludesOfTheLibraryAreHandedOnAndOthersRead) {
  // The reader finds this file as named, before any library folder counts, so the second case
  // expects its text although lib/colors.inc exists.
  WriteFile(dir.File("colors.inc"), "#declare Red = 1\n");
  struct Case {
    std::string scene;
    std::vector<std::string> arguments;
    std::string scenePov;  // line ends as LF
    std::vector<std::string> announced;
  };
  // A +L folder can itself lie in the library: with "+Llib/sub" the reader finds deep.inc below
  // lib, so it is handed on, although lib/deep.inc does not exist. Where one line names two files,
  // the text of the file that is read comes first, and the rebuilt #include line then keeps only
  // the name handed on.
  const Case cases[] = {
      {"#include \"stones.inc\"\nsphere { 0, 1 }\n#include \"stones.inc\"\n", {},
       "/*SCENE.POV:1*/\t#include \"stones.inc\" \n/*SCENE.POV:2*/\tsphere { 0 , 1 }\n"
       "/*SCENE.POV:3*/\t#include \"stones.inc\" \n",
       {"stones.inc"}},
      {"#include \"colors.inc\"\n", {}, "/*colors.inc:1*/\t#declare Red= 1 \n", {}},
      {"#include \"stones.inc\"\n", {"+L" + std::string("mine")}, "/*stones.inc:1*/\tolder stones \n", {}},
      {"#include \"stones.inc\"\n", {"+L" + std::string("lib")}, "/*SCENE.POV:1*/\t#include \"stones.inc\" \n",
       {"stones.inc"}},
      {"#include \"deep.inc\"\n", {"+Llib/sub"}, "/*SCENE.POV:1*/\t#include \"deep.inc\" \n", {"deep.inc"}},
      {"#include \"sub/deep.inc\"\n", {}, "/*SCENE.POV:1*/\t#include \"sub/deep.inc\" \n", {"sub/deep.inc"}},
      {"#include \"own.inc\" \"stones.inc\"\n", {"+Llib", "+Lmine"},
       "/*own.inc:1*/\town \n/*SCENE.POV:1*/\t#include \"stones.inc\" \n", {"stones.inc"}},
      {"#include \"own.inc\" \"sub/deep.inc\"\n", {"+Lmine"},
       "/*own.inc:1*/\town \n/*SCENE.POV:1*/\t#include \"sub/deep.inc\" \n", {"sub/deep.inc"}},
      {"#include \"own.inc\"\n", {"+Lmine"}, "/*own.inc:1*/\town \n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene + (c.arguments.empty() ? "" : " " + c.arguments.front()));
    ChildResult result = Run(c.scene, c.arguments);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::string pov = ScenePov();
    // The writer ends its lines with CR LF, while the expected texts use LF alone.
    std::erase(pov, '\r');
    EXPECT_EQ(pov, c.scenePov);
    for (const std::string& name : c.announced) {
      std::string line = "\nPOV-Ray includes <" + name + ">";
      size_t at = result.output.find(line);
      EXPECT_NE(at, std::string::npos) << result.output;
      // The search resumes one character behind the first hit, so a second announcement fails the
      // test. If there was no hit, npos + 1 wraps to 0 and the search just repeats.
      EXPECT_EQ(result.output.find(line, at + 1), std::string::npos) << "announced twice: " << result.output;
      EXPECT_EQ(result.output.find("\nParsing " + name), std::string::npos) << result.output;
    }
    if (c.announced.empty()) {
      // An empty list is a check of its own: nothing at all may have been announced.
      EXPECT_EQ(result.output.find("POV-Ray includes"), std::string::npos) << result.output;
    }
  }
}

TEST_F(Library, FatalErrors) {
  struct Case {
    std::string scene;
    std::map<std::string, std::string> environment;
    // Only the end is compared, so whatever the program prints before the message does not matter.
    std::string endOfOutput;
  };
  // In the first case the name is cut at the first comma, and "stones.inc" is recognized as a
  // library file before the range "1,5" is evaluated. In the last case the library has no folders,
  // so the include is left to the reader, which does not find the file without a +L folder.
  const Case cases[] = {
      {"#include \"stones.inc,1,5\"\n", {},
       "SCENE.POV:1 Can not include a line range of POV-Ray's include file <stones.inc>: POV-Ray reads it whole\n\n"},
      {"#include \"nothere.inc\"\n", {}, "SCENE.POV:1 Can not open <nothere.inc> for reading\n\n"},
      // An empty list: no library.
      {"#include \"stones.inc\"\n", {{"KALVANE_POVRAY_LIBRARY=", ""}},
       "SCENE.POV:1 Can not open <stones.inc> for reading\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    ChildResult result = Run(c.scene, {}, c.environment);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.ends_with(c.endOfOutput)) << result.output;
  }
}

// Without the variable, the library is POV-Ray's configuration: the user's own when there is one.
TEST_F(Library, FoldersOfTheUsersConfiguration) {
  // The path has to match what ConfiguredFolders appends to HOME; otherwise the file in /etc would
  // be used and the result would depend on the machine.
  std::filesystem::create_directories(dir.File("home/.povray/3.7"));
  WriteFile(dir.File("home/.povray/3.7/povray.ini"), "Library_Path=\"" + dir.File("lib") + "\"\n");
  // The variable's key has no trailing "=" here, so the empty value replaces Run's default in the
  // environment map instead of going through env as in FatalErrors.
  ChildResult result =
      Run("#include \"stones.inc\"\n", {}, {{"KALVANE_POVRAY_LIBRARY", ""}, {"HOME", dir.File("home")}});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("\nPOV-Ray includes <stones.inc>"), std::string::npos) << result.output;
}
