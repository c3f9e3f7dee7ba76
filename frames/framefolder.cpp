// The folder of frames: a folder per frame with its processed scene, POV-Ray's options and its log.
#include "frames/framefolder.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "platform/dosfile.h"
#include "platform/filemoments.h"
#include "platform/filenames.h"
#include "platform/quotedword.h"

namespace fs = std::filesystem;

// Only the last extension goes: "scenes/a.b.pov" gives "a.b.frames". A dot that opens the name is
// kept, so ".pov" gives ".pov.frames".
std::string FramesFolderName(const std::string& inputFile) {
  std::string name = LinuxName(inputFile);
  size_t slash = name.rfind('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
  return name + ".frames";
}

// Pads to four characters but does not cut: 7 gives "0007", 12345 stays "12345", -5 gives "-005".
// IsFrameFolderName has to accept each of these forms, or PrepareFramesFolder would leave old
// frames behind.
std::string FrameName(int frame) { return FormatText("%04d", frame); }

static bool IsFrameFolderName(const std::string& name) {
  size_t digits = name.starts_with('-') ? 1 : 0;
  return name.size() >= 4 && name.find_first_not_of("0123456789", digits) == std::string::npos;
}

// Has to run before the first StoreFrame, which takes a frame folder already there for a repeated
// frame number. Other files in the folder are left alone.
void PrepareFramesFolder(const std::string& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (!fs::is_directory(folder)) ReportError("Can not create the folder <%s>", folder.c_str());
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    std::string name = entry.path().filename().string();
    if ((IsFrameFolderName(name) && entry.is_directory()) || name == "jobs.txt") fs::remove_all(entry.path(), error);
  }
}

// A file that can't be opened reads as empty text, the same as an empty file. Binary mode keeps
// the CRs, which Lines strips.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of a file written with CR LF, without their ends.
static std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The letter must be passed as a capital: adding 32 gives its ASCII small form, so 'I' matches
// both "+I" and "-i".
static bool IsOption(const std::string& line, char letter) {
  return line.size() >= 2 && (line[0] == '-' || line[0] == '+') && (line[1] == letter || line[1] == letter + 32);
}

static std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Rewrites the options for a POV-Ray started inside the frame's own folder, two levels below the
// scene's. For frame "0007", "+Iscene.pov" becomes "+I0007.pov", "+Oout/a.png" names just a.png,
// and "+Linc" points to ../../inc.
std::string FrameOptions(const std::string& optionText, const std::string& frameName,
                         const std::vector<std::string>& callSwitches) {
  std::string out;
  bool sceneFolderGiven = false;
  auto put = [&out](const std::string& line) { out += line + "\r\n"; };
  for (const std::string& line : Lines(optionText)) {
    if (IsOption(line, 'I')) {
      put(line.substr(0, 2) + frameName + ".pov");
    } else if (IsOption(line, 'O')) {
      put(line.substr(0, 2) + QuotedWord(BaseName(UnquotedWord(line.substr(2)))));
    } else if (IsOption(line, 'L')) {
      // Put once, ahead of the first library path, so the scene's folder comes before the others;
      // without any such path it is added after the loop.
      if (!sceneFolderGiven) put("+L../..");
      sceneFolderGiven = true;
      std::string path = UnquotedWord(line.substr(2));
      // Absolute paths hold from any folder, so only relative ones get the two steps up.
      put(line.substr(0, 2) + QuotedWord(path.empty() || path[0] == '/' ? path : "../../" + path));
    } else {
      put(line);
    }
  }
  if (!sceneFolderGiven) put("+L../..");
  for (const std::string& option : callSwitches) put(option);
  return out;
}

// The first output option decides: "+Oout/a.png" gives "out", "+O/a.png" gives "/". Empty means no
// folder was named, which DeliverFrame takes as the current one.
std::string ImageFolder(const std::string& optionText) {
  for (const std::string& line : Lines(optionText)) {
    if (!IsOption(line, 'O')) continue;
    std::string path = UnquotedWord(line.substr(2));
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
  }
  return "";
}

std::string StoreFrame(const std::string& folder, int frame, const std::vector<std::string>& callSwitches) {
  // The pass's files are read and moved here, not through the text file layer.
  WriteHeldBytes();
  std::string name = FrameName(frame);
  std::string frameFolder = folder + "/" + name;
  std::error_code error;
  // The folders of an earlier run are gone: one that is here is this run's, whose POV-Ray may be
  // rendering in it.
  if (fs::is_directory(frameFolder, error)) {
    ReportError("Frame %d comes a second time: with /J every pass needs a frame number (_loop) of its own", frame);
  }
  fs::create_directory(frameFolder, error);
  if (!fs::is_directory(frameFolder)) ReportError("Can not create the folder <%s>", frameFolder.c_str());
  std::string scene = frameFolder + "/" + name + ".pov";
  // Moved, not copied, so the scene's working name is free for the next pass.
  fs::rename(ResolveDosPath(ScenePovName), scene, error);
  if (error) ReportError("Can not move <%s> to <%s>", ScenePovName, scene.c_str());
  std::string optionText = ReadWhole(ResolveDosPath(OptionFileName));
  std::string options = frameFolder + "/" + name + ".def";
  std::ofstream out(options, std::ios::binary);
  out << FrameOptions(optionText, name, callSwitches);
  // Closing writes out what is still buffered, so the check below also catches a disk that fills
  // up at the end.
  out.close();
  if (!out) ReportError("Can not write to <%s>", options.c_str());
  // Taken from the original options, as the frame's own have lost the image's folder.
  return ImageFolder(optionText);
}

// The cd is relative, so the line must run from the folder of frames. With && POV-Ray does not
// start if the cd fails.
std::string JobLine(int frame, const std::string& povray) {
  std::string name = FrameName(frame);
  return "cd " + name + " && " + povray + " " + name + ".def >" + name + ".log 2>&1";
}

// One file that can't be moved makes the result false, but the remaining files are still tried.
bool DeliverFrame(const std::string& folder, int frame, const std::string& imageFolder) {
  std::string name = FrameName(frame);
  std::error_code error;
  bool moved = true;
  for (const auto& entry : fs::directory_iterator(folder + "/" + name, error)) {
    std::string file = entry.path().filename().string();
    // Full names are compared, so an image called "0007.png" is still delivered.
    if (file == name + ".pov" || file == name + ".def" || file == name + ".log") continue;
    fs::path target = fs::path(imageFolder.empty() ? "." : imageFolder) / file;
    std::error_code failed;
    fs::rename(entry.path(), target, failed);
    if (failed) {
      // Another file system: copied, then removed.
      failed.clear();
      fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, failed);
      if (!failed) fs::remove(entry.path(), failed);
    }
    if (failed) moved = false;
  }
  // If the frame's folder can't be read the loop may not run at all and moved stays true; error
  // tells that case.
  return moved && !error;
}
