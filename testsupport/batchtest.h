// Test helpers for dosbatch: a folder with stand-in programs on PATH, and batches run in it.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "testsupport/testsupport.h"

// A TempDir whose "bin" folder holds stand-in scripts and comes first on PATH.
class BatchFolder {
 public:
  BatchFolder() { mkdir(Bin().c_str(), 0755); }
  std::string Bin() const { return dir.File("bin"); }
  std::string File(const std::string& name) const { return dir.File(name); }
  const std::string& Path() const { return dir.Path(); }

  // An executable shell script named name in bin.
  void Script(const std::string& name, const std::string& body) const {
    std::string path = Bin() + "/" + name;
    WriteFile(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
  }

  // Runs dosbatch /C with the command in this folder.
  ChildResult Run(const std::string& command, int timeoutSeconds = 60) const {
    ProgramRun run;
    run.arguments = {DosbatchPath(), "/C", command};
    run.dir = dir.Path();
    run.environment["PATH"] = Bin() + ":/usr/bin:/bin";
    run.environment["DOSBATCH"] = DosbatchPath();
    run.timeoutSeconds = timeoutSeconds;
    return RunProgram(run);
  }

  // Writes the batch and runs it.
  ChildResult RunBatch(const std::string& name, const std::string& text) const {
    WriteFile(File(name), text);
    return Run(name);
  }

 private:
  TempDir dir;
};

// The text of a row of a 4000-byte screen file, trailing blanks removed.
inline std::string ScreenRow(const std::string& screenFile, int row) {
  std::string text;
  for (int column = 0; column < 80; ++column) {
    size_t index = static_cast<size_t>((row * 80 + column) * 2);
    text += index < screenFile.size() ? screenFile[index] : ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}
