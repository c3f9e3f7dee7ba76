// The answers of expression groups, kept by the group's text and good while the variables they read keep their values.
#include "preproc/groupcache.h"

#include <array>
#include <memory>

GroupAnswer* groupAnswers = nullptr;

void MakeGroupAnswers() {
  static const auto slots = std::make_unique<std::array<GroupAnswer, GroupAnswerSlots>>();
  groupAnswers = slots->data();
}
