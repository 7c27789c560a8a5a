// The library's templates by name: found by name, walked in name order
// whatever order the names came in, and the order kept through entries,
// erasures and renames made between walks.
#include "GameObjects/TemplateMap.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "levelObjectFixture.h"

namespace {

std::vector<wxString> TemplateMapWalk(const CTemplateMap& map) {
  std::vector<wxString> names;
  for (const auto& [name, tmpl] : map) names.push_back(name);
  return names;
}

// Templates to enter, owned by the test.
struct STemplateMapEntries {
  CGameObjectTemplate* Make(const wxString& name) {
    owned.emplace_back(new CGameObjectTemplate(name, wxString()));
    return owned.back().get();
  }
  std::vector<std::unique_ptr<CGameObjectTemplate>> owned;
};

struct STemplateMapOrderCase {
  const char* what;
  std::vector<wxString> entered;
  std::vector<wxString> walked;
};

// Name order is code unit order: capitals before small letters, "10" before
// "9", a name before its longer names, a non-ASCII letter after them all.
TEST(TemplateMap, WalksInNameOrderWhateverOrderTheNamesCameIn) {
  const STemplateMapOrderCase cases[] = {
      {"ascending", {"Barrel", "Crate", "Rope"}, {"Barrel", "Crate", "Rope"}},
      {"descending", {"Rope", "Crate", "Barrel"}, {"Barrel", "Crate", "Rope"}},
      {"mixed",
       {"Template9", "Template10", "crate", "Crate", wxString::FromUTF8("\xC3\x9C" "ber"), "Template1", "T"},
       {"Crate", "T", "Template1", "Template10", "Template9", "crate", wxString::FromUTF8("\xC3\x9C" "ber")}},
      {"one", {"Solo"}, {"Solo"}},
  };
  for (const STemplateMapOrderCase& c : cases) {
    STemplateMapEntries entries;
    CTemplateMap map;
    for (const wxString& name : c.entered) map[name] = entries.Make(name);
    EXPECT_EQ(TemplateMapWalk(map), c.walked) << c.what;
    EXPECT_EQ(map.size(), c.walked.size()) << c.what;
    // Each walked entry holds the template entered under its name.
    for (const auto& [name, tmpl] : map) EXPECT_EQ(tmpl->GetName(), name) << c.what;
  }
}

TEST(TemplateMap, EntriesAndErasuresBetweenWalksKeepTheNameOrder) {
  STemplateMapEntries entries;
  CTemplateMap map;
  for (const char* name : {"B", "D", "F"}) map[name] = entries.Make(name);
  EXPECT_EQ(TemplateMapWalk(map), (std::vector<wxString>{"B", "D", "F"}));
  map["G"] = entries.Make("G");  // after the last
  map["A"] = entries.Make("A");  // before the first
  EXPECT_EQ(TemplateMapWalk(map), (std::vector<wxString>{"A", "B", "D", "F", "G"}));
  EXPECT_TRUE(map.Erase("D"));
  map["C"] = entries.Make("C");
  EXPECT_EQ(TemplateMapWalk(map), (std::vector<wxString>{"A", "B", "C", "F", "G"}));
  EXPECT_TRUE(map.Erase("G"));
  EXPECT_TRUE(map.Erase("A"));
  EXPECT_EQ(TemplateMapWalk(map), (std::vector<wxString>{"B", "C", "F"}));
  map.Clear();
  EXPECT_TRUE(map.empty());
  EXPECT_TRUE(TemplateMapWalk(map).empty());
  map["Z"] = entries.Make("Z");
  EXPECT_EQ(TemplateMapWalk(map), (std::vector<wxString>{"Z"}));
}

TEST(TemplateMap, FindsByNameAndMakesAnEmptyEntryOnlyWhenAsked) {
  STemplateMapEntries entries;
  CTemplateMap map;
  CGameObjectTemplate* crate = entries.Make("Crate");
  map["Crate"] = crate;
  EXPECT_EQ(map.Find("Crate"), crate);
  EXPECT_EQ(map.Find("crate"), nullptr);
  EXPECT_EQ(map.Find(""), nullptr);
  EXPECT_EQ(map.count("Rope"), 0u);
  EXPECT_EQ(map.size(), 1u);
  // Asking for the entry of a new name makes it, holding nothing yet.
  EXPECT_EQ(map["Rope"], nullptr);
  EXPECT_EQ(map.count("Rope"), 1u);
  EXPECT_EQ(TemplateMapWalk(map), (std::vector<wxString>{"Crate", "Rope"}));
  // The entry of a name already held is that entry.
  EXPECT_EQ(map["Crate"], crate);
  EXPECT_EQ(map.size(), 2u);
  EXPECT_FALSE(map.Erase("Barrel"));
  EXPECT_TRUE(map.Erase("Rope"));
  EXPECT_EQ(map.count("Rope"), 0u);
  EXPECT_FALSE(map.Erase("Rope"));
}

// The generation moves when a name may come to find another template, and
// only then; no two maps share one.
TEST(TemplateMap, TheGenerationMovesWhenANameMayFindAnotherTemplate) {
  struct SGenerationCase {
    const char* what;
    void (*change)(CTemplateMap&, STemplateMapEntries&);
    bool moves;
  };
  const SGenerationCase cases[] = {
      {"a new name entered", [](CTemplateMap& map, STemplateMapEntries& e) { map["Rope"] = e.Make("Rope"); }, false},
      {"the entry of a new name asked for", [](CTemplateMap& map, STemplateMapEntries&) { (void)map["Rope"]; },
       false},
      {"the entry of a held name asked for", [](CTemplateMap& map, STemplateMapEntries&) { (void)map["Crate"]; },
       true},
      {"a held name given another template",
       [](CTemplateMap& map, STemplateMapEntries& e) { map["Crate"] = e.Make("Crate"); }, true},
      {"a held name erased", [](CTemplateMap& map, STemplateMapEntries&) { map.Erase("Crate"); }, true},
      {"a missing name erased", [](CTemplateMap& map, STemplateMapEntries&) { map.Erase("Barrel"); }, false},
      {"cleared", [](CTemplateMap& map, STemplateMapEntries&) { map.Clear(); }, true},
      {"found, counted and walked",
       [](CTemplateMap& map, STemplateMapEntries&) {
         (void)map.Find("Crate");
         (void)map.count("Barrel");
         (void)TemplateMapWalk(map);
       },
       false},
  };
  for (const SGenerationCase& c : cases) {
    STemplateMapEntries entries;
    CTemplateMap map;
    map["Crate"] = entries.Make("Crate");
    map["Mast"] = entries.Make("Mast");
    const uint64_t before = map.Generation();
    c.change(map, entries);
    EXPECT_EQ(map.Generation() != before, c.moves) << c.what;
  }
  CTemplateMap first;
  CTemplateMap second;
  EXPECT_NE(first.Generation(), second.Generation());
  first.Clear();
  EXPECT_NE(first.Generation(), second.Generation());
}

// Enough names that the map grows several times and names share slots:
// through erasures (each name after an erased one still found), names entered
// again, and a clear followed by a new fill, every name finds what was last
// entered under it, and both walks see exactly the names held.
TEST(TemplateMap, ManyNamesStayFoundThroughErasuresAndAClear) {
  STemplateMapEntries entries;
  CTemplateMap map;
  std::map<wxString, CGameObjectTemplate*> held;
  const auto enter = [&](const wxString& name) {
    CGameObjectTemplate* made = entries.Make(name);
    map[name] = made;
    held[name] = made;
  };
  const auto expectHeld = [&](const char* when) {
    EXPECT_EQ(map.size(), held.size()) << when;
    for (const auto& [name, tmpl] : held) {
      EXPECT_EQ(map.Find(name), tmpl) << when << " " << name;
      EXPECT_EQ(map.count(name), 1u) << when << " " << name;
    }
    std::vector<wxString> names;
    for (const auto& [name, tmpl] : held) names.push_back(name);
    EXPECT_EQ(TemplateMapWalk(map), names) << when;
    std::vector<wxString> unordered;
    for (const auto& entry : map.Unordered()) {
      EXPECT_EQ(entry.second, held[entry.first]) << when << " " << entry.first;
      unordered.push_back(entry.first);
    }
    std::sort(unordered.begin(), unordered.end(),
              [](const wxString& a, const wxString& b) { return a.compare(b) < 0; });
    EXPECT_EQ(unordered, names) << when;
  };
  constexpr int kNames = 1500;
  for (int n = kNames - 1; n >= 0; --n) enter(wxString::Format("T%d", n));
  expectHeld("entered");
  for (int n = 0; n < kNames; n += 3) {
    EXPECT_TRUE(map.Erase(wxString::Format("T%d", n))) << n;
    held.erase(wxString::Format("T%d", n));
    EXPECT_EQ(map.Find(wxString::Format("T%d", n)), nullptr) << n;
  }
  expectHeld("every third erased");
  for (int n = 0; n < kNames; n += 6) enter(wxString::Format("T%d", n));
  for (int n = 1; n < kNames; n += 6) enter(wxString::Format("T%d", n));  // held: another template
  enter("New");
  expectHeld("entered again");
  map.Clear();
  held.clear();
  expectHeld("cleared");
  EXPECT_EQ(map.Find("T1"), nullptr);
  for (int n = 0; n < kNames / 2; ++n) enter(wxString::Format("U%d", n));
  expectHeld("filled after the clear");
}

class TemplateMapManagerTest : public lanthorn::test::LevelObjectFixture {};

// The manager's walks (saves, exports, the id hand-out) see the library in
// name order after renames and retirements.
TEST_F(TemplateMapManagerTest, RenamedAndRetiredTemplatesLeaveTheWalkInNameOrder) {
  for (const char* name : {"Mast", "Crate", "Sail", "Anchor"}) AddTemplate(name, "", lanthorn::test::PARTS_NONE);
  EXPECT_EQ(TemplateMapWalk(mObjects.GetTemplates()), (std::vector<wxString>{"Anchor", "Crate", "Mast", "Sail"}));
  CGameObjectTemplate* crate = mObjects.FindTemplate("Crate");
  mObjects.RenameTemplate("Crate", "Rope");
  EXPECT_EQ(TemplateMapWalk(mObjects.GetTemplates()), (std::vector<wxString>{"Anchor", "Mast", "Rope", "Sail"}));
  EXPECT_EQ(mObjects.FindTemplate("Rope"), crate);
  EXPECT_EQ(mObjects.FindTemplate("Crate"), nullptr);
  CGameObjectTemplate* mast = mObjects.RetireTemplate("Mast");
  ASSERT_NE(mast, nullptr);
  EXPECT_EQ(mast->GetName(), "Mast");
  EXPECT_EQ(mObjects.RetireTemplate("Mast"), nullptr);
  EXPECT_EQ(TemplateMapWalk(mObjects.GetTemplates()), (std::vector<wxString>{"Anchor", "Rope", "Sail"}));
}

}  // namespace
