// The collada database: sharing the cached file between handles and the
// unloading rule of the last one, lookups by id (findEntry's masks), by index,
// of nodes depth first (also through a cyclic tree) and of animation clips by
// key, the runtime list, and the scene-construction thread guard.
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "colladaTestSupport.h"
#include "tbx/core/thread.h"

namespace {

using namespace orvane;
using namespace orvane::test;
namespace format = lanthorn::test::bdae::format;

// Fixture whose one document serves the sharing, copying and lookup tests. They rely on the ids,
// their order inside each library and the clip keys, so a change to any of these changes the
// results they expect. Tests that need another shape, such as a node tree or a cycle, build their
// own document.
class Database : public ColladaTest {
 protected:
  // A document with one entry in each library findEntry searches, and an
  // id ("shared-id") that a material and a geometry both carry.
  std::string WriteLibraries() {
    bdae::DocumentWriter doc;
    doc.channels({"channel-id"});
    doc.idEntry(doc.library(format::kRootLibrary84, 1, 24), "library84-id");
    doc.imageEntry(doc.library(format::kRootImages, 1, format::kImageSize), "image-id", "stone.tga");
    doc.effect(doc.library(format::kRootEffects, 1, format::kEffectSize), "effect-id");
    const bdae::Place materials = doc.library(format::kRootMaterials, 2, format::kMaterialSize);
    doc.material(materials, "material-id", 0);
    // The id stands at index 1 here and also at index 1 of the geometries, so a search over both
    // libraries has two candidates and the mask decides which one can answer.
    doc.material(materials.at(format::kMaterialSize), "shared-id", 0);
    const bdae::Place geometries = doc.library(format::kRootGeometries, 3, format::kGeometrySize);
    doc.geometry(geometries, "geometry-id", "Geometry", -1);
    doc.geometry(geometries.at(format::kGeometrySize), "shared-id", "Shared", -1);
    doc.geometry(geometries.at(2 * format::kGeometrySize), "geometry-only", "Only here", -1);
    doc.controller(doc.library(format::kRootControllers, 1, format::kControllerSize), 3, "controller-id", "", -1);
    doc.visualScene(doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize), "scene-id", 0);
    // The keys 0, 10 and 20 are the boundaries from which the clip test takes its expected
    // entries.
    doc.clipTable({0, 10, 20}, {-1, -1, -1});
    return Write("libraries.bdae", doc.finish());
  }
};

TEST_F(Database, TwoDatabasesShareTheFileAndTheLastOneUnloadsIt) {
  const std::string path = WriteLibraries();
  auto first = std::make_unique<collada::CColladaDatabase>(path.c_str());
  ASSERT_TRUE(first->getResFile());
  auto second = std::make_unique<collada::CColladaDatabase>(path.c_str());
  EXPECT_EQ(first->getResFile(), second->getResFile());
  // A bare pointer, so that watching the count does not raise it. It may be followed only while
  // something still holds the file, which is why the final check asks the manager by path instead.
  const collada::CResFile* file = first->getResFile().get();
  // One reference for each database and one for the manager.
  EXPECT_EQ(file->getReferenceCount(), 3);
  EXPECT_STREQ(first->getFileName(), path.c_str());
  EXPECT_EQ(mManager->unload(path.c_str(), false), 2);  // still held by the databases
  EXPECT_TRUE(mManager->find(path.c_str()));
  first.reset();
  EXPECT_EQ(file->getReferenceCount(), 2);
  EXPECT_TRUE(mManager->find(path.c_str()));
  second.reset();
  EXPECT_FALSE(mManager->find(path.c_str()));
}

TEST_F(Database, ACopyKeepsTheFileAfterTheOriginalGoes) {
  const std::string path = WriteLibraries();
  auto original = std::make_unique<collada::CColladaDatabase>(path.c_str());
  collada::CColladaDatabase copy(*original);
  // Starts without a file or factory, so the checks below can pass only if the assignment takes
  // over both.
  collada::CColladaDatabase assigned(collada::CResFilePtr(), nullptr);
  assigned = copy;
  EXPECT_EQ(assigned.getResFile(), original->getResFile());
  EXPECT_EQ(assigned.getFactory(), original->getFactory());
  original.reset();
  EXPECT_TRUE(mManager->find(path.c_str()));
  EXPECT_STREQ(copy.getVersion(), "0,0,0,911");
}

TEST_F(Database, AFileNamedRelativeToAnotherDatabaseIsFoundInItsFolder) {
  std::filesystem::create_directories(mDir.path() / "models");
  Write("models/base.bdae", bdae::DocumentWriter().finish());
  bdae::DocumentWriter neighbour;
  neighbour.effect(neighbour.library(format::kRootEffects, 1, format::kEffectSize), "neighbour-effect");
  Write("models/neighbour.bdae", neighbour.finish());
  collada::CColladaDatabase base(Path("models/base.bdae").c_str());
  ASSERT_TRUE(base.getResFile());
  // The bare name finds nothing by itself, so the success below has to come from the folder of the
  // base database.
  EXPECT_FALSE(collada::CColladaDatabase("neighbour.bdae").getResFile());
  collada::CColladaDatabase relative(base, "neighbour.bdae", nullptr);
  ASSERT_TRUE(relative.getResFile());
  EXPECT_NE(relative.findEffect("neighbour-effect"), nullptr);
  // The folder is mounted only for that load.
  EXPECT_EQ(mFileSystem->getFileArchiveCount(), 0u);
}

TEST_F(Database, AFileThatDoesNotLoadLeavesTheDatabaseWithoutFile) {
  collada::CColladaDatabase db(Path("missing.bdae").c_str());
  EXPECT_FALSE(db.getResFile());
  EXPECT_EQ(db.getFileName(), nullptr);
  EXPECT_EQ(db.getCollada(), nullptr);
  // A lookup in a database without a file answers null instead of reading a missing document.
  EXPECT_EQ(db.findNode("anything"), nullptr);
}

TEST_F(Database, FindEntrySearchesTheMaskedLibrariesAndNamesTheOneThatMatched) {
  collada::CColladaDatabase db(WriteLibraries().c_str());
  ASSERT_TRUE(db.getResFile());
  struct Case {
    const char* id;
    // Selects the libraries to search, one bit each, from 0x01 for the channels up to 0x80 for the
    // visual scenes.
    u32 mask;
    // A hit cuts the mask down to the bit of the library that matched: "shared-id" with 0xff
    // leaves 0x10, the material being preferred to the geometry. A miss leaves the mask as it was
    // passed, so "geometry-only" with 0x10 still reads 0x10.
    u32 maskAfter;
    bool found;
  } cases[] = {
      {"material-id", 0x10, 0x10, true},   {"geometry-only", 0xff, 0x20, true},
      {"shared-id", 0xff, 0x10, true},     {"shared-id", 0x20, 0x20, true},
      {"channel-id", 0xff, 0x01, true},    {"library84-id", 0xff, 0x02, true},
      {"image-id", 0xff, 0x04, true},      {"effect-id", 0xff, 0x08, true},
      {"controller-id", 0xff, 0x40, true}, {"scene-id", 0xff, 0x80, true},
      {"geometry-only", 0x10, 0x10, false}, {"unknown", 0xff, 0xff, false},
  };
  for (const Case& c : cases) {
    // findEntry writes its answer into the mask, so each case hands over a copy.
    u32 mask = c.mask;
    const u8* entry = db.findEntry(c.id, mask);
    EXPECT_EQ(entry != nullptr, c.found) << c.id;
    EXPECT_EQ(mask, c.maskAfter) << c.id;
  }
  u32 mask = 0x20;
  EXPECT_EQ(db.findEntry("shared-id", mask), db.getGeometry(1));
  EXPECT_EQ(db.findGeometry("geometry-only"), db.getGeometry(2));
  // Three geometries have the indexes 0 to 2; the first index past them answers null.
  EXPECT_EQ(db.getGeometry(3), nullptr);
  EXPECT_EQ(db.getGeometryCount(), 3u);
  EXPECT_EQ(db.findController("controller-id"), db.getController(0));
}

TEST_F(Database, AnimationClipsAreFoundByTheLastKeyNotAboveTheKey) {
  collada::CColladaDatabase db(WriteLibraries().c_str());
  const res::view view = db.getView();
  // The table is read straight from the document here, so the expected addresses do not depend on
  // the lookup under test.
  const u8* table = view.reference(reinterpret_cast<const u8*>(db.getCollada()) + collada::SLibraryAnimations::kClipTable, 8);
  const res::array clips = view.arrayOf(table, collada::SAnimationClip::kSize);
  ASSERT_EQ(clips.count, 3u);
  const struct {
    // With the keys 0, 10 and 20, key 19 gives entry 1 because 10 is the last key not above it,
    // and 10 itself already gives entry 1. Key 25 stays on the last entry, and -3, below every
    // key, falls back to entry 0 rather than null.
    s32 key;
    u32 entry;
  } cases[] = {{5, 0}, {10, 1}, {25, 2}, {-3, 0}, {0, 0}, {19, 1}, {20, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(db.findAnimationClip(c.key), clips.at(c.entry, collada::SAnimationClip::kSize)) << c.key;
}

TEST_F(Database, AClipTableOfOneEntryAlwaysAnswersItAndAnEmptyOneAnswersNull) {
  bdae::DocumentWriter one;
  one.clipTable({40}, {-1});
  collada::CColladaDatabase single(Write("one.bdae", one.finish()).c_str());
  // Checked first because two null answers would also satisfy the comparison that follows.
  ASSERT_NE(single.findAnimationClip(-100), nullptr);
  EXPECT_EQ(single.findAnimationClip(-100), single.findAnimationClip(1000));
  bdae::DocumentWriter none;
  none.clipTable({}, {});
  collada::CColladaDatabase empty(Write("none.bdae", none.finish()).c_str());
  EXPECT_EQ(empty.findAnimationClip(0), nullptr);
}

TEST_F(Database, FindNodeSearchesDepthFirst) {
  // top-1 { child-1 { target (deep) }, child-2 }, top-2 = target (shallow):
  // depth first meets the deep one first.
  bdae::DocumentWriter doc;
  const bdae::Place top = doc.visualScene(doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize), "scene", 2);
  doc.node(top, "top-1");
  doc.node(top.at(format::kNodeSize), "target", "shallow");
  const bdae::Place children = doc.children(top, 2);
  doc.node(children, "child-1");
  doc.node(children.at(format::kNodeSize), "child-2");
  doc.node(doc.children(children, 1), "target", "deep");
  collada::CColladaDatabase db(Write("nodes.bdae", doc.finish()).c_str());
  const u8* found = db.findNode("target");
  ASSERT_NE(found, nullptr);
  // Both nodes carry the same id, so only the second string, at offset 8 of the node, tells which
  // of them was met.
  EXPECT_STREQ(db.getView().text(found + 8), "deep");
  EXPECT_NE(db.findNode("child-2"), nullptr);
  EXPECT_EQ(db.findNode("nowhere"), nullptr);
}

TEST_F(Database, ANodeTreeWithACycleIsWalkedToAnEnd) {
  bdae::DocumentWriter doc;
  const bdae::Place top = doc.visualScene(doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize), "scene", 1);
  doc.node(top, "top");
  const bdae::Place children = doc.children(top, 2);
  doc.node(children, "a");
  doc.node(children.at(format::kNodeSize), "b");
  // Both children list their parent's children again: without bounds the
  // walk would never end, and would grow without end.
  doc.image().array(children.at(68), 2, children);
  // With both lists in place each level holds "a" and "b" again, so an unbounded walk would visit
  // 2, 4, 8 and more nodes level by level.
  doc.image().array(children.at(format::kNodeSize + 68), 2, children);
  collada::CColladaDatabase db(Write("cycle.bdae", doc.finish()).c_str());
  ASSERT_TRUE(db.getResFile());
  // An id that is not there is the hard case: no match can end the walk early, so only its bounds
  // can.
  EXPECT_EQ(db.findNode("nowhere"), nullptr);
  EXPECT_NE(db.findNode("a"), nullptr);
}

TEST_F(Database, RuntimeRecordsAreListedAndTheirObjectsReleasedWithTheFile) {
  struct Counted : IReferenceCounted {
    explicit Counted(bool* gone) : gone(gone) {}
    ~Counted() override { *gone = true; }
    bool* gone;
  };
  bdae::DocumentWriter doc;
  const bdae::Place records = doc.image().block(2 * 80);
  const std::string path = Write("runtime.bdae", doc.finish());
  // Declared outside the scope of the database, because the destructors write these flags while
  // that scope closes.
  bool gone[2] = {false, false};
  {
    collada::CColladaDatabase db(path.c_str());
    ASSERT_TRUE(db.getResFile());
    const res::view view = db.getView();
    // The block follows the root: find it from the root's address.
    auto* root = reinterpret_cast<u8*>(db.getCollada());
    u8* first = root + format::kRootSize + 4;  // the records' block, 8-byte aligned after the 268-byte root
    ASSERT_TRUE(view.holds(first, 160));
    for (int i = 0; i < 2; ++i) {
      u8* record = first + 80 * i;
      IReferenceCounted* object = new Counted(&gone[i]);
      // The record stores a bare pointer, which counts nothing by itself, so its reference is
      // taken by hand.
      object->grab();
      // Copies the pointer's own bytes into the record, not the object.
      std::memcpy(record + collada::SRuntimeRecord::kObject, &object, sizeof(object));
      db.linkRuntimeRecord(record);
    }
    // Each linked record goes to the front: the root names the second one, that one links to the
    // first, and a zero link ends the list.
    EXPECT_EQ(view.reference(root + collada::SCollada::kRuntimeList, 76), first + 80);
    EXPECT_EQ(view.reference(first + 80 + collada::SRuntimeRecord::kLink, 76), first);
    EXPECT_EQ(At32(first, collada::SRuntimeRecord::kLink), 0u);
  }
  EXPECT_TRUE(gone[0]);
  EXPECT_TRUE(gone[1]);
  (void)records;
}

TEST_F(Database, ConstructionOnTheMainThreadAndAWorkerAtOnceIsReported) {
  // The guard's counters and the choice of main thread are shared by the whole process, hence the
  // isolated run.
  RunIsolated([] {
    AssertRecorder asserts;
    tbx::ThreadMgr::Get()->SetMainThread();
    using Guard = collada::SConstructionThreadGuard;
    {
      Guard main;
      // The join ends the worker's guard while the main one still stands, so the two surely
      // overlap.
      std::thread([] { Guard worker; }).join();
    }
    EXPECT_EQ(asserts.count("BDAEs are under construction on worker thread and render context owner thread"), 1);
    {
      Guard main;
      Guard again;  // the same thread twice is fine
    }
    // Two workers at once, one guard inside the other's lifetime, are no conflict; only a worker
    // together with the main thread is reported.
    std::thread([] {
      Guard worker;
      std::thread([] { Guard other; }).join();
    }).join();
    // Both counters are back at zero, so each guard took back what it had added, also after the
    // reported overlap.
    EXPECT_EQ(Guard::ConstructingSceneOnRenderContextOwner, 0);
    EXPECT_EQ(Guard::ConstructingSceneOnWorkerThread, 0);
    // Still the single report of the first block, so neither later block added one.
    EXPECT_EQ(asserts.texts().size(), 1u);
    tbx::ThreadMgr::Get()->ClearMainThread();
  });
}

}  // namespace
