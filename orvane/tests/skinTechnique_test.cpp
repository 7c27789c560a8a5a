// The skin techniques' base: bones bound to scene nodes by scope id or by
// the name map's UIDs, and the skinned output buffer whose bone streams
// point into the skin's influence buffer.
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "collada/detail/ISkinTechnique.h"
#include "logCapture.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CVertexStreams.h"

namespace orvane::test {
namespace {

using collada::SBoneBinding;
using collada::SSkinControllerData;
using collada::detail::ISkinTechnique;
using collada::detail::SSkinnedOutput;

// Gives the base's other operations fixed answers so that its bone binding can be run by itself.
// The tests call only setRootNode and bindBones on it; setting up the output buffer is a static
// function and needs no object.
class CTestSkinTechnique : public ISkinTechnique {
 public:
  // The base works on the caller's skin and binding, not on copies: names changed after
  // construction take part in the next binding. Both must outlive the technique.
  CTestSkinTechnique(const SSkinControllerData& skin, SBoneBinding& binding) : ISkinTechnique(skin, binding) {}
  bool isSoftware() const override { return false; }
  bool usesOwnStreams() const override { return false; }
  bool updateEntry(collada::detail::SSkinEntry&, const scene::CMeshBuffer&, video::IVideoDriver*, bool,
                   const collada::detail::SDynamicBufferSettings&) override {
    return false;
  }
  bool adoptEntry(collada::detail::SSkinEntry&, const scene::CMeshBuffer&, bool,
                  const IReferenceCounted*) override {
    return false;
  }
  void skin(u32, collada::detail::SSkinEntry&, const scene::CMeshBuffer&,
            const video::CMaterialPtr&) override {}
  bool supports(const video::CMaterialRenderer&, u8) override { return false; }
  u32 prepareBuffer(u32, u32, video::IVideoDriver*, collada::detail::SSkinEntry&,
                    const scene::CMeshBuffer&) override {
    return 16;
  }
};

class CBoneNode : public scene::CEmptySceneNode {
 public:
  CBoneNode(scene::ISceneNode* parent, const char* uid, const char* scopeId)
      : CEmptySceneNode(-1, parent), mUID(uid), mScopeID(scopeId) {}
  const char* getUID() const override { return mUID.c_str(); }
  const char* getScopeID() const override { return mScopeID.c_str(); }

 private:
  std::string mUID;
  std::string mScopeID;
};

// root (UID "root") with a spine (UID "Uid_Spine", scope "Spine") holding an
// arm (no UID, scope "ARM").
struct SSkeleton {
  SSkeleton() : Root(new CBoneNode(nullptr, "root", "root")) {
    // Spine and Arm are plain pointers into the tree below Root and are usable only as long as
    // that tree stands.
    Spine = new CBoneNode(Root.get(), "Uid_Spine", "Spine");
    Arm = new CBoneNode(Spine, "", "ARM");
  }
  // A binding stores the address of a node's absolute matrix, so the tests compare addresses and
  // not matrix values.
  const core::matrix4* of(scene::ISceneNode* node) const { return &node->getAbsoluteTransformation(); }

  boost::intrusive_ptr<CBoneNode> Root;
  scene::ISceneNode* Spine;
  scene::ISceneNode* Arm;
};

TEST(SkinTechnique, BindsBonesByScopeIdInAnyCaseWithoutANameMap) {
  SSkeleton skeleton;
  SSkinControllerData skin;
  skin.BoneCount = 3;
  // The names differ from the scope ids "Spine" and "ARM" in case only. No node answers to "leg":
  // its slot becomes null, and the binding still succeeds.
  skin.BoneNames = {"spine", "arm", "leg"};
  // A fresh binding already has the rebind bit set, so the first bindBones does its work without
  // being asked.
  SBoneBinding binding;
  CTestSkinTechnique technique(skin, binding);
  technique.setRootNode(skeleton.Root.get());
  ASSERT_TRUE(technique.bindBones());
  EXPECT_EQ(binding.Nodes, (std::vector<const core::matrix4*>{skeleton.of(skeleton.Spine),
                                                               skeleton.of(skeleton.Arm), nullptr}));
  // A successful binding clears the bit, which turns further calls into no-ops until someone sets
  // it again.
  EXPECT_EQ(binding.Flags & SBoneBinding::EF_REBIND, 0u);
  EXPECT_TRUE(binding.NameMap.empty());

  // Without the rebind bit nothing is bound again.
  skin.BoneNames = {"arm", "spine", "root"};
  // True here means only that there was nothing to do. The slots still follow the old names, with
  // null for the former "leg".
  EXPECT_TRUE(technique.bindBones());
  EXPECT_EQ(binding.Nodes[0], skeleton.of(skeleton.Spine));
  EXPECT_EQ(binding.Nodes[2], nullptr);
  binding.Flags |= SBoneBinding::EF_REBIND;
  EXPECT_TRUE(technique.bindBones());
  // The root node itself takes part in the search, as the last name shows.
  EXPECT_EQ(binding.Nodes, (std::vector<const core::matrix4*>{skeleton.of(skeleton.Arm), skeleton.of(skeleton.Spine),
                                                               skeleton.of(skeleton.Root.get())}));
}

TEST(SkinTechnique, BindsBonesByTheUidsOfANameMap) {
  SSkeleton skeleton;
  SSkinControllerData skin;
  skin.BoneCount = 2;
  skin.BoneNames = {"spine", "arm"};
  SBoneBinding binding;
  // The map leads from a bone's name to a UID, and the UID is matched in any case too: the node
  // has "Uid_Spine".
  binding.NameMap = {{"spine", "UID_SPINE"}};
  CTestSkinTechnique technique(skin, binding);
  technique.setRootNode(skeleton.Root.get());
  ASSERT_TRUE(technique.bindBones());
  // The arm is not in the map: it is entered with an empty UID and binds to
  // the first node without one.
  EXPECT_EQ(binding.Nodes,
            (std::vector<const core::matrix4*>{skeleton.of(skeleton.Spine), skeleton.of(skeleton.Arm)}));
  // Binding writes to the caller's map: the missing bone was added, so the next binding finds an
  // entry for it.
  EXPECT_EQ(binding.NameMap, (std::map<core::stringc, core::stringc>{{"spine", "UID_SPINE"}, {"arm", ""}}));

  // Below the spine's own subtree only the arm lacks a UID; below the arm
  // nothing has the spine's.
  binding.Flags |= SBoneBinding::EF_REBIND;
  technique.setRootNode(skeleton.Arm);
  ASSERT_TRUE(technique.bindBones());
  // The spine's slot is overwritten with null and does not keep its matrix from the first binding.
  EXPECT_EQ(binding.Nodes, (std::vector<const core::matrix4*>{nullptr, skeleton.of(skeleton.Arm)}));
}

TEST(SkinTechnique, RefusesBonesItCannotBind) {
  SSkeleton skeleton;
  struct Case {
    const char* what;
    s32 boneCount;
    bool root;
  };
  // Each case breaks one condition only. Two names are given, so a count of 2 is valid and the
  // last case fails for its missing root alone.
  const Case cases[] = {{"more bones than names", 3, true}, {"a negative bone count", -1, true}, {"no root", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SSkinControllerData skin;
    skin.BoneCount = c.boneCount;
    skin.BoneNames = {"spine", "arm"};
    SBoneBinding binding;
    CTestSkinTechnique technique(skin, binding);
    if (c.root) technique.setRootNode(skeleton.Root.get());
    LogCapture log;
    EXPECT_FALSE(technique.bindBones());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(binding.Nodes.empty());
    // The bit stays set after a refusal, so a later call with corrected input tries again instead
    // of taking the old state for bound.
    EXPECT_EQ(binding.Flags & SBoneBinding::EF_REBIND, SBoneBinding::EF_REBIND);
  }
}

video::IBufferPtr vertexBuffer(u32 size) {
  video::SBufferDescription description;
  description.Size = size;
  // The tests look at which buffer a stream names and at its offset and stride, never at vertex
  // data, so a null buffer with a size is enough.
  return new video::CNullBuffer(nullptr, description);
}

// Turns an attribute's number into its mask bit. The number must be below 32.
constexpr u32 bit(u32 attribute) { return 1u << attribute; }
constexpr u32 kSourceMask = bit(video::EVA_POSITION) | bit(video::EVA_TEXCOORD0) | bit(video::EVA_NORMAL);

// A source buffer of 10 vertices, positions and normals interleaved in one
// buffer and texture coordinates in another, quantized.
scene::CMeshBufferPtr skinnedSource() {
  scene::CMeshBufferPtr source = new scene::CMeshBuffer(kSourceMask, video::CPrimitiveStream());
  video::CVertexStreams& streams = *source->getVertexStreams();
  streams.setVertexCount(10);
  // 10 vertices of 24 bytes: 12 for the position, then 12 for the normal, which is why the normals
  // start at offset 12.
  const video::IBufferPtr interleaved = vertexBuffer(240);
  streams.setStreamAt(streams.find(video::EVA_POSITION), {interleaved, 0, video::EVAVT_FLOAT, 3, 0, 24, 0});
  streams.setStreamAt(streams.find(video::EVA_NORMAL), {interleaved, 12, video::EVAVT_FLOAT, 3, 0, 24, 0});
  streams.setStreamAt(streams.find(video::EVA_TEXCOORD0), {vertexBuffer(40), 0, video::EVAVT_SHORT, 2, 0, 4, 0});
  // All six numbers differ, so a scale taken for an offset, or two swapped components, would show.
  streams.setTexCoordQuantization(0, {2, 3, 4}, {5, 6, 7});
  return source;
}

SSkinControllerData influences(u8 weights) {
  SSkinControllerData skin;
  skin.WeightsPerVertex = weights;
  skin.InfluenceBuffer = vertexBuffer(1000);
  return skin;
}

TEST(SkinTechnique, PointsTheOutputsBoneStreamsIntoTheInfluenceBuffer) {
  const scene::CMeshBufferPtr source = skinnedSource();
  const SSkinControllerData skin = influences(4);
  SSkinnedOutput output;
  // Moves the start into the influence buffer, so the expected offsets are not 0 and a first
  // vertex left out would be noticed.
  output.FirstVertex = 3;
  ASSERT_TRUE(ISkinTechnique::setupSkinnedOutputBuffer(*source, output, skin));
  ASSERT_TRUE(output.Buffer);
  const video::CVertexStreams& out = *output.Buffer->getVertexStreams();
  EXPECT_EQ(out.getAttributeMask(), kSourceMask | bit(video::EVA_SKIN_WEIGHTS) | bit(video::EVA_SKIN_INDICES));
  EXPECT_EQ(output.Buffer->getFlags(), 1);
  EXPECT_EQ(out.getVertexCount(), 10u);
  EXPECT_EQ(output.IndexStream, out.getStreamIndex(video::EVA_SKIN_INDICES));

  for (u32 attribute : {video::EVA_POSITION, video::EVA_NORMAL, video::EVA_TEXCOORD0}) {
    SCOPED_TRACE(attribute);
    const video::SVertexStreamEntry& mine = *out.cfind(attribute);
    const video::SVertexStreamEntry& theirs = *source->getVertexStreams()->cfind(attribute);
    // The output names the source's own buffers. The attributes are shared, not copied, so new
    // contents in the source's buffers are seen through both.
    EXPECT_EQ(mine.Buffer, theirs.Buffer);
    EXPECT_EQ(mine.Offset, theirs.Offset);
    EXPECT_EQ(mine.ValueType, theirs.ValueType);
    EXPECT_EQ(mine.ArraySize, theirs.ArraySize);
    EXPECT_EQ(mine.Stride, theirs.Stride);
  }
  // The shared texture coordinates are quantized shorts, so their scale and offset must come along
  // with the stream.
  ASSERT_TRUE(out.isTexCoordQuantized(0));
  EXPECT_EQ(out.getTexCoordScale(0), core::vector3df(2, 3, 4));
  EXPECT_EQ(out.getTexCoordOffset(0), core::vector3df(5, 6, 7));

  // 4 bytes of indices and 4 weights a vertex: 20 bytes from vertex 3 on.
  const video::SVertexStreamEntry& indices = out.getStream(output.IndexStream);
  EXPECT_EQ(indices.Buffer, skin.InfluenceBuffer);
  // 3 vertices of 4 + 4 * 4 = 20 bytes lie before the first one used: 3 * 20 = 60.
  EXPECT_EQ(indices.Offset, 60u);
  EXPECT_EQ(indices.ValueType, 1);
  EXPECT_EQ(indices.ArraySize, 4);
  EXPECT_EQ(indices.Stride, 20);
  const video::SVertexStreamEntry& weights = *out.cfind(video::EVA_SKIN_WEIGHTS);
  EXPECT_EQ(weights.Buffer, skin.InfluenceBuffer);
  // The weights of a vertex come straight after its 4 index bytes: 60 + 4 = 64.
  EXPECT_EQ(weights.Offset, 64u);
  EXPECT_EQ(weights.ValueType, 6);
  EXPECT_EQ(weights.ArraySize, 4);
  EXPECT_EQ(weights.Stride, 20);
}

TEST(SkinTechnique, ASecondSetupRefreshesTheSameOutputBuffer) {
  const scene::CMeshBufferPtr source = skinnedSource();
  const SSkinControllerData skin = influences(2);
  SSkinnedOutput output;
  ASSERT_TRUE(ISkinTechnique::setupSkinnedOutputBuffer(*source, output, skin));
  // Holding the first buffer keeps it alive, so a new one could not turn up at the same address
  // and pass the comparison below.
  const scene::CMeshBufferPtr first = output.Buffer;

  video::CVertexStreams& streams = *source->getVertexStreams();
  streams.setVertexCount(12);
  // The refresh has to take back settings as well as add them: the output was quantized by the
  // first setup and must not stay so.
  streams.clearTexCoordQuantization(0);
  const video::IBufferPtr moved = vertexBuffer(480);
  // The normals leave the interleaved buffer for one of their own, with 12 vertices of 40 bytes.
  // Buffer, offset and stride all change, so a stale value in any of them is caught.
  streams.setStreamAt(streams.find(video::EVA_NORMAL), {moved, 8, video::EVAVT_FLOAT, 3, 0, 40, 0});
  output.FirstVertex = 5;
  ASSERT_TRUE(ISkinTechnique::setupSkinnedOutputBuffer(*source, output, skin));

  EXPECT_EQ(output.Buffer, first);
  const video::CVertexStreams& out = *output.Buffer->getVertexStreams();
  EXPECT_EQ(out.getVertexCount(), 12u);
  EXPECT_FALSE(out.isTexCoordQuantized(0));
  EXPECT_EQ(out.cfind(video::EVA_NORMAL)->Buffer, moved);
  EXPECT_EQ(out.cfind(video::EVA_NORMAL)->Offset, 8u);
  EXPECT_EQ(out.cfind(video::EVA_NORMAL)->Stride, 40);
  // Two weights: 12 bytes a vertex.
  EXPECT_EQ(out.getStream(output.IndexStream).Offset, 60u);
  // 4 index bytes and two 4-byte weights make 12, and vertex 5 starts at 5 * 12 = 60. The index
  // part keeps its 4 bytes however few weights there are.
  EXPECT_EQ(out.getStream(output.IndexStream).Stride, 12);
  EXPECT_EQ(out.cfind(video::EVA_SKIN_WEIGHTS)->Offset, 64u);
  EXPECT_EQ(out.cfind(video::EVA_SKIN_WEIGHTS)->ArraySize, 2);
}

TEST(SkinTechnique, RefusesInfluencesItCannotPointAt) {
  struct Case {
    const char* what;
    u8 weights;
    s32 firstVertex;
    bool buffer;
  };
  // The two boundary cases are exact. With one weight a vertex has 8 bytes, and the index offset
  // 2^32 would wrap to 0 in 32 bits. With two weights 357913941 * 12 = 2^32 - 4 still fits, but
  // the weights 4 bytes later do not. Offsets therefore have to be checked in a wider type, for
  // both streams.
  const Case cases[] = {
      {"no weights", 0, 0, true},
      {"more weights than bone indices", 5, 0, true},
      {"an absurd weight count", 255, 0, true},
      {"a negative first vertex", 4, -1, true},
      {"a first vertex past 32-bit offsets", 4, INT_MAX, true},
      {"indices past 32-bit offsets", 1, 536870912, true},  // 8 x 2^29 = 2^32
      {"weights past 32-bit offsets", 2, 357913941, true},  // indices at 2^32 - 4
      {"no influence buffer", 4, 0, false},
  };
  const scene::CMeshBufferPtr source = skinnedSource();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SSkinControllerData skin = influences(c.weights);
    // The last case has a valid weight count and first vertex, so only the missing buffer can
    // cause its refusal.
    if (!c.buffer) skin.InfluenceBuffer = nullptr;
    SSkinnedOutput output;
    output.FirstVertex = c.firstVertex;
    LogCapture log;
    EXPECT_FALSE(ISkinTechnique::setupSkinnedOutputBuffer(*source, output, skin));
    EXPECT_EQ(log.lines().size(), 1u);
    // A refusal leaves the output without a buffer, so a caller does not find a half-prepared one.
    EXPECT_FALSE(output.Buffer);
  }
}

TEST(SkinTechnique, RefusesAnOutputBufferWithoutWeightsBeforeItsIndices) {
  const scene::CMeshBufferPtr source = skinnedSource();
  SSkinnedOutput output;
  // An output buffer already present is used again and not replaced, so its layout has to be
  // checked. This one has bone indices but no stream for the weights.
  output.Buffer = new scene::CMeshBuffer(kSourceMask | bit(video::EVA_SKIN_INDICES), video::CPrimitiveStream());
  LogCapture log;
  EXPECT_FALSE(ISkinTechnique::setupSkinnedOutputBuffer(*source, output, influences(4)));
  EXPECT_EQ(log.count("Skinned output buffer lacks bone weights before its bone indices", ELL_ERROR), 1);
  // The source has 10 vertices. A count still at 0 shows that the refusal came before the vertex
  // count was carried over.
  EXPECT_EQ(output.Buffer->getVertexStreams()->getVertexCount(), 0u);
}

}  // namespace
}  // namespace orvane::test
