// The answers of expression groups, kept by the group's text and good while the variables they read keep their values.
#include "preproc/groupcache.h"

#include <memory>

GroupAnswerTable* groupAnswers = nullptr;

void MakeGroupAnswers() {
  static const auto table = std::make_unique<GroupAnswerTable>();
  groupAnswers = table.get();
}
