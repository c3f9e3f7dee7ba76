// The answers of expression groups, kept by the group's text and good while the variables they read keep their values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "expr/evaluator.h"
#include "vars/variablelist.h"

inline constexpr int GroupAnswerReads = 4;           // variables one answer may depend on
inline constexpr size_t GroupAnswerKeyLimit = 64;    // longer groups are not kept
inline constexpr size_t GroupAnswerSlots = 4096;

// What the evaluation of a group without effects gave: the replacement, the
// value, the status it left, and what it read.
struct GroupAnswer {
  std::string key;    // the group as it stands in the line, blanks included
  std::string piece;  // its replacement in the line
  double value = 0.0;
  bool evaluated = false;
  bool setsStatus = false;  // the evaluation left status in exprStatus
  ExprStatus status = StatusOk;
  uint64_t shape = 0;  // the variable list's shape when it was found; 0: no answer
  int readCount = 0;
  const CVariable* reads[GroupAnswerReads];
  uint64_t stamps[GroupAnswerReads];
};

// Never 0, which marks a free slot.
inline uint32_t GroupKeyHash(std::string_view key) {
  uint32_t hash = 2166136261u;
  for (char ch : key) hash = (hash ^ static_cast<unsigned char>(ch)) * 16777619u;
  return (hash ^ (hash >> 15)) | 1u;
}

// The slots, and beside them what a look-up reads first: the hash of the key
// each slot keeps and how often other keys missed there since it was kept.
// A miss then reads no slot, and a slot is rewritten at most at every
// fourth miss of other keys, so that more keys than slots, taken in turn,
// do not rewrite a slot at every group.
struct GroupAnswerTable {
  GroupAnswer answers[GroupAnswerSlots];
  uint32_t hashes[GroupAnswerSlots] = {};
  uint8_t misses[GroupAnswerSlots] = {};
};

// Made at the first use: a program that never evaluates a line needs none.
extern GroupAnswerTable* groupAnswers;
void MakeGroupAnswers();

// The kept answer for key while every name it read finds the same variable
// with the same value as then, or nullptr.
inline const GroupAnswer* KeptAnswer(uint32_t hash, std::string_view key, const CVariableList& variables) {
  if (groupAnswers == nullptr) MakeGroupAnswers();
  const size_t at = hash & (GroupAnswerSlots - 1);
  if (groupAnswers->hashes[at] != hash) [[unlikely]] return nullptr;
  const GroupAnswer& answer = groupAnswers->answers[at];
  if (answer.shape != variables.Shape() || answer.key != key) return nullptr;
  for (int i = 0; i < answer.readCount; ++i) {
    if (answer.reads[i]->Stamp() != answer.stamps[i]) return nullptr;
  }
  return &answer;
}

// The slot to keep a new answer for the key of this hash in, or nullptr
// while the slot stays with the key it keeps.
inline GroupAnswer* SlotToKeep(uint32_t hash) {
  if (groupAnswers == nullptr) MakeGroupAnswers();
  const size_t at = hash & (GroupAnswerSlots - 1);
  uint32_t& kept = groupAnswers->hashes[at];
  if (kept != 0 && kept != hash && ++groupAnswers->misses[at] < 4) return nullptr;
  kept = hash;
  groupAnswers->misses[at] = 0;
  return &groupAnswers->answers[at];
}
