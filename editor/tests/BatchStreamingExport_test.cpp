// The level manager's part of the batch-streaming export on the null driver:
// the grid laid over the batched nodes' boxes, the boxes that count and the
// ones named as invalid, and the refusals that leave no archive.
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LevelManager/LevelManager.h"
#include "LogManager/LogManager.h"
#include "buildPaths.h"
#include "colladaTestSupport.h"
#include "orvane/engineStartCounting.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/video/CMaterial.h"
#include "platform/registry.h"
#include "tableRendererSupport.h"
#include "tbx/core/thread.h"
#include "testSupport.h"
#include "videoDriverTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Ties the engine's running time to a lifetime, so a member's place in the fixture decides what is
// built after the start and torn down before the stop.
struct SBatchExportEngineOn {
  SBatchExportEngineOn() { orvane::startEngine(); }
  ~SBatchExportEngineOn() { orvane::stopEngine(); }
};

class BatchStreamingExport : public testing::Test {
 protected:
  // The members are already built when this body runs, so it can use mDriver. The log's console
  // output goes off first; the tests read the entries through Logged instead.
  BatchStreamingExport() {
    mLog.EnableConsole(false);
    const orvane::video::SShaderVertexAttribute position("position", orvane::video::EVA_POSITION,
                                                         orvane::video::EVCT_FLOAT, 3, 0);
    orvane::video::IShaderPtr shader = orvane::video::test::makeTableShader(7, "batched", {}, {position});
    // Unlit and static: its technique batches.
    shader->setFlags(shader->getFlags() | orvane::video::IShader::FLAG_UNLIT_STATIC);
    mRenderer = orvane::video::test::makeTableRenderer(mDriver.get(), "stone renderer", {{"t", {{shader}}}});
    mMaterial = orvane::video::CMaterial::allocate(mRenderer, "stone");
  }
  // Runs while mDriver and the engine are still alive. Reverse member order alone would drop the
  // fixture's material and renderer before the scene; here the nodes and the scene go first, then
  // the material, then its renderer.
  ~BatchStreamingExport() override {
    mNodes.clear();
    mScene = nullptr;
    mMaterial = nullptr;
    mRenderer = nullptr;
  }

  // A mesh node under parent drawing one triangle at x, whose mesh reports
  // the box given.
  orvane::scene::ISceneNode* MeshNode(orvane::scene::ISceneNode* parent, const char* name,
                                      const orvane::core::aabbox3df& box, float x = 0) {
    // At x = -6000 the corners are (-6000, 0, 0), (-5999, 0, 0) and (-6000, 1, 0): nine floats,
    // three to a vertex, as the shader's position attribute reads them.
    const float vertices[9] = {x, 0, 0, x + 1, 0, 0, x, 1, 0};
    orvane::video::SBufferDescription description;
    description.Size = sizeof vertices;
    // A heap copy, because TakeOwnership below hands the array on with the description; the local
    // vertices end with this call, and nothing here deletes the copy.
    description.ClientData = new orvane::u8[sizeof vertices];
    std::memcpy(description.ClientData, vertices, sizeof vertices);
    description.TakeOwnership = 1;
    orvane::video::IBufferPtr buffer;
    mDriver->createBuffer(buffer, description);
    const orvane::video::CVertexStreamsPtr streams = orvane::video::CVertexStreams::createFromMask(1);
    streams->setupStreams(buffer, 1);
    streams->setVertexCount(3);
    const orvane::scene::CMeshBufferPtr meshBuffer(new orvane::scene::CMeshBuffer(
        streams, orvane::video::CPrimitiveStream(0, 3, orvane::video::EPT_TRIANGLES)));
    const orvane::scene::CSimpleMeshPtr mesh(new orvane::scene::CSimpleMesh(0));
    mesh->addMeshBuffer(meshBuffer, mMaterial, nullptr);
    // Set by hand and not computed from the triangle, so a test can give finite geometry a box
    // with a NaN corner or one of any size.
    mesh->setBoundingBox(box);
    orvane::scene::ISceneNodePtr node(new orvane::scene::CMeshSceneNode(mesh, parent));
    node->setName(name);
    // This reference keeps the returned raw pointer valid after the node leaves the scene. Tests
    // also index mNodes by order of creation: 0 is "west", 1 is "east".
    mNodes.push_back(node);
    return node.get();
  }
  // Z always runs from 0 to 10, far less than the 5000 unit cells, so the tests vary the grid in X
  // and Y alone.
  static orvane::core::aabbox3df Box(float x0, float y0, float x1, float y1) {
    return orvane::core::aabbox3df(orvane::core::vector3df(x0, y0, 0), orvane::core::vector3df(x1, y1, 10));
  }
  // The kind must match exactly, the text may be any part of the entry. Entries stay until Clear,
  // so tests with several rows clear the log before each one.
  bool Logged(int kind, const std::string& text) const {
    for (const SLogEntry* entry : mLog.GetEntries())
      if (entry->m_kind == kind && entry->m_text.utf8_string().find(text) != std::string::npos) return true;
    return false;
  }

  // The order of these members matters: they are built downwards and destroyed upwards. The engine
  // starts before the driver and scene exist and stops after they are released, and the log
  // outlives them.
  lanthorn::test::ScopedTempDir mDir{"lanthorn-batch-streaming"};
  CLogManager mLog;
  SBatchExportEngineOn mEngine;
  boost::intrusive_ptr<orvane::video::test::CRecordingDriver> mDriver{
      new orvane::video::test::CRecordingDriver(true)};
  orvane::scene::CSceneManagerPtr mScene{new orvane::scene::CSceneManager(nullptr, mDriver.get())};
  orvane::video::CMaterialRendererPtr mRenderer;
  orvane::video::CMaterialPtr mMaterial;
  std::vector<orvane::scene::ISceneNodePtr> mNodes;
};

TEST_F(BatchStreamingExport, BoxesSpanning12000By3000GiveAGridOfThreeByOneCells) {
  orvane::test::RunIsolated([this] {
    ASSERT_EQ(platform::registry::SetString("Software\\Hollenby\\Lanthorn\\ColladaConverter", "Path",
                                            LANTHORN_CONVERTER_STAND_IN),
              platform::registry::Status::kOk);
    // A temporary folder of the test's own, empty at the start, so the last check can tell whether
    // the export left anything behind.
    const std::string temp = (mDir.path() / "temp").string();
    fs::create_directories(temp);
    lanthorn::test::ScopedEnv tempVariable("TMPDIR", temp.c_str());
    // The export draws on the main thread, as the editor does.
    tbx::ThreadMgr::Get()->SetMainThread();
    orvane::scene::ISceneNode* root = mScene->getRootSceneNode();
    MeshNode(root, "west", Box(-6000, -1000, -5000, 0), -6000);
    MeshNode(root, "east", Box(5000, 1000, 6000, 2000), 5000);
    root->refreshAbsoluteTransformation(true, true);

    CLevelManager level;
    const fs::path archive = mDir.path() / "city.zip";
    // Together the boxes run from -6000 to 6000 in X and from -1000 to 2000 in Y. With 5000 unit
    // cells that is 12000 / 5000 = 2.4, so three cells, and 3000 / 5000 = 0.6, so one; the height
    // of 10 takes one more.
    ASSERT_TRUE(level.CompileStreamedBatches(mDriver.get(), mScene.get(), {mNodes[0], mNodes[1]},
                                             archive.string(), 5000.0f));
    EXPECT_EQ(level.GetLastBatchGrid(), (std::array<orvane::u32, 3>{3, 1, 1}));
    EXPECT_TRUE(fs::is_regular_file(archive));
    EXPECT_TRUE(fs::is_empty(temp)) << "the materials' files are gone";
  });
}

TEST_F(BatchStreamingExport, OnlyFiniteBoxesOfVisibleMeshNodesCount) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct SRow {
    const char* name;
    orvane::core::aabbox3df box;
    // hidden is the node's state and visibleOnly the argument of AddNodeBounds; counted is both
    // the expected result and whether the box reaches the total.
    bool hidden;
    bool visibleOnly;
    bool counted;
  };
  // One NaN coordinate is enough to drop a box. The last two rows differ in visibleOnly alone: the
  // same hidden node is skipped when it is true and counted when it is false.
  const SRow rows[] = {
      {"finite", Box(0, 0, 10, 20), false, true, true},
      {"not a number", Box(0, nan, 10, 20), false, true, false},
      {"hidden", Box(0, 0, 10, 20), true, true, false},
      {"hidden, every node", Box(0, 0, 10, 20), true, false, true},
  };
  for (const SRow& row : rows) {
    SCOPED_TRACE(row.name);
    mLog.Clear();
    // The holder has no mesh, so a box can come only from the child below it, which shows that the
    // call descends from the node it is given.
    orvane::scene::ISceneNodePtr holder(new orvane::scene::CEmptySceneNode(-1, mScene->getRootSceneNode()));
    holder->setName("holder");
    orvane::scene::ISceneNode* node = MeshNode(holder.get(), "mesh", row.box);
    if (row.hidden) node->setVisible(false);
    mScene->getRootSceneNode()->refreshAbsoluteTransformation(true, true);

    orvane::core::aabbox3df total;
    EXPECT_EQ(CLevelManager::AddNodeBounds(holder.get(), total, row.visibleOnly), row.counted);
    if (row.counted) {
      // Neither node is given a transformation, so the total must equal the mesh's box exactly.
      EXPECT_EQ(total.MinCorner, row.box.MinCorner);
      EXPECT_EQ(total.MaxCorner, row.box.MaxCorner);
    } else {
      EXPECT_TRUE(total.isEmpty());
      // The warning names the node passed in, by its path from the root, not the mesh below it. A
      // hidden node gives the same text as a NaN box.
      EXPECT_TRUE(Logged(SLogEntry::KIND_WARNING, "Invalid BBox counted at node Scene Manager Root.holder"))
          << row.name;
    }
    // Takes this row's nodes out of the shared scene before the next row adds its own under the
    // same names.
    holder->remove();
  }
}

TEST_F(BatchStreamingExport, NodesWithoutAValidBoxOrSpreadTooFarWriteNoArchive) {
  struct SRow {
    const char* name;
    orvane::core::aabbox3df west;
    orvane::core::aabbox3df east;
    const char* error;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The first pair spans 2e9 units in X and Y, which at 5000 a cell is 400000 by 400000 cells. In
  // the second, west has its NaN in the minimum corner and east in the maximum, so neither box is
  // left to build a grid from.
  const SRow rows[] = {
      {"a billion units apart", Box(-1e9f, -1e9f, 0, 0), Box(0, 0, 1e9f, 1e9f), "a grid of more than"},
      {"no valid box", Box(nan, 0, 0, 0), Box(0, 0, nan, 0), "no batched node has a valid box"},
  };
  for (const SRow& row : rows) {
    SCOPED_TRACE(row.name);
    mLog.Clear();
    // Without this, mNodes[0] and mNodes[1] below would still be the first row's nodes.
    mNodes.clear();
    MeshNode(mScene->getRootSceneNode(), "west", row.west);
    MeshNode(mScene->getRootSceneNode(), "east", row.east);
    mScene->getRootSceneNode()->refreshAbsoluteTransformation(true, true);
    CLevelManager level;
    const fs::path archive = mDir.path() / "city.zip";
    EXPECT_FALSE(level.CompileStreamedBatches(mDriver.get(), mScene.get(), {mNodes[0], mNodes[1]},
                                              archive.string(), 5000.0f));
    EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, row.error));
    EXPECT_FALSE(fs::exists(archive));
    // Detaches the nodes from the scene while mNodes still holds them, so the loop's references
    // stay valid.
    for (const auto& node : mNodes) node->remove();
  }
}

}  // namespace
