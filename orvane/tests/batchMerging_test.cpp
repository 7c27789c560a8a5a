// Appending items to a batch: strips, fans and lists into a triangle list
// with rebased indices, and vertices copied per attribute with world
// transforms, decoded quantization, defaults for missing attributes and
// texture-coordinate modifiers baked in list order.
#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "logCapture.h"
#include "orvane/core/BatchUtils.h"
#include "orvane/video/CNullTexture.h"
#include "orvane/video/CMaterialRenderer.h"
#include "tableRendererSupport.h"
#include "videoDriverTestSupport.h"

namespace orvane::core {
namespace {

using namespace video;
using video::test::makeTableRenderer;
using video::test::makeTableShader;
using video::test::STableParameter;
using orvane::test::AssertCapture;
using orvane::test::LogCapture;

// The attribute must be below 32, the width of the mask.
constexpr u32 bit(u32 attribute) { return 1u << attribute; }

using video::test::makeDataBuffer;

// Copies the contents out, so later writes to the buffer do not change the result. Bytes at the
// end that do not fill a whole T are dropped.
template <class T>
std::vector<T> readAs(const IBufferPtr& buffer) {
  const T* data = static_cast<const T*>(buffer->getData());
  return std::vector<T>(data, data + buffer->getSize() / sizeof(T));
}

// ---- conversions ----

// Row vectors through a matrix whose every element differs: positions take
// the translation, directions do not, texture coordinates take rows 0, 1 and
// 2 as a 2D affine map; the fourth column is never read. Strided input of
// each element type, strided output whose padding stays as it was.
TEST(BatchConversions, ElementsGoThroughTheMatrixAsRowVectors) {
  core::matrix4 m;
  // The 99s are the fourth column. For (1, 2, 3) the x of a position is 1*2 + 2*7 + 3*17 + 29 =
  // 96; a direction leaves out the 29 and gives 67. A texture coordinate takes (1, 2) and adds row
  // 2: 1*2 + 2*7 + 17 = 33.
  const f32 values[16] = {2, 3, 5, 99, 7, 11, 13, 99, 17, 19, 23, 99, 29, 31, 37, 99};
  for (u32 i = 0; i < 16; ++i) m[i] = values[i];
  // Small whole numbers, so that the floats, shorts and signed bytes hold exactly the same values
  // and share their expected results. Texture coordinates ignore the third number.
  const std::vector<std::vector<f32>> inputs = {{1, 2, 3}, {-1, 0, 4}};
  enum EKind { POSITION, DIRECTION, TEXCOORD };
  struct SCase {
    const char* name;
    EKind kind;
    int inputBytes;  // 4: f32, 2: s16, 1: s8
    std::vector<std::vector<f32>> expected;
  };
  const SCase cases[] = {
      {"f32 positions", POSITION, 4, {{96, 113, 137}, {95, 104, 124}}},
      {"s16 positions", POSITION, 2, {{96, 113, 137}, {95, 104, 124}}},
      {"f32 directions", DIRECTION, 4, {{67, 82, 100}, {66, 73, 87}}},
      {"s16 directions", DIRECTION, 2, {{67, 82, 100}, {66, 73, 87}}},
      {"s8 directions", DIRECTION, 1, {{67, 82, 100}, {66, 73, 87}}},
      {"f32 texture coordinates", TEXCOORD, 4, {{33, 44}, {15, 16}}},
      {"s16 texture coordinates", TEXCOORD, 2, {{33, 44}, {15, 16}}},
  };
  // Strides are in bytes and differ on purpose, so mixing them up shows. Each leaves a gap after
  // the largest element: 4 bytes in the input, two floats in the output.
  constexpr u32 inStride = 16, outStride = 20, count = 2;
  for (const SCase& c : cases) {
    // The gaps keep 0xEE, so reading with a wrong stride or element size gives wrong sums instead
    // of harmless zeros.
    std::vector<u8> in(inStride * count, 0xEE);
    for (u32 v = 0; v < count; ++v)
      for (u32 k = 0; k < 3; ++k) {
        u8* at = in.data() + inStride * v + c.inputBytes * k;
        const f32 value = inputs[v][k];
        if (c.inputBytes == 4) std::memcpy(at, &value, 4);
        if (c.inputBytes == 2) {
          const s16 w = static_cast<s16>(value);
          std::memcpy(at, &w, 2);
        }
        if (c.inputBytes == 1) *reinterpret_cast<s8*>(at) = static_cast<s8>(value);
      }
    // 7777 occurs in no expected result, so a float that still holds it was not written.
    std::vector<f32> out(outStride / 4 * count, 7777.f);
    f32* end = nullptr;
    // Three views of the same bytes: the pointer's type selects the overload under test.
    const auto* f = reinterpret_cast<const f32*>(in.data());
    const auto* h = reinterpret_cast<const s16*>(in.data());
    const auto* b = reinterpret_cast<const s8*>(in.data());
    if (c.kind == POSITION)
      end = c.inputBytes == 4 ? transformPositions(out.data(), outStride, f, inStride, count, m)
                              : transformPositions(out.data(), outStride, h, inStride, count, m);
    else if (c.kind == DIRECTION)
      end = c.inputBytes == 4   ? transformDirections(out.data(), outStride, f, inStride, count, m)
            : c.inputBytes == 2 ? transformDirections(out.data(), outStride, h, inStride, count, m)
                                : transformDirections(out.data(), outStride, b, inStride, count, m);
    else
      end = c.inputBytes == 4 ? transformTexCoords(out.data(), outStride, f, inStride, count, m)
                              : transformTexCoords(out.data(), outStride, h, inStride, count, m);
    // The returned pointer is a whole stride past the start of the last element, gap included: 2 *
    // 5 = 10 floats on. A caller can go on appending from there.
    EXPECT_EQ(end, out.data() + outStride / 4 * count) << c.name;
    for (u32 v = 0; v < count; ++v) {
      const std::vector<f32>& want = c.expected[v];
      const f32* got = out.data() + outStride / 4 * v;
      EXPECT_EQ(std::vector<f32>(got, got + want.size()), want) << c.name << ", vertex " << v;
      // Starts behind the components written: floats 3 and 4 for positions and directions, 2 to 4
      // for texture coordinates.
      for (size_t k = want.size(); k < outStride / 4; ++k)
        EXPECT_EQ(got[k], 7777.f) << c.name << ", vertex " << v << ": padding " << k << " untouched";
    }
  }
}

// Each component sums left to right, ((x m0 + y m4) + z m8) + m12: with
// terms of 1e8 the order decides the result (1e8 + 1 rounds to 1e8). Tightly
// packed output ends at the last element: the float after it stays.
TEST(BatchConversions, PositionsSumInTheProductsOrderAndEndAtTheLastElement) {
  core::matrix4 m;
  // For (1, 1, 1) x is ((1e8 + 1) - 1e8) + 1 = 1, since the first 1 is lost in rounding;
  // cancelling the large terms first would give 2. y is (1 + 1e8) - 1e8 = 0 where the other order
  // gives 1. The second vertex is zero and yields the bare translation (1, 0, 0).
  const f32 values[16] = {1e8f, 1, -1e8f, 99, 1, 1e8f, 1e8f, 99, -1e8f, -1e8f, 1, 99, 1, 0, 0, 99};
  for (u32 i = 0; i < 16; ++i) m[i] = values[i];
  const f32 in[6] = {1, 1, 1, 0, 0, 0};
  // Two packed vertices take six floats; the seventh is there to catch a write past the end.
  std::vector<f32> out(7, 7777.f);
  EXPECT_EQ(transformPositions(out.data(), 12, in, 12, 2, m), out.data() + 6);
  EXPECT_EQ(out, (std::vector<f32>{1, 0, 1, 1, 0, 0, 7777.f}));
}

// ---- triangles ----

TEST(AppendTriangles, StripsFansAndListsBecomeRebasedTriangleLists) {
  struct Case {
    const char* name;
    E_PRIMITIVE_TYPE type;
    E_INDEX_TYPE inType;  // EIT_NONE: no index buffer
    std::vector<u32> indices;
    // Primitives run from startPrim up to but not including endPrim, so 1 to 1 is empty.
    u32 vertexCount, startPrim, endPrim;
    E_INDEX_TYPE outType;
    // Added to each index after it is read. A 16-bit result wraps: 65534 + 2 gives 0.
    u32 vertexOffset;
    std::vector<u32> expected;  // empty: result 0, nothing written
  };
  // Every second triangle of a strip swaps two corners to keep its winding. Without indices the
  // second triangle is 1, 3, 2; with the indices 3, 200, 9, 4 it is 9, 200, 4, the positions 2, 1,
  // 3: the same winding from another corner. A fan repeats vertex 0. "List plus 5" takes only the
  // second triangle, 1, 2, 3, and gives 6, 7, 8. In the last case two triangles need six indices
  // and the input has three, so even the first, which would fit, is not written.
  const Case cases[] = {
      {"strip of 4 at offset 10", EPT_TRIANGLE_STRIP, EIT_NONE, {}, 4, 0, 2, EIT_16BIT, 10, {10, 11, 12, 11, 13, 12}},
      {"fan of 5", EPT_TRIANGLE_FAN, EIT_NONE, {}, 5, 0, 3, EIT_32BIT, 0, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
      {"list copied", EPT_TRIANGLES, EIT_16BIT, {7, 8, 9, 1, 2, 3}, 10, 0, 2, EIT_16BIT, 0, {7, 8, 9, 1, 2, 3}},
      {"list plus 5", EPT_TRIANGLES, EIT_16BIT, {7, 8, 9, 1, 2, 3}, 10, 1, 2, EIT_16BIT, 5, {6, 7, 8}},
      {"wrap at 65536", EPT_TRIANGLES, EIT_16BIT, {65534, 65535, 0}, 3, 0, 1, EIT_16BIT, 2, {0, 1, 2}},
      {"8-bit input widened", EPT_TRIANGLE_STRIP, EIT_8BIT, {3, 200, 9, 4}, 201, 0, 2, EIT_16BIT, 0,
       {3, 200, 9, 9, 200, 4}},
      {"unindexed list from its second triangle plus 4", EPT_TRIANGLES, EIT_NONE, {}, 9, 1, 3, EIT_16BIT, 4,
       {7, 8, 9, 10, 11, 12}},
      {"unindexed list past 16 bits", EPT_TRIANGLES, EIT_NONE, {}, 6, 0, 2, EIT_32BIT, 70000,
       {70000, 70001, 70002, 70003, 70004, 70005}},
      {"unindexed list wraps at 65536", EPT_TRIANGLES, EIT_NONE, {}, 3, 0, 1, EIT_16BIT, 65534, {65534, 65535, 0}},
      {"unindexed list of 3 triangles", EPT_TRIANGLES, EIT_NONE, {}, 9, 0, 3, EIT_16BIT, 3,
       {3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"unindexed list of 4 triangles wraps midway", EPT_TRIANGLES, EIT_NONE, {}, 12, 0, 4, EIT_16BIT, 65530,
       {65530, 65531, 65532, 65533, 65534, 65535, 0, 1, 2, 3, 4, 5}},
      {"empty range", EPT_TRIANGLES, EIT_NONE, {}, 6, 1, 1, EIT_16BIT, 0, {}},
      {"quads refused", EPT_QUADS, EIT_NONE, {}, 8, 0, 2, EIT_16BIT, 0, {}},
      {"past the input's indices", EPT_TRIANGLES, EIT_16BIT, {0, 1, 2}, 3, 0, 2, EIT_16BIT, 0, {}},
  };
  boost::intrusive_ptr<video::test::CRecordingDriver> driver = new video::test::CRecordingDriver();
  for (const Case& c : cases) {
    // Set up as a stream without indices, whose ranges cover all vertices; a case with an index
    // type replaces the whole stream below.
    CPrimitiveStream in(c.startPrim, c.vertexCount, c.type);
    in.setVertexRange(0, c.vertexCount);
    in.setIndexRange(0, c.vertexCount);
    if (c.inType != EIT_NONE) {
      std::vector<u8> bytes;
      // Writes each index low byte first in the width of its type, so the same list of numbers can
      // serve 8-bit and 16-bit input.
      for (u32 index : c.indices)
        for (u32 b = 0; b < getIndexTypeSize(c.inType); ++b) bytes.push_back(u8(index >> (8 * b)));
      in = CPrimitiveStream(makeDataBuffer(driver.get(), EBK_INDEX_DATA, bytes.data(), u32(bytes.size())), 0,
                            u32(c.indices.size()), 0, c.vertexCount, c.inType, c.type);
    }
    const u32 outSize = getIndexTypeSize(c.outType);
    // Room for 12 indices, the four triangles of the longest case.
    CPrimitiveStream out(makeDataBuffer(driver.get(), EBK_INDEX_DATA, nullptr, 12 * outSize), 0, 0, 0, 0, c.outType,
                         EPT_TRIANGLES);
    // A copy taken before the call, so that "nothing written" is tested against what the buffer
    // really held.
    std::vector<u8> before(static_cast<const u8*>(out.getIndexBuffer()->getData()),
                           static_cast<const u8*>(out.getIndexBuffer()->getData()) + 12 * outSize);
    const u32 written = appendTriangles(in, c.startPrim, c.endPrim, out, 0, c.vertexOffset);
    // The result counts bytes, not indices: the strip's 6 indices of 16 bits give 12.
    EXPECT_EQ(written, c.expected.size() * outSize) << c.name;
    std::vector<u32> got;
    for (u32 i = 0; i < c.expected.size(); ++i)
      got.push_back(outSize == 2 ? readAs<u16>(out.getIndexBuffer())[i] : readAs<u32>(out.getIndexBuffer())[i]);
    EXPECT_EQ(got, c.expected) << c.name;
    if (c.expected.empty()) {
      const u8* now = static_cast<const u8*>(out.getIndexBuffer()->getData());
      EXPECT_TRUE(std::equal(before.begin(), before.end(), now)) << c.name << ": nothing written";
    }
    // Checked for refused cases too: no way out of the call may leave the buffer mapped.
    EXPECT_FALSE(out.getIndexBuffer()->isMapped()) << c.name;
  }
}

TEST(AppendTriangles, EightBitOutputGetsNothingAndTheWarning) {
  boost::intrusive_ptr<video::test::CRecordingDriver> driver = new video::test::CRecordingDriver();
  CPrimitiveStream in(0, 3, EPT_TRIANGLES);
  // Three bytes would be enough for one triangle of 8-bit indices, so it is the index type and not
  // the size that is refused.
  CPrimitiveStream out(makeDataBuffer(driver.get(), EBK_INDEX_DATA, nullptr, 3), 0, 0, 0, 0, EIT_8BIT, EPT_TRIANGLES);
  LogCapture log;
  EXPECT_EQ(appendTriangles(in, 0, 1, out, 0, 0), 0u);
  EXPECT_EQ(log.count("Trying to batch object with not supported index type", ELL_WARNING), 1);
  EXPECT_EQ(readAs<u8>(out.getIndexBuffer()), std::vector<u8>(3, 0));
}

TEST(AppendTriangles, AnOutputTooSmallForTheTrianglesIsLeftAlone) {
  boost::intrusive_ptr<video::test::CRecordingDriver> driver = new video::test::CRecordingDriver();
  CPrimitiveStream in(0, 6, EPT_TRIANGLES);
  // 12 bytes hold two triangles of 16-bit indices. Starting at output triangle 1, two more would
  // need 3 * 6 = 18 bytes.
  CPrimitiveStream out(makeDataBuffer(driver.get(), EBK_INDEX_DATA, nullptr, 12), 0, 0, 0, 0, EIT_16BIT, EPT_TRIANGLES);
  // Takes the assertion raised by the call, so that the test can go on and count it.
  AssertCapture asserts;
  EXPECT_EQ(appendTriangles(in, 0, 2, out, 1, 0), 0u) << "triangles 1 and 2 would end at byte 18";
  // Exactly one report, and not even the triangle that would still have fitted is written.
  EXPECT_EQ(asserts.reports().size(), 1u);
  EXPECT_EQ(readAs<u16>(out.getIndexBuffer()), std::vector<u16>(6, 0));
}

// ---- vertices ----

// Material parameter ids of the test renderer.
enum : u16 { P_DIFFUSE, P_UV_SCALE, P_UV_MATRIX, P_ATLAS };
// Its shader's vertex-stage parameters.
enum : u16 { Q_UV_SCALE, Q_UV_MATRIX, Q_ATLAS };

// A texture placed in an atlas: its coordinates are halved and shifted.
class AtlasTexture : public CNullTexture {
 public:
  AtlasTexture() : CNullTexture("atlas") {}
  // Coordinates become (u * 0.5 + 0.25, v * 0.5), so (1, 1) lands on (0.75, 0.5).
  void getScaleAndOffset(f32 scale[3], f32 offset[3]) const override {
    const f32 s[3] = {0.5f, 0.5f, 1.f}, t[3] = {0.25f, 0.f, 0.f};
    std::copy(s, s + 3, scale);
    std::copy(t, t + 3, offset);
  }
};

// A test calls makeBatch() first, then append() with a material and an input. append() relies on
// the batch and output table that makeBatch() leaves in the members, and element() reads the
// result back from the same buffer. With world set, the driver's world transform has to be in
// place before the call.
class AppendVerticesTest : public testing::Test {
 protected:
  // A renderer whose one pass reads the given attributes; texcoord0 is
  // modified by the vertex-stage parameter linked to it (Q_UV_SCALE or
  // Q_UV_MATRIX) and, with atlas, by a texture reading it. Without a diffuse
  // colour the first parameter is a float.
  CMaterialPtr makeMaterial(const std::vector<u8>& attributes, bool diffuse,
                            u16 link = SShaderVertexAttribute::NO_PARAMETER, bool atlas = false) {
    std::vector<SShaderVertexAttribute> inputs;
    // Keeps the caller's order of attributes, which some tests use to put a good attribute before
    // a refused one.
    for (u8 a : attributes)
      inputs.emplace_back(getVertexAttributeName(a), a, EVCT_FLOAT, 0, 0,
                          a == EVA_TEXCOORD0 ? link : SShaderVertexAttribute::NO_PARAMETER);
    // All three parameters are declared whatever the link says. One that nothing links to
    // texcoord0 must have no effect, although it has a value in the material.
    IShaderPtr shader = makeTableShader(
        1, "batched",
        {{"uvScale", ESPT_TEXCOORD_SCALE, ESPVT_FLOAT_VECTOR_2, 1, 0, EVA_TEXCOORD0},
         {"uvMatrix", ESPT_TEXTURE_MATRIX, ESPVT_FLOAT_MATRIX_4, 1, 1, EVA_TEXCOORD0},
         {"atlas", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1, 2, 0, atlas ? u16(EVA_TEXCOORD0) : SShaderParameterDef::NO_EXTRA}},
        inputs);
    // The list of each pass leads from the shader's parameters to the material's: Q_UV_SCALE, 0 in
    // the shader, is P_UV_SCALE, 1 in the material, because the colour or float comes first there.
    CMaterialRendererPtr renderer = makeTableRenderer(
        mDriver.get(), "r", {{"t", {{shader, {P_UV_SCALE, P_UV_MATRIX, P_ATLAS}}}}},
        {diffuse ? STableParameter{"diffuse", 6, ESPVT_COLOR} : STableParameter{"shine", 10, ESPVT_FLOAT},
         {"uvScale", 45, ESPVT_FLOAT_VECTOR_2},
         {"uvMatrix", 3, ESPVT_FLOAT_MATRIX_4},
         {"atlas", 2, ESPVT_SAMPLER_2D}});
    CMaterialPtr material = CMaterial::allocate(renderer, "m");
    // Alpha is the top byte; the batch stores blue, green, red, alpha, that is 30 20 10 80.
    // Without a diffuse colour parameter 0 is a float and must not be given a colour.
    if (diffuse) material->setParameter(P_DIFFUSE, 0, SColor(0x80102030));
    material->setParameter(P_UV_SCALE, 0, core::vector2df(2.f, 4.f));
    material->setParameter(P_ATLAS, 0, ITexturePtr(new AtlasTexture()));
    core::matrix4 shift;
    // Element 8 and not 12, as for positions: texture coordinates take row 2 as their translation.
    // The rest stays the identity, so only u moves.
    shift[8] = 0.5f;  // 2D translation row
    material->setParameter(P_UV_MATRIX, 0, shift);
    return material;
  }

  // Input streams in separate buffers, two vertices each.
  CVertexStreamsPtr makeInput(u32 mask, bool quantizedPositions = false, u8 positionComponents = 3) {
    // The mask decides which entries exist; the loop then replaces each entry by a stream with a
    // buffer of its own.
    CVertexStreamsPtr set = CVertexStreams::createFromMask(mask);
    set->setVertexCount(2);
    for (SVertexStreamEntry& entry : *set) {
      SVertexStream stream;
      if (entry.AttributeId == EVA_POSITION && quantizedPositions) {
        // With the scale 2 and the offset (1, 0, 0) set below, these decode to (3, 2, 2) and (1,
        // 0, 0).
        const s16 shorts[] = {1, 1, 1, 0, 0, 0};
        stream = {makeDataBuffer(mDriver.get(), EBK_VERTEX_DATA, shorts, sizeof(shorts)), 0, EVAVT_SHORT, 3, 0, 6};
      } else if (entry.AttributeId == EVA_POSITION) {
        const f32 points[] = {1, 2, 3, 4, 5, 6};
        // Fewer components change only the declared format: the stride stays 12 and the data stays
        // the same.
        stream = {makeDataBuffer(mDriver.get(), EBK_VERTEX_DATA, points, sizeof(points)), 0, EVAVT_FLOAT,
                  positionComponents, 0, 12};
      } else if (entry.AttributeId == EVA_TEXCOORD0) {
        const f32 uv[] = {0.5f, 0.25f, 1, 1};
        stream = {makeDataBuffer(mDriver.get(), EBK_VERTEX_DATA, uv, sizeof(uv)), 0, EVAVT_FLOAT, 2, 0, 8};
      } else if (entry.AttributeId == EVA_NORMAL) {
        // 127 is the largest signed byte and stands for 1.0, so these are the unit vectors along x
        // and z.
        const s8 normals[] = {127, 0, 0, 0, 0, 127};
        stream = {makeDataBuffer(mDriver.get(), EBK_VERTEX_DATA, normals, sizeof(normals)), 0, EVAVT_BYTE, 3, 0, 3};
      } else {
        const u8 bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        stream = {makeDataBuffer(mDriver.get(), EBK_VERTEX_DATA, bytes, sizeof(bytes)), 0, EVAVT_UBYTE, 4, 0, 4};
      }
      // The entry's position in the set is its stream index, the value that the attribute tables
      // refer to.
      set->setStream(u32(&entry - set->begin()), stream);
    }
    if (quantizedPositions) set->setPositionQuantization(core::vector3df(2, 2, 2), core::vector3df(1, 0, 0));
    return set;
  }

  // The batch: every batchable attribute interleaved in one buffer of 4 vertices.
  void makeBatch() {
    // Replaces batch and buffer, so nothing of an earlier case is left and bytes not written read
    // as zero.
    mBatch = CVertexStreams::createFromMask(kBatchMask);
    mBatchBuffer = makeDataBuffer(mDriver.get(), EBK_VERTEX_DATA, nullptr, 4 * 64);
    mBatch->setupStreams(mBatchBuffer, kBatchMask);
    mBatch->setVertexCount(4);
    // One entry for every attribute, not just those in the mask: the table is indexed by attribute
    // and starts out uninitialised.
    for (u32 a = 0; a < EVA_COUNT; ++a) mOutMap[a] = mBatch->getStreamIndex(a);
  }

  bool append(const CMaterialPtr& material, const CVertexStreamsPtr& input, bool world = true) {
    for (u32 a = 0; a < EVA_COUNT; ++a) mInMap[a] = input->getStreamIndex(a);
    // Takes two input vertices from vertex 0 on.
    SBatchInputItem in{mInMap, input.get(), 0, 2, material.get(), 0, 9};
    // Writes from batch vertex 1 on, so vertices 1 and 2 are filled while 0 and 3 show any write
    // outside the range. The mask ~0u lets every attribute through.
    SBatchOutputItem out{mOutMap, mBatch.get(), 1, ~0u};
    return appendVertices(in, out, mDriver.get(), world, world, true);
  }

  // The bytes of an attribute of batch vertex v.
  std::vector<u8> element(u32 attribute, u32 v) const {
    // The attribute must be part of the batch: the result of the search is used without a check.
    const SVertexStreamEntry& e = *mBatch->cfind(attribute);
    const u8* p = static_cast<const u8*>(mBatchBuffer->getData()) + e.Offset + e.Stride * v;
    return std::vector<u8>(p, p + e.getElementSize());
  }
  // Comparing bytes instead of floats makes the check exact: +0 and -0, equal as floats, differ
  // here.
  static std::vector<u8> floats(std::initializer_list<f32> values) {
    std::vector<u8> out(values.size() * 4);
    std::memcpy(out.data(), values.begin(), out.size());
    return out;
  }

  static constexpr u32 kBatchMask = bit(0) | bit(1) | bit(15) | bit(16) | bit(26);
  boost::intrusive_ptr<video::test::CRecordingDriver> mDriver = new video::test::CRecordingDriver();
  CVertexStreamsPtr mBatch;
  IBufferPtr mBatchBuffer;
  u8 mInMap[EVA_COUNT];
  u8 mOutMap[EVA_COUNT];
};

TEST_F(AppendVerticesTest, EdgeCasesOfTheAttributeGroups) {
  // The shader reads all four attributes in each case, so one that the input lacks has to be
  // filled with its default.
  const std::vector<u8> reads = {EVA_POSITION, EVA_TEXCOORD0, EVA_NORMAL, EVA_COLOR0};
  struct Case {
    const char* name;
    u32 inputMask;
    bool quantized, diffuse;
    u32 attribute;
    std::vector<u8> expected;  // batch vertex 1
  };
  // The quantized position is 1 * 2 + 1 = 3 in x and 1 * 2 = 2 in y and z. A missing normal
  // becomes (0, 1, 0), missing texture coordinates (0, 0). A missing colour comes from the
  // material's diffuse colour, or is white if the material has none.
  const Case cases[] = {
      {"float positions", bit(0), false, true, EVA_POSITION, floats({1, 2, 3})},
      {"quantized (1,1,1)", bit(0), true, true, EVA_POSITION, floats({3, 2, 2})},
      {"byte normal", bit(0) | bit(15), false, true, EVA_NORMAL, floats({1, 0, 0})},
      {"no normal", bit(0), false, true, EVA_NORMAL, floats({0, 1, 0})},
      {"no texcoords", bit(0), false, true, EVA_TEXCOORD0, floats({0, 0})},
      {"colour copied", bit(0) | bit(16), false, true, EVA_COLOR0, {1, 2, 3, 4}},
      {"no colour: diffuse_color", bit(0), false, true, EVA_COLOR0, {0x30, 0x20, 0x10, 0x80}},
      {"no colour, no diffuse: white", bit(0), false, false, EVA_COLOR0, {255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    makeBatch();
    // World space is off, so the expected positions are those of the input, only decoded.
    EXPECT_TRUE(append(makeMaterial(reads, c.diffuse), makeInput(c.inputMask, c.quantized), false)) << c.name;
    EXPECT_EQ(element(c.attribute, 1), c.expected) << c.name;
    EXPECT_EQ(element(c.attribute, 0), std::vector<u8>(c.expected.size(), 0)) << c.name << ": before the offset";
    EXPECT_FALSE(mBatchBuffer->isMapped());
  }
}

TEST_F(AppendVerticesTest, PositionsAndDirectionsMoveToWorldSpace) {
  makeBatch();
  // Row 0 becomes (0, 1, 0) and row 1 (-1, 0, 0). The position (1, 2, 3) gives x = -2 + 10 = 8, y
  // = 1, z = 3; the normal (1, 0, 0) turns to (0, 1, 0) and does not take the translation.
  core::matrix4 world;
  world[12] = 10.f;  // translate x
  world[0] = 0.f;    // and turn x onto y
  world[1] = 1.f;
  world[4] = -1.f;
  world[5] = 0.f;
  mDriver->setTransform(ETS_WORLD, world);
  ASSERT_TRUE(append(makeMaterial({EVA_POSITION, EVA_NORMAL}, true), makeInput(bit(0) | bit(15))));
  EXPECT_EQ(element(EVA_POSITION, 1), floats({8, 1, 3}));
  EXPECT_EQ(element(EVA_NORMAL, 1), floats({0, 1, 0}));
  // The second input vertex (4, 5, 6): x = -5 + 10, y = 4. It shows that the vertices after the
  // first are transformed as well.
  EXPECT_EQ(element(EVA_POSITION, 2), floats({5, 4, 6}));
}

TEST_F(AppendVerticesTest, TheIdentityGivesTheProductsBitsInAPackedOrAnInterleavedBatch) {
  // ((x 1 + y 0) + z 0) + 0: -0 comes out as +0, every finite value as it is.
  const f32 points[] = {-0.f, 2.5f, -3.f, 1e-40f, -0.f, 6.f};
  for (bool packed : {true, false}) {
    SCOPED_TRACE(packed ? "positions only, packed" : "interleaved");
    const u32 mask = packed ? bit(0) : kBatchMask;
    // Built by hand instead of by makeBatch(), because the packed round needs a batch that holds
    // positions alone.
    mBatch = CVertexStreams::createFromMask(mask);
    mBatchBuffer = makeDataBuffer(mDriver.get(), EBK_VERTEX_DATA, nullptr, 4 * 64);
    mBatch->setupStreams(mBatchBuffer, mask);
    mBatch->setVertexCount(4);
    for (u32 a = 0; a < EVA_COUNT; ++a) mOutMap[a] = mBatch->getStreamIndex(a);
    if (packed) {
      // Makes sure the round tests what it says: a stride of 12 leaves no gap between positions.
      ASSERT_EQ(mBatch->getPositionStream().Stride, 12u);
    }
    CVertexStreamsPtr input = CVertexStreams::createFromMask(bit(0));
    input->setVertexCount(2);
    input->setStream(0, {makeDataBuffer(mDriver.get(), EBK_VERTEX_DATA, points, sizeof(points)), 0,
                         EVAVT_FLOAT, 3, 0, 12});
    // Set explicitly, since append() asks for world space by default: a shortcut for the identity
    // must still give what the multiplication gives.
    mDriver->setTransform(ETS_WORLD, core::matrix4());
    ASSERT_TRUE(append(makeMaterial({EVA_POSITION}, true), input));
    // The expected 0 is +0 and the comparison is by bytes, so copying the input's -0 unchanged
    // would fail here.
    EXPECT_EQ(element(EVA_POSITION, 1), floats({0.f, 2.5f, -3.f}));
    EXPECT_EQ(element(EVA_POSITION, 2), floats({1e-40f, 0.f, 6.f}));
  }
}

TEST_F(AppendVerticesTest, ModifiersAreBakedInListOrder) {
  struct Case {
    const char* name;
    // An index into the shader's parameters, not the material's.
    u16 link;
    bool atlas;
    std::vector<u8> expected;
  };
  // (0.5, 0.25): scaled by (2, 4); shifted by 0.5 in u; in the atlas halved
  // and shifted by 0.25 in u. The linked modifier comes first, the texture
  // after it.
  const Case cases[] = {
      {"scale", Q_UV_SCALE, false, floats({1.f, 1.f})},
      {"matrix", Q_UV_MATRIX, false, floats({1.f, 0.25f})},
      {"scale then atlas", Q_UV_SCALE, true, floats({0.75f, 0.5f})},
      {"matrix then atlas", Q_UV_MATRIX, true, floats({0.75f, 0.125f})},
      {"atlas alone", SShaderVertexAttribute::NO_PARAMETER, true, floats({0.5f, 0.125f})},
      {"none", SShaderVertexAttribute::NO_PARAMETER, false, floats({0.5f, 0.25f})},
  };
  for (const Case& c : cases) {
    makeBatch();
    // The material reads no positions although the input has them; the modifiers must work without
    // the position being read.
    ASSERT_TRUE(append(makeMaterial({EVA_TEXCOORD0}, true, c.link, c.atlas), makeInput(bit(0) | bit(1)))) << c.name;
    EXPECT_EQ(element(EVA_TEXCOORD0, 1), c.expected) << c.name;
  }
}

TEST_F(AppendVerticesTest, ItemsThatCannotBeBatchedFailWithNothingWritten) {
  struct Case {
    const char* name;
    std::vector<u8> reads;
    CVertexStreamsPtr input;
    const char* log;
  };
  CVertexStreamsPtr shortPositions = makeInput(bit(0) | bit(26));
  // The buffer has 24 bytes. With this stride vertex 1 starts at 24 and its three floats would end
  // at 36.
  shortPositions->getStream(0).Stride = 24;  // vertex 1 would end past the buffer
  // In the first two cases a good attribute stands before the refused one, so the checks for all
  // attributes must be done before the first is written. Two-component positions are refused
  // rather than filled up to three.
  const Case cases[] = {
      {"skin weights", {EVA_POSITION, EVA_SKIN_WEIGHTS}, makeInput(bit(0) | bit(26)),
       "Cannot batch an item with stream skin_weights"},
      {"two-component positions", {EVA_TEXCOORD0, EVA_POSITION}, makeInput(bit(0) | bit(1), false, 2),
       "Cannot batch an item with stream position"},
      {"positions past their buffer", {EVA_POSITION}, shortPositions, "Cannot batch an item with stream position"},
  };
  for (const Case& c : cases) {
    makeBatch();
    LogCapture log;
    // Keeps an assertion raised on the way from ending the test; how many there are is left open.
    AssertCapture asserts;
    EXPECT_FALSE(append(makeMaterial(c.reads, true), c.input)) << c.name;
    EXPECT_EQ(log.count(c.log, ELL_WARNING), 1) << c.name;
    // Compares the whole buffer of 256 bytes, not just the vertices of the item.
    EXPECT_EQ(readAs<u8>(mBatchBuffer), std::vector<u8>(4 * 64, 0)) << c.name << ": nothing written";
    EXPECT_FALSE(mBatchBuffer->isMapped()) << c.name;
    // The input buffers must be released too, including that of the attribute that passed its
    // check.
    for (const SVertexStreamEntry& e : *c.input) EXPECT_FALSE(e.Buffer->isMapped()) << c.name;
  }
}

TEST_F(AppendVerticesTest, AttributesTheBatchLacksOrMasksOutAreSkipped) {
  makeBatch();
  // Built here because append() lets every attribute through; this mask clears just the first
  // colour.
  SBatchOutputItem out{mOutMap, mBatch.get(), 1, ~bit(EVA_COLOR0)};
  // Bit 17 is a second colour, which the batch has no stream for: it is skipped for that reason,
  // the first colour because of the mask.
  CVertexStreamsPtr input = makeInput(bit(0) | bit(16) | bit(17));
  for (u32 a = 0; a < EVA_COUNT; ++a) mInMap[a] = input->getStreamIndex(a);
  const CMaterialPtr material = makeMaterial({EVA_COLOR0, EVA_COLOR1, EVA_POSITION}, true);
  SBatchInputItem in{mInMap, input.get(), 0, 2, material.get(), 0, 9};
  // Skipping is no failure, and the position, listed after both colours, is still written.
  EXPECT_TRUE(appendVertices(in, out, mDriver.get(), false, false, true));
  // Zero means untouched: a copied colour would be 1, 2, 3, 4 and the default the diffuse colour.
  EXPECT_EQ(element(EVA_COLOR0, 1), std::vector<u8>(4, 0)) << "masked out";
  EXPECT_EQ(element(EVA_POSITION, 1), floats({1, 2, 3}));
}

// A kept decision is repeated while the table entries of the attributes the
// shader reads stay; an entry it reads pointing elsewhere is decided anew,
// one it does not read is free to change.
TEST_F(AppendVerticesTest, AKeptDecisionFollowsTheTableEntriesOfTheAttributesItReads) {
  makeBatch();
  // Positions in stream 0; stream 1 (the normal's) holds float triples too.
  CVertexStreamsPtr input = makeInput(bit(0) | bit(15));
  const f32 other[] = {7, 8, 9, 10, 11, 12};
  // Gives stream 1 the format of stream 0 in another buffer. The formats then agree, and only the
  // table entry tells which stream is to be read.
  input->setStream(1, SVertexStream{makeDataBuffer(mDriver.get(), EBK_VERTEX_DATA, other, sizeof(other)), 0,
                                    EVAVT_FLOAT, 3, 0, 12});
  const CMaterialPtr material = makeMaterial({EVA_POSITION}, true);
  // Lives outside the loop, so each step starts with the decision of the step before.
  SBatchVertexPlan plan;
  struct Step {
    const char* name;
    u8 positionStream;
    u8 normalStream;
    std::vector<u8> expected;  // batch vertex 1's position
  };
  // The third step is the critical one: following the kept decision blindly would read stream 0
  // again and give (1, 2, 3).
  const Step steps[] = {
      {"decided", 0, 1, floats({1, 2, 3})},
      {"an entry the shader does not read changed", 0, 255, floats({1, 2, 3})},
      {"the position read from the other stream", 1, 255, floats({7, 8, 9})},
      {"and back", 0, 255, floats({1, 2, 3})},
  };
  for (const Step& s : steps) {
    // 255 stands for no stream. Clearing the table first leaves just the two entries that the step
    // sets.
    for (u32 a = 0; a < EVA_COUNT; ++a) mInMap[a] = 255;
    mInMap[EVA_POSITION] = s.positionStream;
    mInMap[EVA_NORMAL] = s.normalStream;
    SBatchInputItem in{mInMap, input.get(), 0, 2, material.get(), 0, 0};
    SBatchOutputItem out{mOutMap, mBatch.get(), 1, ~0u};
    ASSERT_TRUE(appendVertices(in, out, mDriver.get(), false, false, true, &plan)) << s.name;
    EXPECT_EQ(element(EVA_POSITION, 1), s.expected) << s.name;
  }
}

// Draws of other meshes whose streams have the format the decision was
// made for follow it, each converted from its own buffer with its own
// quantization; another format is decided anew.
TEST_F(AppendVerticesTest, AKeptDecisionServesOtherMeshesOfTheSameFormat) {
  makeBatch();
  const CMaterialPtr material = makeMaterial({EVA_POSITION}, true);
  // Two vertices in 24 bytes. Quantization can be set on float positions as well and is then
  // applied to them.
  auto floatMesh = [&](std::vector<f32> points, bool quantized) {
    CVertexStreamsPtr input = makeInput(bit(0));
    input->setStream(0, SVertexStream{makeDataBuffer(mDriver.get(), EBK_VERTEX_DATA, points.data(), 24), 0,
                                      EVAVT_FLOAT, 3, 0, 12});
    if (quantized) input->setPositionQuantization(core::vector3df(2, 2, 2), core::vector3df(1, 0, 0));
    return input;
  };
  struct Step {
    const char* name;
    CVertexStreamsPtr input;
    std::vector<u8> expected;  // batch vertex 2's position
  };
  // The expected values belong to the second input vertex. Quantized, (10, 11, 12) gives (21, 22,
  // 24), so scale and offset must come from the current mesh although the format is the same. The
  // 16-bit step changes the format, and the last one has to change back.
  const Step steps[] = {
      {"decided", floatMesh({1, 2, 3, 4, 5, 6}, false), floats({4, 5, 6})},
      {"another buffer of the same format", floatMesh({7, 8, 9, 10, 11, 12}, false), floats({10, 11, 12})},
      {"the same format, quantized", floatMesh({7, 8, 9, 10, 11, 12}, true), floats({21, 22, 24})},
      {"16-bit positions", makeInput(bit(0), true), floats({1, 0, 0})},
      {"floats again", floatMesh({1, 2, 3, 4, 5, 6}, false), floats({4, 5, 6})},
  };
  // One plan for all steps: a buffer or quantization remembered from the first mesh would show up
  // in the later ones.
  SBatchVertexPlan plan;
  for (const Step& s : steps) {
    for (u32 a = 0; a < EVA_COUNT; ++a) mInMap[a] = s.input->getStreamIndex(a);
    SBatchInputItem in{mInMap, s.input.get(), 0, 2, material.get(), 0, 0};
    SBatchOutputItem out{mOutMap, mBatch.get(), 1, ~0u};
    ASSERT_TRUE(appendVertices(in, out, mDriver.get(), false, false, true, &plan)) << s.name;
    EXPECT_EQ(element(EVA_POSITION, 2), s.expected) << s.name;
  }
}

TEST_F(AppendVerticesTest, MoreThan65535VerticesAreAllConverted) {
  // More than 16 bits can count: cut to 16 bits it would be 70000 - 65536 = 4464.
  constexpr u32 kCount = 70000;
  std::vector<f32> points(3 * kCount);
  // x is the vertex's own number, which a float holds exactly at this size; y and z stay zero. A
  // vertex written to the wrong place is thus recognised by its value.
  for (u32 i = 0; i < kCount; ++i) points[3 * i] = f32(i);
  CVertexStreamsPtr input = CVertexStreams::createFromMask(bit(0));
  input->setStream(0, SVertexStream{makeDataBuffer(mDriver.get(), EBK_VERTEX_DATA, points.data(), 12 * kCount), 0,
                                    EVAVT_FLOAT, 3, 0, 12});
  input->setVertexCount(kCount);
  CVertexStreamsPtr batch = CVertexStreams::createFromMask(bit(0));
  // Exactly as large as the result, so the item fills the batch from the first to the last vertex.
  IBufferPtr out = makeDataBuffer(mDriver.get(), EBK_VERTEX_DATA, nullptr, 12 * kCount);
  batch->setupStreams(out, bit(0));
  for (u32 a = 0; a < EVA_COUNT; ++a) {
    mInMap[a] = input->getStreamIndex(a);
    mOutMap[a] = batch->getStreamIndex(a);
  }
  core::matrix4 world;
  // Moves x by 1, so that even vertex 0 differs from a buffer that was never written.
  world[12] = 1.f;
  mDriver->setTransform(ETS_WORLD, world);
  const CMaterialPtr material = makeMaterial({EVA_POSITION}, true);
  SBatchInputItem in{mInMap, input.get(), 0, kCount, material.get(), 0, 0};
  // Starts at batch vertex 0, unlike append(), because the batch has no room for a vertex in
  // front.
  SBatchOutputItem target{mOutMap, batch.get(), 0, ~0u};
  ASSERT_TRUE(appendVertices(in, target, mDriver.get(), true, true, true));
  const std::vector<f32> written = readAs<f32>(out);
  // The first and the last vertex and those around 65536, where a 16-bit counter would stop or
  // start again.
  for (u32 i : {0u, 65534u, 65535u, 65536u, kCount - 1})
    EXPECT_EQ(written[3 * i], f32(i) + 1.f) << "vertex " << i << " is converted, none truncated";
}

}  // namespace
}  // namespace orvane::core
