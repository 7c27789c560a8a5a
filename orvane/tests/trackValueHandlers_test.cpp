// The float, visibility and texture-transform track handlers: their values,
// blends, keys, evaluation at a time, what they hand to their targets and
// the codes the handler family answers them for.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "channelTestSupport.h"
#include "logCapture.h"
#include "materialRendererTestSupport.h"
#include "orvane/collada/CTrackHandler.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/textureMatrix.h"

namespace orvane::test {
namespace {

using namespace collada;

// Fixes the element type for braced lists: f32s({10, 30}) gives the eight bytes of 10.0f and
// 30.0f, where the bare literals would be integers.
std::vector<u8> f32s(const std::vector<f32>& v) { return bytesOf(v); }
std::vector<u8> s32s(const std::vector<s32>& v) { return bytesOf(v); }

// Copies N floats out of a raw value so that a whole value can be compared with a vector in one
// check.
template <int N>
std::vector<f32> valueOf(const void* p) {
  std::vector<f32> v(N);
  std::memcpy(v.data(), p, N * sizeof(f32));
  return v;
}

// ---------------------------------------------------------------------------
// Float handler.

TEST(FloatTrackHandler, SizeDefaultAndTheWeightedSumInIndexOrder) {
  const CTrackHandler& h = *getFloatTrackHandler();
  EXPECT_EQ(h.getValueSize(), 4);
  f32 out = 7.0f;
  h.getNeutralValue(&out);
  EXPECT_EQ(out, 0.0f);

  // Magnitudes far apart, so that any other order of the sum rounds
  // differently; seven values: one round of four, then three.
  const std::vector<f32> values = {1e8f, 3.0f, -1e8f, 0.1f, 7e-3f, 12345.678f, -0.3f};
  const std::vector<f32> weights = {1.0f, 0.25f, 1.0f, 0.7f, 3.0f, 0.001f, 0.9f};
  // The counts 0 to 7 take in the empty sum, which is 0, every remainder after a round of four,
  // and one full round.
  for (int count = 0; count <= static_cast<int>(values.size()); ++count) {
    // Adds strictly from left to right. Floats near 1e8 are 8 apart, so 1e8 + 0.75 rounds back to
    // 1e8 and the third value brings the sum to 0. Adding the two large values first would leave
    // 0.75.
    f32 reference = 0.0f;
    for (int i = 0; i < count; ++i) {
      const f32 product = values[static_cast<size_t>(i)] * weights[static_cast<size_t>(i)];
      reference = reference + product;
    }
    f32 blended = -1.0f, additive = -1.0f, applied = -1.0f;
    h.blend(values.data(), weights.data(), count, &blended);
    h.blendAdditive(values.data(), weights.data(), count, &additive);
    h.blendAndApply(values.data(), weights.data(), count, &applied, nullptr);
    // The sums are compared as bit patterns, since a float comparison would take 0.0 and -0.0 for
    // equal.
    u32 a, b, c, r;
    std::memcpy(&a, &blended, 4);
    std::memcpy(&b, &additive, 4);
    std::memcpy(&c, &applied, 4);
    std::memcpy(&r, &reference, 4);
    EXPECT_EQ(a, r) << count << " values";
    EXPECT_EQ(b, r) << count << " values";
    EXPECT_EQ(c, r) << count << " values, applied";
  }
  // One value counts with its weight.
  const f32 one = 2.0f, half = 0.5f;
  // Weights are not normalised: 2 at weight 0.5 gives 1, not 2.
  h.blend(&one, &half, 1, &out);
  EXPECT_EQ(out, 1.0f);
}

TEST(FloatTrackHandler, KeysInterpolationApplyAndReadBackThroughAFloatAddress) {
  const CTrackHandler& h = *getFloatTrackHandler();
  CChannelImage image({.kind = 66, .timeBytes = bytesOf<u16>({0, 30}), .valueBytes = f32s({2.0f, 6.0f})});
  f32 out = 0.0f;
  h.getKeyValue(image.track(), 1, &out);
  EXPECT_EQ(out, 6.0f);
  // The last number is the fraction of the way between the two keys, not a time: 2 + (6 - 2) *
  // 0.25 = 3.
  h.interpolateKeys(image.track(), 0, 1, 0.25f, &out);
  EXPECT_EQ(out, 3.0f) << "a + (b - a) * t";

  f32 target = -1.0f;
  // The target of this handler is the address of the float itself, so it needs no binding and null
  // is passed for it.
  h.applyKeyValue(image.track(), 0, &target, nullptr);
  EXPECT_EQ(target, 2.0f);
  h.applyInterpolatedKeys(image.track(), 0, 1, 0.75f, &target, nullptr);
  EXPECT_EQ(target, 5.0f);
  const f32 value = 9.5f;
  h.applyValue(&value, &target, nullptr);
  EXPECT_EQ(target, 9.5f);
  f32 back = 0.0f;
  h.readTargetValue(&target, &back);
  EXPECT_EQ(back, 9.5f);
  // The second blend-and-apply and the differences write nothing.
  const f32 weights[1] = {1.0f};
  h.blendAdditiveAndApply(&value, weights, 1, &target, nullptr);
  f32 untouched = 4.0f;
  h.subtract(&value, 1, &untouched);
  EXPECT_EQ(target, 9.5f);
  EXPECT_EQ(untouched, 4.0f);
}

// ---------------------------------------------------------------------------
// Visibility handler.

TEST(VisibilityTrackHandler, KeysReadVisibleFromOneOnAndTheFirstKeyHoldsBetween) {
  const CTrackHandler& h = *getVisibilityTrackHandler();
  EXPECT_EQ(h.getValueSize(), 4);
  s32 out = 0;
  h.getNeutralValue(&out);
  EXPECT_EQ(out, 1);
  // Keys are stored as floats but read as 0 or 1. The limit is 1 with no rounding, so 0.999 still
  // reads as hidden, and 2 reads as 1.
  CChannelImage image(
      {.kind = 28, .timeBytes = bytesOf<u16>({0, 10, 20}), .valueBytes = f32s({0.999f, 1.0f, 2.0f})});
  const s32 expected[3] = {0, 1, 1};
  const scene::ISceneNodePtr node = new scene::CEmptySceneNode();
  for (int k = 0; k < 3; ++k) {
    h.getKeyValue(image.track(), k, &out);
    EXPECT_EQ(out, expected[k]) << "key " << k;
    // The node starts in the opposite state, so an apply that wrote nothing would fail the check.
    node->setVisible(!expected[k]);
    h.applyKeyValue(image.track(), k, node.get(), nullptr);
    EXPECT_EQ(node->isVisible(), expected[k] == 1) << "key " << k;
  }
  h.interpolateKeys(image.track(), 0, 1, 0.9f, &out);
  EXPECT_EQ(out, 0) << "hidden, then visible: at 0.9 still hidden";
  node->setVisible(true);
  h.applyInterpolatedKeys(image.track(), 0, 1, 0.9f, node.get(), nullptr);
  EXPECT_FALSE(node->isVisible());
}

TEST(VisibilityTrackHandler, AndAndOrBlendsWithTheirAppliedForms) {
  const CTrackHandler& h = *getVisibilityTrackHandler();
  struct SCase {
    const char* name;
    std::vector<s32> values;
    std::vector<f32> weights;
    // The first result starts at 1 and falls to 0 on a hidden value of nonzero weight; the second
    // starts at 0 and rises to 1 on a visible one. Values {1, 0} with weights {1, 0.1} give 0 and
    // 1; with weights {1, 0} the hidden value drops out and both are 1. With no values the
    // starting results stand.
    s32 andResult, orResult;
  };
  const std::vector<SCase> cases = {
      {"all weights 0", {0, 1, 0}, {0, 0, 0}, 1, 0},
      {"no values", {}, {}, 1, 0},
      {"a weighted hidden hides", {1, 0}, {1, 0.1f}, 0, 1},
      {"a hidden value of weight 0 does not", {1, 0}, {1, 0}, 1, 1},
      {"all hidden", {0, 0}, {0.5f, 0.5f}, 0, 0},
      {"all visible", {1, 1}, {0.5f, 0.5f}, 1, 1},
  };
  const scene::ISceneNodePtr node = new scene::CEmptySceneNode();
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.values.size());
    s32 out = -1;
    h.blend(c.values.data(), c.weights.data(), n, &out);
    EXPECT_EQ(out, c.andResult);
    h.blendAdditive(c.values.data(), c.weights.data(), n, &out);
    EXPECT_EQ(out, c.orResult);
    // Both applied forms write the same node, so it is turned to the opposite of the expected
    // state before each of them.
    node->setVisible(!c.andResult);
    h.blendAndApply(c.values.data(), c.weights.data(), n, node.get(), nullptr);
    EXPECT_EQ(node->isVisible(), c.andResult == 1);
    node->setVisible(!c.orResult);
    h.blendAdditiveAndApply(c.values.data(), c.weights.data(), n, node.get(), nullptr);
    EXPECT_EQ(node->isVisible(), c.orResult == 1);
  }
}

TEST(VisibilityTrackHandler, ReadBackIsOneOnlyWithBothVisibilityBits) {
  const CTrackHandler& h = *getVisibilityTrackHandler();
  const scene::ISceneNodePtr node = new scene::CEmptySceneNode();
  // Keeps the node's other flags and clears 0x08 and 0x10, so that the cases can add back both,
  // one or neither.
  const u32 others = node->getFlags() & ~0x18u;
  const struct {
    u32 bits;
    s32 expected;
  } cases[] = {{0x18, 1}, {0x08, 0}, {0x10, 0}, {0x00, 0}};
  for (const auto& c : cases) {
    // The flags are written directly because two of the cases need one of the two bits without the
    // other. Half a pair reads back as 0.
    node->writeFlags(others | c.bits);
    s32 out = -1;
    h.readTargetValue(node.get(), &out);
    EXPECT_EQ(out, c.expected) << std::hex << c.bits;
  }
  const s32 hidden = 0;
  node->writeFlags(others | 0x18);
  h.applyValue(&hidden, node.get(), nullptr);
  EXPECT_FALSE(node->isVisible());
}

// ---------------------------------------------------------------------------
// Texture-transform handler.

class TextureTransformTrackHandler : public ::testing::Test {
 protected:
  TextureTransformTrackHandler() : driver(new video::CNullDriver(nullptr)) {
    renderer = video::test::defineRenderer(
        driver.get(), "texture transform", nullptr, {{"only", 1, 60}},
        {{"scale", video::ESPT_CONSTANT, video::ESPVT_FLOAT, 1},
         {"uvMatrix", video::ESPT_TEXTURE_MATRIX, video::ESPVT_FLOAT_MATRIX_4, 1}});
    material = video::CMaterial::allocate(renderer, "m");
    // The id is looked up by name and becomes 0xFFFF when there is no material. A constructor
    // cannot use the ASSERT macros, so the tests that need the material check it themselves.
    binding.parameterId = material ? material->getParameterID("uvMatrix") : 0xFFFF;
  }
  core::matrix4 matrix() const {
    core::matrix4 m;
    EXPECT_TRUE(material->getParameter(binding.parameterId, 0, m));
    return m;
  }
  // A marked matrix, to tell whether anything was written.
  void mark() {
    core::matrix4 marked;
    // A built texture matrix has 0 in element 12 and its offsets in elements 8 and 9, so the 42
    // lasts only as long as no such matrix is written.
    marked[12] = 42.0f;
    ASSERT_TRUE(material->setParameter(binding.parameterId, 0, marked));
  }

  const CTrackHandler& h = *getTextureTransformTrackHandler();
  // The order of these members matters: they are destroyed from last to first, so the material is
  // released before its renderer, and the renderer before the driver.
  video::CNullDriverPtr driver;
  video::CMaterialRendererPtr renderer;
  video::CMaterialPtr material;
  STrackTargetBinding binding;
};

TEST_F(TextureTransformTrackHandler, SamplersFillTheirOwnComponentsAndTheOthersKeepTheDefault) {
  EXPECT_EQ(h.getValueSize(), 20);
  // A value is five floats: translation u and v, the angle in degrees, then scale u and v. Codes
  // 119 to 123 fill them in that order, so code c goes to component c - 119.
  f32 out[5];
  h.getNeutralValue(out);
  EXPECT_EQ(valueOf<5>(out), (std::vector<f32>{0, 0, 0, 1, 1}));

  const auto sampler = [](u32 code, std::vector<f32> values) {
    return SChannelDesc::SSampler{
        .code = code, .timeBytes = bytesOf<u16>({0, 30}), .valueBytes = f32s(values)};
  };
  struct SCase {
    const char* name;
    SChannelDesc desc;
    std::vector<f32> key1;  // key 1
    std::vector<f32> half;  // keys 0 and 1 at 0.5
  };
  // In the second case the kind 119 drives u from 0 to 0.5, code 120 drives v from 1 to 0.25,
  // halfway 0.625, and code 123 drives scale v from 2 to 4, halfway 3. Angle and scale u have no
  // sampler and stay 0 and 1. In the third, code 122 takes the place of the kind, so the keys land
  // in scale u and translation u stays 0.
  const std::vector<SCase> cases = {
      {"only a rotation channel",
       {.kind = 121, .timeBytes = bytesOf<u16>({0, 30}), .valueBytes = f32s({10, 30})},
       {0, 0, 30, 1, 1},
       {0, 0, 20, 1, 1}},
      {"translation u by the kind, v and scale v by their codes",
       {.kind = 119,
        .timeBytes = bytesOf<u16>({0, 30}),
        .valueBytes = f32s({0.0f, 0.5f}),
        .samplers = {sampler(120, {1.0f, 0.25f}), sampler(123, {2.0f, 4.0f})}},
       {0.5f, 0.25f, 0, 1, 4},
       {0.25f, 0.625f, 0, 1, 3}},
      {"sampler 0 names its own code",
       {.kind = 119, .timeBytes = bytesOf<u16>({0, 30}), .valueBytes = f32s({3, 5}), .code = 122},
       {0, 0, 0, 5, 1},
       {0, 0, 0, 4, 1}},
      {"a code outside 119 to 123 is skipped",
       {.kind = 121,
        .timeBytes = bytesOf<u16>({0, 30}),
        .valueBytes = f32s({0, 90}),
        .samplers = {sampler(118, {7, 7}), sampler(124, {7, 7})}},
       {0, 0, 90, 1, 1},
       {0, 0, 45, 1, 1}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    CChannelImage image(c.desc);
    // The kind alone picks the handler here, even in the case where sampler 0 names another code.
    ASSERT_EQ(getTrackHandler(image.channel()), &h);
    h.getKeyValue(image.track(), 1, out);
    EXPECT_EQ(valueOf<5>(out), c.key1);
    h.interpolateKeys(image.track(), 0, 1, 0.5f, out);
    EXPECT_EQ(valueOf<5>(out), c.half);
  }
}

TEST_F(TextureTransformTrackHandler, EachSamplerIsEvaluatedOnItsOwnKeyTimes) {
  CChannelImage image(
      {.kind = 119,
       .timeType = 4,
       .timeBytes = s32s({0, 1000}),
       .valueBytes = f32s({0, 1}),
       .samplers = {
           {.code = 121, .timeBytes = s32s({0, 2000}), .valueBytes = f32s({0, 90}), .timeType = 4}}});
  f32 out[5];
  // At time 500 the first sampler is halfway through its 1000 and gives 0.5, while the second is a
  // quarter through its 2000 and gives 90 * 0.25 = 22.5. One fraction shared by both would give
  // 45.
  h.sample(image.track(), 500.0f, out, true);
  EXPECT_EQ(valueOf<5>(out), (std::vector<f32>{0.5f, 0, 22.5f, 1, 1}));
  int hint = 0;
  // At 1500 the first sampler holds its last key, 1, while the second is still between its keys:
  // 90 * 0.75 = 67.5.
  h.sampleWithHint(image.track(), 1500.0f, out, &hint, true);
  EXPECT_EQ(valueOf<5>(out), (std::vector<f32>{1, 0, 67.5f, 1, 1})) << "past the first sampler's last key";
  h.sample(image.track(), 500.0f, out, false);
  EXPECT_EQ(valueOf<5>(out), (std::vector<f32>{0, 0, 0, 1, 1})) << "without interpolation the earlier keys";

  ASSERT_TRUE(material);
  // The binding carries the id of the matrix parameter to write. The result can be compared
  // exactly, because the same builder gets the same five numbers.
  h.sampleAndApply(image.track(), 500.0f, material.get(), &binding, true);
  const f32 expected[5] = {0.5f, 0, 22.5f, 1, 1};
  EXPECT_EQ(matrix(), video::buildTextureMatrix(expected));
}

TEST_F(TextureTransformTrackHandler, ApplyingSetsTheMaterialsMatrixFromTheSharedBuilder) {
  ASSERT_TRUE(material);
  ASSERT_NE(binding.parameterId, 0xFFFF);
  const f32 value[5] = {0.25f, 0.75f, 90.0f, 2.0f, 3.0f};
  EXPECT_EQ(h.applyValue(value, material.get(), &binding), 1);
  // The texture matrix of a "matrixTexture" material value of the same five
  // numbers, with the angle's pi taken as 3.1415960788726807.
  const f32 a = 90.0f / 180.0f * 3.1415960788726807f;
  // Rotation turns about the centre (0.5, 0.5). Scale u multiplies elements 0, 4 and 8, scale v
  // elements 1, 5 and 9, and 0.5 is added back after scaling. For these numbers element 9 is about
  // 3 * -0.25 + 0.5 = -0.25.
  const f32 expected[16] = {2 * std::cos(a),
                            3 * std::sin(a),
                            0,
                            0,
                            -2 * std::sin(a),
                            3 * std::cos(a),
                            0,
                            0,
                            2 * ((0.25f - 0.5f) * std::cos(a) - (0.75f - 0.5f) * std::sin(a)) + 0.5f,
                            3 * ((0.25f - 0.5f) * std::sin(a) + (0.75f - 0.5f) * std::cos(a)) + 0.5f,
                            1,
                            0,
                            0,
                            0,
                            0,
                            1};
  const core::matrix4 m = matrix();
  for (u32 i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], expected[i]) << i;

  // Read-back writes nothing.
  f32 out[5] = {9, 9, 9, 9, 9};
  h.readTargetValue(material.get(), out);
  EXPECT_EQ(valueOf<5>(out), (std::vector<f32>{9, 9, 9, 9, 9}));
}

TEST_F(TextureTransformTrackHandler, BlendsMoveFromTheDefaultByTheWeightedChangesAndLeaveTheValues) {
  struct SCase {
    const char* name;
    std::vector<f32> values;
    std::vector<f32> weights;
    std::vector<f32> expected;
  };
  // The result is the default plus the sum of weight * (value - default). Halfway between scale u
  // 1 and 3 that is 1 + 0.5 * 0 + 0.5 * 2 = 2. A plain weighted sum agrees when the weights sum to
  // 1, but with all weights 0 it would give scale 0 instead of 1.
  const std::vector<SCase> cases = {
      {"two defaults at half weight stay the default",
       {0, 0, 0, 1, 1, 0, 0, 0, 1, 1},
       {0.5f, 0.5f},
       {0, 0, 0, 1, 1}},
      {"one clip at weight 1 is itself", {0.5f, 0.25f, 30, 2, 3}, {1.0f}, {0.5f, 0.25f, 30, 2, 3}},
      {"equal values with weights summing to 1",
       {0.5f, 0.25f, 30, 2, 3, 0.5f, 0.25f, 30, 2, 3},
       {0.25f, 0.75f},
       {0.5f, 0.25f, 30, 2, 3}},
      {"all weights 0 give the default", {0.5f, 0.25f, 30, 2, 3}, {0.0f}, {0, 0, 0, 1, 1}},
      {"no values give the default", {}, {}, {0, 0, 0, 1, 1}},
      {"halfway between two", {0, 0, 0, 1, 1, 1, 0.5f, 90, 3, 1}, {0.5f, 0.5f}, {0.5f, 0.25f, 45, 2, 1}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<f32> before = c.values;
    // The count is taken from the weights, since the values hold five floats for each of them.
    const int n = static_cast<int>(c.weights.size());
    f32 out[5];
    h.blend(c.values.data(), c.weights.data(), n, out);
    EXPECT_EQ(valueOf<5>(out), c.expected);
    // For this handler the additive blend gives the same result as the plain one.
    h.blendAdditive(c.values.data(), c.weights.data(), n, out);
    EXPECT_EQ(valueOf<5>(out), c.expected);
    EXPECT_EQ(c.values, before) << "the inputs stay as they were";
    ASSERT_TRUE(material);
    h.blendAndApply(c.values.data(), c.weights.data(), n, material.get(), &binding);
    EXPECT_EQ(matrix(), video::buildTextureMatrix(c.expected.data()));
  }
}

TEST_F(TextureTransformTrackHandler, TheSecondBlendAndApplyIsAnInternalErrorThatWritesNothing) {
  ASSERT_TRUE(material);
  // The mark goes in before the call, and the value passed is not the default, so an applied
  // matrix would replace the 42. The blend is refused just in this applied form; blendAdditive by
  // itself works.
  mark();
  const f32 value[5] = {1, 1, 45, 2, 2};
  const f32 weight = 1.0f;
  AssertCapture asserts;
  h.blendAdditiveAndApply(value, &weight, 1, material.get(), &binding);
  EXPECT_EQ(asserts.count("not supported"), 1);
  EXPECT_EQ(matrix()[12], 42.0f);
}

// ---------------------------------------------------------------------------
// Selection and the load-time check.

TEST(TrackValueHandlerSelection, TheThreeHandlersAnswerForExactlyTheirCodes) {
  // Spells out the float kinds apart from the handler's own selection, so a kind added or dropped
  // there has to be changed here as well.
  const auto isFloatKind = [](s32 k) {
    return (k >= 36 && k <= 39) || (k >= 52 && k <= 54) || (k >= 63 && k <= 71) || (k >= 76 && k <= 80) ||
           k == 97 || k == 102;
  };
  // The range runs past both ends of the known kinds: -1 and 124 to 126 must select none of the
  // three handlers.
  for (s32 kind = -1; kind <= 126; ++kind) {
    CChannelImage image({.kind = kind});
    const CTrackHandler* h = getTrackHandler(image.channel());
    EXPECT_EQ(h == getFloatTrackHandler(), isFloatKind(kind)) << kind;
    EXPECT_EQ(h == getVisibilityTrackHandler(), kind == 28) << kind;
    EXPECT_EQ(h == getTextureTransformTrackHandler(), kind >= 119 && kind <= 123) << kind;
  }
  EXPECT_NE(getFloatTrackHandler(), getVisibilityTrackHandler());
  EXPECT_NE(getFloatTrackHandler(), getTextureTransformTrackHandler());
}

TEST(TrackValueHandlerSelection, TextureTransformSamplersAreCheckedOneByOne) {
  // The defaults fit together: 16-bit key times go with time type 3, and a stride of 4 holds one
  // float. A case then spoils one of them, such as stride 2, which is too short for a four-byte
  // value.
  const auto sampler = [](u32 code, u16 stride, u32 timeType = 3) {
    return SChannelDesc::SSampler{.code = code,
                                  .timeBytes = bytesOf<u16>({0, 30}),
                                  .valueBytes = f32s({0, 1}),
                                  .timeType = timeType,
                                  .stride = stride};
  };
  struct SCase {
    const char* name;
    std::vector<SChannelDesc::SSampler> samplers;
    const char* fault;  // null: animated
    // The number of error lines expected about skipped codes. A skipped sampler is reported but is
    // no fault, so the channel still passes.
    int strayLines;
  };
  // The image brings sampler 0 itself, so four listed samplers make five and a fifth makes six.
  // The limit counts samplers, not different codes: the last case of the six repeats 120.
  const std::vector<SCase> cases = {
      {"five samplers", {sampler(120, 4), sampler(121, 4), sampler(122, 4), sampler(123, 4)}, nullptr, 0},
      {"six samplers",
       {sampler(120, 4), sampler(121, 4), sampler(122, 4), sampler(123, 4), sampler(120, 4)},
       "more than five texture-transform samplers",
       0},
      {"a later sampler's key does not fit its record",
       {sampler(120, 2)},
       "a key's value does not fit its record",
       0},
      {"a later sampler's key times of an unknown type",
       {sampler(120, 4, 2)},
       "key times of an unknown type",
       0},
      {"a code outside is skipped with a line", {sampler(125, 4), sampler(7, 4)}, nullptr, 2},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    CChannelImage image({.kind = 119,
                         .timeBytes = bytesOf<u16>({0, 30}),
                         .valueBytes = f32s({0, 1}),
                         .samplers = c.samplers});
    // The capture starts after the image is built, so the lines counted are those of the check.
    LogCapture log;
    const char* fault = checkChannelKeys(image.view(), image.channel(), *getTextureTransformTrackHandler());
    if (c.fault)
      EXPECT_STREQ(fault, c.fault);
    else
      EXPECT_EQ(fault, nullptr) << fault;
    int stray = 0;
    for (const auto& line : log.lines())
      stray += line.level == ELL_ERROR &&
               line.text.find("not one of 119 to 123: it is skipped") != std::string::npos;
    EXPECT_EQ(stray, c.strayLines);
    if (c.strayLines) {
      // Listed samplers are numbered from 1, after the image's own sampler 0, so code 125 is
      // reported as sampler 1.
      EXPECT_EQ(log.count("Texture-transform sampler 1 has code 125, not one of 119 to 123: it is skipped",
                          ELL_ERROR),
                1);
    }
    if (!c.fault) {
      // Each sampler takes two entries of the key table, one for times and one for values: four
      // listed samplers need 2 + 2 * 4 = 10. Skipped samplers are counted in as well, so the last
      // case has 6.
      EXPECT_EQ(checkKeySources(image.view(), image.channel(), image.keySources(),
                                2 + 2 * static_cast<u32>(c.samplers.size())),
                nullptr);
    }
  }
  // A later sampler whose values are fewer than its times is refused when
  // the clip's key data is checked.
  CChannelImage shortValues(
      {.kind = 119,
       .timeBytes = bytesOf<u16>({0, 30}),
       .valueBytes = f32s({0, 1}),
       .samplers = {{.code = 121, .timeBytes = bytesOf<u16>({0, 30}), .valueBytes = f32s({0})}}});
  // Two samplers need four table entries, so the table size is right here and the fault is sampler
  // 1's single value for two key times.
  EXPECT_STREQ(checkKeySources(shortValues.view(), shortValues.channel(), shortValues.keySources(), 4),
               "fewer key values than key times");
  // With a table of three entries the last of the four sources falls outside, and that is reported
  // rather than the missing value.
  EXPECT_STREQ(checkKeySources(shortValues.view(), shortValues.channel(), shortValues.keySources(), 3),
               "a key source outside the key table");
}

}  // namespace
}  // namespace orvane::test
