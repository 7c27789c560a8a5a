// The mesh scene node: which buffers registration files and in which passes,
// what a render argument draws, the prepare and release calls around a draw,
// the draw a worker asks for, the composed UID, the world box from the
// vertex data, and the operations it refuses.
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "orvane/CTaskHandler.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "support/recordingDriver.h"
#include "support/recordingRegisterer.h"
#include "tbx/core/thread.h"
#include "tbx/task/taskManager.h"

namespace orvane::scene {
namespace {

using test::CSceneRecordingDriver;
using test::SSceneRecord;

// A mesh whose buffers answer set prepare results; a pass-0 result with bit
// value 4 marks the buffer prepared when MarkPrepared is on. Every hook call
// is logged.
class CPreparingMesh : public CSimpleMesh {
 public:
  // Results are looked up by buffer index whatever the pass is, but only pass 0 can mark a buffer
  // prepared. With results 16, 5, 4 and MarkPrepared on, pass 0 over all three sets bits 1 and 2,
  // so Prepared becomes 6.
  u32 prepareBuffer(u32 pass, video::IVideoDriver*, u32 index) override {
    Calls.push_back("prepare " + std::to_string(pass) + " " + std::to_string(index));
    const u32 result = index < Results.size() ? Results[index] : 16;
    // One bit per buffer in a 32-bit mask, so index has to stay below 32.
    if (pass == 0 && (result & 4) != 0 && MarkPrepared) Prepared |= 1u << index;
    return result;
  }
  bool isBufferPrepared(u32 index) const override { return ((Prepared >> index) & 1u) != 0; }
  void releaseBuffer(video::IVideoDriver*, u32 index) override {
    Calls.push_back("release " + std::to_string(index));
  }
  void onRegisterForRendering() override { Calls.push_back("register"); }
  // Counts the requests and forwards them. The counter is mutable because this method is const.
  const core::aabbox3df& getBoundingBox() const override {
    ++BoxCalls;
    return CSimpleMesh::getBoundingBox();
  }
  const char* getName() const override { return Name.c_str(); }
  void applyTransformation(video::IVideoDriver* driver, const core::matrix4& world,
                           const core::aabbox3df& box) override {
    // Notes the calling thread before forwarding, which lets the worker test prove where the
    // transformation was applied.
    TransformedOnMainThread.push_back(tbx::IsMainThread());
    CSimpleMesh::applyTransformation(driver, world, box);
  }

  std::vector<u32> Results;
  bool MarkPrepared = true;
  u32 Prepared = 0;
  std::vector<std::string> Calls;
  mutable int BoxCalls = 0;
  std::string Name = "rock";
  std::vector<bool> TransformedOnMainThread;
};

// Notes on which thread its world box is asked for.
class CBoxThreadNode : public CMeshSceneNode {
 public:
  using CMeshSceneNode::CMeshSceneNode;
  using CMeshSceneNode::getTransformedBoundingBox;
  // Logs the thread of each request, then gives the base result. The using-declaration above keeps
  // other base overloads of this name visible, which the override would otherwise hide.
  const core::aabbox3df& getTransformedBoundingBox() override {
    BoxOnMainThread.push_back(tbx::IsMainThread());
    return CMeshSceneNode::getTransformedBoundingBox();
  }
  std::vector<bool> BoxOnMainThread;
};

// Gives each test a scene manager over a recording driver, plus three materials and three
// attribute maps with matching indices. Since buffer i of a test mesh uses material i and map i, a
// recorded pointer tells which buffer was drawn.
class MeshSceneNodeTest : public ::testing::Test {
 protected:
  MeshSceneNodeTest() : driver(new CSceneRecordingDriver), manager(new CSceneManager(nullptr, driver.get())) {
    // Makes the thread running the test the main thread, which the IsMainThread notes of the
    // helpers above are measured against.
    tbx::ThreadMgr::Get()->SetMainThread();
    driver->SceneManager = manager.get();
    for (int i = 0; i < 3; ++i) {
      materials.push_back(test::makeTestMaterial(driver.get(), ("mesh material " + std::to_string(i)).c_str()));
      maps.push_back(new video::CMaterialVertexAttributeMap(1));
    }
  }
  // The manager is declared after the driver and is released first, so the driver's link to it is
  // cleared before either goes.
  ~MeshSceneNodeTest() override { driver->SceneManager = nullptr; }

  // A mesh of one buffer per prepare result, each with its own material and
  // attribute map.
  boost::intrusive_ptr<CPreparingMesh> makeMesh(std::vector<u32> results) {
    boost::intrusive_ptr<CPreparingMesh> mesh(new CPreparingMesh);
    for (size_t i = 0; i < results.size(); ++i) {
      auto streams = video::CVertexStreams::createFromMask(1);
      // The vertex counts run 3, 4, 5 and so on, so a count alone identifies a buffer, although
      // each one has the same primitive range.
      streams->setVertexCount(3 + static_cast<u32>(i));
      mesh->addMeshBuffer(new CMeshBuffer(streams, video::CPrimitiveStream(0, 3, video::EPT_TRIANGLES)),
                          materials[i % materials.size()], maps[i % maps.size()]);
    }
    // Moved only after the loop, which still reads the size of results.
    mesh->Results = std::move(results);
    return mesh;
  }
  // The node is attached to the root, so dropping the returned pointer does not take it out of the
  // scene. Tests that add a node per case call remove() before the next one. A null mesh is
  // accepted.
  boost::intrusive_ptr<CMeshSceneNode> addNode(const IMeshPtr& mesh) {
    boost::intrusive_ptr<CMeshSceneNode> node(new CMeshSceneNode(mesh, manager->getRootSceneNode()));
    node->updateAbsoluteTransformation();
    return node;
  }
  // Returns the materials in draw order as raw pointers. They stay valid after the records are
  // cleared, because the fixture holds the materials.
  std::vector<const video::CMaterial*> drawnMaterials() const {
    std::vector<const video::CMaterial*> out;
    for (const SSceneRecord& record : driver->recordsOf(SSceneRecord::DRAW)) out.push_back(record.Material.get());
    return out;
  }
  std::vector<const video::CMaterialVertexAttributeMap*> drawnMaps() const {
    std::vector<const video::CMaterialVertexAttributeMap*> out;
    for (const SSceneRecord& record : driver->recordsOf(SSceneRecord::DRAW))
      out.push_back(record.AttributeMap.get());
    return out;
  }

  test::AssertCapture asserts;
  boost::intrusive_ptr<CSceneRecordingDriver> driver;
  CSceneManagerPtr manager;
  std::vector<video::CMaterialPtr> materials;
  std::vector<video::CMaterialVertexAttributeMapPtr> maps;
};

TEST_F(MeshSceneNodeTest, RegistersTheBuffersItsMeshPreparesWithRenderDataIndexPlusOne) {
  using SEntry = CRecordingRegisterer::SEntry;
  // Entries are listed in the order in which they must be filed, since the whole list is compared.
  struct Case {
    const char* name;
    bool receiver;
    std::vector<std::pair<u32, u32>> entries;  // render data, pass
  };
  const Case cases[] = {
      {"16, 5, 4: buffers 0 and 2", false, {{1, ESNRP_BY_MATERIAL}, {3, ESNRP_BY_MATERIAL}}},
      {"a shadow receiver: each again in the receivers' pass",
       true,
       {{1, ESNRP_BY_MATERIAL}, {1, ESNRP_SHADOW_RECEIVER}, {3, ESNRP_BY_MATERIAL}, {3, ESNRP_SHADOW_RECEIVER}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingRegisterer registerer;
    // The registerer lives only for this round, while the manager outlives it. The manager
    // therefore gets itself back as registerer at the end of the loop body.
    manager->setNodeRegisterer(&registerer);
    const auto mesh = makeMesh({16, 5, 4});
    const auto node = addNode(mesh);
    node->setCustomFlag(c.receiver);
    EXPECT_EQ(node->getCustomFlag(), c.receiver);
    // The custom flag is bit 0x4000 of the node's flags. Turning casting on afterwards must leave
    // it as it was.
    EXPECT_EQ((node->getFlags() & 0x4000) != 0, c.receiver);
    node->setShadowCaster(true);
    EXPECT_EQ(node->getCustomFlag(), c.receiver) << "casting is another switch";
    EXPECT_TRUE(node->onRegisterSceneNode(nullptr));
    std::vector<SEntry> expected;
    // Render data is the buffer index plus one, so 3 leads back to materials[2].
    for (const auto& [data, pass] : c.entries) expected.push_back({materials[data - 1].get(), data, pass});
    EXPECT_EQ(registerer.Entries, expected);
    EXPECT_EQ(mesh->BoxCalls, 1) << "the buffer answering 5 refreshes the box";
    // The mesh's own hook runs before any buffer is prepared, and each buffer is asked once, in
    // pass 0. A shadow receiver is filed twice but is not prepared twice.
    EXPECT_EQ(mesh->Calls, (std::vector<std::string>{"register", "prepare 0 0", "prepare 0 1", "prepare 0 2"}));
    node->remove();
    manager->setNodeRegisterer(manager.get());
  }
}

TEST_F(MeshSceneNodeTest, RegistersNothingWithoutMeshOrDriver) {
  CRecordingRegisterer registerer;
  manager->setNodeRegisterer(&registerer);
  // Having no mesh is not a failure: registration still returns true and files nothing.
  EXPECT_TRUE(addNode(nullptr)->onRegisterSceneNode(nullptr));
  // This manager has a root node but no driver, so its node does have a mesh and yet nothing to
  // prepare it with.
  CSceneManagerPtr bare(new CSceneManager(nullptr, nullptr));
  bare->setNodeRegisterer(&registerer);
  const auto mesh = makeMesh({16});
  boost::intrusive_ptr<CMeshSceneNode> node(new CMeshSceneNode(mesh, bare->getRootSceneNode()));
  EXPECT_TRUE(node->onRegisterSceneNode(nullptr));
  EXPECT_TRUE(registerer.Entries.empty());
  // Without a driver not even the mesh's registration hook is called.
  EXPECT_TRUE(mesh->Calls.empty());
  // The fixture's manager outlives the local registerer and must let go of it. The bare manager
  // needs no reset, as it is declared later and destroyed earlier.
  manager->setNodeRegisterer(manager.get());
}

TEST_F(MeshSceneNodeTest, RenderDataDrawsItsBufferWithItsMaterialAndMapAndOutOfRangeDrawsNothing) {
  struct Case {
    u32 renderData;
    int drawnBuffer;  // -1: nothing drawn
  };
  // Valid render data runs from 1 to the buffer count, here 3. The values 0 and 4 lie just outside
  // either end and must draw nothing.
  const Case cases[] = {{2, 1}, {1, 0}, {3, 2}, {0, -1}, {4, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.renderData);
    // The driver is shared by all rounds, so draws left from the previous case would be counted
    // again.
    driver->Records.clear();
    const auto node = addNode(makeMesh({16, 16, 16}));
    // Moves the node off the origin, so that the world transform compared below is not simply the
    // identity.
    node->setPosition(core::vector3df(1.0f, 2.0f, 3.0f));
    node->updateAbsoluteTransformation();
    node->render(renderArgumentToContext(c.renderData));
    if (c.drawnBuffer < 0) {
      EXPECT_TRUE(drawnMaterials().empty());
    } else {
      EXPECT_EQ(drawnMaterials(), (std::vector<const video::CMaterial*>{materials[c.drawnBuffer].get()}));
      EXPECT_EQ(drawnMaps(),
                (std::vector<const video::CMaterialVertexAttributeMap*>{maps[c.drawnBuffer].get()}));
      EXPECT_EQ(driver->getTransform(video::ETS_WORLD), node->getAbsoluteTransformation());
      // The query takes render data as well: 3 means buffer 2, which was built with 5 vertices.
      EXPECT_EQ(node->reservedIndexQuery(c.renderData), 3 + c.drawnBuffer) << "the buffer's vertex count";
    }
    node->remove();
  }
  // One report for each of the two values out of range, 0 and 4. The valid draws add none.
  EXPECT_EQ(asserts.count("render data"), 2);
}

TEST_F(MeshSceneNodeTest, ABufferPreparedAtRegistrationIsNeitherPreparedNorReleasedWhenDrawn) {
  struct Case {
    const char* name;
    u32 result;
    bool markPrepared;
    std::vector<std::string> renderCalls;
  };
  // Drawing asks in pass 1, and only for a buffer not yet marked prepared. A release follows when
  // that answer has bit 4, so 4 is released and 16 is not.
  const Case cases[] = {
      {"prepared at registration", 4, true, {}},
      {"asked again when drawn, released after", 4, false, {"prepare 1 0", "release 0"}},
      {"plain", 16, false, {"prepare 1 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto mesh = makeMesh({c.result});
    mesh->MarkPrepared = c.markPrepared;
    const auto node = addNode(mesh);
    node->onRegisterSceneNode(nullptr);
    // Drops the calls made by registration, so that the comparison covers rendering alone.
    mesh->Calls.clear();
    driver->Records.clear();
    node->render(renderArgumentToContext(1));
    EXPECT_EQ(mesh->Calls, c.renderCalls);
    // Whatever the prepare calls were, the buffer is drawn exactly once.
    EXPECT_EQ(drawnMaterials().size(), 1u);
    node->remove();
  }
}

TEST_F(MeshSceneNodeTest, AWorkerDrawIsRunByTheMainThreadBeforeRenderReturns) {
  const auto mesh = makeMesh({16, 16});
  boost::intrusive_ptr<CBoxThreadNode> node(new CBoxThreadNode(mesh, manager->getRootSceneNode()));
  node->setFlags(ESNF_POSITION_BY_BOX_CENTRE, true);
  node->setPosition(core::vector3df(1.0f, 2.0f, 3.0f));
  node->updateAbsoluteTransformation();
  tbx::TaskManager& queue = getRenderTaskManager();
  // The test needs a queue that holds the worker's task for the main thread. The check stands
  // before the worker is started, because returning early with an unjoined std::thread would end
  // the process.
  ASSERT_FALSE(queue.IsImmediate());
  // Written by the worker and polled by the main thread, hence atomic.
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    node->render(renderArgumentToContext(2));
    // Set only once render has come back. If render returned without waiting, the loop below could
    // stop before the draw was run, and the checks on the records would fail.
    returned = true;
  });
  // The main thread serves the queue until the worker's render has returned.
  CTaskHandler handler(&getRenderTaskManager, 1000);
  handler.bindToCurrentThread();
  // Joining at once would deadlock: the worker waits in render for a task that only this thread
  // runs.
  while (!returned) {
    handler.run();
    std::this_thread::yield();
  }
  worker.join();
  EXPECT_EQ(drawnMaterials(), (std::vector<const video::CMaterial*>{materials[1].get()}));
  EXPECT_EQ(drawnMaps(), (std::vector<const video::CMaterialVertexAttributeMap*>{maps[1].get()}));
  // The transformation and the world box (which maps the vertex buffers)
  // are the main thread's work too.
  EXPECT_EQ(mesh->TransformedOnMainThread, std::vector<bool>{true});
  // Checked separately, because the comparison below would also hold for an empty list.
  EXPECT_FALSE(node->BoxOnMainThread.empty());
  EXPECT_EQ(node->BoxOnMainThread, std::vector<bool>(node->BoxOnMainThread.size(), true));
  EXPECT_EQ(driver->getTransform(video::ETS_WORLD), node->getAbsoluteTransformation());
  EXPECT_TRUE(asserts.empty());
}

// Follows one node through its possible UIDs, and then checks composing from several threads and
// through two levels. The order of the calls matters, since a composed UID is kept from the first
// request made under a parent.
TEST_F(MeshSceneNodeTest, UidIsTheSourceElseTheMeshNameElseComposedOnceUnderTheParent) {
  const auto mesh = makeMesh({16});
  boost::intrusive_ptr<CMeshSceneNode> sourced(
      new CMeshSceneNode(mesh, "crate_01", 5, core::vector3df(0.0f, 0.0f, 0.0f), core::quaternion(),
                         core::vector3df(1.0f, 1.0f, 1.0f)));
  // The mesh is named rock, so this shows that a given source wins over the mesh name.
  EXPECT_STREQ(sourced->getUID(), "crate_01");
  EXPECT_EQ(sourced->getID(), 5);

  boost::intrusive_ptr<CMeshSceneNode> alone(new CMeshSceneNode(mesh));
  EXPECT_STREQ(alone->getUID(), "rock");

  boost::intrusive_ptr<CMeshSceneNode> other(new CMeshSceneNode(mesh, "other", 0, core::vector3df(0.0f, 0.0f, 0.0f),
                                                                core::quaternion(), core::vector3df(1, 1, 1)));
  // The node has already answered rock while it had no parent. That answer is not kept, and the
  // first request under a parent composes parent UID, underscore and mesh name.
  sourced->addChild(alone.get());
  EXPECT_STREQ(alone->getUID(), "crate_01_rock");
  alone->remove();
  // Composing afresh here would give other_rock, so the old text shows that the composed UID is
  // stored.
  other->addChild(alone.get());
  EXPECT_STREQ(alone->getUID(), "crate_01_rock") << "kept after a move";

  // Many threads asking at once get the one text.
  boost::intrusive_ptr<CMeshSceneNode> shared(new CMeshSceneNode(mesh, other.get()));
  std::vector<const char*> seen(8, nullptr);
  std::vector<std::thread> threads;
  // Each thread writes its own element and the vector is not resized meanwhile, so the results
  // need no lock.
  for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = shared->getUID(); });
  for (std::thread& thread : threads) thread.join();
  // On const char* this compares addresses, not characters: all threads must get the same stored
  // string, not equal copies.
  for (const char* uid : seen) EXPECT_EQ(uid, seen[0]);
  EXPECT_STREQ(seen[0], "other_rock");

  // Sourceless mesh nodes two deep under the root: the lower one composes
  // from the upper one's own composed UID (the root's is empty).
  const auto upperMesh = makeMesh({16});
  const auto lowerMesh = makeMesh({16});
  lowerMesh->Name = "lid";
  const auto upper = addNode(upperMesh);
  boost::intrusive_ptr<CMeshSceneNode> lower(new CMeshSceneNode(lowerMesh, upper.get()));
  // The lower node is asked first, so the upper one has to compose its UID on demand. The empty
  // root UID gives _rock, and appending the lower mesh's name gives _rock_lid.
  EXPECT_STREQ(lower->getUID(), "_rock_lid");
  EXPECT_STREQ(upper->getUID(), "_rock");
  upper->remove();
}

TEST_F(MeshSceneNodeTest, StartsAsAFrustumBoxCulledDaemHandsItselfToCullersAndRefusesCloneAndSetMesh) {
  const auto mesh = makeMesh({16});
  const auto node = addNode(mesh);
  EXPECT_EQ(node->getType(), 0x6D656164u);
  EXPECT_STREQ(AutomaticCullingNames[node->getAutomaticCulling()], "frustum_box");
  EXPECT_EQ(node->getBatchAttributeMask(), 0xFFFFFFFFu);
  EXPECT_EQ(node->getMaterial(0), materials[0]);
  EXPECT_EQ(node->getMaterialCount(), 1u);

  // A culler is handed the node itself.
  struct SConsumer : ICullingDataConsumer {
    // Keeps each part with its argument. The comparison below therefore also fails if the node is
    // handed over twice or with an argument other than 0.
    void consume(ISceneNode* part, u32 argument) override { parts.emplace_back(part, argument); }
    std::vector<std::pair<ISceneNode*, u32>> parts;
  } consumer;
  node->sendCullingData(consumer);
  EXPECT_EQ(consumer.parts, (std::vector<std::pair<ISceneNode*, u32>>{{node.get(), 0u}}));

  EXPECT_EQ(node->clone(), nullptr);
  // The refused mesh has two buffers and is a different object, so the pointer check below proves
  // that the node kept its first one.
  node->setMesh(makeMesh({16, 16}));
  EXPECT_EQ(node->getMesh(), mesh.get());
  // One report from clone and one from setMesh.
  EXPECT_EQ(asserts.count("not supported"), 2);
}

TEST_F(MeshSceneNodeTest, BoxFromTheVertexDataIsBoundedByTheStreamsBufferAndTakesTheChildren) {
  // Three positions in a buffer of exactly three.
  std::vector<f32> data = {1, 2, 3, -1, 0, 5, 4, -2, 0};
  video::SBufferDescription description;
  description.Size = static_cast<u32>(data.size() * sizeof(f32));
  description.ClientData = data.data();
  video::IBufferPtr positions;
  ASSERT_TRUE(driver->createBuffer(positions, description));
  // From (1, 2, 3) and (-1, 0, 5), taking the smallest and largest value on each axis. The third
  // point (4, -2, 0) widens this to the box below.
  const core::aabbox3df two(-1, 0, 3, 1, 2, 5);  // of the first two
  const core::aabbox3df three(-1, -2, 0, 4, 2, 5);
  struct Case {
    const char* name;
    u16 valueType;
    u32 vertexEnd;
    core::aabbox3df local;  // before the node's translation (10, 0, 0)
  };
  // The stream set counts 3 vertices in each case, so a range ending at 2 shows that the primitive
  // stream decides. An end of 40 must stop at the three positions held. Without usable positions
  // the expected box begins as the single point (-10, 0, 0), which the translation moves to the
  // origin.
  const Case cases[] = {
      {"the primitive stream's range", video::EVAVT_FLOAT, 2, two},
      {"a range past the buffer reads what the buffer holds", video::EVAVT_FLOAT, 40, three},
      {"positions that are no floats add no points", video::EVAVT_SHORT, 3,
       core::aabbox3df(core::vector3df(-10, 0, 0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto streams = video::CVertexStreams::createFromMask(1);
    streams->setStream(0, video::SVertexStream{positions, 0, c.valueType, 3, 0, 12});
    streams->setVertexCount(3);
    boost::intrusive_ptr<CSimpleMesh> mesh(new CSimpleMesh);
    mesh->addMeshBuffer(new CMeshBuffer(streams, video::CPrimitiveStream(0, c.vertexEnd, video::EPT_TRIANGLES)));
    // A decoy far from the vertices: a result taken from the mesh's stored box would not match any
    // expected one.
    mesh->setBoundingBox(core::aabbox3df(100, 100, 100, 101, 101, 101));
    const auto node = addNode(mesh);
    node->setFlags(ESNF_POSITION_BY_BOX_CENTRE, true);
    node->setPosition(core::vector3df(10, 0, 0));
    // An empty child, there to show that the node's box also takes in its children.
    CEmptySceneNodePtr holder(new CEmptySceneNode(-1, node.get()));
    // The parent goes first, because the child's absolute transformation builds on it.
    node->updateAbsoluteTransformation();
    holder->updateAbsoluteTransformation();
    // The expected box is put together by hand: the local box, shifted by the node's translation,
    // then widened by the child's corners.
    core::aabbox3df expected = c.local;
    expected.MinCorner += core::vector3df(10, 0, 0);
    expected.MaxCorner += core::vector3df(10, 0, 0);
    // Both corners of the child's own world box.
    expected.includePoint(holder->getTransformedBoundingBox().MinCorner);
    expected.includePoint(holder->getTransformedBoundingBox().MaxCorner);
    // Marks the box as out of date, so the next request has to compute it. The flag must be gone
    // afterwards.
    node->setFlags(ESNF_BOX_DIRTY, true);
    EXPECT_EQ(node->getTransformedBoundingBox(), expected);
    EXPECT_EQ(node->getFlags() & ESNF_BOX_DIRTY, 0u);
    node->remove();
  }
}

}  // namespace
}  // namespace orvane::scene
