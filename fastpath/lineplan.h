// The plans of lines: where a line's copies and groups lie, kept by the line's text with each run of digits as one '0'.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vars/variablelist.h"

// Digits are word characters in every situation of the scan, so that lines
// that differ only in their runs of digits cut into the same tokens and
// groups, each a little longer or shorter: one plan serves them all. What the
// groups then stand for is found anew for every line.
// The bounds of a plan's buffers. A line is masked, matched and remembered
// only when it is itself at most PlanLineLimit bytes long: its masked text
// is never longer, but a line whose runs of digits are long masks into far
// fewer bytes than it has, so its own size is what a remembered line is
// checked against (PlannedLineFits), not its key's.
inline constexpr size_t PlanKeyLimit = 192;
inline constexpr size_t PlanLineLimit = PlanKeyLimit - 8;  // longer lines get no plan; 8 zero bytes follow a key
inline constexpr int PlanItemLimit = 64;     // nor lines of more pieces
inline constexpr int PlanSlots = 64;
inline constexpr size_t MemoTextLimit = 24;   // longer groups keep no answer in the plan
inline constexpr size_t MemoPieceLimit = 32;  // nor groups of longer replacements
inline constexpr int MemoReads = 4;
inline constexpr size_t PlanRenderLimit = 3 * PlanKeyLimit;  // longer rebuilt lines are not kept

// A line with its runs of digits as one '0' each: the key of its plan, and
// how much longer than the masked text the line is after each run.
struct MaskedLine {
  char text[PlanKeyLimit + 16];  // PlanLineLimit bytes, 8 zero bytes, and 16 copied whole at a time
  uint16_t size = 0;
  uint16_t runCount = 0;
  uint32_t hash = 0;
  // A run of digits is followed by a byte that is no digit, so a line of
  // PlanLineLimit bytes has at most PlanKeyLimit / 2 of them.
  uint16_t runAt[PlanKeyLimit / 2 + 1];        // the '0' of each run in the masked text
  int16_t shiftAfter[PlanKeyLimit / 2 + 2];    // [0] is 0: before the first run
};

// Masks the line's size bytes into masked: false for a line too long to get
// a plan. The line has 16 bytes to read behind its start, and one that is no
// digit behind its end.
bool MaskDigits(const char* line, size_t size, MaskedLine& masked);

// A piece of the line in the masked text's places: text copied as it
// stands (count 0), or a group of count tokens, the first of firstClass;
// with how many runs of digits lie before its start and before its end.
struct PlanItem {
  uint16_t start;
  uint16_t end;
  uint16_t count;
  uint8_t firstClass;
  bool assigns;
  uint8_t runsBeforeStart;
  uint8_t runsBeforeEnd;
  bool wordAsItStands;  // a group that was a word naming no variable, written with a blank
};

// A step of a plan: text that every line of the plan writes alike (count 0,
// start and end in the plan's fixed text): copies, which never hold
// digits, word characters all, and words without digits that named no
// variable, which name none while the variable list keeps its shape; or a
// group as in PlanItem.
using PlanStep = PlanItem;

// The last answer a group of the plan had, good for the same text while
// the variables read keep their stamps (and the plan, the list's shape).
struct GroupMemo {
  uint8_t textSize = 0;  // 0: no answer kept
  bool povray3 = false;  // the answer depends on the mode
  bool evaluated = false;
  bool valueKnown = false;  // the value was asked for when the answer was found
  uint8_t pieceSize = 0;
  uint8_t readCount = 0;
  double value = 0.0;
  char text[MemoTextLimit];
  char piece[MemoPieceLimit];
  const CVariable* reads[MemoReads];
  uint64_t stamps[MemoReads];
};

// A line that followed or made a plan, with a bit for each of its digits in
// each 16 bytes, and how much longer than its masked text it is after each
// run of digits (where a plan's pieces lie in it, and in every line that
// differs from it only in its digits).
// Every write into it goes through RememberLine or RememberDigits, which
// check the line's size against PlanLineLimit.
struct PlannedLine {
  char text[PlanLineLimit + 16];  // the line, and 16 bytes compared whole behind it
  uint16_t size = 0;
  uint16_t digits[PlanLineLimit / 16 + 1];  // one mask for each 16 bytes of the line
  int16_t shiftAfter[PlanKeyLimit / 2 + 2];  // as MaskedLine's
};

// Whether a line of size bytes can be remembered in a PlannedLine.
inline bool PlannedLineFits(size_t size) { return size <= PlanLineLimit; }

// Remembers the line, which masked was made of or matched as: false, having
// remembered nothing, for a line longer than PlanLineLimit.
[[nodiscard]] bool RememberLine(PlannedLine& planned, const char* line, size_t size, const MaskedLine& masked);
// Takes the digits of a line that DiffersOnlyInDigits found the planned one
// but for them.
void RememberDigits(PlannedLine& planned, const char* line, size_t size);

// A bit for each byte of a line that differs from the planned line's.
struct ChangedBytes {
  uint64_t bits[(PlanLineLimit + 63) / 64];  // a planned line is at most PlanLineLimit bytes
};

// A stretch of a plan's key between its runs of digits.
struct PlanSegment {
  uint16_t start;
  uint16_t length;
};

// A group of a plan's rendering.
struct RenderedGroup {
  uint8_t step;
  uint16_t start, end;            // in the planned line
  uint16_t pieceStart, pieceEnd;  // in the rendering
};

struct LinePlan {
  uint32_t hash = 0;  // 0: no plan
  uint64_t shape = 0;  // the variable list's shape its fixed text is good for
  PlannedLine planned;  // the line the plan was last found for
  LinePlan* next = nullptr;  // the plan the line after that one followed
  // The line after the last that followed the plan gave up on it; its token
  // list's evaluation then needed more than the plan gives.
  bool needsMore = false;
  uint16_t keySize = 0;
  uint16_t stepCount = 0;
  uint16_t segmentCount = 0;
  char key[PlanKeyLimit + 16];  // 16 bytes to read behind it
  PlanSegment segments[PlanKeyLimit / 2 + 1];
  // The copied text: the key's bytes, and a blank behind each word that
  // named no variable (one a piece at most); 16 bytes to read behind each
  // copy. KeepPlan checks what it writes against PlanFixedLimit.
  static constexpr size_t PlanFixedLimit = PlanLineLimit + PlanItemLimit;
  char fixed[PlanFixedLimit + 16];
  PlanStep steps[PlanItemLimit];
  GroupMemo memos[PlanItemLimit];
  // The rebuilt text of the planned line when every group's answer is in
  // its memo; for each group its step, where it lies in the planned line and
  // where its piece begins and ends in the rendering.
  bool rendered = false;
  bool renderedPovray3 = false;  // the mode it was rebuilt in
  uint16_t renderSize = 0;
  uint8_t groupCount = 0;
  int8_t renderGood = 0;      // how many groups evaluated
  uint64_t groupsReading = 0;  // a bit for each group whose answer read variables
  char rendering[PlanRenderLimit];
  RenderedGroup groups[PlanItemLimit];
};

// The plan kept for the masked line while the variable list has shape, or nullptr.
LinePlan* FindPlan(const MaskedLine& masked, uint64_t shape);

// Keeps the pieces of the line masked was made of, given in the line's own
// places (their runs before are found here), as the plan of every line that masks alike.
LinePlan* KeepPlan(const MaskedLine& masked, const PlanItem* items, int itemCount, uint64_t shape);

// Whether the line of size bytes, at most PlanLineLimit, masks as the plan's key (a byte that is no
// digit behind it, 16 to read behind its start); if so, masked holds how much
// longer the line is after each run of digits, as MaskDigits gives it.
bool MatchPlan(const LinePlan& plan, const char* line, size_t size, MaskedLine& masked);

// Whether the line of size bytes (16 to read behind its start) is the
// planned one but for the values of its digits, which lie in the same
// places: then it masks alike, its runs of digits as long, and changed
// marks the digits that differ.
bool DiffersOnlyInDigits(const PlannedLine& planned, const char* line, size_t size, ChangedBytes& changed);
