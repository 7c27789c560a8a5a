// Scene construction of the collada database: the tree a document with two
// visual scenes, nested nodes, two instances of one geometry and an external
// node becomes (a golden dump), materials shared by id, the construction
// flags, collapsing, dropped subtrees, unsupported instance kinds, bounded
// recursion through documents that lead back into themselves, and the
// construction threads (the overlap report and the hand-over to the worker).
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "colladaTestSupport.h"
#include "materialRendererTestSupport.h"
#include "orvane/CTaskHandler.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CColladaSceneNode.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/IColladaMesh.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/ISceneNodeAnimator.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "tbx/core/thread.h"
#include "tbx/task/taskDirector_impl.h"
#include "textureTestSupport.h"

namespace orvane::test {
namespace {

using collada::CColladaDatabase;
using collada::CColladaFactory;
using collada::CRootSceneNode;
using collada::CRootSceneNodePtr;
namespace format = bdae::format;

// A binding of material `index` of the document.
bdae::MaterialBinding Bind(int32_t index) {
  bdae::MaterialBinding binding;
  binding.materialIndex = index;
  return binding;
}

// Unpacks the four characters of a node type, lowest byte first, so a type made from 'd', 'a',
// 'e', 'n' prints as "daen". The fifth element ends the text, which the conversion to std::string
// relies on.
std::string TypeText(u32 type) {
  const char text[5] = {static_cast<char>(type & 0xFF), static_cast<char>((type >> 8) & 0xFF),
                        static_cast<char>((type >> 16) & 0xFF), static_cast<char>(type >> 24), '\0'};
  return text;
}

// One line per node, depth first: type, name (a root's visual-scene name),
// transformation, own visibility, layer, culling mode, and for mesh nodes
// the buffer count and the root's material id of each buffer.
void DumpNode(scene::ISceneNode& node, const CRootSceneNode& root, int depth, std::string& out) {
  // snprintf cuts a longer line to fit this buffer and still terminates it. The mesh details and
  // the line break are appended to `out` separately, so they do not count against the 512 bytes.
  char line[512];
  const core::vector3df& p = node.getPosition();
  const core::quaternion& r = node.getRotation();
  const core::vector3df& s = node.getScale();
  // A root's own name is the path of its document, which would tie the golden text to the
  // directory the test writes to; the visual-scene name does not vary. The type check is what
  // makes the static_cast valid.
  const char* name = node.getType() == scene::ESNT_COLLADA_ROOT
                         ? static_cast<CRootSceneNode&>(node).getVisualSceneName()
                         : node.getName();
  // %g rounds to six significant digits, so a float such as 0.6f prints as 0.6 and the expected
  // text can use the short decimals. The temporary strings behind the c_str() calls live until the
  // call has returned.
  std::snprintf(line, sizeof(line), "%s%s \"%s\" p(%g,%g,%g) r(%g,%g,%g,%g) s(%g,%g,%g) visible=%d layer=%d culling=%u",
                std::string(2 * depth, ' ').c_str(), TypeText(node.getType()).c_str(), name, p.X, p.Y, p.Z, r.X, r.Y,
                r.Z, r.W, s.X, s.Y, s.Z, node.isVisible() ? 1 : 0, node.getRenderingLayer(),
                node.getAutomaticCulling(nullptr));
  out += line;
  // The cast gives null both for a node without a mesh and for a mesh that is not a collada one;
  // such a node's line ends after the culling mode.
  if (auto* mesh = dynamic_cast<collada::IColladaMesh*>(scene::getNodeMesh(&node))) {
    out += " buffers=" + std::to_string(mesh->getMeshBufferCount()) + " materials=";
    for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
      // The id is found by comparing material pointers, not contents, so an id in the dump proves
      // that the buffer uses the root's very object. A material the root does not hold stays "-".
      std::string id = "-";
      for (const auto& [key, material] : root.getMaterials())
        if (material == mesh->getMaterial(i)) id = key;
      out += (i ? "," : "") + id;
    }
  }
  out += "\n";
  // The same `root` goes down the whole tree, even below a nested root, so material ids are those
  // of the root the dump started from. Children follow in their stored order, which the golden
  // text therefore fixes too.
  for (scene::ISceneNode& child : node.getChildren()) DumpNode(child, root, depth + 1, out);
}

// The root is passed twice: as the first node to print and as the owner of the materials that the
// mesh lines name.
std::string Dump(CRootSceneNode& root) {
  std::string out;
  DumpNode(root, root, 0, out);
  return out;
}

// A geometry of four vertices and two triangle groups, as the loader writes it.
int CrateMesh(bdae::DocumentWriter& doc) {
  bdae::MeshDescription mesh;
  mesh.sources.push_back({});
  // The four corners of a unit square in the plane z = 0: (0,0), (1,0), (0,1) and (1,1), in index
  // order.
  mesh.vertexChunk = doc.rawChunk(bdae::Floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}), false);
  for (int g = 0; g < 2; ++g) {
    bdae::MeshGroup group;
    // The last vertex is inclusive: 3 for the vertices 0 to 3. Both groups state the full range,
    // although each uses only three of the vertices.
    group.lastVertex = 3;
    group.indexCount = 3;
    // The triangles 0-1-2 and 1-3-2 share the edge between vertices 1 and 2 and wind the same way,
    // so together they cover the square. Being separate groups they become two mesh buffers, each
    // with a material of its own.
    group.indexChunk = doc.rawChunk(bdae::Indices16(g == 0 ? std::vector<uint16_t>{0, 1, 2}
                                                            : std::vector<uint16_t>{1, 3, 2}),
                                    false);
    mesh.groups.push_back(group);
  }
  return bdae::DescribedMeshChunk(doc, mesh, false);
}

// Gives each test a null driver whose texture manager reads from the fixture's file system, and
// writers for the documents that several tests share.
class ColladaScene : public ColladaTest {
 protected:
  void SetUp() override {
    ColladaTest::SetUp();
    mDriver = new video::CNullDriver(nullptr);
    video::test::addFallbackShader(mDriver.get());
    // Lets image names in a document, such as "a.tga", resolve to the files a test has written
    // with Write.
    mDriver->getTextureManager()->setFileSystem(mFileSystem);
  }
  // Undoes SetUp in reverse: the textures go first, while the driver that owns their manager still
  // exists, then the driver, then the base fixture.
  void TearDown() override {
    if (mDriver) mDriver->getTextureManager()->removeAll();
    mDriver = nullptr;
    ColladaTest::TearDown();
  }

  // Materials "stone" and "wood" over two effects; the geometry "crate".
  static void Libraries(bdae::DocumentWriter& doc) {
    // at() steps by bytes, so the second record of a library lies one record size after the first.
    // The order matters: "stone" is material 0 and "wood" is material 1, the indices that Bind
    // takes in the tests.
    const bdae::Place effects = doc.library(format::kRootEffects, 2, format::kEffectSize);
    doc.effect(effects, "effect-stone");
    doc.effect(effects.at(format::kEffectSize), "effect-wood");
    const bdae::Place materials = doc.library(format::kRootMaterials, 2, format::kMaterialSize);
    doc.material(materials, "stone", 0);
    doc.material(materials.at(format::kMaterialSize), "wood", 1);
    doc.geometry(doc.library(format::kRootGeometries, 1, format::kGeometrySize), "crate", "Crate", CrateMesh(doc));
  }

  // "other.bdae": a visual scene whose node "far" has a child.
  void WriteOther() {
    // No scene instance is written here: the main document reaches this one through the node id
    // "far", not through its visual scene.
    bdae::DocumentWriter doc;
    const bdae::Place scene = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
    const bdae::Place far = doc.visualScene(scene, "other-scene", 1);
    doc.node(far, "far", "Far");
    doc.node(doc.children(far, 1), "far-child", "Far Child");
    Write("other.bdae", doc.finish());
  }

  // The document of the golden dump.
  std::string WriteMain() {
    // The second document must be on disk before the scene is constructed, since the node "ref"
    // names it by its file name.
    WriteOther();
    bdae::DocumentWriter doc;
    Libraries(doc);
    doc.idEntry(doc.library(format::kRootLights, 1, format::kLightSize), "light-1");
    const bdae::Place scenes = doc.library(format::kRootVisualScenes, 2, format::kVisualSceneSize);
    // Three sibling nodes in one array: crate A at the start, crate B one node size on, and "ref"
    // two node sizes on.
    const bdae::Place top = doc.visualScene(scenes, "scene-main", 3);
    bdae::VisualSceneName(doc, scenes, "Main");

    const bdae::Place crateA = top;
    doc.node(crateA, "crate-a", "Crate A");
    bdae::NodeTransform a;
    a.position[0] = 1, a.position[1] = 2, a.position[2] = 3;
    bdae::SetNodeTransform(doc, crateA, a);
    // The instance has its own layer and visibility, here 2 and visible, apart from those of the
    // node. In the dump they appear on the mesh node below "Crate A", while "Crate A" itself stays
    // on layer 0.
    doc.instance(doc.instances(crateA, 1), bdae::kGeometry,
                 bdae::GeometryInstance(doc, "#crate", {Bind(0), Bind(1)}, 2, true));
    const bdae::Place lamp = doc.children(crateA, 1);
    doc.node(lamp, "lamp", "Lamp");
    bdae::NodeTransform l;
    l.position[1] = 4;
    bdae::SetNodeTransform(doc, lamp, l);
    doc.instance(doc.instances(lamp, 1), bdae::kLight, bdae::LightInstance(doc, "#light-1", 5));

    const bdae::Place crateB = top.at(format::kNodeSize);
    doc.node(crateB, "crate-b", "Crate B");
    bdae::NodeTransform b;
    b.position[0] = -1;
    // A unit quaternion, as 0.36 + 0.64 = 1, whose parts print as short decimals.
    b.rotation[2] = 0.6f, b.rotation[3] = 0.8f;
    b.scale[0] = b.scale[1] = b.scale[2] = 2;
    // Hides the node itself. The mesh below it is hidden by the `false` of its own instance, so
    // the dump shows visible=0 on both lines for separate reasons.
    b.visible = 0;
    bdae::SetNodeTransform(doc, crateB, b);
    // The same geometry as crate A with the two materials swapped, so the dump must read
    // "wood,stone" here. The sharing test relies on this swap as well.
    doc.instance(doc.instances(crateB, 1), bdae::kGeometry,
                 bdae::GeometryInstance(doc, "#crate", {Bind(1), Bind(0)}, 3, false));

    const bdae::Place ref = top.at(2 * format::kNodeSize);
    doc.node(ref, "ref", "Ref");
    bdae::NodeTransform r;
    r.position[2] = 5;
    bdae::SetNodeTransform(doc, ref, r);
    // The second text names another document, so the id "far" is looked up there and not among the
    // nodes of this one.
    doc.instance(doc.instances(ref, 1), bdae::kNodeInstance, doc.urlRecord(16, "#far", "other.bdae"));

    const bdae::Place second = scenes.at(format::kVisualSceneSize);
    doc.node(doc.visualScene(second, "scene-extra", 1), "extra", "Extra Node");
    bdae::VisualSceneName(doc, second, "Extra");
    // Both scenes are built into one root in this order. Swapping them would change the order of
    // the root's children and leave it named "Main" instead of "Extra".
    bdae::SceneInstances(doc, {"#scene-main", "#scene-extra"});
    return Write("main.bdae", doc.finish());
  }

  video::CNullDriverPtr mDriver;
};

TEST_F(ColladaScene, ADocumentBecomesItsGoldenTree) {
  const std::string path = WriteMain();
  CColladaDatabase db(path.c_str());
  ASSERT_TRUE(db.getResFile());
  const CRootSceneNodePtr root = db.constructScene(mDriver.get());
  ASSERT_TRUE(root);
  // The root takes the name of the last visual scene built into it; mesh
  // nodes take their instance's visibility and layer and cull by frustum box
  // (2); the light's record (zeros past its id) names a point light, which
  // culls by its box (1); the external node's scene hangs under its own root.
  EXPECT_EQ(Dump(*root),
            "daer \"Extra\" p(0,0,0) r(0,0,0,1) s(1,1,1) visible=1 layer=0 culling=0\n"
            "  daen \"Crate A\" p(1,2,3) r(0,0,0,1) s(1,1,1) visible=1 layer=0 culling=0\n"
            "    daem \"\" p(0,0,0) r(0,0,0,1) s(1,1,1) visible=1 layer=2 culling=2 buffers=2 materials=stone,wood\n"
            "    daen \"Lamp\" p(0,4,0) r(0,0,0,1) s(1,1,1) visible=1 layer=0 culling=0\n"
            "      lght \"\" p(0,0,0) r(0,0,0,1) s(1,1,1) visible=1 layer=5 culling=1\n"
            "  daen \"Crate B\" p(-1,0,0) r(0,0,0.6,0.8) s(2,2,2) visible=0 layer=0 culling=0\n"
            "    daem \"\" p(0,0,0) r(0,0,0,1) s(1,1,1) visible=0 layer=3 culling=2 buffers=2 materials=wood,stone\n"
            "  daen \"Ref\" p(0,0,5) r(0,0,0,1) s(1,1,1) visible=1 layer=0 culling=0\n"
            "    daer \"\" p(0,0,0) r(0,0,0,1) s(1,1,1) visible=1 layer=0 culling=0\n"
            "      daen \"Far\" p(0,0,0) r(0,0,0,1) s(1,1,1) visible=1 layer=0 culling=0\n"
            "        daen \"Far Child\" p(0,0,0) r(0,0,0,1) s(1,1,1) visible=1 layer=0 culling=0\n"
            "  daen \"Extra Node\" p(0,0,0) r(0,0,0,1) s(1,1,1) visible=1 layer=0 culling=0\n");
  EXPECT_TRUE(root->isConstructed());
  // The root's node name is the path the database was opened with; the dump prints the
  // visual-scene name in its place.
  EXPECT_STREQ(root->getName(), path.c_str());
  // The light hangs two levels down, below "Lamp" in "Crate A", and is still listed by the root.
  ASSERT_EQ(root->getLights().size(), 1u);
}

TEST_F(ColladaScene, MaterialsAreBuiltOncePerRootAndSharedById) {
  const std::string path = WriteMain();
  CColladaDatabase db(path.c_str());
  const CRootSceneNodePtr first = db.constructScene(mDriver.get());
  ASSERT_TRUE(first);
  ASSERT_EQ(first->getMaterialCount(), 2u);
  // Returns the mesh of the named node's first child. That child is the mesh node because an
  // instance's object comes before the child nodes: in the golden tree the mesh of "Crate A"
  // precedes "Lamp". A node that is found must have a child, as begin() is dereferenced unchecked.
  // The pointer is borrowed, so the root has to stay alive.
  const auto meshOf = [](const CRootSceneNodePtr& root, const char* node) {
    const scene::ISceneNodePtr found = root->findNodeByName(node);
    return found ? dynamic_cast<collada::IColladaMesh*>(scene::getNodeMesh(&*found->getChildren().begin())) : nullptr;
  };
  collada::IColladaMesh* a = meshOf(first, "Crate A");
  collada::IColladaMesh* b = meshOf(first, "Crate B");
  ASSERT_TRUE(a && b);
  // Two instances of one geometry give two mesh objects; only the materials are shared.
  EXPECT_NE(a, b);
  // Compared crosswise because crate A binds materials 0, 1 and crate B binds 1, 0.
  EXPECT_EQ(a->getMaterial(0), b->getMaterial(1));
  EXPECT_EQ(a->getMaterial(1), b->getMaterial(0));
  EXPECT_EQ(a->getMaterial(0), first->findMaterial("stone"));
  // Another root builds its own.
  const CRootSceneNodePtr second = db.constructScene(mDriver.get());
  ASSERT_TRUE(second);
  EXPECT_NE(second->findMaterial("stone"), first->findMaterial("stone"));
}

// Hooks a test overrides: a counting animator, a node hook that may refuse a
// node or wait on a latch, collapsing, the render-context policy, and the
// thread the root was made on.
class CSceneTestFactory : public CColladaFactory {
 public:
  // Does nothing when run; the tests only count how many animators the root was given.
  class CAnimator : public scene::ISceneNodeAnimator {
   public:
    void animateNode(scene::ISceneNode*, f32) override {}
  };

  collada::ISceneNodeAnimatorPtr createAnimator(CColladaDatabase&) override { return new CAnimator; }
  // Acts on a node by its document id, which may be null. A refused node yields null, a latched
  // one waits until release() and is then built normally, and every other goes straight to the
  // base factory.
  collada::ISceneNodeHandle createNodeSceneNode(CColladaDatabase& database, const u8* node) override {
    const char* id = database.getView().text(node + collada::SNode::kId);
    if (id && Refused == id) return nullptr;
    if (!Latch.empty() && id && Latch == id) {
      // Entered is set under the mutex and announced before waiting. The wait gives the mutex up,
      // so waitEntered() and release() can take it while this thread is held. Because Released
      // stays true, a release that comes first is not lost.
      std::unique_lock<std::mutex> lock(Mutex);
      Entered = true;
      Changed.notify_all();
      Changed.wait(lock, [this] { return Released; });
    }
    return CColladaFactory::createNodeSceneNode(database, node);
  }
  // Gives the same answer for every node it is asked about, so a node left uncollapsed while
  // Collapse is true was excluded by the database before asking.
  bool collapseNode(CColladaDatabase&, const u8*) override {
    ++CollapseAsked;
    return Collapse;
  }
  boost::intrusive_ptr<CRootSceneNode> createRootSceneNode(CColladaDatabase& database) override {
    // Records which thread makes the root, the evidence for whether construction was handed to a
    // worker.
    RootOnMainThread = tbx::IsMainThread();
    return CColladaFactory::createRootSceneNode(database);
  }
  bool allowConstructSceneOnRenderContextOwnerThread() override { return AllowOnOwner; }

  // Blocks until the hook has reached the latched node. The construction must run on another
  // thread and Latch must name one of its nodes, or this never returns.
  void waitEntered() {
    std::unique_lock<std::mutex> lock(Mutex);
    Changed.wait(lock, [this] { return Entered; });
  }
  // Lets the held construction go on. The flag is never reset, so a factory's latch works once.
  void release() {
    std::lock_guard<std::mutex> lock(Mutex);
    Released = true;
    Changed.notify_all();
  }

  std::string Refused;
  std::string Latch;
  bool Collapse = false;
  int CollapseAsked = 0;
  // Atomic because the hook may write it on a worker thread while the test reads it on its own.
  std::atomic<bool> RootOnMainThread{false};
  bool AllowOnOwner = true;
  std::mutex Mutex;
  // One condition variable serves both Entered and Released, so each side waits with its own
  // predicate and wakes all waiters.
  std::condition_variable Changed;
  bool Entered = false;
  bool Released = false;
};

TEST_F(ColladaScene, FlagsBuildImagesIntoTheCallersArrayAndGiveTheRootAnAnimator) {
  Write("a.tga", video::test::makeTGA(1, 1, {0, 0, 255, 255}));
  Write("b.tga", video::test::makeTGA(1, 1, {0, 255, 0, 255}));
  bdae::DocumentWriter doc;
  const bdae::Place images = doc.library(format::kRootImages, 2, format::kImageSize);
  doc.imageEntry(images, "image-a", "a.tga");
  doc.imageEntry(images.at(format::kImageSize), "image-b", "b.tga");
  doc.channels({"channel"});
  const std::string path = Write("images.bdae", doc.finish());
  // Declared before the database that is given its address, so it is destroyed after it. The same
  // order holds in the other tests that use this factory.
  CSceneTestFactory factory;
  CColladaDatabase db(path.c_str(), &factory);

  // One slot for each image of the document; the call writes into them without being told the
  // length.
  video::ITexture* slots[2] = {nullptr, nullptr};
  CRootSceneNodePtr root = db.constructScene(mDriver.get(), 0x80 | 0x40, slots);
  ASSERT_TRUE(root);
  ASSERT_TRUE(slots[0] && slots[1]);
  EXPECT_NE(slots[0], slots[1]);
  EXPECT_EQ(root->getAnimators().size(), 1u);
  // The caller owns the slots' references.
  const video::ITexturePtr a(slots[0]);
  // Gives back the reference each slot carries. `a` took its own reference beforehand, so the
  // first texture can still be examined afterwards.
  for (video::ITexture* texture : slots) intrusive_ptr_release(texture);

  // Without an array the textures are released before the call returns
  // (the texture manager keeps its own).
  const s32 held = a->getReferenceCount();
  // The same document without the 0x40 bit: no animator is expected this time. An unchanged
  // reference count on the first texture shows that the call kept nothing it had taken.
  root = db.constructScene(mDriver.get(), 0x80, nullptr);
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->getAnimators().empty());
  EXPECT_EQ(a->getReferenceCount(), held);
}

// A node "solo" with one geometry instance and a child, and a node "pair"
// with two.
std::string CollapseDocument(bdae::DocumentWriter& doc) {
  // Libraries must have run on the same writer first, since the instances name "#crate" and
  // materials 0 and 1. The document is finished here, so nothing can be added after the call.
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place top = doc.visualScene(scenes, "scene", 2);
  doc.node(top, "solo", "Solo");
  bdae::NodeTransform t;
  t.position[0] = 7;
  bdae::SetNodeTransform(doc, top, t);
  doc.instance(doc.instances(top, 1), bdae::kGeometry, bdae::GeometryInstance(doc, "#crate", {Bind(0)}, 1));
  doc.node(doc.children(top, 1), "solo-child", "Solo Child");
  const bdae::Place pair = top.at(format::kNodeSize);
  doc.node(pair, "pair", "Pair");
  // Two records side by side, the second one instance size after the first.
  const bdae::Place two = doc.instances(pair, 2);
  doc.instance(two, bdae::kGeometry, bdae::GeometryInstance(doc, "#crate", {Bind(0)}));
  doc.instance(two.at(format::kInstanceSize), bdae::kGeometry, bdae::GeometryInstance(doc, "#crate", {Bind(1)}));
  bdae::SceneInstances(doc, {"#scene"});
  return doc.finish();
}

TEST_F(ColladaScene, ACollapsedNodeBecomesItsInstanceObjectButTwoInstancesNeverCollapse) {
  bdae::DocumentWriter doc;
  Libraries(doc);
  const std::string path = Write("collapse.bdae", CollapseDocument(doc));
  CSceneTestFactory factory;
  // The hook agrees to every collapse, so "Pair" stays a plain node because of its two instances
  // and not because of the hook.
  factory.Collapse = true;
  CColladaDatabase db(path.c_str(), &factory);
  const CRootSceneNodePtr root = db.constructScene(mDriver.get());
  ASSERT_TRUE(root);
  // Asked for the nodes with at most one instance (the child has none),
  // never for the node with two.
  EXPECT_EQ(factory.CollapseAsked, 2);

  // The mesh node took the node's place, name, transformation and children,
  // and is registered under the node's id.
  const scene::ISceneNodePtr solo = root->findNodeByName("Solo");
  ASSERT_TRUE(solo);
  EXPECT_EQ(solo->getType(), scene::ESNT_COLLADA_MESH);
  EXPECT_EQ(solo->getPosition().X, 7.0f);
  EXPECT_EQ(solo->getParent(), root.get());
  ASSERT_TRUE(root->findNodeByName("Solo Child"));
  EXPECT_EQ(root->findNodeByName("Solo Child")->getParent(), solo.get());
  EXPECT_EQ(root->findConstructedNode("solo"), solo.get());

  const scene::ISceneNodePtr pair = root->findNodeByName("Pair");
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->getType(), scene::ESNT_COLLADA_NODE);
  std::vector<scene::ISceneNodePtr> meshes;
  pair->collectNodesOfType(scene::ESNT_COLLADA_MESH, meshes);
  EXPECT_EQ(meshes.size(), 2u);
  // Although found by name, "Pair" is not registered under its id; in this test only the collapsed
  // node is.
  EXPECT_EQ(root->findConstructedNode("pair"), nullptr);
}

TEST_F(ColladaScene, ANodeTheHookRefusesIsDroppedWithItsSubtree) {
  bdae::DocumentWriter doc;
  Libraries(doc);
  const std::string path = Write("refused.bdae", CollapseDocument(doc));
  CSceneTestFactory factory;
  factory.Refused = "solo";
  CColladaDatabase db(path.c_str(), &factory);
  const CRootSceneNodePtr root = db.constructScene(mDriver.get());
  ASSERT_TRUE(root);
  EXPECT_FALSE(root->findNodeByName("Solo"));
  EXPECT_FALSE(root->findNodeByName("Solo Child"));
  // The refusal ends with the refused node's own branch: its sibling is still built.
  EXPECT_TRUE(root->findNodeByName("Pair"));
}

TEST_F(ColladaScene, InstanceKindsFiveToEightAreReportedAndSkipped) {
  RunIsolated([this] {
    // Collects the reported asserts so that their texts can be counted below.
    AssertRecorder asserts;
    bdae::DocumentWriter doc;
    const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
    const bdae::Place node = doc.visualScene(scenes, "scene", 1);
    doc.node(node, "odd", "Odd");
    const bdae::Place instances = doc.instances(node, 4);
    // Kind 5 fills record 0 and kind 8 record 3; kind 7, for example, lies at 2 * kInstanceSize.
    for (int kind = 5; kind <= 8; ++kind)
      doc.instance(instances.at((kind - 5) * format::kInstanceSize), kind, doc.urlRecord(16, "#odd"));
    bdae::SceneInstances(doc, {"#scene"});
    CColladaDatabase db(Write("kinds.bdae", doc.finish()).c_str());
    const CRootSceneNodePtr root = db.constructScene(mDriver.get());
    ASSERT_TRUE(root);
    const scene::ISceneNodePtr odd = root->findNodeByName("Odd");
    ASSERT_TRUE(odd);
    EXPECT_TRUE(odd->getChildren().empty());
    for (int kind = 5; kind <= 8; ++kind)
      EXPECT_EQ(asserts.count("instance kind " + std::to_string(kind) + " is not supported"), 1) << kind;
  });
}

TEST_F(ColladaScene, AVisualSceneUrlNamingNothingLeavesAnUnnamedChildlessRoot) {
  bdae::DocumentWriter doc;
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  doc.node(doc.visualScene(scenes, "scene", 1), "n", "N");
  // The scene in the document does have a name, so an empty name on the root shows that this scene
  // was not built in place of the missing one.
  bdae::VisualSceneName(doc, scenes, "Named");
  bdae::SceneInstances(doc, {"#elsewhere"});
  CColladaDatabase db(Write("nothing.bdae", doc.finish()).c_str());
  const CRootSceneNodePtr root = db.constructScene(mDriver.get());
  ASSERT_TRUE(root);
  EXPECT_STREQ(root->getVisualSceneName(), "");
  EXPECT_TRUE(root->getChildren().empty());
  // A url that names nothing is no failure of construction: the root is returned and counts as
  // constructed, unlike with a missing file, where there is no root at all.
  EXPECT_TRUE(root->isConstructed());
}

TEST_F(ColladaScene, ADatabaseWithoutAFileConstructsNothing) {
  CColladaDatabase db(Path("missing.bdae").c_str());
  EXPECT_FALSE(db.getResFile());
  EXPECT_FALSE(db.constructScene(mDriver.get()));
}

// Node trees that lead back into themselves: a node that is its own child,
// and a node instance naming an ancestor.
TEST_F(ColladaScene, ConstructionRecursionIsBounded) {
  struct Case {
    const char* name;
    // True makes the node an element of its own child array; false gives it a child whose node
    // instance names it again.
    bool childLoop;
  };
  for (const Case& c : {Case{"own child", true}, Case{"instance of an ancestor", false}}) {
    SCOPED_TRACE(c.name);
    bdae::DocumentWriter doc;
    const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
    const bdae::Place loop = doc.visualScene(scenes, "scene", 1);
    doc.node(loop, "loop", "Loop");
    if (c.childLoop)
      doc.image().array(loop.at(68), 1, loop);
    else
      doc.instance(doc.instances(doc.children(loop, 1), 1), bdae::kNodeInstance, doc.urlRecord(16, "#loop"));
    bdae::SceneInstances(doc, {"#scene"});
    CColladaDatabase db(Write("loop.bdae", doc.finish()).c_str());
    const CRootSceneNodePtr root = db.constructScene(mDriver.get());
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->findNodeByName("Loop"));
    // Exactly one error for each document: the branch is cut where the loop is found, and "Loop"
    // itself stays in the tree.
    EXPECT_EQ(mLog.count("constructScene: a node contains itself; the rest of that branch is left out", ELL_ERROR), 1);
    // Both cases expect a count of one, so the first case's error must not be carried into the
    // second.
    mLog.clear();
  }
}

// A document of one node, "latched", on which the test factory's node hook
// can be made to wait.
std::string LatchDocument() {
  bdae::DocumentWriter doc;
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  doc.node(doc.visualScene(scenes, "scene", 1), "latched", "Latched");
  bdae::SceneInstances(doc, {"#scene"});
  return doc.finish();
}

TEST_F(ColladaScene, OverlappingConstructionOnTheMainThreadAndAWorkerIsReportedOnceAndBothFinish) {
  RunIsolated([this] {
    AssertRecorder asserts;
    // The report tells the main thread from workers, so the test's thread is first declared the
    // main one.
    tbx::ThreadMgr::Get()->SetMainThread();
    const std::string path = Write("latch.bdae", LatchDocument());
    CSceneTestFactory waiting;
    waiting.Latch = "latched";
    // Only the worker's database gets the latched factory. The main thread's one uses the default
    // and so runs through while the worker is held.
    CColladaDatabase onWorker(path.c_str(), &waiting);
    CRootSceneNodePtr workerRoot;
    std::thread worker([&] { workerRoot = onWorker.constructScene(nullptr); });
    // Without this wait the main thread could finish before the worker has begun, and nothing
    // would overlap.
    waiting.waitEntered();
    // The worker's construction is under way: the main thread's overlaps.
    CColladaDatabase onMain(path.c_str());
    const CRootSceneNodePtr mainRoot = onMain.constructScene(nullptr);
    waiting.release();
    // The release has to come before the join, or both threads would wait for ever. After the join
    // workerRoot can be read without a lock.
    worker.join();
    EXPECT_TRUE(mainRoot && mainRoot->findNodeByName("Latched"));
    EXPECT_TRUE(workerRoot && workerRoot->findNodeByName("Latched"));
    const std::vector<std::string> texts = asserts.texts();
    // One report for the pair of constructions, not one from each thread.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("[ORVANE: Error]\nBDAEs are under construction on worker thread and render context owner "
                            "thread simultanously."),
              std::string::npos);
    tbx::ThreadMgr::Get()->ClearMainThread();
  });
}

TEST_F(ColladaScene, AFactoryThatRefusesTheOwnerThreadHasTheWorkerConstruct) {
  RunIsolated([this] {
    tbx::ThreadMgr::Get()->SetMainThread();
    {
      tbx::TaskWorkerParams params;
      params.context = false;
      tbx::TaskDirector<tbx::TaskWorker> workers(getBackgroundTaskManager());
      // A single worker is enough to take the construction over. The enclosing block ends the
      // workers before the main-thread mark is cleared.
      workers.SetWorkerCount(1, params, 0);
      CSceneTestFactory factory;
      factory.AllowOnOwner = false;
      // Starts as true so that the check below fails if the root hook is never called; only a call
      // on another thread can turn it false.
      factory.RootOnMainThread = true;
      CColladaDatabase db(Write("handed.bdae", LatchDocument()).c_str(), &factory);
      // The finished root is the return value even though another thread builds it, so the caller
      // needs no wait of its own.
      const CRootSceneNodePtr root = db.constructScene(nullptr);
      ASSERT_TRUE(root);
      EXPECT_FALSE(factory.RootOnMainThread);
      EXPECT_TRUE(root->findNodeByName("Latched"));
    }
    tbx::ThreadMgr::Get()->ClearMainThread();
  });
}

}  // namespace
}  // namespace orvane::test
