// Renders through the real POV-Ray: kalvane hands over to dosbatch, whose batch runs povray with "$.DEF".
#include <dirent.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/testsupport.h"

namespace {

// With a shell script, the script runs instead, with kalvane's path as its $0.
ChildResult RunKalvane(const TempDir& dir, std::vector<std::string> arguments, const std::string& script = "") {
  return RunKalvaneWithPovray(dir.Path(), std::move(arguments), script);
}

void CopyExample(const TempDir& dir, const std::string& name) {
  WriteFile(dir.File(name), ReadFile(SourcePath("examples/" + name)));
}

// The names in dir that begin with prefix, whatever their case, sorted.
std::vector<std::string> FilesStartingWith(const TempDir& dir, const std::string& prefix) {
  auto lower = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
  };
  std::vector<std::string> names;
  if (DIR* folder = opendir(dir.Path().c_str())) {
    while (dirent* entry = readdir(folder)) {
      std::string name = entry->d_name;
      if (lower(name).rfind(lower(prefix), 0) == 0) names.push_back(name);
    }
    closedir(folder);
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct Image {
  int width = 0;
  int height = 0;
  std::string pixels;  // 3 bytes a pixel
};

// Reads an uncompressed 24-bit Targa file; a failure is reported and gives an empty image.
Image ReadTarga(const std::string& path) {
  std::string data = ReadFile(path);
  Image image;
  if (data.size() < 18) {
    ADD_FAILURE() << path << ": " << data.size() << " bytes, no Targa header";
    return image;
  }
  auto byte = [&](size_t i) { return static_cast<unsigned char>(data[i]); };
  EXPECT_EQ(byte(2), 2) << path << ": not an uncompressed true-colour Targa file";
  EXPECT_EQ(byte(16), 24) << path << ": not 24 bits a pixel";
  size_t start = 18 + byte(0);
  int width = byte(12) | byte(13) << 8;
  int height = byte(14) | byte(15) << 8;
  size_t size = static_cast<size_t>(width) * height * 3;
  if (data.size() < start + size) {
    ADD_FAILURE() << path << ": " << data.size() << " bytes, too short for " << width << "x" << height;
    return image;
  }
  image.width = width;
  image.height = height;
  image.pixels = data.substr(start, size);
  return image;
}

int DistinctColours(const Image& image) {
  std::set<std::string> colours;
  for (size_t i = 0; i + 3 <= image.pixels.size(); i += 3) colours.insert(image.pixels.substr(i, 3));
  return static_cast<int>(colours.size());
}

// Renders scene in dir at 64x48 through Kalvane, and again by POV-Ray alone with the options of
// "$.DEF" that the pass wrote: the pixels are the same, and neither run raised an error.
void ExpectRendersAsWithoutKalvane(const TempDir& dir, const std::string& scene) {
  ChildResult result = RunKalvane(dir, {"+I" + scene, "+W64", "+H48"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output.find("Math error"), std::string::npos) << result.output;
  ProgramRun alone;
  alone.arguments = {PovrayFolder() + "/povray", "$.DEF", "+I" + scene, "+Oalone.tga"};
  alone.dir = dir.Path();
  alone.environment["HOME"] = dir.Path();
  alone.timeoutSeconds = 120;
  ChildResult reference = RunProgram(alone);
  ASSERT_EQ(reference.exitCode, 0) << reference.output;
  Image withKalvane = ReadTarga(dir.File("data.tga"));
  Image withoutKalvane = ReadTarga(dir.File("alone.tga"));
  EXPECT_EQ(withKalvane.width, 64);
  EXPECT_GE(DistinctColours(withKalvane), 10) << "the image is blank";
  EXPECT_TRUE(withKalvane.pixels == withoutKalvane.pixels) << "the images differ";
}

TEST(Render, ExampleSceneBecomesAnImage) {
  TempDir dir;
  CopyExample(dir, "ring.pov");
  ChildResult result = RunKalvane(dir, {"+Iring.pov", "+W32", "+H24"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  ASSERT_TRUE(FileExists(dir.File("data.tga"))) << result.output;
  Image image = ReadTarga(dir.File("data.tga"));
  EXPECT_EQ(image.width, 32);
  EXPECT_EQ(image.height, 24);
  EXPECT_GE(DistinctColours(image), 10) << "the image is blank";
}

// A shell loop that reads scene names from a pipe runs Kalvane for each: no pass reads the names.
TEST(Render, WhileReadLoopRendersEveryScene) {
  TempDir dir;
  CopyExample(dir, "ring.pov");
  ChildResult result = RunKalvane(dir, {}, "printf 'ring.pov one\\nring.pov two\\nring.pov three\\n' | "
                                         "while read scene image; do \"$0\" \"+I$scene\" \"+O$image\" +W16 +H12; done");
  EXPECT_EQ(result.exitCode, 0) << result.output;
  for (const char* image : {"one.tga", "two.tga", "three.tga"}) {
    EXPECT_EQ(ReadTarga(dir.File(image)).width, 16) << image << "\n" << result.output;
  }
}

TEST(Render, LoopRendersOneFramePerPass) {
  TempDir dir;
  CopyExample(dir, "spin.pov");
  ChildResult result = RunKalvane(dir, {"+Ispin.pov", "+W32", "+H24"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  std::vector<std::string> frames = FilesStartingWith(dir, "DATA.");
  ASSERT_EQ(frames.size(), 3u) << result.output;
  std::set<std::string> contents;
  for (size_t frame = 0; frame < frames.size(); ++frame) {
    EXPECT_EQ(frames[frame].substr(0, 8), "data.00" + std::to_string(frame));
    Image image = ReadTarga(dir.File(frames[frame]));
    EXPECT_EQ(image.width, 32);
    EXPECT_GE(DistinctColours(image), 10) << frames[frame] << " is blank";
    contents.insert(image.pixels);
  }
  EXPECT_EQ(contents.size(), 3u) << "the frames are not all different";
  EXPECT_NE(ReadFile(dir.File("$.VAR")).find("_loop=2"), std::string::npos);
}

// POV-Ray fails on the one frame that a typo reaches: the loop renders the others, then names it and
// ends with 1.
TEST(Render, LoopNamesTheFrameThatFailed) {
  TempDir dir;
  WriteFile(dir.File("typo.pov"),
            "#version 3.7;\n"
            "#loop \"_loop>=4\"\n"
            "#eval _ext = _loop\n"
            "camera { location <0, 0, -5> look_at <0, 0, 0> }\n"
            "light_source { <5, 5, -5> color rgb <1, 1, 1> }\n"
            "#if (_loop == 2)\n"
            "sphere { <0, 0, 0>, 1 pigment { colr rgb <1, 0, 0> } }\n"
            "#else\n"
            "sphere { <0, 0, 0>, 1 pigment { color rgb <1, 0, 0> } }\n"
            "#endif\n");
  ChildResult result = RunKalvane(dir, {"+Itypo.pov", "+W16", "+H12"});
  EXPECT_EQ(result.exitCode, 1) << result.output;
  EXPECT_TRUE(result.output.ends_with("\n1 of 5 frames failed: 2\n")) << result.output;
  EXPECT_EQ(FilesStartingWith(dir, "DATA."),
            (std::vector<std::string>{"data.000.tga", "data.001.tga", "data.003.tga", "data.004.tga"}));
}

// Blanks and UTF-8 in the paths of Kalvane, the scene, its include folder and the image, which Linux
// allows: each pass of a loop, one after the other or side by side, renders its frame where it was told.
// (POV-Ray 3.7 itself opens no name with UTF-8 in it; side by side it is given the frame's own names.)
TEST(Render, PathsWithBlanksAndUtf8RenderEveryPass) {
  TempDir dir;
  const std::string scenes = "my scenes \u00e4\u00df";  // UTF-8, two bytes a letter
  const std::string images[] = {"my images", "my images \u00e4\u00df"};
  for (const std::string& folder : {std::string("my tools"), scenes, scenes + "/inc dir", images[0], images[1]}) {
    ASSERT_EQ(mkdir(dir.File(folder).c_str(), 0755), 0);
  }
  WriteFile(dir.File(scenes + "/inc dir/radius.inc"), "#declare R = 0.5;\n");
  WriteFile(dir.File(scenes + "/ball.pov"),
            "#version 3.7;\n"
            "#loop \"_loop>=1\"\n"
            "#eval _ext = _loop\n"
            "#include \"radius.inc\"\n"
            "camera { location <0, 0, -3> look_at <0, 0, 0> }\n"
            "light_source { <1, 1, -1> color rgb <1, 1, 1> }\n"
            "sphere { <0, 0, 0>, R scale 1+_loop*0.2 pigment { color rgb <1, 1, 1> } }\n");
  const std::string copy = "cp \"$0\" \"$(dirname \"$0\")/dosbatch\" 'my tools/' && './my tools/kalvane' \"$@\"";
  for (int sideBySide = 0; sideBySide < 2; ++sideBySide) {
    SCOPED_TRACE(images[sideBySide]);
    std::vector<std::string> arguments = {dir.File(scenes + "/ball.pov"), "+L" + dir.File(scenes + "/inc dir"),
                                          "+O" + dir.File(images[sideBySide] + "/frame"), "+W16", "+H12"};
    if (sideBySide) arguments.push_back("/J2");
    ChildResult result = RunKalvane(dir, arguments, copy);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    for (const char* frame : {"/frame.000.tga", "/frame.001.tga"}) {
      EXPECT_EQ(ReadTarga(dir.File(images[sideBySide] + frame)).width, 16) << frame << result.output;
    }
  }
  EXPECT_EQ(ReadTarga(dir.File(images[0] + "/frame.001.tga")).pixels,
            ReadTarga(dir.File(images[1] + "/frame.001.tga")).pixels);
}

// POV-Ray reads its own colors.inc, which Kalvane hands on.
TEST(Render, SceneWithPovraysColoursRendersThem) {
  TempDir dir;
  WriteFile(dir.File("red.pov"),
            "#include \"colors.inc\"\n"
            "camera { location <0, 0, -5> look_at <0, 0, 0> }\n"
            "plane { z, 0 pigment { Red } finish { ambient 1 diffuse 0 } }\n");
  ChildResult result = RunKalvane(dir, {"+Ired.pov", "+W8", "+H6"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("\nPOV-Ray includes <colors.inc>"), std::string::npos) << result.output;
  Image image = ReadTarga(dir.File("data.tga"));
  ASSERT_EQ(image.pixels.size(), 8u * 6u * 3u) << result.output;
  // Targa pixels are blue, green, red.
  auto pixel = [&](size_t i) { return static_cast<unsigned char>(image.pixels[i]); };
  EXPECT_LT(pixel(0), 20);
  EXPECT_LT(pixel(1), 20);
  EXPECT_GT(pixel(2), 235);
}

// The image goes into the folder frames/ that is there, under the name POV-Ray is given in lower case.
TEST(Render, ImageGoesIntoAnExistingFolder) {
  TempDir dir;
  CopyExample(dir, "ring.pov");
  ASSERT_EQ(mkdir(dir.File("frames").c_str(), 0755), 0);
  ChildResult result = RunKalvane(dir, {"+Iring.pov", "+W32", "+H24", "+Oframes/orb"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_TRUE(FileExists(dir.File("frames/orb.tga"))) << result.output;
}

// A scene in POV-Ray 3's own language: a macro, a loop with a #declare counter, POV-Ray's #if and its
// colours.
const char* const Povray3Scene =
    "// Balls in a row, in POV-Ray 3's language.\n"
    "#version 3.7;\n"
    "#include \"colors.inc\"\n"
    "global_settings { assumed_gamma 1.0 }\n"
    "#declare Intensity = 0.9;\n"
    "#macro Ball(X, Colour)\n"
    "  sphere { <X, 0, 0>, 0.4 pigment { Colour } }\n"
    "#end\n"
    "camera { location <2, 1, -6> look_at <2, 0, 0> }\n"
    "light_source { <5, 5, -5> color rgb <1, 0.9, 0.9> * Intensity }\n"
    "#declare I = 0;\n"
    "#while (I < 5)\n"
    "  #if (mod(I, 2) = 0)\n"
    "    Ball(I, Red)\n"
    "  #else\n"
    "    Ball(I,\n"
    "         Blue)\n"
    "  #end\n"
    "  #declare I = I + 1;\n"
    "#end\n"
    "plane { y, -0.5 pigment { checker White, Gray50 } }\n";

TEST(Render, Povray3LoopMakesAllItsObjects) {
  TempDir dir;
  WriteFile(dir.File("row.pov"), Povray3Scene);
  ChildResult result = RunKalvane(dir, {"+Irow.pov", "+W32", "+H24"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("Finite Objects:            5\n"), std::string::npos) << result.output;
}

// The same scene rendered by POV-Ray alone, with the options of "$.DEF", gives the same pixels.
TEST(Render, Povray3SceneRendersAsWithoutKalvane) {
  TempDir dir;
  WriteFile(dir.File("row.pov"), Povray3Scene);
  ExpectRendersAsWithoutKalvane(dir, "row.pov");
}

// Scenes of POV-Ray 3.7's own language that POV-Ray 3 mode hands on as POV-Ray's text: functions and
// isosurfaces, strings with escaped quotes, an include of the user's own with a #local.
TEST(Render, Povray3LanguageRendersAsWithoutKalvane) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // the scene first
  };
  const char* const start =
      "#version 3.7;\n"
      "global_settings { assumed_gamma 1.0 }\n"
      "camera { location <0, 2, -5> look_at <0, 0, 0> }\n"
      "light_source { <5, 5, -5> color rgb 1 }\n";
  const Case cases[] = {
      {"function bodies and an isosurface",
       {{"scene.pov", std::string(start) +
                          "#declare Foo = 2;\n"
                          "#declare R = pow(Foo, 2) / 4 + max(Foo, 2) - 2;\n"
                          "#declare Ring = function { pow(x, 2) + pow(z, 2) - R + 0.3*sin(atan2(x, z)*3) }\n"
                          "#declare Cap = function { 1-(min(pow(x*x + y*y, 0.25), 1) -0.0001) }\n"
                          "isosurface {\n"
                          "  function { Ring(x, y, z) + y*y - Cap(x, y, z) }\n"
                          "  contained_by { box { -2, 2 } }\n"
                          "  max_gradient 8\n"
                          "  pigment { color rgb <1, 0.6, 0.2> }\n"
                          "  scale 1/vlength(<1, 1, 1>) rotate <0, 2*-15, 0>\n"
                          "}\n"}}},
      {"strings with escaped quotes and comment marks",
       {{"scene.pov", std::string(start) +
                          "#declare Header1=\"<!DOCTYPE html PUBLIC \\\"-//W3C//DTD\";\n"
                          "#declare Label = concat(\"refl. 0.0 | \", str(strlen(Header1), 0, 0), \" /* \\\\ */\");\n"
                          "#debug concat(\"#declare V=\", str(strlen(Label), 0, 0), \";\\n\")\n"
                          "text { ttf \"timrom.ttf\" Label 0.2, 0 pigment { color rgb <1, 0.8, 0.2> }\n"
                          "  scale 0.5 translate <-2.5, 0, 0> }\n"
                          "box { 0, <strlen(Header1)/40, 0.2, 0.2> translate <-1, -1, 0> pigment { color rgb 1 } }\n"}}},
      {"an include of the user's own with #local, and a macro defined in it",
       {{"scene.pov", std::string(start) +
                          "#declare Size = 1;\n"
                          "#include \"ring.inc\"\n"
                          "sphere { 0, Size pigment { color rgb <0.2, 0.4, 1> } }\n"
                          "object { Ring(2) pigment { color rgb <1, 0.3, 0.3> } }\n"},
        {"ring.inc",
         "#local Size = 0.15;\n"
         "#macro Ring(R) torus { R, Size } #end\n"
         "object { Ring(1.5) pigment { color rgb 1 } }\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto& [name, content] : c.files) WriteFile(dir.File(name), content);
    ExpectRendersAsWithoutKalvane(dir, "scene.pov");
  }
}

TEST(Render, PovrayErrorIsMappedToTheSceneLine) {
  TempDir dir;
  WriteFile(dir.File("typo.pov"), ReadFile(SourcePath("e2e/testdata/typo.pov")));
  ChildResult result = RunKalvane(dir, {"+Itypo.pov", "+W32", "+H24"});
  // POV-Ray names line 5 of "$.POV"; the mapping, the last program of the batch, ends with 1.
  EXPECT_EQ(result.exitCode, 1) << result.output;
  const std::string warning = "typo.pov:9: Parse Warning: Pigment type unspecified or not 1st item.";
  const std::string error =
      "typo.pov:9: Parse Error: No matching } in 'pigment', undeclared identifier 'colr' found instead";
  EXPECT_EQ(ReadFile(dir.File("$.ERR")), "//" + warning + "\r\n//" + error + "\r\n");
  EXPECT_NE(result.output.find("\n" + warning + "\n" + error + "\n"), std::string::npos) << result.output;
  EXPECT_TRUE(FilesStartingWith(dir, "DATA").empty());
}

// The rows name the files as they are on disk: a scene named by an absolute path outside the folder by
// that path, an include in a subfolder relative to the folder.
TEST(Render, PovrayErrorNamesTheFileOnDisk) {
  TempDir dir;
  TempDir elsewhere;
  WriteFile(elsewhere.File("typo.pov"), ReadFile(SourcePath("e2e/testdata/typo.pov")));
  ChildResult result = RunKalvane(dir, {"+I" + elsewhere.File("typo.pov"), "+W32", "+H24"});
  EXPECT_EQ(result.exitCode, 1) << result.output;
  EXPECT_NE(ReadFile(dir.File("$.ERR")).find("//" + elsewhere.File("typo.pov") + ":9: Parse Error: No matching }"),
            std::string::npos)
      << result.output;

  TempDir included;
  mkdir(included.File("lib").c_str(), 0755);
  WriteFile(included.File("lib/parts.inc"), "// parts\nsphere { <0, 0, 0>, 1 pigment { colr rgb 1 } }\n");
  WriteFile(included.File("scene.pov"), "#version 3.7;\n#include \"lib/parts.inc\"\n");
  result = RunKalvane(included, {"+Iscene.pov", "+W32", "+H24"});
  EXPECT_EQ(result.exitCode, 1) << result.output;
  EXPECT_NE(ReadFile(included.File("$.ERR")).find("//lib/parts.inc:2: Parse Error: No matching }"), std::string::npos)
      << result.output;
}

}  // namespace

namespace {

// An animation in POV-Ray 3.7's way: a turning box whose colour follows the clock and the frame number.
const char* const AnimationScene =
    "#version 3.7;\n"
    "global_settings { assumed_gamma 1.0 }\n"
    "camera { location <0, 1.5, -4> look_at <0, 0, 0> }\n"
    "light_source { <5, 5, -5> color rgb 1 }\n"
    "box { -1, 1 rotate <0, clock*90, 0>\n"
    "  pigment { color rgb <frame_number/10, 0.5, 1-clock> } }\n";

// POV-Ray alone in dir with the arguments, writing Targa images.
ChildResult RunPovray(const TempDir& dir, std::vector<std::string> arguments) {
  ProgramRun run;
  run.arguments = {PovrayFolder() + "/povray", "-D", "+FT"};
  run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
  run.dir = dir.Path();
  run.environment["HOME"] = dir.Path();
  run.timeoutSeconds = 120;
  return RunProgram(run);
}

}  // namespace

// Each frame Kalvane's loop renders is the frame of POV-Ray's own animation, under POV-Ray's own name.
TEST(Render, AnimationFramesArePovraysOwn) {
  struct Case {
    std::vector<std::string> switches;
    std::vector<std::string> frames;
  };
  const Case cases[] = {
      {{}, {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10"}},
      {{"+KC"}, {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10"}},
      {{"+SF3", "+EF5"}, {"03", "04", "05"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"+Ianim.pov", "+KFI1", "+KFF10", "+W64", "+H48"};
    arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
    TempDir withKalvane;
    WriteFile(withKalvane.File("anim.pov"), AnimationScene);
    ChildResult result = RunKalvane(withKalvane, arguments);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    TempDir alone;
    WriteFile(alone.File("anim.pov"), AnimationScene);
    arguments.push_back("+Odata.tga");
    ChildResult reference = RunPovray(alone, arguments);
    ASSERT_EQ(reference.exitCode, 0) << reference.output;

    std::vector<std::string> names;
    for (const std::string& frame : c.frames) names.push_back("data" + frame + ".tga");
    EXPECT_EQ(FilesStartingWith(withKalvane, "data"), names) << result.output;
    EXPECT_EQ(FilesStartingWith(alone, "data"), names);
    std::set<std::string> distinct;
    for (const std::string& name : names) {
      Image frame = ReadTarga(withKalvane.File(name));
      EXPECT_EQ(frame.width, 64) << name;
      EXPECT_TRUE(frame.pixels == ReadTarga(alone.File(name)).pixels) << name << " differs from POV-Ray's";
      distinct.insert(frame.pixels);
    }
    EXPECT_EQ(distinct.size(), names.size()) << "frames alike";
  }
}

// POV-Ray's mathematics on its own clock in a POV-Ray 3.7 scene: given by +K (with more than three
// decimals), by a declaration of Kalvane's, or by a frame of POV-Ray's animation, it renders as POV-Ray
// alone renders it given the clock.
TEST(Render, PovraysClockRendersAsWithoutKalvane) {
  const char* const scene =
      "#version 3.7;\n"
      "global_settings { assumed_gamma 1.0 }\n"
      "camera { location <0, 2, -5> look_at <0, 0, 0> }\n"
      "light_source { <5, 5, -5> color rgb 1 }\n"
      "#declare X = sin(clock*6.28);\n"
      "#declare P = 3.14*clock;\n"
      "box { -1, 1 rotate <0, P*57.3, 0> translate <X, 0, 0> pigment { color rgb <X, 0.5, 1 - clock> } }\n"
      "sphere { 0, 0.4 translate <0, 1.5, 0> pigment { color rgb <cos(clock*6.28), 0.5, 0.5> } }\n";
  struct Case {
    std::vector<std::string> withKalvane;
    std::vector<std::string> alone;
  };
  const Case cases[] = {
      {{"+K0.3548"}, {"+K0.3548"}},
      {{"/Vclock=0.3548"}, {"+K0.3548"}},
      {{"+KFI0", "+KFF4", "+SF2", "+EF2"}, {"+KFI0", "+KFF4", "+SF2", "+EF2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.withKalvane.front());
    std::vector<std::string> arguments = {"+Iscene.pov", "+W64", "+H48"};
    TempDir withKalvane;
    WriteFile(withKalvane.File("scene.pov"), scene);
    std::vector<std::string> kalvaneArguments = arguments;
    kalvaneArguments.insert(kalvaneArguments.end(), c.withKalvane.begin(), c.withKalvane.end());
    ChildResult result = RunKalvane(withKalvane, kalvaneArguments);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    TempDir alone;
    WriteFile(alone.File("scene.pov"), scene);
    arguments.insert(arguments.end(), c.alone.begin(), c.alone.end());
    arguments.push_back("+Odata.tga");
    ChildResult reference = RunPovray(alone, arguments);
    ASSERT_EQ(reference.exitCode, 0) << reference.output;

    const std::vector<std::string> names = FilesStartingWith(alone, "data");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(FilesStartingWith(withKalvane, "data"), names) << result.output;
    Image image = ReadTarga(withKalvane.File(names.front()));
    EXPECT_GE(DistinctColours(image), 10) << "the image is blank";
    EXPECT_TRUE(image.pixels == ReadTarga(alone.File(names.front())).pixels) << "the images differ";
  }
}

// "kalvane ball.ini" renders what "povray ball.ini" renders.
TEST(Render, IniFileRendersAsWithPovray) {
  const std::string ini =
      "; a small antialiased render\n"
      "Input_File_Name=ball.pov\n"
      "Output_File_Name=ball.tga\n"
      "Width=64\nHeight=48\n"
      "Antialias=On\nAntialias_Threshold=0.1\nAntialias_Depth=2\n"
      "Output_File_Type=T\n";
  TempDir withKalvane;
  TempDir alone;
  for (const TempDir* dir : {&withKalvane, &alone}) {
    WriteFile(dir->File("ball.pov"), Povray3Scene);
    WriteFile(dir->File("ball.ini"), ini);
  }
  ChildResult result = RunKalvane(withKalvane, {"ball.ini"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  ChildResult reference = RunPovray(alone, {"ball.ini"});
  ASSERT_EQ(reference.exitCode, 0) << reference.output;
  Image image = ReadTarga(withKalvane.File("ball.tga"));
  EXPECT_EQ(image.width, 64);
  EXPECT_EQ(image.height, 48);
  EXPECT_GE(DistinctColours(image), 10) << "the image is blank";
  EXPECT_TRUE(image.pixels == ReadTarga(alone.File("ball.tga")).pixels) << "the images differ";
}
