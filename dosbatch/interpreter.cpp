// The batch language: ECHO, REM, labels, GOTO, IF, CALL and program lines.
#include "dosbatch/interpreter.h"

#include <unistd.h>

#include <climits>
#include <strings.h>
#include <vector>

#include "dosbatch/batchfile.h"
#include "dosbatch/programpath.h"
#include "platform/commandtail.h"
#include "platform/dosfile.h"

static constexpr size_t MaxNesting = 100;  // batches CALLed within each other
static constexpr int InterruptedExitCode = 128 + 2;
static constexpr int NotFoundExitCode = 127;  // as the shells give for a command they cannot find

static bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

static std::string TrimLeft(const std::string& text) {
  size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  return text.substr(start);
}

static std::string Trim(const std::string& text) {
  std::string trimmed = TrimLeft(text);
  while (!trimmed.empty() && IsBlank(trimmed.back())) trimmed.pop_back();
  return trimmed;
}

// Takes the first word (up to a blank or tab) off the front of text.
static std::string TakeWord(std::string& text) {
  text = TrimLeft(text);
  size_t end = 0;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  std::string word = text.substr(0, end);
  text.erase(0, end);
  return word;
}

static bool Is(const std::string& word, const char* keyword) { return strcasecmp(word.c_str(), keyword) == 0; }

// The command of a line without its '@' marks; silent when there was one.
static std::string StripAt(const std::string& line, bool& silent) {
  std::string text = TrimLeft(line);
  silent = false;
  while (!text.empty() && text[0] == '@') {
    silent = true;
    text = TrimLeft(text.substr(1));
  }
  return text;
}

// Labels, blank lines and remarks do nothing when reached.
static bool DoesSomething(const std::string& line) {
  bool silent;
  std::string text = StripAt(line, silent);
  if (text.empty() || text[0] == ':') return false;
  return !Is(TakeWord(text), "REM");
}

struct BatchFrame {
  std::vector<std::string> lines;
  size_t next = 0;
  bool commandLine = false;  // the interpreter's own /C command, never echoed
};

class CBatchInterpreter {
 public:
  explicit CBatchInterpreter(CScreenRunner& runner) : runner(runner) {}
  int Run(const std::string& commandLine);

 private:
  void RunLine(const std::string& line, bool commandLine);
  void Execute(const std::string& command);
  void Echo(const std::string& argument);
  void Goto(std::string argument);
  void If(std::string argument);
  void Start(const std::string& command, bool call);
  bool NothingFollows() const;
  void NotFound(const std::string& name);

  CScreenRunner& runner;
  std::vector<BatchFrame> frames;
  bool echoOn = true;
  int errorLevel = 0;
  bool notFound = false;
};

int CBatchInterpreter::Run(const std::string& commandLine) {
  frames.push_back({{commandLine}, 0, true});
  while (!frames.empty() && !runner.Interrupted() && !notFound) {
    BatchFrame& frame = frames.back();
    if (frame.next >= frame.lines.size()) {
      frames.pop_back();
      continue;
    }
    std::string line = frame.lines[frame.next++];
    RunLine(line, frame.commandLine);
  }
  if (runner.Interrupted()) return InterruptedExitCode;
  return notFound ? NotFoundExitCode : errorLevel;
}

void CBatchInterpreter::RunLine(const std::string& line, bool commandLine) {
  bool silent;
  std::string command = StripAt(line, silent);
  if (command.empty() || command[0] == ':') return;
  if (echoOn && !silent && !commandLine) {
    char directory[4096];
    std::string prompt = getcwd(directory, sizeof directory) != nullptr ? directory : "";
    runner.Output(prompt + ">" + command + "\n");
  }
  Execute(command);
}

void CBatchInterpreter::Execute(const std::string& command) {
  std::string rest = command;
  std::string word = TakeWord(rest);
  if (Is(word, "REM")) return;
  if (Is(word, "ECHO")) {
    Echo(rest.empty() ? rest : rest.substr(1));  // one separator goes, further blanks are text
  } else if (word.size() >= 5 && strncasecmp(word.c_str(), "ECHO.", 5) == 0) {
    runner.Output(TrimLeft(command).substr(5) + "\n");
  } else if (Is(word, "GOTO")) {
    Goto(rest);
  } else if (Is(word, "IF")) {
    If(rest);
  } else if (Is(word, "CALL")) {
    Start(rest, true);
  } else {
    Start(command, false);
  }
}

void CBatchInterpreter::Echo(const std::string& argument) {
  std::string state = Trim(argument);
  if (state.empty()) {
    runner.Output(echoOn ? "ECHO is on\n" : "ECHO is off\n");
  } else if (Is(state, "ON")) {
    echoOn = true;
  } else if (Is(state, "OFF")) {
    echoOn = false;
  } else {
    runner.Output(argument + "\n");
  }
}

// Searches the running batch from its top; a missing label ends that batch.
void CBatchInterpreter::Goto(std::string argument) {
  std::string label = TakeWord(argument);
  if (!label.empty() && label[0] == ':') label.erase(0, 1);
  BatchFrame& frame = frames.back();
  for (size_t index = 0; index < frame.lines.size(); ++index) {
    std::string text = TrimLeft(frame.lines[index]);
    if (text.empty() || text[0] != ':') continue;
    text.erase(0, 1);
    if (!label.empty() && Is(TakeWord(text), label.c_str())) {
      frame.next = index + 1;
      return;
    }
  }
  runner.Output("Label not found\n");
  frames.pop_back();
}

static bool ParseLevel(const std::string& word, int& level) {
  if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos) return false;
  long long value = 0;
  for (char digit : word) {
    value = value * 10 + (digit - '0');
    if (value > INT_MAX) value = INT_MAX;
  }
  level = static_cast<int>(value);
  return true;
}

void CBatchInterpreter::If(std::string argument) {
  std::string word = TakeWord(argument);
  bool negate = Is(word, "NOT");
  if (negate) word = TakeWord(argument);
  bool condition;
  int level;
  if (Is(word, "ERRORLEVEL") && ParseLevel(TakeWord(argument), level)) {
    condition = errorLevel >= level;
  } else if (Is(word, "EXIST")) {
    std::string file = TakeWord(argument);
    condition = !file.empty() && DosExists(file);
  } else {
    runner.Output("Syntax error\n");
    return;
  }
  std::string command = TrimLeft(argument);
  if (command.empty()) {
    runner.Output("Syntax error\n");
    return;
  }
  if (condition != negate) Execute(command);
}

bool CBatchInterpreter::NothingFollows() const {
  for (const BatchFrame& frame : frames) {
    for (size_t index = frame.next; index < frame.lines.size(); ++index) {
      if (DoesSomething(frame.lines[index])) return false;
    }
  }
  return true;
}

// A batch named without CALL takes the place of the running one, as in DOS;
// with CALL it runs and the running one goes on after it. A program that is
// the last thing left to do replaces this interpreter, so that a batch which
// ends by starting the next pass of a render loop does not stay behind.
void CBatchInterpreter::Start(const std::string& command, bool call) {
  std::vector<std::string> arguments = SplitCommandTail(command);
  if (arguments.empty()) return;
  ProgramPath program;
  BatchFrame batch;
  if (!FindProgram(arguments[0], program) || (program.isBatch && !ReadBatchFile(program.path, batch.lines))) {
    NotFound(arguments[0]);
    return;
  }
  if (program.isBatch) {
    if (call && frames.size() >= MaxNesting) {
      runner.Output("Batch files nested too deeply\n");
      return;
    }
    if (!call) frames.pop_back();
    frames.push_back(std::move(batch));
    return;
  }
  std::string name = arguments[0];
  arguments[0] = program.path;
  if (NothingFollows()) {
    runner.Exec(arguments);
    if (runner.Interrupted()) return;
  } else {
    ProgramRunResult result = runner.Run(arguments);
    if (result.started) {
      errorLevel = result.exitCode;
      return;
    }
  }
  NotFound(name);
}

// What follows a program that cannot be run depends on it (a render loop
// without its renderer has nothing to do), so the batch ends here.
void CBatchInterpreter::NotFound(const std::string& name) {
  runner.Output("Bad command or file name: " + name + "\n");
  notFound = true;
}

int InterpretCommandLine(const std::string& commandLine, CScreenRunner& runner) {
  return CBatchInterpreter(runner).Run(commandLine);
}
