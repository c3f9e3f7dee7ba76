// The ordered list of named doubles, with an index that finds the first variable of a name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Stamps of values: every value set and every change of the list takes the
// next one, so that a stamp seen once tells that nothing changed since.
inline uint64_t lastVariableStamp = 0;

// Aligned to a cache line, as its parts are (see the members).
class alignas(64) CVariable {
 public:
  CVariable() = default;
  virtual ~CVariable() = default;
  const std::string& GetName() const { return name; }
  void SetName(const std::string& text) { name = text; }
  double GetValue() const { return value; }
  void SetValue(double v) {
    value = v;
    stamp = ++lastVariableStamp;
    reading.known = false;
    derived[0].tag = derived[1].tag = 0;
  }
  uint64_t Stamp() const { return stamp; }
  // FormatNumber of the value, formatted once for each value it takes.
  const std::string& ValueText() const;
  // What the fast path of line evaluation (fastpath/) read in the value's
  // text, kept with it until the value is set again. The fast path alone
  // reads and writes it; it lives here, beside the value it follows, because
  // the value's setter is what must drop it.
  struct TextReading {
    bool known = false;
    bool plain = false;
    bool asItStands = false;
    double value = 0.0;
  };
  TextReading& KeptReading() const { return reading; }
  // An answer the fast path derived from the value alone (the value with a
  // literal), kept under a tag that the fast path makes, never 0, until the
  // value is set again: the most recent two. Owned by the fast path as
  // KeptReading is.
  struct Derived {
    uint64_t tag = 0;  // 0: none
    double value = 0.0;
    char text[15];  // the answer's text; 16 bytes may be read from its start
    uint8_t size = 0;
  };
  const Derived* FindDerived(uint64_t tag) const {
    if (derived[0].tag == tag) return &derived[0];
    if (derived[1].tag == tag) return &derived[1];
    return nullptr;
  }
  // The entry to keep a new answer in, the older one moved aside.
  Derived& KeepDerived() const {
    derived[1] = derived[0];
    return derived[0];
  }

 private:
  // In three cache lines: what a kept answer's check reads; the answers of
  // operations; what a lone variable's answer reads. A name of up to seven
  // bytes is found without reading it here.
  std::string name;
  uint64_t stamp = ++lastVariableStamp;
  alignas(64) mutable Derived derived[2];
  alignas(64) mutable TextReading reading;
  double value = 0.0;
  mutable uint64_t textStamp = 0;  // the stamp valueText was formatted for
  mutable std::string valueText;
};

class CVariableList {
 public:
  CVariableList();  // holds "Pi", "Ln10" and "R2D2"
  virtual ~CVariableList();
  CVariableList(const CVariableList&) = delete;
  CVariableList& operator=(const CVariableList&) = delete;

  void AddVariable(const std::string& name, double value);
  // The first of the name, or nullptr. The filter by first and last byte is
  // inline: most words asked for are no variable's and cost no call.
  CVariable* FindVariable(std::string_view name) const {
    if (!name.empty() && endByteCounts[EndBytes(name)] == 0) return nullptr;
    return FindIndexed(name);
  }
  bool KillVariable(std::string_view name);              // removes the first of the name

  // Walking, in list order.
  using Entries = std::list<std::unique_ptr<CVariable>>;
  Entries::const_iterator begin() const { return entries.begin(); }
  Entries::const_iterator end() const { return entries.end(); }
  size_t Size() const { return entries.size(); }

  // Empties the list and creates the constants again (a fresh program state).
  void Reset();

  // Changes with every variable added or removed: while it stays, every name
  // finds the variable it found before.
  uint64_t Shape() const { return shape; }
  // A new shape with no variable added or removed, for a change in what a
  // name stands for in line evaluation that the list does not see: whatever
  // was kept for the old shape no longer serves.
  void NewShape() { shape = ++lastVariableStamp; }

 private:
  Entries entries;
  uint64_t shape = 0;
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  // For each name, its variables' entries in list order.
  std::unordered_map<std::string, std::list<Entries::iterator>, NameHash, std::equal_to<>> index;
  // How many names begin and end with each pair of bytes (the last one's low
  // five bits): most words of a line (numbers, operators, scene keywords)
  // are answered without hashing.
  std::array<uint32_t, 256 * 32> endByteCounts{};
  static size_t EndBytes(std::string_view name) {
    return static_cast<size_t>(static_cast<unsigned char>(name.front())) * 32 +
           (static_cast<unsigned char>(name.back()) & 31);
  }

  // The first variable of each name in one flat table (linear probing from
  // the name's hash, at most three quarters full, so that 10,000 names take
  // 256 KiB), which FindVariable reads: a look-up of a name of up to seven
  // bytes touches one slot, which holds the name, and no variable; of a
  // longer name, one slot and one name.
  struct Slot {
    uint64_t key = 0;
    CVariable* first = nullptr;  // nullptr: the slot is free
  };
  std::vector<Slot> slots;
  size_t slotsUsed = 0;
  size_t SlotOf(std::string_view name, size_t hash) const;  // slots.size() when the name has none
  CVariable* FindIndexed(std::string_view name) const;      // FindVariable past the filter
  void InsertSlot(size_t hash, uint64_t key, CVariable* first);
  void EraseSlot(size_t gap);
};

extern CVariableList theVariables;  // the variables of the run
