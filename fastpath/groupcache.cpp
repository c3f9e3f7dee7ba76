// The answers of expression groups, kept by the group's text and good while the variables they read keep their values.
#include "fastpath/groupcache.h"

#include <cstdint>
#include <cstdlib>

namespace {

uint32_t noHashes[GroupAnswerWays] = {};

}  // namespace

GroupAnswerTable groupAnswers = {nullptr, noHashes, nullptr, 0};

void MakeGroupAnswers() {
  constexpr size_t Sets = GroupAnswerSlots / GroupAnswerWays;
  struct Table {
    GroupAnswer answers[GroupAnswerSlots];
    uint32_t hashes[GroupAnswerSlots];
    GroupAnswerTable::Turns turns[Sets];
  };
  // Zeroed by calloc, which takes fresh pages as they are, without writing
  // them; the slots aligned to a cache line.
  void* memory = std::calloc(1, sizeof(Table) + alignof(Table));
  if (memory == nullptr) return;  // no answer is kept
  const auto start = (reinterpret_cast<uintptr_t>(memory) + alignof(Table) - 1) & ~uintptr_t{alignof(Table) - 1};
  auto* table = reinterpret_cast<Table*>(start);
  groupAnswers = {table->answers, table->hashes, table->turns, Sets - 1};
}
