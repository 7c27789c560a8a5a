// The shader batch adapter: the batch vertex layout of a shader's attributes
// (through the batch buffer, new batch streams and a layout builder), the one
// batch material of a shader and how the source's values reach it, and which
// materials may share a batch.
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "logCapture.h"
#include "orvane/core/matrix4.h"
#include "orvane/video/CBatchMeshBuffer.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/CVertexAttributeMap.h"
#include "tableRendererSupport.h"
#include "video/CShaderBatchAdapter.h"
#include "videoDriverTestSupport.h"

namespace orvane::video::test {
namespace {

// Declares three floats for whatever attribute is asked for. The layouts expected below still have
// two floats for texture coordinates and four bytes for colours, so the batch's format does not
// follow the shader's declaration.
SShaderVertexAttribute shaderAttribute(u8 attribute) {
  return SShaderVertexAttribute(getVertexAttributeName(attribute), attribute, EVCT_FLOAT, 3, attribute);
}

// The order of the attributes matters: the batch layout is expected to follow it, and the cases
// below pair their entries with it by index.
IShaderPtr shaderReading(const std::vector<u8>& attributes,
                         std::vector<SShaderParameterDef> parameters = {}) {
  std::vector<SShaderVertexAttribute> list;
  for (u8 a : attributes) list.push_back(shaderAttribute(a));
  return makeTableShader(11, "lit", std::move(parameters), std::move(list));
}

// Records what the adapter reports.
struct SLayoutRecorder : IVertexLayoutBuilder {
  void begin() override { Calls.push_back("begin"); }
  // Goes into Attributes and not into Calls, so Calls shows whether the description was begun and
  // ended, whatever the number of attributes.
  void addAttribute(u8 attribute, u32 offset, u16 valueType, u8 count) override {
    Attributes.push_back({attribute, offset, valueType, count});
  }
  bool end(u32 vertexSize) override {
    Calls.push_back("end");
    Size = vertexSize;
    // The test sets this answer to see whether the adapter passes a builder's refusal on.
    return Answer;
  }
  struct SEntry {
    // Wider than the reported u8 and u16 values, so that they compare and print as numbers rather
    // than characters.
    u32 Attribute, Offset, ValueType, Count;
  };
  std::vector<std::string> Calls;
  std::vector<SEntry> Attributes;
  u32 Size = 0;
  bool Answer = true;
};

struct SLayoutCase {
  const char* Name;
  std::vector<u8> ShaderAttributes;
  // Per shader attribute: the batch attribute, offset, value type and count.
  std::vector<SLayoutRecorder::SEntry> Expected;
  // The size of a whole vertex after rounding up to a multiple of 4, not the end of the last
  // attribute.
  u32 Stride;
};

TEST(ShaderBatchAdapterTest, LaysTheShadersAttributesOutInterleaved) {
  // Offsets are running sums. In the first case 12 + 8 + 12 + 4 bytes give 36. With an instance id
  // the sum reaches 13; the tangent after it moves to 16 and ends at 28, and without a tangent the
  // stride itself is raised to 16.
  const std::vector<SLayoutCase> cases = {
      {"position, texture coordinate 0, normal, colour 0",
       {EVA_POSITION, EVA_TEXCOORD0, EVA_NORMAL, EVA_COLOR0},
       {{EVA_POSITION, 0, EVAVT_FLOAT, 3},
        {EVA_TEXCOORD0, 12, EVAVT_FLOAT, 2},
        {EVA_NORMAL, 20, EVAVT_FLOAT, 3},
        {EVA_COLOR0, 32, EVAVT_UBYTE, 4}},
       36},
      {"position and instance id: 13 bytes raised to 16",
       {EVA_POSITION, EVA_INSTANCE_ID},
       {{EVA_POSITION, 0, EVAVT_FLOAT, 3}, {EVA_INSTANCE_ID, 12, EVAVT_UBYTE, 1}},
       16},
      {"an offset after the instance id is raised to a multiple of 4",
       {EVA_POSITION, EVA_INSTANCE_ID, EVA_TANGENT0},
       {{EVA_POSITION, 0, EVAVT_FLOAT, 3},
        {EVA_INSTANCE_ID, 12, EVAVT_UBYTE, 1},
        {EVA_TANGENT0, 16, EVAVT_FLOAT, 3}},
       28},
      {"texture coordinates 2 and 5 take the batch's first two",
       {EVA_POSITION, EVA_TEXCOORD0 + 2, EVA_TEXCOORD0 + 5},
       {{EVA_POSITION, 0, EVAVT_FLOAT, 3},
        {EVA_TEXCOORD0, 12, EVAVT_FLOAT, 2},
        {EVA_TEXCOORD0 + 1, 20, EVAVT_FLOAT, 2}},
       28},
  };
  boost::intrusive_ptr<CRecordingDriver> driver = new CRecordingDriver(true);
  for (const SLayoutCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new adapter for each case, since an adapter belongs to one shader and its layout.
    CShaderBatchAdapter adapter(shaderReading(c.ShaderAttributes));

    SLayoutRecorder recorder;
    EXPECT_TRUE(adapter.describeVertexLayout(recorder));
    EXPECT_EQ(recorder.Calls, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(recorder.Size, c.Stride);
    // Fatal on purpose: the loop below indexes both lists by the same i.
    ASSERT_EQ(recorder.Attributes.size(), c.Expected.size());
    for (size_t i = 0; i < c.Expected.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(recorder.Attributes[i].Attribute, c.Expected[i].Attribute);
      EXPECT_EQ(recorder.Attributes[i].Offset, c.Expected[i].Offset);
      EXPECT_EQ(recorder.Attributes[i].ValueType, c.Expected[i].ValueType);
      EXPECT_EQ(recorder.Attributes[i].Count, c.Expected[i].Count);
    }
    // The recorder keeps its entries from the first call and gathers more in this one; just the
    // returned value is checked from here on.
    recorder.Answer = false;
    EXPECT_FALSE(adapter.describeVertexLayout(recorder)) << "the builder's answer is the adapter's";

    // New batch streams and the batch buffer of a driver's ring get the same.
    CVertexStreamsPtr streams;
    CVertexAttributeMapPtr map;
    // Both arguments are outputs: the streams in the batch's layout and the map from the shader's
    // attributes to those streams.
    adapter.createBatchVertexStreams(streams, map);
    ASSERT_TRUE(streams && map);
    boost::intrusive_ptr<CBatchMeshBuffer> batch =
        new CBatchMeshBuffer(4096, 1024, driver.get(), EBU_NONE, 0xFFFFFFFFu, EIT_16BIT);
    // The buffer has to be attached before its stride, its streams and the adapter's attribute map
    // are read, as these depend on the layout set here.
    adapter.attachBatchBuffer(batch.get());
    EXPECT_EQ(batch->getVertexStride(), c.Stride);
    CMaterialVertexAttributeMapPtr batchMap;
    adapter.getAttributeMap(batchMap);
    for (size_t i = 0; i < c.Expected.size(); ++i) {
      SCOPED_TRACE(i);
      const u8 shaderAttribute = c.ShaderAttributes[i];
      // The free-standing streams and those of the batch buffer must describe the same vertex, or
      // data laid out for one could not be read through the other.
      for (const CVertexStreams* set : {streams.get(), batch->getVertexStreams().get()}) {
        const SVertexStreamEntry* entry = set->cfind(c.Expected[i].Attribute);
        // A missing attribute gives end(), so the test has to stop here before the entry is
        // dereferenced.
        ASSERT_NE(entry, set->end());
        EXPECT_EQ(entry->Offset, c.Expected[i].Offset);
        EXPECT_EQ(entry->ValueType, c.Expected[i].ValueType);
        EXPECT_EQ(entry->ArraySize, c.Expected[i].Count);
        EXPECT_EQ(entry->Stride, c.Stride);
      }
      // The two sides use different attributes. In the last case the shader's texture coordinate 2
      // must lead to the stream that holds the batch's texture coordinate 0, and its coordinate 5
      // to the batch's coordinate 1.
      EXPECT_EQ(map->getStreamIndex(shaderAttribute), s8(streams->getStreamIndex(c.Expected[i].Attribute)))
          << "the shader's attribute reads the batch stream";
      EXPECT_EQ(batchMap->getStreamIndex(0, shaderAttribute),
                batch->getVertexStreams()->getStreamIndex(c.Expected[i].Attribute));
    }
    // The layout is bound to the batch's own vertex buffer, not just described.
    EXPECT_EQ(batch->getVertexStreams()->getPositionStream().Buffer, batch->getVertexBuffer());
  }
}

TEST(ShaderBatchAdapterTest, RefusesToDescribeAttributesABatchCannotHold) {
  // The casts give the list a single element type, which a braced list in a range-based for needs.
  for (u8 attribute : {u8(EVA_SKIN_WEIGHTS), u8(EVA_SKIN_INDICES), u8(EVA_CUSTOM)}) {
    SCOPED_TRACE(int(attribute));
    // The attribute that cannot be held comes last, after two that can. That no begin() is
    // recorded shows that the whole list is checked before the builder is told of it.
    CShaderBatchAdapter adapter(shaderReading({EVA_POSITION, EVA_NORMAL, attribute}));
    SLayoutRecorder recorder;
    EXPECT_FALSE(adapter.describeVertexLayout(recorder));
    EXPECT_TRUE(recorder.Calls.empty()) << "nothing is reported";
  }
}

// A shader with one parameter of each kind the batch material treats apart,
// on one renderer, and a material of it with values that are not the batch's.
class BatchMaterialTest : public testing::Test {
 protected:
  // These values are indices into mParameters, so the order here and the order of the list in
  // SetUp() must stay the same. A new kind has to be inserted at the same place in both.
  enum : u16 {
    TEXTURE,
    ATLAS_TEXTURE,
    TEXTURE_MATRIX,
    TEXTURE_MATRIX_3,
    SCALE_OFFSET,
    SCALE2,
    SCALE3,
    OFFSET2,
    OFFSET3,
    TINT,
    BONES,
    INSTANCED,
    COUNT
  };

  void SetUp() override {
    mDriver = new CRecordingDriver(true);
    // Apart from their names, the first two entries differ in the extra value: atlasTexture has
    // the index 0 and texture has none. That decides whether the batch takes the atlas or the
    // source's own texture.
    mParameters = {
        {"texture", ESPT_TEXTURE, ESPVT_SAMPLER_2D},
        {"atlasTexture", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1, 0},
        {"textureMatrix", ESPT_TEXTURE_MATRIX, ESPVT_FLOAT_MATRIX_4},
        {"textureMatrix3", ESPT_TEXTURE_MATRIX, ESPVT_FLOAT_MATRIX_3},
        {"scaleOffset", ESPT_TEXCOORD_SCALE_OFFSET, ESPVT_FLOAT_VECTOR_4},
        {"scale2", ESPT_TEXCOORD_SCALE, ESPVT_FLOAT_VECTOR_2},
        {"scale3", ESPT_TEXCOORD_SCALE, ESPVT_FLOAT_VECTOR_3},
        {"offset2", ESPT_TEXCOORD_OFFSET, ESPVT_FLOAT_VECTOR_2},
        {"offset3", ESPT_TEXCOORD_OFFSET, ESPVT_FLOAT_VECTOR_3},
        {"tint", ESPT_COLOR, ESPVT_FLOAT_VECTOR_4},
        {"bones", ESPT_BONE_MATRICES, ESPVT_FLOAT_MATRIX_4},
        {"instanced", ESPT_COLOR, ESPVT_FLOAT_VECTOR_4, 1, SShaderParameterDef::NO_EXTRA, ESPF_INSTANCIABLE},
    };
    const std::vector<STableParameter>& parameters = mParameters;
    std::vector<SShaderParameterDef> shaderParameters;
    for (u16 i = 0; i < parameters.size(); ++i) {
      // Shader parameter i has the id i and, through mSlots, reads material parameter i, so one
      // enum value serves for the shader, the source material and the batch material.
      shaderParameters.emplace_back(parameters[i].Name, parameters[i].Type, parameters[i].ValueType, 1, i,
                                    SShaderParameterDef::UNSET, parameters[i].Extra, parameters[i].Flags);
      mSlots.push_back(i);
    }
    mShader = shaderReading({EVA_POSITION, EVA_TEXCOORD0}, shaderParameters);
    mRenderer = makeTableRenderer(mDriver.get(), "stone", {{"t", {{mShader, mSlots}}}}, parameters);
    // A fatal failure in SetUp() keeps googletest from running the test body, so the tests can use
    // the renderer and the material without checking them again.
    ASSERT_TRUE(mRenderer);
    mMaterial = CMaterial::allocate(mRenderer, "wall");
    ASSERT_TRUE(mMaterial);
  }

  // The 4 x 4 size leaves room for two separate 2 x 2 regions, at (0, 0) and (2, 2), when the
  // texture serves as an atlas.
  ITexturePtr makeTexture(const char* name) {
    STextureDesc desc;
    desc.PixelFormat = 15;
    desc.Width = desc.Height = 4;
    return mDriver->getTextureManager()->addTexture(name, desc, false);
  }

  // Declared first and so destroyed last: the fixture's references to the material, the renderer
  // and the shader go before its reference to the driver.
  boost::intrusive_ptr<CRecordingDriver> mDriver;
  std::vector<STableParameter> mParameters;
  std::vector<u16> mSlots;
  IShaderPtr mShader;
  CMaterialRendererPtr mRenderer;
  CMaterialPtr mMaterial;
};

TEST_F(BatchMaterialTest, OneBatchMaterialNamedAfterTheFirstSource) {
  CShaderBatchAdapter adapter(mShader);
  // The first call creates the batch material; later calls with another source return the same
  // pointer but still carry that source's values over.
  CMaterial* first = adapter.getBatchMaterial(mMaterial.get(), 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(adapter.getBatchMaterial(mMaterial.get(), 0), first);
  CMaterialPtr other = CMaterial::allocate(mRenderer, "floor");
  EXPECT_EQ(adapter.getBatchMaterial(other.get(), 0), first) << "every batch of the shader shares it";
  // regex_match has to match the whole name: the source's name, an underscore and exactly ten
  // letters or digits. The ending is not fixed, so the test checks its form alone.
  EXPECT_TRUE(std::regex_match(std::string(first->getName()), std::regex("wall_[0-9A-Za-z]{10}")))
      << first->getName();
  // With a renderer of its own, the batch material can take another render state without changing
  // the one the source materials use.
  EXPECT_NE(first->getMaterialRenderer(), mRenderer) << "a renderer of its own";
  EXPECT_EQ(first->getMaterialRenderer()->getTechniqueCount(), 1u);
  EXPECT_EQ(adapter.getBatchMaterial(nullptr, 0), nullptr);
  EXPECT_EQ(adapter.getBatchMaterial(mMaterial.get(), 3), nullptr) << "a technique the source lacks";
}

TEST_F(BatchMaterialTest, SourceValuesReachTheBatchMaterialByTheirType) {
  ITexturePtr stone = makeTexture("stone");
  ITexturePtr atlas = makeTexture("atlas");
  // Regions of the atlas: they share its data.
  ITexturePtr packed = mDriver->getTextureManager()->createVirtualTexture("packed", atlas, 0, 0, 2, 2);
  // A second region of the same atlas, so the two texture parameters can show both outcomes: one
  // keeps its region, the other is replaced by the atlas.
  ITexturePtr unpacked = mDriver->getTextureManager()->createVirtualTexture("unpacked", atlas, 2, 2, 2, 2);
  ASSERT_TRUE(packed && unpacked);
  // The values set from here on differ from the neutral ones expected of the batch, so a matrix,
  // scale or offset that was copied by mistake would be noticed.
  core::matrix4 shifted;
  shifted[12] = 5.f;
  shifted[0] = 2.f;
  core::matrix3 stretched;
  stretched[0] = 3.f;
  ASSERT_TRUE(mMaterial->setParameter(TEXTURE, 0, unpacked));
  ASSERT_TRUE(mMaterial->setParameter(ATLAS_TEXTURE, 0, packed));
  ASSERT_TRUE(mMaterial->setParameter(TEXTURE_MATRIX, 0, shifted));
  ASSERT_TRUE(mMaterial->setParameter(TEXTURE_MATRIX_3, 0, stretched));
  ASSERT_TRUE(mMaterial->setParameter(SCALE_OFFSET, 0, core::vector4df(4, 4, 4, 4)));
  ASSERT_TRUE(mMaterial->setParameter(SCALE2, 0, core::vector2df(7, 7)));
  ASSERT_TRUE(mMaterial->setParameter(SCALE3, 0, core::vector3df(7, 7, 7)));
  ASSERT_TRUE(mMaterial->setParameter(OFFSET2, 0, core::vector2df(7, 7)));
  ASSERT_TRUE(mMaterial->setParameter(OFFSET3, 0, core::vector3df(7, 7, 7)));
  ASSERT_TRUE(mMaterial->setParameter(TINT, 0, core::vector4df(0.25f, 0.5f, 0.75f, 1.f)));
  ASSERT_TRUE(mMaterial->setParameter(INSTANCED, 0, core::vector4df(9, 9, 9, 9)));

  CShaderBatchAdapter adapter(mShader);
  // True because of the one parameter flagged ESPF_INSTANCIABLE.
  EXPECT_TRUE(adapter.hasInstanceParameters());
  CMaterial* batch = adapter.getBatchMaterial(mMaterial.get(), 0);
  ASSERT_NE(batch, nullptr);
  const u16 base = 0;  // the copy keeps the source's parameter list
  ITexture* texture = nullptr;
  ASSERT_TRUE(batch->getParameter(base + TEXTURE, 0, texture));
  EXPECT_EQ(texture, unpacked.get()) << "a texture parameter without an index keeps the source's texture";
  ASSERT_TRUE(batch->getParameter(base + ATLAS_TEXTURE, 0, texture));
  EXPECT_EQ(texture, atlas.get()) << "the texture whose data the source texture shares";
  core::matrix4 m4;
  ASSERT_TRUE(batch->getParameter(base + TEXTURE_MATRIX, 0, m4));
  // Identity rather than the source's shifted matrix, so the batch material applies no texture
  // transformation of its own; the scales and offsets below are neutral for the same reason.
  EXPECT_TRUE(m4.isIdentity());
  core::matrix3 m3;
  // Changes one element first, so that the comparison with a default matrix rests on what
  // getParameter writes.
  m3[0] = 0.f;
  ASSERT_TRUE(batch->getParameter(base + TEXTURE_MATRIX_3, 0, m3));
  EXPECT_EQ(m3, core::matrix3());
  core::vector4df v4;
  ASSERT_TRUE(batch->getParameter(base + SCALE_OFFSET, 0, v4));
  // Scale 1 in the first two components, offset 0 in the last two.
  EXPECT_EQ(v4, core::vector4df(1, 1, 0, 0));
  core::vector2df v2;
  core::vector3df v3;
  ASSERT_TRUE(batch->getParameter(base + SCALE2, 0, v2));
  EXPECT_EQ(v2, core::vector2df(1, 1));
  ASSERT_TRUE(batch->getParameter(base + SCALE3, 0, v3));
  EXPECT_EQ(v3, core::vector3df(1, 1, 1));
  ASSERT_TRUE(batch->getParameter(base + OFFSET2, 0, v2));
  // v2 still held (1, 1) from the scale, so the zeros must come from this parameter; the same goes
  // for v3 below.
  EXPECT_EQ(v2, core::vector2df(0, 0));
  ASSERT_TRUE(batch->getParameter(base + OFFSET3, 0, v3));
  EXPECT_EQ(v3, core::vector3df(0, 0, 0));
  ASSERT_TRUE(batch->getParameter(base + TINT, 0, v4));
  EXPECT_EQ(v4, core::vector4df(0.25f, 0.5f, 0.75f, 1.f)) << "every other type is copied";
  ASSERT_TRUE(batch->getParameter(base + INSTANCED, 0, v4));
  EXPECT_NE(v4, core::vector4df(9, 9, 9, 9)) << "per-instance parameters are not copied";

  // A later batch takes its first material's values into the same material.
  CMaterialPtr other = CMaterial::allocate(mRenderer, "floor");
  ASSERT_TRUE(other->setParameter(TINT, 0, core::vector4df(1, 0, 0, 1)));
  ASSERT_TRUE(other->setParameter(ATLAS_TEXTURE, 0, stone));
  // This call does more than compare pointers: it copies the values of "floor", which the checks
  // after it read back. The tint goes from (0.25, 0.5, 0.75, 1) to (1, 0, 0, 1).
  ASSERT_EQ(adapter.getBatchMaterial(other.get(), 0), batch);
  ASSERT_TRUE(batch->getParameter(base + TINT, 0, v4));
  EXPECT_EQ(v4, core::vector4df(1, 0, 0, 1));
  ASSERT_TRUE(batch->getParameter(base + ATLAS_TEXTURE, 0, texture));
  EXPECT_EQ(texture, stone.get()) << "a texture of its own is set as it is";
}

TEST_F(BatchMaterialTest, LaterSourcesBringTheirRenderState) {
  CShaderBatchAdapter adapter(mShader);
  CMaterial* batch = adapter.getBatchMaterial(mMaterial.get(), 0);
  ASSERT_NE(batch, nullptr);
  // A copy of the first renderer's state with blending turned on, so that one field tells the two
  // sources apart.
  SRenderState blended = mRenderer->getPass(0, 0).RenderState;
  blended.BlendEnable = 1;
  // The same parameters but a float where the first renderer has a colour.
  std::vector<STableParameter> parameters = mParameters;
  // Changes the material's side of the parameter; the shader and the slots stay as they were, so
  // the adapter meets the same parameter at the same index with another type.
  parameters[TINT].ValueType = ESPVT_FLOAT;
  CMaterialRendererPtr other =
      makeTableRenderer(mDriver.get(), "stoneBlended", {{"t", {{mShader, mSlots, blended}}}}, parameters);
  ASSERT_TRUE(other);
  // A known value, set after the batch material exists and before the second source arrives. Had
  // the adapter written anything to the tint, the last check would see it.
  ASSERT_TRUE(batch->setParameter(TINT, 0, core::vector4df(0.5f, 0.5f, 0.5f, 0.5f)));
  CMaterialPtr source = CMaterial::allocate(other, "glass");
  // The capture has to start before the call that logs the warning.
  orvane::test::LogCapture log;
  ASSERT_EQ(adapter.getBatchMaterial(source.get(), 0), batch);
  EXPECT_EQ(log.count("Batching: the parameter \"tint\" of the material \"glass\" does not match the batch "
                      "material's and is not copied.",
                      ELL_WARNING),
            1);
  // The mismatch costs one parameter and not the whole source: its render state is taken over all
  // the same.
  EXPECT_EQ(batch->getMaterialRenderer()->getPass(0, 0).RenderState.BlendEnable, 1u);
  core::vector4df tint;
  ASSERT_TRUE(batch->getParameter(TINT, 0, tint));
  EXPECT_EQ(tint, core::vector4df(0.5f, 0.5f, 0.5f, 0.5f)) << "a parameter of another type is left alone";
}

TEST_F(BatchMaterialTest, ComparesMaterialsLeavingOutBonesAndWeights) {
  CShaderBatchAdapter adapter(mShader);
  EXPECT_EQ(adapter.getMaterialCompareMask(), 0x3000u);
  // The clone starts with equal values, so each later answer depends on just the parameters
  // changed in between.
  CMaterialPtr same = mMaterial->clone();
  EXPECT_TRUE(adapter.areBatchable(mMaterial.get(), 0, same.get(), 0));
  EXPECT_FALSE(adapter.areBatchable(mMaterial.get(), 0, nullptr, 0));

  core::matrix4 bones;
  bones[12] = 3.f;
  ASSERT_TRUE(same->setParameter(BONES, 0, bones));
  // Bones and instance values are changed together before one check, which can succeed only if
  // both are left out of the comparison.
  ASSERT_TRUE(same->setParameter(INSTANCED, 0, core::vector4df(2, 2, 2, 2)));
  EXPECT_TRUE(adapter.areBatchable(mMaterial.get(), 0, same.get(), 0))
      << "bone matrices and per-instance values do not keep materials apart";
  // An ordinary parameter does count. From here on this material stands for one that cannot join,
  // also in the questions about the batch material below.
  ASSERT_TRUE(same->setParameter(TINT, 0, core::vector4df(2, 2, 2, 2)));
  EXPECT_FALSE(adapter.areBatchable(mMaterial.get(), 0, same.get(), 0));

  // The driver's question: may a material join the batch begun by another.
  CMaterialPtr batch;
  // Fills the empty pointer. isCompatible() then compares with this material, so the call has to
  // come first.
  adapter.makeBatchMaterial(batch, mMaterial, 0);
  ASSERT_TRUE(batch);
  EXPECT_TRUE(adapter.isCompatible(mMaterial->clone(), 0));
  // Refused for its tint, as in the direct comparison above.
  EXPECT_FALSE(adapter.isCompatible(same, 0));
  EXPECT_FALSE(adapter.isBatchableWithBatchMaterial(0, nullptr, 0));
  // A copy of the batch material fits the batch, while a null material is refused rather than
  // dereferenced.
  EXPECT_TRUE(adapter.isBatchableWithBatchMaterial(0, batch->clone().get(), 0));
}

}  // namespace
}  // namespace orvane::video::test
