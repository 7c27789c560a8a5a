// The modular mesh of written documents: categories and module slots, the
// buffer groups merged over a shared bone palette (skin indices rebased,
// weights widened, the interleaved layout), the groups that must not merge,
// the process-wide cache of merged buffers and its key, the module-loading
// factory's pinned answers, the modular-mesh node's enumeration attributes
// and material warm-up, and a document constructed into a "daeM" node.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "colladaTestSupport.h"
#include "logCapture.h"
#include "orvane/collada/CModularMesh.h"
#include "orvane/collada/CModularMeshBufferCache.h"
#include "orvane/collada/CModularMeshSceneNode.h"
#include "orvane/collada/CModuleLoadingFactory.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/io/CAttributes.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CVertexStreams.h"
#include "sampleMeshes.h"
#include "skinTestSupport.h"
#include "support/recordingDriver.h"

namespace orvane::test {
namespace modularMesh_test {

using collada::CModularMesh;
using collada::CModularMeshBufferCache;
using collada::CModularMeshSceneNode;
using collada::SBufferGroup;
using collada::SModularMeshKey;
namespace format = bdae::format;

// A module: a skin controller "<id>" over the geometry "shape-<id>" of
// `vertices` vertices (positions x = v, y = 0, z = 0) drawn by `indices`;
// vertex v is weighted to joints v % joints, (v + 1) % joints, ... with
// `weights` weights per vertex.
struct SModule {
  // The id also prefixes the joint names, so two modules with different ids share no joint name,
  // and the tests below simply add their joint counts when they reason about a palette.
  std::string id;
  u32 joints = 2;
  u8 weights = 2;
  // The defaults describe a single triangle, so a module written as {"a", 2, 2} has three vertices
  // and three indices.
  u32 vertices = 3;
  std::vector<u16> indices{0, 1, 2};
  // The geometry record's box (minimum, maximum) when given.
  std::vector<float> box{};
};

// The weights of one vertex: 0.75, 0.25 for two; 0.4, 0.3, 0.2, 0.1 for four.
std::vector<float> WeightsOf(u8 count) {
  // The weights differ from one another and sum to 1, so a check on a single component also shows
  // that the components kept their order. Counts other than two and four get equal shares, for
  // example three times one third.
  if (count == 2) return {0.75f, 0.25f};
  if (count == 4) return {0.4f, 0.3f, 0.2f, 0.1f};
  return std::vector<float>(count, 1.0f / static_cast<float>(count));
}

// The joint number wraps at the module's joint count: with 3 joints, vertex 2 gets joints 2, 0, 1,
// 2. The cast keeps one byte, which is enough even for the 300-joint module below, because its
// three vertices reach no further than joint 5.
u8 JointOf(const SModule& module, u32 vertex, u32 k) { return static_cast<u8>((vertex + k) % module.joints); }

// Every node of the type below `node`, depth first.
void Collect(scene::ISceneNode& node, u32 type, std::vector<scene::ISceneNode*>& out) {
  // A node is added before its children are visited, so a parent precedes its descendants in the
  // result. The matches are appended, and whatever the vector already held stays in front.
  if (node.getType() == type) out.push_back(&node);
  for (scene::ISceneNode& child : node.getChildren()) Collect(child, type, out);
}

// Holds one loaded document at a time: the driver, the database, the scene constructed from it and
// plain pointers to its modular nodes. A test calls Load first, then reaches the meshes through
// Mesh, and mostly calls Dress to replace the document's material with one that skins in its
// shader.
class ModularMesh : public ColladaTest {
 protected:
  // The base fixture is set up first. Recording starts switched off so that loading and dressing
  // leave no records; the warm-up test switches it on around the draws it counts.
  void SetUp() override {
    ColladaTest::SetUp();
    mDriver = new CSceneRecordingDriver;
    mDriver->Recording = false;
    video::test::addFallbackShader(mDriver.get());
  }
  // Releases in the reverse order of dependence: the plain node pointers first, then the scene
  // that owns the nodes, then the database the scene was constructed from, and the driver once
  // these are gone. The base fixture comes last.
  void TearDown() override {
    mNodes.clear();
    mRoot = nullptr;
    mDatabase = collada::CColladaDatabase(collada::CResFilePtr(), nullptr);
    mDriver = nullptr;
    ColladaTest::TearDown();
  }

  // A document of the modules, one material, and one node "character-k" per
  // record holding a modular-mesh instance of it; constructed, the records'
  // nodes in mNodes.
  void Load(const std::vector<SModule>& modules, const std::vector<bdae::ModularMesh>& records) {
    // The document is built from the bottom up: effect and material, one geometry and one
    // controller per module, then the visual scene whose nodes hold the records. Calling Load
    // again in the same test replaces the database, the scene and the node list.
    bdae::DocumentWriter doc;
    doc.effect(doc.library(format::kRootEffects, 1, format::kEffectSize), "effect-a");
    doc.material(doc.library(format::kRootMaterials, 1, format::kMaterialSize), "material-a", 0);
    // Both libraries are reserved with one record per module before the loop, so module m finds
    // its geometry and its controller at m times the record size.
    const bdae::Place geometries =
        doc.library(format::kRootGeometries, static_cast<uint32_t>(modules.size()), format::kGeometrySize);
    const bdae::Place controllers =
        doc.library(format::kRootControllers, static_cast<uint32_t>(modules.size()), format::kControllerSize);
    for (u32 m = 0; m < modules.size(); ++m) {
      const SModule& module = modules[m];
      bdae::MeshDescription mesh;
      mesh.sources = {{12, 0, 6, 3}};
      std::vector<float> positions;
      // The x coordinate equals the vertex number within the module, so a position read back from
      // a merged buffer tells which vertex it came from.
      for (u32 v = 0; v < module.vertices; ++v) positions.insert(positions.end(), {float(v), 0.0f, 0.0f});
      mesh.vertexChunk = doc.rawChunk(bdae::Floats(positions), false);
      bdae::MeshGroup group;
      // The last vertex is inclusive, so three vertices give 2. A module needs at least one
      // vertex, since the unsigned subtraction would wrap around for zero.
      group.lastVertex = module.vertices - 1;
      group.indexCount = static_cast<uint32_t>(module.indices.size());
      group.indexChunk = doc.rawChunk(bdae::Indices16(module.indices), false);
      mesh.groups = {group};
      // Only a complete box of six values is copied; with any other count the description keeps
      // the box it was created with.
      if (module.box.size() == 6) std::copy(module.box.begin(), module.box.end(), mesh.box);
      doc.geometry(geometries.at(m * format::kGeometrySize), "shape-" + module.id, module.id,
                   bdae::DescribedMeshChunk(doc, mesh, false));
      bdae::DocumentWriter::SkinRecord skin;
      skin.source = "#shape-" + module.id;
      // For module "head-a" with three joints the names are head-a-joint0, head-a-joint1 and
      // head-a-joint2.
      for (u32 j = 0; j < module.joints; ++j) skin.joints.push_back(module.id + "-joint" + std::to_string(j));
      skin.maxInfluences = module.weights;
      for (u32 v = 0; v < module.vertices; ++v) {
        // Four bone numbers are passed for every vertex whatever the weight count, while the
        // weight list is exactly as long as the count given as the last argument.
        std::vector<uint8_t> bones;
        for (u32 k = 0; k < 4; ++k) bones.push_back(JointOf(module, v, k));
        skin.influences += bdae::DocumentWriter::Influence(bones, WeightsOf(module.weights), module.weights);
      }
      doc.controller(controllers.at(m * format::kControllerSize), 0, module.id, module.id,
                     doc.skinChunk(skin, false));
    }
    const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
    const bdae::Place top = doc.visualScene(scenes, "scene", static_cast<uint32_t>(records.size()));
    // One node per record, in the order of the records; the tests rely on this when they take
    // Mesh(0) and Mesh(1) to be the first and second record.
    for (u32 r = 0; r < records.size(); ++r) {
      const bdae::Place node = top.at(r * format::kNodeSize);
      const std::string name = "character-" + std::to_string(r);
      doc.node(node, name, name);
      doc.instance(doc.instances(node, 1), format::kModularMeshInstance,
                   bdae::ModularMeshInstance(doc, records[r]));
    }
    bdae::SceneInstances(doc, {"#scene"});
    // The counter puts each document in a file of its own, since the table-driven tests load
    // several documents within one test.
    mDatabase = collada::CColladaDatabase(
        Write("modular" + std::to_string(mFiles++) + ".bdae", doc.finish()).c_str(), 0, nullptr);
    mRoot = mDatabase.constructScene(mDriver.get());
    // The fatal assertions return from the function on failure, which is why Load must return void
    // and hands its results over in the members.
    ASSERT_TRUE(mRoot);
    std::vector<scene::ISceneNode*> nodes;
    Collect(*mRoot, scene::ESNT_COLLADA_MESH_VARIANT, nodes);
    // Pointers from an earlier Load refer to a scene that has been replaced by now, so the list is
    // emptied before it is filled again.
    mNodes.clear();
    for (scene::ISceneNode* node : nodes) mNodes.push_back(dynamic_cast<CModularMeshSceneNode*>(node));
    ASSERT_EQ(mNodes.size(), records.size());
  }

  // The index counts the entries of mNodes and is not checked, so it is valid only after a
  // successful Load. Erasing an entry renumbers the rest: once the first node is erased, Mesh(0)
  // is what Mesh(1) was.
  CModularMesh& Mesh(u32 k = 0) { return *mNodes[k]->getModularMesh(); }

  // A material whose one technique reads `attributes`, skinning by itself
  // with a palette of `palette` matrices.
  video::CMaterialPtr Material(u16 palette, u32 attributes = skinning::kSkinnedShaderInputs) {
    // The counter goes into both the name and the number, so no two materials made in one test
    // share either: the first is "modular1" with 1401, the second "modular2" with 1402.
    ++mMaterials;
    return skinning::AttributeMaterial(mDriver.get(), "modular" + std::to_string(mMaterials),
                                       static_cast<u16>(1400 + mMaterials), attributes, palette);
  }

  // Every module buffer drawn with the material; the groups formed again.
  void Dress(CModularMesh& mesh, const video::CMaterialPtr& material) {
    // The material has to be on every module buffer before the groups are formed, because grouping
    // goes by material. Slots without a module answer null and are passed over, the hidden
    // category's slot among them.
    for (u32 s = 0; s < mesh.getSlotCount(); ++s) {
      collada::CSkinnedMesh* module = mesh.getModuleMesh(s);
      if (!module) continue;
      for (u32 b = 0; b < module->getMeshBufferCount(); ++b) module->setMaterial(b, material, nullptr);
      module->initRenderBuffers(mDriver.get(), false, 4, 2);
    }
    // The targets are refreshed before the rebuild because the modules' materials have just
    // changed under the mesh; no call to setModule told it so.
    mesh.refreshModuleTargets();
    mesh.rebuild(true);
  }

  // One category per module, each choosing it.
  static bdae::ModularMesh OnePerCategory(const std::vector<SModule>& modules) {
    // Slot k then holds module k of the list, which lets a test read the slot numbers as positions
    // in its own module table.
    bdae::ModularMesh record;
    for (const SModule& module : modules)
      record.visible.push_back({module.id + "-category", "#" + module.id, {{"#" + module.id}}});
    return record;
  }

  // The elements of a merged group's stream as bytes (`size` per element).
  static std::vector<std::vector<u8>> Elements(const SBufferGroup& group, u32 attribute, u32 size) {
    // Gives one byte string per vertex of the merged buffer, or an empty result when the stream is
    // missing or has no buffer. Callers therefore check the size before they index into it.
    std::vector<std::vector<u8>> out;
    const video::CVertexStreams& streams = *group.MeshBuffer->getVertexStreams();
    const video::SVertexStreamEntry* stream = streams.cfind(attribute);
    if (stream == streams.end() || !stream->Buffer) return out;
    const auto* data = static_cast<const u8*>(stream->Buffer->getData());
    for (u32 v = 0; v < streams.getVertexCount(); ++v) {
      // A vertex lies at the stream's offset plus its number times the stride: with weights at
      // offset 12 and a stride of 32, vertex 3 starts at byte 108. The product is widened to
      // size_t first so that it cannot overflow 32 bits.
      const u8* at = data + stream->Offset + size_t(v) * stream->Stride;
      out.emplace_back(at, at + size);
    }
    return out;
  }

  boost::intrusive_ptr<CSceneRecordingDriver> mDriver;
  // Starts as a database without a file, and TearDown puts it back into that state.
  collada::CColladaDatabase mDatabase{collada::CResFilePtr(), nullptr};
  collada::CRootSceneNodePtr mRoot;
  // Plain pointers into the tree held by mRoot. They own nothing, so a test that removes a node
  // must also take it off this list.
  std::vector<CModularMeshSceneNode*> mNodes;
  int mFiles = 0;
  int mMaterials = 0;
};

// Head, robe (two modules) and hands, and a hidden category whose default
// names an existing module.
bdae::ModularMesh Merchant() {
  // The slots come out as 0 head, 1 robe, 2 hands and 3 spare, visible categories first. The tests
  // below use these numbers directly.
  bdae::ModularMesh record;
  record.visible = {{"head", "#head-a", {{"#head-a", 2, {bdae::BoundMaterial(0)}}}},
                    {"robe",
                     "#robe-a",
                     {{"#robe-a", 2, {bdae::BoundMaterial(0)}}, {"#robe-b", 2, {bdae::BoundMaterial(0)}}}},
                    {"hands", "#hands-a", {{"#hands-a", 2, {bdae::BoundMaterial(0)}}}}};
  record.hidden = {{"spare", "#robe-b", {{"#robe-b", 2, {bdae::BoundMaterial(0)}}}}};
  return record;
}

// The joint counts are 3, 4, 4 and 3, so the default choice of head-a, robe-a and hands-a needs 3
// + 4 + 3 = 10 palette entries. Only head-a has two weights, and only robe-b has more than three
// vertices, so swapping the robe changes the sizes too.
const std::vector<SModule> kMerchantModules = {
    {"head-a", 3, 2}, {"robe-a", 4, 4}, {"robe-b", 4, 4, 6, {0, 1, 2, 3, 4, 5}}, {"hands-a", 3, 4}};

TEST_F(ModularMesh, VisibleCategoriesAreCountedAndHiddenOnesStartEmpty) {
  Load(kMerchantModules, {Merchant()});
  CModularMesh& mesh = Mesh();
  // Slots include the hidden category, three visible and one hidden, while the category count
  // covers the visible ones alone.
  EXPECT_EQ(mesh.getSlotCount(), 4u);
  EXPECT_EQ(mesh.getCategoryCount(), 3u);
  EXPECT_EQ(mesh.getModule(0), 0);
  EXPECT_EQ(mesh.getModule(1), 0);
  EXPECT_EQ(mesh.getModule(2), 0);
  // The hidden category's default names a module that exists, yet its slot starts at -1, the value
  // of an empty slot.
  EXPECT_EQ(mesh.getModule(3), -1);
  EXPECT_EQ(mesh.getModuleMesh(3), nullptr);
  EXPECT_STREQ(mesh.getCategoryName(1), "robe");
  EXPECT_EQ(mesh.getCategoryName(3), nullptr);
  // The hidden category lists the module, but a lookup there finds nothing.
  EXPECT_STREQ(mesh.getModuleName(3, 0), "#robe-b");
  EXPECT_EQ(mesh.findModule(3, "#robe-b"), -1);
  EXPECT_EQ(mesh.findModule(1, "#robe-b"), 1);
  EXPECT_EQ(mesh.findModule(1, "#robe-c"), -1);
  // The robe lists modules 0 and 1, so 2 is the first number past its end.
  EXPECT_EQ(mesh.getModuleName(1, 2), nullptr);
  EXPECT_EQ(mesh.getKind(), 3u);
}

TEST_F(ModularMesh, ChoosingTheCurrentModuleChangesNothingAndAnotherRebuilds) {
  Load(kMerchantModules, {Merchant()});
  CModularMesh& mesh = Mesh();
  const collada::CSkinnedMesh* robe = mesh.getModuleMesh(1);
  // Constructing the document may already have rebuilt the mesh, so the checks compare with the
  // count at this point and not with zero.
  const u32 rebuilds = mesh.getRebuildCount();
  // The last argument asks for an immediate rebuild. Choosing the module already in the slot still
  // succeeds but leaves both the module mesh and the rebuild count alone.
  EXPECT_TRUE(mesh.setModule(1, mesh.getModule(1), true));
  EXPECT_EQ(mesh.getModuleMesh(1), robe);
  EXPECT_EQ(mesh.getRebuildCount(), rebuilds);

  EXPECT_TRUE(mesh.setModule(1, 1, true));
  EXPECT_EQ(mesh.getModule(1), 1);
  ASSERT_NE(mesh.getModuleMesh(1), nullptr);
  EXPECT_STREQ(mesh.getModuleMesh(1)->getObjectId(), "robe-b");
  EXPECT_EQ(mesh.getRebuildCount(), rebuilds + 1);
}

TEST_F(ModularMesh, ModulesOutOfRangeAreRefusedAndNothingChanges) {
  Load(kMerchantModules, {Merchant()});
  CModularMesh& mesh = Mesh();
  LogCapture log;
  // Each case lies just outside a limit: the robe has modules 0 and 1; -1 is the legal empty
  // choice, which makes -2 the first bad negative; there are four slots, so 4 is one too many; and
  // the head offers only module 0.
  const struct {
    u32 category;
    s32 module;
  } cases[] = {{1, 2}, {1, -2}, {4, 0}, {0, 1}};
  for (const auto& c : cases) {
    EXPECT_FALSE(mesh.setModule(c.category, c.module, true)) << c.category << " " << c.module;
  }
  EXPECT_EQ(mesh.getModule(0), 0);
  EXPECT_EQ(mesh.getModule(1), 0);
  // The buffer count is the first index past the end, and the accessors answer null there instead
  // of reading beyond the groups.
  EXPECT_EQ(mesh.getMeshBuffer(mesh.getMeshBufferCount()), nullptr);
  EXPECT_EQ(mesh.getMaterialVertexAttributeMap(mesh.getMeshBufferCount()), nullptr);
  EXPECT_EQ(mesh.getMaterial(mesh.getMeshBufferCount()), nullptr);
}

TEST_F(ModularMesh, AnEmptiedSlotLeavesTheGroupsAtTheNextRebuild) {
  Load(kMerchantModules, {Merchant()});
  CModularMesh& mesh = Mesh();
  // A palette of 16 has room for all ten joints, so the palette size does not come into this test.
  Dress(mesh, Material(16));
  // Lists the slots in the order they are drawn, group by group and member by member within a
  // group.
  const auto slotsDrawn = [&] {
    std::vector<s32> slots;
    for (const SBufferGroup& group : mesh.getGroups())
      for (const collada::SGroupMember& member : group.Members) slots.push_back(member.Slot);
    return slots;
  };
  EXPECT_EQ(slotsDrawn(), (std::vector<s32>{0, 1, 2}));
  // With false as the last argument the slot is emptied at once, but the groups are left as they
  // are until the mesh is next registered for rendering.
  EXPECT_TRUE(mesh.setModule(1, -1, false));
  EXPECT_EQ(mesh.getModule(1), -1);
  EXPECT_EQ(mesh.getModuleMesh(1), nullptr);
  mesh.onRegisterForRendering();
  EXPECT_EQ(slotsDrawn(), (std::vector<s32>{0, 2}));

  // With no module anywhere there is nothing to draw.
  mesh.setModule(0, -1, false);
  // This rebuild also takes in the head's slot, emptied just before without one, so no group
  // remains.
  mesh.setModule(2, -1, true);
  EXPECT_EQ(mesh.getMeshBufferCount(), 0u);
  EXPECT_EQ(mesh.getMeshBuffer(0), nullptr);
  EXPECT_EQ(mesh.getMaterial(0), nullptr);
}

TEST_F(ModularMesh, BufferRequirementsKeepTheLargestCountsOfCompatibleMaterials) {
  // "wide" has the most vertices, "deep" the most indices.
  const std::vector<SModule> modules = {{"wide", 2, 2, 6, {0, 1, 2}},
                                        {"deep", 2, 2, 3, {0, 1, 2, 2, 1, 0, 0, 2, 1}}};
  bdae::ModularMesh record;
  record.visible = {
      {"body", "#wide", {{"#wide", 2, {bdae::BoundMaterial(0)}}, {"#deep", 2, {bdae::BoundMaterial(0)}}}}};
  record.hidden = {{"spare", "", {{"#deep", 2, {bdae::BoundMaterial(0)}}}}};
  Load(modules, {record});
  CModularMesh& mesh = Mesh();
  std::vector<CModularMesh::SModuleBufferRequirement> requirements;
  // The largest vertex count and the largest index count are taken separately: 6 comes from "wide"
  // and 9 from "deep", a pair that neither module has by itself. A buffer of that size can hold
  // whichever is chosen.
  mesh.getModuleBufferRequirements(0, requirements);
  ASSERT_EQ(requirements.size(), 1u);
  EXPECT_TRUE(requirements[0].Material);
  EXPECT_EQ(requirements[0].VertexCount, 6u);
  EXPECT_EQ(requirements[0].IndexCount, 9u);
  // The slot keeps its own module.
  EXPECT_EQ(mesh.getModule(0), 0);

  LogCapture log;
  // Slot 1 is the hidden category here, as there is only one visible one. The vector goes in with
  // the entry of the first call and must come out with one entry, so nothing may be added on top.
  mesh.getModuleBufferRequirements(1, requirements);
  EXPECT_EQ(requirements.size(), 1u);
}

TEST_F(ModularMesh, ATargetBufferWaitsForAModuleDrawnWithItsMaterial) {
  Load(kMerchantModules, {Merchant()});
  CModularMesh& mesh = Mesh();
  const video::CMaterialPtr own = mesh.getModuleMesh(0)->getMaterial(0);
  ASSERT_TRUE(own);
  const video::CMaterialPtr other = Material(8);
  const scene::CMeshBufferPtr forOther = new scene::CMeshBuffer();
  const scene::CMeshBufferPtr forOwn = new scene::CMeshBuffer();
  // Two targets wait on the same slot, each tied to a material. Neither is taken until the
  // refresh, which then picks the one whose material the slot's module is drawn with, even though
  // the other was set first.
  mesh.setModuleTargetBuffer(0, other.get(), forOther);
  mesh.setModuleTargetBuffer(0, own.get(), forOwn);
  EXPECT_EQ(mesh.getModuleTargetBuffer(0), nullptr);
  mesh.refreshModuleTargets();
  EXPECT_EQ(mesh.getModuleTargetBuffer(0), forOwn.get());
  EXPECT_EQ(mesh.getModuleTargetBuffer(1), nullptr);

  // Choosing a module drawn with the material takes the target at once.
  mesh.setModule(1, -1, false);
  // The slot is empty at this point, so no module can match and the target keeps waiting, whatever
  // its material.
  mesh.setModuleTargetBuffer(1, own.get(), forOwn);
  EXPECT_EQ(mesh.getModuleTargetBuffer(1), nullptr);
  mesh.setModule(1, 1, false);
  // Checks the premise of the next line: the target can be taken only if robe-b is drawn with the
  // very same material object.
  ASSERT_EQ(mesh.getModuleMesh(1)->getMaterial(0), own);
  EXPECT_EQ(mesh.getModuleTargetBuffer(1), forOwn.get());
}

TEST_F(ModularMesh, ModulesWithoutAUsableBoxLeaveTheCharactersBoxAlone) {
  // Comparisons with a value that is not a number are false, so a plain test of minimum against
  // maximum does not reliably reject such a box.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<SModule> modules = {{"sound", 2, 2, 3, {0, 1, 2}, {-1, 0, 0, 1, 2, 3}},
                                        {"not-finite", 2, 2, 3, {0, 1, 2}, {nan, 0, 0, 1, nan, 1}},
                                        {"inverted", 2, 2, 3, {0, 1, 2}, {5, 5, 5, -5, -5, -5}}};
  Load(modules, {OnePerCategory(modules)});
  CModularMesh& mesh = Mesh();
  LogCapture log;
  // Drawn unskinned, each module answers its geometry's box.
  mesh.setSkinnedDrawing(false);
  // Only the first module's box may remain. Taking in the corners of the inverted box as points,
  // for instance, would stretch the result to run from -5 to 5 on each axis.
  const core::aabbox3df& box = mesh.getBoundingBox();
  EXPECT_EQ(box.MinCorner, core::vector3df(-1, 0, 0));
  EXPECT_EQ(box.MaxCorner, core::vector3df(1, 2, 3));
  EXPECT_EQ(skinning::LinesWith(log, "not-finite"), 1);
}

TEST_F(ModularMesh, ModuleLoadingFactoryPinsTheBufferPolicies) {
  // The factory is a wrapper around the default one, as the last check of this test shows.
  collada::CModuleLoadingFactory factory(collada::CColladaFactory::getDefault());
  collada::CColladaDatabase database{collada::CResFilePtr(), &factory};
  const collada::SBufferCreationParams vertex = factory.getVertexBufferCreationParams(database, nullptr);
  const collada::SBufferCreationParams index = factory.getIndexBufferCreationParams(database, nullptr);
  // Vertex and index buffers must be given the same policy, so one loop checks both.
  for (const collada::SBufferCreationParams& params : {vertex, index}) {
    EXPECT_EQ(params.Usage, 4u);
    EXPECT_FALSE(params.BindNow);
    EXPECT_EQ(params.BindArgument, 6u);
  }
  for (const collada::SBufferParams& params : {factory.getModularMeshBufferParams(database, nullptr),
                                               factory.getControllerBufferParams(database, nullptr)}) {
    // These are the same 4, 2 and false that Dress passes to initRenderBuffers, so a change here
    // should be weighed against the helper.
    EXPECT_EQ(params.first, 4u);
    EXPECT_EQ(params.second, 2u);
    EXPECT_FALSE(params.flag);
  }
  EXPECT_TRUE(factory.isSharingProcessBuffer(database, nullptr));
  EXPECT_TRUE(factory.isSharingProcessBufferForModularMesh(nullptr, nullptr));
  EXPECT_TRUE(factory.isSharingProcessBufferForController(database, nullptr));
  EXPECT_EQ(factory.extensionHookE(nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(factory.getWrapped(), collada::CColladaFactory::getDefault());
}

// Head (3 joints, 2 weights) and robe (4 joints, 4 weights) fit a palette
// of 8; hands (3 more) would not, and opens a group with the same material.
TEST_F(ModularMesh, ModulesShareOnePaletteUntilItIsFull) {
  Load(kMerchantModules, {Merchant()});
  CModularMesh& mesh = Mesh();
  // Head and robe fill 3 + 4 = 7 of the 8 entries; the three joints of the hands would bring the
  // group to 10.
  const video::CMaterialPtr material = Material(8);
  Dress(mesh, material);
  const std::vector<SBufferGroup>& groups = mesh.getGroups();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(mesh.getMeshBufferCount(), 2u);
  ASSERT_EQ(groups[0].Members.size(), 2u);
  EXPECT_EQ(groups[0].Members[0].Slot, 0);
  EXPECT_EQ(groups[0].Members[1].Slot, 1);
  ASSERT_EQ(groups[1].Members.size(), 1u);
  EXPECT_EQ(groups[1].Members[0].Slot, 2);
  EXPECT_EQ(groups[0].Mode, u32(SBufferGroup::EGM_PALETTE));
  EXPECT_EQ(groups[1].Mode, u32(SBufferGroup::EGM_PALETTE));
  EXPECT_EQ(groups[0].Material, material);
  EXPECT_EQ(groups[1].Material, material);
  EXPECT_EQ(mesh.getMeshBuffer(0), groups[0].MeshBuffer.get());
  EXPECT_EQ(mesh.getMaterialOfModule(1), material);

  // Robe's skin indices follow head's 3 joints; head's 2 weights get two zeros.
  const std::vector<std::vector<u8>> indices = Elements(groups[0], video::EVA_SKIN_INDICES, 4);
  const std::vector<std::vector<u8>> weights = Elements(groups[0], video::EVA_SKIN_WEIGHTS, 16);
  // Three vertices of the head followed by three of the robe, in member order.
  ASSERT_EQ(indices.size(), 6u);
  ASSERT_EQ(weights.size(), 6u);
  const SModule& head = kMerchantModules[0];
  const SModule& robe = kMerchantModules[1];
  for (u32 v = 0; v < 3; ++v) {
    // The head comes first in the palette, so its joint numbers stay unchanged. Only the first two
    // are checked, since the other two have zero weight.
    EXPECT_EQ(indices[v][0], JointOf(head, v, 0)) << v;
    EXPECT_EQ(indices[v][1], JointOf(head, v, 1)) << v;
    f32 w[4];
    // The bytes are copied into floats because the element is held as plain bytes, whose storage
    // must not simply be read through a float pointer.
    std::memcpy(w, weights[v].data(), 16);
    EXPECT_FLOAT_EQ(w[0], 0.75f);
    EXPECT_FLOAT_EQ(w[1], 0.25f);
    EXPECT_EQ(w[2], 0.0f);
    EXPECT_EQ(w[3], 0.0f);
  }
  for (u32 v = 0; v < 3; ++v) {
    // The robe's joints start after the head's three. Its vertex 2 has joints 2, 3, 0, 1 and is
    // therefore stored as 5, 6, 3, 4.
    for (u32 k = 0; k < 4; ++k) EXPECT_EQ(indices[3 + v][k], JointOf(robe, v, k) + 3) << v << " " << k;
    f32 w[4];
    std::memcpy(w, weights[3 + v].data(), 16);
    EXPECT_FLOAT_EQ(w[0], 0.4f);
    EXPECT_FLOAT_EQ(w[3], 0.1f);
  }
  // The palette bases and the influence counts reach the modules.
  EXPECT_EQ(mesh.getModuleMesh(0)->getPaletteBase(0), 0);
  EXPECT_EQ(mesh.getModuleMesh(1)->getPaletteBase(0), 3);
  // The hands opened a group of their own, so their palette starts at 0 again.
  EXPECT_EQ(mesh.getModuleMesh(2)->getPaletteBase(0), 0);
  // The head was written with two weights but is drawn from a stream of four, so its influence
  // count has to be raised to match.
  EXPECT_EQ(mesh.getModuleMesh(0)->getInfluenceOverride(0), 4);
  EXPECT_EQ(mesh.getModuleMesh(1)->getInfluenceOverride(0), 4);

  // Robe's triangle is rebased onto its vertices 3 to 5.
  const scene::CMeshBuffer& merged = *groups[0].MeshBuffer;
  EXPECT_EQ(merged.getPrimitiveStream().getIndexCount(), 6u);
  EXPECT_EQ(merged.getPrimitiveStream().getIndexType(), video::EIT_16BIT);
  // The vertex end is exclusive: the highest index is 5, the end 6.
  EXPECT_EQ(merged.getPrimitiveStream().getVertexEnd(), 6u);
  const auto* written = static_cast<const u16*>(groups[0].IndexBuffer->getData());
  EXPECT_EQ(std::vector<u16>(written, written + 6), (std::vector<u16>{0, 1, 2, 3, 4, 5}));
}

// The merged streams lie interleaved in one buffer, in stream order, each at
// the running size rounded up to 4, with the widest member's components.
TEST_F(ModularMesh, MergedStreamsAreInterleavedInStreamOrder) {
  // Positions take 12 bytes, so the weights start at 12. Four float weights take 16, which puts
  // the indices at 28 and the stride at 32; two take 8, which puts the indices at 20 and the
  // stride at 24. In the first case the first module has only two weights and is widened.
  const struct {
    const char* name;
    u8 secondWeights;
    u32 attributes;
    std::vector<std::pair<u32, u32>> offsets;  // attribute, offset
    u32 stride;
  } cases[] = {
      {"four weights",
       4,
       skinning::kSkinnedShaderInputs,
       {{video::EVA_POSITION, 0}, {video::EVA_SKIN_WEIGHTS, 12}, {video::EVA_SKIN_INDICES, 28}},
       32},
      {"two weights",
       2,
       skinning::kSkinnedShaderInputs,
       {{video::EVA_POSITION, 0}, {video::EVA_SKIN_WEIGHTS, 12}, {video::EVA_SKIN_INDICES, 20}},
       24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<SModule> modules = {{"first", 2, 2}, {"second", 2, c.secondWeights}};
    Load(modules, {OnePerCategory(modules)});
    CModularMesh& mesh = Mesh();
    Dress(mesh, Material(8, c.attributes));
    ASSERT_EQ(mesh.getGroups().size(), 1u);
    const video::CVertexStreams& streams = *mesh.getGroups()[0].MeshBuffer->getVertexStreams();
    for (const auto& [attribute, offset] : c.offsets) {
      const video::SVertexStreamEntry* stream = streams.cfind(attribute);
      ASSERT_NE(stream, streams.end()) << attribute;
      EXPECT_EQ(stream->Offset, offset) << attribute;
      EXPECT_EQ(stream->Stride, c.stride) << attribute;
      EXPECT_EQ(stream->Buffer, mesh.getGroups()[0].VertexBuffer) << attribute;
    }
    // Two modules of three vertices make six, and the buffer holds nothing beyond them: 192 bytes
    // for the first case, 144 for the second.
    EXPECT_EQ(mesh.getGroups()[0].VertexBuffer->getSize(), c.stride * 6);
  }
}

// Members that must not share a group: a skin of more joints than a byte
// counts, and vertices past what 16-bit indices reach.
TEST_F(ModularMesh, MembersThatCannotShareAGroupOpenTheirOwn) {
  // The palette is large enough in every case, so it is never the reason for a split: 302 joints
  // fit into 512, and four joints into 8. In the last case each module alone stays within 16-bit
  // indices, but 40000 + 30000 = 70000 vertices together do not.
  const struct {
    const char* name;
    std::vector<SModule> modules;
    u16 palette;
    size_t groups;
  } cases[] = {
      {"fit", {{"a", 2, 2}, {"b", 2, 2}}, 8, 1},
      {"more than 255 joints", {{"a", 300, 2}, {"b", 2, 2}}, 512, 2},
      {"past 65535 vertices", {{"a", 2, 2, 40000}, {"b", 2, 2, 30000}}, 8, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.modules, {OnePerCategory(c.modules)});
    CModularMesh& mesh = Mesh();
    Dress(mesh, Material(c.palette));
    ASSERT_EQ(mesh.getGroups().size(), c.groups);
    for (const SBufferGroup& group : mesh.getGroups()) {
      EXPECT_EQ(group.Mode, u32(SBufferGroup::EGM_PALETTE));
      EXPECT_LE(group.MeshBuffer->getVertexCount(), 65535u);
    }
  }
}

TEST_F(ModularMesh, TwoMeshesOfOneAssemblyShareTheCachedBuffers) {
  CModularMeshBufferCache& cache = CModularMeshBufferCache::instance();
  // The cache outlives the individual tests, so all sizes are compared with the one found here.
  const size_t before = cache.size();
  Load(kMerchantModules, {Merchant(), Merchant()});
  // Both meshes were assembled with the document's material: one entry.
  EXPECT_EQ(cache.size(), before + 1);
  EXPECT_EQ(cache.getUseCount(Mesh(0).getCacheKey()), 2);
  const video::CMaterialPtr material = Material(8);
  // A new material makes a new assembly. For a moment the cache holds two entries, the document's
  // assembly still used by mesh 1 and the dressed one used by mesh 0.
  Dress(Mesh(0), material);
  EXPECT_FALSE(Mesh(0).lastRebuildHitCache());
  Dress(Mesh(1), material);
  EXPECT_TRUE(Mesh(1).lastRebuildHitCache());
  // The first assembly lost its last user.
  EXPECT_EQ(cache.size(), before + 1);
  const SModularMeshKey key = Mesh(1).getCacheKey();
  EXPECT_EQ(cache.getUseCount(key), 2);
  ASSERT_EQ(Mesh(0).getGroups().size(), Mesh(1).getGroups().size());
  for (size_t i = 0; i < Mesh(0).getGroups().size(); ++i) {
    const SBufferGroup& a = Mesh(0).getGroups()[i];
    const SBufferGroup& b = Mesh(1).getGroups()[i];
    EXPECT_EQ(a.VertexBuffer, b.VertexBuffer);
    EXPECT_EQ(a.IndexBuffer, b.IndexBuffer);
    // Each mesh has mesh buffer objects of its own; only the vertex and index data behind them are
    // shared.
    EXPECT_NE(a.MeshBuffer, b.MeshBuffer);
  }
  const video::IBufferPtr shared = Mesh(1).getGroups()[0].VertexBuffer;

  // Destroying one keeps the buffers for the other; destroying both removes the entry.
  mNodes[0]->remove();
  // The pointer must leave the list along with the node. From here on Mesh(0) is the mesh that was
  // second.
  mNodes.erase(mNodes.begin());
  EXPECT_EQ(cache.getUseCount(key), 1);
  EXPECT_EQ(Mesh(0).getGroups()[0].VertexBuffer, shared);
  mNodes[0]->remove();
  mNodes.clear();
  // A key that is no longer in the cache answers a use count of 0, the same as one nobody uses, so
  // the size is checked as well.
  EXPECT_EQ(cache.getUseCount(key), 0);
  EXPECT_EQ(cache.size(), before);
}

TEST_F(ModularMesh, AssembliesOfSwappedModulesDoNotShareBuffers) {
  // The two modules differ only in winding: the indices of y run backwards, so the merged index
  // buffer shows which module came first.
  const std::vector<SModule> modules = {{"x", 2, 2}, {"y", 2, 2, 3, {2, 1, 0}}};
  bdae::ModularMesh xy, yx;
  // Both categories list the modules in the same order; only the defaults are swapped between the
  // two records.
  const std::vector<bdae::ModuleEntry> both = {{"#x"}, {"#y"}};
  xy.visible = {{"left", "#x", both}, {"right", "#y", both}};
  yx.visible = {{"left", "#y", both}, {"right", "#x", both}};
  Load(modules, {xy, yx});
  const video::CMaterialPtr material = Material(8);
  Dress(Mesh(0), material);
  Dress(Mesh(1), material);
  // The id part of the hash cannot tell the order, the key can.
  EXPECT_EQ(Mesh(0).getCacheKey().hash(), Mesh(1).getCacheKey().hash());
  EXPECT_FALSE(Mesh(0).getCacheKey() == Mesh(1).getCacheKey());
  EXPECT_FALSE(Mesh(1).lastRebuildHitCache());
  ASSERT_EQ(Mesh(1).getGroups().size(), 1u);
  EXPECT_NE(Mesh(0).getGroups()[0].VertexBuffer, Mesh(1).getGroups()[0].VertexBuffer);
  // Mesh 1's first member is y: its indices come first.
  const auto* indices = static_cast<const u16*>(Mesh(1).getGroups()[0].IndexBuffer->getData());
  // The indices 2, 1, 0 of y stay as they are, and the 0, 1, 2 of x move up by the three vertices
  // of y.
  EXPECT_EQ(std::vector<u16>(indices, indices + 6), (std::vector<u16>{2, 1, 0, 3, 4, 5}));
}

TEST_F(ModularMesh, KeysCompareTheWholeFileAddress) {
  SModularMeshKey low, high;
  // The two addresses agree in their lower 32 bits, 0x00001000, and differ only above them, so a
  // comparison cut to 32 bits would take them for equal. They serve as plain numbers and point at
  // nothing.
  low.ResFile = reinterpret_cast<const void*>(uintptr_t(0x100001000ull));
  high.ResFile = reinterpret_cast<const void*>(uintptr_t(0x200001000ull));
  low.Masks = high.Masks = {0x0C000001u};
  low.ModuleIds = high.ModuleIds = {collada::hashModuleId("x")};
  low.ModuleNames = high.ModuleNames = {"x"};
  EXPECT_FALSE(low == high);
  high.ResFile = low.ResFile;
  EXPECT_TRUE(low == high);
  EXPECT_EQ(low.hash(), high.hash());
  // The golden-ratio step over the signed bytes: 'x' alone is 0x78 + 0x9E3779B9.
  EXPECT_EQ(collada::hashModuleId("x"), 0x78u + 0x9E3779B9u);
}

TEST_F(ModularMesh, CacheOperationsFromTwoThreadsKeepTheCounts) {
  CModularMeshBufferCache& cache = CModularMeshBufferCache::instance();
  const size_t before = cache.size();
  std::vector<SBufferGroup> groups(1);
  groups[0].MeshBuffer = new scene::CMeshBuffer();
  const auto work = [&](u32 id) {
    SModularMeshKey key;
    // The address of the fixture stands for the file, which keeps these keys apart from those of
    // loaded documents.
    key.ResFile = this;
    key.Masks = {1u};
    // The thread numbers are reduced to two keys: threads 0 and 2 compete for one, while thread 1
    // works on the other.
    key.ModuleIds = {id % 2};
    key.ModuleNames = {std::to_string(id % 2)};
    for (int i = 0; i < 2000; ++i) {
      // A hit and an insert each count as one use, so the single release balances either path.
      // Another thread may insert the same key between the miss and the insert, and the counts
      // must still add up.
      if (!cache.find(key).Hit) cache.insert(key, groups);
      cache.release(key);
    }
  };
  std::thread a(work, 0), b(work, 2), c(work, 1);
  // The result is read only after all threads have ended. By then every use has been released, and
  // the entries must be gone with them.
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(cache.size(), before);
}

TEST_F(ModularMesh, TwoThreadsAssemblingOneCharacterShareOneCacheEntry) {
  CModularMeshBufferCache& cache = CModularMeshBufferCache::instance();
  const size_t before = cache.size();
  Load(kMerchantModules, {Merchant(), Merchant()});
  const video::CMaterialPtr material = Material(8);
  // Does the first half of Dress for both meshes on the main thread, since it works with the
  // shared driver. The regrouping is left to the threads.
  for (u32 k = 0; k < 2; ++k) {
    CModularMesh& mesh = Mesh(k);
    for (u32 s = 0; s < mesh.getSlotCount(); ++s) {
      collada::CSkinnedMesh* module = mesh.getModuleMesh(s);
      if (!module) continue;
      for (u32 b = 0; b < module->getMeshBufferCount(); ++b) module->setMaterial(b, material, nullptr);
      module->initRenderBuffers(mDriver.get(), false, 4, 2);
    }
  }
  // Each thread assembles its own mesh of the same modules again and again.
  const auto assemble = [this](u32 k) {
    // Each thread touches only the mesh of its own number, so what they contend for is the cache
    // entry of their common assembly. The repetition gives the two rebuilds many chances to
    // overlap.
    for (int i = 0; i < 20; ++i) {
      Mesh(k).refreshModuleTargets();
      Mesh(k).rebuild(true);
    }
  };
  std::thread first(assemble, 0), second(assemble, 1);
  first.join();
  second.join();
  // One entry for the dressed assembly, used by both, its buffers shared.
  EXPECT_EQ(cache.size(), before + 1);
  EXPECT_TRUE(Mesh(0).getCacheKey() == Mesh(1).getCacheKey());
  EXPECT_EQ(cache.getUseCount(Mesh(1).getCacheKey()), 2);
  ASSERT_FALSE(Mesh(0).getGroups().empty());
  ASSERT_EQ(Mesh(0).getGroups().size(), Mesh(1).getGroups().size());
  for (size_t i = 0; i < Mesh(0).getGroups().size(); ++i) {
    EXPECT_EQ(Mesh(0).getGroups()[i].VertexBuffer, Mesh(1).getGroups()[i].VertexBuffer);
    EXPECT_NE(Mesh(0).getGroups()[i].MeshBuffer, Mesh(1).getGroups()[i].MeshBuffer);
  }
}

TEST_F(ModularMesh, NodeShowsEachCategoryAsAnEnumerationAndReadsItBack) {
  Load(kMerchantModules, {Merchant()});
  CModularMeshSceneNode& node = *mNodes[0];
  EXPECT_EQ(node.getType(), scene::MakeNodeType('d', 'a', 'e', 'M'));
  const boost::intrusive_ptr<io::CAttributes> attributes(new io::CAttributes());
  node.serializeAttributes(attributes.get());
  std::vector<std::string> literals;
  attributes->getAttributeEnumerationLiterals("robe", literals);
  // The modules come in the category's order, followed by the literal for an empty slot.
  EXPECT_EQ(literals, (std::vector<std::string>{"#robe-a", "#robe-b", "not used (-1)"}));
  EXPECT_STREQ(attributes->getAttributeAsEnumeration("robe"), "#robe-a");
  // Hidden categories are not listed.
  EXPECT_EQ(attributes->getAttributeAsEnumeration("spare"), nullptr);

  std::vector<const char*> list;
  // The list only points into the strings, so the literals must stay alive and unchanged for as
  // long as it is used.
  for (const std::string& literal : literals) list.push_back(literal.c_str());
  // The list of literals carries no length; a null pointer marks its end.
  list.push_back(nullptr);
  attributes->setAttribute("robe", "not used (-1)", list.data());
  attributes->setAttribute("head", "#head-a", nullptr);
  // Reading back applies every category: the robe's slot is emptied, while the head keeps the
  // module it already had.
  node.deserializeAttributes(attributes.get());
  EXPECT_EQ(Mesh().getModule(1), -1);
  EXPECT_EQ(Mesh().getModule(0), 0);
  attributes->setAttribute("robe", "#robe-b", list.data());
  node.deserializeAttributes(attributes.get());
  EXPECT_EQ(Mesh().getModule(1), 1);
}

TEST_F(ModularMesh, WarmUpDrawsOneZeroBufferPerMaterialAndSizeOnce) {
  Load(kMerchantModules, {Merchant()});
  scene::CSceneManagerPtr manager(new scene::CSceneManager(nullptr, mDriver.get()));
  // The warm-up needs the node to be part of a managed scene; the last check of this test shows
  // that registering is refused once it has been taken out.
  manager->getRootSceneNode()->addChild(mRoot.get());
  CModularMeshSceneNode& node = *mNodes[0];
  // Drops whatever was recorded so far, so that the count below covers the warm-up draws alone.
  mDriver->Records.clear();
  mDriver->Recording = true;
  // Head, robe (two compatible modules: one entry) and hands.
  EXPECT_EQ(node.drawMaterialWarmUp(-1), 3u);
  const std::vector<SSceneRecord> draws = mDriver->recordsOf(SSceneRecord::DRAW);
  ASSERT_EQ(draws.size(), 3u);
  for (const SSceneRecord& draw : draws) {
    ASSERT_TRUE(draw.Material);
    // Compares the renderers and not the material pointers, so the warm-up is free to draw with
    // material objects of its own.
    EXPECT_EQ(draw.Material->getMaterialRenderer(),
              Mesh().getModuleMesh(0)->getMaterial(0)->getMaterialRenderer());
  }

  // Registered for the warm-up, the node draws it when rendered with the
  // warm-up's argument.
  mDriver->Records.clear();
  EXPECT_TRUE(node.registerMaterialWarmUp());
  // The argument is a number carried in a pointer, used to tell the warm-up pass from the others;
  // it is not an address.
  node.render(reinterpret_cast<void*>(uintptr_t(CModularMeshSceneNode::WARM_UP_ARGUMENT)));
  EXPECT_EQ(mDriver->recordsOf(SSceneRecord::DRAW).size(), 3u);
  mDriver->Recording = false;
  manager->getRootSceneNode()->removeChild(mRoot.get());
  EXPECT_FALSE(node.registerMaterialWarmUp());
}

// The document's material draws without a skinning shader: the modules are
// skinned on the processor straight into the merged positions, each at its
// own vertices (with no bones bound, every vertex keeps its place).
TEST_F(ModularMesh, SoftwareMembersAreSkinnedIntoTheMergedStreams) {
  Load(kMerchantModules, {Merchant()});
  CModularMesh& mesh = Mesh();
  // Unlike the palette groups above, which split at 8 joints, the three modules with their ten
  // joints stay in one group here.
  ASSERT_EQ(mesh.getMeshBufferCount(), 1u);
  const SBufferGroup& group = mesh.getGroups()[0];
  ASSERT_EQ(group.Mode, u32(SBufferGroup::EGM_SOFTWARE));
  // The steps follow a frame: animate, register, then prepare the buffer for drawing. The
  // positions are read only after all three.
  mesh.onAnimate(0);
  mesh.onRegisterForRendering();
  mesh.prepareBuffer(0, mDriver.get(), 0);
  // There is just one merged buffer, so index 1 is past the end; the positions checked below must
  // come out right in spite of this call.
  mesh.prepareBuffer(1, mDriver.get(), 0);
  const std::vector<std::vector<u8>> positions = Elements(group, video::EVA_POSITION, 12);
  ASSERT_EQ(positions.size(), 9u);
  for (u32 v = 0; v < 9; ++v) {
    f32 p[3];
    std::memcpy(p, positions[v].data(), 12);
    // Every module has x running 0, 1, 2, so merged vertex 4, the robe's vertex 1, must have x =
    // 1. A module written at the wrong offset or not at all would break the pattern.
    EXPECT_EQ(p[0], static_cast<f32>(v % 3)) << v;
    EXPECT_EQ(p[1], 0.0f) << v;
  }
}

// The sample's modular merchant: head, robe and hands chosen, the robe's
// category offering a spare; every module is drawn by a group.
TEST_F(ModularMesh, TheModularMerchantShowsItsThreeModules) {
  const bdae::SampleFile file = bdae::ModularMerchantFile();
  EXPECT_EQ(file.path, "meshes/merchant_modular.bdae");
  // Loads the sample's bytes directly instead of calling Load, so mNodes stays empty and Mesh
  // cannot be used in this test.
  mDatabase = collada::CColladaDatabase(Write("merchant_modular.bdae", file.bytes).c_str(), 0, nullptr);
  mRoot = mDatabase.constructScene(mDriver.get());
  ASSERT_TRUE(mRoot);
  std::vector<scene::ISceneNode*> nodes;
  Collect(*mRoot, scene::ESNT_COLLADA_MESH_VARIANT, nodes);
  ASSERT_EQ(nodes.size(), 1u);
  auto* mesh = dynamic_cast<CModularMesh*>(scene::getNodeMesh(nodes[0]));
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->getCategoryCount(), 3u);
  EXPECT_STREQ(mesh->getCategoryName(2), "hands");
  EXPECT_EQ(mesh->getModuleCount(1), 2u);
  EXPECT_STREQ(mesh->getModuleName(1, 1), "#merchant_robe_wide-skin");
  for (u32 c = 0; c < 3; ++c) {
    EXPECT_EQ(mesh->getModule(c), 0) << c;
    EXPECT_TRUE(mesh->getModuleMesh(c)) << c;
  }
  std::vector<s32> drawn;
  for (const SBufferGroup& group : mesh->getGroups())
    for (const collada::SGroupMember& member : group.Members) drawn.push_back(member.Slot);
  // Which group a module lands in does not matter here, only that each slot is drawn exactly once,
  // so the order is removed before comparing.
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(drawn, (std::vector<s32>{0, 1, 2}));
}

TEST_F(ModularMesh, ADocumentConstructsIntoAModularNodeWithoutStandIns) {
  // The capture has to be in place before Load, because the messages it looks for would be written
  // while the document is constructed.
  LogCapture log;
  Load(kMerchantModules, {Merchant()});
  EXPECT_EQ(skinning::LinesWith(log, "not available in this engine build"), 0);
  EXPECT_EQ(mNodes[0]->getType(), scene::ESNT_COLLADA_MESH_VARIANT);
  EXPECT_EQ(mNodes[0]->getAutomaticCulling(), 2u);
  // The document's material draws without a skinning shader: one software
  // group of the three modules.
  CModularMesh& mesh = Mesh();
  ASSERT_EQ(mesh.getMeshBufferCount(), 1u);
  EXPECT_EQ(mesh.getGroups()[0].Members.size(), 3u);
  EXPECT_TRUE(mesh.anyBufferUsesOwnStreams());
}

}  // namespace modularMesh_test
}  // namespace orvane::test
