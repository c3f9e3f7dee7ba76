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

inline uint32_t GroupKeyHash(std::string_view key) {
  uint32_t hash = 2166136261u;
  for (char ch : key) hash = (hash ^ static_cast<unsigned char>(ch)) * 16777619u;
  return hash ^ (hash >> 15);
}

// The slots, made at the first use: a program that never evaluates a line needs none.
extern GroupAnswer* groupAnswers;
void MakeGroupAnswers();

// The one slot for keys of this hash.
inline GroupAnswer& GroupAnswerSlot(uint32_t hash) {
  if (groupAnswers == nullptr) MakeGroupAnswers();
  return groupAnswers[hash & (GroupAnswerSlots - 1)];
}

// The answer is the one for key, and every name it read finds the same
// variable with the same value as then.
inline bool AnswerHolds(const GroupAnswer& answer, std::string_view key, const CVariableList& variables) {
  if (answer.shape != variables.Shape() || answer.key != key) return false;
  for (int i = 0; i < answer.readCount; ++i) {
    if (answer.reads[i]->Stamp() != answer.stamps[i]) return false;
  }
  return true;
}
