// Decoding the packed render-state records of effect passes: which masks set
// which states, the record's length, the reported bits, and records that do
// not fit the bytes they came with.
#include <bit>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bdaeWriter.h"
#include "collada/packedRenderState.h"
#include "logCapture.h"

namespace orvane::collada {
namespace {

using video::SRenderState;

using Record = lanthorn::test::bdae::PackedRenderState;

// Value words travel in the record as u32, so a float has to go in as its bit pattern; a numeric
// cast would turn 0.5f into 0.
u32 floatBits(f32 f) { return std::bit_cast<u32>(f); }

// Holds what one decodeRenderState call gives back, so a test can check the state, the two extras,
// the reported words and the size side by side.
struct Decoded {
  bool ok = false;
  SRenderState state;
  bool flag = false;
  u32 value = 0;
  // words and size start at 0xDEAD because 0 is an expected result for First: a decoder that left
  // them alone would otherwise pass.
  SRenderStateWords words{0xDEAD, 0xDEAD};
  u32 size = 0xDEAD;
};

// Encodes the record and decodes it from its full length over a copy of `start`. States the masks
// don't select should come out with the value they had in `start`, not with their default.
Decoded decode(const Record& r, const SRenderState& start = SRenderState()) {
  const std::string bytes = r.encode();
  Decoded d;
  d.state = start;
  d.ok = decodeRenderState(reinterpret_cast<const u8*>(bytes.data()), static_cast<u32>(bytes.size()), d.state,
                           d.flag, d.value, &d.words, &d.size);
  return d;
}

// The sizes follow from the layout: 8 bytes for the three masks, 4 more for the switch word when
// mask A is not 0, 4 per value word of mask B and 1 per byte of mask C. Value 3 takes two words
// and each factor pair two bytes, so {0, 0x0008} gives 8 + 8 = 16 and {0, 0, 0x0004} gives 8 + 2 =
// 10.
TEST(PackedRenderState, MasksSetTheirStatesAndGiveTheRecordsLength) {
  SRenderState blending;
  // Starting from a non-default BlendEnable lets the case without masks show that nothing falls
  // back to the defaults, and the next case show that a selected switch can be cleared.
  blending.BlendEnable = 1;
  struct Case {
    const char* name;
    Record record;
    SRenderState start;
    u32 size;
    std::function<void(SRenderState&)> expect;  // the start state changed by hand
  };
  const Case cases[] = {
      {"all masks 0", {}, blending, 8, [](SRenderState&) {}},
      {"blending off, depth test on", {0x0011, 0, 0, 0x10}, blending, 12,
       [](SRenderState& s) {
         // Mask 0x0011 selects switches 0 and 4; in the switch word 0x10 bit 0 is clear and bit 4
         // is set, so blending goes off and the depth test on.
         s.BlendEnable = 0;
         s.DepthTestEnable = 1;
       }},
      {"both polygon offsets", {0, 0x0080, 0, 0, {floatBits(2.0f)}}, SRenderState(), 12,
       [](SRenderState& s) { s.PolygonOffsetFactor = s.PolygonOffsetUnits = 2.0f; }},
      {"value 3 takes two words", {0, 0x0008, 0, 0, {1, 2}}, SRenderState(), 16, [](SRenderState&) {}},
      {"RGB factors", {0, 0, 0x0004, 0, {}, {6, 7}}, SRenderState(), 10,
       [](SRenderState& s) {
         s.BlendFactorSrcRGB = 6;
         s.BlendFactorDestRGB = 7;
       }},
      {"byte 12 skipped", {0, 0, 0x1000, 0, {}, {0xFF}}, SRenderState(), 9, [](SRenderState&) {}},
      {"values and bytes in bit order", {0, 0x0062, 0x0041, 0, {floatBits(0.5f), floatBits(3.0f), floatBits(4.0f)}, {2, 6}},
       SRenderState(), 22,
       [](SRenderState& s) {
         // Mask B 0x0062 has bits 1, 5 and 6 set, so the three words go to AlphaRef, LineWidth and
         // PointSize in that order. Mask C 0x0041 has bits 0 and 6, which take the bytes 2 and 6.
         // The size is 8 + 12 + 2 = 22.
         s.AlphaRef = 0.5f;
         s.LineWidth = 3.0f;
         s.PointSize = 4.0f;
         s.BlendEquationRGB = 2;
         s.DepthFunc = 6;
       }},
  };
  for (const Case& c : cases) {
    const Decoded d = decode(c.record, c.start);
    ASSERT_TRUE(d.ok) << c.name;
    SRenderState expected = c.start;
    c.expect(expected);
    EXPECT_EQ(d.state, expected) << c.name;
    EXPECT_EQ(d.size, c.size) << c.name;
    // The literal above pins the layout; this comparison ties the decoder's idea of the length to
    // the encoder's.
    EXPECT_EQ(d.size, c.record.encode().size()) << c.name;
    EXPECT_EQ(d.words.First, 0u) << c.name;
  }
}

TEST(PackedRenderState, ExtrasAndReportedBitsComeBackToTheCaller) {
  // Switch 1 and byte 4 have no field in SRenderState: they come back through the flag and value
  // arguments, and the state stays at its defaults.
  const Decoded extras = decode({0x0002, 0, 0x0010, 0x2, {}, {42}});
  EXPECT_TRUE(extras.flag);
  EXPECT_EQ(extras.value, 42u);
  EXPECT_EQ(extras.state, SRenderState());
  EXPECT_EQ(extras.words.Reported, 0u);

  const Decoded reported = decode({0x8040, 0x000C, 0, 0, {1, 2, 3}});
  EXPECT_EQ(reported.words.First, 0u);
  // Reported bits of mask A keep their place (6 and 15), while those of mask B are moved up by 16,
  // so its bits 2 and 3 become 0x40000 and 0x80000.
  EXPECT_EQ(reported.words.Reported, 0x40u | 0x8000u | 0x40000u | 0x80000u);
  EXPECT_EQ(reported.state, SRenderState());
  // The reported values still take their room: 8 for the masks, 4 for the switch word, then one
  // word for value 2 and two for value 3.
  EXPECT_EQ(reported.size, 8u + 4u + 12u);
}

TEST(PackedRenderState, EverySwitchAndByteLandsInItsField) {
  struct Switch {
    // The same bit number selects the switch in mask A and holds its setting in the switch word.
    u16 bit;
    std::function<u32(const SRenderState&)> field;
  };
  const Switch switches[] = {
      {0, [](const SRenderState& s) { return u32(s.BlendEnable); }},
      {2, [](const SRenderState& s) { return u32(s.CullFaceEnable); }},
      {3, [](const SRenderState& s) { return u32(s.FrontFace); }},
      {4, [](const SRenderState& s) { return u32(s.DepthTestEnable); }},
      {5, [](const SRenderState& s) { return u32(s.DepthMask); }},
      {7, [](const SRenderState& s) { return u32(s.PolygonOffsetFillEnable); }},
      {8, [](const SRenderState& s) { return u32(s.PolygonOffsetLineEnable); }},
      {9, [](const SRenderState& s) { return u32(s.PolygonOffsetPointEnable); }},
      {10, [](const SRenderState& s) { return u32(s.SampleAlphaToCoverageEnable); }},
      {11, [](const SRenderState& s) { return u32(s.SampleCoverageEnable); }},
      {12, [](const SRenderState& s) { return u32(s.SampleCoverageInvert); }},
      {14, [](const SRenderState& s) { return u32(s.StencilTestEnable); }},
  };
  for (const Switch& sw : switches) {
    // One of the two settings equals the field's default and would pass even if nothing were
    // stored; the other one would not.
    for (const u32 on : {0u, 1u}) {
      const u16 mask = static_cast<u16>(1u << sw.bit);
      const Decoded d = decode({mask, 0, 0, on << sw.bit});
      EXPECT_EQ(sw.field(d.state), on) << "switch " << sw.bit;
      // Every other field stays as it was: only this one may differ.
      SRenderState back = d.state;
      // Writes the default back through the same switch, over the state just decoded. A second
      // field changed by the first decode would still differ here and fail the comparison with a
      // default state.
      const Decoded reset = decode({mask, 0, 0, u32(sw.field(SRenderState())) << sw.bit}, back);
      EXPECT_EQ(reset.state, SRenderState()) << "switch " << sw.bit;
    }
  }

  struct Byte {
    u32 bit;
    // Has to fit the width of its field, since the check below expects it back uncut.
    u8 value;
    std::function<u32(const SRenderState&)> field;
  };
  const Byte bytes[] = {
      {0, 4, [](const SRenderState& s) { return u32(s.BlendEquationRGB); }},
      {1, 3, [](const SRenderState& s) { return u32(s.BlendEquationAlpha); }},
      {5, 2, [](const SRenderState& s) { return u32(s.CullFace); }},
      {6, 5, [](const SRenderState& s) { return u32(s.DepthFunc); }},
      {7, 1, [](const SRenderState& s) { return u32(s.PolygonModeFront); }},
      {8, 2, [](const SRenderState& s) { return u32(s.PolygonModeBack); }},
      {9, 3, [](const SRenderState& s) { return u32(s.StencilFunc); }},
      {10, 200, [](const SRenderState& s) { return u32(s.StencilFuncRef); }},
      {11, 15, [](const SRenderState& s) { return u32(s.StencilFuncMask); }},
      {15, 7, [](const SRenderState& s) { return u32(s.StencilOpFail); }},
      {16, 6, [](const SRenderState& s) { return u32(s.StencilOpZFail); }},
      {17, 5, [](const SRenderState& s) { return u32(s.StencilOpZPass); }},
  };
  for (const Byte& b : bytes) {
    const Decoded d = decode({0, 0, 1u << b.bit, 0, {}, {b.value}});
    EXPECT_EQ(b.field(d.state), b.value) << "byte " << b.bit;
    EXPECT_EQ(d.size, 9u) << "byte " << b.bit;
    const u8 before = static_cast<u8>(b.field(SRenderState()));
    // The same round trip as for the switches: restoring this one byte must restore the whole
    // state.
    EXPECT_EQ(decode({0, 0, 1u << b.bit, 0, {}, {before}}, d.state).state, SRenderState()) << "byte " << b.bit;
  }

  // Bit 3 of mask C takes two bytes, the source factor first and then the destination factor.
  const Decoded alpha = decode({0, 0, 0x0008, 0, {}, {9, 11}});
  EXPECT_EQ(alpha.state.BlendFactorSrcAlpha, 9u);
  EXPECT_EQ(alpha.state.BlendFactorDestAlpha, 11u);
  // Bits 0 and 8 of mask B: the first word is kept as a raw colour, the second is read as the bits
  // of a float.
  const Decoded colour = decode({0, 0x0101, 0, 0, {0x80FF2010u, floatBits(0.25f)}});
  EXPECT_EQ(colour.state.BlendColor.color, 0x80FF2010u);
  EXPECT_EQ(colour.state.SampleCoverageValue, 0.25f);
}

TEST(PackedRenderState, ABytesTooWideForItsFieldIsCutToTheFieldsWidth) {
  // The equation fields keep the low three bits, so 0xFF becomes 7, and the factor fields below
  // keep four, so 0x3A becomes 0xA and 0xF2 becomes 0x2.
  const Decoded d = decode({0, 0, 0x0003, 0, {}, {0xFF, 0x01}});
  EXPECT_EQ(d.state.BlendEquationRGB, 7u);
  EXPECT_EQ(d.state.BlendEquationAlpha, 1u) << "the neighbouring field takes only its own byte";
  EXPECT_EQ(d.state.DepthFunc, SRenderState().DepthFunc);
  const Decoded factors = decode({0, 0, 0x0004, 0, {}, {0x3A, 0xF2}});
  EXPECT_EQ(factors.state.BlendFactorSrcRGB, 0xAu);
  EXPECT_EQ(factors.state.BlendFactorDestRGB, 0x2u);
  EXPECT_EQ(factors.state.BlendFactorSrcAlpha, SRenderState().BlendFactorSrcAlpha);
}

TEST(PackedRenderState, ARecordRunningPastItsBytesIsRefusedAndChangesNothing) {
  test::LogCapture log;
  // The last record sets every mask bit: 17 words because value 3 takes two, and 34 bytes because
  // bits 2 and 3 take two each, which makes 8 + 4 + 68 + 34 = 114 bytes.
  const Record records[] = {
      {0x0011, 0, 0, 0x10},
      {0, 0x0008, 0, 0, {1, 2}},
      {0, 0, 0xFFFFFFFFu, 0, {}, std::vector<u8>(34, 1)},
      {0xFFFF, 0xFFFF, 0xFFFFFFFFu, 0xFFFFFFFFu, std::vector<u32>(17, 0), std::vector<u8>(34, 1)},
  };
  for (const Record& r : records) {
    const std::string text = r.encode();
    const auto* bytes = reinterpret_cast<const u8*>(text.data());
    // Tries each shorter length from 0 up, so the cut falls inside the masks, the switch word, the
    // values and the bytes in turn.
    for (u32 available = 0; available < text.size(); ++available) {
      SRenderState state;
      // The outputs start at values a partial decode would disturb: the first record, for one,
      // would clear BlendEnable.
      state.BlendEnable = 1;
      const SRenderState before = state;
      bool flag = true;
      u32 value = 9;
      u32 size = 77;
      // Emptied for each length, so the count below proves one line for each refusal.
      log.clear();
      EXPECT_FALSE(decodeRenderState(bytes, available, state, flag, value, nullptr, &size)) << available;
      EXPECT_EQ(state, before);
      EXPECT_TRUE(flag);
      EXPECT_EQ(value, 9u);
      EXPECT_EQ(size, 77u);
      EXPECT_EQ(log.lines().size(), 1u) << available;
    }
    SRenderState state;
    bool flag = false;
    u32 value = 0;
    // The same bytes at their full length decode, which shows that only the length caused the
    // refusals. The words and size arguments can be left out.
    EXPECT_TRUE(decodeRenderState(bytes, static_cast<u32>(text.size()), state, flag, value));
  }
}

}  // namespace
}  // namespace orvane::collada
