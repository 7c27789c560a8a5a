// The debug view's blend override around a draw, on a recording driver: the
// tint of each mode, the blend state it lays over the draw, and the state
// put back after it.
#include <string>

#include <gtest/gtest.h>

#include "orvane/debugger/viewOptions.h"
#include "video/SDebugViewBlendScope.h"
#include "videoDriverTestSupport.h"

namespace debug_view_blend_test {

using orvane::s32;
using orvane::u16;
using orvane::u32;
using orvane::video::SColor;
using orvane::video::SDebugViewBlendScope;
using orvane::video::SRenderState;

// The hooks are plain function pointers and carry no object, so what they answer is kept at
// namespace scope. A test sets these values before it makes the scope.
orvane::debugger::SDrawStatistics sRecord;
bool sHasRecord = false;
// Answers the same record whatever it is asked for, or null when the test wants a draw without
// statistics.
const orvane::debugger::SDrawStatistics* Record(u32, orvane::u8) { return sHasRecord ? &sRecord : nullptr; }
u16 sColourId = 0;
u16 ColourId(const orvane::video::CMaterial*, orvane::u8) { return sColourId; }
// A colour that no mode computes in the cases below, so seeing it shows that the analyzer's hook
// supplied the tint.
void Fallback(SColor& colour) { colour = SColor(255, 1, 2, 3); }

class DebugViewBlend : public testing::Test {
 protected:
  DebugViewBlend() {
    orvane::debugger::setDrawStatisticsSource(&Record);
    orvane::debugger::CGPUAnalyzer::setHooks({&ColourId, &Fallback});
  }
  // The view state, replay flag, source and hooks are global and outlive the fixture. They are put
  // back here so that neither a mode nor a pointer to these functions carries over into the next
  // test.
  ~DebugViewBlend() override {
    orvane::debugger::setDebugViewState({});
    orvane::debugger::setReplayingCapturedFrame(false);
    orvane::debugger::setDrawStatisticsSource(nullptr);
    orvane::debugger::CGPUAnalyzer::setHooks({});
    sHasRecord = false;
    sColourId = 0;
  }
  // A draw's state: blending on or off, factors and colour of its own.
  void StartFrom(bool blending) {
    // Every value set here differs from what the cases expect during the override, apart from the
    // enable bit and some factors. The equations are 2 and 3 because the scope sets both to 0, so
    // a missed restore shows up.
    SRenderState& state = m_driver->getRenderStateForChange();
    state.BlendEnable = blending ? 1 : 0;
    state.BlendFactorSrcRGB = orvane::video::EBF_SRC_ALPHA;
    state.BlendFactorDestRGB = orvane::video::EBF_ONE_MINUS_SRC_ALPHA;
    state.BlendFactorSrcAlpha = orvane::video::EBF_ONE;
    state.BlendFactorDestAlpha = orvane::video::EBF_ZERO;
    state.BlendEquationRGB = 2;
    state.BlendEquationAlpha = 3;
    state.BlendColor = SColor(9, 8, 7, 6);
    // Setting up the state may mark it dirty. Clearing the mark means that a dirty state seen
    // later comes from the scope.
    m_driver->clearRenderStateDirty();
  }

  boost::intrusive_ptr<orvane::video::test::CRecordingDriver> m_driver{
      new orvane::video::test::CRecordingDriver()};
};

struct STintCase {
  const char* name;
  u32 mode;
  s32 limit;
  bool blending;
  bool hasRecord;
  // The three counts of the draw's record, read by modes 6 to 8; an empty list in a case leaves
  // them all zero.
  u32 counts[3];
  u16 colourId;
  SColor tint;
  // One pair serves for both colour and alpha: the test expects the same two factors in each.
  u32 source, destination;  // the factor pair laid over the draw
};

class DebugViewTints : public DebugViewBlend, public testing::WithParamInterface<STintCase> {};

TEST_P(DebugViewTints, LayTheModesColourOverTheDrawAndPutTheStateBack) {
  const STintCase& c = GetParam();
  StartFrom(c.blending);
  sHasRecord = c.hasRecord;
  sRecord = {{c.counts[0], c.counts[1], c.counts[2]}};
  sColourId = c.colourId;
  orvane::debugger::setDebugViewState({c.mode, c.limit});
  // Taken after StartFrom and before the scope exists, so it is the state that the scope's
  // destructor must bring back.
  const SRenderState before = m_driver->getRenderState();
  {
    // The inner block ends the scope's life, so the checks after it see the restored state.
    const SDebugViewBlendScope scope(*m_driver, before.BlendColor, nullptr, 0);
    const SRenderState& during = m_driver->getRenderState();
    EXPECT_EQ(during.BlendColor, c.tint);
    EXPECT_EQ(during.BlendEnable, 1u);
    EXPECT_EQ(during.BlendEquationRGB, 0u);
    EXPECT_EQ(during.BlendEquationAlpha, 0u);
    EXPECT_EQ(during.BlendFactorSrcRGB, c.source);
    EXPECT_EQ(during.BlendFactorDestRGB, c.destination);
    EXPECT_EQ(during.BlendFactorSrcAlpha, c.source);
    EXPECT_EQ(during.BlendFactorDestAlpha, c.destination);
    // Mode 4 also switches both faces to another polygon mode, and the other modes must leave it
    // at 0.
    EXPECT_EQ(during.PolygonModeFront, c.mode == 4 ? 1u : 0u);
    EXPECT_EQ(during.PolygonModeBack, c.mode == 4 ? 1u : 0u);
    EXPECT_TRUE(m_driver->isRenderStateDirty());
    EXPECT_EQ(orvane::debugger::CGPUAnalyzer::getOverlayState(), c.mode >= 5 ? 4u : 0u);
  }
  EXPECT_EQ(m_driver->getRenderState(), before) << "every field, the enable bit included";
  EXPECT_EQ(orvane::debugger::CGPUAnalyzer::getOverlayState(), 0u);
}

// With one and constant the tinted result is added to the source; with zero and constant the
// target is multiplied by the tint; with constant and zero the tinted source replaces the target;
// with constant and one it is added to the target.
constexpr u32 kZero = orvane::video::EBF_ZERO;
constexpr u32 kOne = orvane::video::EBF_ONE;
constexpr u32 kConstant = orvane::video::EBF_CONSTANT_COLOR;

// The red 204 is 0.8 of 255. For id 21845 the hue is 21845 x 360 / 65535 = 120, green; the strong
// channel is 0.95 x 255, cut to 242, and the weak ones 0.95 x 0.2 x 255, cut to 48. In mode 6 a
// count of 25 with limit 10 stays at full red, and a limit of 0 gives green even for a count of 5.
// Mode 7 adds 2 and 3 to reach half of 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, DebugViewTints,
    testing::Values(
        STintCase{"OneAddsRed", 1, 0, true, false, {}, 0, SColor(0, 204, 0, 0), kOne, kConstant},
        STintCase{"TwoTintsRed", 2, 0, true, false, {}, 0, SColor(0, 204, 0, 0), kZero, kConstant},
        STintCase{"ThreeWithoutBlendingTintsWhite",
                  3,
                  0,
                  false,
                  false,
                  {},
                  0,
                  SColor(0, 255, 255, 255),
                  kZero,
                  kConstant},
        STintCase{
            "ThreeWithBlendingTintsRed", 3, 0, true, false, {}, 0, SColor(0, 204, 0, 0), kZero, kConstant},
        STintCase{"FourTintsTheEdges", 4, 0, false, false, {}, 0, SColor(0, 204, 0, 0), kZero, kConstant},
        // Hue id x 360 / 65535 at saturation 0.8 and value 0.95.
        STintCase{"FiveOfIdZeroIsRed", 5, 0, false, false, {}, 0, SColor(255, 242, 48, 48), kConstant, kZero},
        STintCase{
            "FiveOfAThirdIsGreen", 5, 0, true, false, {}, 21845, SColor(255, 48, 242, 48), kConstant, kOne},
        STintCase{"SixAtTheLimitIsRed",
                  6,
                  10,
                  false,
                  true,
                  {25, 0, 0},
                  0,
                  SColor(255, 255, 0, 0),
                  kConstant,
                  kZero},
        STintCase{"SixOfNothingIsGreen",
                  6,
                  10,
                  false,
                  true,
                  {0, 9, 9},
                  0,
                  SColor(255, 0, 255, 0),
                  kConstant,
                  kZero},
        STintCase{"SixWithoutALimitIsGreen",
                  6,
                  0,
                  false,
                  true,
                  {5, 0, 0},
                  0,
                  SColor(255, 0, 255, 0),
                  kConstant,
                  kZero},
        // Mode 7 counts the second and third counts, mode 8 the second:
        // halfway is yellow.
        STintCase{"SevenSumsTwoCounts",
                  7,
                  10,
                  false,
                  true,
                  {0, 2, 3},
                  0,
                  SColor(255, 255, 255, 0),
                  kConstant,
                  kZero},
        STintCase{"EightCountsTheSecond",
                  8,
                  10,
                  false,
                  true,
                  {9, 5, 9},
                  0,
                  SColor(255, 255, 255, 0),
                  kConstant,
                  kZero},
        STintCase{"WithoutARecordTheAnalyzerColours",
                  6,
                  10,
                  false,
                  false,
                  {},
                  0,
                  SColor(255, 1, 2, 3),
                  kConstant,
                  kZero}),
    [](const testing::TestParamInfo<STintCase>& info) { return std::string(info.param.name); });

TEST_F(DebugViewBlend, ModeZeroAndModesOutsideTheEightLeaveTheStateAsItWas) {
  // No mode, the first number past the eight, and the largest value a u32 can hold.
  for (u32 mode : {0u, 9u, 0xFFFFFFFFu}) {
    StartFrom(true);
    orvane::debugger::setDebugViewState({mode, 10});
    const SRenderState before = m_driver->getRenderState();
    {
      // The colour passed in differs from the 9, 8, 7, 6 in the state, so laying it over the draw
      // would be noticed.
      const SDebugViewBlendScope scope(*m_driver, SColor(1, 2, 3, 4), nullptr, 0);
      EXPECT_EQ(m_driver->getRenderState(), before) << mode;
      EXPECT_FALSE(m_driver->isRenderStateDirty()) << mode;
    }
    EXPECT_EQ(m_driver->getRenderState(), before) << mode;
    EXPECT_FALSE(m_driver->isRenderStateDirty()) << mode;
  }
}

TEST_F(DebugViewBlend, AReplayedCapturedFrameOverridesNothing) {
  StartFrom(false);
  // Mode 2 would tint a normal draw, so the replay flag alone is what keeps the state unchanged
  // here.
  orvane::debugger::setDebugViewState({2, 0});
  orvane::debugger::setReplayingCapturedFrame(true);
  const SRenderState before = m_driver->getRenderState();
  {
    const SDebugViewBlendScope scope(*m_driver, SColor(1, 2, 3, 4), nullptr, 0);
    EXPECT_EQ(m_driver->getRenderState(), before);
  }
  EXPECT_EQ(m_driver->getRenderState(), before);
}

}  // namespace debug_view_blend_test
