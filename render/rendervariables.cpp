// The predefined render variables: settings seen by the scene as variables, and read back after it.
#include "render/rendervariables.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "diagnostics/diagnostics.h"
#include "expr/integers.h"
#include "render/pathparts.h"
#include "render/renderoptions.h"
#include "vars/variablelist.h"

uint8_t breakLoop = 0;
int16_t loopValue = 0;

// A setting backed by a variable: where it lives and how it is converted.
// FileNumber marks _name and _ext, which number the output file instead.
enum class Kind { Integer, Flag, Real, FileNumber };
struct Binding {
  const char* name;
  Kind kind;
  void* setting;
};

// In the order of creation, which is also the order of reading back, except
// that _name and _ext are read back last.
static const Binding bindings[] = {
    {"_quality", Kind::Integer, &renderOptions.quality},
    {"_aliasing", Kind::Flag, &renderOptions.antialias},
    {"_tolerance", Kind::Real, &renderOptions.aaThreshold},
    {"_rays", Kind::Integer, &renderOptions.aaDepth},
    {"_jitter", Kind::Flag, &renderOptions.jitter},
    {"_scale", Kind::Real, &renderOptions.jitterScale},
    {"clock", Kind::Real, &renderOptions.clockValue},
    {"_symbol", Kind::Integer, &renderOptions.maxSymbols},
    {"_width", Kind::Integer, &renderOptions.width},
    {"_height", Kind::Integer, &renderOptions.height},
    {"_start_r", Kind::Integer, &renderOptions.startRow},
    {"_end_r", Kind::Integer, &renderOptions.endRow},
    {"_start_c", Kind::Integer, &renderOptions.startColumn},
    {"_end_c", Kind::Integer, &renderOptions.endColumn},
    {"_name", Kind::FileNumber, nullptr},
    {"_ext", Kind::FileNumber, nullptr},
    {"_ftp_vista_buffer", Kind::Flag, &renderOptions.vistaBuffer},
    {"_ftp_light_buffer", Kind::Flag, &renderOptions.lightBuffer},
    {"_ftp_split_finite", Kind::Flag, &renderOptions.splitFinite},
    {"_ftp_split_all", Kind::Flag, &renderOptions.splitAll},
    {"_ftp_bound_quadrics", Kind::Flag, &renderOptions.boundQuadrics},
    {"_ftp_preview", Kind::Flag, &renderOptions.preview},
    {"_print", Kind::Flag, &printVariables},
    {"_break", Kind::Flag, &breakLoop},
};

static double ReadSetting(const Binding& b) {
  switch (b.kind) {
    case Kind::Integer:
      return *static_cast<int16_t*>(b.setting);
    case Kind::Flag:
      return *static_cast<uint8_t*>(b.setting) != 0 ? 1.0 : 0.0;
    case Kind::Real:
      return *static_cast<double*>(b.setting);
    case Kind::FileNumber:
      break;
  }
  return -1.0;
}

static void WriteSetting(const Binding& b, double value) {
  switch (b.kind) {
    case Kind::Integer:
      *static_cast<int16_t*>(b.setting) = TruncateToInt16(value);
      break;
    case Kind::Flag:
      *static_cast<uint8_t*>(b.setting) = TruncateToInt16(value) != 0 ? 1 : 0;
      break;
    case Kind::Real:
      *static_cast<double*>(b.setting) = value;
      break;
    case Kind::FileNumber:
      break;
  }
}

void CreateRenderVariables() {
  // An animation's first pass is its first frame.
  if (theVariables.FindVariable("_loop") == nullptr) {
    const Animation& animation = renderOptions.animation;
    theVariables.AddVariable("_loop", animation.framesGiven ? FirstFrame(animation) : 0.0);
  }
  for (const Binding& b : bindings) theVariables.AddVariable(b.name, ReadSetting(b));
}

void SetFrameClock() {
  if (!renderOptions.animation.framesGiven) return;
  const CVariable* loop = theVariables.FindVariable("_loop");
  CVariable* clock = theVariables.FindVariable("clock");
  if (loop == nullptr || clock == nullptr) return;
  clock->SetValue(FrameClock(renderOptions.animation, TruncateToInt16(loop->GetValue())));
}

// The number n of _name or _ext when the variable exists and n is 0 or more; -1 otherwise.
static int NumberOf(const char* name) {
  const CVariable* variable = theVariables.FindVariable(name);
  return variable != nullptr ? TruncateToInt16(variable->GetValue()) : -1;
}

void ReadBackRenderVariables() {
  if (const CVariable* loop = theVariables.FindVariable("_loop")) loopValue = TruncateToInt16(loop->GetValue());
  for (const Binding& b : bindings) {
    if (const CVariable* variable = theVariables.FindVariable(b.name)) WriteSetting(b, variable->GetValue());
  }

  int nameNumber = NumberOf("_name");
  int extNumber = NumberOf("_ext");
  if (nameNumber < 0 && extNumber < 0) return;
  PathParts parts = SplitPath(renderOptions.outputFile);
  char digits[16];
  if (nameNumber >= 0) {
    snprintf(digits, sizeof digits, "%03d", nameNumber);
    parts.baseName += digits;
  }
  if (extNumber >= 0) {
    snprintf(digits, sizeof digits, "%03d", extNumber);
    parts.extension = digits;
  }
  std::string joined = JoinPath(parts);
  if (joined.size() >= PathTextSize) {
    ReportError("Output file name %s is too long (more than %d characters)", joined.c_str(), PathTextSize - 1);
  }
  std::memcpy(renderOptions.outputFile, joined.c_str(), joined.size() + 1);
}
