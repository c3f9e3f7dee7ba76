// The answers of expression groups, kept by the group's text and good while the variables they read keep their values.
#include "preproc/groupcache.h"

#include <array>
#include <memory>

uint32_t GroupKeyHash(std::string_view key) {
  uint32_t hash = 2166136261u;
  for (char ch : key) hash = (hash ^ static_cast<unsigned char>(ch)) * 16777619u;
  return hash ^ (hash >> 15);
}

GroupAnswer* groupAnswers = nullptr;

void MakeGroupAnswers() {
  static const auto slots = std::make_unique<std::array<GroupAnswer, GroupAnswerSlots>>();
  groupAnswers = slots->data();
}
