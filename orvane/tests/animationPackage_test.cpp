// Animation packages of a document: where their files are found (beside the
// package's own file, in the animation set the document builds or in one of
// their own), their clips with the clips they derive from, controller
// entries that describe none, records that cannot be read, and the factory's hook.
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animationPlaybackSupport.h"
#include "logCapture.h"
#include "orvane/collada/CColladaAnimationPackage.h"
#include "orvane/collada/CColladaFactory.h"

namespace {

using namespace orvane;
using namespace orvane::test;
using namespace orvane::collada;
using Package = bdae::DocumentWriter::AnimationPackage;

// A factory whose documents build the given animation set.
class CSetBuildingFactory : public CColladaFactory {
 public:
  explicit CSetBuildingFactory(const CAnimationSetPtr& set) : Set(set) {}
  // Answers the same set on each call and notes the entry it was asked with, so a test can check
  // both how often the hook ran and for which library entry.
  IReferenceCountedPtr createAnimationSet(CColladaDatabase&, const u8* entry) override {
    Entries.push_back(entry);
    return Set;
  }
  CAnimationSetPtr Set;
  std::vector<const u8*> Entries;
};

class AnimationPackage : public ColladaTest {
 protected:
  void SetUp() override {
    ColladaTest::SetUp();
    std::filesystem::create_directories(Path("pkg/sub"));
    // Both files animate the one target "n" and hold no scene, since the node list is left empty.
    Walk = Write("pkg/walk.bdae", PlayedDocument({{}, {Keyed("n", 1, 3, {0, 1000}, {0, 0, 0, 1, 2, 3})}}));
    Run = Write("pkg/sub/run.bdae", PlayedDocument({{}, {Keyed("n", 1, 3, {0, 500}, {0, 0, 0, 4, 5, 6})}}));
  }
  // Writes the package's document (with an entry "pkg" in the library of
  // animation sets when asked) and opens it; the record's address.
  const u8* Open(const Package& package, bool setEntry = false, CColladaFactory* factory = nullptr) {
    bdae::DocumentWriter doc;
    // The entry carries the package's own id, which ties the two together; library 100 and size 64
    // are also the figures a test below passes to findInLibrary.
    if (setEntry) doc.idEntry(doc.library(100, 1, 64), package.id);
    const bdae::Place record = doc.animationPackage(package);
    bdae::Written written;
    // finish reports where each block landed in the image, which the record's address needs: block
    // start plus offset in the block minus the root's position, counted from the loaded root. With
    // a block at 200, an offset of 16 and the root at 32, the record is 184 bytes past
    // getCollada().
    const std::string bytes = doc.finish(&written);
    // The counter gives each document of a test its own file (package0, package1 and so on), and
    // PackagePath follows the latest, so expected paths and messages must be built after Open.
    PackagePath = Write("pkg/package" + std::to_string(Files++) + ".bdae", bytes);
    Database = std::make_unique<CColladaDatabase>(PackagePath.c_str(), 0, factory);
    if (!Database->getResFile()) return nullptr;
    // Blocks and root lie in one image, as in the file.
    return reinterpret_cast<const u8*>(Database->getCollada()) +
           (written.blocks[static_cast<size_t>(record.block)] + record.offset - written.root);
  }
  void TearDown() override {
    Database.reset();
    ColladaTest::TearDown();
  }

  std::string Walk, Run, PackagePath;
  std::unique_ptr<CColladaDatabase> Database;
  int Files = 0;
};

// Names are resolved against the directory of the package's file without looking for the file:
// "../other/x.bdae" gets a path although no such directory was made. Null and empty both mean the
// package's own file.
TEST_F(AnimationPackage, FileNamesResolveBesideThePackageFile) {
  const u8* record = Open({.id = "pkg", .name = "Package"});
  ASSERT_NE(record, nullptr);
  const CColladaAnimationPackagePtr package = new CColladaAnimationPackage(*Database, record);
  const struct {
    const char* name;
    std::string path;
  } cases[] = {{"", PackagePath},
               {nullptr, PackagePath},
               {"walk.bdae", Path("pkg/walk.bdae")},
               {"sub/run.bdae", Path("pkg/sub/run.bdae")},
               {"./sub/../walk.bdae", Path("pkg/walk.bdae")},
               {"../other/x.bdae", Path("other/x.bdae")}};
  for (const auto& c : cases)
    EXPECT_EQ(package->resolveFileName(c.name), c.path) << (c.name ? c.name : "null");
  EXPECT_STREQ(package->getId(), "pkg");
  EXPECT_STREQ(package->getName(), "Package");
  EXPECT_EQ(package->getRecord(), record);
}

TEST_F(AnimationPackage, FilesGoIntoASetOfItsOwnWhenTheDocumentBuildsNone) {
  const u8* record =
      Open({.id = "pkg", .setValue = 1, .files = {"walk.bdae", "", "sub/run.bdae", "missing.bdae"}});
  ASSERT_NE(record, nullptr);
  LogCapture logs;
  const IReferenceCountedPtr built = CColladaFactory::getDefault()->createAnimationPackage(*Database, record);
  auto* package = dynamic_cast<CColladaAnimationPackage*>(built.get());
  ASSERT_NE(package, nullptr);
  EXPECT_EQ(built->getReferenceCount(), 1) << "answered referenced";
  const CAnimationSetPtr& set = package->getAnimationSet();
  ASSERT_TRUE(set);
  EXPECT_EQ(set->KeepMissingTracks, 1) << "the record's value";
  // The missing file is reported by the set and plays as the first file.
  EXPECT_EQ(package->getFileIndexes(), (std::vector<s32>{0, 1, 2, 0}));
  // Four names give three libraries: the empty name adds the package's own file as the second one,
  // and the missing file adds none.
  ASSERT_EQ(set->Libraries.size(), 3u);
  EXPECT_EQ(std::string(set->Libraries[0].getFileName()), Walk);
  EXPECT_EQ(std::string(set->Libraries[1].getFileName()), PackagePath);
  EXPECT_EQ(std::string(set->Libraries[2].getFileName()), Run);
  int notAvailable = 0;
  for (const auto& line : logs.lines()) notAvailable += line.text.find("not available") != std::string::npos;
  EXPECT_EQ(notAvailable, 0);
}

TEST_F(AnimationPackage, FilesAreFoundInTheSetTheDocumentBuilds) {
  // The set holds run, then walk; the package's own file is not in it.
  const CAnimationSetPtr set = new CAnimationSet;
  // Each database is a temporary that ends with its statement, so the set has to keep what it
  // needs of the file. The order of the calls fixes the indexes: run is 0, walk is 1.
  set->addAnimationLibrary(CColladaDatabase(Run.c_str(), 0, nullptr));
  set->addAnimationLibrary(CColladaDatabase(Walk.c_str(), 0, nullptr));
  set->compile();
  CSetBuildingFactory factory(set);
  const u8* record =
      Open({.id = "pkg", .files = {"walk.bdae", "sub/run.bdae", "", "missing.bdae"}}, true, &factory);
  ASSERT_NE(record, nullptr);
  const CColladaAnimationPackagePtr package = new CColladaAnimationPackage(*Database, record);
  ASSERT_EQ(factory.Entries.size(), 1u);
  EXPECT_EQ(factory.Entries[0], Database->findInLibrary(100, 64, 0, "pkg"));
  EXPECT_EQ(package->getAnimationSet(), set);
  // walk.bdae is clip 1 and run.bdae clip 0. The empty name means the package's own file, which
  // this set lacks, so it falls back to 0 just as the missing file does.
  EXPECT_EQ(package->getFileIndexes(), (std::vector<s32>{1, 0, 0, 0}));
  EXPECT_EQ(set->Libraries.size(), 2u) << "the document's set is only searched";
}

TEST_F(AnimationPackage, ClipsAndControllers) {
  // A clip is given as id, name and the id of its base. "run" names "sprint", which comes after
  // it, so that base is not found.
  const u8* record = Open({.id = "pkg",
                           .clips = {{"idle", "Idle", ""},
                                     {"walk", "Walk", "idle"},
                                     {"run", "Run", "sprint"},
                                     {"sprint", "Sprint", ""}},
                           .controllers = {0, 5, 6, 3, -1}});
  ASSERT_NE(record, nullptr);
  const CColladaAnimationPackagePtr package = new CColladaAnimationPackage(*Database, record);
  ASSERT_EQ(package->getClips().size(), 4u);
  const auto& clips = package->getClips();
  // A null id asks for the first clip, while an empty one matches nothing; ids are compared with
  // case.
  const struct {
    const char* id;
    const CAnimationPackageClip* found;
  } finds[] = {{nullptr, clips[0].get()}, {"walk", clips[1].get()}, {"sprint", clips[3].get()},
               {"WALK", nullptr},         {"nope", nullptr},        {"", nullptr}};
  for (const auto& f : finds) EXPECT_EQ(package->findClip(f.id).get(), f.found) << (f.id ? f.id : "null");
  EXPECT_STREQ(clips[1]->getName(), "Walk");
  EXPECT_EQ(clips[1]->getBase(), clips[0]);
  EXPECT_FALSE(clips[2]->getBase()) << "a later clip is never a base";
  EXPECT_FALSE(clips[0]->getBase());
  EXPECT_EQ(clips[1]->getPackage(), package.get());
  EXPECT_TRUE(clips[1]->isOwned());

  // Types 6 and -1 are no controller types, and an entry without a data
  // block describes no controller: none is made, each with an error line.
  EXPECT_TRUE(package->getControllers().empty());
  // Five entries, five errors: 6 and -1 for their type, 0, 5 and 3 for the absent data block. The
  // count takes in the whole fixture log, so the unresolved base of "run" must not log an error.
  int errors = 0;
  for (const auto& line : mLog.lines()) errors += line.level == ELL_ERROR;
  EXPECT_EQ(errors, 5);
}

TEST_F(AnimationPackage, UnreadableRecordsAreRefusedNamingThePackage) {
  const char* outside = "outside";
  struct SCase {
    const char* what;
    Package package;
    u32 pokeOutside;  // a text field (offset in the record) made to point outside the document
    const char* reason;
  };
  // The explicit counts are written in place of the lists' real sizes, so the first record claims
  // 100000 files while it holds one.
  const SCase cases[] = {
      {"files past their table",
       {.id = "p1", .files = {"walk.bdae"}, .fileCount = 100000},
       0,
       "its files lie past their table"},
      {"a count without entries", {.id = "p2", .clipCount = 1000000}, 0, "its clips lie past their table"},
      {"a clip deriving from itself",
       {.id = "p3", .clips = {{"a", "A", ""}, {"loop", "Loop", "loop"}}},
       0,
       "clip \"loop\" derives from itself"},
      {"a name outside the document",
       {.id = "p4", .name = "N"},
       4,
       "its id or name lies outside the document"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    const u8* record = Open(c.package);
    ASSERT_NE(record, nullptr);
    // Text fields hold an arena offset, so the patch stores that of a string literal, which is
    // readable memory but not part of the document. Only the name is hit; the id stays readable
    // and the message can quote "p4".
    if (c.pokeOutside)
      res::write32(const_cast<u8*>(record) + c.pokeOutside, res::arena::instance().offsetOf(outside));
    LogCapture logs;
    EXPECT_FALSE(CColladaFactory::getDefault()->createAnimationPackage(*Database, record));
    const std::string line =
        "The animation package \"" + c.package.id + "\" of " + PackagePath + " is refused: " + c.reason;
    EXPECT_EQ(logs.count(line, ELL_ERROR), 1) << (logs.lines().empty() ? "" : logs.lines()[0].text);
  }
  // A zeroed buffer on the stack is reported once and null is refused without a line, hence one
  // line for two calls.
  LogCapture logs;
  const u8 stray[64] = {};
  EXPECT_FALSE(CColladaFactory::getDefault()->createAnimationPackage(*Database, stray));
  EXPECT_FALSE(CColladaFactory::getDefault()->createAnimationPackage(*Database, nullptr));
  EXPECT_EQ(logs.lines().size(), 1u) << "a record outside the document";
}

}  // namespace
