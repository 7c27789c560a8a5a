// The interned property texts: ids per category in order of first insertion,
// more of them than 16-bit ids could number, and a full category that
// refuses new texts instead of reusing "no text".
#include "Components/StringManager.h"

#include <memory>

#include <gtest/gtest.h>

#include "Components/BaseProperty.h"
#include "Components/TextProperties.h"
#include "LogManager/LogManager.h"
#include "quietAsserts.h"
#include "scopedStringTable.h"
#include "testSupport.h"
#include "tbx/core/assert.h"

namespace {

using lanthorn::test::CountLogEntries;
using lanthorn::test::QuietAsserts;

// Every test starts from empty categories.
class StringManager : public ::testing::Test {
 protected:
  lanthorn::test::ScopedStringTable m_texts;
  CStringManager* m_pManager = CStringManager::GetSingleton();
};

TEST_F(StringManager, IdsFollowFirstInsertionAndRepeatsKeepTheirId) {
  EXPECT_EQ(m_pManager->AddString(STRING_PROPERTY_NAME, "b"), 1);
  EXPECT_EQ(m_pManager->AddString(STRING_PROPERTY_NAME, "a"), 2);
  EXPECT_EQ(m_pManager->AddString(STRING_PROPERTY_NAME, "c"), 3);
  EXPECT_EQ(m_pManager->AddString(STRING_PROPERTY_NAME, "a"), 2);
  // Letter case counts.
  EXPECT_EQ(m_pManager->AddString(STRING_PROPERTY_NAME, "A"), 4);
  // The empty text is a text like any other.
  EXPECT_EQ(m_pManager->AddString(STRING_PROPERTY_NAME, ""), 5);
  EXPECT_EQ(m_pManager->AddString(STRING_PROPERTY_NAME, ""), 5);
  EXPECT_EQ(m_pManager->GetCount(STRING_PROPERTY_NAME), 5);

  EXPECT_EQ(m_pManager->GetString(STRING_PROPERTY_NAME, 2), "a");
  EXPECT_EQ(m_pManager->GetString(STRING_PROPERTY_NAME, 4), "A");
  EXPECT_EQ(m_pManager->GetString(STRING_PROPERTY_NAME, kNoStringId), "");
}

TEST_F(StringManager, CategoriesHaveIndependentIds) {
  m_pManager->AddString(STRING_PROPERTY_NAME, "first");
  EXPECT_EQ(m_pManager->AddString(STRING_PROPERTY_NAME, "speed"), 2);
  EXPECT_EQ(m_pManager->AddString(STRING_DESCRIPTION, "speed"), 1);
  EXPECT_EQ(m_pManager->AddString(STRING_SCRIPT_TEXT, "speed"), 1);
  EXPECT_EQ(m_pManager->GetCount(STRING_UNIT), 0);
  EXPECT_EQ(m_pManager->GetString(STRING_DESCRIPTION, 1), "speed");
}

TEST_F(StringManager, InvalidCategoriesAndIdsGiveNoText) {
  QuietAsserts quiet;
  EXPECT_EQ(m_pManager->AddString(-1, "x"), kNoStringId);
  EXPECT_EQ(m_pManager->AddString(STRING_CATEGORY_COUNT, "x"), kNoStringId);
  m_pManager->AddString(STRING_UNIT, "m");
  EXPECT_EQ(m_pManager->GetString(STRING_UNIT, 0), "");
  EXPECT_EQ(m_pManager->GetString(STRING_UNIT, 2), "");
  EXPECT_EQ(m_pManager->GetString(STRING_CATEGORY_COUNT, 1), "");
}

// A level may hold more distinct texts than 16 bits can number: a category
// takes 70,000 of them without a report, each with its own id, and a
// property whose name came last still reads its name.
TEST_F(StringManager, CategoryHoldsMoreTextsThanSixteenBitIdsCount) {
  CLogManager log;
  log.EnableConsole(false);
  constexpr int kCount = 70000;
  for (int i = 1; i <= kCount; ++i) {
    ASSERT_EQ(m_pManager->AddString(STRING_VALUE, wxString::Format("%d", i)), StringId(i));
    m_pManager->AddString(STRING_PROPERTY_NAME, wxString::Format("name %d", i));
  }
  EXPECT_EQ(m_pManager->GetCount(STRING_VALUE), kCount);
  EXPECT_EQ(m_pManager->GetString(STRING_VALUE, 65535), "65535");
  EXPECT_EQ(m_pManager->GetString(STRING_VALUE, kCount), "70000");
  EXPECT_EQ(m_pManager->FindString(STRING_VALUE, "69999"), StringId(69999));
  EXPECT_EQ(m_pManager->AddString(STRING_VALUE, "65536"), StringId(65536));
  EXPECT_EQ(CountLogEntries(log, SLogEntry::KIND_ERROR), 0);

  std::unique_ptr<CBaseProperty> late(CreateProperty("the last name", "string", "the last value", "", "", "", ""));
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->GetName(), "the last name");
  EXPECT_EQ(late->AsString()->GetValue(), "the last value");
}

// A full category refuses new texts and says so once, however many it
// refuses, until it is cleared; the texts it holds keep their ids, and other
// categories take texts as before. The limit is lowered to a few texts: the
// real one is two billion.
TEST_F(StringManager, FullCategoryRefusesNewTextsAndSaysSoOnceUntilCleared) {
  struct SLimit {
    explicit SLimit(StringId limit) { CStringManager::SetCategoryLimit(limit); }
    ~SLimit() { CStringManager::SetCategoryLimit(kMaxStringId); }
  } limit(3);
  CLogManager log;
  log.EnableConsole(false);
  for (StringId i = 1; i <= 3; ++i) ASSERT_EQ(m_pManager->AddString(STRING_VALUE, wxString::Format("%u", i)), i);
  EXPECT_EQ(CountLogEntries(log, SLogEntry::KIND_ERROR), 0);

  EXPECT_EQ(m_pManager->AddString(STRING_VALUE, "one more"), kNoStringId);
  EXPECT_EQ(m_pManager->GetCount(STRING_VALUE), 3);
  EXPECT_EQ(m_pManager->FindString(STRING_VALUE, "one more"), kNoStringId);
  EXPECT_EQ(m_pManager->AddString(STRING_VALUE, "3"), 3u);
  EXPECT_EQ(m_pManager->GetString(STRING_VALUE, 3), "3");
  EXPECT_EQ(m_pManager->AddString(STRING_ENUM, "one more"), 1u);
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(m_pManager->AddString(STRING_VALUE, wxString::Format("extra %d", i)), kNoStringId);
  EXPECT_EQ(CountLogEntries(log, SLogEntry::KIND_ERROR), 1);

  // Cleared and filled again (the next load): a new report, once.
  m_pManager->Clear();
  for (StringId i = 1; i <= 3; ++i) ASSERT_EQ(m_pManager->AddString(STRING_VALUE, wxString::Format("%u", i)), i);
  EXPECT_EQ(CountLogEntries(log, SLogEntry::KIND_ERROR), 1);
  EXPECT_EQ(m_pManager->AddString(STRING_VALUE, "again"), kNoStringId);
  EXPECT_EQ(m_pManager->AddString(STRING_VALUE, "and again"), kNoStringId);
  EXPECT_EQ(CountLogEntries(log, SLogEntry::KIND_ERROR), 2);
}

TEST_F(StringManager, FindStringAnswersStoredIdsAndStoresNothing) {
  m_pManager->AddString(STRING_PROPERTY_NAME, "speed");
  m_pManager->AddString(STRING_PROPERTY_NAME, "");
  EXPECT_EQ(m_pManager->FindString(STRING_PROPERTY_NAME, "speed"), 1);
  EXPECT_EQ(m_pManager->FindString(STRING_PROPERTY_NAME, ""), 2);
  EXPECT_EQ(m_pManager->FindString(STRING_PROPERTY_NAME, "Speed"), kNoStringId);
  EXPECT_EQ(m_pManager->FindString(STRING_UNIT, "speed"), kNoStringId);
  EXPECT_EQ(m_pManager->FindString(-1, "speed"), kNoStringId);
  EXPECT_EQ(m_pManager->GetCount(STRING_PROPERTY_NAME), 2);
  EXPECT_EQ(m_pManager->GetCount(STRING_UNIT), 0);
  m_pManager->Clear();
  EXPECT_EQ(m_pManager->FindString(STRING_PROPERTY_NAME, "speed"), kNoStringId);
  // Texts handed back by Clear are reused, and read as what was added anew.
  EXPECT_EQ(m_pManager->AddString(STRING_PROPERTY_NAME, "hp"), 1);
  EXPECT_EQ(m_pManager->GetString(STRING_PROPERTY_NAME, 1), "hp");
  EXPECT_EQ(m_pManager->FindString(STRING_PROPERTY_NAME, "hp"), 1);
}

// Many texts, some alike but for one character or a length, are each found
// by their own id however the index grew; after a clear only the texts added
// again are found, under their new ids.
TEST_F(StringManager, EveryTextKeepsItsIdAsTheTableGrowsAndAfterAClear) {
  constexpr int kCount = 3000;
  const auto text = [](int i) { return wxString::Format("mesh%d.bdae", i); };
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(m_pManager->AddString(STRING_VALUE, text(i)), StringId(2 * i + 1));
    ASSERT_EQ(m_pManager->AddString(STRING_VALUE, text(i) + "x"), StringId(2 * i + 2));
  }
  for (int i = kCount - 1; i >= 0; --i) {
    ASSERT_EQ(m_pManager->FindString(STRING_VALUE, text(i)), StringId(2 * i + 1));
    ASSERT_EQ(m_pManager->AddString(STRING_VALUE, text(i) + "x"), StringId(2 * i + 2));
  }
  EXPECT_EQ(m_pManager->FindString(STRING_VALUE, "mesh.bdae"), kNoStringId);
  EXPECT_EQ(m_pManager->FindString(STRING_VALUE, text(kCount)), kNoStringId);
  EXPECT_EQ(m_pManager->GetCount(STRING_VALUE), 2 * kCount);

  m_pManager->Clear();
  for (int i = 0; i < 10; ++i) ASSERT_EQ(m_pManager->AddString(STRING_VALUE, text(20 - i)), StringId(i + 1));
  EXPECT_EQ(m_pManager->FindString(STRING_VALUE, text(11)), StringId(10));
  EXPECT_EQ(m_pManager->FindString(STRING_VALUE, text(0)), kNoStringId);
  EXPECT_EQ(m_pManager->FindString(STRING_VALUE, text(0) + "x"), kNoStringId);
  EXPECT_EQ(m_pManager->GetCount(STRING_VALUE), 10);
}

// Texts asked for again in any order keep their ids, in their category
// only; after a clear they are numbered afresh.
TEST_F(StringManager, TextsAskedForAgainKeepTheirIdsUntilCleared) {
  const struct {
    int category;
    const char* text;
    StringId id;
  } steps[] = {
      {STRING_VALUE, "Crate", 1}, {STRING_VALUE, "Crate", 1},   {STRING_VALUE, "crate 1", 2},
      {STRING_VALUE, "Crate", 1}, {STRING_VALUE, "crate 2", 3}, {STRING_VALUE, "crate 1", 2},
      {STRING_VALUE, "crate", 4}, {STRING_ENUM, "Crate", 1},    {STRING_VALUE, "Crate ", 5},
      {STRING_VALUE, "", 6},      {STRING_VALUE, "crate 2", 3}, {STRING_VALUE, "", 6},
  };
  for (const auto& step : steps) EXPECT_EQ(m_pManager->AddString(step.category, step.text), step.id) << step.text;
  EXPECT_EQ(m_pManager->GetCount(STRING_VALUE), 6);
  m_pManager->Clear();
  EXPECT_EQ(m_pManager->AddString(STRING_VALUE, "crate 2"), 1u);
  EXPECT_EQ(m_pManager->AddString(STRING_VALUE, "Crate"), 2u);
  EXPECT_EQ(m_pManager->AddString(STRING_VALUE, "crate 2"), 1u);
  EXPECT_EQ(m_pManager->GetString(STRING_VALUE, 1), "crate 2");
  EXPECT_EQ(m_pManager->GetCount(STRING_VALUE), 2);
}

// A library read again asks for its texts in the order they were stored,
// one value repeated between the others: each keeps its id, and a text that
// is not the one stored next (another, the next one in other letter case, a
// new one, the first after a clear) gets its own id all the same.
TEST_F(StringManager, TextsAskedForInTheirStoredOrderKeepTheirIds) {
  const char* const stored[] = {"mesh0.bdae", "walk", "mesh1.bdae", "mesh2.bdae", "mesh3.bdae", "mesh4.bdae"};
  for (const char* text : stored) m_pManager->AddString(STRING_VALUE, text);
  const struct {
    const char* text;
    StringId id;
  } steps[] = {
      {"mesh0.bdae", 1}, {"walk", 2},       {"mesh1.bdae", 3}, {"walk", 2},
      {"mesh2.bdae", 4}, {"walk", 2},       {"mesh3.bdae", 5}, {"mesh4.bdae", 6},
      {"mesh2.bdae", 4}, {"MESH3.BDAE", 7}, {"mesh3.bdae", 5}, {"mesh4.bdae", 6},
      {"mesh5.bdae", 8}, {"mesh0.bdae", 1}, {"walk", 2},       {"mesh1.bdae", 3},
  };
  for (const auto& step : steps)
    EXPECT_EQ(m_pManager->AddString(STRING_VALUE, step.text), step.id) << step.text;
  EXPECT_EQ(m_pManager->GetCount(STRING_VALUE), 8);
  m_pManager->Clear();
  EXPECT_EQ(m_pManager->AddString(STRING_VALUE, "walk"), 1u);
  EXPECT_EQ(m_pManager->AddString(STRING_VALUE, "mesh1.bdae"), 2u);
  EXPECT_EQ(m_pManager->AddString(STRING_VALUE, "mesh2.bdae"), 3u);
  EXPECT_EQ(m_pManager->GetString(STRING_VALUE, 2), "mesh1.bdae");
}

// A kept id is what AddString would answer: the same id while the table
// holds the text, and the text's new id after a clear, whatever id the cache
// held before.
TEST_F(StringManager, AddStringOnceAnswersTheTextsIdAcrossClears) {
  SStringIdCache cache;
  m_pManager->AddString(STRING_PROPERTY_NAME, "first");
  EXPECT_EQ(m_pManager->AddStringOnce(STRING_PROPERTY_NAME, "EditorName", cache), 2u);
  EXPECT_EQ(m_pManager->AddStringOnce(STRING_PROPERTY_NAME, "EditorName", cache), 2u);
  EXPECT_EQ(m_pManager->GetCount(STRING_PROPERTY_NAME), 2);
  m_pManager->Clear();
  m_pManager->AddString(STRING_PROPERTY_NAME, "a");
  m_pManager->AddString(STRING_PROPERTY_NAME, "b");
  EXPECT_EQ(m_pManager->AddStringOnce(STRING_PROPERTY_NAME, "EditorName", cache), 3u);
  EXPECT_EQ(m_pManager->GetString(STRING_PROPERTY_NAME, 3), "EditorName");
  // Another category's cache is its own.
  SStringIdCache description;
  EXPECT_EQ(m_pManager->AddStringOnce(STRING_DESCRIPTION, "", description), 1u);
  EXPECT_EQ(m_pManager->GetCount(STRING_DESCRIPTION), 1);
}

// A missing text is found once it is added, and missing again after a clear;
// a found one is found again without being stored twice.
TEST_F(StringManager, FindStringOnceFollowsAddsAndClears) {
  SStringIdCache cache;
  EXPECT_EQ(m_pManager->FindStringOnce(STRING_PROPERTY_NAME, "sceneSeg", cache), kNoStringId);
  EXPECT_EQ(m_pManager->FindStringOnce(STRING_PROPERTY_NAME, "sceneSeg", cache), kNoStringId);
  m_pManager->AddString(STRING_PROPERTY_NAME, "other");
  EXPECT_EQ(m_pManager->FindStringOnce(STRING_PROPERTY_NAME, "sceneSeg", cache), kNoStringId);
  m_pManager->AddString(STRING_PROPERTY_NAME, "sceneSeg");
  EXPECT_EQ(m_pManager->FindStringOnce(STRING_PROPERTY_NAME, "sceneSeg", cache), 2u);
  EXPECT_EQ(m_pManager->FindStringOnce(STRING_PROPERTY_NAME, "sceneSeg", cache), 2u);
  EXPECT_EQ(m_pManager->GetCount(STRING_PROPERTY_NAME), 2);
  m_pManager->Clear();
  EXPECT_EQ(m_pManager->FindStringOnce(STRING_PROPERTY_NAME, "sceneSeg", cache), kNoStringId);
  m_pManager->AddString(STRING_PROPERTY_NAME, "sceneSeg");
  EXPECT_EQ(m_pManager->FindStringOnce(STRING_PROPERTY_NAME, "sceneSeg", cache), 1u);
  EXPECT_EQ(m_pManager->FindStringOnce(-1, "sceneSeg", cache), kNoStringId);
}

// A text a full category refused is asked for again: once the category is
// cleared it is stored and its id kept.
TEST_F(StringManager, AddStringOnceAsksAgainAfterARefusal) {
  struct SLimit {
    explicit SLimit(StringId limit) { CStringManager::SetCategoryLimit(limit); }
    ~SLimit() { CStringManager::SetCategoryLimit(kMaxStringId); }
  } limit(1);
  CLogManager log;
  log.EnableConsole(false);
  m_pManager->AddString(STRING_PROPERTY_NAME, "full");
  SStringIdCache cache;
  EXPECT_EQ(m_pManager->AddStringOnce(STRING_PROPERTY_NAME, "late", cache), kNoStringId);
  m_pManager->Clear();
  EXPECT_EQ(m_pManager->AddStringOnce(STRING_PROPERTY_NAME, "late", cache), 1u);
  EXPECT_EQ(m_pManager->GetString(STRING_PROPERTY_NAME, 1), "late");
}

TEST_F(StringManager, ClearStartsEveryCategoryAfresh) {
  m_pManager->AddString(STRING_ENUM, "x");
  m_pManager->AddString(STRING_ENUM, "y");
  m_pManager->Clear();
  EXPECT_EQ(m_pManager->GetCount(STRING_ENUM), 0);
  EXPECT_EQ(m_pManager->AddString(STRING_ENUM, "y"), 1);
}

// A test that empties the table puts it back as it found it: properties made
// before it, such as a fixture's long-lived element templates, read their
// texts again afterwards, and what the test added is gone.
TEST_F(StringManager, ATestThatEmptiesTheTableLeavesItAsItFoundIt) {
  std::unique_ptr<CBaseProperty> before(CreateProperty("Stop", "string", "pier", "", "", "", ""));
  ASSERT_NE(before, nullptr);
  {
    lanthorn::test::ScopedStringTable texts;
    EXPECT_EQ(m_pManager->GetCount(STRING_PROPERTY_NAME), 0);
    std::unique_ptr<CBaseProperty> during(CreateProperty("Wait", "string", "harbour", "", "", "", ""));
    EXPECT_EQ(during->GetNameId(), before->GetNameId());
  }
  EXPECT_EQ(before->GetName(), "Stop");
  EXPECT_EQ(before->AsString()->GetValue(), "pier");
  EXPECT_EQ(m_pManager->FindString(STRING_PROPERTY_NAME, "Wait"), kNoStringId);
}

TEST_F(StringManager, DeletingTheManagerClearsTheTexts) {
  m_pManager->AddString(STRING_FRAMES, "walk");
  EXPECT_TRUE(CStringManager::Exists());
  delete m_pManager;
  EXPECT_FALSE(CStringManager::Exists());
  m_pManager = CStringManager::GetSingleton();
  EXPECT_EQ(m_pManager->GetCount(STRING_FRAMES), 0);
  EXPECT_EQ(m_pManager->AddString(STRING_FRAMES, "run"), 1);
}

}  // namespace
