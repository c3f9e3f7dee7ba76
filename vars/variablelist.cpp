// The ordered list of named doubles, with an index that finds the first variable of a name.
#include "vars/variablelist.h"

#include "driver/diagnostics.h"

static void AddConstants(CVariableList& list) {
  list.AddVariable("Pi", 3.1415927);
  list.AddVariable("Ln10", 2.30258509299405);
  list.AddVariable("R2D2", 0.707106781);
}

CVariableList::CVariableList() { AddConstants(*this); }

CVariableList::~CVariableList() = default;

void CVariableList::AddVariable(const std::string& name, double value) {
  auto variable = std::make_unique<CVariable>();
  variable->SetName(name);
  variable->SetValue(value);
  entries.push_back(std::move(variable));
  index[name].push_back(std::prev(entries.end()));
  if (!name.empty()) ++firstByteCounts[static_cast<unsigned char>(name.front())];
}

CVariable* CVariableList::FindVariable(std::string_view name) const {
  if (!name.empty() && firstByteCounts[static_cast<unsigned char>(name.front())] == 0) return nullptr;
  auto found = index.find(name);
  if (found == index.end() || found->second.empty()) return nullptr;
  return found->second.front()->get();
}

bool CVariableList::KillVariable(std::string_view name) {
  auto found = index.find(name);
  if (found == index.end() || found->second.empty()) return false;
  auto entry = found->second.front();
  if (entry == entries.end() || entry->get() == nullptr) ReportError("System Error on KillVar !");
  found->second.pop_front();
  if (found->second.empty()) index.erase(found);
  if (!name.empty()) --firstByteCounts[static_cast<unsigned char>(name.front())];
  entries.erase(entry);
  return true;
}

void CVariableList::Reset() {
  index.clear();
  entries.clear();
  firstByteCounts.fill(0);
  AddConstants(*this);
}
