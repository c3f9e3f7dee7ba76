// The answers of expression groups, kept by the group's text and good while the variables they read keep their values.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "vars/variablelist.h"

inline constexpr int GroupAnswerReads = 4;         // variables one answer may depend on
inline constexpr size_t GroupAnswerText = 40;      // room for a key and its piece together
inline constexpr size_t GroupAnswerKeyLimit = 32;  // longer groups are not kept
inline constexpr size_t GroupAnswerWays = 4;       // slots a key may be kept in
inline constexpr size_t GroupAnswerSlots = 4096;

// What the evaluation of a group without effects gave: the replacement, the
// value, and what it read; in two cache lines, the key and the piece in the
// first.
struct alignas(64) GroupAnswer {
  uint64_t shape;  // the variable list's shape when it was found
  double value;
  uint8_t keySize;
  uint8_t pieceSize;
  bool evaluated;
  uint8_t readCount;
  char text[GroupAnswerText];  // the group as it stands in the line, blanks included; then its piece
  struct Read {
    const CVariable* variable;
    uint64_t stamp;
  } reads[GroupAnswerReads];

  // Its replacement in the line. Sixteen bytes may be read from its start.
  std::string_view Piece() const { return {text + keySize, pieceSize}; }
};
static_assert(sizeof(GroupAnswer) == 128);
// Sixteen bytes may be read or written from any place in the text.
static_assert(offsetof(GroupAnswer, text) + GroupAnswerText + 16 <= sizeof(GroupAnswer));

// Never 0, which marks a free slot.
inline uint32_t GroupKeyHash(std::string_view key) {
  uint32_t hash = 2166136261u;
  for (char ch : key) hash = (hash ^ static_cast<unsigned char>(ch)) * 16777619u;
  return (hash ^ (hash >> 15)) | 1u;
}

// The slots, in sets of GroupAnswerWays that a key's hash picks, and beside
// them what a look-up reads first: the hash of the key each slot keeps. A
// miss then reads no slot. The table stays at 4,096 slots (512 KiB) in a
// scene of many variables too: a table that held all of such a scene's
// groups would cost more in memory traffic than the misses it saves.
struct GroupAnswerTable {
  GroupAnswer* answers = nullptr;
  uint32_t* hashes;  // 0: the slot is free
  // For each set, how often other keys missed there since a slot of it was
  // last given to a new key, and the slot to give next: a slot is given away
  // at every fourth miss only, so that more keys than slots, taken in turn,
  // do not rewrite a slot at every group.
  struct Turns {
    uint8_t misses;
    uint8_t next;
  }* turns;
  size_t setMask = 0;
};

// Before the first answer is kept it has one set of free slots.
extern GroupAnswerTable groupAnswers;

// Which slot of the set keeps hash (hash 0: which is free), or -1.
inline int GroupAnswerWay(size_t set, uint32_t hash) {
  const uint32_t* kept = groupAnswers.hashes + set * GroupAnswerWays;
#if defined(__SSE2__)
  static_assert(GroupAnswerWays * sizeof(uint32_t) == sizeof(__m128i));
  const __m128i keys = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept));
  const int found = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(keys, _mm_set1_epi32(static_cast<int>(hash)))));
  return found != 0 ? std::countr_zero(static_cast<unsigned>(found)) : -1;
#else
  for (size_t way = 0; way < GroupAnswerWays; ++way) {
    if (kept[way] == hash) return static_cast<int>(way);
  }
  return -1;
#endif
}

inline size_t GroupAnswerSet(uint32_t hash) { return (hash >> 1) & groupAnswers.setMask; }  // bit 0 is always set

// Whether the kept key is key, which lies in a buffer with 16 bytes to spare
// behind it. The key was written to that buffer just before: keys of up to
// 16 bytes are read in words of 8 that overlap, which wide stores hand on
// more often than loads of 16.
inline bool SameKey(const GroupAnswer& answer, std::string_view key) {
  const size_t size = key.size();
  if (answer.keySize != size) return false;
  auto word = [](const char* at) {
    uint64_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
  };
  if (size <= 8) {
    const uint64_t mask = size == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * size)) - 1;
    return ((word(answer.text) ^ word(key.data())) & mask) == 0;
  }
  if (size <= 16) {
    return word(answer.text) == word(key.data()) && word(answer.text + size - 8) == word(key.data() + size - 8);
  }
  return std::memcmp(answer.text, key.data(), size) == 0;
}

// The kept answer for key (which lies in a buffer with 16 bytes to spare
// behind it) while every name it read finds the same variable with the same
// value as then, or nullptr.
inline const GroupAnswer* KeptAnswer(uint32_t hash, std::string_view key, const CVariableList& variables) {
  const size_t set = GroupAnswerSet(hash);
  const int way = GroupAnswerWay(set, hash);
  if (way < 0) [[unlikely]] return nullptr;
  const GroupAnswer& answer = groupAnswers.answers[set * GroupAnswerWays + static_cast<size_t>(way)];
  if (answer.shape != variables.Shape() || !SameKey(answer, key)) return nullptr;
  for (int i = 0; i < answer.readCount; ++i) {
    if (answer.reads[i].variable->Stamp() != answer.reads[i].stamp) return nullptr;
  }
  return &answer;
}

// Makes the table at the first answer kept (a program that never evaluates
// a line needs none); without memory for it, answers is left null.
void MakeGroupAnswers();

// The slot to keep a new answer for the key of this hash in, or nullptr
// while the set's slots stay with the keys they keep.
inline GroupAnswer* SlotToKeep(uint32_t hash) {
  if (groupAnswers.answers == nullptr) [[unlikely]] {
    MakeGroupAnswers();
    if (groupAnswers.answers == nullptr) return nullptr;
  }
  const size_t set = GroupAnswerSet(hash);
  int way = GroupAnswerWay(set, hash);
  if (way < 0) way = GroupAnswerWay(set, 0);
  GroupAnswerTable::Turns& turns = groupAnswers.turns[set];
  if (way < 0) {
    if (++turns.misses < 4) return nullptr;
    turns.misses = 0;
    way = turns.next;
    turns.next = static_cast<uint8_t>((way + 1) % GroupAnswerWays);
  }
  const size_t at = set * GroupAnswerWays + static_cast<size_t>(way);
  groupAnswers.hashes[at] = hash;
  return &groupAnswers.answers[at];
}
