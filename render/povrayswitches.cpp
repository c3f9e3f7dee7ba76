// POV-Ray 3.7's switches that POV-Ray 2.2 lacks: the one table of them, found by their whole name.
#include "render/povrayswitches.h"

#include <strings.h>

#include <cstring>

// Longer names stand before the shorter ones they begin with (KFI before KF).
static const PovraySwitch switches[] = {
    {"WT", SwitchKind::Value, "Work_Threads"},
    {"WL", SwitchKind::Value, "Warning_Level"},
    {"AM", SwitchKind::Value, "Sampling_Method"},
    {"AG", SwitchKind::Value, "Antialias_Gamma"},
    {"UA", SwitchKind::Flag, "Output_Alpha"},
    {"UF", SwitchKind::Flag, "Field_Render"},
    {"UO", SwitchKind::Flag, "Odd_Field"},
    {"UV", SwitchKind::Flag, "Vista_Buffer"},
    {"UL", SwitchKind::Flag, "Light_Buffer"},
    {"UD", SwitchKind::Flag, "Draw_Vistas"},
    {"UR", SwitchKind::Flag, "Remove_Bounds"},
    {"SU", SwitchKind::Flag, "Split_Unions"},
    {"BM", SwitchKind::Value, "Bounding_Method"},
    {"MI", SwitchKind::Value, "Max_Image_Buffer_Memory"},
    {"SP", SwitchKind::Value, "Preview_Start_Size"},
    {"EP", SwitchKind::Value, "Preview_End_Size"},
    {"HI", SwitchKind::FileName, "Include_Header"},
    {"GI", SwitchKind::FileName, "Create_Ini"},
    {"GA", SwitchKind::FileName, "All_File"},
    {"GD", SwitchKind::FileName, "Debug_File"},
    {"GF", SwitchKind::FileName, "Fatal_File"},
    {"GR", SwitchKind::FileName, "Render_File"},
    {"GS", SwitchKind::FileName, "Statistics_File"},
    {"GW", SwitchKind::FileName, "Warning_File"},
    // Beyond the manual page, switches POV-Ray 3.7 takes that a 2.2 letter
    // would misread (+RTR is not a depth, +BS16 no buffer size).
    {"RTR", SwitchKind::Value, nullptr},
    {"RVP", SwitchKind::Value, nullptr},
    {"RFI", SwitchKind::Value, nullptr},
    {"RFO", SwitchKind::Value, nullptr},
    {"RFC", SwitchKind::Value, nullptr},
    {"RFS", SwitchKind::Value, nullptr},
    {"RS", SwitchKind::Value, nullptr},
    {"BS", SwitchKind::Value, nullptr},
    {"STP", SwitchKind::Value, nullptr},
    {"TH", SwitchKind::Value, nullptr},
    {"FC", SwitchKind::FileType, nullptr},
    {"FE", SwitchKind::FileType, nullptr},
    {"FH", SwitchKind::FileType, nullptr},
    {"FJ", SwitchKind::FileType, nullptr},
    {"FN", SwitchKind::FileType, nullptr},
    {"FP", SwitchKind::FileType, nullptr},
    {"FS", SwitchKind::FileType, nullptr},
    {"KFI", SwitchKind::Animation, "Initial_Frame"},
    {"KFF", SwitchKind::Animation, "Final_Frame"},
    {"KI", SwitchKind::Animation, "Initial_Clock"},
    {"KF", SwitchKind::Animation, "Final_Clock"},
    {"KC", SwitchKind::Animation, "Cyclic_Animation"},
    {"SF", SwitchKind::Animation, "Subset_Start_Frame"},
    {"EF", SwitchKind::Animation, "Subset_End_Frame"},
};

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number and nothing else: a sign, digits with a point, an exponent.
static bool IsNumber(const char* c) {
  if (*c == '+' || *c == '-') ++c;
  bool digits = false;
  for (; IsDigit(*c); ++c) digits = true;
  if (*c == '.') {
    for (++c; IsDigit(*c); ++c) digits = true;
  }
  if (digits && (*c == 'E' || *c == 'e')) {
    ++c;
    if (*c == '+' || *c == '-') ++c;
    if (!IsDigit(*c)) return false;
    while (IsDigit(*c)) ++c;
  }
  return digits && *c == '\0';
}

// What follows the name of a switch that POV-Ray alone reads is POV-Ray's to
// judge. Where the text could still be a 2.2 switch, it must fit: +UVB is not
// +UV, and +Kinf is the clock of 2.2, not +KI. Kalvane computes with an
// animation's numbers.
static bool Fits(const PovraySwitch& entry, const char* rest) {
  switch (entry.kind) {
    case SwitchKind::Flag:
      return *rest == '\0';
    case SwitchKind::FileType:
      for (; *rest != '\0'; ++rest) {
        if (!IsDigit(*rest)) return false;
      }
      return true;
    case SwitchKind::Animation:
      if (std::strcmp(entry.name, "KC") == 0) return *rest == '\0';
      return *rest == '\0' || IsNumber(rest);
    case SwitchKind::Value:
    case SwitchKind::FileName:
      return true;
  }
  return false;
}

const PovraySwitch* FindPovraySwitch(const char* letters) {
  for (const PovraySwitch& entry : switches) {
    size_t length = std::strlen(entry.name);
    if (strncasecmp(letters, entry.name, length) == 0 && Fits(entry, letters + length)) return &entry;
  }
  return nullptr;
}

const PovraySwitch* FindPovraySwitchByKey(const char* key) {
  for (const PovraySwitch& entry : switches) {
    if (entry.iniKey != nullptr && strcasecmp(entry.iniKey, key) == 0) return &entry;
  }
  return nullptr;
}

bool IsWindowOption(const char* argument) {
  static const char* const options[] = {"-display", "-geometry", "-help", "-icon", "-title", "-visual"};
  for (const char* option : options) {
    if (std::strcmp(argument, option) == 0) return true;
  }
  return false;
}
