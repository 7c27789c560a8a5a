// The steps of scene construction that tie nodes to other nodes: external
// files whose bound nodes move under their partners (the rest hanging hidden
// under the root), target nodes given their targets when the scene is
// complete, and particle-system nodes given their materials, texture
// parameter and buffer choices.
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "animationPlaybackSupport.h"
#include "colladaTestSupport.h"
#include "materialRendererTestSupport.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CColladaSceneNode.h"
#include "orvane/collada/CColladaTargetSceneNode.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/CSceneNodeAnimatorBase.h"
#include "orvane/collada/CTimelineControllerProxy.h"
#include "orvane/collada/IColladaParticleSystemSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"

namespace orvane::test {
namespace {

using collada::CColladaDatabase;
using collada::CRootSceneNode;
using collada::CRootSceneNodePtr;
using collada::ISceneNodeHandle;
namespace format = bdae::format;

// The external-file table's and the binding table's root fields.
constexpr uint32_t kExternalFiles = 212;
// Like kExternalFiles, a byte offset from the start of the root structure. WriteDocument fills the
// binding table with 16-byte entries of two names, at bytes 0 and 8, and the file table with
// 8-byte entries of one name.
constexpr uint32_t kExternalBindings = 220;

// A particle-system node that records what construction hands it.
class CRecordingParticles : public scene::CEmptySceneNode, public collada::IColladaParticleSystemSceneNode {
 public:
  CRecordingParticles() : CEmptySceneNode(0) {}
  // Slots may be filled in any order: the list grows to the highest index seen and a skipped slot
  // stays null. That is why the particle test checks both the size of the list and that its
  // entries are not null.
  void setMaterial(u32 index, const video::CMaterialPtr& material) override {
    if (materials.size() <= index) materials.resize(index + 1);
    materials[index] = material;
  }
  // Gives back the texture the factory put here, so the test can check that construction reads it
  // and passes the same one to setTextureParameterById.
  video::ITexturePtr getTexture() const override { return texture; }
  // The id is recorded before the range check, so a call with an id that is answered with false
  // still shows up in textureIds.
  bool setTextureParameterById(u16 id, const video::ITexturePtr& value) override {
    textureIds.push_back(id);
    textureParameter = value;
    return id < kParameterCount;
  }
  // Counting the calls lets the test tell one setting of the buffers from a repeated one that ends
  // with the same values.
  void setBufferParams(const collada::SBufferParams& params, bool sharing) override {
    buffer = params;
    sharingProcessBuffer = sharing;
    ++bufferCalls;
  }
  std::vector<video::CMaterialPtr> materials;
  video::ITexturePtr texture;
  std::vector<u16> textureIds;
  video::ITexturePtr textureParameter;
  collada::SBufferParams buffer;
  bool sharingProcessBuffer = false;
  int bufferCalls = 0;
};

// Plain nodes are the factory's own; a node whose id begins with "aim-"
// follows the target the rest of its id names; particle systems are
// recorded; external files can be switched off.
class CBindingFactory : public collada::CColladaFactory {
 public:
  // Roots are recorded in the order they are made. The entries are raw pointers that keep no root
  // alive, so an entry must not be used once its root has been released.
  boost::intrusive_ptr<CRootSceneNode> createRootSceneNode(CColladaDatabase& database) override {
    boost::intrusive_ptr<CRootSceneNode> root = CColladaFactory::createRootSceneNode(database);
    roots.push_back(root.get());
    return root;
  }
  // The part of the id after the four letters of "aim-" becomes a local reference: "aim-LID" gives
  // "#LID". A bare "aim-" has size 4 and gives an empty target. Ids without the prefix go to the
  // base factory.
  ISceneNodeHandle createNodeSceneNode(CColladaDatabase& database, const u8* node) override {
    const std::string id = database.getView().text(node + collada::SNode::kId);
    // Searching backwards from position 0 can match at the very start only, so this is a prefix
    // test: "my-aim-x" would not count as a target node.
    if (id.rfind("aim-", 0) == 0) {
      boost::intrusive_ptr<collada::CColladaTargetSceneNode> aim(new collada::CColladaTargetSceneNode(
          database, node, id.size() > 4 ? ("#" + id.substr(4)).c_str() : ""));
      // This is an owning reference. The target test has to clear the list before it can check
      // which nodes are still held.
      targets.push_back(aim);
      // Registering with the newest root is what lets findTargetNode find the node and the
      // finished scene give it its target. It relies on the root being created before its nodes.
      if (!roots.empty()) roots.back()->addTargetNode(aim.get());
      return aim;
    }
    return CColladaFactory::createNodeSceneNode(database, node);
  }
  ISceneNodeHandle createParticleSystemSceneNode(CColladaDatabase&, const u8*, video::IVideoDriver*, const u8*,
                                                 CRootSceneNode*) override {
    // The factory keeps its own reference next to the one it returns, so the test can read the
    // records after construction. A second particle system would replace the first here.
    particles = new CRecordingParticles;
    particles->texture = particleTexture;
    return particles;
  }
  // The override 7, 8, true differs from the engine's 2, 2, false in each of the three fields, so
  // a field taken from the wrong source shows up in the comparison.
  collada::SBufferParams getParticleBufferParams(CColladaDatabase& database, const u8* emitter) override {
    return overrideBuffers ? collada::SBufferParams{7, 8, true} : CColladaFactory::getParticleBufferParams(database, emitter);
  }
  bool isSharingProcessBufferForParticles(CColladaDatabase& database, const u8* emitter) override {
    return overrideBuffers ? false : CColladaFactory::isSharingProcessBufferForParticles(database, emitter);
  }
  // With bindExternals off this refuses whatever it is asked about; otherwise the base factory
  // decides. The "switched off by the factory" case expects such a refusal to leave no external
  // root and no log line about external files.
  bool acceptsNode(void* value) override { return bindExternals && CColladaFactory::acceptsNode(value); }

  std::vector<CRootSceneNode*> roots;
  std::vector<boost::intrusive_ptr<collada::CColladaTargetSceneNode>> targets;
  boost::intrusive_ptr<CRecordingParticles> particles;
  video::ITexturePtr particleTexture;
  bool overrideBuffers = false;
  bool bindExternals = true;
};

// Gives each test a null driver with a fallback shader and a working folder at mRoot, and offers
// WriteDocument and Logged. Scenes are built from files really written to disk, so the lookup of
// external files by name is exercised as well.
class ColladaSceneBinding : public ColladaTest {
 protected:
  void SetUp() override {
    ColladaTest::SetUp();
    mDriver = new video::CNullDriver(nullptr);
    video::test::addFallbackShader(mDriver.get());
    mDriver->getTextureManager()->setFileSystem(mFileSystem);
    // The working folder belongs to the whole process, so TearDown must put it back. The first
    // test relies on it being mRoot: its files lie one folder deeper, in "models".
    std::filesystem::current_path(mRoot);
  }
  void TearDown() override {
    std::filesystem::current_path(mPrevious);
    // The driver may be null if SetUp stopped early. The textures are dropped while the driver
    // that owns the manager still exists.
    if (mDriver) mDriver->getTextureManager()->removeAll();
    mDriver = nullptr;
    ColladaTest::TearDown();
  }

  // A document whose one visual scene holds the nodes (id, child ids), the
  // external files and the bindings (external node id, partner id).
  struct SNodeSpec {
    // Serves as both the id and the name of the written node.
    std::string id;
    // Children are written as leaves, so a document made this way is at most two levels deep below
    // its scene.
    std::vector<std::string> children;
  };
  // Writes the document under the fixture's folder and returns its path. An empty list of
  // externals or bindings writes no table at all, which is how the tests get files without them.
  // The tables are not checked against the nodes, so a test may name files or nodes that do not
  // exist.
  std::string WriteDocument(const std::string& name, const std::vector<SNodeSpec>& nodes,
                            const std::vector<std::string>& externals = {},
                            const std::vector<std::pair<std::string, std::string>>& bindings = {}) {
    bdae::DocumentWriter doc;
    const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
    const bdae::Place top = doc.visualScene(scenes, "scene-" + name, static_cast<uint32_t>(nodes.size()));
    for (size_t i = 0; i < nodes.size(); ++i) {
      // The top-level nodes lie one after another, so node i starts i node sizes into the block
      // reserved by visualScene. The children further down are laid out the same way.
      const bdae::Place node = top.at(static_cast<uint32_t>(i) * format::kNodeSize);
      doc.node(node, nodes[i].id, nodes[i].id);
      if (nodes[i].children.empty()) continue;
      const bdae::Place children = doc.children(node, static_cast<uint32_t>(nodes[i].children.size()));
      for (size_t c = 0; c < nodes[i].children.size(); ++c)
        doc.node(children.at(static_cast<uint32_t>(c) * format::kNodeSize), nodes[i].children[c],
                 nodes[i].children[c]);
    }
    if (!externals.empty()) {
      const bdae::Place files = doc.library(kExternalFiles, static_cast<uint32_t>(externals.size()), 8);
      for (size_t i = 0; i < externals.size(); ++i) doc.image().text(files.at(static_cast<uint32_t>(i) * 8), externals[i]);
    }
    if (!bindings.empty()) {
      const bdae::Place table = doc.library(kExternalBindings, static_cast<uint32_t>(bindings.size()), 16);
      for (size_t i = 0; i < bindings.size(); ++i) {
        doc.image().text(table.at(static_cast<uint32_t>(i) * 16), bindings[i].first);
        doc.image().text(table.at(static_cast<uint32_t>(i) * 16 + 8), bindings[i].second);
      }
    }
    // The reference must match the id given to visualScene above. As the id contains the file
    // name, the scenes of two documents have different ids.
    bdae::SceneInstances(doc, {"#scene-" + name});
    // Names such as "models/prop.bdae" need their folder made first; for a plain name the parent
    // folder already exists and the call does nothing.
    std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
    return Write(name, doc.finish());
  }

  // Looks for the text anywhere in a captured line, so an expectation can leave out paths that
  // vary. Lines from earlier steps still count until mLog is cleared.
  bool Logged(const std::string& text) const {
    for (const auto& line : mLog.lines())
      if (line.text.find(text) != std::string::npos) return true;
    return false;
  }

  // Taken when the fixture object is built, which is before SetUp changes the working folder.
  std::filesystem::path mPrevious = std::filesystem::current_path();
  video::CNullDriverPtr mDriver;
};

// The children of a node as "uid" texts, hidden ones marked.
std::vector<std::string> Children(scene::ISceneNode& node) {
  // Lists the direct children in their order, so comparing with it checks order and number
  // together. A nested collada root is written as "root" whatever its UID, for example
  // "root(hidden)" for an external scene.
  std::vector<std::string> out;
  for (scene::ISceneNode& child : node.getChildren()) {
    std::string text = child.getType() == scene::ESNT_COLLADA_ROOT ? "root" : child.getUID();
    if (!child.isVisible()) text += "(hidden)";
    out.push_back(text);
  }
  return out;
}

TEST_F(ColladaSceneBinding, AnExternalFileBesideTheAssetGraftsItsBoundNodesAndHangsHidden) {
  // The asset names "prop.bdae", which lies beside it, not in the working
  // folder.
  WriteDocument("models/prop.bdae", {{"sword", {"blade"}}, {"shield", {}}, {"helmet", {}}}, {},
                {{"sword", "hand"}, {"missing", "hand"}, {"shield", "nowhere"}, {"helmet", "HEAD"}});
  // Four bindings are tried against this host. "sword" and "helmet" have both ends, "missing"
  // lacks the external node and "shield" lacks the partner, so each way to fail is covered once.
  const std::string path =
      WriteDocument("models/hero.bdae", {{"body", {"hand", "head"}}}, {"prop.bdae"});
  CBindingFactory factory;
  CColladaDatabase database(path.c_str(), &factory);
  const CRootSceneNodePtr root = database.constructScene(mDriver.get());
  ASSERT_TRUE(root);

  ASSERT_EQ(Children(*root), (std::vector<std::string>{"body", "root(hidden)"}));
  scene::ISceneNode& body = *root->getChildren().begin();
  const scene::ISceneNodePtr hand = root->findNodeByUID("hand");
  const scene::ISceneNodePtr head = root->findNodeByUID("head");
  ASSERT_TRUE(hand && head);
  // The partners stay where they were; grafting adds below them and does not reorder the host's
  // own nodes.
  EXPECT_EQ(Children(body), (std::vector<std::string>{"hand", "head"}));
  // The bound node moves with its subtree; ids are found ignoring case.
  EXPECT_EQ(Children(*hand), (std::vector<std::string>{"sword"}));
  EXPECT_EQ(Children(*root->findNodeByUID("sword")), (std::vector<std::string>{"blade"}));
  EXPECT_EQ(Children(*head), (std::vector<std::string>{"helmet"}));
  // What is left of the external scene hangs hidden under the root, without
  // the flag that skips hidden nodes when animating.
  scene::ISceneNode& external = *std::next(root->getChildren().begin());
  // "shield" is left because its binding failed; "sword" and "helmet" are gone from here, so a
  // bound node is moved and not copied.
  EXPECT_EQ(Children(external), (std::vector<std::string>{"shield"}));
  EXPECT_FALSE(external.getFlags() & scene::ESNF_SKIP_HIDDEN);
  EXPECT_TRUE(Logged("Binding [missing] to [hand] failed, one of those 2 nodes was not found."));
  EXPECT_TRUE(Logged("Binding [shield] to [nowhere] failed, one of those 2 nodes was not found."));
  // The external file stays loaded with the asset.
  ASSERT_EQ(database.getResFile()->getDependencies().size(), 1u);
  EXPECT_NE(std::string(database.getResFile()->getDependencies()[0]->getName()).find("prop.bdae"),
            std::string::npos);
}

// A partner id held by several nodes names the first a walk from the root
// reaches, also when the node that comes first in the walk came below the
// root later (a "HAND" an earlier file moved under "arm"), among more nodes
// than the index first makes room for.
TEST_F(ColladaSceneBinding, APartnerIdOfSeveralNodesNamesTheFirstInWalkOrder) {
  // After this file is bound the host has two nodes that answer to "hand": its own, and "HAND"
  // under "arm". The ring file comes next and has to choose between them.
  WriteDocument("glove.bdae", {{"HAND", {}}}, {}, {{"hand", "arm"}});
  WriteDocument("ring.bdae", {{"ring", {}}, {"charm", {}}}, {}, {{"ring", "hand"}, {"charm", "n39"}});
  struct Case {
    const char* name;
    std::vector<SNodeSpec> nodes;
    // Needed to reach the host's own "hand" through its parent, since a search by id would stop at
    // the other one.
    const char* handParent;  // of the host's own "hand"
  } cases[] = {
      {"the two hands meet at the root", {{"arm", {}}, {"body", {"hand"}}}, "body"},
      {"the two hands meet below the root", {{"body", {"arm", "hand"}}}, "body"},
  };
  // Both cases expect "HAND" to win. The second one fixes the kind of walk: "arm" and "hand" are
  // siblings, so going level by level would meet "hand" first, while going down into "arm" before
  // its sibling meets "HAND" first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SNodeSpec> nodes = c.nodes;
    // Adds n0 to n39, which makes 43 host nodes with "arm", "body" and "hand". The charm is bound
    // to n39, the last of them, so a node far down the list must be found too.
    for (int i = 0; i < 40; ++i) nodes.push_back({"n" + std::to_string(i), {}});
    const std::string path = WriteDocument("hero.bdae", nodes, {"glove.bdae", "ring.bdae"});
    // Each case writes "hero.bdae" anew under the same name, so what was loaded for the case
    // before has to go first.
    mManager->unloadAll();
    CBindingFactory factory;
    CColladaDatabase database(path.c_str(), &factory);
    const CRootSceneNodePtr root = database.constructScene(mDriver.get());
    ASSERT_TRUE(root);

    const scene::ISceneNodePtr arm = root->findNodeByUID("arm");
    ASSERT_TRUE(arm);
    ASSERT_EQ(Children(*arm), (std::vector<std::string>{"HAND"}));
    EXPECT_EQ(Children(*arm->getChildren().begin()), (std::vector<std::string>{"ring"}));
    scene::ISceneNode* ownHand = nullptr;
    // The comparison here respects case, unlike findNodeByUID, and so picks "hand" and not "HAND".
    for (scene::ISceneNode& child : root->findNodeByUID(c.handParent)->getChildren())
      if (std::string(child.getUID()) == "hand") ownHand = &child;
    ASSERT_TRUE(ownHand);
    // An empty list shows that the ring was not bound to the second match as well.
    EXPECT_EQ(Children(*ownHand), (std::vector<std::string>{}));
    EXPECT_EQ(Children(*root->findNodeByUID("n39")), (std::vector<std::string>{"charm"}));
  }
}

TEST_F(ColladaSceneBinding, ExternalFileEdgeCases) {
  WriteDocument("present.bdae", {{"prop", {}}}, {}, {{"prop", "hand"}});
  // Two files that name each other.
  WriteDocument("loop-b.bdae", {{"b", {}}}, {"loop-a.bdae"});
  struct Case {
    const char* name;
    std::vector<std::string> externals;
    bool bind;                            // the factory binds external files
    std::vector<std::string> children;    // of the root
    std::vector<std::string> handChildren;
    const char* logged;                   // null: nothing about external files
  } cases[] = {
      {"no external files", {}, true, {"hand"}, {}, nullptr},
      {"switched off by the factory", {"present.bdae"}, false, {"hand"}, {}, nullptr},
      {"a missing file leaves out only itself",
       {"gone.bdae", "present.bdae"},
       true,
       {"hand", "root(hidden)"},
       {"prop"},
       "External file [gone.bdae] not found"},
      {"present", {"present.bdae"}, true, {"hand", "root(hidden)"}, {"prop"}, nullptr},
      {"a file leading back is not built again",
       {"loop-b.bdae"},
       true,
       {"hand", "root(hidden)"},
       {},
       "External file [loop-a.bdae] leads back into a scene being built"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The check for silence at the end of the loop would otherwise see the lines of earlier cases.
    mLog.clear();
    const std::string path = WriteDocument("loop-a.bdae", {{"hand", {}}}, c.externals);
    mManager->unloadAll();
    CBindingFactory factory;
    factory.bindExternals = c.bind;
    CColladaDatabase database(path.c_str(), &factory);
    const CRootSceneNodePtr root = database.constructScene(mDriver.get());
    ASSERT_TRUE(root);
    EXPECT_EQ(Children(*root), c.children);
    EXPECT_EQ(Children(*root->findNodeByUID("hand")), c.handChildren);
    // One line serves both kinds of case. With a text given, that text must have been logged; with
    // null, no line may contain "External file [".
    EXPECT_EQ(c.logged != nullptr, Logged(c.logged ? c.logged : "External file ["));
  }
}

TEST_F(ColladaSceneBinding, AMissingFileAmongThreeIsLoggedAndTheOthersAreBoundInOrder) {
  WriteDocument("first.bdae", {{"cup", {}}}, {}, {{"cup", "hand"}});
  WriteDocument("third.bdae", {{"saucer", {}}}, {}, {{"saucer", "hand"}});
  const std::string path =
      WriteDocument("table.bdae", {{"hand", {}}}, {"first.bdae", "second.bdae", "third.bdae"});
  CBindingFactory factory;
  CColladaDatabase database(path.c_str(), &factory);
  const CRootSceneNodePtr root = database.constructScene(mDriver.get());
  ASSERT_TRUE(root);
  // Counted at error level, so a second report of the same missing file would fail the test too.
  EXPECT_EQ(mLog.count("External file [second.bdae] not found", ELL_ERROR), 1);
  // The two hidden roots belong to the first and third files; the missing one leaves no empty root
  // in between.
  EXPECT_EQ(Children(*root), (std::vector<std::string>{"hand", "root(hidden)", "root(hidden)"}));
  // The order of the children follows the order of the file table: "cup" from the first file, then
  // "saucer" from the third.
  EXPECT_EQ(Children(*root->findNodeByUID("hand")), (std::vector<std::string>{"cup", "saucer"}));
  const auto& dependencies = database.getResFile()->getDependencies();
  // A file that was not found is not kept as a dependency, so the third file stands at index 1.
  ASSERT_EQ(dependencies.size(), 2u);
  EXPECT_NE(std::string(dependencies[0]->getName()).find("first.bdae"), std::string::npos);
  EXPECT_NE(std::string(dependencies[1]->getName()).find("third.bdae"), std::string::npos);
}

// Tables read from the file: a name that does not end inside the file and
// a count the file cannot hold are refused with a line; the rest is bound.
TEST_F(ColladaSceneBinding, ExternalTablesThatDoNotFitTheFileAreRefusedWithALine) {
  WriteDocument("good.bdae", {{"cup", {}}}, {}, {{"cup", "hand"}});
  bdae::DocumentWriter doc;
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  doc.node(doc.visualScene(scenes, "scene-bad", 1), "hand", "hand");
  // The count of two is true here; only the name of the second entry is bad. This separates a bad
  // entry, which costs just itself, from a bad count, which costs the whole table.
  const bdae::Place files = doc.library(kExternalFiles, 2, 8);
  doc.image().text(files, "good.bdae");
  // The second entry's name points far past the end of the file.
  doc.image().put32(files.at(8), 0x7FFFFF00u);
  bdae::SceneInstances(doc, {"#scene-bad"});
  const std::string path = Write("bad.bdae", doc.finish());

  // This document is valid as written. Its count is raised later in the loaded copy, so the file
  // itself opens normally and the table is first found wrong when the scene is built.
  bdae::DocumentWriter many;
  const bdae::Place manyScenes = many.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  many.node(many.visualScene(manyScenes, "scene-many", 1), "hand", "hand");
  const bdae::Place table = many.library(kExternalFiles, 1, 8);
  many.image().text(table, "good.bdae");
  bdae::SceneInstances(many, {"#scene-many"});
  std::string bytes = many.finish();
  const std::string manyPath = Write("many.bdae", bytes);

  CBindingFactory factory;
  CColladaDatabase database(path.c_str(), &factory);
  const CRootSceneNodePtr root = database.constructScene(mDriver.get());
  ASSERT_TRUE(root);
  // The good entry at index 0 is still bound although the entry after it is refused.
  EXPECT_EQ(Children(*root->findNodeByUID("hand")), (std::vector<std::string>{"cup"}));
  // Entries are numbered from 0 in the log, so the second one is reported as 1.
  EXPECT_TRUE(Logged("External file 1 of ["));
  EXPECT_TRUE(Logged("has no name inside the file: it is skipped"));

  // The same table with its count raised past the file.
  CColladaDatabase counted(manyPath.c_str(), &factory);
  ASSERT_TRUE(counted.getResFile());
  // Changes the loaded image in place, at the field's first four bytes, which hold the count. It
  // has to happen after the database has opened the file and before constructScene reads the
  // table.
  auto* field = const_cast<u8*>(reinterpret_cast<const u8*>(counted.getCollada())) + kExternalFiles;
  // This is 16777216 entries; at 8 bytes each they would take 134217728 bytes, far more than this
  // small file has.
  const u32 huge = 0x01000000u;
  std::memcpy(field, &huge, 4);
  mLog.clear();
  const CRootSceneNodePtr second = counted.constructScene(mDriver.get());
  ASSERT_TRUE(second);
  // The first entry is still a good one, yet "cup" is not bound and no external root appears: with
  // an impossible count the table is refused as a whole.
  EXPECT_EQ(Children(*second), (std::vector<std::string>{"hand"}));
  EXPECT_TRUE(Logged("The external-file table of ["));
  EXPECT_TRUE(Logged("lists 16777216 entries past the end of the file: none is read"));
}

// With bit 6 asked for and answered, the external scene's first animator
// follows the timeline of the referencing root's first animator.
TEST_F(ColladaSceneBinding, AnExternalSceneFollowsTheRootsTimelineOnlyWithBit6) {
  // Both files carry an animation of their own over the times 0 to 1000, so the external scene has
  // a timeline whether or not it follows the host's.
  Write("mover.bdae", PlayedDocument({{"prop"}, {Keyed("prop", 1, 3, {0, 1000}, {0, 0, 0, 10, 0, 0})}}));
  SPlayedDocument host{{"hand"}, {Keyed("hand", 1, 3, {0, 1000}, {0, 0, 0, 0, 5, 0})}};
  // Adds a file table with one entry and no binding table, so the external scene hangs under the
  // root with its node still inside.
  host.more = [](bdae::DocumentWriter& doc, const bdae::Place&) {
    doc.image().text(doc.library(kExternalFiles, 1, 8), "mover.bdae");
  };
  const std::string path = Write("host.bdae", PlayedDocument(host));
  // Gives null both for a node without animators and for one whose first animator is of another
  // kind, so the checks below need no separate tests for these.
  const auto controllerOf = [](const scene::ISceneNode& node) -> collada::ITimelineControllerPtr {
    const auto& animators = node.getAnimators();
    if (animators.empty()) return nullptr;
    const auto* animator = dynamic_cast<const collada::CSceneNodeAnimatorBase*>(animators.front().get());
    return animator ? animator->getTimelineController() : nullptr;
  };
  for (const u32 flags : {0x40u, 0u}) {
    SCOPED_TRACE(flags);
    mManager->unloadAll();
    CBindingFactory factory;
    CColladaDatabase database(path.c_str(), &factory);
    const CRootSceneNodePtr root = database.constructScene(mDriver.get(), flags);
    ASSERT_TRUE(root);
    ASSERT_EQ(Children(*root), (std::vector<std::string>{"hand", "root(hidden)"}));
    // The external root is the second child, after "hand", as the assertion just before makes
    // sure.
    const scene::ISceneNode& external = *std::next(root->getChildren().begin());
    const collada::ITimelineControllerPtr follower = controllerOf(external);
    ASSERT_TRUE(follower) << "the external scene is built with bit 6";
    const collada::ITimelineControllerPtr own = controllerOf(*root);
    if (flags & 0x40) {
      ASSERT_TRUE(own);
      // The kind of controller matters, not just equal times: two separate timelines could happen
      // to show the same time.
      const auto* proxy = dynamic_cast<const collada::CTimelineControllerProxy*>(follower.get());
      ASSERT_NE(proxy, nullptr);
      EXPECT_EQ(proxy->getHost(), own);
      own->update(250.0f);
      EXPECT_EQ(own->getCurrentTime(), 250.0f);
      EXPECT_EQ(follower->getCurrentTime(), 250.0f) << "advancing the host moves both";
      // Only the host's time is checked after this; the follower must not be able to drive the
      // timeline it follows.
      follower->update(100.0f);
      EXPECT_EQ(own->getCurrentTime(), 250.0f) << "advancing the follower leaves the host's time";
    } else {
      EXPECT_FALSE(own) << "without bit 6 the root gets no animator";
      EXPECT_EQ(dynamic_cast<const collada::CTimelineControllerProxy*>(follower.get()), nullptr);
      // The starting time is read and not assumed; only the step of 100 is checked.
      const f32 before = follower->getCurrentTime();
      follower->update(100.0f);
      EXPECT_EQ(follower->getCurrentTime(), before + 100.0f) << "the external scene keeps its own timeline";
    }
  }
}

TEST_F(ColladaSceneBinding, TargetNodesGetTheirTargetsWhenTheSceneIsComplete) {
  // The "lid" target lies one level down and differs in case from "aim-LID", so the lookup must
  // search the whole tree ignoring case. The other two cover a name that is not there and an empty
  // one.
  const std::string path = WriteDocument(
      "targets.bdae", {{"crate", {"lid"}}, {"aim-LID", {}}, {"aim-nothing", {}}, {"aim-", {}}});
  CBindingFactory factory;
  CColladaDatabase database(path.c_str(), &factory);
  // Not const, because the end of the test lets go of the root by setting it to null.
  CRootSceneNodePtr root = database.constructScene(mDriver.get());
  ASSERT_TRUE(root);
  ASSERT_EQ(factory.targets.size(), 3u);
  struct Case {
    const char* name;
    const char* target;  // the UID of the node it follows, null: none
  } cases[] = {{"aim-LID", "lid"}, {"aim-nothing", nullptr}, {"aim-", nullptr}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const scene::ISceneNodePtr& target = factory.targets[i]->getTarget();
    EXPECT_EQ(target ? std::string(target->getUID()) : std::string("-"),
              cases[i].target ? cases[i].target : "-");
    // Found by name ignoring case.
    EXPECT_EQ(root->findTargetNode(std::string(cases[i].name).c_str()), factory.targets[i].get());
  }
  EXPECT_EQ(root->findTargetNode("AIM-lid"), factory.targets[0].get());
  // An ordinary node is not found here even though its name exists; only registered target nodes
  // are searched.
  EXPECT_EQ(root->findTargetNode("crate"), nullptr);
  // A follower of its own ancestor does not keep the ancestor alive once the
  // root goes.
  const scene::ISceneNodePtr crate = root->findNodeByUID("crate");
  const scene::ISceneNodePtr lid = root->findNodeByUID("lid");
  ASSERT_TRUE(crate && lid);
  boost::intrusive_ptr<collada::CColladaTargetSceneNode> follower(
      new collada::CColladaTargetSceneNode(database, nullptr, "#crate"));
  // This closes a ring: "crate" owns "lid", "lid" owns the follower, and the follower refers back
  // to "crate". If that last reference outlived the root, the three would keep each other alive.
  lid->addChild(follower.get());
  root->addTargetNode(follower.get());
  // The scene was already complete when the follower was added, so the targets have to be handed
  // out once more for it to get its own.
  root->finalizeConstruction();
  ASSERT_EQ(follower->getTarget(), crate);
  // The factory's references go first, then the root, so that what is left is held by the local
  // pointers and by the nodes themselves.
  factory.targets.clear();
  root = nullptr;
  EXPECT_FALSE(follower->getTarget());
  // The one reference left is the local "crate" pointer. A target still held by the follower would
  // make it 2.
  EXPECT_EQ(crate->getReferenceCount(), 1);
}

// A document whose binding table ties "follower" to three anchors of its own
// scene: two enabled ones of weights 0.25 and 0.75 and a disabled one.
TEST_F(ColladaSceneBinding, ANodeOfTheBindingTableFollowsItsAnchorsAtTheNextSceneUpdate) {
  bdae::DocumentWriter doc;
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  // The follower starts at (7, 7, 7), which is neither an anchor's place nor the expected result,
  // so a binding that does nothing cannot pass.
  const struct {
    const char* id;
    core::vector3df position;
  } nodes[] = {{"follower", {7, 7, 7}}, {"left", {2, 4, 0}}, {"right", {10, 0, 6}}, {"ignored", {100, 0, 0}}};
  const bdae::Place top = doc.visualScene(scenes, "scene", static_cast<uint32_t>(std::size(nodes)));
  for (size_t i = 0; i < std::size(nodes); ++i) {
    const bdae::Place node = top.at(static_cast<uint32_t>(i) * format::kNodeSize);
    doc.node(node, nodes[i].id, nodes[i].id);
    bdae::NodeTransform transform;
    transform.position[0] = nodes[i].position.X;
    transform.position[1] = nodes[i].position.Y;
    transform.position[2] = nodes[i].position.Z;
    bdae::SetNodeTransform(doc, node, transform);
  }
  const bdae::Place table = doc.library(format::kRootNodeBindings, 1, format::kNodeBindingSize);
  // The disabled anchor has the full weight of 1 and lies at X = 100, so counting it by mistake
  // would move the result far off.
  doc.nodeBinding(table, "#follower", {{"#left", 0.25f, 1}, {"#right", 0.75f, 1}, {"#ignored", 1.0f, 0}});
  bdae::SceneInstances(doc, {"#scene"});
  const std::string path = Write("bound.bdae", doc.finish());

  const scene::CSceneManagerPtr scene(new scene::CSceneManager());
  CColladaDatabase database(path.c_str());
  const CRootSceneNodePtr root = database.constructScene(mDriver.get());
  ASSERT_TRUE(root);
  // The bindings are applied by the scene manager's update, so the root is hung into its tree
  // first.
  scene->getRootSceneNode()->addChild(root.get());
  const scene::ISceneNodePtr follower = root->findNodeByUID("follower");
  ASSERT_TRUE(follower);
  EXPECT_EQ(0u, scene::CNodeBindingsManager::getAnchorCount(follower)) << "bound only at the next update";

  // The binding waits in the pending list until this call, which ties it, empties the list and
  // places the follower.
  scene->update();
  EXPECT_TRUE(scene::CNodeBindingsManager::getPendingBindings().empty());
  // The disabled anchor is still counted as one of the three; it is only left out of the position.
  ASSERT_EQ(3u, scene::CNodeBindingsManager::getAnchorCount(follower));
  EXPECT_EQ(0.75f, scene::CNodeBindingsManager::getBindWeight(follower, 1));
  // 0.25 (2, 4, 0) + 0.75 (10, 0, 6); the disabled anchor does not count.
  const core::vector3df place = follower->getAbsoluteTransformation().getTranslation();
  // X is 0.25 * 2 + 0.75 * 10 = 8, Y is 0.25 * 4 = 1 and Z is 0.75 * 6 = 4.5. The follower's own
  // position has no part in it.
  EXPECT_NEAR(8.0f, place.X, 1e-4f);
  EXPECT_NEAR(1.0f, place.Y, 1e-4f);
  EXPECT_NEAR(4.5f, place.Z, 1e-4f);
  // The bindings are reached through static calls and so outlive this scene; they are cleared to
  // keep them out of the tests that follow.
  scene->getRootSceneNode()->removeAll();
  scene::CNodeBindingsManager::clearBindings();
}

TEST_F(ColladaSceneBinding, ParticleSystemsTakeTheirMaterialsTextureAndBufferChoices) {
  bdae::DocumentWriter doc;
  const bdae::Place effects = doc.library(format::kRootEffects, 1, format::kEffectSize);
  doc.effect(effects, "effect");
  const bdae::Place materials = doc.library(format::kRootMaterials, 2, format::kMaterialSize);
  // The library order is "stone", then "wood", while the instance binds "wood" first. Slot 0 must
  // therefore hold "wood", which shows that slots follow the bindings and not the library.
  doc.material(materials, "stone", 0);
  doc.material(materials.at(format::kMaterialSize), "wood", 0);
  doc.idEntry(doc.library(format::kRootParticleSystems, 1, format::kParticleSystemSize), "sparks");
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place node = doc.visualScene(scenes, "scene", 1);
  doc.node(node, "emitter", "Emitter");
  bdae::MaterialBinding wood, stone;
  wood.materialIndex = 1;
  stone.materialIndex = 0;
  // A particle-system instance keeps its bindings and layer where a geometry
  // instance does.
  doc.instance(doc.instances(node, 1), bdae::kParticleSystem,
               bdae::GeometryInstance(doc, "#sparks", {wood, stone}, 6));
  bdae::SceneInstances(doc, {"#scene"});
  const std::string path = Write("particles.bdae", doc.finish());

  struct Case {
    const char* name;
    bool overrideBuffers;
    collada::SBufferParams buffer;
    bool sharing;
  } cases[] = {{"engine defaults", false, {2, 2, false}, true}, {"factory's choice", true, {7, 8, true}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBindingFactory factory;
    factory.overrideBuffers = c.overrideBuffers;
    // Added anew for each case under the same name, which is why the loop ends by removing all
    // textures.
    factory.particleTexture = mDriver->getTextureManager()->addTexture(2, 2, "spark", 13, true);
    CColladaDatabase database(path.c_str(), &factory);
    const CRootSceneNodePtr root = database.constructScene(mDriver.get());
    ASSERT_TRUE(root);
    ASSERT_TRUE(factory.particles);
    CRecordingParticles& particles = *factory.particles;
    ASSERT_EQ(particles.materials.size(), 2u);
    EXPECT_EQ(particles.materials[0], root->findMaterial("wood"));
    EXPECT_EQ(particles.materials[1], root->findMaterial("stone"));
    // Needed beside the two comparisons above, which would also hold if both the slot and the
    // lookup were null.
    EXPECT_TRUE(particles.materials[0] && particles.materials[1]);
    // Comparing the whole list checks that the parameter was set once and with no other id.
    EXPECT_EQ(particles.textureIds, std::vector<u16>{91});
    EXPECT_EQ(particles.textureParameter, factory.particleTexture);
    EXPECT_EQ(particles.bufferCalls, 1);
    EXPECT_EQ(particles.buffer.first, c.buffer.first);
    EXPECT_EQ(particles.buffer.second, c.buffer.second);
    EXPECT_EQ(particles.buffer.flag, c.buffer.flag);
    EXPECT_EQ(particles.sharingProcessBuffer, c.sharing);
    // The 6 given to GeometryInstance when the document was written has to arrive as the node's
    // rendering layer.
    EXPECT_EQ(particles.getRenderingLayer(), 6);
    mDriver->getTextureManager()->removeAll();
  }
}

}  // namespace
}  // namespace orvane::test
