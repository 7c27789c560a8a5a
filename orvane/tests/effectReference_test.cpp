// Effect references: one effect of an archive, all of them, an effect of the
// archive named last, and the two errors, which leave the list as it was.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "colladaTestSupport.h"
#include "orvane/collada/effectReference.h"

namespace {

using namespace orvane;
using namespace orvane::test;
namespace format = lanthorn::test::bdae::format;

// Each test compares the list's entries by pointer with what a second, independently opened
// database returns for the same archive. That works because both are expected to end up on one
// loaded resource file.
class EffectReference : public ColladaTest {
 protected:
  void SetUp() override {
    ColladaTest::SetUp();
    bdae::DocumentWriter doc;
    const bdae::Place effects = doc.library(format::kRootEffects, 2, format::kEffectSize);
    doc.effect(effects, "red");
    // The library was reserved with two places; the place itself is entry 0 (red), and entry 1
    // (blue) lies one effect size further on. This order is what the whole-file test expects.
    doc.effect(bdae::DocumentWriter::entry(effects, 1, format::kEffectSize), "blue");
    mArchive = Write("a.bdae", doc.finish());
    mDatabase.emplace(mArchive.c_str());
    // Stops the test here if the archive did not load, since effect() would otherwise look names
    // up in a database without a file.
    ASSERT_TRUE(mDatabase->getResFile());
  }
  void TearDown() override {
    // The database goes before the base fixture tears down, so its hold on the resource file ends
    // while that environment still stands.
    mDatabase.reset();
    ColladaTest::TearDown();
  }
  const u8* effect(const char* name) const { return mDatabase->findEffect(name); }

  std::string mArchive;
  std::optional<collada::CColladaDatabase> mDatabase;
};

TEST_F(EffectReference, FileAndEffectAppendsThatEffect) {
  collada::CEffectList list;
  EXPECT_TRUE(collada::appendEffects(list, (mArchive + "#red").c_str()));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Effect, effect("red"));
  // An equal resource file shows the entry refers to the archive already open here, not to a
  // second copy of it.
  EXPECT_EQ(list[0].Database.getResFile(), mDatabase->getResFile());
}

TEST_F(EffectReference, FileAloneAppendsEveryEffectInLibraryOrder) {
  collada::CEffectList list;
  EXPECT_TRUE(collada::appendEffects(list, mArchive.c_str()));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Effect, effect("red"));
  EXPECT_EQ(list[1].Effect, effect("blue"));
}

TEST_F(EffectReference, EffectAloneUsesTheArchiveOfTheLastEntry) {
  // The two seeds leave one and two entries, so the list must grow to 2 and then to 3, with blue
  // last both times.
  for (const std::string& first : {mArchive + "#red", mArchive}) {
    SCOPED_TRACE(first);
    collada::CEffectList list;
    ASSERT_TRUE(collada::appendEffects(list, first.c_str()));
    const size_t before = list.size();
    EXPECT_TRUE(collada::appendEffects(list, "#blue"));
    ASSERT_EQ(list.size(), before + 1);
    EXPECT_EQ(list.back().Effect, effect("blue"));
    EXPECT_EQ(list.back().Database.getResFile(), mDatabase->getResFile());
  }
}

TEST_F(EffectReference, EffectAloneOnAnEmptyListAppendsNothing) {
  collada::CEffectList list;
  EXPECT_FALSE(collada::appendEffects(list, "#blue"));
  EXPECT_TRUE(list.empty());
}

TEST_F(EffectReference, MissingArchiveIsLoggedWithTheFileAndChangesNothing) {
  collada::CEffectList list;
  // The list is seeded with one entry so that a failed append that cleared it would show up as
  // size 0.
  ASSERT_TRUE(collada::appendEffects(list, (mArchive + "#red").c_str()));
  EXPECT_FALSE(collada::appendEffects(list, "missing.bdae#x"));
  EXPECT_EQ(mLog.count("effect file not file", "missing.bdae", ELL_ERROR), 1);
  EXPECT_EQ(list.size(), 1u);
}

TEST_F(EffectReference, UnknownEffectIsLoggedWithTheArchiveAndTheName) {
  // "a.bdae#" looks for an effect with an empty name, which a.bdae lacks.
  for (const char* name : {"nothere", ""}) {
    SCOPED_TRACE(name);
    // Each pass must count its own message, not the one left by the name before.
    mLog.clear();
    collada::CEffectList list;
    EXPECT_FALSE(collada::appendEffects(list, (mArchive + "#" + name).c_str()));
    EXPECT_EQ(mLog.count("effect not found in " + mArchive, name, ELL_ERROR), 1);
    EXPECT_TRUE(list.empty());
  }
}

}  // namespace
