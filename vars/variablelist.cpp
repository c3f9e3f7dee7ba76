// The ordered list of named doubles, with an index that finds the first variable of a name.
#include "vars/variablelist.h"

#include <algorithm>
#include <cstring>

#include "diagnostics/diagnostics.h"

CVariableList theVariables;

static void AddConstants(CVariableList& list) {
  list.AddVariable("Pi", 3.1415927);
  list.AddVariable("Ln10", 2.30258509299405);
  list.AddVariable("R2D2", 0.707106781);
}

const std::string& CVariable::ValueText() const {
  if (textStamp != stamp) {
    valueText = FormatNumber(value);
    textStamp = stamp;
  }
  return valueText;
}

CVariableList::CVariableList() { AddConstants(*this); }

CVariableList::~CVariableList() = default;

// The last bytes of a text, fewer than eight, as a copy of them into a
// zeroed word would give them, read by loads that overlap instead of a call.
[[gnu::always_inline]] static inline uint64_t ShortWord(const char* text, size_t size) {
  if (size >= 4) {
    uint32_t low, high;
    std::memcpy(&low, text, 4);
    std::memcpy(&high, text + size - 4, 4);
    return low | static_cast<uint64_t>(high) << (8 * (size - 4));
  }
  if (size == 0) return 0;
  auto byte = [text](size_t at) { return static_cast<uint64_t>(static_cast<unsigned char>(text[at])) << (8 * at); };
  return byte(0) | byte(size / 2) | byte(size - 1);
}

// Names are short: eight bytes at a time, each word mixed in by a multiply.
[[gnu::always_inline]] static inline size_t HashOf(std::string_view name) {
  uint64_t hash = name.size() * 0x9E3779B97F4A7C15u;
  size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, name.data() + i, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDu;
    hash ^= hash >> 32;
  }
  hash = (hash ^ ShortWord(name.data() + i, name.size() - i)) * 0xC4CEB9FE1A85EC53u;
  return hash ^ (hash >> 29);
}

// A slot's key: a name of up to seven bytes itself, its size in the last
// byte; a longer one's hash, the last byte all ones.
static constexpr size_t ShortName = 7;
[[gnu::always_inline]] static inline uint64_t SlotKey(std::string_view name, size_t hash) {
  if (name.size() <= ShortName) return ShortWord(name.data(), name.size()) | static_cast<uint64_t>(name.size()) << 56;
  return hash | uint64_t{0xFF} << 56;
}

// Whether two texts of one size are equal: short ones (most names) by two
// loads of each that overlap, without a call.
static bool SameText(const char* a, const char* b, size_t size) {
  auto load = [](const char* at, auto word) {
    std::memcpy(&word, at, sizeof word);
    return word;
  };
  if (size >= 8 && size <= 16) {
    return load(a, uint64_t{}) == load(b, uint64_t{}) && load(a + size - 8, uint64_t{}) == load(b + size - 8, uint64_t{});
  }
  return std::memcmp(a, b, size) == 0;
}

// Whether the slot with this key, which matched name's, holds name: a short
// name is its key.
static bool HoldsName(const CVariable* first, std::string_view name) {
  if (name.size() <= ShortName) return true;
  const std::string& slotName = first->GetName();
  return slotName.size() == name.size() && SameText(slotName.data(), name.data(), name.size());
}

size_t CVariableList::SlotOf(std::string_view name, size_t hash) const {
  if (slots.empty()) return 0;
  const size_t mask = slots.size() - 1;
  const uint64_t key = SlotKey(name, hash);
  for (size_t i = hash & mask; slots[i].first != nullptr; i = (i + 1) & mask) {
    if (slots[i].key == key && HoldsName(slots[i].first, name)) return i;
  }
  return slots.size();
}

void CVariableList::InsertSlot(size_t hash, uint64_t key, CVariable* first) {
  if ((slotsUsed + 1) * 4 > slots.size() * 3) {
    std::vector<Slot> old(std::max<size_t>(16, slots.size() * 2));
    old.swap(slots);
    slotsUsed = 0;
    for (const Slot& slot : old) {
      if (slot.first != nullptr) InsertSlot(HashOf(slot.first->GetName()), slot.key, slot.first);
    }
  }
  const size_t mask = slots.size() - 1;
  size_t i = hash & mask;
  while (slots[i].first != nullptr) i = (i + 1) & mask;
  slots[i] = {key, first};
  ++slotsUsed;
}

// Frees the slot and moves later slots of the same run back into the gap, so
// that every name stays reachable from its home slot without tombstones.
void CVariableList::EraseSlot(size_t gap) {
  const size_t mask = slots.size() - 1;
  slots[gap].first = nullptr;
  --slotsUsed;
  for (size_t i = (gap + 1) & mask; slots[i].first != nullptr; i = (i + 1) & mask) {
    size_t home = HashOf(slots[i].first->GetName()) & mask;
    // The entry may fill the gap unless its home lies cyclically after the gap, up to i.
    bool staysPut = gap < i ? (home > gap && home <= i) : (home > gap || home <= i);
    if (staysPut) continue;
    slots[gap] = slots[i];
    slots[i].first = nullptr;
    gap = i;
  }
}

void CVariableList::AddVariable(const std::string& name, double value) {
  auto variable = std::make_unique<CVariable>();
  variable->SetName(name);
  variable->SetValue(value);
  CVariable* added = variable.get();
  shape = ++lastVariableStamp;
  entries.push_back(std::move(variable));
  auto& ofName = index[name];
  ofName.push_back(std::prev(entries.end()));
  if (ofName.size() == 1) {
    const size_t hash = HashOf(name);
    InsertSlot(hash, SlotKey(name, hash), added);
  }
  if (!name.empty()) ++endByteCounts[EndBytes(name)];
}

CVariable* CVariableList::FindIndexed(std::string_view name) const {
  if (slots.empty()) return nullptr;
  const size_t hash = HashOf(name);
  const uint64_t key = SlotKey(name, hash);
  const Slot* table = slots.data();
  const size_t mask = slots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    CVariable* first = table[i].first;
    if (first == nullptr) return nullptr;
    if (table[i].key == key && HoldsName(first, name)) return first;
  }
}

bool CVariableList::KillVariable(std::string_view name) {
  auto found = index.find(name);
  if (found == index.end() || found->second.empty()) return false;
  auto entry = found->second.front();
  size_t slot = SlotOf(name, HashOf(name));
  if (entry == entries.end() || entry->get() == nullptr || slot == slots.size() || slots[slot].first != entry->get()) {
    ReportError("System Error on KillVar !");
  }
  found->second.pop_front();
  if (found->second.empty()) {
    index.erase(found);
    EraseSlot(slot);
  } else {
    slots[slot].first = found->second.front()->get();
  }
  if (!name.empty()) --endByteCounts[EndBytes(name)];
  entries.erase(entry);
  shape = ++lastVariableStamp;
  return true;
}

void CVariableList::Reset() {
  index.clear();
  slots.clear();
  slotsUsed = 0;
  entries.clear();
  endByteCounts.fill(0);
  shape = ++lastVariableStamp;
  AddConstants(*this);
}
