// POV-Ray's INI files: Key=Value lines, each key taken as the switch it stands for, in the sections asked for.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "diagnostics/diagnostics.h"
#include "platform/commandtail.h"
#include "platform/dosfile.h"
#include "platform/quotedword.h"
#include "render/povrayswitches.h"
#include "render/renderoptions.h"

// How a key's value is taken. Word: the switch letters followed by the value.
// Bool: the switch with + or -. Flag and Real set one field of a 2.2 setting
// whose switch would also reset its neighbours (+A sets the threshold back
// to 0.3); the others set a field of their own.
enum class KeyUse {
  Word,
  Bool,
  Flag,
  Real,
  Palette,
  OutputFileType,
  BitsPerColor,
  BoundingThreshold,
};

struct IniKey {
  const char* key;
  const char* letters;
  KeyUse use;
  uint8_t RenderOptions::*flag = nullptr;  // the field of a Flag
  double RenderOptions::*real = nullptr;   // the field of a Real
};

// The keys of POV-Ray 2.2's settings, and the consoles of the streams; the
// keys of 3.7's own switches are found in their table.
static const IniKey keys[] = {
    {"Input_File_Name", "I", KeyUse::Word},
    {"Output_File_Name", "O", KeyUse::Word},
    {"Library_Path", "L", KeyUse::Word},
    {"Width", "W", KeyUse::Word},
    {"Height", "H", KeyUse::Word},
    {"Start_Row", "SR", KeyUse::Word},
    {"End_Row", "ER", KeyUse::Word},
    {"Start_Column", "SC", KeyUse::Word},
    {"End_Column", "EC", KeyUse::Word},
    {"Quality", "Q", KeyUse::Word},
    {"Antialias_Depth", "R", KeyUse::Word},
    {"Clock", "K", KeyUse::Word},
    {"Version", "MV", KeyUse::Word},
    {"Verbose", "V", KeyUse::Bool},
    {"Pause_When_Done", "P", KeyUse::Bool},
    {"Test_Abort", "X", KeyUse::Bool},
    {"Continue_Trace", "C", KeyUse::Bool},
    {"Antialias", "", KeyUse::Flag, &RenderOptions::antialias},
    {"Antialias_Threshold", "", KeyUse::Real, nullptr, &RenderOptions::aaThreshold},
    {"Jitter", "", KeyUse::Flag, &RenderOptions::jitter},
    {"Jitter_Amount", "", KeyUse::Real, nullptr, &RenderOptions::jitterScale},
    {"Display", "", KeyUse::Flag, &RenderOptions::displayOn},
    {"Palette", "", KeyUse::Palette},
    {"Output_to_File", "", KeyUse::Flag, &RenderOptions::fileOutput},
    {"Output_File_Type", "", KeyUse::OutputFileType},
    {"Bits_Per_Color", "", KeyUse::BitsPerColor},
    {"Bounding", "", KeyUse::Flag, &RenderOptions::boundingSlabs},
    {"Bounding_Threshold", "", KeyUse::BoundingThreshold},
    {"All_Console", "GA", KeyUse::Bool},
    {"Debug_Console", "GD", KeyUse::Bool},
    {"Fatal_Console", "GF", KeyUse::Bool},
    {"Render_Console", "GR", KeyUse::Bool},
    {"Statistics_Console", "GS", KeyUse::Bool},
    {"Warning_Console", "GW", KeyUse::Bool},
};

// Where a line was read, for the messages.
struct IniPlace {
  const char* path;
  int line;
};

static std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// 1 or 0 for POV-Ray's words of a bool, -1 for any other text.
static int BoolOf(const std::string& value) {
  static const char* const onWords[] = {"on", "true", "yes", "1"};
  static const char* const offWords[] = {"off", "false", "no", "0"};
  for (const char* word : onWords) {
    if (strcasecmp(value.c_str(), word) == 0) return 1;
  }
  for (const char* word : offWords) {
    if (strcasecmp(value.c_str(), word) == 0) return 0;
  }
  return -1;
}

static uint8_t Bool(const std::string& value, const std::string& key, const IniPlace& place) {
  int flag = BoolOf(value);
  if (flag < 0) {
    ReportError("%s:%d: %s=%s: the value must be on or off (also true, false, yes, no, 1, 0)", place.path,
                place.line, key.c_str(), value.c_str());
  }
  return static_cast<uint8_t>(flag);
}

static void TakeKey(RenderOptions& o, const IniKey& entry, const std::string& key, const std::string& value,
                    const IniPlace& place) {
  std::string letters = entry.letters;
  switch (entry.use) {
    case KeyUse::Word:
      o.HandleWord(UpperCase("+" + letters + value).c_str());
      break;
    case KeyUse::Bool:
      o.HandleWord(((Bool(value, key, place) ? "+" : "-") + letters).c_str());
      break;
    case KeyUse::Flag:
      o.*entry.flag = Bool(value, key, place);
      break;
    case KeyUse::Real:
      o.*entry.real = ReadOptionReal(value.c_str());
      break;
    case KeyUse::Palette:
      if (!value.empty()) o.displayPalette = UpperCase(value)[0];
      break;
    case KeyUse::OutputFileType: {
      // The type as +F sets it, the file output left as it was.
      uint8_t output = o.fileOutput;
      std::string depth = o.fileDepth;
      o.HandleWord(UpperCase("+F" + value).c_str());
      o.fileOutput = output;
      if (o.fileDepth.empty()) o.fileDepth = depth;
      break;
    }
    case KeyUse::BitsPerColor:
      o.fileDepth = UpperCase(value);
      break;
    case KeyUse::BoundingThreshold:
      o.boundingThreshold = ReadOptionInteger(value.c_str());
      break;
  }
}

// A key of POV-Ray 3.7's own switches; a stream's file may also be on or off.
static bool TakeSwitchKey(RenderOptions& o, const std::string& key, const std::string& value, const IniPlace& place) {
  const PovraySwitch* entry = FindPovraySwitchByKey(key.c_str());
  if (entry == nullptr) return false;
  std::string name = entry->name;
  bool flag = entry->kind == SwitchKind::Flag || std::strcmp(entry->name, "KC") == 0;
  if (flag) {
    o.HandleWord(((Bool(value, key, place) ? "+" : "-") + name).c_str());
  } else if (int given = BoolOf(value); entry->kind == SwitchKind::FileName && given >= 0) {
    o.HandleWord(((given ? "+" : "-") + name).c_str());
  } else {
    std::string word = UpperCase("+" + name + value);
    // An animation's value that is no number would fall to the 2.2 clock.
    if (FindPovraySwitch(word.c_str() + 1) != entry) {
      ReportError("%s:%d: %s=%s: the value must be a number", place.path, place.line, key.c_str(), value.c_str());
    }
    o.HandleWord(word.c_str());
  }
  return true;
}

static void TakeKeyLine(RenderOptions& o, const std::string& line, const IniPlace& place) {
  size_t equals = line.find('=');
  if (equals == std::string::npos) {
    printf("\nWARNING: %s:%d: <%s> is neither a key with a value nor an option: skipped\n", place.path, place.line,
           line.c_str());
    return;
  }
  std::string key = Trimmed(line.substr(0, equals));
  std::string value = UnquotedWord(Trimmed(line.substr(equals + 1)));
  for (const IniKey& entry : keys) {
    if (strcasecmp(entry.key, key.c_str()) == 0) {
      TakeKey(o, entry, key, value, place);
      return;
    }
  }
  if (TakeSwitchKey(o, key, value, place)) return;
  printf("\nWARNING: %s:%d: Kalvane does not know the key %s: skipped\n", place.path, place.line, key.c_str());
}

// The option words of a line, as an argument file has them: in capitals, split as a command tail is.
static void TakeOptionLine(RenderOptions& o, const std::string& line) {
  for (const std::string& word : SplitCommandTail(UpperCase(line))) o.HandleWord(word.c_str());
}

static std::string ReadWholeFile(const std::string& path, const char* argument) {
  int handle = DosOpen(path, DosOpenRead);
  if (handle < 0) ReportError("Can not open argument file %s", argument);
  std::string text;
  char buffer[4096];
  long count;
  while ((count = DosRead(handle, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(count));
  if (!DosClose(handle)) ReportError("Can not close file %s", argument);
  return text;
}

void RenderOptions::ReadIniFile(const char* argument) {
  std::string whole = argument;
  std::string path = IniFilePath(argument);
  bool sectionChosen = path.size() < whole.size();
  std::string section = sectionChosen ? whole.substr(path.size() + 1, whole.size() - path.size() - 2) : "";
  std::string text = ReadWholeFile(path, argument);

  // The lines before the first header are always read, then those of the sections chosen.
  bool reading = true;
  IniPlace place{argument, 0};
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++place.line;
    if (size_t semicolon = line.find(';'); semicolon != std::string::npos) line.erase(semicolon);
    for (char& c : line) {
      if (c == '\r' || c == '\0') c = ' ';
    }
    line = Trimmed(line);
    if (line.empty()) continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      std::string name = Trimmed(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      reading = sectionChosen && strcasecmp(name.c_str(), section.c_str()) == 0;
      continue;
    }
    if (!reading) continue;
    if (IsSwitchCharacter(line[0])) {
      TakeOptionLine(*this, line);
    } else {
      TakeKeyLine(*this, line, place);
    }
  }
}
