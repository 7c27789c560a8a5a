// The database's construct operations of effects, images, materials,
// animators, geometries and controllers: their profiler scopes, the messages
// of misses, the folder mounted while a material is built, image slots,
// material binding through the root's cache, and controllers by type.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "colladaTestSupport.h"
#include "materialRendererTestSupport.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CColladaMesh.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/IColladaMesh.h"
#include "orvane/scene/ISceneNodeAnimator.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "textureTestSupport.h"
#include "zipWriter.h"

namespace orvane::test {
namespace {

using collada::CColladaDatabase;
using collada::CColladaFactory;
using collada::CRootSceneNode;
namespace format = bdae::format;

// A collada mesh of a fixed number of buffers that only keeps what is bound.
class CTestMesh : public collada::IColladaMesh {
 public:
  // The entries start without materials, so a material found later was bound by the construct
  // operation under test.
  CTestMesh(const CColladaDatabase& database, u32 buffers) : IColladaMesh(database), mEntries(buffers) {}
  u32 getKind() const override { return collada::ECMT_MESH; }
  u32 getMeshBufferCount() const override { return static_cast<u32>(mEntries.size()); }
  // There are buffer slots but no buffers. Callers must work from the count and the material
  // setters alone.
  scene::CMeshBuffer* getMeshBuffer(u32) const override { return nullptr; }
  const core::aabbox3df& getBoundingBox() const override { return mBox; }
  void setBoundingBox(const core::aabbox3df& box) override { mBox = box; }
  collada::IColladaMeshPtr clone() override { return nullptr; }
  video::CMaterialPtr getMaterial(u32 index) const override {
    // An index past the last entry gives null instead of reading outside the vector; the attribute
    // map and the setter have the same guard.
    return index < mEntries.size() ? mEntries[index].Material : nullptr;
  }
  video::CMaterialVertexAttributeMapPtr getMaterialVertexAttributeMap(u32 index) const override {
    return index < mEntries.size() ? mEntries[index].AttributeMap : nullptr;
  }
  void setMaterial(u32 index, const video::CMaterialPtr& material,
                   const video::CMaterialVertexAttributeMapPtr& map) override {
    // Replaces the whole entry, so material and map change together and a map from an earlier
    // binding does not remain. An index out of range is ignored.
    if (index < mEntries.size()) mEntries[index] = {nullptr, material, map};
  }
  const u8* getMeshRecord() const override { return nullptr; }

 private:
  std::vector<collada::SMeshBufferEntry> mEntries;
  core::aabbox3df mBox;
};

// Does nothing when run; tests only ask whether an animator was made.
class CTestAnimator : public scene::ISceneNodeAnimator {
 public:
  void animateNode(scene::ISceneNode*, f32) override {}
};

// A bare counted object is enough, as tests only look at whether the root caches it.
class CTestSelector : public IReferenceCounted {};

// Builds test objects where the engine has no class yet and counts its calls.
class CTestFactory : public CColladaFactory {
 public:
  collada::IMeshHandle createMesh(CColladaDatabase& database, video::IVideoDriver*, const u8*) override {
    // Two buffers, to match the two bindings that the bound instances in Document() carry. The
    // mesh record is not read.
    return new CTestMesh(database, 2);
  }
  collada::IMeshHandle createSkinnedMesh(CColladaDatabase& database, video::IVideoDriver*, const u8*,
                                         CRootSceneNode*) override {
    return new CTestMesh(database, 1);
  }
  collada::IMeshHandle createMorphingMesh(CColladaDatabase& database, video::IVideoDriver*, const u8*,
                                          CRootSceneNode*) override {
    return new CTestMesh(database, 1);
  }
  collada::IReferenceCountedPtr createLODSelector(CColladaDatabase&, const u8*, CRootSceneNode*) override {
    // Counted so that a test can tell a selector taken from the root's cache from one built again.
    ++selectors;
    return new CTestSelector;
  }
  collada::ISceneNodeAnimatorPtr createAnimator(CColladaDatabase&) override {
    ++animators;
    return new CTestAnimator;
  }
  // Runs the hook inside the construct operation, where its temporary state can be seen, and then
  // builds the material as the engine does.
  collada::CMaterialHandle createMaterial(CColladaDatabase& database, video::IVideoDriver* driver,
                                          const u8* material, CRootSceneNode* root) override {
    // An empty std::function throws when called, so tests that set no hook need this check.
    if (onMaterial) onMaterial();
    return CColladaFactory::createMaterial(database, driver, material, root);
  }
  using CColladaFactory::createMaterial;

  int selectors = 0;
  int animators = 0;
  std::function<void()> onMaterial;
};

// A binding of the material with this index in the document; its other fields keep their defaults
// and it has no vertex-input section.
bdae::MaterialBinding Bound(int32_t materialIndex) {
  bdae::MaterialBinding binding;
  binding.materialIndex = materialIndex;
  return binding;
}

class ColladaConstructTest : public ColladaTest {
 protected:
  void SetUp() override {
    // The base comes first because it provides the file system that the texture manager is given
    // below.
    ColladaTest::SetUp();
    mDriver = new video::CNullDriver(nullptr);
    mDriver->getTextureManager()->setFileSystem(mFileSystem);
    video::test::addFallbackShader(mDriver.get());
  }
  void TearDown() override {
    // The textures are dropped while the driver still exists, and the base is torn down last. The
    // check covers a set-up that stopped before the driver was made.
    if (mDriver) mDriver->getTextureManager()->removeAll();
    mDriver = nullptr;
    ColladaTest::TearDown();
  }

  // Effects "effect-a"; materials "material-a" (over effect-a) and
  // "material-b"; images "tex/a.tga" and "tex/b.tga" (written beside the
  // document); geometry "geometry-a"; controllers skin, morph, an unknown
  // type and a LOD selector; a node "holder" with two instances of
  // geometry-a (bindings 0, 1 and 1, 0) and one without bindings.
  std::string Document(const std::string& name, bool animated = false) {
    bdae::DocumentWriter doc;
    doc.effect(doc.library(format::kRootEffects, 1, format::kEffectSize), "effect-a");
    const bdae::Place materials = doc.library(format::kRootMaterials, 2, format::kMaterialSize);
    // material-a names effect 0 of this document. material-b has index -2 and no effect URL, so it
    // has no effect of its own to draw with.
    doc.material(materials, "material-a", 0, "", "#effect-a");
    doc.material(materials.at(format::kMaterialSize), "material-b", -2);
    const bdae::Place images = doc.library(format::kRootImages, 2, format::kImageSize);
    doc.imageEntry(images, "image-a", "tex/a.tga");
    doc.imageEntry(images.at(format::kImageSize), "image-b", "tex/b.tga");
    // The vertex and index chunks are filler. That works because CTestFactory makes its meshes
    // without reading them; a test of the engine's own mesh needs a document with real data.
    const int mesh = doc.meshChunk(doc.rawChunk(std::string(96, 'v'), false), {doc.rawChunk(std::string(12, 'i'), false)},
                                   false);
    doc.geometry(doc.library(format::kRootGeometries, 1, format::kGeometrySize), "geometry-a", "Geometry A", mesh);
    const bdae::Place controllers = doc.library(format::kRootControllers, 4, format::kControllerSize);
    const int skin = doc.skinChunk(doc.rawChunk(std::string(40, 's'), false), doc.rawChunk(std::string(8, 't'), false),
                                   "#geometry-a", false);
    // The second argument is the controller's type: 0 skin, 1 morph, 3 LOD selector, and 2 as one
    // that nothing is built for. Types 2 and 3 get no data chunk, hence the -1.
    doc.controller(controllers, 0, "skin-a", "Skin A", skin);
    doc.controller(controllers.at(format::kControllerSize), 1, "morph-a", "Morph A",
                   doc.morphChunk("#geometry-a", false));
    doc.controller(controllers.at(2 * format::kControllerSize), 2, "other-a", "Other A", -1);
    doc.controller(controllers.at(3 * format::kControllerSize), 3, "lod-a", "LOD A", -1);
    const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
    const bdae::Place node = doc.visualScene(scenes, "scene", 1);
    doc.node(node, "holder", "Holder");
    const bdae::Place instances = doc.instances(node, 3);
    // The first two instances bind the same two materials in opposite order, so a mix-up of
    // binding and buffer would show. The third has no bindings.
    doc.instance(instances, 3, bdae::GeometryInstance(doc, "#geometry-a", {Bound(0), Bound(1)}));
    doc.instance(instances.at(format::kInstanceSize), 3, bdae::GeometryInstance(doc, "#geometry-a", {Bound(1), Bound(0)}));
    doc.instance(instances.at(2 * format::kInstanceSize), 3, bdae::GeometryInstance(doc, "#geometry-a", {}));
    // Channels are optional because constructAnimator() builds nothing for a document without
    // them.
    if (animated) doc.channels({"channel-a"});
    // Succeeds when the folder is already there, so a test may write several documents.
    std::filesystem::create_directories(mRoot + "/tex");
    // The images are 1 and 2 pixels wide, so tests can tell the textures apart by width.
    bdae::WriteFile(mRoot + "/tex/a.tga", video::test::makeTGA(1, 1, {1, 2, 3, 4}));
    bdae::WriteFile(mRoot + "/tex/b.tga", video::test::makeTGA(2, 1, {1, 2, 3, 4, 5, 6, 7, 8}));
    return Write(name, doc.finish());
  }

  // Instance record i of the node "holder".
  static const u8* InstanceOf(const CColladaDatabase& database, u32 i) {
    const res::view view = database.getView();
    const u8* node = database.findNode("holder");
    const u8* instance = node ? view.arrayOf(node + collada::SNode::kInstances, 8).at(i, 8) : nullptr;
    return instance ? view.reference(instance + 4, format::kInstanceGeometrySize) : nullptr;
  }

  // Counts at every log level, by part of the text, unlike mLog.count(), which is given a whole
  // message and a level.
  int LinesContaining(const std::string& part) const {
    int n = 0;
    for (const auto& line : mLog.lines()) n += line.text.find(part) != std::string::npos ? 1 : 0;
    return n;
  }

  video::CNullDriverPtr mDriver;
};

// A null driver of the OpenGL driver's family (type bits 3-5).
class CProgrammableDriver : public video::CNullDriver {
 public:
  CProgrammableDriver() : CNullDriver(nullptr) {}
  // 32 is bit 5, which lies within bits 3 to 5.
  u32 getDriverType() const override { return 32; }
};

TEST_F(ColladaConstructTest, EffectOfUnknownIdIsReportedOnceAndDrawnPinkWireframe) {
  const std::string path = Document("effects.bdae");
  CColladaDatabase database(path.c_str());
  boost::intrusive_ptr<CProgrammableDriver> driver = new CProgrammableDriver;
  // The fixture prepared mDriver only; a driver made in a test needs its own fallback shader.
  video::test::addFallbackShader(driver.get());
  // The pink wireframe renderer is made beforehand, so the log cleared next holds only what the
  // failed lookup writes.
  ASSERT_TRUE(driver->getMaterialRendererManager()->createPinkWireframeRenderer(driver.get(), "effect-a"));
  mLog.clear();
  const collada::CMaterialRendererHandle renderer = database.constructEffectById(driver.get(), "no-such-effect", nullptr);
  ASSERT_TRUE(renderer);
  EXPECT_STREQ(renderer->getName(), "Material PinkWireFrame");
  // The text must match the logged message letter by letter, path included.
  EXPECT_EQ(mLog.count("Effect \"no-such-effect\" not found in databease \"" + path + "\", using pink wireframe.",
                       ELL_ERROR),
            1);
  // The total is checked as well, so a second message with other wording would fail too.
  EXPECT_EQ(mLog.lines().size(), 1u);
  // A known effect is not reported.
  mLog.clear();
  EXPECT_TRUE(database.constructEffectById(driver.get(), "effect-a", nullptr));
  EXPECT_EQ(LinesContaining("not found in databease"), 0);
}

TEST_F(ColladaConstructTest, OperationsOpenTheirProfilerScopeWithItsDetail) {
  // Written with a channel, since the constructAnimator() case below needs something to animate.
  const std::string path = Document("profiled.bdae", true);
  CTestFactory factory;
  CColladaDatabase database(path.c_str(), &factory);
  const collada::CRootSceneNodePtr root = new CRootSceneNode(database);
  ColladaProfileRecorder events;
  // Without an active recorder no events arrive, and the cases would fail for a reason unrelated
  // to the operations.
  ASSERT_TRUE(events.active());
  struct Case {
    // The lambdas capture by reference and run only in the loop below, while the database, root
    // and driver are still alive.
    std::function<void()> run;
    std::string label, detail;
  } cases[] = {
      {[&] { database.constructEffectByIndex(mDriver.get(), 0, nullptr); }, "[Orvane] CColladaDatabase::constructEffect",
       "id: <B>effect-a</B>"},
      {[&] { database.constructImageByIndex(mDriver.get(), 1); }, "[Orvane] CColladaDatabase::constructImage",
       "Path: tex/b.tga"},
      {[&] { database.constructMaterial(mDriver.get(), database.getMaterial(1), nullptr); },
       "[Orvane] CColladaDatabase::constructMaterial", "id: material-b"},
      {[&] { database.constructAnimator(); }, "[Orvane] CColladaDatabase::constructAnimator", "File: " + path},
      {[&] { database.constructGeometry(mDriver.get(), InstanceOf(database, 2), root.get()); },
       "[Orvane] CColladaDatabase::constructGeometry", "File: (null)\nID: #geometry-a"},
      {[&] { database.constructControllerById(mDriver.get(), "skin-a", root.get()); },
       "[Orvane] CColladaDatabase::constructSkin", "id: skin-a"},
      {[&] { database.constructControllerById(mDriver.get(), "morph-a", root.get()); },
       "[Orvane] CColladaDatabase::constructMorph", "id: morph-a"},
  };
  for (const Case& c : cases) {
    events.clear();
    c.run();
    ASSERT_FALSE(events.labels.empty()) << c.label;
    // An operation may open further scopes inside its own. The outermost opens first, so entry 0
    // belongs to the operation called.
    EXPECT_EQ(events.labels[0], c.label);
    // The geometry case uses instance 2, which names no external file; its detail therefore prints
    // (null) for the file and the URL with its #.
    EXPECT_EQ(events.details[0], c.detail) << c.label;
  }
}

TEST_F(ColladaConstructTest, MaterialMountsTheDocumentsFolderOnlyWhileTheHookRuns) {
  // The document's own folder, and a document named without any folder (the
  // name a mounted zip archive holds it under).
  bdae::WriteFile(Path("models.zip"), lanthorn::test::BuildZip({{"bare.bdae", bdae::ReadFile(Document("inner.bdae")), 0}}));
  // The archive stays mounted through both cases and is part of `before` in each.
  ASSERT_TRUE(mFileSystem->addZipFileArchive(Path("models.zip").c_str(), true, true));
  // The document to open and the folder expected to be mounted for it. bare.bdae exists only
  // inside the archive, and its name has no folder part, so \"./\" is expected.
  struct Case {
    std::string file, mount;
  } cases[] = {{Document("mounted.bdae"), mRoot + "/"}, {"bare.bdae", "./"}};
  for (const Case& c : cases) {
    CTestFactory factory;
    CColladaDatabase database(c.file.c_str(), &factory);
    ASSERT_TRUE(database.getResFile()) << c.file;
    // Lists the mounted archives in order, so the comparisons below notice a changed order as well
    // as an added or missing entry.
    const auto archives = [this] {
      std::vector<std::string> names;
      for (u32 i = 0; i < mFileSystem->getFileArchiveCount(); ++i) names.push_back(mFileSystem->getFileArchiveName(i));
      return names;
    };
    const std::vector<std::string> before = archives();
    std::vector<std::string> during;
    // The hook runs from within createMaterial(), the moment at which the folder has to be
    // mounted.
    factory.onMaterial = [&] { during = archives(); };
    EXPECT_TRUE(database.constructMaterial(mDriver.get(), database.getMaterial(0), nullptr)) << c.file;
    EXPECT_EQ(archives(), before) << c.file;
    std::vector<std::string> expected = before;
    // The folder is expected after the archives already mounted, and the list must be back to
    // `before` once the call returns.
    expected.push_back(c.mount);
    EXPECT_EQ(during, expected) << c.file;
  }
  // Leaves the file system without the archive this test added.
  mFileSystem->removeFileArchive(Path("models.zip").c_str());
}

TEST_F(ColladaConstructTest, AllImagesFillTheCallersSlotsAndReplaceThemOnTheNextCall) {
  CColladaDatabase database(Document("images.bdae").c_str());
  // The slots must start as null or as owned textures, because the call gives up whatever a slot
  // holds before it fills it.
  video::ITexture* slots[2] = {nullptr, nullptr};
  database.constructAllImages(mDriver.get(), slots);
  ASSERT_NE(slots[0], nullptr);
  ASSERT_NE(slots[1], nullptr);
  EXPECT_EQ(slots[0]->getWidth(), 1);
  EXPECT_EQ(slots[1]->getWidth(), 2);
  // Calling again replaces each slot: the caller still owns exactly one
  // reference per slot (the texture manager caches the same textures).
  const video::ITexturePtr first(slots[0]);
  const video::ITexturePtr second(slots[1]);
  // Taken with the slots filled, so a call that added a reference without dropping the old one
  // would read one higher afterwards.
  const s32 counts[2] = {first->getReferenceCount(), second->getReferenceCount()};
  database.constructAllImages(mDriver.get(), slots);
  EXPECT_EQ(slots[0], first.get());
  EXPECT_EQ(slots[1], second.get());
  EXPECT_EQ(first->getReferenceCount(), counts[0]);
  EXPECT_EQ(second->getReferenceCount(), counts[1]);
  // A slot holding another texture gives it up.
  std::swap(slots[0], slots[1]);
  database.constructAllImages(mDriver.get(), slots);
  EXPECT_EQ(slots[0], first.get());
  EXPECT_EQ(slots[1], second.get());
  EXPECT_EQ(first->getReferenceCount(), counts[0]);
  for (video::ITexture*& slot : slots) {
    // The slots are raw pointers that own a reference, so the caller releases them by hand and
    // clears them.
    intrusive_ptr_release(slot);
    slot = nullptr;
  }
  // Without slots the textures are released at once, left to the manager.
  const s32 held = first->getReferenceCount();
  database.constructAllImages(mDriver.get(), nullptr);
  EXPECT_EQ(first->getReferenceCount(), held);
}

TEST_F(ColladaConstructTest, AnimatorNeedsChannelsOrAnAnimationReference) {
  struct Case {
    // What the document contains, and whether an animator is then expected. Either source is
    // enough by itself; with neither the result is null.
    const char* name;
    bool channels, reference, built;
  } cases[] = {{"still.bdae", false, false, false},
               {"channels.bdae", true, false, true},
               {"reference.bdae", false, true, true}};
  for (const Case& c : cases) {
    bdae::DocumentWriter doc;
    if (c.channels) doc.channels({"channel-a"});
    // Fills the root's field at offset 72 with a reference to an empty 8-byte block, so the
    // presence of the reference is enough and no channels are needed.
    if (c.reference) doc.image().reference(doc.root().at(72), doc.image().block(8));
    CTestFactory factory;
    CColladaDatabase database(Write(c.name, doc.finish()).c_str(), &factory);
    EXPECT_EQ(database.constructAnimator() != nullptr, c.built) << c.name;
    // The factory must not even be asked when there is nothing to animate, so the count is 0 and
    // not just the result null.
    EXPECT_EQ(factory.animators, c.built ? 1 : 0) << c.name;
  }
}

TEST_F(ColladaConstructTest, ExternalGeometryMissesAreReported) {
  // Written beside the document under test, so that the second instance finds its file but not its
  // geometry.
  Document("other.bdae");
  bdae::DocumentWriter doc;
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place node = doc.visualScene(scenes, "scene", 1);
  doc.node(node, "holder");
  const bdae::Place instances = doc.instances(node, 2);
  // The first instance names a file that does not exist. The two misses are reported differently,
  // so each has an instance of its own.
  doc.instance(instances, 3, bdae::GeometryInstance(doc, "#geometry-a", {}, 0, true, "missing.bdae"));
  doc.instance(instances.at(format::kInstanceSize), 3,
               bdae::GeometryInstance(doc, "#no-such-geometry", {}, 0, true, "other.bdae"));
  const std::string path = Write("externals.bdae", doc.finish());
  CTestFactory factory;
  CColladaDatabase database(path.c_str(), &factory);
  const collada::CRootSceneNodePtr root = new CRootSceneNode(database);

  mLog.clear();
  // A miss gives null and one error that names both the document and the file it asked for.
  EXPECT_FALSE(database.constructGeometry(mDriver.get(), InstanceOf(database, 0), root.get()));
  EXPECT_EQ(mLog.count("database " + path + ": geometry file not found: missing.bdae", ELL_ERROR), 1);

  mLog.clear();
  EXPECT_FALSE(database.constructGeometry(mDriver.get(), InstanceOf(database, 1), root.get()));
  const auto lines = mLog.lines();
  // Loading the other file may log lines of its own first, so only the last three are compared.
  // This check also keeps size() - 3 from wrapping below zero.
  ASSERT_GE(lines.size(), 3u);
  const std::vector<std::string> expected = {"Geometry not found", "other.bdae", "no-such-geometry"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[lines.size() - 3 + i].text, expected[i]);
    EXPECT_EQ(lines[lines.size() - 3 + i].level, ELL_ERROR);
  }
  // The geometry that exists there is built through this database's factory.
  EXPECT_TRUE(database.constructExternalGeometry(mDriver.get(), "other.bdae", "geometry-a", 0));
}

TEST_F(ColladaConstructTest, ExternalMaterialStaysLoadedAsADependency) {
  const std::string other = Document("library.bdae");
  bdae::DocumentWriter doc;
  // The document needs no materials itself, only enough content to be written and opened.
  doc.idEntry(doc.library(format::kRootEffects, 1, format::kEffectSize), "unused");
  CColladaDatabase database(Write("user.bdae", doc.finish()).c_str());
  // The returned record lies in library.bdae and not in this database's file, so it can be read
  // only while that other file stays loaded.
  const u8* entry = database.findExternalMaterial("library.bdae", "material-b");
  ASSERT_NE(entry, nullptr);
  // Only the temporary database held the other file; it stays cached.
  EXPECT_TRUE(mManager->find(other.c_str()));
  // The name is read through this database's view, which therefore has to reach the record in the
  // other file as well.
  EXPECT_STREQ(database.getView().text(entry + collada::SMaterial::kId), "material-b");
  // A missing material and a missing file both give null, so a caller cannot tell them apart by
  // the result.
  EXPECT_EQ(database.findExternalMaterial("library.bdae", "no-such-material"), nullptr);
  EXPECT_EQ(database.findExternalMaterial("missing.bdae", "material-b"), nullptr);
}

TEST_F(ColladaConstructTest, GeometryInstancesShareTheMaterialsTheRootCaches) {
  CTestFactory factory;
  CColladaDatabase database(Document("bound.bdae").c_str(), &factory);
  // The root holds the material cache. Both meshes are built with the same root; separate roots
  // would not share materials.
  const collada::CRootSceneNodePtr root = new CRootSceneNode(database);
  const collada::IMeshHandle first = database.constructGeometry(mDriver.get(), InstanceOf(database, 0), root.get());
  const collada::IMeshHandle second = database.constructGeometry(mDriver.get(), InstanceOf(database, 1), root.get());
  const collada::IMeshHandle bare = database.constructGeometry(mDriver.get(), InstanceOf(database, 2), root.get());
  ASSERT_TRUE(first && second && bare);
  // Each instance gets a mesh of its own; only the materials are shared.
  EXPECT_NE(first, second);
  // A static cast is enough because this factory's createMesh() returns nothing but CTestMesh.
  auto* a = static_cast<CTestMesh*>(first.get());
  auto* b = static_cast<CTestMesh*>(second.get());
  ASSERT_TRUE(a->getMaterial(0) && a->getMaterial(1));
  EXPECT_STREQ(a->getMaterial(0)->getName(), "material-a");
  EXPECT_STREQ(a->getMaterial(1)->getName(), "material-b");
  // The bindings are (0, 1) and (1, 0), so the shared materials are found crosswise. Comparing
  // pointers shows one object used twice, not two of the same name.
  EXPECT_EQ(a->getMaterial(0), b->getMaterial(1));
  EXPECT_EQ(a->getMaterial(1), b->getMaterial(0));
  // No bindings: the mesh keeps what it was created with.
  EXPECT_FALSE(static_cast<CTestMesh*>(bare.get())->getMaterial(0));
}

TEST_F(ColladaConstructTest, ControllersAreBuiltByTheirType) {
  CTestFactory factory;
  CColladaDatabase database(Document("controllers.bdae").c_str(), &factory);
  const collada::CRootSceneNodePtr root = new CRootSceneNode(database);
  const collada::IMeshHandle skin = database.constructControllerById(mDriver.get(), "skin-a", root.get());
  const collada::IMeshHandle morph = database.constructControllerById(mDriver.get(), "morph-a", root.get());
  ASSERT_TRUE(skin && morph);
  // An unknown type and an unknown id both give a null mesh.
  EXPECT_FALSE(database.constructControllerById(mDriver.get(), "other-a", root.get()));
  EXPECT_FALSE(database.constructControllerById(mDriver.get(), "no-such-controller", root.get()));
  // A LOD selector builds no mesh but stays cached in the root, once.
  EXPECT_FALSE(database.constructControllerById(mDriver.get(), "lod-a", root.get()));
  // The second call must find the cached selector; the count of 1 below shows that the factory was
  // not asked again.
  EXPECT_FALSE(database.constructControllerById(mDriver.get(), "lod-a", root.get()));
  EXPECT_EQ(factory.selectors, 1);
  EXPECT_TRUE(root->findLODSelector("lod-a"));
}


TEST_F(ColladaConstructTest, GeometryInstanceBuildsTheEngineMeshWithMaterialsAndAttributeMaps) {
  // A mesh of two groups over a vertex of a position and a normal.
  bdae::DocumentWriter doc;
  bdae::MeshDescription description;
  // Both sources read the same vertices of 24 bytes, six floats: one starts at byte 0 with the
  // position, the other at byte 12 with the normal.
  description.sources = {{24, 0, 6, 3}, {24, 12, 6, 3}};
  bdae::MeshGroup first;
  first.sources[1] = 1;
  // The index of the last vertex, not a count: 2 means the three vertices 0 to 2.
  first.lastVertex = 2;
  first.indexCount = 3;
  first.indexChunk = doc.rawChunk(bdae::Indices16({0, 1, 2}), false);
  // Copies the first group's sources and ranges, so the two differ only in their index chunk,
  // which runs the other way round.
  bdae::MeshGroup second = first;
  second.indexChunk = doc.rawChunk(bdae::Indices16({2, 1, 0}), false);
  description.groups = {first, second};
  // Three vertices of six floats, 72 bytes in all: the corners (0, 0, 0), (1, 0, 0) and (0, 1, 0),
  // each with the normal (0, 0, 1).
  description.vertexChunk =
      doc.rawChunk(bdae::Floats({0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1}), false);
  doc.geometry(doc.library(format::kRootGeometries, 1, format::kGeometrySize), "geometry-a", "Geometry A",
               bdae::DescribedMeshChunk(doc, description, false));
  doc.effect(doc.library(format::kRootEffects, 1, format::kEffectSize), "effect-a");
  const bdae::Place materials = doc.library(format::kRootMaterials, 2, format::kMaterialSize);
  doc.material(materials, "material-a", 0, "", "#effect-a");
  doc.material(materials.at(format::kMaterialSize), "material-b", -2);
  // In technique "T" buffer 0 feeds attribute 0 from the position stream
  // (semantic 0) and attribute 5 from the normal stream (semantic 15).
  bdae::MaterialBinding lit = Bound(0);
  // Each pair packs the attribute in the high byte and the semantic in the low one: 0x050F is
  // attribute 5 from semantic 15. Only the first binding gets such a section.
  lit.sections.push_back({format::kVertexInputFamily35, {{"T", {{0x0000, 0x050F}}}}});
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place node = doc.visualScene(scenes, "scene", 1);
  doc.node(node, "holder", "Holder");
  doc.instance(doc.instances(node, 1), 3, bdae::GeometryInstance(doc, "#geometry-a", {lit, Bound(1)}));

  boost::intrusive_ptr<CProgrammableDriver> driver = new CProgrammableDriver;
  video::test::addFallbackShader(driver.get());
  // Registers a renderer named effect-a with technique \"T\" before anything is built. The section
  // above is keyed by that technique name, so the two must agree.
  ASSERT_TRUE(video::test::defineRenderer(driver.get(), "effect-a", nullptr, {{"T", 1, 500}}, {}));
  // No test factory is passed, so the engine's own factory reads the mesh data.
  CColladaDatabase database(Write("engine-mesh.bdae", doc.finish()).c_str());
  const collada::CRootSceneNodePtr root = new CRootSceneNode(database);
  const collada::IMeshHandle mesh = database.constructGeometry(driver.get(), InstanceOf(database, 0), root.get());
  // A dynamic cast, to prove the class the engine's factory chose as well as to reach its methods.
  auto* built = dynamic_cast<collada::CColladaMesh*>(mesh.get());
  ASSERT_NE(built, nullptr);
  ASSERT_EQ(built->getMeshBufferCount(), 2u);
  ASSERT_TRUE(built->getMaterial(0) && built->getMaterial(1));
  EXPECT_STREQ(built->getMaterial(0)->getName(), "material-a");
  EXPECT_STREQ(built->getMaterial(0)->getMaterialRenderer()->getName(), "effect-a");
  // material-b has no effect, so it is drawn with the pink wireframe renderer.
  EXPECT_STREQ(built->getMaterial(1)->getMaterialRenderer()->getName(), "Material PinkWireFrame");
  ASSERT_TRUE(built->getMaterialVertexAttributeMap(0));
  // A map belongs to one renderer's attributes, so it has to be made for the renderer its material
  // uses.
  EXPECT_EQ(built->getMaterialVertexAttributeMap(0)->getMaterialRenderer(), built->getMaterial(0)->getMaterialRenderer());
  // The buffer's streams: position first, then the normal.
  const video::CMaterialVertexAttributeMapPtr map = built->getMaterialVertexAttributeMap(0);
  EXPECT_EQ(map->getStreamIndex(0, video::EVA_POSITION), 0);
  EXPECT_EQ(map->getStreamIndex(0, 5), 1);
  // The normal feeds attribute 5 only. The attribute usually meant for normals gets no stream,
  // which shows that the section decides and not the semantic.
  EXPECT_EQ(map->getStreamIndex(0, video::EVA_NORMAL), video::CMaterialVertexAttributeMap::UNUSED);
  // No vertex-input section: no map.
  EXPECT_FALSE(built->getMaterialVertexAttributeMap(1));
  // TearDown() clears only the fixture's driver, so the textures of this one are removed here.
  driver->getTextureManager()->removeAll();
}

}  // namespace
}  // namespace orvane::test
