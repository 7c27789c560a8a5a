// Animation package sets: the libraries registered in the set's animation
// set, the packages built in record order with their parents, name tables,
// entries and overrides, the group swaps between packages, and records that
// name what the set lacks.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animationPlaybackSupport.h"
#include "orvane/collada/CAnimationPackageSet.h"

namespace {

using namespace orvane;
using namespace orvane::collada;
namespace pkgbdae = lanthorn::test::bdae;
using PkgWriter = pkgbdae::DocumentWriter;

// The library message quotes the file name as the record spells it, while the clip message built
// further down quotes a full path, so only this one can be a constant.
const char* const kBdaeMissing =
    "[Orvane / Animation Package] - BDAE \"nowhere.bdae\" not found. First Animation in the whole set will be used.";

// A library whose named clips (its segment table, in start order) are the
// names given.
std::string PackageLibrary(const std::vector<std::string>& clips) {
  // Builds a document with one keyed channel over 0 to 1000 and cuts it into back-to-back segments
  // of 100 each. {"dash", "sprint"} gives dash 0 to 100 and sprint 100 to 200. Ten names fill the
  // range of the header.
  orvane::test::SPlayedDocument d;
  d.channels.push_back(orvane::test::Keyed("n", 1, 3, {0, 1000}, {0, 0, 0, 1, 1, 1}));
  d.header = {.start = 0, .end = 1000};
  int32_t start = 0;
  // Start times rise with the position in the list, so start order equals argument order and a
  // name's place in the list is the clip index the tests expect.
  for (const std::string& clip : clips) {
    d.header.segments.push_back({clip, start, start + 100, 0.0f});
    start += 100;
  }
  return orvane::test::PlayedDocument(d);
}

// Fixture holding two libraries and a loader for sets that refer to them. Expected entries are
// written {library, clip}: walk.bdae is library 0 with clips step 0, stride 1 and stop 2, and
// run.bdae is library 1 with clips dash 0 and sprint 1. Changing the order of either list changes
// nearly every expected value below.
class AnimationPackageSet : public orvane::test::ColladaTest {
 public:
  void SetUp() override {
    orvane::test::ColladaTest::SetUp();
    Write("walk.bdae", PackageLibrary({"step", "stride", "stop"}));
    Write("run.bdae", PackageLibrary({"dash", "sprint"}));
  }
  // The set of one document holding the given sets; set `index` of it.
  CAnimationPackageSetPtr Load(const std::vector<PkgWriter::PackageSet>& sets, s32 index = 0) {
    PkgWriter doc;
    doc.packageSets(sets);
    const std::string path = Write("set" + std::to_string(Files++) + ".bdae", doc.finish());
    Databases.emplace_back(path.c_str(), 0, nullptr);
    return new CAnimationPackageSet(Databases.back(), index);
  }
  // Tests address these packages by position as well as by name: three 0, base 1, plain 2, tired
  // 3, exhausted 4, second base 5. New packages belong at the end, and the size check in the first
  // test must follow.
  static PkgWriter::PackageSet Standard() {
    PkgWriter::PackageSet set{"people", {"walk.bdae", "run.bdae"}, {}};
    // Three names, sorted: indices 0, 1, 2.
    set.packages.push_back({"three", "", {{"idle", "walk.bdae", "step"}, {"jump", "run.bdae", "dash"},
                                          {"walk", "walk.bdae", "stop"}}});
    // Six names for the derived packages.
    set.packages.push_back({"base", "", {{"a0", "walk.bdae", ""}, {"a1", "walk.bdae", "step"},
                                         {"a2", "walk.bdae", "stride"}, {"a3", "walk.bdae", "stop"},
                                         {"a4", "run.bdae", "dash"}, {"a5", "run.bdae", "sprint"}}});
    set.packages.push_back({"plain", "base", {}});
    // The overrides are given as a5 before a2 on purpose: the expected list {2, 5} then shows
    // index order, not record order.
    set.packages.push_back({"tired", "base", {{"a5", "walk.bdae", "stop"}, {"a2", "run.bdae", "sprint"}}});
    // Overrides a name its parent has already overridden, so a duplicate index in the collected
    // list would show.
    set.packages.push_back({"exhausted", "tired", {{"a2", "walk.bdae", "step"}}});
    // A second package named "base", derived from the first.
    set.packages.push_back({"base", "base", {{"a1", "run.bdae", "dash"}}});
    return set;
  }
  std::vector<SAnimationClipRef> EntriesOf(const CAnimationPackageSet& set, const char* name) {
    return set.findPackage(name)->getEntries();
  }

  std::vector<CColladaDatabase> Databases;
  // Numbers the written documents, so a second Load in one test gets its own file and does not
  // overwrite the first.
  int Files = 0;
};

TEST_F(AnimationPackageSet, PackagesResolveNamesToLibraryAndClip) {
  const CAnimationPackageSetPtr set = Load({Standard()});
  ASSERT_EQ(set->getPackages().size(), 6u);
  EXPECT_EQ(set->getLibraryIndices(), (std::vector<s32>{0, 1}));
  // Counts registered libraries, not the five named segments inside them.
  ASSERT_EQ(set->getAnimationSet()->getClipCount(), 2);
  const CAnimationPackagePtr three = set->findPackage("three");
  struct SCase {
    const char* name;
    s32 index;
    SAnimationClipRef entry;
  };
  // Example: "jump" names run.bdae and dash, that is library 1 and clip 0, hence {1, 0}. "swim" is
  // in no record and yields index -1.
  const SCase cases[] = {{"idle", 0, {0, 0}}, {"jump", 1, {1, 0}}, {"walk", 2, {0, 2}}, {"swim", -1, {}}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(three->getAnimationIndex(c.name), c.index);
    const SAnimationClipRef* entry = three->getAnimation(c.name);
    if (c.index < 0) {
      EXPECT_EQ(entry, nullptr);
      continue;
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(*entry, c.entry);
    // Lookup by name and by index must return the same address, not just equal values.
    EXPECT_EQ(three->getAnimation(c.index), entry);
  }
  // 3 is one past the last entry, and -1 is what a failed name lookup returns, so that result can
  // be passed on and gives null.
  EXPECT_EQ(three->getAnimation(3), nullptr);
  EXPECT_EQ(three->getAnimation(-1), nullptr);
  EXPECT_EQ(three->getAnimationSet(), set->getAnimationSet());
  EXPECT_TRUE(mLog.lines().empty()) << "an empty clip name is clip 0 without a line";
}

TEST_F(AnimationPackageSet, DerivedPackagesInheritEntriesAndCollectOverrides) {
  const CAnimationPackageSetPtr set = Load({Standard()});
  const CAnimationPackagePtr base = set->findPackage("base");
  const CAnimationPackagePtr plain = set->findPackage("plain");
  const CAnimationPackagePtr tired = set->findPackage("tired");
  const CAnimationPackagePtr exhausted = set->findPackage("exhausted");
  // a0 has an empty clip name and a1 names step, yet both resolve to {0, 0}.
  const std::vector<SAnimationClipRef> baseEntries = {{0, 0}, {0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}};
  EXPECT_EQ(base->getEntries(), baseEntries);
  EXPECT_TRUE(base->getOverrides().empty());
  EXPECT_EQ(plain->getParent(), base);
  EXPECT_EQ(plain->getEntries(), baseEntries);
  EXPECT_EQ(plain->getOverrides(), base->getOverrides());
  EXPECT_EQ(tired->getOverrides(), (std::vector<s32>{2, 5}));
  // Only indices 2 and 5 differ from the parent: a2 becomes sprint of run.bdae, {1, 1}, and a5
  // becomes stop of walk.bdae, {0, 2}.
  EXPECT_EQ(tired->getEntries(), (std::vector<SAnimationClipRef>{{0, 0}, {0, 0}, {1, 1}, {0, 2}, {1, 0}, {0, 2}}));
  // The package itself overrides only a2; index 5 comes from its parent, and 2 is listed once.
  EXPECT_EQ(exhausted->getOverrides(), (std::vector<s32>{2, 5}));
  EXPECT_EQ(exhausted->getEntries()[2], (SAnimationClipRef{0, 0}));
  // The name table is the record at the root of the parent chain, two steps up, so a4 is found
  // although neither derived record mentions it.
  EXPECT_EQ(exhausted->getNameTable(), base->getRecord());
  EXPECT_EQ(exhausted->getAnimationIndex("a4"), 4);
}

TEST_F(AnimationPackageSet, FindPackageGoesByCreationOrder) {
  const CAnimationPackageSetPtr set = Load({Standard()});
  EXPECT_EQ(set->findPackage(nullptr), set->getPackages()[0]);
  EXPECT_EQ(set->findPackage("base"), set->getPackages()[1]);
  EXPECT_EQ(set->findPackage("nobody"), nullptr);
  // With a duplicate name the earliest package wins, so the second "base" gets the first as its
  // parent and not itself.
  EXPECT_EQ(set->getPackages()[5]->getParent(), set->getPackages()[1]);
}

// The argument's overrides, not the receiver's, choose which entries change. Those of "tired" are
// {2, 5}, so copying into "base" writes {1, 1} at 2 and {0, 2} at 5 and leaves the other four
// alone.
TEST_F(AnimationPackageSet, ApplyingSwapsTheOtherPackagesOverrides) {
  struct SCase {
    const char* name;
    const char* receiver;
    const char* other;
    s32 mode;
    std::vector<SAnimationClipRef> after;
  };
  const std::vector<SAnimationClipRef> base = {{0, 0}, {0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}};
  const std::vector<SCase> cases = {
      {"copy", "base", "tired", EPAM_COPY, {{0, 0}, {0, 0}, {1, 1}, {0, 2}, {1, 0}, {0, 2}}},
      {"clear", "base", "tired", EPAM_CLEAR, {{0, 0}, {0, 0}, {}, {0, 2}, {1, 0}, {}}},
      {"mode 3", "base", "tired", 3, base},
      // The second "base" restores from the first at the other's overrides.
      {"restore a later package", "", "tired", EPAM_RESTORE, {{0, 0}, {1, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Applying changes entries in place, so each case starts from a freshly loaded set.
    const CAnimationPackageSetPtr set = Load({Standard()});
    // An empty receiver name stands for the second "base", which a lookup by name cannot reach.
    // Its own a1, {1, 0}, survives the restore because index 1 is not among the overrides of
    // "tired".
    const CAnimationPackagePtr receiver = *c.receiver ? set->findPackage(c.receiver) : set->getPackages()[5];
    const std::vector<s32> overrides = receiver->getOverrides();
    if (*c.receiver == 0) {
      // Make its overridden entries differ first.
      receiver->applyPackage("tired", EPAM_COPY);
    }
    EXPECT_TRUE(receiver->applyPackage(set->findPackage(c.other).get(), c.mode));
    EXPECT_EQ(receiver->getEntries(), c.after);
    EXPECT_EQ(receiver->getOverrides(), overrides);
  }
}

// Restoring reads from the package found under the receiver's name. For the first "base" that is
// the receiver itself, so the copied values are written over themselves and the call still
// succeeds.
TEST_F(AnimationPackageSet, RestoringTheFirstPackageOfItsNameKeepsItsEntries) {
  const CAnimationPackageSetPtr set = Load({Standard()});
  const CAnimationPackagePtr base = set->findPackage("base");
  ASSERT_TRUE(base->applyPackage("tired", EPAM_COPY));
  const std::vector<SAnimationClipRef> copied = base->getEntries();
  ASSERT_TRUE(base->applyPackage("tired", EPAM_RESTORE));
  EXPECT_EQ(base->getEntries(), copied) << "the first package restores from itself";
  // A null name applies the set's first package ("three", another name
  // table: refused).
  mLog.clear();
  // The cast selects the overload that takes a name.
  EXPECT_FALSE(base->applyPackage(static_cast<const char*>(nullptr), EPAM_COPY));
  EXPECT_EQ(mLog.lines().size(), 1u);
  const CAnimationPackagePtr three = set->findPackage("three");
  // Here "three" is applied to itself; with an empty override list even clearing touches no entry.
  EXPECT_TRUE(three->applyPackage(static_cast<const char*>(nullptr), EPAM_CLEAR));
  EXPECT_EQ(three->getEntries()[0], (SAnimationClipRef{0, 0})) << "the first package overrides nothing";
}

TEST_F(AnimationPackageSet, ApplyRefusesWhatItCannotReadWithAnErrorLine) {
  const CAnimationPackageSetPtr set = Load({Standard()});
  // Built from identical data, so the refusal below rests on which set the package belongs to, not
  // on its content.
  const CAnimationPackageSetPtr other = Load({Standard()});
  const CAnimationPackagePtr base = set->findPackage("base");
  const std::vector<SAnimationClipRef> before = base->getEntries();
  struct SCase {
    const char* name;
    IAnimationPackagePtr package;
  };
  const SCase cases[] = {{"no package", nullptr},
                         {"a package of another set", other->findPackage("tired").get()},
                         {"another name table", set->findPackage("three").get()}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    mLog.clear();
    EXPECT_FALSE(base->applyPackage(c.package, EPAM_COPY));
    EXPECT_EQ(mLog.lines().size(), 1u);
    EXPECT_EQ(base->getEntries(), before);
  }
  mLog.clear();
  EXPECT_FALSE(base->applyPackage("nobody", EPAM_COPY));
  EXPECT_EQ(mLog.lines().size(), 1u);
}

TEST_F(AnimationPackageSet, UnknownNamesFallBackWithOneLineEach) {
  PkgWriter::PackageSet data{"odd", {"walk.bdae"}, {}};
  data.packages.push_back({"base", "", {{"a", "nowhere.bdae", "stride"}, {"b", "walk.bdae", "leap"},
                                        {"c", "walk.bdae", "stride"}}});
  data.packages.push_back({"derived", "base", {{"zz", "walk.bdae", "stop"}, {"c", "walk.bdae", "stop"}}});
  const CAnimationPackageSetPtr set = Load({data});
  // The clip message contains the library's path, which is only known at run time.
  const std::string walk = Path("walk.bdae");
  const std::string clipMissing = "[Orvane / Animation Package] - Clip \"leap\" not found in BDAE \"" + walk +
                                  "\". First clip will be used.";
  EXPECT_EQ(mLog->count(kBdaeMissing, ELL_ERROR), 1);
  EXPECT_EQ(mLog->count(clipMissing, ELL_ERROR), 1);
  // The unknown library is library 0, where "stride" is clip 1.
  EXPECT_EQ(set->findPackage("base")->getEntries(), (std::vector<SAnimationClipRef>{{0, 1}, {0, 0}, {0, 1}}));
  // "zz" is not in the name table: skipped with a line; "c" replaced.
  const CAnimationPackagePtr derived = set->findPackage("derived");
  EXPECT_EQ(derived->getOverrides(), (std::vector<s32>{2}));
  EXPECT_EQ(derived->getEntries()[2], (SAnimationClipRef{0, 2}));
  int errors = 0;
  for (const auto& line : mLog.lines()) errors += line.level == ELL_ERROR;
  // One line each for the unknown library, the unknown clip "leap" and the unknown name "zz".
  EXPECT_EQ(errors, 3);
}

TEST_F(AnimationPackageSet, ASetWithoutLibrariesHasNoAnimations) {
  PkgWriter::PackageSet data{"empty", {}, {}};
  data.packages.push_back({"base", "", {{"a", "nowhere.bdae", "stride"}}});
  const CAnimationPackageSetPtr set = Load({data});
  // There is no library 0 to fall back on, so both halves of the entry are -1, though the same
  // message is logged.
  EXPECT_EQ(set->findPackage("base")->getEntries(), (std::vector<SAnimationClipRef>{{-1, -1}}));
  EXPECT_EQ(mLog->count(kBdaeMissing, ELL_ERROR), 1);
  // A set the document lacks is empty.
  mLog.clear();
  // The document holds one set, so index 3 is out of range: construction still succeeds and logs
  // one line, and a null name finds nothing as there is no first package.
  const CAnimationPackageSetPtr missing = Load({data}, 3);
  EXPECT_EQ(missing->getRecord(), nullptr);
  EXPECT_TRUE(missing->getPackages().empty());
  EXPECT_EQ(missing->findPackage(nullptr), nullptr);
  EXPECT_EQ(mLog.lines().size(), 1u);
}

}  // namespace
