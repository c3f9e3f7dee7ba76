// Process tests of bad input: binary scenes, huge lines and expressions, self-inclusion, long words and
// command lines, unbalanced quotes and comments, a broken screen file.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "testsupport/testsupport.h"

using namespace std::string_literals;

namespace {

// The ends the program has: the hand-over to COMSPEC=/bin/true (0) and its own exit codes 1 to 5.
bool IsProgramExit(int code) { return code >= 0 && code <= 5; }

// The text of "$.POV" without its annotations and line ends.
std::string Payload(const std::string& scene) {
  std::string text;
  for (size_t start = 0; start < scene.size();) {
    size_t end = scene.find("\r\n", start);
    if (end == std::string::npos) end = scene.size();
    std::string line = scene.substr(start, end - start);
    size_t body = line.find("*/\t");
    if (body != std::string::npos) line.erase(0, body + 3);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line;
    start = end + 2;
  }
  return text;
}

std::string Repeat(const std::string& text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

// Every byte value, NULs and Ctrl-Z included, many times over, in a fixed order.
std::string BinaryBytes() {
  std::string bytes;
  uint32_t state = 12345;
  for (int i = 0; i < 20000; ++i) {
    state = state * 1103515245u + 12345u;
    bytes += static_cast<char>(i < 256 ? i : static_cast<int>(state >> 16));
  }
  return bytes;
}

struct BadInput {
  const char* name;
  std::map<std::string, std::string> files;
  std::vector<std::string> arguments;
  int exitCode;          // -1: any of the program's own
  std::string message;   // in the output; empty: not looked at
  std::function<void(const TempDir&, const ChildResult&)> check;
};

TEST(BadInput, EndsWithAMessageOrTheSpecifiedResult) {
  const std::string deep = std::string(10000, '(') + "1" + std::string(10000, ')');
  std::vector<std::string> tenThousand{"+Iscene.pov", "/P"};
  for (int i = 0; i < 10000; ++i) tenThousand.push_back("/Vv" + std::to_string(i) + "=" + std::to_string(i));
  std::string sum = "2";
  for (int i = 1; i < 400; ++i) sum += "+2";
  std::string longLine = "box" + Repeat("Abcdefgh", 131072);  // 1 MB

  const BadInput cases[] = {
      {"binary scene", {{"scene.pov", BinaryBytes()}}, {"+Iscene.pov"}, -1, "", nullptr},
      // A NUL ends the text of its line; the next line is read as usual.
      {"NUL bytes", {{"scene.pov", "sphere { 1,\0 2 }\r\nbox\r\n"s}}, {"+Iscene.pov"}, 0, "Done !",
       [](const TempDir& dir, const ChildResult&) {
         EXPECT_EQ(Payload(ReadFile(dir.File("$.POV"))), "sphere { 1 ,box");
       }},
      // A line of 1 MB arrives in pieces of 511 characters, and every byte of it reaches "$.POV".
      {"1 MB line", {{"scene.pov", longLine + "\r\nsphere\r\n"}}, {"+Iscene.pov"}, 0, "Done !",
       [longLine](const TempDir& dir, const ChildResult&) {
         EXPECT_EQ(Payload(ReadFile(dir.File("$.POV"))), longLine + "sphere");
       }},
      // Nesting beyond the evaluator's depth is no expression; in a scene line the pieces of the
      // line do not pair their parentheses.
      {"10,000 nested parentheses in a line", {{"scene.pov", "x = " + deep + "\r\n"}}, {"+Iscene.pov"}, 1,
       "SCENE.POV:1 Missing 507 ) parenthesis in math expression", nullptr},
      {"10,000 nested parentheses in a declaration", {{"scene.pov", "sphere\r\n"}},
       {"+Iscene.pov", "/Vy=" + deep, "/P"}, 3, "",
       [](const TempDir&, const ChildResult& result) {
         EXPECT_TRUE(result.output.ends_with("_break=0            ")) << result.output;  // no y
       }},
      {"600 nested parentheses in a declaration", {{"scene.pov", "sphere\r\n"}},
       {"+Iscene.pov", "/Vy=" + std::string(600, '(') + "1" + std::string(600, ')'), "/P"}, 3, "y=1 ", nullptr},
      {"400 operands", {{"scene.pov", "sphere\r\n"}}, {"+Iscene.pov", "/Vy=" + sum, "/P"}, 3, "y=800 ", nullptr},
      {"200 operands in a scene line", {{"scene.pov", "x = 1" + Repeat("*1", 100) + Repeat("+1", 99) + "\r\n"}},
       {"+Iscene.pov", "/P"}, 3, "x=100 ", nullptr},
      {"a file that includes itself", {{"scene.pov", "box\r\n#include \"scene.pov\"\r\n"}}, {"+Iscene.pov"}, 1,
       "Too many nested files: <scene.pov>", nullptr},
      {"a 10,000-character option in an argument file",
       {{"scene.pov", "sphere\r\n"}, {"long.opt", "+W320 /V" + std::string(10000, 'Y') + "=1"}},
       {"+Iscene.pov", "long.opt"}, 1, "\n\nOption /V in argument file long.opt is too long (more than 259 characters)\n\n",
       nullptr},
      {"a 10,000-character word in an argument file",
       {{"scene.pov", "sphere\r\n"}, {"long.opt", "+W320 " + std::string(10000, 'y') + " +H200"}},
       {"+Iscene.pov", "long.opt"}, 0, "Done !",
       [](const TempDir& dir, const ChildResult&) {
         std::string options = ReadFile(dir.File("$.DEF"));
         EXPECT_NE(options.find("-W320\r\n-H200\r\n"), std::string::npos) << options;
       }},
      {"10,000 arguments", {{"scene.pov", "sphere\r\n"}}, tenThousand, 3, "v9999=9999 ", nullptr},
      {"an include without its last quote", {{"scene.pov", "#include \"part.inc\r\nbox\r\n"}}, {"+Iscene.pov"}, 0,
       "Done !",
       [](const TempDir& dir, const ChildResult&) { EXPECT_EQ(Payload(ReadFile(dir.File("$.POV"))), "box"); }},
      {"a command without its last quote", {{"scene.pov", "#exec \"ls\r\n"}}, {"+Iscene.pov"}, 1,
       "SCENE.POV:1 #exec: Can not find last quote in < \"ls>", nullptr},
      {"a loop condition without its last quote", {{"scene.pov", "#loop \"x\r\n"}}, {"+Iscene.pov"}, 1,
       "#loop: Can not find last quote in < \"x>", nullptr},
      {"a comment that never ends", {{"scene.pov", "box /* open\r\nsphere\r\n"}}, {"+Iscene.pov"}, 1,
       "Can not found end of Comment !", nullptr},
      {"a comment end without its start", {{"scene.pov", "box\r\ncone */ x\r\n"}}, {"+Iscene.pov"}, 1,
       "SCENE.POV:2 Can not found start of comment",
       [](const TempDir& dir, const ChildResult&) { EXPECT_EQ(Payload(ReadFile(dir.File("$.POV"))), "box"); }},
      {"a screen file too short", {{"$.SCR", std::string(3999, ' ')}}, {"*"}, 1,
       "\n\nCan not read the text screen from <$.SCR>\n\n", nullptr},
      {"a screen file too long", {{"$.SCR", std::string(4001, ' ')}}, {"*"}, 1,
       "\n\nCan not read the text screen from <$.SCR>\n\n", nullptr},
      {"an empty screen file", {{"$.SCR", ""}}, {"*"}, 1, "\n\nCan not read the text screen from <$.SCR>\n\n", nullptr},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const auto& [name, content] : c.files) WriteFile(dir.File(name), content);
    ChildResult result = RunKalvaneToHandOver(dir, c.arguments);
    if (c.exitCode < 0) {
      EXPECT_TRUE(IsProgramExit(result.exitCode)) << result.exitCode;
    } else {
      EXPECT_EQ(result.exitCode, c.exitCode);
    }
    if (!c.message.empty()) {
      EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output.substr(0, 2000);
    }
    if (c.check) c.check(dir, result);
  }
}

}  // namespace
