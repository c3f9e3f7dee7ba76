// POV-Ray 3.7's switches that POV-Ray 2.2 lacks: the one table of them, found by their whole name.
#pragma once

// How a switch takes what follows its name, and where it goes.
enum class SwitchKind {
  Flag,       // nothing may follow: +UA, -UF
  Value,      // what POV-Ray reads, written as given: +WT4, +AM2, +THFS
  FileName,   // a file name or nothing, written as the Linux name: +GFerrors.txt, +HIcommon.inc
  FileType,   // an output type of 3.7 with its bit depth: +FN16; kept by the F setting
  Animation,  // +KFI +KFF +KI +KF +KC +SF +EF: Kalvane's render loop; a number or nothing
};

struct PovraySwitch {
  const char* name;    // in capitals, after the switch character
  SwitchKind kind;
  const char* iniKey;  // the INI key that stands for it, or nullptr
};

// The switch that the letters after a switch character (any case) begin
// with, when what follows its name fits it; nullptr for a switch of POV-Ray
// 2.2 (+A0.3, +UVB, +Kinf) and every other text. After a flag nothing may
// follow, after an output type only digits, after an animation's switch a
// number or nothing.
const PovraySwitch* FindPovraySwitch(const char* letters);

// The switch whose INI key this is (any case), or nullptr.
const PovraySwitch* FindPovraySwitchByKey(const char* key);

// An option of POV-Ray's X Window display, written as POV-Ray writes it
// (-display, -geometry, -help, -icon, -title, -visual).
bool IsWindowOption(const char* argument);
