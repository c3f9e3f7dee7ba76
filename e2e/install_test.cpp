// Installs the build into a fresh prefix and renders with the installed kalvane, which must find dosbatch beside
// it; the manual pages and the manual go beside them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "testsupport/testsupport.h"

namespace {

// Installs into one temporary folder and renders a copied example in another, so the run depends
// on the installed programs and not on the build tree's layout. IsExecutable accepts only a
// regular file, or a link to one, with the owner's execute bit set.
bool IsExecutable(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR);
}

TEST(Install, PutsBothProgramsSideBySideAndTheyRender) {
  TempDir prefix;
  ChildResult install = RunProgram(
      {{"/bin/sh", "-c", "cmake --install \"$0\" --prefix \"$1\"", KALVANE_BINARY_DIR, prefix.Path()}, "", "", {}});
  ASSERT_EQ(install.exitCode, 0) << install.output;
  EXPECT_TRUE(IsExecutable(prefix.Path() + "/bin/kalvane"));
  ASSERT_TRUE(IsExecutable(prefix.Path() + "/bin/dosbatch"));

  // Each manual page is read by man's formatter without a warning.
  for (const char* page : {"kalvane.1", "dosbatch.1"}) {
    std::string path = prefix.Path() + "/share/man/man1/" + page;
    ASSERT_TRUE(FileExists(path)) << page;
    ChildResult check = RunProgram({{"/bin/sh", "-c", "groff -man -ww -z \"$0\" 2>&1", path}, "", "", {}});
    EXPECT_EQ(check.exitCode, 0) << page;
    EXPECT_EQ(check.output, "") << page;
  }
  EXPECT_EQ(ReadFile(prefix.Path() + "/share/doc/kalvane/manual.md"), ReadFile(SourcePath("docs/manual.md")));

  TempDir scene;
  WriteFile(scene.File("ring.pov"), ReadFile(SourcePath("examples/ring.pov")));
  ChildResult render = RunProgram({{prefix.Path() + "/bin/kalvane", "+Iring.pov", "+W32", "+H24"},
                                   scene.Path(),
                                   "",
                                   {{"COMSPEC", ""}, {"PATH", "/usr/bin:/bin"}, {"HOME", scene.Path()}},
                                   120});
  EXPECT_EQ(render.exitCode, 0) << render.output;
  EXPECT_TRUE(FileExists(scene.File("data.tga"))) << render.output;
}

}  // namespace
