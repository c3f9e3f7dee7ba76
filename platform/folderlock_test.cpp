// Tests of the folder lock: one holder per folder, named to the others, gone with it (the hand-over: render loop tests).
#include "platform/folderlock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "testsupport/testsupport.h"

namespace {

// What TakeFolderLock says in a child in dir: "held", or "refused <holder>".
std::string TryInChild(const std::string& dir) {
  return RunInChild(
             [] {
               int holder = 0;
               bool held = TakeFolderLock(holder);
               printf(held ? "held" : "refused %d", holder);
             },
             dir)
      .output;
}

// A child that holds the lock of dir until the returned pipe's write end is closed.
struct Holder {
  pid_t pid = -1;
  int release = -1;

  explicit Holder(const std::string& dir) {
    int ready[2];
    int hold[2];
    if (pipe(ready) != 0 || pipe(hold) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(ready[0]);
      close(hold[1]);
      int holder = 0;
      if (chdir(dir.c_str()) != 0 || !TakeFolderLock(holder)) _exit(1);
      char byte = 1;
      if (write(ready[1], &byte, 1) != 1) _exit(1);
      while (read(hold[0], &byte, 1) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(hold[0]);
    char byte = 0;
    if (read(ready[0], &byte, 1) != 1) pid = -1;
    close(ready[0]);
    release = hold[1];
  }

  void Release() {
    close(release);
    waitpid(pid, nullptr, 0);
  }
};

TEST(FolderLock, OneHolderPerFolderNamedToTheOthersAndGoneWithIt) {
  TempDir folder;
  TempDir other;
  Holder first(folder.Path());
  ASSERT_GT(first.pid, 0);
  EXPECT_EQ(TryInChild(folder.Path()), "refused " + std::to_string(first.pid));
  EXPECT_EQ(TryInChild(other.Path()), "held");
  first.Release();
  EXPECT_EQ(TryInChild(folder.Path()), "held");
}

}  // namespace
