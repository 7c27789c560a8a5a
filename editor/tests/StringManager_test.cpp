// The interned property texts: ids per category in order of first insertion,
// and a full category that refuses new texts instead of reusing "no text".
#include "Components/StringManager.h"

#include <gtest/gtest.h>

#include "LogManager/LogManager.h"
#include "quietAsserts.h"
#include "tbx/core/assert.h"

namespace {

using lanthorn::test::QuietAsserts;

// Every test starts from empty categories; the manager is gone afterwards.
class StringManager : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pManager = CStringManager::GetSingleton();
    m_pManager->Clear();
  }
  void TearDown() override { delete CStringManager::GetSingleton(); }

  CStringManager* m_pManager = nullptr;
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

// Filling a category takes a while (its node array grows 50 nodes at a time),
// so one test fills it once and checks the refusals and their report.
TEST_F(StringManager, FullCategoryRefusesNewTextsAndSaysSoOnceUntilCleared) {
  QuietAsserts quiet;
  CLogManager log;
  log.EnableConsole(false);
  auto errors = [&log] {
    size_t count = 0;
    for (const SLogEntry* entry : log.GetEntries()) count += entry->m_kind == SLogEntry::KIND_ERROR;
    return count;
  };
  for (int i = 1; i <= kMaxStringId; ++i)
    ASSERT_EQ(m_pManager->AddString(STRING_VALUE, wxString::Format("%d", i)), i);
  EXPECT_EQ(m_pManager->GetCount(STRING_VALUE), kMaxStringId);
  EXPECT_EQ(errors(), 0u);

  EXPECT_EQ(m_pManager->AddString(STRING_VALUE, "one more"), kNoStringId);
  EXPECT_EQ(m_pManager->GetCount(STRING_VALUE), kMaxStringId);
  // Texts already there keep their ids, and other categories are not affected.
  EXPECT_EQ(m_pManager->AddString(STRING_VALUE, "65534"), kMaxStringId);
  EXPECT_EQ(m_pManager->GetString(STRING_VALUE, kMaxStringId), "65534");
  EXPECT_EQ(m_pManager->AddString(STRING_ENUM, "one more"), 1);

  // One report for the whole run of refusals, not one per text.
  for (int i = 0; i < 1000; ++i)
    EXPECT_EQ(m_pManager->AddString(STRING_VALUE, wxString::Format("extra %d", i)), kNoStringId);
  EXPECT_EQ(errors(), 1u);
  // Cleared and filled again (the next load): a new report.
  m_pManager->Clear();
  for (int i = 1; i <= kMaxStringId; ++i) m_pManager->AddString(STRING_VALUE, wxString::Format("%d", i));
  EXPECT_EQ(m_pManager->AddString(STRING_VALUE, "again"), kNoStringId);
  EXPECT_EQ(m_pManager->AddString(STRING_VALUE, "and again"), kNoStringId);
  EXPECT_EQ(errors(), 2u);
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

TEST_F(StringManager, ClearStartsEveryCategoryAfresh) {
  m_pManager->AddString(STRING_ENUM, "x");
  m_pManager->AddString(STRING_ENUM, "y");
  m_pManager->Clear();
  EXPECT_EQ(m_pManager->GetCount(STRING_ENUM), 0);
  EXPECT_EQ(m_pManager->AddString(STRING_ENUM, "y"), 1);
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
