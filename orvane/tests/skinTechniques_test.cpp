// The software and hardware matrix skin techniques: the palette product and
// the per-vertex blend, the streams a material leaves empty, the per-frame
// skip, hardware-only drawing, the performance warning and the neutralised
// shader parameters; the hardware technique's support test, palette base,
// weight mask and parameter-id cache; influence data that cannot be trusted.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "collada/detail/CColladaHardwareMatrixSkinTechnique.h"
#include "collada/detail/CColladaSoftwareSkinTechnique.h"
#include "orvane/CLanFactory.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CVertexStreams.h"
#include "platform/dialogs.h"
#include "skinTestSupport.h"

namespace orvane::test {
namespace skinTechniques_test {

using collada::SBoneBinding;
using collada::SSkinControllerData;
using collada::detail::CColladaHardwareMatrixSkinTechnique;
using collada::detail::CColladaSoftwareSkinTechnique;
using collada::detail::SSkinEntry;

using skinning::Bit;
using skinning::Translation;

// Storage of one host block, which the tests read back.
const collada::detail::SDynamicBufferSettings kHostSettings{video::EBU_NONE, 1, false};

// Three packed floats, 12 bytes. Source uses that size for its buffers and strides, and Read
// copies whole values of it, so a field added here breaks both.
struct SV3 {
  f32 x, y, z;
};

// One vertex's influences: up to four (bone, weight) pairs.
struct SInfluence {
  // All four index bytes go into the influence data whatever the weight count; a test that names
  // fewer bones leaves the rest zero.
  u8 bones[4];
  // Skin copies just the first `weights` of these, so later entries do not reach the technique.
  f32 weights[4];
};

// A quarter turn about Z (x' = -y, y' = x) moved by (x, y, z).
core::matrix4 QuarterTurnZ(f32 x, f32 y, f32 z) {
  // Elements run column by column: 0 to 3 are the image of the x axis, 4 to 7 that of y, 12 to 14
  // the translation. Setting m[1] to 1 sends x to y and m[4] to -1 sends y to -x, so (1, 0, 0)
  // lands on (0, 1, 0) before the move.
  core::matrix4 m = Translation(x, y, z);
  m[0] = 0;
  m[1] = 1;
  m[4] = -1;
  m[5] = 0;
  return m;
}

// The null driver with renderers for materials: one reading positions only,
// one reading positions and normals, and skinning ones whose shader has
// bone_matrices of a given size (and a weight_mask unless asked not to).
class SkinTechniques : public video::test::CRendererTest {
 protected:
  video::IBufferPtr Buffer(const void* data, u32 size) {
    return skinning::HostBuffer(driver.get(), data, size);
  }

  // A source of the vertices with positions and normals (each its own
  // float buffer), tangents and binormals when given.
  scene::CMeshBufferPtr Source(const std::vector<SV3>& positions, const std::vector<SV3>& normals,
                               const std::vector<SV3>& tangents = {},
                               const std::vector<SV3>& binormals = {}) {
    u32 mask = Bit(video::EVA_POSITION) | Bit(video::EVA_NORMAL);
    // Tangents and binormals are declared as a pair, so a test that passes tangents must pass
    // binormals of the same length as well.
    if (!tangents.empty()) mask |= Bit(video::EVA_TANGENT0) | Bit(video::EVA_BINORMAL0);
    const auto count = static_cast<u32>(positions.size());
    scene::CMeshBufferPtr source =
        new scene::CMeshBuffer(mask, video::CPrimitiveStream(0, count, video::EPT_TRIANGLES));
    video::CVertexStreams& streams = *source->getVertexStreams();
    streams.setVertexCount(count);
    auto put = [&](u32 attribute, const std::vector<SV3>& values) {
      // The buffer size comes from the number of positions, not from `values`, so each array needs
      // at least as many entries as `positions`; a shorter one would be read past its end.
      streams.setStreamAt(streams.find(attribute),
                          {Buffer(values.data(), count * 12), 0, video::EVAVT_FLOAT, 3, 0, 12, 0});
    };
    put(video::EVA_POSITION, positions);
    put(video::EVA_NORMAL, normals);
    if (!tangents.empty()) {
      put(video::EVA_TANGENT0, tangents);
      put(video::EVA_BINORMAL0, binormals);
    }
    return source;
  }

  // A skin of `bones` bones with `weights` weights per vertex.
  void Skin(u8 weights, const std::vector<SInfluence>& influences, s32 bones = 2) {
    // This sets the bone count, names, weight count, source id and influence buffer and leaves
    // InverseBindMatrices alone, so a test that needs those assigns them itself. The bone count is
    // independent of the bones the influences name, which lets a test use an index that is out of
    // range.
    mSkin.BoneCount = bones;
    mSkin.BoneNames.clear();
    for (s32 b = 0; b < bones; ++b) mSkin.BoneNames.push_back(("bone" + std::to_string(b)).c_str());
    mSkin.WeightsPerVertex = weights;
    mSkin.SourceId = "#body";
    // Each record is four index bytes followed by `weights` floats, without padding: 4 + 4 *
    // weights bytes, so 8 for one weight, 16 for three and 20 for four.
    std::vector<u8> bytes;
    for (const SInfluence& v : influences) {
      bytes.insert(bytes.end(), v.bones, v.bones + 4);
      const auto* w = reinterpret_cast<const u8*>(v.weights);
      // SInfluence holds four floats, so `weights` must not exceed 4 here, or the copy would run
      // past the array.
      bytes.insert(bytes.end(), w, w + 4 * weights);
    }
    mSkin.InfluenceBuffer = Buffer(bytes.data(), static_cast<u32>(bytes.size()));
  }

  // Binds bone j to mJoints[j] (null for a bone without a node).
  void BindJoints(const std::vector<const core::matrix4*>& joints) {
    // Nodes holds pointers, so the matrices must outlive every skin call that uses them. A
    // technique built earlier sees a later rebinding, which the once-per-frame test depends on.
    mBinding.Nodes = joints;
    mBinding.Flags = 0;
  }

  // A material reading `attributes`; a skinning one with bone matrices.
  video::CMaterialPtr Material(u32 attributes, u16 boneMatrices = 0, bool weightMask = true) {
    // The counter gives each material a renderer name and id of its own (skinning1 with 701, then
    // skinning2 with 702), so one test can make several without a clash.
    ++mRenderers;
    return skinning::AttributeMaterial(driver.get(), "skinning" + std::to_string(mRenderers),
                                       static_cast<u16>(700 + mRenderers), attributes, boneMatrices,
                                       weightMask);
  }

  // Returns the stream's values as SV3. A missing stream, one without a buffer or one that cannot
  // be mapped gives an empty vector, which ExpectNear then reports as a size mismatch.
  static std::vector<SV3> Read(const scene::CMeshBuffer& buffer, u32 attribute) {
    std::vector<SV3> values;
    const video::CVertexStreams& streams = *buffer.getVertexStreams();
    const video::SVertexStreamEntry* stream = streams.cfind(attribute);
    if (stream == streams.end() || !stream->Buffer) return values;
    video::SMappedVertexStream map(stream, video::EBA_READ);
    // The null check sits in the loop condition, so a failed map ends the loop before the first
    // read.
    for (u32 v = 0; map.get() && v < streams.getVertexCount(); ++v) {
      SV3 value;
      // Stepping by the stream's own stride reads a tightly packed and an interleaved output
      // alike, and memcpy needs no alignment of the mapped bytes.
      std::memcpy(&value, map.get() + static_cast<size_t>(v) * stream->Stride, sizeof(value));
      values.push_back(value);
    }
    return values;
  }

  // Tells an empty stream from a filled one: an attribute may be declared in the buffer and still
  // have no storage behind it, and both that and a missing attribute count as false.
  static bool HasStorage(const scene::CMeshBuffer& buffer, u32 attribute) {
    const video::CVertexStreams& streams = *buffer.getVertexStreams();
    const video::SVertexStreamEntry* stream = streams.cfind(attribute);
    return stream != streams.end() && stream->Buffer;
  }

  // Techniques are built on these two members, so a table-driven test must reset and refill mSkin
  // before it constructs the technique of the next case.
  SSkinControllerData mSkin;
  SBoneBinding mBinding;
  int mRenderers = 0;
};

void ExpectNear(const std::vector<SV3>& actual, const std::vector<SV3>& expected, const char* what) {
  // A fatal assertion returns from this helper alone, not from the calling test. It has to come
  // first, because the loop indexes `expected` by the size of `actual`.
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t v = 0; v < actual.size(); ++v) {
    EXPECT_NEAR(actual[v].x, expected[v].x, 1e-5f) << what << " vertex " << v;
    EXPECT_NEAR(actual[v].y, expected[v].y, 1e-5f) << what << " vertex " << v;
    EXPECT_NEAR(actual[v].z, expected[v].z, 1e-5f) << what << " vertex " << v;
  }
}

TEST(SkinPalette, IsTheAffineProductOfTheBoneAndItsInverseBindMatrix) {
  // J: a quarter turn about Z moved by (4, 5, 6), element 1 made 2; B: a
  // quarter turn moved by (1, 2, 3), elements 1 and 4 made -1 and 1.
  core::matrix4 joint = QuarterTurnZ(4, 5, 6);
  // The changed elements make the order of the product visible. B x J would give B0*J0 + B4*J1 +
  // B8*J2 = 0 + 1*2 + 0 = 2 in element 0 and B1*J4 + B5*J5 + B9*J6 = (-1)*(-1) = 1 in element 5,
  // where J x B gives 1 and 2.
  joint[1] = 2;
  core::matrix4 inverseBind = QuarterTurnZ(1, 2, 3);
  inverseBind[1] = -1;
  inverseBind[4] = 1;
  // Columns c < 3: sum over k of J[4k + r] B[4c + k]; the translation adds J[12 + r].
  const f32 expected[16] = {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 2, 7, 9, 1};
  // Row by row from the formula: palette[0] = J0*B0 + J4*B1 + J8*B2 = 0*0 + (-1)*(-1) + 0 = 1,
  // palette[5] = J1*B4 + J5*B5 + J9*B6 = 2*1 + 0 + 0 = 2, palette[12] = J0*1 + J4*2 + J8*3 + 4 = -2 + 4 = 2,
  // palette[13] = J1*1 + J5*2 + J9*3 + 5 = 2 + 5 = 7, palette[14] = 3 + 6 = 9.
  const core::matrix4 palette = collada::detail::affineProduct(joint, inverseBind);
  // All sixteen elements are compared, so the bottom row (elements 3, 7, 11 and 15) must come out
  // as 0, 0, 0, 1.
  for (u32 e = 0; e < 16; ++e) EXPECT_FLOAT_EQ(palette[e], expected[e]) << "element " << e;
}

// Runs each case through the whole software path: updateEntry builds the output buffer, skin fills
// it, and the result is read back and compared with values worked out by hand.
TEST_F(SkinTechniques, SoftwareBlendsEachVertexByItsBones) {
  const core::matrix4 turned = QuarterTurnZ(0, 0, 5);
  const core::matrix4 lifted = Translation(0, 10, 0);
  // The large move makes a stray contribution from the wrong bone obvious, far beyond the 1e-5
  // tolerance.
  const core::matrix4 far = Translation(1000, 1000, 1000);
  const core::matrix4 broken = [] {
    core::matrix4 m;
    // One bad element, here the x translation, is enough for the whole bone to count as not
    // finite.
    m[12] = std::numeric_limits<f32>::quiet_NaN();
    return m;
  }();
  // Positions take the translation and normals do not. In the first case vertex 1 goes (0, 1, 0)
  // -> (1, 1, 0) -> (-1, 1, 5), while its normal (0, 1, 0) just turns to (-1, 0, 0).
  const std::vector<SV3> positions{{1, 0, 0}, {0, 1, 0}, {2, 2, 2}};
  const std::vector<SV3> normals{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  struct Case {
    const char* name;
    u8 weights;
    // In the case with weights (1, 0, x, y) the last two must be ignored even when they are not
    // zero. Vertex 0 would otherwise gain 0.5 + 0.5 of bone 0's (1, 10, 0) on top of (1001, 1000,
    // 1000).
    std::vector<SInfluence> influences;
    std::vector<const core::matrix4*> joints;
    std::vector<core::matrix4> inverseBinds;
    // Shared vertices are weighted sums of the moved positions. For vertex 1 with weights 0.25 and
    // 0.75: 0.25 * (0, 11, 0) + 0.75 * (1000, 1001, 1000) = (750, 2.75 + 750.75, 750) = (750,
    // 753.5, 750). In the bind pose cases the inverse bind matrix is dropped too: with
    // Translation(7, 7, 7) present, vertex 1 still stays at (0, 1, 0).
    std::vector<SV3> positions, normals;
  } cases[] = {
      // Bone 0: B moves by (1, 0, 0), J turns and lifts to z 5: (1, 0, 0) -> (2, 0, 0) -> (0, 2, 5).
      {"the palette is J x B",
       1,
       {{{0}, {1}}, {{0}, {1}}, {{1}, {1}}},
       {&turned, &lifted},
       {Translation(1, 0, 0), core::matrix4()},
       {{0, 2, 5}, {-1, 1, 5}, {2, 12, 2}},
       {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
      {"weights (1, 0, x, y) use the first bone only",
       4,
       {{{1, 0, 0, 0}, {1, 0, 0.5f, 0.5f}}, {{1, 0, 0, 0}, {1, 0, 0.25f, 0}}, {{0, 1, 0, 0}, {1, 0, 9, 9}}},
       {&lifted, &far},
       {core::matrix4(), core::matrix4()},
       {{1001, 1000, 1000}, {1000, 1001, 1000}, {2, 12, 2}},
       normals},
      {"two bones share a vertex by weight",
       2,
       {{{0, 1}, {0.5f, 0.5f}}, {{0, 1}, {0.25f, 0.75f}}, {{1, 0}, {1, 0}}},
       {&lifted, &far},
       {core::matrix4(), core::matrix4()},
       {{501, 505, 500}, {750, 753.5f, 750}, {1002, 1002, 1002}},
       normals},
      {"a bone without a node draws in bind pose",
       1,
       {{{0}, {1}}, {{1}, {1}}, {{1}, {1}}},
       {&lifted, nullptr},
       {core::matrix4(), Translation(7, 7, 7)},
       {{1, 10, 0}, {0, 1, 0}, {2, 2, 2}},
       normals},
      {"a bone whose transformation is not finite draws in bind pose",
       1,
       {{{0}, {1}}, {{1}, {1}}, {{1}, {1}}},
       {&lifted, &broken},
       {core::matrix4(), core::matrix4()},
       {{1, 10, 0}, {0, 1, 0}, {2, 2, 2}},
       normals},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from empty data so that inverse bind matrices or influences of the previous case
    // cannot leak into this one.
    mSkin = SSkinControllerData();
    Skin(c.weights, c.influences);
    mSkin.InverseBindMatrices = c.inverseBinds;
    BindJoints(c.joints);
    CColladaSoftwareSkinTechnique technique(mSkin, mBinding);
    const scene::CMeshBufferPtr source = Source(positions, normals);
    SSkinEntry entry;
    entry.Material = Material(Bit(video::EVA_POSITION) | Bit(video::EVA_NORMAL));
    entry.TechniqueIndex = 0;
    LogCapture log;
    // Must run before skin: it creates entry.Output.Buffer and sets RequiredMask, the attributes
    // to blend. True here means that the entry has vertices for the software to blend.
    ASSERT_TRUE(technique.updateEntry(entry, *source, driver.get(), false, kHostSettings));
    EXPECT_EQ(entry.RequiredMask, Bit(video::EVA_POSITION) | Bit(video::EVA_NORMAL));
    technique.skin(0, entry, *source);
    ExpectNear(Read(*entry.Output.Buffer, video::EVA_POSITION), c.positions, "positions");
    ExpectNear(Read(*entry.Output.Buffer, video::EVA_NORMAL), c.normals, "normals");
    // The source keeps its vertices.
    ExpectNear(Read(*source, video::EVA_POSITION), positions, "source");
    // The expectation is keyed on the case name, so renaming that case changes what is expected.
    // Two vertices use the broken bone, yet one warning is due, not one per vertex.
    const bool nonFinite = std::string(c.name).find("not finite") != std::string::npos;
    EXPECT_EQ(skinning::LinesWith(log, "a bone's transformation is not finite"), nonFinite ? 1 : 0);
  }
}

// Tangents and binormals turn with the bone as normals do. The quarter turn sends the tangent (1,
// 0, 0) to (0, 1, 0) and the binormal (0, 1, 0) to (-1, 0, 0), and leaves the normal on the z axis
// as it is.
TEST_F(SkinTechniques, SoftwareBlendsTangentsAndBinormalsWhenTheMaterialReadsThem) {
  const core::matrix4 turned = QuarterTurnZ(0, 0, 0);
  // No inverse bind matrices are set, and the expected values are those of the joint matrix alone.
  Skin(1, {{{0}, {1}}});
  BindJoints({&turned, &turned});
  CColladaSoftwareSkinTechnique technique(mSkin, mBinding);
  const scene::CMeshBufferPtr source = Source({{1, 0, 0}}, {{0, 0, 1}}, {{1, 0, 0}}, {{0, 1, 0}});
  SSkinEntry entry;
  entry.Material = Material(Bit(video::EVA_POSITION) | Bit(video::EVA_NORMAL) | Bit(video::EVA_TANGENT0) |
                            Bit(video::EVA_BINORMAL0));
  entry.TechniqueIndex = 0;
  ASSERT_TRUE(technique.updateEntry(entry, *source, driver.get(), false, kHostSettings));
  technique.skin(0, entry, *source);
  ExpectNear(Read(*entry.Output.Buffer, video::EVA_POSITION), {{0, 1, 0}}, "positions");
  ExpectNear(Read(*entry.Output.Buffer, video::EVA_NORMAL), {{0, 0, 1}}, "normals");
  ExpectNear(Read(*entry.Output.Buffer, video::EVA_TANGENT0), {{0, 1, 0}}, "tangents");
  ExpectNear(Read(*entry.Output.Buffer, video::EVA_BINORMAL0), {{-1, 0, 0}}, "binormals");
}

TEST_F(SkinTechniques, SoftwareWritesOnlyWhatTheMaterialReadsOncePerFrame) {
  const core::matrix4 lifted = Translation(0, 10, 0);
  Skin(1, {{{0}, {1}}, {{0}, {1}}, {{0}, {1}}});
  BindJoints({&lifted, &lifted});
  CColladaSoftwareSkinTechnique technique(mSkin, mBinding);
  // The source does have normals, so their absence from the output below comes from the material's
  // mask and not from missing input.
  const scene::CMeshBufferPtr source =
      Source({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
  SSkinEntry entry;
  entry.Material = Material(Bit(video::EVA_POSITION));
  entry.TechniqueIndex = 0;
  ASSERT_TRUE(technique.updateEntry(entry, *source, driver.get(), false, kHostSettings));
  // The material reads no normals: the output's normal stream is empty.
  EXPECT_EQ(entry.RequiredMask, Bit(video::EVA_POSITION));
  EXPECT_TRUE(HasStorage(*entry.Output.Buffer, video::EVA_POSITION));
  // An attribute the material does not read gets no storage, so no time goes into blending it.
  EXPECT_FALSE(HasStorage(*entry.Output.Buffer, video::EVA_NORMAL));
  // The bone streams point into the influence data.
  EXPECT_EQ(entry.Output.Buffer->getVertexStreams()->cfind(video::EVA_SKIN_INDICES)->Buffer,
            mSkin.InfluenceBuffer);

  // skin records the attributes it has written in entry.DoneMask; that record is what makes the
  // second call below do nothing.
  technique.skin(0, entry, *source);
  EXPECT_EQ(technique.getBlendCount(), 1u);
  ExpectNear(Read(*entry.Output.Buffer, video::EVA_POSITION), {{0, 10, 0}, {1, 10, 0}, {0, 11, 0}}, "first");
  // The same frame, the same material: nothing is blended again, even after
  // the bone moved.
  const core::matrix4 moved = Translation(0, 20, 0);
  // Moving the bone between the two calls exposes a repeated blend in the data as well as in the
  // counter: the heights would read 20, 20, 21 instead of 10, 10, 11.
  BindJoints({&moved, &moved});
  technique.skin(0, entry, *source);
  EXPECT_EQ(technique.getBlendCount(), 1u);
  ExpectNear(Read(*entry.Output.Buffer, video::EVA_POSITION), {{0, 10, 0}, {1, 10, 0}, {0, 11, 0}},
             "skipped");
  // A new frame (the mesh clears the mask) blends again.
  entry.DoneMask = 0;
  // The software technique does its blending in pass 0, unlike the hardware one, which uploads its
  // palette in pass 1.
  EXPECT_EQ(technique.prepareBuffer(0, 0, driver.get(), entry, *source), 16u);
  EXPECT_EQ(technique.getBlendCount(), 2u);
  ExpectNear(Read(*entry.Output.Buffer, video::EVA_POSITION), {{0, 20, 0}, {1, 20, 0}, {0, 21, 0}},
             "next frame");
}

// With the fourth argument of updateEntry true, the software technique has nothing to blend: it
// returns false and requires no attributes.
TEST_F(SkinTechniques, SoftwareHardwareOnlyEmptiesEverySkinnableStream) {
  Skin(1, {{{0}, {1}}, {{0}, {1}}});
  const core::matrix4 identity;
  BindJoints({&identity, &identity});
  CColladaSoftwareSkinTechnique technique(mSkin, mBinding);
  const scene::CMeshBufferPtr source =
      Source({{0, 0, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, 0, 1}}, {{1, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {0, 1, 0}});
  SSkinEntry entry;
  entry.Material = Material(Bit(video::EVA_POSITION) | Bit(video::EVA_NORMAL));
  entry.TechniqueIndex = 0;
  EXPECT_FALSE(technique.updateEntry(entry, *source, driver.get(), true, kHostSettings));
  EXPECT_EQ(entry.RequiredMask, 0u);
  // Tangents and binormals are checked too, although this material does not read them, because the
  // source supplies all four streams and none of them may reach the output.
  for (u32 attribute : {video::EVA_POSITION, video::EVA_NORMAL, video::EVA_TANGENT0, video::EVA_BINORMAL0})
    EXPECT_FALSE(HasStorage(*entry.Output.Buffer, attribute)) << "attribute " << attribute;
  // The influence streams are not skinnable attributes, so they keep their storage.
  EXPECT_TRUE(HasStorage(*entry.Output.Buffer, video::EVA_SKIN_WEIGHTS));
}

// Answers every assertion dialog with "ignore" and counts them.
class CIgnoringPresenter {
 public:
  // Registers this object as the callback's context, so it must stay at the same address until the
  // destructor clears the presenter.
  CIgnoringPresenter() {
    platform::dialogs::SetPresenter(&CIgnoringPresenter::Present, this);
    platform::dialogs::SetInteractive(true);
    // Saved before it is overwritten; the destructor puts this value back.
    mBehaviour = tbx::GetAssertBehaviour();
    tbx::SetAssertBehaviour(0);
    // The final 0 keeps a DISPLAY that the environment already sets.
    setenv("DISPLAY", ":skin-test", 0);
  }
  // Just the assert behaviour goes back to its earlier value. The interactive flag and the
  // presenter are set to fixed values, so two of these objects must not be nested. Clearing the
  // presenter also drops the pointer to this object before it dies.
  ~CIgnoringPresenter() {
    tbx::SetAssertBehaviour(mBehaviour);
    platform::dialogs::SetInteractive(false);
    platform::dialogs::SetPresenter(nullptr, nullptr);
  }
  // Static because the presenter is a plain function with a context pointer; `self` is the `this`
  // passed to SetPresenter.
  static platform::dialogs::Answer Present(const platform::dialogs::MessageBoxRequest& request, void* self) {
    static_cast<CIgnoringPresenter*>(self)->Shown.push_back(request.text);
    return platform::dialogs::Answer::No;
  }
  // The text of each dialog in the order shown, so its size is the number of dialogs.
  std::vector<std::string> Shown;

 private:
  int mBehaviour = 0;
};

TEST_F(SkinTechniques, SoftwareWithASkinningShaderWarnsOnceAndNeutralisesTheShader) {
  expectAsserts = true;
  // Three weights per vertex over the default two bones. Both bones carry the same matrix and the
  // weights add up to 1, so the vertex moves by exactly (0, 10, 0).
  Skin(3, {{{0, 1, 0}, {0.5f, 0.5f, 0}}});
  const core::matrix4 lifted = Translation(0, 10, 0);
  BindJoints({&lifted, &lifted});
  CColladaSoftwareSkinTechnique technique(mSkin, mBinding);
  const scene::CMeshBufferPtr source = Source({{1, 2, 3}}, {{0, 0, 1}});
  SSkinEntry entry;
  entry.Material =
      Material(Bit(video::EVA_POSITION) | Bit(video::EVA_SKIN_WEIGHTS) | Bit(video::EVA_SKIN_INDICES), 8);
  entry.TechniqueIndex = 0;
  // The precondition of the test: without a skinned shader there would be no reason to warn.
  ASSERT_TRUE(entry.Material->getMaterialRenderer()->getPass(0, 0).Shader->isSkinned());
  const video::CMaterialRenderer& renderer = *entry.Material->getMaterialRenderer();
  const u16 bones = renderer.findParameterOfType(video::ESPT_BONE_MATRICES);
  const u16 mask = renderer.findParameterOfType(video::ESPT_WEIGHT_MASK);
  // Fills every element with a matrix that is not the identity, so that the check after skin
  // proves each of the eight was overwritten and not just the two that the skin's bones would
  // take.
  for (u32 e = 0; e < 8; ++e) entry.Material->setParameter(bones, e, Translation(5, 5, 5));

  {
    CIgnoringPresenter presenter;
    // The warning does not make the update fail; the entry is still blended in software.
    ASSERT_TRUE(technique.updateEntry(entry, *source, driver.get(), false, kHostSettings));
    ASSERT_EQ(presenter.Shown.size(), 1u);
    EXPECT_NE(presenter.Shown[0].find(
                  "[Orvane] - Performance warning.\n\nThe software skinning technique is used with "
                  "a hardware skinning shader."),
              std::string::npos);
    // The text names the skin by its SourceId and gives its bone count, both of which Skin has
    // set.
    EXPECT_NE(presenter.Shown[0].find("While initializing <#body> skin controller\nBones used: 2\n"),
              std::string::npos);
    // Answered "ignore": silent from now on.
    EXPECT_TRUE(technique.updateEntry(entry, *source, driver.get(), false, kHostSettings));
    EXPECT_EQ(presenter.Shown.size(), 1u);
  }
  EXPECT_EQ(mSkin.InfluenceBuffer->getUsage() & video::EBU_KIND_MASK, video::EBU_STATIC);
  // The shader does not get the bone indices: it must not skin again.
  EXPECT_FALSE(entry.Output.Buffer->getVertexStreams()->cfind(video::EVA_SKIN_INDICES)->Buffer);

  technique.skin(0, entry, *source);
  ExpectNear(Read(*entry.Output.Buffer, video::EVA_POSITION), {{1, 12, 3}}, "blended");
  for (u32 e = 0; e < 8; ++e) {
    // Starts from zero rather than the default identity, so a read that left the value untouched
    // would fail the check.
    core::matrix4 value(core::EM4CONST_ZERO);
    ASSERT_TRUE(entry.Material->getParameter(bones, e, value));
    EXPECT_TRUE(value.isIdentity()) << "element " << e;
  }
  core::vector4df weights;
  ASSERT_TRUE(entry.Material->getParameter(mask, 0, weights));
  // One component is set per weight of the skin: three weights give (1, 1, 1, 0).
  EXPECT_EQ(weights, core::vector4df(1, 1, 1, 0));
}

// Influence data that fails a check must be refused in updateEntry with one log line, and a later
// skin on the same entry must then do no work.
TEST_F(SkinTechniques, SoftwareDoesNotSkinInfluencesItCannotTrust) {
  const std::vector<SV3> positions{{1, 2, 3}, {4, 5, 6}};
  const core::matrix4 lifted = Translation(0, 10, 0);
  struct Case {
    const char* name;
    u8 weights;
    std::vector<SInfluence> influences;
    // With two bones the valid indices are 0 and 1, so index 2 is the smallest bad one. In the
    // last case the single 8-byte record covers vertex 0 but not vertex 1.
    const char* logged;
  } cases[] = {
      {"a bone index at the bone count", 1, {{{0}, {1}}, {{2}, {1}}}, "vertex 1 names bone 2 of 2"},
      {"five weights per vertex",
       5,
       {{{0}, {1}}, {{0}, {1}}},
       "influences of 5 weights per vertex cannot be used"},
      {"fewer records than vertices", 1, {{{0}, {1}}}, "lie outside its influence data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mSkin = SSkinControllerData();
    // SInfluence has room for four weights, so the data is built with at most four and the invalid
    // count is written into the skin afterwards.
    Skin(c.weights > 4 ? 4 : c.weights, c.influences);
    mSkin.WeightsPerVertex = c.weights;
    BindJoints({&lifted, &lifted});
    CColladaSoftwareSkinTechnique technique(mSkin, mBinding);
    const scene::CMeshBufferPtr source = Source(positions, {{0, 0, 1}, {0, 0, 1}});
    SSkinEntry entry;
    entry.Material = Material(Bit(video::EVA_POSITION));
    entry.TechniqueIndex = 0;
    LogCapture log;
    EXPECT_FALSE(technique.updateEntry(entry, *source, driver.get(), false, kHostSettings));
    // Exactly one line is expected per case. The streamed text shows the first logged line on
    // failure and guards against an empty log.
    EXPECT_EQ(skinning::LinesWith(log, c.logged), 1) << (log.lines().empty() ? "" : log.lines()[0].text);
    EXPECT_NE(skinning::LinesWith(log, "Skin #body"), 0);
    // Calling skin after a refused update must be harmless: the blend counter stays at 0.
    technique.skin(0, entry, *source);
    EXPECT_EQ(technique.getBlendCount(), 0u);
  }
}

// The hardware technique leaves vertices alone and writes shader parameters instead. Each case
// checks where the palette lands, what the mask holds and in which pass the upload happens.
TEST_F(SkinTechniques, HardwareUploadsThePaletteAndWeightMask) {
  const core::matrix4 lifted = Translation(0, 10, 0);
  const core::matrix4 turned = QuarterTurnZ(1, 2, 3);
  struct Case {
    const char* name;
    u8 weights;
    u16 boneMatrices;
    bool weightMask;
    u8 paletteBase;
    // 0xFF means that the skin's own weight count applies; a smaller number replaces it. With 4
    // weights and an override of 2 the mask is (1, 1, 0, 0), not four ones.
    u8 influenceOverride;
    core::vector4df mask;
  } cases[] = {
      {"palette base 0, the skin's 3 weights", 3, 2, true, 0, 0xFF, {1, 1, 1, 0}},
      {"palette base 20", 1, 24, true, 20, 0xFF, {1, 0, 0, 0}},
      {"influence override 2", 4, 2, true, 0, 2, {1, 1, 0, 0}},
      {"no weight_mask: only the palette", 2, 2, false, 0, 0xFF, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mSkin = SSkinControllerData();
    std::vector<SInfluence> one{{{0, 1, 0, 0}, {1, 0, 0, 0}}};
    Skin(c.weights, one);
    mSkin.InverseBindMatrices = {Translation(1, 0, 0), core::matrix4()};
    BindJoints({&turned, &lifted});
    CColladaHardwareMatrixSkinTechnique technique(mSkin, mBinding);
    const scene::CMeshBufferPtr source = Source({{1, 2, 3}}, {{0, 0, 1}});
    SSkinEntry entry;
    entry.Material =
        Material(Bit(video::EVA_POSITION) | Bit(video::EVA_SKIN_WEIGHTS) | Bit(video::EVA_SKIN_INDICES),
                 c.boneMatrices, c.weightMask);
    entry.TechniqueIndex = 0;
    entry.PaletteBase = c.paletteBase;
    entry.InfluenceOverride = c.influenceOverride;
    // The tightest cases have two matrices for two bones, so an exact fit has to be accepted.
    ASSERT_TRUE(technique.supports(*entry.Material->getMaterialRenderer(), 0));
    // False is the normal result here, since the shader does the blending and no attribute is left
    // for the software.
    EXPECT_FALSE(technique.updateEntry(entry, *source, driver.get(), false, kHostSettings));
    EXPECT_EQ(entry.RequiredMask, 0u);
    // The output shares the source's streams.
    EXPECT_EQ(entry.Output.Buffer->getVertexStreams()->getPositionStream().Buffer,
              source->getVertexStreams()->getPositionStream().Buffer);
    // Nothing in the registration pass; the palette in the render pass.
    const video::CMaterialRenderer& renderer = *entry.Material->getMaterialRenderer();
    const u16 bones = renderer.findParameterOfType(video::ESPT_BONE_MATRICES);
    core::matrix4 value;
    // A marker in the first palette element: if pass 0 uploaded anything there, the marker would
    // be gone.
    entry.Material->setParameter(bones, c.paletteBase, Translation(9, 9, 9));
    EXPECT_EQ(technique.prepareBuffer(0, 0, driver.get(), entry, *source), 16u);
    ASSERT_TRUE(entry.Material->getParameter(bones, c.paletteBase, value));
    EXPECT_EQ(value, Translation(9, 9, 9));
    EXPECT_EQ(technique.prepareBuffer(1, 0, driver.get(), entry, *source), 16u);
    ASSERT_TRUE(entry.Material->getParameter(bones, c.paletteBase, value));
    // Bone 0: the quarter turn after B's move by (1, 0, 0): translation (0, 1, 0) + (1, 2, 3).
    EXPECT_EQ(value, collada::detail::affineProduct(turned, Translation(1, 0, 0)));
    EXPECT_EQ(value.getTranslation(), core::vector3df(1, 3, 3));
    // Bones follow one another from the palette base, so with base 20 bone 0 is in element 20 and
    // bone 1 in 21. Bone 1's inverse bind matrix is the identity, which leaves its joint matrix
    // unchanged.
    ASSERT_TRUE(entry.Material->getParameter(bones, c.paletteBase + 1u, value));
    EXPECT_EQ(value, lifted);
    const u16 mask = renderer.findParameterOfType(video::ESPT_WEIGHT_MASK);
    if (c.weightMask) {
      core::vector4df uploaded;
      ASSERT_TRUE(entry.Material->getParameter(mask, 0, uploaded));
      EXPECT_EQ(uploaded, c.mask);
    } else {
      // 0xFFFF is the id returned for a parameter the renderer does not have. The technique must
      // cope with it, and the palette checks above have already passed in that case.
      EXPECT_EQ(mask, 0xFFFF);
    }
  }
}

TEST_F(SkinTechniques, HardwareUploadsTheIdentityForABoneWithoutANodeOrNotFinite) {
  const core::matrix4 lifted = Translation(0, 10, 0);
  core::matrix4 broken;
  // A single infinite element, the y translation, spoils the bone.
  broken[13] = std::numeric_limits<f32>::infinity();
  struct Case {
    const char* name;
    std::vector<const core::matrix4*> joints;
    bool warned;
  } cases[] = {
      {"a bone without a node", {&lifted, nullptr, &lifted}, false},
      {"a bone whose transformation is not finite", {&lifted, &broken, &lifted}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mSkin = SSkinControllerData();
    // Three bones although the one vertex uses just bone 0: the palette is uploaded for the whole
    // skin, not for the bones the vertices name.
    Skin(1, {{{0}, {1}}}, 3);
    // Bone 1's inverse bind matrix would move it; the identity stays.
    mSkin.InverseBindMatrices = {core::matrix4(), Translation(7, 7, 7), Translation(1, 0, 0)};
    BindJoints(c.joints);
    CColladaHardwareMatrixSkinTechnique technique(mSkin, mBinding);
    const scene::CMeshBufferPtr source = Source({{1, 2, 3}}, {{0, 0, 1}});
    SSkinEntry entry;
    entry.Material =
        Material(Bit(video::EVA_POSITION) | Bit(video::EVA_SKIN_WEIGHTS) | Bit(video::EVA_SKIN_INDICES), 4);
    entry.TechniqueIndex = 0;
    entry.PaletteBase = 1;
    ASSERT_TRUE(technique.supports(*entry.Material->getMaterialRenderer(), 0));
    technique.updateEntry(entry, *source, driver.get(), false, kHostSettings);
    const u16 bones = entry.Material->getMaterialRenderer()->findParameterOfType(video::ESPT_BONE_MATRICES);
    // Stale values in every element, from a palette uploaded before.
    for (u32 e = 0; e < 4; ++e) entry.Material->setParameter(bones, e, Translation(9, 9, 9));
    LogCapture log;
    technique.prepareBuffer(1, 0, driver.get(), entry, *source);
    // Palette base 1 puts bones 0 to 2 in elements 1 to 3. Element 0 lies before the base and
    // keeps its stale value, element 2 is the plain identity without the move by (7, 7, 7), and
    // element 3 is (0, 10, 0) combined with (1, 0, 0).
    const core::matrix4 expected[4] = {Translation(9, 9, 9), lifted, core::matrix4(), Translation(1, 10, 0)};
    for (u32 e = 0; e < 4; ++e) {
      core::matrix4 value;
      ASSERT_TRUE(entry.Material->getParameter(bones, e, value));
      EXPECT_EQ(value, expected[e]) << "element " << e;
    }
    // A missing node is an accepted state and stays silent; a matrix that is not finite is logged
    // once.
    EXPECT_EQ(skinning::LinesWith(log, "a bone's transformation is not finite"), c.warned ? 1 : 0);
  }
}

TEST_F(SkinTechniques, HardwareSupportsOnlySkinningShadersWithRoomForTheBones) {
  Skin(2, {{{0, 1}, {0.5f, 0.5f}}}, 3);
  CColladaHardwareMatrixSkinTechnique technique(mSkin, mBinding);
  const u32 skinned = Bit(video::EVA_POSITION) | Bit(video::EVA_SKIN_WEIGHTS) | Bit(video::EVA_SKIN_INDICES);
  // The temporary material lives until the end of the full expression, which keeps the renderer
  // reference valid during the call. Three bones fit in three matrices and not in two, and a
  // shader without bone matrices is refused outright.
  EXPECT_TRUE(technique.supports(*Material(skinned, 3)->getMaterialRenderer(), 0));
  EXPECT_FALSE(technique.supports(*Material(skinned, 2)->getMaterialRenderer(), 0));
  EXPECT_FALSE(technique.supports(*Material(Bit(video::EVA_POSITION))->getMaterialRenderer(), 0));
  // The software technique takes whatever the hardware one refuses.
  CColladaSoftwareSkinTechnique software(mSkin, mBinding);
  EXPECT_TRUE(software.supports(*Material(skinned, 2)->getMaterialRenderer(), 0));
}

TEST_F(SkinTechniques, HardwareLooksParametersUpOncePerRendererAndSkipsAPaletteThatDoesNotFit) {
  Skin(1, {{{0}, {1}}});
  const core::matrix4 lifted = Translation(0, 10, 0);
  BindJoints({&lifted, &lifted});
  CColladaHardwareMatrixSkinTechnique technique(mSkin, mBinding);
  const scene::CMeshBufferPtr source = Source({{1, 2, 3}}, {{0, 0, 1}});
  const u32 skinned = Bit(video::EVA_POSITION) | Bit(video::EVA_SKIN_WEIGHTS) | Bit(video::EVA_SKIN_INDICES);
  SSkinEntry entry;
  entry.Material = Material(skinned, 4);
  // A second material on the same renderer: parameter ids belong to the renderer, so both must
  // share one cache entry.
  const video::CMaterialPtr sibling =
      video::CMaterial::allocate(entry.Material->getMaterialRenderer(), "sibling", 0);
  technique.updateEntry(entry, *source, driver.get(), false, kHostSettings);
  technique.skin(0, entry, *source);
  // The optional last argument skins for that material instead of the entry's own.
  technique.skin(0, entry, *source, sibling);
  EXPECT_EQ(technique.getCachedRendererCount(), 1u);

  // Two bones from element 3 of four: nothing is uploaded, one warning.
  entry.PaletteBase = 3;
  const u16 bones = entry.Material->getMaterialRenderer()->findParameterOfType(video::ESPT_BONE_MATRICES);
  // Element 3 would be the first one written, so the marker shows that a palette that does not fit
  // is skipped whole and not cut short: 3 + 2 = 5 exceeds the 4 elements.
  entry.Material->setParameter(bones, 3, Translation(7, 7, 7));
  LogCapture log;
  // Called twice to show that the warning is given once and not on every draw.
  technique.skin(0, entry, *source);
  technique.skin(0, entry, *source);
  EXPECT_EQ(skinning::LinesWith(log, "do not fit the bone_matrices of 4 elements"), 1);
  core::matrix4 value;
  ASSERT_TRUE(entry.Material->getParameter(bones, 3, value));
  EXPECT_EQ(value, Translation(7, 7, 7));
}

TEST(SkinTechniqueFactory, MakesOneTechniqueOfEachKind) {
  // Declared before the techniques, so that both objects outlive them.
  SSkinControllerData skin;
  SBoneBinding binding;
  auto software = CLanFactory::getInstance()->createSoftwareSkinTechnique(skin, binding);
  auto hardware = CLanFactory::getInstance()->createHardwareMatrixSkinTechnique(skin, binding);
  ASSERT_TRUE(software && hardware);
  EXPECT_TRUE(software->isSoftware());
  EXPECT_TRUE(software->usesOwnStreams());
  EXPECT_FALSE(hardware->isSoftware());
  EXPECT_FALSE(hardware->usesOwnStreams());
  // The casts check the concrete classes behind the factory's interface, beyond what the flags
  // above report.
  EXPECT_TRUE(dynamic_cast<CColladaSoftwareSkinTechnique*>(software.get()));
  EXPECT_TRUE(dynamic_cast<CColladaHardwareMatrixSkinTechnique*>(hardware.get()));
}

}  // namespace skinTechniques_test
}  // namespace orvane::test
