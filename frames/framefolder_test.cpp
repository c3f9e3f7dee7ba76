// Tests of the folder of frames: names, a frame's options, where its image goes.
#include "frames/framefolder.h"

#include <gtest/gtest.h>

TEST(FrameFolder, NamesComeFromTheSceneAndTheFrameNumber) {
  EXPECT_EQ(FramesFolderName("SPIN.POV"), "spin.frames");
  EXPECT_EQ(FramesFolderName("SCENES/ANIM.POV"), "anim.frames");
  EXPECT_EQ(FramesFolderName("ANIM"), "anim.frames");
  EXPECT_EQ(FrameName(3), "0003");
  EXPECT_EQ(FrameName(12345), "12345");
}

// A frame's POV-Ray runs in the frame's folder, two below the folder the loop's POV-Ray runs in.
TEST(FrameFolder, TheFramesOptionsAreThePasssSeenFromTheFramesFolder) {
  struct Case {
    const char* pass;
    const char* frame;
  } cases[] = {
      {"-W64\r\n-I$.POV\r\n-Odata.003\r\n", "-W64\r\n-I0004.pov\r\n-Odata.003\r\n+L../..\r\n"},
      {"-Oimages/data.tga\r\n", "-Odata.tga\r\n+L../..\r\n"},
      {"-I$.POV\r\n-Linc\r\n-L/usr/share/povray-3.7/include\r\n+UVB\r\n",
       "-I0004.pov\r\n+L../..\r\n-L../../inc\r\n-L/usr/share/povray-3.7/include\r\n+UVB\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameOptions(c.pass, "0004"), c.frame) << c.pass;
}

TEST(FrameFolder, TheImageGoesIntoTheFolderThePassNamed) {
  EXPECT_EQ(ImageFolder("-W64\r\n-Odata.003\r\n"), "");
  EXPECT_EQ(ImageFolder("-Oimages/data.003\r\n"), "images");
  EXPECT_EQ(ImageFolder("-O/tmp/out/data.tga\r\n"), "/tmp/out");
  EXPECT_EQ(ImageFolder("-O/data.tga\r\n"), "/");
}

TEST(FrameFolder, AJobRunsTheFramesPovrayInItsFolderWithItsLog) {
  EXPECT_EQ(JobLine(12, "povray"), "cd 0012 && povray 0012.def >0012.log 2>&1");
}
