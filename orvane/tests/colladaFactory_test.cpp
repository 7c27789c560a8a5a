// The collada factory: the order of its virtual operations, the engine's
// defaults, overrides honoured through the database's factory, image lookup
// beside the document and by plain path, and vertex attribute maps from the
// vertex-input section of a material binding chosen by the driver family.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "colladaTestSupport.h"
#include "materialRendererTestSupport.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CDelegatingColladaFactory.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "orvane/collada/IColladaMesh.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CLightSceneNode.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CNodeBindingsManager.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/scene/ISceneNodeAnimator.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/CVertexStreams.h"
#include "resArena.h"
#include "textureTestSupport.h"
#include "typedNullDriver.h"

namespace orvane::test {
namespace {

using collada::CColladaDatabase;
using collada::CColladaFactory;
using collada::CSceneNodeAnimatorSet;
namespace format = bdae::format;

// The virtual-table slot of a virtual member function (Itanium C++ ABI: the
// pointer holds one plus the slot's byte offset).
template <typename Member>
size_t slotOf(Member member) {
  // Under that ABI a member pointer is two words: the function part, then the adjustment added to
  // `this`. Only the first word identifies the slot.
  struct {
    uintptr_t pointer;
    ptrdiff_t adjustment;
  } raw;
  // The copy below reads sizeof(raw) bytes from the member pointer, so a compiler with another
  // pointer layout must fail here and not yield a wrong slot.
  static_assert(sizeof(Member) == sizeof(raw));
  // A member pointer cannot be cast to an integer, so its bytes are copied out.
  std::memcpy(&raw, &member, sizeof(raw));
  // With 8-byte pointers, slot 2 is stored as 1 + 2 * 8 = 17, and (17 - 1) / 8 gives 2 again.
  return (raw.pointer - 1) / sizeof(void*);
}

// Pins the binary layout of the factory's virtual table. Inserting, removing or reordering a
// virtual operation moves the slots after it and fails here. The two createMaterial overloads need
// the casts because the bare name is ambiguous as a member pointer.
TEST(ColladaFactory, VirtualOperationsFollowTheTableOrder) {
  using F = CColladaFactory;
  using MaterialWithRenderer = collada::CMaterialHandle (F::*)(CColladaDatabase&, video::IVideoDriver*,
                                                              const collada::CMaterialRendererHandle&, const u8*,
                                                              collada::CRootSceneNode*);
  using MaterialOfRecord = collada::CMaterialHandle (F::*)(CColladaDatabase&, video::IVideoDriver*, const u8*,
                                                          collada::CRootSceneNode*);
  // After the destructor (its two slots), in the table's order.
  const std::vector<size_t> slots = {
      slotOf(&F::createAnimatorOfKind), slotOf(&F::createAnimator), slotOf(&F::extensionHookA),
      slotOf(&F::createLightSceneNode), slotOf(&F::isImageInfoUsed), slotOf(&F::createImage),
      slotOf(&F::addEffectSources), slotOf(&F::getMaterialRendererName), slotOf(&F::adjustSamplerState),
      slotOf(&F::getTechniqueModifierIndex), slotOf(&F::getTechniqueMap), slotOf(&F::createMaterialRenderer),
      slotOf(&F::extensionHookB), slotOf(static_cast<MaterialWithRenderer>(&F::createMaterial)),
      slotOf(static_cast<MaterialOfRecord>(&F::createMaterial)), slotOf(&F::createMaterialVertexAttributeMap),
      slotOf(&F::getMaterialVertexAttributeMask), slotOf(&F::getVertexBufferCreationParams),
      slotOf(&F::getIndexBufferCreationParams), slotOf(&F::getParticleBufferParams),
      slotOf(&F::getModularMeshBufferParams), slotOf(&F::getControllerBufferParams),
      slotOf(&F::getSkinBufferParams), slotOf(&F::getLODMeshLevels), slotOf(&F::getLODGroupLevels),
      slotOf(&F::acceptsNode), slotOf(&F::filterFlags), slotOf(&F::addFlag40), slotOf(&F::isSharingProcessBuffer),
      slotOf(&F::isSharingProcessBufferForParticles), slotOf(&F::isSharingProcessBufferForModularMesh),
      slotOf(&F::isSharingProcessBufferForController), slotOf(&F::collapseNode), slotOf(&F::extensionHookC),
      slotOf(&F::extensionHookD), slotOf(&F::createMesh), slotOf(&F::createMorphingMesh),
      slotOf(&F::createNodeSceneNode), slotOf(&F::createBillboardSceneNode), slotOf(&F::createCameraSceneNode),
      slotOf(&F::createMeshSceneNode), slotOf(&F::createSkinnedMeshSceneNode),
      slotOf(&F::createModularMeshSceneNode), slotOf(&F::createRootSceneNode), slotOf(&F::createSkinnedMesh),
      slotOf(&F::createLODSelector), slotOf(&F::createModularMesh), slotOf(&F::extensionHookE),
      slotOf(&F::createLibrary196Node), slotOf(&F::createLibrary228Node), slotOf(&F::createAnimationPackage),
      slotOf(&F::createAnimationSet), slotOf(&F::createIKSolver), slotOf(&F::createParticleSystemSceneNode),
      slotOf(&F::createLibrary188NodeType0), slotOf(&F::createLibrary188NodeType1),
      slotOf(&F::createLibrary188NodeType2), slotOf(&F::createLibrary188NodeType3),
      slotOf(&F::findLightSceneNode), slotOf(&F::findLightSceneNodeAlt), slotOf(&F::preparePass),
      slotOf(&F::extensionHookF), slotOf(&F::isExternalAnimatorUsed),
      slotOf(&F::allowConstructSceneOnRenderContextOwnerThread)};
  // 64 operations after the destructor: 65 in all. The scene root's factory
  // operations are createRootSceneNode, 44, and the two light hooks, 59 and 60.
  ASSERT_EQ(slots.size(), 64u);
  // The destructor fills slots 0 and 1, so the entry at index 0, operation 1, sits in slot 2, and
  // the last, operation 64, in slot 65.
  for (size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(slots[i], i + 2) << "operation " << i + 1;
  // Operation n sits in slot n + 1, because the destructor counts as one operation but takes two
  // slots. createRootSceneNode, operation 44, is therefore in slot 45.
  EXPECT_EQ(slotOf(&F::createRootSceneNode), 44u + 1u);
  EXPECT_EQ(slotOf(&F::findLightSceneNode), 59u + 1u);
  EXPECT_EQ(slotOf(&F::findLightSceneNodeAlt), 60u + 1u);
}

// The delegating factory's own hook comes after the interface's 64 hooks.
TEST(ColladaFactory, TheDelegatingFactorysOwnHookFollowsTheInterfaces) {
  // The interface's hooks end at slot 65, so the first slot a derived class can add is 66.
  EXPECT_EQ(slotOf(&collada::CDelegatingColladaFactory::createMaterialVertexAttributeMapHeld), 64u + 2u);
}

// A document with materials over effects, images, and an animator record.
class ColladaFactoryTest : public ColladaTest {
 public:
  using ColladaTest::Write;

 protected:
  // The base set-up has to run first, since the texture manager is given mFileSystem here. Texture
  // lookups through this driver then go to the fixture's file system.
  void SetUp() override {
    ColladaTest::SetUp();
    mDriver = new video::CNullDriver(nullptr);
    mDriver->getTextureManager()->setFileSystem(mFileSystem);
    video::test::addFallbackShader(mDriver.get());
  }

 public:

 protected:
  // Undoes SetUp in reverse: textures go first, then the driver reference, then the base fixture.
  // The null check matters because googletest calls TearDown even when SetUp failed fatally,
  // possibly before the driver existed.
  void TearDown() override {
    if (mDriver) mDriver->getTextureManager()->removeAll();
    mDriver = nullptr;
    ColladaTest::TearDown();
  }

  // Two materials over the effects "effect-a" and "effect-b".
  std::string MaterialDocument(const std::string& name) {
    // The records of a library lie one after another, so the second effect is written kEffectSize
    // past the first, and the second material kMaterialSize past the first. Each material names
    // its effect as "#" plus the effect's id.
    bdae::DocumentWriter doc;
    const bdae::Place effects = doc.library(format::kRootEffects, 2, format::kEffectSize);
    doc.effect(effects, "effect-a");
    doc.effect(effects.at(format::kEffectSize), "effect-b");
    const bdae::Place materials = doc.library(format::kRootMaterials, 2, format::kMaterialSize);
    doc.material(materials, "material-a", 0, "", "#effect-a");
    doc.material(materials.at(format::kMaterialSize), "material-b", 1, "", "#effect-b");
    return Write(name, doc.finish());
  }

  // Holds a reference until TearDown. Tests that depend on the driver's type bits make a
  // CTypedNullDriver of their own instead.
  video::CNullDriverPtr mDriver;
};

// Calls the hooks on the default factory directly and pins what they answer when nobody overrides
// them. Many get null for the record or node, so their defaults must not depend on it.
TEST_F(ColladaFactoryTest, EngineDefaultsOfPoliciesAndExtensionPoints) {
  CColladaFactory& factory = *CColladaFactory::getDefault();
  CColladaDatabase database(MaterialDocument("defaults.bdae").c_str());
  const collada::SBufferCreationParams vertex = factory.getVertexBufferCreationParams(database, nullptr);
  const collada::SBufferCreationParams index = factory.getIndexBufferCreationParams(database, nullptr);
  // Vertex and index buffers share the same defaults, so one loop checks both.
  for (const collada::SBufferCreationParams& params : {vertex, index}) {
    EXPECT_EQ(params.Usage, 4u);
    EXPECT_FALSE(params.BindNow);
    EXPECT_EQ(params.BindArgument, 6u);
  }
  // The hooks run while the table is being initialised; the loop below merely compares. Skin
  // buffers differ from the other three in the first value, 4 instead of 2.
  struct Case {
    const char* hook;
    collada::SBufferParams params;
    collada::SBufferParams expected;
  } cases[] = {
      {"particles", factory.getParticleBufferParams(database, nullptr), {2, 2, false}},
      {"modular", factory.getModularMeshBufferParams(database, nullptr), {2, 2, false}},
      {"controller", factory.getControllerBufferParams(database, nullptr), {2, 2, false}},
      {"skin", factory.getSkinBufferParams(database, nullptr), {4, 2, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.params.first, c.expected.first) << c.hook;
    EXPECT_EQ(c.params.second, c.expected.second) << c.hook;
    EXPECT_EQ(c.params.flag, c.expected.flag) << c.hook;
  }
  for (const collada::SLODLevels& levels :
       {factory.getLODMeshLevels(database, nullptr, nullptr), factory.getLODGroupLevels(database, nullptr, nullptr)}) {
    // In two's complement -1 has every bit set, so the default mask leaves out no level bit.
    EXPECT_EQ(levels.mask, -1);
    EXPECT_FALSE(levels.flag);
  }
  EXPECT_TRUE(factory.acceptsNode(nullptr));
  // The default filter hands the flags back unchanged.
  EXPECT_EQ(factory.filterFlags(nullptr, nullptr, 0x11), 0x11u);
  // The bit is added to the flags already there: 0x11 | 0x40 = 0x51.
  EXPECT_EQ(factory.addFlag40(nullptr, nullptr, 0x11), 0x51u);
  EXPECT_TRUE(factory.isSharingProcessBuffer(database, nullptr));
  EXPECT_TRUE(factory.isSharingProcessBufferForParticles(database, nullptr));
  EXPECT_TRUE(factory.isSharingProcessBufferForModularMesh(nullptr, nullptr));
  EXPECT_TRUE(factory.isSharingProcessBufferForController(database, nullptr));
  EXPECT_FALSE(factory.collapseNode(database, nullptr));
  EXPECT_FALSE(factory.isImageInfoUsed(database, nullptr));
  EXPECT_TRUE(factory.isExternalAnimatorUsed());
  EXPECT_TRUE(factory.allowConstructSceneOnRenderContextOwnerThread());
  // The effect's own id is the answer; the document name passed as the last argument has no
  // influence on it.
  EXPECT_EQ(factory.getMaterialRendererName(database, "effect-a", "other.bdae"), "effect-a");
  // The factory's address is merely a convenient non-null argument for these hooks, so a null
  // result cannot be put down to null input.
  EXPECT_EQ(factory.extensionHookA(&factory, &factory), nullptr);
  EXPECT_EQ(factory.extensionHookB(&factory, &factory, &factory, &factory), nullptr);
  EXPECT_EQ(factory.extensionHookC(&factory, &factory), nullptr);
  EXPECT_EQ(factory.extensionHookD(&factory, &factory), nullptr);
  EXPECT_EQ(factory.extensionHookE(&factory, &factory, &factory), nullptr);
  EXPECT_EQ(factory.extensionHookF(&factory, &factory, &factory, &factory, &factory, &factory), nullptr);
  EXPECT_EQ(factory.createAnimationSet(database, nullptr), nullptr);
}

// Checks the concrete node type each hook builds, that a mesh node refers to the mesh it was
// given, and how a failed build is logged.
TEST_F(ColladaFactoryTest, NodeHooksBuildTheEngineNodes) {
  CColladaFactory& factory = *CColladaFactory::getDefault();
  CColladaDatabase database(MaterialDocument("nodes.bdae").c_str());
  // A zeroed buffer on the stack, used first as the light's record and later as a library-228
  // entry that does not lie in the database's memory.
  const u8 record[96] = {};
  // The handle keeps the mesh alive to the end of the test, so its address can be compared with
  // the one the node reports.
  const collada::IMeshHandle mesh = new scene::CSimpleMesh;
  struct Built {
    const char* hook;
    collada::ISceneNodeHandle node;
    u32 type;
  } built[] = {
      {"createMeshSceneNode", factory.createMeshSceneNode(database, mesh, nullptr), scene::ESNT_COLLADA_MESH},
      {"createLightSceneNode", factory.createLightSceneNode(database, record), scene::ESNT_LIGHT},
      {"createRootSceneNode", factory.createRootSceneNode(database), scene::ESNT_COLLADA_ROOT},
      {"createModularMeshSceneNode", factory.createModularMeshSceneNode(database, mesh, nullptr),
       scene::ESNT_COLLADA_MESH_VARIANT},
  };
  for (const Built& b : built) {
    // Stops the test before a null node would be dereferenced on the next line.
    ASSERT_TRUE(b.node) << b.hook;
    EXPECT_EQ(b.node->getType(), b.type) << b.hook;
  }
  // Compares addresses: the node must use this very mesh and not a copy. The index relies on
  // createMeshSceneNode being the table's first row.
  EXPECT_EQ(scene::getNodeMesh(built[0].node.get()), mesh.get());
  EXPECT_EQ(built[0].node->getID(), 0);

  // A library-228 entry outside the document builds nothing and says so.
  mLog.clear();
  // The failure has to come back as a null handle, with the error logged alongside it.
  EXPECT_FALSE(factory.createLibrary228Node(database, record));
  int named = 0;
  // Adds one for each error line naming the hook. The check for exactly 1 fails both when the
  // error is missing and when it is logged twice.
  for (const auto& line : mLog.lines())
    named += line.level == ELL_ERROR &&
             line.text.find("CColladaFactory::createLibrary228Node") != std::string::npos;
  EXPECT_EQ(named, 1);
}

// A light or a plain node answering to a UID of its own.
template <class Base>
class CUidAnsweringNode : public Base {
 public:
  // Stores the pointer and not a copy of the text, so the string must outlive the node. The
  // literals used below do.
  explicit CUidAnsweringNode(const char* uid) : mUid(uid) {}
  const char* getUID() const override { return mUid; }

 private:
  const char* mUid;
};

// Places three nodes in three scenes so that each failed lookup has a single cause: "post" is no
// light, "torch" is a light in an unregistered scene, and "nowhere" matches no node.
TEST_F(ColladaFactoryTest, LightReferencesFindLightsOfRegisteredScenesByUID) {
  CColladaFactory& factory = *CColladaFactory::getDefault();
  CColladaDatabase database(MaterialDocument("lights.bdae").c_str());
  const scene::CSceneManagerPtr lit(new scene::CSceneManager), plain(new scene::CSceneManager),
      unregistered(new scene::CSceneManager);
  // A new scene manager is registered without a further call, so this one has to be taken out by
  // hand. Its light "torch" must then stay hidden from the lookup.
  scene::CNodeBindingsManager::removeSceneManager(unregistered.get());
  const scene::ISceneNodePtr lamp(new CUidAnsweringNode<scene::CLightSceneNode>("lamp"));
  // The test keeps its own handle to the lamp so that the lookup's result can be compared by
  // address.
  lit->getRootSceneNode()->addChild(lamp.get());
  // The UID matches but the node is an empty one, so the lookup must also check the kind of node
  // it found.
  plain->getRootSceneNode()->addChild(new CUidAnsweringNode<scene::CEmptySceneNode>("post"));
  unregistered->getRootSceneNode()->addChild(new CUidAnsweringNode<scene::CLightSceneNode>("torch"));
  // "#lamp" and "lamp" must give the same light: a leading "#" is optional in a reference.
  const struct {
    const char* reference;
    scene::ISceneNode* expected;
  } cases[] = {
      {"#lamp", lamp.get()}, {"lamp", lamp.get()},  {"#post", nullptr},
      {"#torch", nullptr},   {"#nowhere", nullptr},
  };
  for (const auto& c : cases) {
    // Both hooks run over the same rows because their defaults must agree.
    EXPECT_EQ(c.expected, factory.findLightSceneNode(database, nullptr, 0, 0, c.reference).get())
        << c.reference;
    EXPECT_EQ(c.expected, factory.findLightSceneNodeAlt(database, nullptr, 0, 0, c.reference).get())
        << c.reference;
  }
  // A null reference must give a null handle and not be read as a string.
  EXPECT_FALSE(factory.findLightSceneNode(database, nullptr, 0, 0, nullptr));
}

using video::test::CTypedNullDriver;

// A material whose renderer, built on `driver`, has one technique "T" of one
// pass of a shader with that id.
video::CMaterialPtr TechniqueTMaterial(CTypedNullDriver* driver, const char* name, u16 shaderId) {
  const video::CMaterialRendererPtr renderer =
      video::test::defineRenderer(driver, name, nullptr, {{"T", 1, shaderId}}, {});
  // Null when the renderer could not be built; callers assert on the result before using it.
  return renderer ? video::CMaterial::allocate(renderer, "m", 0) : nullptr;
}

// Overrides only the renderer name.
class CRenamingFactory : public CColladaFactory {
 public:
  // Ignores its arguments, so materials over different effects end up with the same renderer name.
  core::stringc getMaterialRendererName(CColladaDatabase&, const char*, const char*) override { return "Renamed"; }
};

// Shows that the database asks the factory it was constructed with for the renderer name. Two
// databases over the same file differ just in their factory, and so in the renderers their
// materials get.
TEST_F(ColladaFactoryTest, RendererNameOverrideRenamesEveryMaterialsRenderer) {
  const std::string path = MaterialDocument("renamed.bdae");
  // Effects become renderers on the OpenGL family's drivers.
  boost::intrusive_ptr<CTypedNullDriver> driver = new CTypedNullDriver(32);
  video::test::addFallbackShader(driver.get());
  video::CMaterialRendererManager& renderers = *driver->getMaterialRendererManager();
  // Renderers under both expected names exist before any material is constructed, so each name the
  // factories return can be matched to an existing renderer.
  ASSERT_TRUE(renderers.createPinkWireframeRenderer(driver.get(), "Renamed"));
  ASSERT_TRUE(renderers.createPinkWireframeRenderer(driver.get(), "effect-a"));

  // Declared before the database that holds a pointer to it, so it is destroyed after that
  // database.
  CRenamingFactory renaming;
  CColladaDatabase renamed(path.c_str(), &renaming);
  CColladaDatabase plain(path.c_str());
  // Material 0 uses effect-a and material 1 effect-b, yet both must come out with the overridden
  // name.
  for (s32 i = 0; i < 2; ++i) {
    const collada::CMaterialHandle material = renamed.constructMaterial(driver.get(), renamed.getMaterial(i), nullptr);
    ASSERT_TRUE(material) << i;
    EXPECT_STREQ(material->getMaterialRenderer()->getName(), "Renamed") << i;
  }
  // The engine's name is the effect's.
  const collada::CMaterialHandle own = plain.constructMaterial(driver.get(), plain.getMaterial(0), nullptr);
  ASSERT_TRUE(own);
  EXPECT_STREQ(own->getMaterialRenderer()->getName(), "effect-a");
}

// Kinds outside the known range, including a negative one, must give null without a log line,
// while kind 0 builds an animator set.
TEST_F(ColladaFactoryTest, AnimatorKindsAboveSixBuildNothing) {
  CColladaDatabase database(MaterialDocument("animators.bdae").c_str());
  struct Case {
    s32 kind;
    bool builds;    // kind 0: an animator set over the document
    // False in each of the four rows, so the hook's name must not turn up in the log at all.
    bool reported;  // a kind whose class this build lacks says so
  } cases[] = {{7, false, false}, {100, false, false}, {-1, false, false}, {0, true, false}};
  for (const Case& c : cases) {
    mLog.clear();
    u8 record[12] = {};
    // The hook reads the kind from byte 8 of the 12-byte record; the bytes before it stay zero.
    std::memcpy(record + 8, &c.kind, 4);
    const scene::ISceneNodeAnimatorPtr animator =
        CColladaFactory::getDefault()->createAnimatorOfKind(database, nullptr, record);
    // dynamic_cast of a null pointer gives null, so rows that build nothing need no separate
    // branch here.
    EXPECT_EQ(dynamic_cast<CSceneNodeAnimatorSet*>(animator.get()) != nullptr, c.builds) << c.kind;
    if (!c.builds) {
      // The cast above also fails for an animator of another class, so a plain null check is
      // needed to show that nothing was built.
      EXPECT_FALSE(animator) << c.kind;
    }
    bool named = false;
    for (const auto& line : mLog.lines()) named |= line.text.find("createAnimatorOfKind") != std::string::npos;
    EXPECT_EQ(named, c.reported) << c.kind;
  }
  // The document's animator is an animator set too.
  EXPECT_TRUE(dynamic_cast<CSceneNodeAnimatorSet*>(CColladaFactory::getDefault()->createAnimator(database).get()));
}

// Each row places an image beside the document, under the working directory, in both or in
// neither. The two copies differ in width, so the width of the loaded texture tells which file was
// used.
TEST_F(ColladaFactoryTest, ImageIsLookedUpBesideTheDocumentThenByItsOwnPath) {
  const std::string folder = mRoot + "/models";
  std::filesystem::create_directories(folder + "/tex");
  std::filesystem::create_directories(mRoot + "/tex");
  // Pixels take 4 bytes here, so 8 bytes make a 2 by 1 image, used beside the document, and 4
  // bytes a 1 by 1 image, used for the plain path.
  const std::string wide = video::test::makeTGA(2, 1, {1, 2, 3, 4, 5, 6, 7, 8});
  const std::string narrow = video::test::makeTGA(1, 1, {1, 2, 3, 4});
  struct Case {
    const char* image;
    bool beside, plain;
    s32 width;  // 0: no texture
  } cases[] = {
      {"tex/beside-only.tga", true, false, 2},
      {"tex/plain-only.tga", false, true, 1},
      {"tex/both.tga", true, true, 2},
      {"tex/neither.tga", false, false, 0},
  };
  bdae::DocumentWriter doc;
  const bdae::Place images = doc.library(format::kRootImages, std::size(cases), format::kImageSize);
  // The image index, its record's offset and the case row all share i, which lets the lookup loop
  // below fetch row i by index.
  for (u32 i = 0; i < std::size(cases); ++i) {
    doc.imageEntry(images.at(i * format::kImageSize), "image-" + std::to_string(i), cases[i].image);
    // The document is written into the models folder, so an image beside it goes under that folder
    // with the same relative name.
    if (cases[i].beside) bdae::WriteFile(folder + "/" + cases[i].image, wide);
    if (cases[i].plain) bdae::WriteFile(mRoot + "/" + cases[i].image, narrow);
  }
  const std::string path = Write("models/images.bdae", doc.finish());

  // Plain paths are relative to the working directory.
  const std::filesystem::path previous = std::filesystem::current_path();
  // The working directory is process-wide. It must be changed before the images are looked up, and
  // put back afterwards so that later tests do not run in this fixture's folder.
  std::filesystem::current_path(mRoot);
  CColladaDatabase database(path.c_str());
  for (u32 i = 0; i < std::size(cases); ++i) {
    // For "tex/both.tga" width 2 is expected, so the copy beside the document wins over the plain
    // path. A missing texture counts as width 0.
    const collada::ITextureHandle texture = database.constructImageByIndex(mDriver.get(), static_cast<s32>(i));
    EXPECT_EQ(texture ? texture->getWidth() : 0, cases[i].width) << cases[i].image;
  }
  // The loop uses EXPECT and not ASSERT, so a wrong width still lets this restore run.
  std::filesystem::current_path(previous);
}


// A scene node "holder" with one geometry instance whose one binding has
// four vertex-input sections, each feeding a different attribute from a
// stream of a different semantic, for a renderer of technique "T" (one
// pass). A technique "missing" the renderer lacks feeds attribute 9 in every
// section.
std::string VertexInputDocument(ColladaFactoryTest& test, const std::string& name) {
  bdae::DocumentWriter doc;
  const bdae::Place materials = doc.library(format::kRootMaterials, 1, format::kMaterialSize);
  doc.material(materials, "material-a", -2);
  bdae::MaterialBinding binding;
  // Section -> element (high byte the attribute, low byte the stream's semantic).
  const std::pair<u32, u16> sections[] = {{format::kVertexInputFamily67, 0x0105},
                                          {format::kVertexInputFamily02, 0x0206},
                                          {format::kVertexInputFamily35, 0x0307},
                                          {format::kVertexInputFamily9, 0x0408}};
  // "missing" is written before "T", so code that took the first technique without comparing names
  // would fill attribute 9 and be caught.
  for (const auto& [offset, element] : sections)
    binding.sections.push_back({offset, {{"missing", {{0x0909}}}, {"T", {{element}}}}});
  const bdae::Place record = bdae::GeometryInstance(doc, "#geometry", {binding});
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place node = doc.visualScene(scenes, "scene", 1);
  doc.node(node, "holder", "Holder");
  doc.instance(doc.instances(node, 1), 3, record);
  return test.Write(name, doc.finish());
}

// A mesh buffer whose streams carry the semantics 0, 5, 6, 7 and 8 (stream
// indices 0 to 4).
scene::CMeshBufferPtr FiveStreamBuffer() {
  // Bits 0, 5, 6, 7 and 8 give 0x1E1. Stream indices count the set bits in ascending order, so
  // semantic 5 is stream 1 and semantic 8 is stream 4.
  const u32 mask = 1u | (1u << 5) | (1u << 6) | (1u << 7) | (1u << 8);
  return new scene::CMeshBuffer(video::CVertexStreams::create(0, mask, 0, 5, nullptr, nullptr),
                                video::CPrimitiveStream());
}

// The first binding of the first instance of a node.
u8* BindingOf(const CColladaDatabase& database, const char* nodeId) {
  // Follows the document's own references: node, first instance entry, geometry record, then first
  // binding. Each missing step gives null, which callers assert against. The result points into
  // the loaded file, so it must not be used once the last database over that file is gone.
  const res::view view = database.getView();
  const u8* node = database.findNode(nodeId);
  if (!node) return nullptr;
  // Instance entries are 8 bytes long, and the reference to the geometry record sits at byte 4 of
  // an entry.
  const u8* instance = view.arrayOf(node + collada::SNode::kInstances, 8).at(0, 8);
  const u8* record = instance ? view.reference(instance + 4, format::kInstanceGeometrySize) : nullptr;
  if (!record) return nullptr;
  // The const is cast away because one test overwrites fields of the binding in place.
  return const_cast<u8*>(view.arrayOf(record + 20, format::kInstanceMaterialSize).at(0, format::kInstanceMaterialSize));
}

// Runs the same document against drivers of different type bits and checks both hooks: the mask
// says which attributes are fed, and the map says from which stream.
TEST_F(ColladaFactoryTest, VertexInputSectionIsChosenByDriverTypeBits) {
  const std::string path = VertexInputDocument(*this, "inputs.bdae");
  // When bits of several groups are set, the lower group wins: 0x005 | 0x040 has bits 0, 2 and 6
  // and must use the section for bits 0-2, giving attribute 2. Bits 8 and 10 belong to no group,
  // so 0x100 and 0x400 find no section.
  struct Case {
    u32 driverType;
    u32 mask;      // 0: no section
    u8 attribute, stream;
  } cases[] = {
      {0x001, 1u << 2, 2, 2}, {0x004, 1u << 2, 2, 2}, {0x005 | 0x040, 1u << 2, 2, 2},  // bits 0-2: offset 36
      {0x008, 1u << 3, 3, 3}, {0x020, 1u << 3, 3, 3}, {0x020 | 0x200, 1u << 3, 3, 3},  // bits 3-5: offset 44
      {0x040, 1u << 1, 1, 1}, {0x080, 1u << 1, 1, 1},                                  // bits 6-7: offset 28
      {0x200, 1u << 4, 4, 4},                                                          // bit 9: offset 52
      {0x000, 0, 0, 0}, {0x100, 0, 0, 0}, {0x400, 0, 0, 0},                            // none
  };
  // Goes up by one per row, from 100 to 111 over the twelve rows, so each renderer is defined with
  // a shader id of its own.
  u16 shaderId = 100;
  const scene::CMeshBufferPtr buffer = FiveStreamBuffer();
  for (const Case& c : cases) {
    boost::intrusive_ptr<CTypedNullDriver> driver = new CTypedNullDriver(c.driverType);
    const video::CMaterialRendererPtr renderer =
        video::test::defineRenderer(driver.get(), "inputs", nullptr, {{"T", 1, shaderId}}, {});
    shaderId = static_cast<u16>(shaderId + 1);
    ASSERT_TRUE(renderer);
    const video::CMaterialPtr material = video::CMaterial::allocate(renderer, "m", 0);
    // Opened anew in each round. The binding keeps its map while the file is loaded, so a database
    // that outlived the round would hand the previous driver's map to the next row.
    CColladaDatabase database(path.c_str());
    const u8* binding = BindingOf(database, "holder");
    ASSERT_NE(binding, nullptr);
    CColladaFactory& factory = *database.getFactory();
    // The mask has one bit per fed attribute: attribute 2 gives 1 << 2 = 4.
    EXPECT_EQ(factory.getMaterialVertexAttributeMask(binding, material.get()), c.mask) << c.driverType;
    const collada::CMaterialVertexAttributeMapHandle map =
        factory.createMaterialVertexAttributeMap(database, binding, material.get(), buffer.get(), 0, false);
    // With no section for the driver there is no map either, so the stream checks below are
    // skipped.
    if (c.mask == 0) {
      EXPECT_FALSE(map) << c.driverType;
      continue;
    }
    ASSERT_TRUE(map) << c.driverType;
    // The map is queried by the renderer's batch pass index, so the pass has to be translated
    // first.
    const u32 pass = renderer->getBatchPassIndex(0, 0);
    EXPECT_EQ(map->getStreamIndex(pass, c.attribute), c.stream) << c.driverType;
    // Attribute 9 is fed solely by the technique "missing", so it has to stay unused for this
    // renderer.
    EXPECT_EQ(map->getStreamIndex(pass, 9), video::CMaterialVertexAttributeMap::UNUSED) << c.driverType;
  }
}

// The mask hook knows no document: a binding whose vertex-input arrays a
// hostile file points into pages the arena reserved but never committed is
// refused (no attributes), never read. Run apart: a read there would crash.
TEST_F(ColladaFactoryTest, VertexAttributeMaskRefusesReferencesOutsideTheLoadedDocuments) {
  const std::string path = VertexInputDocument(*this, "hostile-inputs.bdae");
  boost::intrusive_ptr<CTypedNullDriver> driver = new CTypedNullDriver(0x001);
  const video::CMaterialPtr material = TechniqueTMaterial(driver.get(), "inputs", 100);
  ASSERT_TRUE(material);
  CColladaDatabase database(path.c_str());
  u8* binding = BindingOf(database, "holder");
  ASSERT_NE(binding, nullptr);
  CColladaFactory& factory = *database.getFactory();
  // Shows that the binding works before it is altered, so the 0 expected later comes from the
  // changed references and not from a faulty fixture.
  ASSERT_EQ(factory.getMaterialVertexAttributeMask(binding, material.get()), 1u << 2) << "the intact binding";

  // Every section's array: one element on the last reserved page.
  const res::arena& arena = res::arena::instance();
  // address(1) - 1 is the arena's first byte, and adding the capacity less 4096 leads to the start
  // of its last page.
  const u8* lastPage = arena.address(1) - 1 + arena.capacity() - 4096;
  for (u32 field : {format::kVertexInputFamily67, format::kVertexInputFamily02, format::kVertexInputFamily35,
                    format::kVertexInputFamily9}) {
    u8* at = binding + field;
    const u32 count = 1;
    // A reference is stored relative to its own position, which is the word after the count. With
    // the array field at 0x1000 and the page at 0x9000, the offset is 0x9000 - 0x1004 = 0x7FFC.
    const s32 offset = static_cast<s32>(lastPage - (at + 4));
    // A count of 1 keeps the array from looking empty; with 0 the reference might never be
    // followed and the test would prove nothing.
    std::memcpy(at, &count, 4);
    std::memcpy(at + 4, &offset, 4);
  }
  // In this style googletest starts the test program again for the child process, which repeats
  // this test up to the death check, instead of continuing in a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits with 0 when the mask is 0 and with 1 otherwise. A crash ends it by signal,
  // which ExitedWithCode(0) also rejects. _Exit leaves at once, without running destructors or
  // exit handlers.
  EXPECT_EXIT(std::_Exit(factory.getMaterialVertexAttributeMask(binding, material.get()) == 0 ? 0 : 1),
              testing::ExitedWithCode(0), "");
}

// Follows one map through its life by reference counts: built on the first call, shared on the
// second, released by the binding when the file unloads, and built again after a reload.
TEST_F(ColladaFactoryTest, AttributeMapIsKeptInTheBindingUntilTheFileUnloads) {
  const std::string path = VertexInputDocument(*this, "kept.bdae");
  boost::intrusive_ptr<CTypedNullDriver> driver = new CTypedNullDriver(32);
  const video::CMaterialPtr material = TechniqueTMaterial(driver.get(), "kept", 300);
  ASSERT_TRUE(material);
  // Declared outside the inner scope so that the map outlives the database and its count can be
  // read after the unload.
  collada::CMaterialVertexAttributeMapHandle first;
  const scene::CMeshBufferPtr buffer = FiveStreamBuffer();
  {
    CColladaDatabase database(path.c_str());
    const u8* binding = BindingOf(database, "holder");
    ASSERT_NE(binding, nullptr);
    CColladaFactory& factory = *database.getFactory();
    first = factory.createMaterialVertexAttributeMap(database, binding, material.get(), buffer.get(), 0, false);
    ASSERT_TRUE(first);
    const IReferenceCounted* counted = first.get();
    // This handle and the binding's runtime slot.
    EXPECT_EQ(counted->getReferenceCount(), 2);
    // The fifth argument changes from 0 to 1, yet the map already in the slot is returned and no
    // second one is built.
    EXPECT_EQ(factory.createMaterialVertexAttributeMap(database, binding, material.get(), buffer.get(), 1, false),
              first);
    // The handle returned by the second call was a temporary and is gone by now, so the count
    // shows that the slot took no further reference.
    EXPECT_EQ(counted->getReferenceCount(), 2);
  }
  // The last database unloaded the file, and the file's runtime list let go.
  EXPECT_EQ(static_cast<const IReferenceCounted*>(first.get())->getReferenceCount(), 1);
  CColladaDatabase again(path.c_str());
  const collada::CMaterialVertexAttributeMapHandle rebuilt = again.getFactory()->createMaterialVertexAttributeMap(
      again, BindingOf(again, "holder"), material.get(), buffer.get(), 0, false);
  ASSERT_TRUE(rebuilt);
  // The comparison by address means something because `first` is still held: its memory cannot
  // have been reused for the new map.
  EXPECT_NE(rebuilt, first);
}

// Vertex inputs come from the document: an attribute or semantic of 30 or
// more, or inputs for a buffer without streams, build no map and leave the
// binding's slot empty.
TEST_F(ColladaFactoryTest, BadVertexInputsBuildNoMapAndSaySo) {
  // The high byte is the attribute and the low byte the semantic: 0x011E is attribute 1 from
  // semantic 30, and 0x1E05 is attribute 30 from semantic 5. The last row's element is well formed
  // and fails merely for want of a buffer.
  struct Case {
    const char* label;
    u16 element;
    bool withBuffer;
  } cases[] = {
      {"semantic 30", 0x011E, true},
      {"attribute 30", 0x1E05, true},
      {"attribute 255", 0xFF05, true},
      {"no stream set", 0x0105, false},
  };
  // Type bit 0 selects the kVertexInputFamily02 section, the one section these documents fill.
  boost::intrusive_ptr<CTypedNullDriver> driver = new CTypedNullDriver(0x001);
  const video::CMaterialPtr material = TechniqueTMaterial(driver.get(), "bad-inputs", 400);
  ASSERT_TRUE(material);
  const scene::CMeshBufferPtr buffer = FiveStreamBuffer();
  int n = 0;
  for (const Case& c : cases) {
    bdae::DocumentWriter doc;
    doc.material(doc.library(format::kRootMaterials, 1, format::kMaterialSize), "material-a", -2);
    bdae::MaterialBinding binding;
    // A valid element, attribute 0 from semantic 0, comes before the bad one, so one bad input
    // must reject the whole map even after a good one was read.
    binding.sections.push_back({format::kVertexInputFamily02, {{"T", {{0x0000, c.element}}}}});
    const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
    const bdae::Place node = doc.visualScene(scenes, "scene", 1);
    doc.node(node, "holder", "Holder");
    doc.instance(doc.instances(node, 1), 3, bdae::GeometryInstance(doc, "#geometry", {binding}));
    // The counter gives each row a file name of its own, so no row meets a document already loaded
    // under the same name.
    CColladaDatabase database(Write("bad-inputs-" + std::to_string(n++) + ".bdae", doc.finish()).c_str());
    const u8* record = BindingOf(database, "holder");
    ASSERT_NE(record, nullptr) << c.label;
    // Cleared after loading and right before the call, so the error count covers this call alone.
    mLog.clear();
    EXPECT_FALSE(database.getFactory()->createMaterialVertexAttributeMap(
        database, record, material.get(), c.withBuffer ? buffer.get() : nullptr, 0, false))
        << c.label;
    int errors = 0;
    for (const auto& line : mLog.lines()) errors += line.level == ELL_ERROR;
    // Exactly one error: a silent refusal fails here, and so does one message per element or pass.
    EXPECT_EQ(errors, 1) << c.label;
    IReferenceCounted* kept = nullptr;
    // Reads the binding's runtime slot directly. A pointer left there would be handed out by the
    // next call for this binding. memcpy is used because the record's bytes need not be aligned
    // for a pointer.
    std::memcpy(&kept, record + collada::SVertexInputSections::kRuntimeMap, sizeof(kept));
    EXPECT_EQ(kept, nullptr) << c.label;
  }
}

}  // namespace
}  // namespace orvane::test
