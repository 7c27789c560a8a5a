// "batch_info.bin" and the converted materials of a batch-streaming package:
// the fixed-size records with their material index, attribute maps and
// formats, the converter run on a private document, and the refusals that
// leave the file and the temporary folder empty. Each test runs in a process
// of its own: the converter's path is kept process-wide once found.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batchMeshTestSupport.h"
#include "buildPaths.h"
#include "colladaTestSupport.h"
#include "orvane/io/CMemoryWriteFile.h"
#include "orvane/io/IOUtils.h"
#include "orvane/scene/CBatchMesh_impl.h"
#include "platform/registry.h"
#include "tableRendererSupport.h"
#include "videoDriverTestSupport.h"

namespace orvane::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<u8>;

// Low byte first, whatever the host's byte order: 167 gives A7 00 00 00.
void putInfoU32(Bytes& out, u32 v) {
  for (u32 i = 0; i < 4; ++i) out.push_back(u8(v >> (8 * i)));
}
void putInfoU16(Bytes& out, u16 v) { out.insert(out.end(), {u8(v), u8(v >> 8)}); }

// One stored-stream row of the vertex-format header.
void putStreamRow(Bytes& out, u32 offset, u16 attribute, u16 valueType, u8 components, u16 vertexSize) {
  // A row takes 12 bytes: 4 for the offset, 2 + 2 for attribute and value type, 1 for the
  // components, a zero byte, 2 for the vertex size. The zero brings the vertex size to the even
  // offset 10.
  putInfoU32(out, offset);
  putInfoU16(out, attribute);
  putInfoU16(out, valueType);
  out.push_back(components);
  out.push_back(0);
  putInfoU16(out, vertexSize);
}

// An attribute map of one pass: the streams of the listed attributes, 0xFF
// for every other attribute.
void putAttributeMap(Bytes& out, std::vector<std::pair<u8, u8>> streams) {
  // The map is 30 bytes long whatever is listed, so an attribute must be below 30: the index is
  // not checked. {{0, 0}, {1, 1}} gives 00 01 and then 28 times FF.
  Bytes map(30, 0xFF);
  for (auto [attribute, stream] : streams) map[attribute] = stream;
  out.insert(out.end(), map.begin(), map.end());
}

// Always 24 bytes: two words of format and four zero words. The type and the index width are those
// of the stream that target() returns.
void putIndexFormat(Bytes& out) {
  putInfoU32(out, 6);  // triangle list
  putInfoU32(out, 1);  // 16-bit indices
  for (int i = 0; i < 4; ++i) putInfoU32(out, 0);
}

// Matches part of a line, and only at error level: the same text logged as a warning does not
// count.
bool LoggedErrorContaining(const LogCapture& log, const std::string& text) {
  for (const auto& line : log.lines())
    if (line.level == ELL_ERROR && line.text.find(text) != std::string::npos) return true;
  return false;
}

// Batches of two renderers: "one pass" draws float positions, "two passes"
// draws float positions and one pair of float texture coordinates.
class BatchInfoWriterTest : public ColladaTest {
 protected:
  // The temporary folder has to exist before a test ends, because fs::is_empty in tempIsEmpty()
  // throws for a missing path. The renderers are built on the driver, so the driver is made first.
  void SetUp() override {
    ColladaTest::SetUp();
    fs::create_directories(mTemp);
    mDriver = new video::test::CRecordingDriver(true);
    const video::SShaderVertexAttribute position("position", video::EVA_POSITION, video::EVCT_FLOAT, 3, 0);
    const video::SShaderVertexAttribute uv("uv", video::EVA_TEXCOORD0, video::EVCT_FLOAT, 2, 1);
    video::IShaderPtr plain = video::test::makeTableShader(7, "plain", {}, {position});
    video::IShaderPtr textured = video::test::makeTableShader(8, "textured", {}, {position, uv});
    mOnePass = video::test::makeTableRenderer(mDriver.get(), "one pass", {{"t", {{plain}}}});
    // The same shader serves both passes, so the two attribute maps of a record come out equal,
    // and the record still holds one for each pass.
    mTwoPasses =
        video::test::makeTableRenderer(mDriver.get(), "two passes", {{"t", {{textured}, {textured}}}});
  }
  void TearDown() override {
    mOnePass = nullptr;
    mTwoPasses = nullptr;
    ColladaTest::TearDown();
  }

  // A failed ASSERT leaves only this helper, not the test that called it. The tests call it inside
  // RunIsolated, so that the setting is in place before the converter is first looked for in that
  // process.
  void UseStandIn() {
    ASSERT_EQ(platform::registry::SetString("Software\\Hollenby\\Lanthorn\\ColladaConverter", "Path",
                                            LANTHORN_CONVERTER_STAND_IN),
              platform::registry::Status::kOk);
  }

  // Makes a batch of one triangle. The mask 1 asks for positions alone, 12 bytes a vertex; 3 adds
  // the first texture coordinate, 12 + 8 = 20 bytes. The vertices may all be zero, because a
  // record holds formats and no vertex data.
  io::SBatchInfoSource batch(const char* material, bool textured) {
    video::CVertexStreamsPtr streams = video::CVertexStreams::createFromMask(textured ? 3 : 1);
    const u32 stride = textured ? 20 : 12;
    const Bytes vertices(3 * stride, 0);
    streams->setupStreams(video::test::makeBatchTestBuffer(mDriver.get(), video::EBK_VERTEX_DATA,
                                                           vertices.data(), u32(vertices.size())),
                          textured ? 3 : 1);
    streams->setVertexCount(3);
    const video::CMaterialRendererPtr& renderer = textured ? mTwoPasses : mOnePass;
    // The attribute map is built from this renderer and these streams together, so it must be made
    // after setupStreams and belongs to this pair only.
    return {video::CMaterial::allocate(renderer, material),
            video::CMaterialVertexAttributeMap::create(renderer, *streams), streams};
  }

  // There is no index buffer and every range is zero: just the index type and the primitive type
  // carry information, and they reappear in putIndexFormat.
  static video::CPrimitiveStream target() {
    return video::CPrimitiveStream(nullptr, 0, 0, 0, 0, video::EIT_16BIT, video::EPT_TRIANGLES);
  }

  // An empty file gives an empty vector without its data pointer being used.
  static Bytes bytesOf(const io::CMemoryWriteFile& file) {
    return file.getSize() ? Bytes(file.getData(), file.getData() + file.getSize()) : Bytes();
  }

  bool tempIsEmpty() const { return fs::is_empty(mTemp); }

  // Members are initialised in the order of declaration: each path stands before the variable that
  // takes its c_str(), and the variables are restored before the paths go away.
  std::string mTemp = mDir.path().string() + "/temp";
  lanthorn::test::ScopedEnv mTempVariable{"TMPDIR", mTemp.c_str()};
  std::string mRuns = mDir.path().string() + "/runs.txt";
  lanthorn::test::ScopedEnv mLogVariable{"LANTHORN_CONVERTER_LOG", mRuns.c_str()};
  // Declared before the renderers, so that it is destroyed after them.
  boost::intrusive_ptr<video::test::CRecordingDriver> mDriver;
  video::CMaterialRendererPtr mOnePass;
  video::CMaterialRendererPtr mTwoPasses;
};

TEST_F(BatchInfoWriterTest, RecordsHoldMaterialMapsAndFormatsFilledUpToTheLongest) {
  RunIsolated([this] {
    UseStandIn();
    // The third batch repeats the material of the first. It has to share index 0 with it rather
    // than get an index 2.
    std::vector<io::SBatchInfoSource> batches = {batch("stone", false), batch("glass", true),
                                                 batch("stone", false)};
    io::CMemoryWriteFilePtr file = new io::CMemoryWriteFile;
    Bytes materials;
    const u32 recordSize = io::writeBatchInfoRecords(batches, target(), file, materials);

    // A position-only batch: 2 + 30 + 1 + (4 + 12 + 24 + 4) + 24 = 101 bytes.
    Bytes plain;
    // The body starts after the material index, which is added per batch below; that is why the
    // size checks add 2.
    putAttributeMap(plain, {{0, 0}});
    plain.push_back(0);
    // The number of stream rows that follow: 1 here, 2 for the textured batch.
    putInfoU32(plain, 1);
    putStreamRow(plain, 0, 0, 6, 3, 12);
    // 24 zero bytes for each stream, hence 48 in the textured body.
    plain.insert(plain.end(), 24, 0);
    putInfoU32(plain, 0);
    putIndexFormat(plain);
    // Position and one texture coordinate, two passes:
    // 2 + 60 + 1 + (4 + 24 + 24 + 24 + 4) + 24 = 167 bytes.
    Bytes textured;
    putAttributeMap(textured, {{0, 0}, {1, 1}});
    putAttributeMap(textured, {{0, 0}, {1, 1}});
    textured.push_back(0);
    putInfoU32(textured, 2);
    putStreamRow(textured, 0, 0, 6, 3, 20);
    // The texture coordinate starts at byte 12, behind three floats, and both rows give the whole
    // interleaved vertex of 20 bytes.
    putStreamRow(textured, 12, 1, 6, 2, 20);
    textured.insert(textured.end(), 48, 0);
    putInfoU32(textured, 0);
    putIndexFormat(textured);
    // Checked before the bodies are used: a body of more than 165 bytes would be cut by the resize
    // below instead of padded.
    ASSERT_EQ(2 + plain.size(), 101u);
    ASSERT_EQ(2 + textured.size(), 167u);

    Bytes expected;
    // The file opens with the record size, once; the records follow without gaps, 4 + 3 * 167 =
    // 505 bytes in all.
    putInfoU32(expected, 167);
    for (u16 materialIndex : {u16(0), u16(1), u16(0)}) {
      const Bytes& body = materialIndex == 1 ? textured : plain;
      const size_t start = expected.size();
      putInfoU16(expected, materialIndex);
      expected.insert(expected.end(), body.begin(), body.end());
      // Fills the record up to the longest one: a position-only record of 101 bytes gets 66 zeros,
      // the textured one none.
      expected.resize(start + 167, 0);
    }
    EXPECT_EQ(recordSize, 167u);
    EXPECT_EQ(bytesOf(*file), expected);

    // The converter made the materials from a document naming both materials.
    const std::vector<std::vector<std::string>> runs = ReadConverterRuns(mRuns);
    // One run serves all three batches. The sizes are asserted because the lines below index into
    // the lists.
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].size(), 5u);
    EXPECT_EQ(runs[0][0], "-i");
    EXPECT_TRUE(runs[0][1].ends_with(".dae")) << runs[0][1];
    EXPECT_EQ(runs[0][2], "-o");
    EXPECT_TRUE(runs[0][3].ends_with(".bdae")) << runs[0][3];
    EXPECT_EQ(runs[0][4], "-nsource_file");
    // The document lies in a folder of its own directly below the temporary folder, so its
    // grandparent is that folder.
    EXPECT_EQ(fs::path(runs[0][1]).parent_path().parent_path(), fs::path(mTemp));
    // The stand-in stores the document uncompressed in the archive it writes.
    const std::string document(materials.begin(), materials.end());
    // The four bytes are the signature that starts a zip entry. As the entry is not compressed,
    // the material names can be searched for as plain text.
    EXPECT_EQ(document.substr(0, 4), std::string("PK\x03\x04", 4));
    EXPECT_NE(document.find("stone"), std::string::npos);
    EXPECT_NE(document.find("glass"), std::string::npos);
    EXPECT_TRUE(tempIsEmpty()) << "the document and the converted file are removed";
  });
}

// The batch mesh's entry reads its batches' materials, attribute maps and
// streams: one batch of a "stone" mesh buffer gives the position-only record.
TEST_F(BatchInfoWriterTest, ABatchMeshGivesTheRecordsOfItsBatches) {
  RunIsolated([this] {
    UseStandIn();
    // Only the material and the streams go into the mesh below; the attribute map made here is not
    // passed on, so the mesh has to supply its own.
    const io::SBatchInfoSource source = batch("stone", false);
    const std::vector<u16> indices = {0, 1, 2};
    std::vector<scene::SBatchDescription> descriptions(1);
    descriptions[0].Material = source.Material;
    descriptions[0].MeshBuffer = new scene::CMeshBuffer(
        source.VertexStreams,
        video::CPrimitiveStream(
            video::test::makeBatchTestBuffer(mDriver.get(), video::EBK_INDEX_DATA, indices.data(), 6), 0, 3,
            0, 3, video::EIT_16BIT, video::EPT_TRIANGLES));
    // One segment covers the whole mesh buffer: three vertices and three 16-bit indices, which are
    // the 6 bytes of the index buffer above.
    scene::SSegmentRecord record;
    record.Id = 0;
    record.Info.VertexCount = 3;
    record.Info.IndexCount = 3;
    record.Info.Flags = scene::ESF_ENABLED | scene::ESF_GRID;
    descriptions[0].Segments.push_back(record);
    scene::CBatchMesh<> mesh;
    ASSERT_TRUE(mesh.buildBatches(descriptions, 1, mDriver.get(), scene::SBatchBufferConfig(0, 1, false)));

    io::CMemoryWriteFilePtr file = new io::CMemoryWriteFile;
    Bytes materials;
    EXPECT_EQ(io::writeBatchInfo(mesh, target(), file, materials), 101u);
    const Bytes written = bytesOf(*file);
    ASSERT_EQ(written.size(), 4u + 101u);
    // The record size 101 as four bytes, then the material index 0 as two. Byte 6 is therefore the
    // first entry of the attribute map, that of the position.
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 6), (Bytes{101, 0, 0, 0, 0, 0}));
    EXPECT_EQ(written[6], 0) << "the position is fed by stream 0";
    EXPECT_FALSE(materials.empty());
  });
}

// Each refusal: no record and no materials, the reason logged, nothing left
// in the temporary folder.
struct SBatchInfoRefusal {
  // Also the suffix of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* Name;
  const char* Converter;  // "stand-in", "fail" (writes nothing) or "none"
  // Takes the material from the second batch, which the message counts as batch 1.
  bool WithoutMaterial;
  // 0 leaves the position as it is; 30 is the first id that no longer fits the 30 entries of a
  // map.
  u16 AttributeId;  // of the first stream
  const char* Error;
};

class BatchInfoRefusalTest : public BatchInfoWriterTest,
                             public testing::WithParamInterface<SBatchInfoRefusal> {};

TEST_P(BatchInfoRefusalTest, WritesNothingAndSaysWhy) {
  RunIsolated([this] {
    const SBatchInfoRefusal& refusal = GetParam();
    if (std::strcmp(refusal.Converter, "none") != 0) UseStandIn();
    lanthorn::test::ScopedEnv mode("LANTHORN_CONVERTER_MODE", refusal.Converter);
    // Two good batches, of which a case spoils at most one: the good one must not be written
    // either.
    std::vector<io::SBatchInfoSource> batches = {batch("stone", false), batch("glass", true)};
    if (refusal.WithoutMaterial) batches[1].Material = nullptr;
    // Set after batch() has built the attribute map, so the map keeps its valid entries and only
    // the stream carries the changed id.
    batches[0].VertexStreams->getStream(0).AttributeId = refusal.AttributeId;
    io::CMemoryWriteFilePtr file = new io::CMemoryWriteFile;
    // Filled beforehand to show that a refusal clears the output rather than leaving old bytes in
    // it.
    Bytes materials = {1, 2, 3};
    EXPECT_EQ(io::writeBatchInfoRecords(batches, target(), file, materials), 0u);
    EXPECT_EQ(file->getSize(), 0u);
    EXPECT_TRUE(materials.empty());
    EXPECT_TRUE(LoggedErrorContaining(mLog, refusal.Error)) << refusal.Error;
    EXPECT_TRUE(tempIsEmpty());
  });
}

// Each case departs from a working setup in one point, so the logged reason can only come from
// that point.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchInfoRefusalTest,
    testing::Values(SBatchInfoRefusal{"NoConverter", "none", false, 0,
                                      "The COLLADA converter is not configured"},
                    SBatchInfoRefusal{"ConverterWritesNothing", "fail", false, 0,
                                      "There might be a problem with the ColladaConverter."},
                    SBatchInfoRefusal{"BatchWithoutMaterial", "stand-in", true, 0,
                                      "The batch 1 has no material to write."},
                    SBatchInfoRefusal{"AttributeIdOf30", "stand-in", false, 30, "feeds the attribute 30"}),
    [](const testing::TestParamInfo<SBatchInfoRefusal>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace orvane::test
