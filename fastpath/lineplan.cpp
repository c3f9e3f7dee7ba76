// The plans of lines: where a line's copies and groups lie, kept by the line's text with each run of digits as one '0'.
#include "fastpath/lineplan.h"

#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

struct PlanTable {
  LinePlan plans[PlanSlots];
};

// Made at the first plan kept: a program that never scans a line needs none.
PlanTable* planTable = nullptr;

bool IsDigit(unsigned char c) { return static_cast<unsigned>(c - '0') < 10u; }

// A bit for each of the 16 bytes at a that is the same at b.
unsigned SameMask(const char* a, const char* b) {
#if defined(__SSE2__)
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
#else
  unsigned mask = 0;
  for (int i = 0; i < 16; ++i) mask |= static_cast<unsigned>(a[i] == b[i]) << i;
  return mask;
#endif
}

// Whether size bytes at a and b are the same; 16 bytes may be read behind both.
bool SameBytes(const char* a, const char* b, size_t size) {
  for (size_t at = 0; at < size; at += 16) {
    const size_t left = size - at;
    const unsigned wanted = left >= 16 ? 0xffffu : (1u << left) - 1;
    if ((SameMask(a + at, b + at) & wanted) != wanted) return false;
  }
  return true;
}

// A bit for each of the 16 bytes at text that is a digit.
unsigned DigitMask(const char* text) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  // '0' to '9' moved to the bottom of the signed range: below -118 there.
  const __m128i moved = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(128 - '0')));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(moved, _mm_set1_epi8(-118))));
#else
  unsigned mask = 0;
  for (int i = 0; i < 16; ++i) mask |= static_cast<unsigned>(IsDigit(static_cast<unsigned char>(text[i]))) << i;
  return mask;
#endif
}

// The masked text eight bytes at a time; the bytes behind it are zero. Never 0.
uint32_t MaskedHash(const char* text, size_t size) {
  uint64_t hash = 0x9e3779b97f4a7c15u ^ size;
  for (size_t at = 0; at < size; at += 8) {
    uint64_t word;
    memcpy(&word, text + at, 8);
    hash = (hash ^ word) * 0xff51afd7ed558ccdu;
    hash ^= hash >> 29;
  }
  return static_cast<uint32_t>(hash ^ (hash >> 32)) | 1u;
}

}  // namespace

bool MaskDigits(const char* line, size_t size, MaskedLine& masked) {
  // The masked text is never longer than the line; eight zero bytes follow it for the hash.
  if (size > PlanLineLimit) return false;
  char* out = masked.text;
  size_t used = 0;
  int runCount = 0;
  int shift = 0;
  masked.shiftAfter[0] = 0;
  for (size_t i = 0; i < size;) {
    // Sixteen bytes at a time up to the next digit, copied whole.
    const size_t left = size - i;
    unsigned digits = DigitMask(line + i);
    memcpy(out + used, line + i, 16);
    if (left < 16) digits &= (1u << left) - 1;
    if (digits == 0) {
      const size_t step = left < 16 ? left : 16;
      i += step;
      used += step;
      continue;
    }
    const auto before = static_cast<unsigned>(__builtin_ctz(digits));
    i += before;
    used += before;
    const size_t start = i;
    while (IsDigit(static_cast<unsigned char>(line[i]))) ++i;
    shift += static_cast<int>(i - start) - 1;
    masked.runAt[runCount] = static_cast<uint16_t>(used);
    masked.shiftAfter[++runCount] = static_cast<int16_t>(shift);
    out[used++] = '0';
  }
  memset(out + used, 0, 8);
  masked.size = static_cast<uint16_t>(used);
  masked.runCount = static_cast<uint16_t>(runCount);
  masked.hash = MaskedHash(out, used);
  return true;
}

bool MatchPlan(const LinePlan& plan, const char* line, size_t size, MaskedLine& masked) {
  // A line the plan could not remember is not its line.
  if (size > PlanLineLimit) return false;
  size_t at = 0;
  int shift = 0;
  int runCount = 0;
  masked.shiftAfter[0] = 0;
  for (int k = 0;; ++k) {
    const PlanSegment segment = plan.segments[k];
    if (at + segment.length > size || !SameBytes(line + at, plan.key + segment.start, segment.length)) return false;
    at += segment.length;
    if (k + 1 == plan.segmentCount) break;
    // The run of digits between this segment and the next, which begins
    // with a byte that is no digit.
    const size_t start = at;
    while (IsDigit(static_cast<unsigned char>(line[at]))) ++at;
    if (at == start) return false;
    shift += static_cast<int>(at - start) - 1;
    masked.shiftAfter[++runCount] = static_cast<int16_t>(shift);
  }
  if (at != size) return false;
  masked.runCount = static_cast<uint16_t>(runCount);
  return true;
}

LinePlan* FindPlan(const MaskedLine& masked, uint64_t shape) {
  if (planTable == nullptr) return nullptr;
  LinePlan& plan = planTable->plans[masked.hash & (PlanSlots - 1)];
  if (plan.hash != masked.hash || plan.keySize != masked.size || plan.shape != shape) return nullptr;
  if (memcmp(plan.key, masked.text, masked.size) != 0) return nullptr;
  return &plan;
}

LinePlan* KeepPlan(const MaskedLine& masked, const PlanItem* items, int itemCount, uint64_t shape) {
  if (itemCount > PlanItemLimit) return nullptr;
  if (planTable == nullptr) {
    static const auto table = std::make_unique<PlanTable>();
    planTable = table.get();
  }
  LinePlan& plan = planTable->plans[masked.hash & (PlanSlots - 1)];
  plan.hash = masked.hash;
  plan.shape = shape;
  plan.rendered = false;
  plan.next = nullptr;
  plan.needsMore = false;
  plan.keySize = masked.size;
  memcpy(plan.key, masked.text, masked.size);
  // The text between the runs of digits.
  plan.segmentCount = static_cast<uint16_t>(masked.runCount + 1);
  uint16_t from = 0;
  for (int run = 0; run < masked.runCount; ++run) {
    plan.segments[run] = {from, static_cast<uint16_t>(masked.runAt[run] - from)};
    from = static_cast<uint16_t>(masked.runAt[run] + 1);
  }
  plan.segments[masked.runCount] = {from, static_cast<uint16_t>(masked.size - from)};
  // A place of the line less what the runs of digits before it are longer
  // than their '0': pieces begin and end between tokens, never inside a run.
  int run = 0;
  auto masking = [&](uint16_t place, uint8_t& runsBefore) {
    while (run < masked.runCount && masked.runAt[run] + masked.shiftAfter[run + 1] + 1 <= place) ++run;
    runsBefore = static_cast<uint8_t>(run);
    return static_cast<uint16_t>(place - masked.shiftAfter[run]);
  };
  // Copies next to each other in the rebuilt line are one step.
  int stepCount = 0;
  uint16_t fixedSize = 0;
  for (int i = 0; i < itemCount; ++i) {
    PlanItem item = items[i];
    item.start = masking(items[i].start, item.runsBeforeStart);
    item.end = masking(items[i].end, item.runsBeforeEnd);
    const bool fixedWord = item.wordAsItStands && item.runsBeforeStart == item.runsBeforeEnd;
    if (item.count == 0 || fixedWord) {
      auto size = static_cast<uint16_t>(item.end - item.start);
      if (size_t{fixedSize} + size + 1 > LinePlan::PlanFixedLimit) {  // never: the bound holds every key
        plan.hash = 0;
        return nullptr;
      }
      memcpy(plan.fixed + fixedSize, masked.text + item.start, size);
      if (fixedWord) plan.fixed[fixedSize + size++] = ' ';
      if (stepCount > 0 && plan.steps[stepCount - 1].count == 0) {
        plan.steps[stepCount - 1].end = static_cast<uint16_t>(fixedSize + size);
      } else {
        plan.steps[stepCount++] = {fixedSize, static_cast<uint16_t>(fixedSize + size), 0, 0, false, 0, 0, false};
      }
      fixedSize = static_cast<uint16_t>(fixedSize + size);
      continue;
    }
    plan.memos[stepCount].textSize = 0;
    plan.steps[stepCount++] = item;
  }
  plan.stepCount = static_cast<uint16_t>(stepCount);
  return &plan;
}

bool RememberLine(PlannedLine& planned, const char* line, size_t size, const MaskedLine& masked) {
  if (!PlannedLineFits(size)) return false;
  memcpy(planned.text, line, size);
  memcpy(planned.shiftAfter, masked.shiftAfter, (masked.runCount + 1) * sizeof masked.shiftAfter[0]);
  planned.size = static_cast<uint16_t>(size);
  for (size_t at = 0; at < size; at += 16) {
    const unsigned wanted = size - at < 16 ? (1u << (size - at)) - 1 : 0xffffu;
    planned.digits[at / 16] = static_cast<uint16_t>(DigitMask(line + at) & wanted);
  }
  return true;
}

void RememberDigits(PlannedLine& planned, const char* line, size_t size) {
  if (size != planned.size || !PlannedLineFits(size)) return;  // never: DiffersOnlyInDigits compared the sizes
  memcpy(planned.text, line, size);
}

bool DiffersOnlyInDigits(const PlannedLine& planned, const char* line, size_t size, ChangedBytes& changed) {
  if (size != planned.size) return false;
  for (auto& word : changed.bits) word = 0;
  for (size_t at = 0; at < size; at += 16) {
    unsigned digits = DigitMask(line + at);
    unsigned differing = ~SameMask(line + at, planned.text + at) & 0xffffu;
    if (size - at < 16) {  // the bytes behind the line do not count
      const unsigned wanted = (1u << (size - at)) - 1;
      digits &= wanted;
      differing &= wanted;
    }
    // The same digits in the same places; where the bytes differ, digits.
    if (digits != planned.digits[at / 16] || (differing & ~digits) != 0) return false;
    changed.bits[at / 64] |= static_cast<uint64_t>(differing) << (at % 64);
  }
  return true;
}
