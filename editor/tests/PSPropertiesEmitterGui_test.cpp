// The emitter page over a real emitter in a frame under openbox: the fill,
// texts applied when the keyboard focus leaves them, sliders at the end of a
// movement, and the attached-node picker.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "EffectsWindow/PSPropertiesEmitter.h"
#include "effectsFormsFixture.h"
#include "emitterTestSupport.h"

namespace {

class COpenEmitterPage : public PSPropertiesEmitter {
 public:
  using PSPropertiesEmitter::m_buttonClearAttachedNode;
  using PSPropertiesEmitter::m_checkBoxCoronas;
  using PSPropertiesEmitter::m_checkBoxInterpolatedPos;
  using PSPropertiesEmitter::m_filePickerAttachedNode;
  using PSPropertiesEmitter::m_sliderDiffusionX;
  using PSPropertiesEmitter::m_sliderDiffusionY;
  using PSPropertiesEmitter::m_sliderDiffusionZ;
  using PSPropertiesEmitter::m_sliderSpeedVariation;
  using PSPropertiesEmitter::m_textDiffusionX;
  using PSPropertiesEmitter::m_textDiffusionY;
  using PSPropertiesEmitter::m_textDiffusionZ;
  using PSPropertiesEmitter::m_textDirectionX;
  using PSPropertiesEmitter::m_textDirectionY;
  using PSPropertiesEmitter::m_textDirectionZ;
  using PSPropertiesEmitter::m_textMaxLifeTime;
  using PSPropertiesEmitter::m_textMaxParticles;
  using PSPropertiesEmitter::m_textMaxRestartTime;
  using PSPropertiesEmitter::m_textMinLifeTime;
  using PSPropertiesEmitter::m_textMinParticles;
  using PSPropertiesEmitter::m_textMinRestartTime;
  using PSPropertiesEmitter::m_textSpeedVariation;
  using PSPropertiesEmitter::m_textStartDelay;
  using PSPropertiesEmitter::PSPropertiesEmitter;
};

class PSPropertiesEmitterGui : public EffectsFormsGui {
 protected:
  void SetUp() override {
    EffectsFormsGui::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    mPage = new COpenEmitterPage(TestFrame(wxSize(1000, 900)));
    ASSERT_NO_FATAL_FAILURE(ShowInFrame(mPage));
  }

  COpenEmitterPage* mPage = nullptr;
};

TEST_F(PSPropertiesEmitterGui, FillsEveryControlFromTheEmitterAndWritesNothingBack) {
  cindel::CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  emitter->setDirection(orvane::core::vector3df(1.5f, -2.f, 0.25f));
  emitter->setSpeedVariation(35);
  emitter->setMinParticlesPerSecond(7);
  emitter->setMaxParticlesPerSecond(4000000000u);
  emitter->setSysMinLifeTime(-1);
  emitter->setSysMaxLifeTime(1500);
  emitter->setRestartTimeMin(10);
  emitter->setRestartTimeMax(20);
  emitter->setStartDelay(250);
  emitter->setMaxAngleDegYZ(270);
  emitter->setMaxAngleDegXZ(30);
  emitter->setMaxAngleDegXY(0);
  emitter->setGenerateInterpPos(true);
  emitter->setCoronasBehaviour(false);
  mPage->SetEmitter(emitter);

  const lanthorn::test::FieldTexts shown = {
      {mPage->m_textDirectionX, "1.500000"}, {mPage->m_textDirectionY, "-2.000000"},
      {mPage->m_textDirectionZ, "0.250000"}, {mPage->m_textSpeedVariation, "35"},
      {mPage->m_textMinParticles, "7"},      {mPage->m_textMaxParticles, "4000000000"},
      {mPage->m_textMinLifeTime, "-1"},      {mPage->m_textMaxLifeTime, "1500"},
      {mPage->m_textMinRestartTime, "10"},   {mPage->m_textMaxRestartTime, "20"},
      {mPage->m_textStartDelay, "250"},      {mPage->m_textDiffusionX, "270"},
      {mPage->m_textDiffusionY, "30"},       {mPage->m_textDiffusionZ, "0"},
  };
  lanthorn::test::ExpectFieldTexts(shown);
  EXPECT_EQ(mPage->m_sliderSpeedVariation->GetValue(), 35);
  EXPECT_EQ(mPage->m_sliderDiffusionX->GetValue(), 180);
  EXPECT_EQ(mPage->m_sliderDiffusionY->GetValue(), 30);
  EXPECT_TRUE(mPage->m_checkBoxInterpolatedPos->GetValue());
  EXPECT_FALSE(mPage->m_checkBoxCoronas->GetValue());
  EXPECT_EQ(mPage->m_filePickerAttachedNode->GetPath(), "");
  // The slider resting at its end wrote nothing back.
  EXPECT_EQ(emitter->getMaxAngleDegYZ(), 270);
  EXPECT_EQ(mPage->GetEmitter(), emitter);
  SaveScreenshot(mFrame, "psproperties-emitter-filled.png");
}

TEST_F(PSPropertiesEmitterGui, TextsApplyWhenTheFocusLeavesThem) {
  cindel::CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  emitter->setDirection(orvane::core::vector3df(0.f, 1.f, 0.f));
  emitter->setSysMaxLifeTime(900);
  mPage->SetEmitter(emitter);
  const std::vector<lanthorn::test::STypedText<cindel::CEmitterInstance>> cases = {
      {mPage->m_textMinParticles, "12.9",
       [](const cindel::CEmitterInstance& e) { EXPECT_EQ(e.getMinParticlesPerSecond(), 12u); }},
      {mPage->m_textMaxParticles, "40",
       [](const cindel::CEmitterInstance& e) { EXPECT_EQ(e.getMaxParticlesPerSecond(), 40u); }},
      {mPage->m_textStartDelay, "250ms",
       [](const cindel::CEmitterInstance& e) { EXPECT_EQ(e.getStartDelay(), 250); }},
      {mPage->m_textDirectionX, "1e3",
       [](const cindel::CEmitterInstance& e) {
         EXPECT_EQ(e.getDirection(), orvane::core::vector3df(1000.f, 1.f, 0.f));
       }},
      {mPage->m_textDirectionZ, "-0.5",
       [](const cindel::CEmitterInstance& e) {
         EXPECT_EQ(e.getDirection(), orvane::core::vector3df(1000.f, 1.f, -0.5f));
       }},
      {mPage->m_textDiffusionX, "270",
       [this](const cindel::CEmitterInstance& e) {
         EXPECT_EQ(e.getMaxAngleDegYZ(), 270);
         EXPECT_EQ(mPage->m_sliderDiffusionX->GetValue(), 180);
       }},
      {mPage->m_textDiffusionZ, "12",
       [this](const cindel::CEmitterInstance& e) {
         EXPECT_EQ(e.getMaxAngleDegXY(), 12);
         EXPECT_EQ(mPage->m_sliderDiffusionZ->GetValue(), 12);
       }},
      {mPage->m_textSpeedVariation, "60",
       [this](const cindel::CEmitterInstance& e) {
         EXPECT_EQ(e.getSpeedVariation(), 60u);
         EXPECT_EQ(mPage->m_sliderSpeedVariation->GetValue(), 60);
       }},
      {mPage->m_textMinRestartTime, "5",
       [](const cindel::CEmitterInstance& e) { EXPECT_EQ(e.getRestartTimeMin(), 5); }},
      {mPage->m_textMaxRestartTime, "3",
       [](const cindel::CEmitterInstance& e) { EXPECT_EQ(e.getRestartTimeMax(), 3); }},
      {mPage->m_textMinLifeTime, "2000",
       [](const cindel::CEmitterInstance& e) { EXPECT_EQ(e.getSysMinLifeTime(), 2000); }},
      // A minimum above its maximum is kept as typed.
      {mPage->m_textMaxLifeTime, "100",
       [](const cindel::CEmitterInstance& e) { EXPECT_EQ(e.getSysMaxLifeTime(), 100); }},
      // A text that does not begin with a number keeps the value.
      {mPage->m_textMaxLifeTime, "fast",
       [](const cindel::CEmitterInstance& e) { EXPECT_EQ(e.getSysMaxLifeTime(), 100); }},
      {mPage->m_textMinParticles, "x",
       [](const cindel::CEmitterInstance& e) { EXPECT_EQ(e.getMinParticlesPerSecond(), 12u); }},
  };
  ASSERT_NO_FATAL_FAILURE(lanthorn::test::ExpectTypedTextsApply(cases, *emitter, mPage->m_textDirectionY,
                                                                mPage->m_textDirectionX));
  // The next fill shows what was stored.
  mPage->SetEmitter(emitter);
  EXPECT_EQ(mPage->m_textMinParticles->GetValue(), "12");
  EXPECT_EQ(mPage->m_textDirectionX->GetValue(), "1000.000000");
  SaveScreenshot(mFrame, "psproperties-emitter-typed.png");
}

TEST_F(PSPropertiesEmitterGui, EnterAloneAppliesNothing) {
  cindel::CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  emitter->setStartDelay(0);
  mPage->SetEmitter(emitter);
  ASSERT_TRUE(lanthorn::test::ClickInto(mPage->m_textStartDelay));
  mPage->m_textStartDelay->SelectAll();
  wxUIActionSimulator keys;
  keys.Text("75");
  keys.Char(WXK_RETURN);
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return mPage->m_textStartDelay->GetValue() == "75"; }));
  for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
  EXPECT_EQ(emitter->getStartDelay(), 0);
}

TEST_F(PSPropertiesEmitterGui, SlidersApplyWhereTheMovementEnds) {
  cindel::CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  mPage->SetEmitter(emitter);
  struct SCase {
    wxSlider* slider;
    wxTextCtrl* text;
    int position;
    std::function<int()> stored;
  };
  const std::vector<SCase> cases = {
      {mPage->m_sliderDiffusionX, mPage->m_textDiffusionX, 45, [&] { return emitter->getMaxAngleDegYZ(); }},
      {mPage->m_sliderDiffusionY, mPage->m_textDiffusionY, 90, [&] { return emitter->getMaxAngleDegXZ(); }},
      {mPage->m_sliderDiffusionZ, mPage->m_textDiffusionZ, 180, [&] { return emitter->getMaxAngleDegXY(); }},
      {mPage->m_sliderSpeedVariation, mPage->m_textSpeedVariation, 70,
       [&] { return static_cast<int>(emitter->getSpeedVariation()); }},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.position);
    lanthorn::test::EndScrollAt(c.slider, c.position);
    EXPECT_EQ(c.stored(), c.position);
    EXPECT_EQ(c.text->GetValue(), wxString::Format("%d", c.position));
  }
}

TEST_F(PSPropertiesEmitterGui, FlagsFollowTheirBoxes) {
  cindel::CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  emitter->setGenerateInterpPos(false);
  emitter->setCoronasBehaviour(false);
  mPage->SetEmitter(emitter);
  ASSERT_TRUE(lanthorn::test::ClickAt(mPage->m_checkBoxInterpolatedPos));
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return emitter->getGenerateInterpPos(); }));
  ASSERT_TRUE(lanthorn::test::ClickAt(mPage->m_checkBoxCoronas));
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return emitter->getCoronasBehaviour(); }));
  ASSERT_TRUE(lanthorn::test::ClickAt(mPage->m_checkBoxCoronas));
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return !emitter->getCoronasBehaviour(); }));
  EXPECT_TRUE(emitter->getGenerateInterpPos());
}

TEST_F(PSPropertiesEmitterGui, AnEmptyPickedPathChangesNothingAndClearEmptiesThePicker) {
  cindel::CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  mPage->SetEmitter(emitter);
  wxFilePickerCtrl* picker = mPage->m_filePickerAttachedNode;
  picker->SetPath(wxEmptyString);
  wxFileDirPickerEvent changed(wxEVT_COMMAND_FILEPICKER_CHANGED, picker, picker->GetId(), wxEmptyString);
  picker->GetEventHandler()->ProcessEvent(changed);
  EXPECT_EQ(emitter->getAttachedNode(), nullptr);
  EXPECT_EQ(emitter->getAttachedNodeName(), "");

  picker->SetPath("somewhere/else.bdae");
  ASSERT_TRUE(lanthorn::test::ClickAt(mPage->m_buttonClearAttachedNode));
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return picker->GetPath().empty(); }));
  EXPECT_EQ(emitter->getAttachedNode(), nullptr);
  EXPECT_EQ(emitter->getAttachedNodeName(), "");
}

}  // namespace
