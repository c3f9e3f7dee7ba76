// Tests of the variable list: the constants, creation order, first-match lookup and kills.
#include "vars/variablelist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, double>>;

Entries Walk(const CVariableList& list) {
  Entries entries;
  for (const auto& variable : list) entries.emplace_back(variable->GetName(), variable->GetValue());
  return entries;
}

TEST(VariableList, StartsWithTheThreeConstants) {
  CVariableList list;
  EXPECT_EQ(Walk(list), (Entries{{"Pi", 3.1415927}, {"Ln10", 2.30258509299405}, {"R2D2", 0.707106781}}));
  for (const char* name : {"pi", "PI", "Pi ", "", "ln10"}) EXPECT_EQ(list.FindVariable(name), nullptr) << name;
  ASSERT_NE(list.FindVariable("R2D2"), nullptr);
  EXPECT_EQ(list.FindVariable("R2D2")->GetValue(), 0.707106781);
}

TEST(VariableList, FindsAndKillsTheFirstOfAName) {
  CVariableList list;
  list.AddVariable("x", 1);
  list.AddVariable("y", 5);
  list.AddVariable("x", 2);
  EXPECT_EQ(list.FindVariable("x")->GetValue(), 1);
  list.FindVariable("x")->SetValue(10);
  EXPECT_TRUE(list.KillVariable("x"));
  EXPECT_EQ(list.FindVariable("x")->GetValue(), 2);
  EXPECT_TRUE(list.KillVariable("x"));
  EXPECT_FALSE(list.KillVariable("x"));
  EXPECT_EQ(list.FindVariable("x"), nullptr);

  // A constant goes like any variable; the names around it keep their order.
  EXPECT_TRUE(list.KillVariable("Ln10"));
  list.AddVariable("Ln10", 3);
  EXPECT_EQ(Walk(list), (Entries{{"Pi", 3.1415927}, {"R2D2", 0.707106781}, {"y", 5}, {"Ln10", 3}}));

  list.Reset();
  EXPECT_EQ(Walk(list), Walk(CVariableList()));
  EXPECT_EQ(list.FindVariable("y"), nullptr);
}

// The list against a plain vector searched from its start, over a long mixed
// run of adds and kills with many repeated names. With few names each name
// comes and goes with its duplicates; with many the index grows and its
// entries move as others are removed.
TEST(VariableList, LookupAgreesWithALinearSearch) {
  for (unsigned names : {40u, 3000u}) {
    CVariableList list;
    Entries model = Walk(list);
    uint32_t seed = 12345;
    auto next = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) & 0x7fff;
    };
    // Names of a few first letters, so that each letter's names come and go.
    auto name = [](unsigned n) { return n == 0 ? std::string("Pi") : std::string(1, "vwxyz"[n % 5]) + std::to_string(n); };
    for (int step = 0; step < 4000; ++step) {
      std::string chosen = name(next() % names);
      if (next() % 3 != 0) {
        double value = step;
        list.AddVariable(chosen, value);
        model.emplace_back(chosen, value);
      } else {
        bool killed = list.KillVariable(chosen);
        auto found = std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == chosen; });
        ASSERT_EQ(killed, found != model.end()) << chosen << " at step " << step;
        if (found != model.end()) model.erase(found);
      }
      if (step % 97 == 0) {
        ASSERT_EQ(Walk(list), model) << "at step " << step;
        // Every name, present or not, after the entries have moved.
        std::map<std::string, double> firstOfName;
        for (const auto& [key, value] : model) firstOfName.emplace(key, value);
        for (unsigned n = 0; n < names; ++n) {
          auto found = firstOfName.find(name(n));
          const CVariable* variable = list.FindVariable(name(n));
          ASSERT_EQ(variable != nullptr, found != firstOfName.end()) << name(n) << " at step " << step;
          if (variable != nullptr) {
            ASSERT_EQ(variable->GetValue(), found->second) << name(n);
          }
        }
      }
      for (unsigned n = 0; n < names; n += names / 6 + 1) {
        auto found = std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == name(n); });
        const CVariable* variable = list.FindVariable(name(n));
        ASSERT_EQ(variable != nullptr, found != model.end());
        if (variable != nullptr) {
          ASSERT_EQ(variable->GetValue(), found->second);
        }
      }
    }
    EXPECT_EQ(Walk(list), model);
    EXPECT_EQ(list.Size(), model.size());
  }
}

// Names of every length up to 24 and names that differ from them in one
// byte anywhere: each finds its own variable, whatever part of the name the
// hash, the slot and the comparison read in words or in bytes, also after
// others are killed.
TEST(VariableList, NamesOfEveryLengthFindTheirOwnVariable) {
  CVariableList list;
  std::vector<std::pair<std::string, double>> added;
  for (size_t size = 1; size <= 24; ++size) {
    const std::string base(size, 'a');
    added.emplace_back(base, static_cast<double>(added.size()));
    for (size_t at = 0; at < size; ++at) {
      std::string changed = base;
      changed[at] = 'b';
      added.emplace_back(changed, static_cast<double>(added.size()));
    }
  }
  for (const auto& [name, value] : added) list.AddVariable(name, value);
  for (const auto& [name, value] : added) {
    const CVariable* variable = list.FindVariable(name);
    ASSERT_NE(variable, nullptr) << name;
    EXPECT_EQ(variable->GetValue(), value) << name;
  }
  for (size_t size = 1; size <= 24; ++size) {
    std::string absent(size, 'a');
    absent[size / 2] = 'c';
    EXPECT_EQ(list.FindVariable(absent), nullptr) << absent;
  }
  // Every other one killed: the slots that move into the gaps stay found.
  for (size_t i = 0; i < added.size(); i += 2) ASSERT_TRUE(list.KillVariable(added[i].first)) << added[i].first;
  for (size_t i = 0; i < added.size(); ++i) {
    const CVariable* variable = list.FindVariable(added[i].first);
    if (i % 2 == 0) {
      EXPECT_EQ(variable, nullptr) << added[i].first;
    } else {
      ASSERT_NE(variable, nullptr) << added[i].first;
      EXPECT_EQ(variable->GetValue(), added[i].second) << added[i].first;
    }
  }
}

}  // namespace
