// The batch compiler driver: draws become segments of shared batches, with
// the batch start, segment and batch end callbacks in order, full batches
// ended before the next segment, and segments the batch cannot take left
// out with a report.
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "logCapture.h"
#include "orvane/scene/CBatchCompilerDriver.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "tableRendererSupport.h"
#include "tbx/debugger/profiler.h"
#include "videoDriverTestSupport.h"

namespace orvane::scene {
namespace {

using video::CPrimitiveStream;
using video::CVertexStreamsPtr;

// What a batch held when it ended: positions and indices.
struct SEndedBatch {
  // Three floats per vertex, so vertex v starts at 3 * v. The indices are widened to 32 bits
  // whatever the batch's width, which lets the tests compare both widths against one type.
  std::vector<f32> Positions;
  std::vector<u32> Indices;
};

// A compiler that logs each callback and copies every batch that ends.
class CBatchLoggingCompiler : public IBatchCompiler {
 public:
  void compileSegment(const SSegmentCompileInfo& segment) override {
    Log.push_back("segment");
    // The stored copy outlives the draw but what its Primitives refers to does not, so later
    // checks read the count from PrimitiveCounts at the same position.
    Segments.push_back(segment);
    // The primitive stream is the draw's: it lives for the call only.
    PrimitiveCounts.push_back(segment.Primitives->getPrimitiveCount());
  }
  // The contents are copied here because the same batch buffer is emptied and refilled afterwards.
  // The log entry gives vertices and then indices, so a batch of 60 of each reads "end 60 60".
  void onEndOfBatch(SBatchBuffer& buffer, SBatchContext& context) override {
    const video::CBatchMeshBuffer& batch = *buffer.Buffer;
    Log.push_back("end " + std::to_string(batch.getVerticesUsed()) + " " + std::to_string(batch.getIndicesUsed()));
    EXPECT_EQ(context.Driver, Driver);
    SEndedBatch ended;
    const video::SVertexStreamEntry& positions = batch.getVertexStreams()->getPositionStream();
    // Positions are found through the stream's own offset and stride, so the copy stays right if
    // the batch format ever holds more than a position per vertex.
    const u8* vertices = static_cast<const u8*>(positions.Buffer->getData()) + positions.Offset;
    for (u32 v = 0; v < batch.getVerticesUsed(); ++v) {
      f32 p[3];
      std::memcpy(p, vertices + positions.Stride * v, sizeof p);
      ended.Positions.insert(ended.Positions.end(), p, p + 3);
    }
    const u8* indices = static_cast<const u8*>(batch.getIndexBuffer()->getData());
    for (u32 i = 0; i < batch.getIndicesUsed(); ++i) {
      // The width is read from the batch itself, so one logger serves 16-bit and 32-bit batches.
      // The memcpy avoids reading a byte buffer through a pointer of another type.
      if (batch.getIndexSize() == 2) {
        u16 index;
        std::memcpy(&index, indices + 2 * i, 2);
        ended.Indices.push_back(index);
      } else {
        u32 index;
        std::memcpy(&index, indices + 4 * i, 4);
        ended.Indices.push_back(index);
      }
    }
    IndexSizes.push_back(batch.getIndexSize());
    Batches.push_back(std::move(ended));
  }
  void onStartOfBatch(SBatchContext& context) override {
    Log.push_back("start");
    EXPECT_EQ(context.Driver, Driver);
  }
  void finalize() override { Log.push_back("finalize"); }
  video::IVideoDriver* getVideoDriver() override { return Driver; }

  // Not owned. It is the batch compiler driver, not the recording driver beneath it, and start()
  // points it at each new one.
  video::IVideoDriver* Driver = nullptr;
  std::vector<std::string> Log;
  std::vector<SSegmentCompileInfo> Segments;
  std::vector<u32> PrimitiveCounts;
  std::vector<SEndedBatch> Batches;
  // One entry is pushed with each ended batch: 2 or 4 bytes per index.
  std::vector<u32> IndexSizes;
};

// A solid node registered with the argument 7 whose rendering runs Draw.
class CBatchDrawingNode : public CEmptySceneNode {
 public:
  explicit CBatchDrawingNode(ISceneNode* parent) : CEmptySceneNode(-1, parent) {}
  bool onRegisterSceneNode(void* context) override {
    video::CMaterialPtr none;
    // The 7 has to come back as each segment's RenderArgument, which the scene tests check. The
    // material pointer is empty here because Draw sets the material itself.
    getSceneManager()->registerNode(this, context, none, 7, ESNRP_SOLID, nullptr, NO_LAYER_OVERRIDE);
    return true;
  }
  void render(void*) override {
    // A node without a Draw function renders nothing.
    if (Draw) Draw();
  }
  std::function<void()> Draw;
};

// Holds one recording driver, scene manager and batchable material for each test. The compiler
// driver is not made here: a test calls start() with the capacities it needs, and may call it
// again to begin with an empty batch and a refused count of zero.
class BatchCompilerDriverTest : public testing::Test {
 protected:
  BatchCompilerDriverTest()
      : driver(new video::test::CRecordingDriver()), sceneManager(new CSceneManager(nullptr, driver.get())) {
    // The shader's only vertex attribute is a position of three floats. That makes a batch vertex
    // 12 bytes, the size start() multiplies by.
    video::IShaderPtr shader = video::test::makeTableShader(
        7, "batched", {video::SShaderParameterDef("tint", video::ESPT_COLOR, video::ESPVT_FLOAT, 1, 0)},
        {video::SShaderVertexAttribute("position", video::EVA_POSITION, video::EVCT_FLOAT, 3, 0)});
    // Unlit and static: a technique of its one pass is batchable.
    shader->setFlags(shader->getFlags() | video::IShader::FLAG_UNLIT_STATIC);
    renderer = video::test::makeTableRenderer(driver.get(), "r", {{"t", {{shader, {0}}}}},
                                              {{"tint", 1, video::ESPVT_FLOAT}});
    material = video::CMaterial::allocate(renderer, "m");
  }
  ~BatchCompilerDriverTest() override {
    // The compiler driver's reference goes first, then the material's and the renderer's. The
    // scene manager and the recording driver are members, so they are released only after this
    // body has run.
    compiler = nullptr;
    material = nullptr;
    renderer = nullptr;
  }

  // A compiler driver over batches of the given counts of positions and
  // indices, with the log's callbacks.
  void start(u32 vertices, u32 indices, video::E_INDEX_TYPE indexType = video::EIT_16BIT) {
    // Only the 32-bit type takes four bytes; any other type passed here is counted as two.
    const u32 indexSize = indexType == video::EIT_32BIT ? 4 : 2;
    // The capacities are given in bytes. start(100, 300) with 16-bit indices asks for 1200 bytes
    // of vertices and 600 bytes of indices. Assigning also drops the fixture's reference to the
    // compiler driver of an earlier start().
    compiler = new CBatchCompilerDriver(vertices * 12, indices * indexSize, driver, sceneManager.get(), indexType);
    // Set before the callbacks are registered, so no callback can compare against an older driver.
    // The log's entries are kept, so a test that loops over start() clears what it checks.
    log.Driver = compiler.get();
    compiler->setStartOfBatchCallback(&log);
    compiler->setEndOfBatchCallback(&log);
    compiler->setSegmentCompileCallback(&log);
  }

  // n vertices at (base + i, 2i, 3i), in a buffer with a host copy.
  CVertexStreamsPtr makeStreams(u32 n, f32 base = 0) {
    // The base shifts x only, which tells the vertices of different draws apart: makeStreams(2,
    // 1000) gives (1000, 0, 0) and (1001, 2, 3).
    std::vector<f32> positions;
    for (u32 i = 0; i < n; ++i) positions.insert(positions.end(), {base + f32(i), 2.f * i, 3.f * i});
    video::SBufferDescription description;
    description.Size = u32(positions.size() * 4);
    description.ClientData = new u8[description.Size];
    std::memcpy(description.ClientData, positions.data(), description.Size);
    // The array from new[] is handed over to the buffer with this flag, which is why nothing here
    // deletes it.
    description.TakeOwnership = 1;
    video::IBufferPtr buffer;
    driver->createBuffer(buffer, description);
    CVertexStreamsPtr streams = video::CVertexStreams::createFromMask(1);
    streams->setupStreams(buffer, 1);
    // draw() reads this count back to size its primitive stream, so it has to match the positions
    // written above.
    streams->setVertexCount(n);
    return streams;
  }
  video::IBufferPtr makeIndexBuffer(const std::vector<u16>& indices) {
    video::SBufferDescription description;
    description.Kind = video::EBK_INDEX_DATA;
    description.Size = u32(indices.size() * 2);
    description.ClientData = new u8[description.Size];
    std::memcpy(description.ClientData, indices.data(), description.Size);
    // As in makeStreams, the buffer takes over the array, so the caller's vector may go away once
    // this returns.
    description.TakeOwnership = 1;
    video::IBufferPtr buffer;
    driver->createBuffer(buffer, description);
    return buffer;
  }
  void draw(const CVertexStreamsPtr& streams, video::E_PRIMITIVE_TYPE type = video::EPT_TRIANGLES) {
    // A draw without an index buffer over all the vertices. The batch still receives indices for
    // it: six vertices drawn as triangles add six vertices and six indices.
    compiler->drawPrimitives(streams.get(), CPrimitiveStream(0, streams->getVertexCount(), type));
  }

  // Declared first, so it is constructed before the driver and the scene manager and destroyed
  // after them.
  orvane::test::LogCapture logLines;
  boost::intrusive_ptr<video::test::CRecordingDriver> driver;
  CSceneManagerPtr sceneManager;
  video::CMaterialRendererPtr renderer;
  video::CMaterialPtr material;
  CBatchLoggingCompiler log;
  CBatchCompilerDriverPtr compiler;
};

// Two draws of six vertices share one batch: 12 vertices and 12 indices, with a single "start"
// because nothing ended the batch between them.
TEST_F(BatchCompilerDriverTest, TheFirstSegmentStartsTheBatchAndTheSecondOnlyJoinsIt) {
  start(100, 300);
  compiler->setMaterial(material);
  const CVertexStreamsPtr streams = makeStreams(6);
  draw(streams);
  draw(streams);
  EXPECT_EQ(log.Log, (std::vector<std::string>{"start", "segment", "segment"}));
  EXPECT_EQ(compiler->getBatch()->getVerticesUsed(), 12u);
  EXPECT_EQ(compiler->getBatch()->getIndicesUsed(), 12u);
}

TEST_F(BatchCompilerDriverTest, ASegmentThatDoesNotFitEndsTheFullBatchFirst) {
  // Inside a scene and outside one alike: a batch that cannot take the
  // segment is ended, never overrun.
  for (bool inScene : {true, false}) {
    SCOPED_TRACE(inScene ? "inside a scene" : "outside a scene");
    // The log belongs to the fixture and outlives each start(), so the first round's entries would
    // otherwise show up in the second.
    log.Log.clear();
    log.Batches.clear();
    start(100, 300);
    if (inScene) {
      ASSERT_TRUE(compiler->beginScene(0));
    }
    compiler->setMaterial(material);
    draw(makeStreams(60));
    // 60 + 60 = 120 vertices exceed the 100 allowed, while 120 indices would fit in 300, so it is
    // the vertex limit that ends the batch. The base of 1000 marks the second draw's vertices:
    // vertex 59 has x = 59 in the first and 1059 in the second.
    draw(makeStreams(60, 1000));
    EXPECT_EQ(log.Log, (std::vector<std::string>{"start", "segment", "end 60 60", "start", "segment"}));
    // Only the first batch has ended; the second is still open, since nothing flushes it.
    ASSERT_EQ(log.Batches.size(), 1u);
    EXPECT_EQ(log.Batches[0].Positions[3 * 59], 59.f) << "the ended batch holds the first segment";
    EXPECT_EQ(compiler->getBatch()->getVerticesUsed(), 60u) << "the emptied batch holds the second";
    EXPECT_EQ(compiler->getBatch()->getIndicesUsed(), 60u);
    if (inScene) compiler->endScene();
  }
}

// The result follows the argument, not whether there was anything to flush: true returns true even
// for an empty batch, false returns false even for a filled one. The start callback waits for the
// next draw, and isBatchStartPending() tells that it is still due.
TEST_F(BatchCompilerDriverTest, FlushingAnEmptyBatchEndsNothingButStartsAFreshBatch) {
  start(100, 300);
  EXPECT_FALSE(compiler->flushBatch(false));
  EXPECT_TRUE(compiler->flushBatch(true));
  // Nothing was drawn yet, so the flush calls neither the end nor the start callback.
  EXPECT_TRUE(log.Log.empty());
  EXPECT_TRUE(compiler->isBatchStartPending());

  compiler->setMaterial(material);
  draw(makeStreams(6));
  EXPECT_FALSE(compiler->isBatchStartPending());
  // False does nothing: the batch stays as it is.
  EXPECT_FALSE(compiler->flushBatch(false));
  EXPECT_EQ(compiler->getBatch()->getVerticesUsed(), 6u);
  EXPECT_EQ(log.Log, (std::vector<std::string>{"start", "segment"}));

  EXPECT_TRUE(compiler->flushBatch(true));
  EXPECT_EQ(compiler->getBatch()->getVerticesUsed(), 0u);
  EXPECT_EQ(compiler->getBatch()->getIndicesUsed(), 0u);
  EXPECT_TRUE(compiler->isBatchStartPending());
  draw(makeStreams(3));
  // "end 6 6" comes from the flush and the second "start" from the draw after it.
  EXPECT_EQ(log.Log, (std::vector<std::string>{"start", "segment", "end 6 6", "start", "segment"}));
}

TEST_F(BatchCompilerDriverTest, SixteenBitIndicesLimitABatchTo65535Vertices) {
  struct SCase {
    video::E_INDEX_TYPE type;
    // Whether the second draw has to end the batch that holds the first.
    bool ends;
  };
  for (const SCase& c : {SCase{video::EIT_16BIT, true}, SCase{video::EIT_32BIT, false}}) {
    SCOPED_TRACE(c.type == video::EIT_16BIT ? "16-bit" : "32-bit");
    log.Log.clear();
    // Room for 70000 vertices and 200000 indices, so the buffer sizes never end the batch here and
    // only the index width can.
    start(70000, 200000, c.type);
    compiler->setMaterial(material);
    // A strip of 65000 vertices makes 64998 triangles, so 194994 indices. The 600 of the next draw
    // bring that to 195594, still below 200000, but the vertices reach 65600, beyond what 16-bit
    // indices allow.
    draw(makeStreams(65000), video::EPT_TRIANGLE_STRIP);
    ASSERT_EQ(compiler->getBatch()->getVerticesUsed(), 65000u);
    draw(makeStreams(600));
    // The third entry is the end of the batch if there was one, and a "segment" if not. Calling
    // rfind from position 0 tests for a prefix, so the index count after it does not matter.
    const bool ended = log.Log.size() > 2 && log.Log[2].rfind("end 65000 ", 0) == 0;
    EXPECT_EQ(ended, c.ends);
    EXPECT_EQ(compiler->getBatch()->getVerticesUsed(), c.ends ? 600u : 65600u);
  }
}

TEST_F(BatchCompilerDriverTest, AStripOfTenIndicesReservesEightTriangles) {
  start(100, 300);
  compiler->setMaterial(material);
  // A strip is turned into separate triangles for the batch: ten vertices make 10 - 2 = 8
  // triangles, and 8 * 3 = 24 indices, while the vertices stay ten.
  draw(makeStreams(10), video::EPT_TRIANGLE_STRIP);
  EXPECT_EQ(compiler->getBatch()->getVerticesUsed(), 10u);
  EXPECT_EQ(compiler->getBatch()->getIndicesUsed(), 24u);
  ASSERT_EQ(log.Segments.size(), 1u);
  EXPECT_EQ(log.PrimitiveCounts[0], 8u);
}

TEST_F(BatchCompilerDriverTest, SegmentsTheBatchCannotTakeAreLeftOutAndReported) {
  struct SCase {
    const char* name;
    u32 vertices;
    video::E_PRIMITIVE_TYPE type;
    // Points and lines also raise an assertion; quads, quad strips and oversized draws are only
    // counted and logged.
    bool asserts;
  };
  const SCase cases[] = {
      {"points", 6, video::EPT_POINTS, true},
      {"lines", 6, video::EPT_LINES, true},
      {"quads", 8, video::EPT_QUADS, false},
      {"quad strip", 8, video::EPT_QUAD_STRIP, false},
      {"larger than a whole batch", 150, video::EPT_TRIANGLES, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case, so an assertion raised by one case does not count for the next.
    orvane::test::AssertCapture asserts;
    log.Log.clear();
    logLines.clear();
    start(100, 300);
    compiler->setMaterial(material);
    // A draw that fits goes first, so the checks below can tell that a refused draw leaves an open
    // batch with its nine vertices and nine indices alone.
    draw(makeStreams(9));
    draw(makeStreams(c.vertices), c.type);
    EXPECT_EQ(log.Log, (std::vector<std::string>{"start", "segment"})) << "the batch is neither ended nor grown";
    EXPECT_EQ(compiler->getBatch()->getVerticesUsed(), 9u);
    EXPECT_EQ(compiler->getBatch()->getIndicesUsed(), 9u);
    // Each case has a compiler driver of its own from start(), so the count begins at zero every
    // time.
    EXPECT_EQ(compiler->getRefusedSegmentCount(), 1u);
    EXPECT_EQ(asserts.empty(), !c.asserts);
    int reported = 0;
    // Each matching error line adds one. The total must be exactly one, so a refusal logged twice
    // fails as much as one not logged.
    for (const auto& line : logLines.lines())
      reported += line.level == ELL_ERROR && line.text.find("left out of the batches") != std::string::npos;
    EXPECT_EQ(reported, 1);
  }
}

TEST_F(BatchCompilerDriverTest, AnIndexOutsideItsDrawsVerticesLeavesTheDrawOut) {
  // The draw covers vertices 2 to 5; one index names vertex 1 or 6, which
  // would be another draw's vertex in the batch. Index data of each width,
  // into batches of either width.
  struct SCase {
    const char* name;
    video::E_INDEX_TYPE source;
    // The width of the batch's own indices, independent of the draw's: the batch converts between
    // them.
    video::E_INDEX_TYPE batch;
    u32 stray;  // 0: every index in range
  };
  const SCase cases[] = {
      {"16-bit into 16-bit, in range", video::EIT_16BIT, video::EIT_16BIT, 0},
      {"16-bit into 16-bit, above", video::EIT_16BIT, video::EIT_16BIT, 6},
      {"16-bit into 16-bit, below", video::EIT_16BIT, video::EIT_16BIT, 1},
      {"8-bit into 16-bit, above", video::EIT_8BIT, video::EIT_16BIT, 6},
      {"16-bit into 32-bit, in range", video::EIT_16BIT, video::EIT_32BIT, 0},
      {"16-bit into 32-bit, below", video::EIT_16BIT, video::EIT_32BIT, 1},
      {"32-bit into 16-bit, above", video::EIT_32BIT, video::EIT_16BIT, 6},
      {"32-bit into 32-bit, below", video::EIT_32BIT, video::EIT_32BIT, 1},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    orvane::test::AssertCapture asserts;
    logLines.clear();
    start(100, 300, c.batch);
    compiler->setMaterial(material);
    // Puts nine vertices in the batch first, so an index that escaped its draw's range would land
    // on one of another draw.
    draw(makeStreams(9));
    // The last index is the one that varies: 5 is the highest vertex of the draw, 6 lies just
    // above its range and 1 just below.
    const std::vector<u32> indices = {2, 3, 4, 3, 4, c.stray ? c.stray : 5};
    const u32 size = c.source == video::EIT_8BIT ? 1 : c.source == video::EIT_16BIT ? 2 : 4;
    std::vector<u8> bytes(indices.size() * size);
    // Copies the low bytes of each 32-bit value, so index 6 becomes the single byte 06 for 8-bit
    // data and 06 00 for 16-bit data.
    for (size_t i = 0; i < indices.size(); ++i)
      std::memcpy(&bytes[i * size], &indices[i], size);  // little endian
    video::SBufferDescription description;
    description.Kind = video::EBK_INDEX_DATA;
    description.Size = u32(bytes.size());
    // The vector keeps its bytes, as TakeOwnership is not set here. It lives to the end of the
    // round, past the draw that reads the indices.
    description.ClientData = bytes.data();
    video::IBufferPtr indexBuffer;
    driver->createBuffer(indexBuffer, description);
    const CVertexStreamsPtr streams = makeStreams(8);
    // The range runs from 2 up to but not including 6, so four of the streams' eight vertices
    // belong to the draw.
    compiler->drawPrimitives(streams.get(), CPrimitiveStream(indexBuffer, 0, u32(indices.size()), 2, 6,
                                                             c.source, video::EPT_TRIANGLES));
    if (c.stray == 0) {
      // The nine vertices already there plus the four in the range, not all eight of the streams;
      // the indices are 9 + 6 = 15.
      EXPECT_EQ(compiler->getBatch()->getVerticesUsed(), 13u);
      EXPECT_EQ(compiler->getBatch()->getIndicesUsed(), 15u);
      EXPECT_EQ(compiler->getRefusedSegmentCount(), 0u);
      continue;
    }
    EXPECT_EQ(compiler->getBatch()->getVerticesUsed(), 9u) << "the batch is not grown";
    EXPECT_EQ(compiler->getBatch()->getIndicesUsed(), 9u);
    EXPECT_EQ(compiler->getRefusedSegmentCount(), 1u);
    int reported = 0;
    for (const auto& line : logLines.lines())
      reported += line.level == ELL_ERROR && line.text.find("left out of the batches") != std::string::npos;
    EXPECT_EQ(reported, 1);
    // The next draw goes on where the first one ended.
    draw(makeStreams(3));
    // 9 + 3 = 12, so the refused draw left no gap in the vertices.
    EXPECT_EQ(compiler->getBatch()->getVerticesUsed(), 12u);
    compiler = nullptr;
  }
}

// Mesh nodes, each with a mesh buffer of its own: vertices in a buffer with
// a host copy, indices in a 16-bit index buffer.
struct SBatchMeshNode {
  // Node and MeshBuffer are what the scene draws. Positions and Indices repeat the same data on
  // the test's side, with indices counted from the mesh's own first vertex, to build the expected
  // batches from.
  boost::intrusive_ptr<CBatchDrawingNode> Node;
  CMeshBufferPtr MeshBuffer;
  std::vector<f32> Positions;
  std::vector<u16> Indices;
};

// Draws through scene nodes instead of calling the compiler driver directly, so the segments carry
// a node and the scene manager decides the order. A test calls start() before compileScene(),
// because the nodes draw through the current compiler driver.
class BatchCompilerDriverScene : public BatchCompilerDriverTest {
 protected:
  // Node n has 3 + n % 7 triangles over 4 + n % 5 vertices at x = 1000 n.
  void addMeshNodes(u32 count) {
    for (u32 n = 0; n < count; ++n) {
      SBatchMeshNode mesh;
      mesh.Node = new CBatchDrawingNode(sceneManager->getRootSceneNode());
      mesh.Node->setName(("mesh" + std::to_string(n)).c_str());
      // The sizes vary so that batches do not fill evenly: node 0 has 4 vertices and 3 triangles,
      // node 1 has 5 and 4, node 5 has 4 and 8. The two cycles of 5 and 7 repeat together only
      // after 35 nodes.
      const u32 vertices = 4 + n % 5;
      const u32 triangles = 3 + n % 7;
      const CVertexStreamsPtr streams = makeStreams(vertices, 1000.f * n);
      for (u32 v = 0; v < vertices; ++v) mesh.Positions.insert(mesh.Positions.end(), {1000.f * n + v, 2.f * v, 3.f * v});
      // The remainder keeps each index below the vertex count, so no draw is refused for a stray
      // index. Node 1 with its 5 vertices begins with 1, 3, 0.
      for (u32 i = 0; i < triangles * 3; ++i) mesh.Indices.push_back(u16((i * 7 + n) % vertices));
      mesh.MeshBuffer = new CMeshBuffer(
          streams, CPrimitiveStream(makeIndexBuffer(mesh.Indices), 0, triangles * 3, 0, vertices, video::EIT_16BIT,
                                    video::EPT_TRIANGLES));
      // A plain pointer is enough: the entry in meshes holds the reference, and moving the entry
      // into the vector does not move the mesh buffer itself.
      CMeshBuffer* buffer = mesh.MeshBuffer.get();
      // The compiler driver and the material are looked up when the node renders, not when it is
      // added. A test may therefore call start() again after adding nodes, and they draw into the
      // new batches.
      mesh.Node->Draw = [this, buffer] {
        compiler->setTransform(video::ETS_WORLD, core::matrix4());
        compiler->setMaterial(material);
        compiler->drawMeshBuffer(buffer);
      };
      meshes.push_back(std::move(mesh));
    }
  }
  void compileScene() { sceneManager->compile(SSceneNodeArray{nullptr}, &log); }

  std::vector<SBatchMeshNode> meshes;
};

TEST_F(BatchCompilerDriverScene, SegmentsCarryTheirNodeStreamsAndMeshBuffer) {
  // Far more room than the 4 + 5 + 6 = 15 vertices of the three meshes, so all of them go into one
  // batch.
  start(1000, 3000);
  addMeshNodes(3);
  compileScene();
  ASSERT_EQ(log.Segments.size(), 3u);
  for (const SSegmentCompileInfo& segment : log.Segments) {
    // Meshes are looked up by node, because the order of the segments is the scene's and need not
    // be the order of adding.
    const auto mesh = std::find_if(meshes.begin(), meshes.end(),
                                   [&](const SBatchMeshNode& m) { return m.Node.get() == segment.Node; });
    ASSERT_NE(mesh, meshes.end());
    EXPECT_EQ(segment.RenderArgument, 7u);
    EXPECT_EQ(segment.VertexStreams, mesh->MeshBuffer->getVertexStreams());
    EXPECT_EQ(segment.Source.get(), mesh->MeshBuffer.get()) << "a mesh buffer's draw has the buffer as source";
    EXPECT_EQ(segment.InstanceCount, 1u);
    EXPECT_EQ(segment.SplitIndex, 0u);
  }
  EXPECT_EQ(log.Log.front(), "start");
  // The compile ends the last batch while the scene is open, then finalizes.
  EXPECT_EQ(log.Log.back(), "finalize");
  // The entry before the last one begins with "end ", whatever its counts are.
  EXPECT_EQ(log.Log[log.Log.size() - 2].rfind("end ", 0), 0u);
}

// The "[Orvane] draw" events of the scene category, with their details.
class CBatchDrawEventRecorder {
 public:
  CBatchDrawEventRecorder() : mCategory(tbx::debugger::Profiler::GetInstance().FindCategory("orvane/Scene")) {
    // Without the category nothing is registered, and active() tells the test so; the destructor
    // then has nothing to undo.
    if (!mCategory) return;
    mWasEnabled = mCategory->IsEnabled();
    mCategory->SetEnabled(true);
    tbx::debugger::Profiler::GetInstance().SetCallbacks(
        [](const tbx::debugger::ProfilerEvent& event, int, void* user) {
          // Events with other labels are passed over. The text is compared, not the pointer.
          if (std::string(event.label) != "[Orvane] draw") return;
          static_cast<CBatchDrawEventRecorder*>(user)->Details.push_back(event.description ? event.description : "");
        },
        nullptr, this);
  }
  ~CBatchDrawEventRecorder() {
    if (!mCategory) return;
    // The callbacks hold a pointer to this recorder, so they have to be gone before it is.
    tbx::debugger::Profiler::GetInstance().SetCallbacks(nullptr, nullptr, nullptr);
    mCategory->SetEnabled(mWasEnabled);
  }
  CBatchDrawEventRecorder(const CBatchDrawEventRecorder&) = delete;
  CBatchDrawEventRecorder& operator=(const CBatchDrawEventRecorder&) = delete;

  bool active() const { return mCategory != nullptr; }
  std::vector<std::string> Details;

 private:
  tbx::debugger::ProfilerCategory* mCategory;
  // The category's state before the recorder, put back by the destructor.
  bool mWasEnabled = false;
};

TEST_F(BatchCompilerDriverScene, EachSegmentRecordsADrawEventNamingItsNode) {
  CBatchDrawEventRecorder events;
  // Without this check a missing category would look like draws that recorded no events.
  ASSERT_TRUE(events.active());
  start(1000, 3000);
  addMeshNodes(3);
  compileScene();
  ASSERT_EQ(log.Segments.size(), 3u);
  ASSERT_EQ(events.Details.size(), 3u);
  // Events and segments are compared at the same position, so the order has to agree as well as
  // the names.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(events.Details[i], log.Segments[i].Node->getName());
}

TEST_F(BatchCompilerDriverScene, TwoHundredMeshNodesAreAppendedInOrderWithRebasedIndices) {
  for (video::E_INDEX_TYPE type : {video::EIT_16BIT, video::EIT_32BIT}) {
    SCOPED_TRACE(type == video::EIT_16BIT ? "16-bit" : "32-bit");
    meshes.clear();
    // Clears every list at once, and Driver too, which start() sets again below.
    log = CBatchLoggingCompiler();
    compiler = nullptr;
    // A new scene manager, so that the second round does not also compile the 200 nodes of the
    // first. The compiler driver was built with a plain pointer to the old one, so its reference
    // is dropped first.
    sceneManager = new CSceneManager(nullptr, driver.get());
    // Room for a few dozen meshes per batch.
    start(200, 600, type);
    addMeshNodes(200);
    compileScene();
    ASSERT_EQ(log.Segments.size(), 200u);
    // The 200 meshes average six vertices, 1200 in all, which needs at least six batches of 200.
    // More than three is enough to show that batches really ended and began again.
    ASSERT_GT(log.Batches.size(), 3u);
    for (u32 size : log.IndexSizes) EXPECT_EQ(size, type == video::EIT_16BIT ? 2u : 4u);

    // The segments, in the order they were appended, fill the batches one
    // after the other.
    size_t segment = 0;
    for (const SEndedBatch& batch : log.Batches) {
      SEndedBatch expected;
      while (segment < log.Segments.size()) {
        const auto mesh = std::find_if(meshes.begin(), meshes.end(), [&](const SBatchMeshNode& m) {
          return m.MeshBuffer.get() == log.Segments[segment].Source.get();
        });
        ASSERT_NE(mesh, meshes.end());
        // Sizes are in floats. The mesh that would exceed what this batch holds belongs to the
        // next one. Every mesh has at least four vertices, so a batch matched exactly also stops
        // here, and the segment is tried again with the next batch.
        if (expected.Positions.size() + mesh->Positions.size() > batch.Positions.size()) break;
        // The number of vertices before this mesh in the same batch, starting at zero in each.
        // After ten vertices, a mesh's index 2 has to appear as 12.
        const u32 base = u32(expected.Positions.size() / 3);
        expected.Positions.insert(expected.Positions.end(), mesh->Positions.begin(), mesh->Positions.end());
        for (u16 index : mesh->Indices) expected.Indices.push_back(base + index);
        ++segment;
      }
      // Compared exactly, which works because the positions are whole numbers small enough for a
      // float to hold without rounding.
      EXPECT_EQ(batch.Positions, expected.Positions);
      EXPECT_EQ(batch.Indices, expected.Indices);
    }
    EXPECT_EQ(segment, 200u) << "every segment is in one batch";
    compiler = nullptr;
  }
}

TEST_F(BatchCompilerDriverScene, ASegmentLargerThanAWholeBatchIsReportedWithItsNode) {
  start(5, 300);
  addMeshNodes(2);  // 4 and 5 vertices
  meshes[1].Node->setName("rock");
  // The capacity is now four vertices. The first mesh fills it exactly and is taken, so a draw as
  // large as the batch still fits; "rock" with five is refused. Their 9 and 12 indices are far
  // below the limit of 300.
  start(4, 300);
  compileScene();
  EXPECT_EQ(log.Segments.size(), 1u);
  EXPECT_EQ(compiler->getRefusedSegmentCount(), 1u);
  EXPECT_EQ(logLines.count("batch compiler: a draw of node \"rock\" is left out of the batches: it is larger than "
                           "a whole batch.",
                           ELL_ERROR),
            1);
}

TEST_F(BatchCompilerDriverScene, ADrawWhoseMaterialCannotBeBatchedIsReportedWithItsNodeAndTheOthersGoOn) {
  // A lit shader: its technique is not batchable, so the driver has no
  // batching object for the draw.
  video::IShaderPtr lit = video::test::makeTableShader(
      8, "lit", {},
      {video::SShaderVertexAttribute("position", video::EVA_POSITION, video::EVCT_FLOAT, 3, 0)});
  // The flag that the fixture sets on its own shader is cleared here, which is what makes this
  // material's technique unbatchable.
  lit->setFlags(lit->getFlags() & ~video::IShader::FLAG_UNLIT_STATIC);
  const video::CMaterialRendererPtr litRenderer =
      video::test::makeTableRenderer(driver.get(), "lit r", {{"t", {{lit}}}});
  const video::CMaterialPtr unbatchable = video::CMaterial::allocate(litRenderer, "lamp glass");

  orvane::test::AssertCapture asserts;
  start(1000, 3000);
  addMeshNodes(3);
  meshes[1].Node->setName("lamp");
  CMeshBuffer* buffer = meshes[1].MeshBuffer.get();
  // Replaces the function addMeshNodes gave this node. The material is captured by value, so the
  // node keeps a reference to it.
  meshes[1].Node->Draw = [this, buffer, unbatchable] {
    compiler->setTransform(video::ETS_WORLD, core::matrix4());
    compiler->setMaterial(unbatchable);
    compiler->drawMeshBuffer(buffer);
  };
  compileScene();

  EXPECT_TRUE(asserts.empty())
      << "a draw the batches cannot take is an error to report, not a broken precondition";
  EXPECT_EQ(compiler->getRefusedSegmentCount(), 1u);
  EXPECT_EQ(logLines.count(
                "batch compiler: a draw of node \"lamp\" is left out of the batches: its material cannot "
                "be batched.",
                ELL_ERROR),
            1);
  // The scene's draw order is its own: the other two nodes, in either.
  ASSERT_EQ(log.Segments.size(), 2u) << "the other nodes are batched";
  // A set, so the check does not depend on which of the two nodes was drawn first.
  std::set<const ISceneNode*> batched = {log.Segments[0].Node, log.Segments[1].Node};
  EXPECT_EQ(batched, (std::set<const ISceneNode*>{meshes[0].Node.get(), meshes[2].Node.get()}));
}

// A batch buffer zeroed on demand holds, wherever an append reaches, what a
// buffer zeroed whole would: zeros where nothing was written yet, and what an
// earlier batch wrote once the buffer is used again.
TEST(BatchMeshBufferTest, ABufferZeroedOnDemandReadsLikeOneZeroedWhole) {
  boost::intrusive_ptr<video::test::CRecordingDriver> driver = new video::test::CRecordingDriver();
  const video::CBatchMeshBufferPtr batch = new video::CBatchMeshBuffer(
      120, 60, driver.get(), 4, 0xFFFFFFFFu, video::EIT_16BIT, video::EBatchHostFill::OnDemand);
  // Twelve bytes per vertex, so the 120 bytes hold ten vertices, and the 60 bytes hold thirty
  // 16-bit indices.
  batch->setFormat(12, {1});
  u8* vertices = static_cast<u8*>(batch->getVertexBuffer()->getData());
  u8* indices = static_cast<u8*>(batch->getIndexBuffer()->getData());
  // Both pointers are taken once and used to the end, so the checks also rely on the buffers
  // staying where they are.
  ASSERT_TRUE(vertices && indices);
  // Whatever the heap left there.
  std::memset(vertices, 0xAB, 120);
  std::memset(indices, 0xAB, 60);

  // Two vertices and three indices: 24 and 6 bytes.
  batch->prepareAppend(2, 3);
  EXPECT_EQ(std::vector<u8>(vertices, vertices + 24), std::vector<u8>(24, 0));
  EXPECT_EQ(vertices[24], 0xAB) << "past the append nothing is touched";
  EXPECT_EQ(std::vector<u8>(indices, indices + 6), std::vector<u8>(6, 0));
  EXPECT_EQ(indices[6], 0xAB);

  // Written, ended, and reached again by the next batch: kept.
  std::memset(vertices, 7, 24);
  batch->growVertices(0, 2);
  batch->reset();
  // Three vertices reach 36 bytes. The first 24 were already cleared by the earlier append, and
  // reset() does not forget that, so only bytes 24 to 35 are cleared now and the sevens stay.
  batch->prepareAppend(3, 3);
  EXPECT_EQ(std::vector<u8>(vertices, vertices + 24), std::vector<u8>(24, 7));
  EXPECT_EQ(std::vector<u8>(vertices + 24, vertices + 36), std::vector<u8>(12, 0));

  // Past the capacity only the buffer is zeroed.
  batch->prepareAppend(1000, 1000);
  EXPECT_EQ(std::vector<u8>(vertices + 36, vertices + 120), std::vector<u8>(84, 0));
  EXPECT_EQ(std::vector<u8>(indices, indices + 60), std::vector<u8>(60, 0));
}

}  // namespace
}  // namespace orvane::scene
