// Tests of the folder of frames: names, a frame's options, where its image goes.
#include "frames/framefolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(FrameFolder, NamesComeFromTheSceneAndTheFrameNumber) {
  EXPECT_EQ(FramesFolderName("SPIN.POV"), "spin.frames");
  EXPECT_EQ(FramesFolderName("SCENES/ANIM.POV"), "anim.frames");
  EXPECT_EQ(FramesFolderName("ANIM"), "anim.frames");
  EXPECT_EQ(FrameName(3), "0003");
  EXPECT_EQ(FrameName(12345), "12345");
  EXPECT_EQ(FrameName(0), "0000");
  EXPECT_EQ(FrameName(-3), "-003");
}

// A frame's POV-Ray runs in the frame's folder, two below the folder the loop's POV-Ray runs in.
TEST(FrameFolder, TheFramesOptionsAreThePasssSeenFromTheFramesFolder) {
  struct Case {
    const char* pass;
    std::vector<std::string> call;
    const char* frame;
  } cases[] = {
      {"-W64\r\n-I$.POV\r\n-Odata.003\r\n", {}, "-W64\r\n-I0004.pov\r\n-Odata.003\r\n+L../..\r\n"},
      {"-Oimages/data.tga\r\n", {}, "-Odata.tga\r\n+L../..\r\n"},
      {"-I$.POV\r\n-Linc\r\n-L/usr/share/povray-3.7/include\r\n+UVB\r\n", {},
       "-I0004.pov\r\n+L../..\r\n-L../../inc\r\n-L/usr/share/povray-3.7/include\r\n+UVB\r\n"},
      // An animation's frame: the batch's "+SF4 +EF4" come last, after the subset the user gave.
      {"-I$.POV\r\n-Odata.tga\r\n+KFI1\r\n+KFF10\r\n+SF3\r\n+EF5\r\n", {"+SF4", "+EF4"},
       "-I0004.pov\r\n-Odata.tga\r\n+KFI1\r\n+KFF10\r\n+SF3\r\n+EF5\r\n+L../..\r\n+SF4\r\n+EF4\r\n"},
      // Names with blanks stay in their quotes.
      {"-O\"my images/my frame.tga\"\r\n-L\"my inc\"\r\n-L\"/my inc\"\r\n", {},
       "-O\"my frame.tga\"\r\n+L../..\r\n-L\"../../my inc\"\r\n-L\"/my inc\"\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameOptions(c.pass, "0004", c.call), c.frame) << c.pass;
}

TEST(FrameFolder, TheImageGoesIntoTheFolderThePassNamed) {
  EXPECT_EQ(ImageFolder("-W64\r\n-Odata.003\r\n"), "");
  EXPECT_EQ(ImageFolder("-Oimages/data.003\r\n"), "images");
  EXPECT_EQ(ImageFolder("-O/tmp/out/data.tga\r\n"), "/tmp/out");
  EXPECT_EQ(ImageFolder("-O/data.tga\r\n"), "/");
  EXPECT_EQ(ImageFolder("-O\"/tmp/my out/data.tga\"\r\n"), "/tmp/my out");
}

TEST(FrameFolder, AJobRunsTheFramesPovrayInItsFolderWithItsLog) {
  EXPECT_EQ(JobLine(12, "povray"), "cd 0012 && povray 0012.def >0012.log 2>&1");
}
