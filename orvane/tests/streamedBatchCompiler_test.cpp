// The streamed batch-mesh compiler over a compiled scene: new batch materials
// with renderers of their own, LOD groups by node, empty LOD levels in the
// null batch, the package's entries read back, and the refusals that leave
// no archive. Each test runs in a process of its own: the converter's path
// is kept process-wide once found.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batchMeshTestSupport.h"
#include "buildPaths.h"
#include "colladaTestSupport.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CLodMeshSceneNode.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/SStreamedBatchMeshWithLodCompiler.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "platform/registry.h"
#include "tableRendererSupport.h"
#include "videoDriverTestSupport.h"

namespace orvane::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<u8>;
using scene::SStreamedBatchMeshWithLodCompiler;

// One draw: n vertices at (x + i, i, 0) and triangles (0, i, i + 1).
struct SDraw {
  video::CMaterialPtr Material;
  u32 Vertices = 0;
  f32 X = 0;
  u32 Level = 0;
  scene::CMeshBufferPtr Buffer;
  // The solid list draws higher layers first: each draw is registered under
  // a layer of its own so that the draws arrive in the order they were made.
  s32 Order = 0;
};

// A node that registers each of its draws once and draws them through the
// scene manager's current driver; the render argument carries the draw's
// level in its top byte, as a LOD node's does.
template <class TBase>
class CDrawsNode : public TBase {
 public:
  using TBase::TBase;
  bool onRegisterSceneNode(void* context) override { return onRegisterThroughDelegate(context); }
  bool onRegisterThroughDelegate(void* context) override {
    const s32 layer = this->getRenderingLayer();
    for (u32 i = 0; i < Draws.size(); ++i) {
      video::CMaterialPtr none;
      this->setRenderingLayer(Draws[i].Order, false);
      this->getSceneManager()->registerNode(this, context, none, (Draws[i].Level << 24) | (i + 1),
                                            scene::ESNRP_SOLID, nullptr, scene::NO_LAYER_OVERRIDE);
    }
    this->setRenderingLayer(layer, false);
    return true;
  }
  void render(void*) override {
    u32 argument = 0;
    this->getSceneManager()->getCurrentRenderedNode(&argument);
    const u32 index = (argument & 0xFFFFFF) - 1;
    if (index >= Draws.size()) return;
    video::IVideoDriver* driver = this->getSceneManager()->getCurrentDriver();
    driver->setTransform(video::ETS_WORLD, core::matrix4());
    driver->setMaterial(Draws[index].Material);
    driver->drawMeshBuffer(Draws[index].Buffer.get());
  }
  void renderThroughDelegate(void* context) override { render(context); }
  std::vector<SDraw> Draws;
};

using CPlainDrawsNode = CDrawsNode<scene::CEmptySceneNode>;
using CLodDrawsNode = CDrawsNode<scene::CLodMeshSceneNode>;

u32 readU32(const Bytes& bytes, size_t offset) {
  u32 v = 0;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

// The archive read by Python's zipfile in one run: the listing ("name
// method size" per entry in archive order, then the result of testzip) and
// every entry's bytes, extracted into a folder beside the archive.
struct SZipContents {
  std::string Listing;
  std::map<std::string, Bytes> Entries;
  const Bytes& operator[](const std::string& name) const {
    static const Bytes none;
    const auto found = Entries.find(name);
    return found == Entries.end() ? none : found->second;
  }
};

SZipContents readZip(const fs::path& archive) {
  const fs::path folder = archive.parent_path() / "extracted";
  fs::remove_all(folder);
  const std::string command =
      "python3 -c \"import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "for i in z.infolist(): print(i.filename, i.compress_type, i.file_size)\n"
      "print('ok' if z.testzip() is None else 'bad')\n"
      "z.extractall(sys.argv[2])\" '" +
      archive.string() + "' '" + folder.string() + "'";
  SZipContents contents;
  {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    char buffer[256];
    while (pipe && fgets(buffer, sizeof(buffer), pipe.get())) contents.Listing += buffer;
  }
  if (fs::is_directory(folder))
    for (const auto& entry : fs::directory_iterator(folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      contents.Entries[entry.path().filename().string()] =
          Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  fs::remove_all(folder);
  return contents;
}

class StreamedBatchCompilerTest : public ColladaTest {
 protected:
  void SetUp() override {
    ColladaTest::SetUp();
    fs::create_directories(mTemp);
    mDriver = new video::test::CRecordingDriver(true);
    mScene = new scene::CSceneManager(nullptr, mDriver.get());
    const video::SShaderVertexAttribute position("position", video::EVA_POSITION, video::EVCT_FLOAT, 3, 0);
    video::IShaderPtr shader = video::test::makeTableShader(
        7, "batched", {video::SShaderParameterDef("tint", video::ESPT_COLOR, video::ESPVT_FLOAT, 1, 0)},
        {position});
    video::IShaderPtr glassShader = video::test::makeTableShader(
        8, "glass", {video::SShaderParameterDef("tint", video::ESPT_COLOR, video::ESPVT_FLOAT, 1, 0)},
        {position});
    // Unlit and static: their techniques batch.
    shader->setFlags(shader->getFlags() | video::IShader::FLAG_UNLIT_STATIC);
    glassShader->setFlags(glassShader->getFlags() | video::IShader::FLAG_UNLIT_STATIC);
    video::SRenderState blended;
    blended.BlendEnable = 1;
    mOpaque = video::test::makeTableRenderer(mDriver.get(), "stone renderer", {{"t", {{shader, {0}}}}},
                                             {{"tint", 1, video::ESPVT_FLOAT}});
    mBlended = video::test::makeTableRenderer(mDriver.get(), "glass renderer",
                                              {{"t", {{glassShader, {0}, blended}}}},
                                              {{"tint", 1, video::ESPVT_FLOAT}});
    mStone = video::CMaterial::allocate(mOpaque, "stone");
    mGlass = video::CMaterial::allocate(mBlended, "glass");
  }
  void TearDown() override {
    mNodes.clear();
    mStone = mGlass = nullptr;
    mOpaque = mBlended = nullptr;
    mScene = nullptr;
    ColladaTest::TearDown();
  }

  void UseStandIn() {
    ASSERT_EQ(platform::registry::SetString("Software\\Hollenby\\Lanthorn\\ColladaConverter", "Path",
                                            LANTHORN_CONVERTER_STAND_IN),
              platform::registry::Status::kOk);
  }

  SDraw draw(const video::CMaterialPtr& material, u32 vertices, f32 x, u32 level = 0) {
    SDraw d{material, vertices, x, level, nullptr, mNextOrder--};
    std::vector<f32> positions;
    for (u32 i = 0; i < vertices; ++i) positions.insert(positions.end(), {x + f32(i), f32(i), 0.f});
    std::vector<u16> indices;
    for (u32 i = 1; i + 1 < vertices; ++i) indices.insert(indices.end(), {0, u16(i), u16(i + 1)});
    video::CVertexStreamsPtr streams = video::CVertexStreams::createFromMask(1);
    streams->setupStreams(video::test::makeBatchTestBuffer(mDriver.get(), video::EBK_VERTEX_DATA,
                                                           positions.data(), u32(positions.size() * 4)),
                          1);
    streams->setVertexCount(vertices);
    d.Buffer = new scene::CMeshBuffer(
        streams,
        video::CPrimitiveStream(video::test::makeBatchTestBuffer(mDriver.get(), video::EBK_INDEX_DATA,
                                                                 indices.data(), u32(indices.size() * 2)),
                                0, u32(indices.size()), 0, vertices, video::EIT_16BIT, video::EPT_TRIANGLES));
    return d;
  }

  CPlainDrawsNode* plainNode(const char* name, std::vector<SDraw> draws) {
    auto* node = new CPlainDrawsNode(-1, mScene->getRootSceneNode());
    node->setName(name);
    node->Draws = std::move(draws);
    mNodes.emplace_back(node);
    node->drop();
    return node;
  }
  CLodDrawsNode* lodNode(const char* name, const scene::ILodSelectorPtr& selector, std::vector<SDraw> draws) {
    auto* node =
        new CLodDrawsNode(selector, nullptr, -1, core::vector3df(), core::quaternion(), core::vector3df(1));
    mScene->getRootSceneNode()->addChild(node);
    node->setName(name);
    node->Draws = std::move(draws);
    mNodes.emplace_back(node);
    node->drop();
    return node;
  }
  static scene::ILodSelectorPtr selector(u32 levels, const char* name = "near") {
    std::vector<f32> thresholds, margins;
    for (u32 i = 1; i < levels; ++i) {
      thresholds.push_back(100.f * i);
      margins.push_back(10.f * i);
    }
    scene::ILodSelectorPtr s = new scene::CRangeLodSelector(thresholds, margins);
    s->setName(name);
    return s;
  }

  // One triangle of the three points given, drawn at that level.
  SDraw triangle(const video::CMaterialPtr& material, std::vector<f32> positions, u32 level = 0) {
    SDraw d{material, 3, positions[0], level, nullptr, mNextOrder--};
    const u16 indices[3] = {0, 1, 2};
    video::CVertexStreamsPtr streams = video::CVertexStreams::createFromMask(1);
    streams->setupStreams(video::test::makeBatchTestBuffer(mDriver.get(), video::EBK_VERTEX_DATA,
                                                           positions.data(), u32(positions.size() * 4)),
                          1);
    streams->setVertexCount(3);
    d.Buffer = new scene::CMeshBuffer(
        streams, video::CPrimitiveStream(video::test::makeBatchTestBuffer(
                                             mDriver.get(), video::EBK_INDEX_DATA, indices, sizeof indices),
                                         0, 3, 0, 3, video::EIT_16BIT, video::EPT_TRIANGLES));
    return d;
  }

  std::unique_ptr<SStreamedBatchMeshWithLodCompiler> compile(u32 vertexCapacity = 1 << 20, u32 cellsY = 1) {
    auto compiler = std::make_unique<SStreamedBatchMeshWithLodCompiler>(
        mDriver, mScene.get(), vertexCapacity, 1 << 20, mArchive.string(), 2, cellsY, 1, 1, 4, 4);
    mScene->compile(scene::SSceneNodeArray{nullptr}, compiler.get());
    return compiler;
  }

  std::string mTemp = mDir.path().string() + "/temp";
  lanthorn::test::ScopedEnv mTempVariable{"TMPDIR", mTemp.c_str()};
  std::string mRuns = mDir.path().string() + "/runs.txt";
  lanthorn::test::ScopedEnv mLogVariable{"LANTHORN_CONVERTER_LOG", mRuns.c_str()};
  fs::path mArchive = mDir.path() / "city.zip";
  boost::intrusive_ptr<video::test::CRecordingDriver> mDriver;
  scene::CSceneManagerPtr mScene;
  video::CMaterialRendererPtr mOpaque;
  video::CMaterialRendererPtr mBlended;
  video::CMaterialPtr mStone;
  video::CMaterialPtr mGlass;
  std::vector<scene::ISceneNodePtr> mNodes;
  s32 mNextOrder = 1000;
};

TEST_F(StreamedBatchCompilerTest, BatchesOfOneMaterialGetNewRenderersAndMaterialsWithRandomNames) {
  RunIsolated([this] {
    UseStandIn();
    // Room for 8 vertices a batch: the two draws make two batches.
    plainNode("a", {draw(mStone, 6, 0)});
    plainNode("b", {draw(mStone, 6, 50)});
    const auto compiler = compile(8 * 12);
    ASSERT_FALSE(compiler->hasFailed()) << compiler->getError();
    const auto& materials = compiler->getBatchMaterials();
    ASSERT_EQ(materials.size(), 2u);
    std::string rendererNames[2];
    for (u32 i = 0; i < 2; ++i) {
      const std::string material = materials[i]->getName();
      rendererNames[i] = materials[i]->getMaterialRenderer()->getName();
      // The batch's own name, "_" and 10 random letters and digits.
      ASSERT_GT(material.size(), 11u);
      EXPECT_EQ(material[material.size() - 11], '_') << material;
      ASSERT_GT(rendererNames[i].size(), 11u);
      EXPECT_EQ(rendererNames[i][rendererNames[i].size() - 11], '_') << rendererNames[i];
      EXPECT_EQ(rendererNames[i].rfind("stone renderer", 0), 0u) << rendererNames[i];
      EXPECT_EQ(materials[i]->getMaterialRenderer()->getTechniqueCount(), 1u);
    }
    EXPECT_NE(rendererNames[0], rendererNames[1]);
    EXPECT_NE(std::string(materials[0]->getName()), std::string(materials[1]->getName()));
    EXPECT_TRUE(compiler->wasWritten());
  });
}

TEST_F(StreamedBatchCompilerTest, DrawsOfOneLodNodeShareAGroupNumberedByFirstAppearance) {
  RunIsolated([this] {
    UseStandIn();
    plainNode("wall", {draw(mStone, 4, 0)});
    lodNode("tower", selector(2), {draw(mStone, 5, 10, 0), draw(mStone, 3, 10, 1)});
    lodNode("hut", selector(2), {draw(mStone, 4, 30, 1), draw(mStone, 4, 30, 0)});
    const auto compiler = compile();
    ASSERT_FALSE(compiler->hasFailed()) << compiler->getError();
    const auto& groups = compiler->getLodGroups();
    ASSERT_EQ(groups.size(), 2u);
    // Segment ids in draw order: wall 0, tower 1 and 2, hut 3 and 4.
    EXPECT_EQ(groups[0].Index, 0u);
    ASSERT_EQ(groups[0].Levels[0].size(), 1u);
    ASSERT_EQ(groups[0].Levels[1].size(), 1u);
    EXPECT_EQ(groups[0].Levels[0][0].SegmentId, 1u);
    EXPECT_EQ(groups[0].Levels[1][0].SegmentId, 2u);
    EXPECT_EQ(groups[1].Index, 1u);
    EXPECT_EQ(groups[1].Levels[1][0].SegmentId, 3u);
    EXPECT_EQ(groups[1].Levels[0][0].SegmentId, 4u);
  });
}

TEST_F(StreamedBatchCompilerTest, TheConverterMakesTheMaterialsFromAPrivateDocumentRemovedAfterwards) {
  RunIsolated([this] {
    UseStandIn();
    plainNode("wall", {draw(mStone, 4, 0)});
    const auto compiler = compile();
    ASSERT_TRUE(compiler->wasWritten()) << compiler->getError();
    const std::vector<std::vector<std::string>> runs = ReadConverterRuns(mRuns);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].size(), 5u);
    EXPECT_TRUE(runs[0][1].ends_with(".dae")) << runs[0][1];
    EXPECT_TRUE(runs[0][3].ends_with(".bdae")) << runs[0][3];
    EXPECT_EQ(runs[0][4], "-nsource_file");
    EXPECT_FALSE(fs::exists(runs[0][1]));
    EXPECT_FALSE(fs::exists(runs[0][3]));
    EXPECT_TRUE(fs::is_empty(mTemp));
  });
}

// Two batches (stone opaque, glass blended), a LOD node of three levels
// whose last level draws nothing, and a one-level LOD node.
TEST_F(StreamedBatchCompilerTest, ThePackageHoldsTheGridTheRecordsAndTheLodTables) {
  RunIsolated([this] {
    UseStandIn();
    plainNode("glass", {draw(mGlass, 4, 0)});
    lodNode("tower", selector(3, "near"), {draw(mStone, 6, 9000, 0), draw(mStone, 4, 9000, 1)});
    lodNode("shed", selector(1, "single"), {draw(mStone, 3, 20)});
    const auto compiler = compile();
    ASSERT_TRUE(compiler->wasWritten()) << compiler->getError();

    const SZipContents zip = readZip(mArchive);
    auto size = [&](const char* name) { return std::to_string(zip[name].size()); };
    EXPECT_EQ(zip.Listing, std::string("city_materials.bdae 0 ") + size("city_materials.bdae") +
                               "\nbih_data.bin 0 " + size("bih_data.bin") + "\nbih_struct.bin 0 " +
                               size("bih_struct.bin") + "\nbatch_info.bin 0 " + size("batch_info.bin") +
                               "\nstream_info.bin 0 32\nlod_table.bin 0 " + size("lod_table.bin") +
                               "\nlod_data.bin 0 " + size("lod_data.bin") + "\nlod_selector.bin 0 " +
                               size("lod_selector.bin") + "\nversion.txt 0 3\nok\n");
    EXPECT_EQ(zip["version.txt"], (Bytes{'2', '.', '0'}));

    // Segments: glass 0, tower level 0 1, tower level 1 2, shed 3, then the
    // tower's empty last level 4 in the null batch.
    const Bytes data = zip["bih_data.bin"];
    ASSERT_GE(data.size(), 4u + 12 * 5);
    EXPECT_EQ(readU32(data, 0), 5u);
    auto row = [&](u32 id, u32 field) { return readU32(data, 4 + 12 * id + 4 * field); };
    for (u32 id : {1u, 2u}) EXPECT_EQ(row(id, 0) | row(id, 1) | row(id, 2), 0u) << "finer level " << id;
    EXPECT_EQ(row(4, 1), 47u) << "the empty last level is a bare block header";
    EXPECT_EQ(readU32(data, row(4, 0)), 47u);
    // Glass: 4 vertices of 12 bytes and 2 triangles.
    EXPECT_EQ(row(0, 1), 47u + 48u + 12u);

    const Bytes table = zip["lod_table.bin"];
    ASSERT_EQ(table.size(), 4u + 8u + 4u + 5u * 4u);
    EXPECT_EQ(readU32(table, 0), 1u) << "the one-level group is not written";
    EXPECT_EQ(readU32(table, 12), 5u);
    const u32 groups[5] = {0xFFFFFFFFu, 0, 0, 0xFFFFFFFFu, 0};
    for (u32 id = 0; id < 5; ++id) EXPECT_EQ(readU32(table, 16 + 4 * id), groups[id]) << id;

    // The payloads of levels 0 and 1, then the descriptor of three levels.
    const Bytes lodData = zip["lod_data.bin"];
    const u32 descriptor = readU32(table, 4);
    EXPECT_EQ(descriptor, 6u * 12 + 12u * 2 + 4u * 12 + 6u * 2);
    EXPECT_EQ(readU32(table, 8), 4u + 24 + 4 + 4 + 3 * (4 + 50 + 4));
    EXPECT_EQ(readU32(lodData, descriptor + 28), 3u);

    const Bytes selectors = zip["lod_selector.bin"];
    // "rang", 3 levels, 2 thresholds, 2 margins, "near" + NUL; then the
    // single level's "rang", 1, "single" + NUL.
    ASSERT_EQ(selectors.size(), (4u + 4 + 8 + 8 + 4 + 5) + (4u + 4 + 4 + 7));
    EXPECT_EQ(std::string(selectors.begin(), selectors.begin() + 4), "rang");
    EXPECT_EQ(readU32(selectors, 4), 3u);

    // Every record as long as the longest, the shorter filled with zeros.
    const Bytes info = zip["batch_info.bin"];
    const u32 recordSize = readU32(info, 0);
    ASSERT_GT(recordSize, 0u);
    EXPECT_EQ(info.size(), 4u + 3u * recordSize);
    const Bytes streamInfo = zip["stream_info.bin"];
    EXPECT_EQ(readU32(streamInfo, 28), recordSize);
  });
}

// A golden entry: one field a line ("u32:5", "f32:200", "hex:2E", "zeros:24",
// "ff:29"; "#" starts a comment), the format of the golden folder's README.
Bytes readGolden(const fs::path& file) {
  std::ifstream in(file);
  EXPECT_TRUE(in) << file;
  Bytes bytes;
  auto put = [&](const void* value, size_t size) {
    const u8* b = static_cast<const u8*>(value);
    bytes.insert(bytes.end(), b, b + size);
  };
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line.substr(0, line.find('#')));
    std::string field;
    while (fields >> field) {
      const size_t colon = field.find(':');
      const std::string kind = field.substr(0, colon), value = field.substr(colon + 1);
      if (kind == "u8") {
        const u8 v = u8(std::stoul(value, nullptr, 0));
        put(&v, 1);
      } else if (kind == "u16") {
        const u16 v = u16(std::stoul(value, nullptr, 0));
        put(&v, 2);
      } else if (kind == "u32") {
        const u32 v = u32(std::stoul(value, nullptr, 0));
        put(&v, 4);
      } else if (kind == "f32") {
        const f32 v = value == "max" ? 3.4028235e38f : value == "-max" ? -3.4028235e38f : std::stof(value);
        put(&v, 4);
      } else if (kind == "zeros" || kind == "ff") {
        bytes.insert(bytes.end(), std::stoul(value), kind == "ff" ? 0xFF : 0);
      } else if (kind == "hex") {
        for (size_t i = 0; i + 1 < value.size(); i += 2)
          bytes.push_back(u8(std::stoul(value.substr(i, 2), nullptr, 16)));
      } else {
        ADD_FAILURE() << "unknown field " << field << " in " << file;
      }
    }
  }
  return bytes;
}

// Where two byte strings first differ, for the failure message.
std::string firstDifference(const Bytes& actual, const Bytes& expected) {
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  if (at == actual.size() && at == expected.size()) return "same";
  std::ostringstream out;
  out << "sizes " << actual.size() << " and " << expected.size() << ", first difference at byte " << at;
  return out.str();
}

// The scene of the golden folder's README: a blended batch, a stone batch
// holding a LOD node of three levels whose last level draws nothing and a
// one-level LOD node, on a grid of 2 x 2 cells. Every entry but the
// converter's materials equals its golden file.
TEST_F(StreamedBatchCompilerTest, EveryEntryEqualsItsGoldenFile) {
  RunIsolated([this] {
    UseStandIn();
    plainNode("glass", {triangle(mGlass, {0, 0, 0, 40, 0, 0, 0, 40, 10})})->setRenderingLayer(3, false);
    lodNode("tower", selector(3, "near"),
            {triangle(mStone, {0, 160, 0, 200, 160, 0, 0, 200, 0}, 0),
             triangle(mStone, {0, 160, 0, 40, 160, 0, 0, 200, 0}, 1)})
        ->setRenderingLayer(5, false);
    lodNode("shed", selector(1, "single"), {triangle(mStone, {160, 0, 0, 200, 0, 0, 200, 40, 0})})
        ->setRenderingLayer(7, false);
    const auto compiler = compile(1 << 20, 2);
    ASSERT_TRUE(compiler->wasWritten()) << compiler->getError();

    const SZipContents zip = readZip(mArchive);
    const fs::path golden = fs::path(LANTHORN_TEST_DATA_DIR) / "streamed_batch_package";
    for (const char* name : {"bih_data.bin", "bih_struct.bin", "batch_info.bin", "stream_info.bin",
                             "lod_table.bin", "lod_data.bin", "lod_selector.bin", "version.txt"}) {
      const Bytes expected = readGolden(golden / (std::string(name) + ".golden"));
      EXPECT_EQ(zip[name], expected) << name << ": " << firstDifference(zip[name], expected);
    }
    EXPECT_FALSE(zip["city_materials.bdae"].empty());
  });
}

// A compiler whose batch mesh has no grid segment: the built mesh's
// segments lose ESF_GRID before anything is written.
class CGridlessCompiler : public SStreamedBatchMeshWithLodCompiler {
 public:
  using SStreamedBatchMeshWithLodCompiler::SStreamedBatchMeshWithLodCompiler;
  void onBatchMeshBuilt(scene::CBatchMesh<>& mesh) override {
    for (u32 id = 0; id < mesh.getTotalSegmentCount(); ++id)
      mesh.getSegment(id)->setFlags(u16(mesh.getSegment(id)->getFlags() & ~scene::ESF_GRID));
  }
};

// Without a grid segment both grid entries are in the archive with no
// bytes, no segment has a streaming position, so no LOD group is written,
// and the largest read comes from "lod_data.bin" alone, which holds nothing.
TEST_F(StreamedBatchCompilerTest, WithoutGridSegmentsTheGridEntriesAreEmpty) {
  RunIsolated([this] {
    UseStandIn();
    plainNode("wall", {triangle(mStone, {0, 0, 0, 40, 0, 0, 0, 40, 0})});
    lodNode("tower", selector(2, "near"),
            {triangle(mStone, {0, 160, 0, 200, 160, 0, 0, 200, 0}, 0),
             triangle(mStone, {0, 160, 0, 40, 160, 0, 0, 200, 0}, 1)});
    CGridlessCompiler compiler(mDriver, mScene.get(), 1 << 20, 1 << 20, mArchive.string(), 2, 2, 1, 1, 4, 4);
    mScene->compile(scene::SSceneNodeArray{nullptr}, &compiler);
    ASSERT_TRUE(compiler.wasWritten()) << compiler.getError();

    const SZipContents zip = readZip(mArchive);
    EXPECT_NE(zip.Listing.find("bih_data.bin 0 0\nbih_struct.bin 0 0\n"), std::string::npos) << zip.Listing;
    EXPECT_EQ(zip.Listing.find("lod_data.bin"), std::string::npos) << zip.Listing;
    EXPECT_EQ(zip["lod_table.bin"], (Bytes{0,    0,    0,    0,    3,    0,    0,    0,    0xFF, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    const Bytes streamInfo = zip["stream_info.bin"];
    ASSERT_EQ(streamInfo.size(), 32u);
    EXPECT_EQ(readU32(streamInfo, 24), 0u);
    // The selector is still stored: "rang", 2 levels, one threshold and
    // margin, "near".
    EXPECT_EQ(zip["lod_selector.bin"].size(), 4u + 4 + 4 + 4 + 4 + 5);
  });
}

TEST_F(StreamedBatchCompilerTest, APackageWithoutLodNodesHasNoLodEntries) {
  RunIsolated([this] {
    UseStandIn();
    plainNode("a", {draw(mStone, 4, 0)});
    plainNode("b", {draw(mStone, 3, 9000)});
    const auto compiler = compile();
    ASSERT_TRUE(compiler->wasWritten()) << compiler->getError();
    const SZipContents zip = readZip(mArchive);
    EXPECT_EQ(zip.Listing.find("lod_data.bin"), std::string::npos);
    EXPECT_EQ(zip.Listing.find("lod_selector.bin"), std::string::npos);
    EXPECT_EQ(zip["lod_table.bin"],
              (Bytes{0, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  });
}

// Each refusal fails the compiler with its reason and leaves no archive.
struct SCompilerRefusal {
  const char* Name;
  const char* Error;
};

class StreamedBatchCompilerRefusal : public StreamedBatchCompilerTest,
                                     public testing::WithParamInterface<SCompilerRefusal> {};

// A selector of a kind the package has no record for.
class CUnknownSelector : public scene::CRangeLodSelector {
 public:
  u32 getType() const override { return 'w' | 'h' << 8 | 'a' << 16 | 't' << 24; }
};

TEST_P(StreamedBatchCompilerRefusal, FailsWithTheReasonAndWritesNoArchive) {
  RunIsolated([this] {
    const std::string name = GetParam().Name;
    if (name != "NoConverter") UseStandIn();
    if (name == "LevelFive") {
      lodNode("tower", selector(5), {draw(mStone, 4, 0, 5)});
    } else if (name == "UnknownSelector") {
      lodNode("tower", new CUnknownSelector, {draw(mStone, 4, 0, 0)});
    } else if (name == "NothingDrawn") {
      plainNode("empty", {});
    } else {
      plainNode("a", {draw(mStone, 4, 0)});
    }
    const auto compiler = compile();
    EXPECT_TRUE(compiler->hasFailed());
    EXPECT_FALSE(compiler->wasWritten());
    EXPECT_NE(compiler->getError().find(GetParam().Error), std::string::npos) << compiler->getError();
    EXPECT_FALSE(fs::exists(mArchive));
    EXPECT_TRUE(fs::is_empty(mTemp));
  });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamedBatchCompilerRefusal,
    testing::Values(SCompilerRefusal{"LevelFive", "draws level 5"},
                    SCompilerRefusal{"UnknownSelector", "The lod selector is not supported"},
                    SCompilerRefusal{"NothingDrawn", "drew nothing"},
                    SCompilerRefusal{"NoConverter", "materials cannot be written"}),
    [](const testing::TestParamInfo<SCompilerRefusal>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace orvane::test
