// Frames side by side and the job list with Debian's POV-Ray: the images are the loop's, whether
// rendered by /J, by GNU parallel here, or by parallel on two "machines" reached over ssh.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testsupport/testsupport.h"

namespace {

constexpr int FrameCount = 4;

// Four frames of a turning box, data.000.tga to data.003.tga; the clock comes from the pass.
const char* const Scene =
    "#version 3.7;\n"
    "#loop \"_loop>=3\"\n"
    "#eval _ext = _loop\n"
    "#eval clock = _loop/4\n"
    "camera { location <0, 2, -4> look_at 0 }\n"
    "light_source { <3, 5, -4> color rgb 1 }\n"
    "box { -1, 1 rotate <0, clock*90, 0> pigment { color rgb <1, 0.5, 0.2> } }\n";

std::string ImageName(int frame) { return "data.00" + std::to_string(frame) + ".tga"; }

// A Targa file without the moments of its writing (the date and the job time of its extension area),
// which differ between any two renders of the same frame.
std::string TargaWithoutTime(const std::string& path) {
  std::string data = ReadFile(path);
  if (data.size() < 26 + 495) return data;
  size_t footer = data.size() - 26;
  size_t extension = 0;
  for (int i = 3; i >= 0; --i) extension = extension << 8 | static_cast<unsigned char>(data[footer + i]);
  if (extension == 0 || extension + 495 > footer) return data;
  data.replace(extension + 367, 12, 12, '\0');
  data.replace(extension + 420, 6, 6, '\0');
  return data;
}

std::vector<std::string> Images(const std::string& folder, bool inFrameFolders) {
  std::vector<std::string> images;
  for (int frame = 0; frame < FrameCount; ++frame) {
    std::string frameFolder = inFrameFolders ? "/scene.frames/000" + std::to_string(frame) : "";
    std::string path = folder + frameFolder + "/" + ImageName(frame);
    EXPECT_TRUE(FileExists(path)) << path;
    images.push_back(TargaWithoutTime(path));
  }
  return images;
}

const std::vector<std::string> Size = {"+W64", "+H48"};

std::vector<std::string> With(std::vector<std::string> arguments, const std::string& more) {
  arguments.push_back(more);
  return arguments;
}

// The loop's images, rendered once for every test of this file.
const std::vector<std::string>& LoopImages() {
  static TempDir dir;
  static std::vector<std::string> images;
  if (images.empty()) {
    WriteFile(dir.File("scene.pov"), Scene);
    ChildResult loop = RunKalvaneWithPovray(dir.Path(), With(Size, "+Iscene.pov"));
    EXPECT_EQ(loop.exitCode, 0) << loop.output;
    images = Images(dir.Path(), false);
  }
  return images;
}

ProgramRun InFolder(const std::string& folder, std::vector<std::string> arguments) {
  ProgramRun run;
  run.arguments = std::move(arguments);
  run.dir = folder;
  run.environment["PATH"] = PovrayFolder() + ":/usr/bin:/bin";
  run.environment["HOME"] = folder;
  run.timeoutSeconds = 120;
  return run;
}

}  // namespace

TEST(FramesRendered, SideBySideTheImagesAreTheLoopsByteForByte) {
  TempDir dir;
  WriteFile(dir.File("scene.pov"), Scene);
  ChildResult frames = RunKalvaneWithPovray(dir.Path(), With(With(Size, "+Iscene.pov"), "/J"));
  ASSERT_EQ(frames.exitCode, 0) << frames.output;
  EXPECT_EQ(Images(dir.Path(), false), LoopImages());
  EXPECT_EQ(frames.output.find("POV-Ray 3.7"), std::string::npos) << "POV-Ray's banner belongs in the logs";
}

TEST(FramesRendered, PovraysErrorInOneFrameIsMappedToTheSceneLine) {
  TempDir dir;
  WriteFile(dir.File("scene.pov"), std::string(Scene) + "#if (_loop==2)\nsphere { 0, 1 pigment { colr rgb 1 } }\n#endif\n");
  ChildResult frames = RunKalvaneWithPovray(dir.Path(), With(With(Size, "+Iscene.pov"), "/J"));
  EXPECT_EQ(frames.exitCode, 1) << frames.output;
  // The frame is named by _loop, as the loop without /J names it.
  EXPECT_NE(frames.output.find("Kalvane: frame 2: scene.pov:9: Parse Error: No matching } in 'pigment', undeclared "
                               "identifier 'colr' found instead\n"),
            std::string::npos)
      << frames.output;
  EXPECT_TRUE(frames.output.ends_with("1 of 4 frames failed: 2\n")) << frames.output;
  EXPECT_EQ(TargaWithoutTime(dir.File(ImageName(3))), LoopImages()[3]);
}

TEST(FramesRendered, TheJobListRunByParallelGivesTheLoopsImages) {
  TempDir dir;
  WriteFile(dir.File("scene.pov"), Scene);
  ChildResult list = RunKalvaneWithPovray(dir.Path(), With(With(Size, "+Iscene.pov"), "/D"));
  ASSERT_EQ(list.exitCode, 0) << list.output;
  ChildResult parallel = RunProgram(InFolder(dir.File("scene.frames"), {"/usr/bin/parallel", "-j", "4", "::::",
                                                                         "jobs.txt"}));
  ASSERT_EQ(parallel.exitCode, 0) << parallel.output << "\n(scripts/install-deps.sh installs Debian's parallel)";
  EXPECT_EQ(Images(dir.Path(), true), LoopImages());
}

namespace {

// An animation in POV-Ray 3.7's way: a turning box whose colour follows the clock and the frame number.
const char* const AnimationScene =
    "#version 3.7;\n"
    "camera { location <0, 1.5, -4> look_at <0, 0, 0> }\n"
    "light_source { <5, 5, -5> color rgb 1 }\n"
    "box { -1, 1 rotate <0, clock*90, 0>\n"
    "  pigment { color rgb <frame_number/10, 0.5, 1-clock> } }\n";

// A PNG file without the moments of its writing (the tIME chunk, the render date of its comment), each
// changed chunk's check sum blanked with it.
std::string PngWithoutTime(const std::string& path) {
  std::string data = ReadFile(path);
  auto number = [&](size_t at) {
    size_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(data[at + i]);
    return value;
  };
  for (size_t at = 8; at + 12 <= data.size();) {
    size_t length = number(at);
    if (at + 12 + length > data.size()) break;
    std::string type = data.substr(at + 4, 4);
    size_t body = at + 8;
    size_t date = data.find("Render Date: ", body);
    if (type == "tIME") {
      data.replace(body, length + 4, length + 4, '\0');
    } else if (type == "tEXt" && date != std::string::npos && date < body + length) {
      size_t end = data.find('\n', date);
      data.replace(date, end - date, end - date, '\0');
      data.replace(body + length, 4, 4, '\0');
    }
    at = body + length + 4;
  }
  return data;
}

// The files of folder whose names begin with prefix, by name, without their moments of writing.
std::map<std::string, std::string> ImagesStartingWith(const std::string& folder, const std::string& prefix) {
  std::map<std::string, std::string> images;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    images[name] = name.ends_with(".png") ? PngWithoutTime(entry.path().string()) : TargaWithoutTime(entry.path().string());
  }
  return images;
}

}  // namespace

// Each frame of a POV-Ray 3.7 animation rendered side by side is the loop's frame, under POV-Ray's own
// numbering; so is each frame that the job list renders in its folder.
TEST(FramesRendered, AnAnimationsFramesAreTheLoopsByteForByte) {
  struct Case {
    std::vector<std::string> switches;
    std::string prefix;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {{"+SF3", "+EF5"}, "data", {"data03.tga", "data04.tga", "data05.tga"}},
      {{"+KC", "+SF8", "+FN", "+Oball.png"}, "ball", {"ball08.png", "ball09.png", "ball10.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    std::vector<std::string> arguments = {"+Ianim.pov", "+KFI1", "+KFF10", "+W64", "+H48"};
    arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
    TempDir loop, frames, list;
    for (const TempDir* dir : {&loop, &frames, &list}) WriteFile(dir->File("anim.pov"), AnimationScene);
    ChildResult looped = RunKalvaneWithPovray(loop.Path(), arguments);
    ASSERT_EQ(looped.exitCode, 0) << looped.output;
    std::map<std::string, std::string> images = ImagesStartingWith(loop.Path(), c.prefix);
    std::vector<std::string> names;
    for (const auto& [name, image] : images) names.push_back(name);
    ASSERT_EQ(names, c.names) << looped.output;

    ChildResult side = RunKalvaneWithPovray(frames.Path(), With(arguments, "/J"));
    ASSERT_EQ(side.exitCode, 0) << side.output;
    EXPECT_TRUE(ImagesStartingWith(frames.Path(), c.prefix) == images) << side.output;
    for (const auto& entry : std::filesystem::directory_iterator(frames.File("anim.frames"))) {
      std::string log = ReadFile(entry.path().string() + "/" + entry.path().filename().string() + ".log");
      EXPECT_NE(log.find("Rendering frame 1 of 1\n"), std::string::npos) << "more than its frame: " << log;
    }

    ASSERT_EQ(RunKalvaneWithPovray(list.Path(), With(arguments, "/D")).exitCode, 0);
    ChildResult parallel = RunProgram(InFolder(list.File("anim.frames"), {"/usr/bin/parallel", "-j", "3", "::::",
                                                                          "jobs.txt"}));
    ASSERT_EQ(parallel.exitCode, 0) << parallel.output;
    for (const std::string& name : c.names) {
      std::string frame = "000" + name.substr(name.size() - 6, 2);
      frame = frame.substr(frame.size() - 4);
      std::map<std::string, std::string> listed = ImagesStartingWith(list.File("anim.frames/" + frame), c.prefix);
      EXPECT_EQ(listed.size(), 1u) << frame << ": POV-Ray renders the frame's one image";
      EXPECT_TRUE(listed[name] == images[name]) << name;
    }
  }
}

namespace {

// A port on the loopback address that nothing listened on a moment ago.
int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

bool Accepts(const char* host, int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, host, &address.sin_addr);
  bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

// An sshd of the test's own on 127.0.0.1 and 127.0.0.2, with its own host key and the test's key as
// the one authorised; a login at either address works in a folder of its own, "m1" or "m2", as if
// each were another machine.
class CLoopbackMachines {
 public:
  CLoopbackMachines() : port(FreePort()) {
    mkdir(dir.File("m1").c_str(), 0755);
    mkdir(dir.File("m2").c_str(), 0755);
    for (const char* key : {"host", "user"}) {
      RunProgram(InFolder(dir.Path(), {"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key}));
    }
    WriteFile(dir.File("sshd_config"),
              "Port " + std::to_string(port) + "\nListenAddress 127.0.0.1\nListenAddress 127.0.0.2\n"
              "HostKey " + dir.File("host") + "\nAuthorizedKeysFile " + dir.File("user.pub") +
              "\nStrictModes no\nPasswordAuthentication no\nKbdInteractiveAuthentication no\nUsePAM no\n"
              "PermitRootLogin prohibit-password\nPidFile none\n"
              "Match LocalAddress 127.0.0.1\n  ForceCommand cd " + dir.File("m1") + " && eval \"$SSH_ORIGINAL_COMMAND\"\n"
              "Match LocalAddress 127.0.0.2\n  ForceCommand cd " + dir.File("m2") + " && eval \"$SSH_ORIGINAL_COMMAND\"\n");
    mkdir("/run/sshd", 0755);  // sshd's own empty folder, which only its service would make
    pid = fork();
    if (pid == 0) {
      execl("/usr/sbin/sshd", "/usr/sbin/sshd", "-D", "-f", dir.File("sshd_config").c_str(), "-E",
            dir.File("sshd.log").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    WaitUntil([this] { return Running(); });
  }
  ~CLoopbackMachines() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }

  bool Running() {
    return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0 && Accepts("127.0.0.1", port) && Accepts("127.0.0.2", port);
  }
  std::string Why() { return ReadFile(dir.File("sshd.log")); }
  std::string Ssh() {
    return "ssh -F /dev/null -p " + std::to_string(port) + " -i " + dir.File("user") +
           " -o IdentitiesOnly=yes -o BatchMode=yes -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null"
           " -o LogLevel=ERROR";
  }
  std::string Folder(const std::string& machine) { return dir.File(machine); }

 private:
  TempDir dir;
  int port;
  pid_t pid = -1;
};

}  // namespace

TEST(FramesRendered, TheJobListOnTwoMachinesOverSshGivesTheLoopsImages) {
  CLoopbackMachines machines;
  if (!machines.Running()) GTEST_SKIP() << "sshd could not start here: " << machines.Why();
  TempDir dir;
  WriteFile(dir.File("scene.pov"), Scene);
  ASSERT_EQ(RunKalvaneWithPovray(dir.Path(), With(With(Size, "+Iscene.pov"), "/D")).exitCode, 0);
  WriteFile(dir.File("machines"), "127.0.0.1\n127.0.0.2\n");
  // The recipe of the manual: each frame's folder sent, rendered there, and brought back.
  const std::string frameFolder = "{= s/^cd (\\S+) .*/$1/ =}";
  ChildResult parallel = RunProgram(InFolder(
      dir.File("scene.frames"), {"/usr/bin/parallel", "--ssh", machines.Ssh(), "--sshloginfile", "../machines", "-j",
                                 "1", "--transferfile", frameFolder, "--return", frameFolder, "--cleanup", "sh", "-c",
                                 "{}", "::::", "jobs.txt"}));
  ASSERT_EQ(parallel.exitCode, 0) << parallel.output;
  EXPECT_EQ(Images(dir.Path(), true), LoopImages());
  // Each machine was sent frames: its folder holds what it was given.
  for (const char* machine : {"m1", "m2"}) {
    EXPECT_FALSE(std::filesystem::is_empty(machines.Folder(machine))) << machine << " rendered nothing";
  }
}
