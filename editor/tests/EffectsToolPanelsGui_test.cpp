// The effects window's time, export and scale panels in a test frame under a
// window manager, used with real clicks and keys: the preview's speed and
// direction of time, the export flags, and the scaling of the emitter the
// property notebook holds.
#include <cfloat>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "EffectsWindow/EffectsExportPanel.h"
#include "EffectsWindow/EffectsScalePanel.h"
#include "EffectsWindow/EffectsTimePanel.h"
#include "EffectsWindow/PSPropertiesPanel.h"
#include "LogManager/LogManager.h"
#include "Orvane/MainOrvaneDevice.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/EmitterShape.h"
#include "ParticlesSystem/ForceField.h"
#include "emitterTestSupport.h"
#include "formTable.h"
#include "openboxSession.h"
#include "testSupport.h"
#include "wxGuiTest.h"

namespace effects_tool_panels_gui_test {

// Drives three effects panels, built together in one frame, with simulated input and checks the
// state they change: the device's time scale and pause, the global reverse-time flag, the
// manager's export flags and the emitter set in the properties panel. The panel subclasses
// re-export inherited controls as public so that the tests can reach them. Simulated input takes
// effect only while the event loop runs, so each click or key is followed by pumping events until
// a condition holds, and assertions come after that. The scaling cases come from a table, each
// applied to a newly made emitter.
class CTestTimePanel : public EffectsTimePanel {
 public:
  using EffectsTimePanel::EffectsTimePanel;
  using EffectsTimePanel::m_buttonStep;
  using EffectsTimePanel::m_checkBoxReverseTime;
  using EffectsTimePanel::m_checkBoxStepMode;
  using EffectsTimePanel::m_sliderSpeed;
  using EffectsTimePanel::m_textCtrlSpeed;
};

class CTestExportPanel : public EffectsExportPanel {
 public:
  using EffectsExportPanel::EffectsExportPanel;
  using EffectsExportPanel::m_radioCm;
  using EffectsExportPanel::m_radioMeters;
  using EffectsExportPanel::m_radioYUp;
  using EffectsExportPanel::m_radioZUp;
};

class CTestScalePanel : public EffectsScalePanel {
 public:
  using EffectsScalePanel::EffectsScalePanel;
  using EffectsScalePanel::m_buttonAll;
  using EffectsScalePanel::m_buttonApply;
  using EffectsScalePanel::m_buttonInvert;
  using EffectsScalePanel::m_buttonNone;
  using EffectsScalePanel::m_checkBoxAttractionPoint;
  using EffectsScalePanel::m_checkBoxAttractionSpeed;
  using EffectsScalePanel::m_checkBoxEmitterPosition;
  using EffectsScalePanel::m_checkBoxEmitterSize;
  using EffectsScalePanel::m_checkBoxEmitterSpeed;
  using EffectsScalePanel::m_checkBoxGravity;
  using EffectsScalePanel::m_checkBoxParticleLife;
  using EffectsScalePanel::m_checkBoxParticleSize;
  using EffectsScalePanel::m_checkBoxParticlesPerSecond;
  using EffectsScalePanel::m_textCtrlMultiplier;

  // The order is a contract: SScaleCase::ticked indexes into this list. 0 to 2 are emitter
  // position, size and speed, 3 particles per second, 4 and 5 particle size and life, 6 and 7
  // attraction point and speed, 8 gravity. Moving an entry silently changes what the cases scale.
  std::vector<wxCheckBox*> All() const {
    return {m_checkBoxEmitterPosition,    m_checkBoxEmitterSize,     m_checkBoxEmitterSpeed,
            m_checkBoxParticlesPerSecond, m_checkBoxParticleSize,    m_checkBoxParticleLife,
            m_checkBoxAttractionPoint,    m_checkBoxAttractionSpeed, m_checkBoxGravity};
  }
};

class EffectsToolPanelsGui : public WxGuiTest {
 protected:
  void SetUp() override {
    // The skip returns from SetUp() here, yet GoogleTest still calls TearDown(), which therefore
    // has to cope with a frame and device that were never made.
    if (!StartWindows()) GTEST_SKIP() << "no display";
    m_log.EnableConsole(false);
    // A process-wide flag, so a test that ended with time reversed would leak into the next one;
    // it is reset here and again in TearDown().
    cindel::g_ReverseTime = false;
    // A fatal assertion inside a called function only leaves that function; the wrapper makes
    // SetUp() stop as well. The window manager has to run before the frame is shown, so that it
    // manages it.
    ASSERT_NO_FATAL_FAILURE(m_windowManager.Start(m_folder.path() / "openbox"));
    m_device = std::make_unique<CMainOrvaneDevice>(1, m_argv);
    m_frame = new wxFrame(nullptr, wxID_ANY, "Effects panels", wxPoint(0, 0), wxSize(1100, 600));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    m_time = new CTestTimePanel(m_frame);
    m_export = new CTestExportPanel(m_frame);
    m_scale = new CTestScalePanel(m_frame);
    // Left out of the sizer and kept at 10 by 10 pixels, because the tests use it only to hold an
    // emitter and never click it.
    m_properties = new PSPropertiesPanel(m_frame);
    m_properties->SetSize(10, 10);
    for (wxWindow* panel :
         {static_cast<wxWindow*>(m_time), static_cast<wxWindow*>(m_export), static_cast<wxWindow*>(m_scale)})
      sizer->Add(panel, 0, wxALL, 4);
    // The form's size leaves this theme's buttons too little room: the panel
    // gets what its controls need, as a pane would.
    m_scale->SetMinSize(m_scale->GetSizer()->GetMinSize());
    m_frame->SetSizer(sizer);
    m_manager.PropertiesPanel = m_properties;
    m_frame->Layout();
    // Installed before Show() so that the first paint cannot be missed. Clicks go to screen
    // positions, so the tests may start only once the frame has really been drawn.
    CPaintFilter watch(m_frame);
    m_frame->Show();
    ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return watch.painted; }));
  }
  void TearDown() override {
    // The manager outlives the frame, so its pointer is cleared before the frame destroys the
    // panel.
    m_manager.PropertiesPanel = nullptr;
    cindel::g_ReverseTime = false;
    if (m_frame != nullptr) {
      m_frame->Destroy();
      // Destroy() on a top-level window only queues the deletion, so events are pumped until wx
      // has no top-level window left; the panels are then gone before the device is released.
      lanthorn::test::PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }, 2000);
    }
    m_device.reset();
    m_windowManager.End(m_folder.path() / "borders",
                        [](const std::function<bool()>& done) { return lanthorn::test::PumpUntil(done); });
    StopWindows();
  }

  // A real click on the control, near its left edge for boxes and radio
  // buttons; done once the condition holds.
  static void Click(wxWindow* control, const std::function<bool()>& done) {
    // Boxes and radio buttons are hit 8 pixels from the left, where the mark is drawn, and other
    // controls in the middle: a button of 80 by 30 is clicked at (40, 15), a check box 20 high at
    // (8, 10).
    const bool box =
        dynamic_cast<wxCheckBox*>(control) != nullptr || dynamic_cast<wxRadioButton*>(control) != nullptr;
    const wxSize size = control->GetClientSize();
    const wxPoint screen = control->ClientToScreen(wxPoint(box ? 8 : size.x / 2, size.y / 2));
    wxUIActionSimulator mouse;
    mouse.MouseMove(screen);
    // The pointer move is asynchronous too; clicking before it has arrived could hit whatever lay
    // under the old position.
    ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return wxGetMousePosition() == screen; }));
    mouse.MouseClick();
    // The condition should be false before the click, otherwise the wait can succeed without the
    // control having reacted.
    ASSERT_TRUE(lanthorn::test::PumpUntil(done));
  }
  // Sends a key to the focused control; done once the condition holds.
  static void Key(int key, const std::function<bool()>& done) {
    // The key goes to whichever window has the focus, so callers set the focus and wait for it
    // first.
    wxUIActionSimulator().Char(key);
    ASSERT_TRUE(lanthorn::test::PumpUntil(done));
  }

  // A writable array, since argv takes char* and not const char*: eight letters and the
  // terminator. The list itself ends in a null pointer, as argv does.
  char m_arg0[9] = "lanthorn";
  char* m_argv[2] = {m_arg0, nullptr};
  CLogManager m_log;
  // Declared before m_windowManager, and so destroyed after it, because the window manager keeps
  // its files in this folder.
  lanthorn::test::ScopedTempDir m_folder{"lanthorn-effects-panels"};
  lanthorn::test::COpenboxSession m_windowManager;
  std::unique_ptr<CMainOrvaneDevice> m_device;
  CEffectsManagerCQE m_manager;
  // The frame and, through it, the panels belong to wxWidgets: these raw pointers are never
  // deleted here and dangle once TearDown() has destroyed the frame.
  wxFrame* m_frame = nullptr;
  CTestTimePanel* m_time = nullptr;
  CTestExportPanel* m_export = nullptr;
  CTestScalePanel* m_scale = nullptr;
  PSPropertiesPanel* m_properties = nullptr;
};

TEST_F(EffectsToolPanelsGui, TimePanelSetsSpeedReverseTimeAndStepMode) {
  EXPECT_EQ(m_time->GetId(), 1026);
  EXPECT_EQ(m_time->m_textCtrlSpeed->GetValue(), "1.0");
  // Position 100 corresponds to the speed 1.0.
  EXPECT_EQ(m_time->m_sliderSpeed->GetValue(), 100);

  // The slider moved by its keys: End, then Home.
  m_time->m_sliderSpeed->SetFocus();
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return wxWindow::FindFocus() == m_time->m_sliderSpeed; }));
  ASSERT_NO_FATAL_FAILURE(Key(WXK_END, [&] { return m_time->m_textCtrlSpeed->GetValue() == "5.000000"; }));
  EXPECT_FLOAT_EQ(m_device->GetTimeScale(), 5.0f);
  ASSERT_NO_FATAL_FAILURE(Key(WXK_HOME, [&] { return m_time->m_textCtrlSpeed->GetValue() == "0.000000"; }));
  EXPECT_FLOAT_EQ(m_device->GetTimeScale(), 0.0f);

  // Typing a speed changes neither the slider nor the scale.
  m_time->m_textCtrlSpeed->SetFocus();
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return wxWindow::FindFocus() == m_time->m_textCtrlSpeed; }));
  m_time->m_textCtrlSpeed->SelectAll();
  wxUIActionSimulator().Text("3");
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return m_time->m_textCtrlSpeed->GetValue() == "3"; }));
  // Both still hold the 0 that Home left, although the text now reads 3.
  EXPECT_EQ(m_time->m_sliderSpeed->GetValue(), 0);
  EXPECT_FLOAT_EQ(m_device->GetTimeScale(), 0.0f);

  // "Reverse Time" twice: reversed, then forward again.
  ASSERT_NO_FATAL_FAILURE(Click(m_time->m_checkBoxReverseTime, [] { return cindel::g_ReverseTime; }));
  ASSERT_NO_FATAL_FAILURE(Click(m_time->m_checkBoxReverseTime, [] { return !cindel::g_ReverseTime; }));

  // "Step Mode" pauses and resumes the effects.
  ASSERT_NO_FATAL_FAILURE(Click(m_time->m_checkBoxStepMode, [&] { return m_device->IsEffectsPaused(); }));
  ASSERT_NO_FATAL_FAILURE(Click(m_time->m_checkBoxStepMode, [&] { return !m_device->IsEffectsPaused(); }));
  SaveScreenshot(m_frame, "EffectsToolPanelsGui.png");
}

TEST_F(EffectsToolPanelsGui, ExportPanelSetsTheManagersFlagsAndShowsThemAgain) {
  // The starting flags matter to the clicks below: were ZUp already false, the wait after the Y-up
  // click would hold at once and prove nothing.
  ASSERT_TRUE(m_manager.ZUp);
  ASSERT_FALSE(m_manager.ExportCm);
  m_export->UpdateControls();
  EXPECT_TRUE(m_export->m_radioZUp->GetValue());
  EXPECT_TRUE(m_export->m_radioMeters->GetValue());

  ASSERT_NO_FATAL_FAILURE(Click(m_export->m_radioYUp, [&] { return !m_manager.ZUp; }));
  // The two radio pairs must not disturb each other, so the other flag is checked after each
  // click. ZUp and ExportCm go from true/false to false/false, false/true and true/true.
  EXPECT_FALSE(m_manager.ExportCm);
  ASSERT_NO_FATAL_FAILURE(Click(m_export->m_radioCm, [&] { return m_manager.ExportCm; }));
  EXPECT_FALSE(m_manager.ZUp);
  ASSERT_NO_FATAL_FAILURE(Click(m_export->m_radioZUp, [&] { return m_manager.ZUp; }));
  EXPECT_TRUE(m_manager.ExportCm);

  // Changed elsewhere (a settings file), shown again by the command.
  m_manager.ZUp = false;
  m_manager.ExportCm = false;
  m_export->UpdateControls();
  EXPECT_TRUE(m_export->m_radioYUp->GetValue());
  EXPECT_FALSE(m_export->m_radioZUp->GetValue());
  EXPECT_TRUE(m_export->m_radioMeters->GetValue());
  EXPECT_FALSE(m_export->m_radioCm->GetValue());
}

TEST_F(EffectsToolPanelsGui, ScaleBoxesStartTickedAndFollowAllNoneAndInvert) {
  for (wxCheckBox* box : m_scale->All()) EXPECT_TRUE(box->GetValue()) << box->GetLabel();
  auto all = [&](bool value) {
    // The value is captured by copy because the returned predicate outlives this call's parameter.
    return [this, value] {
      for (wxCheckBox* box : m_scale->All())
        if (box->GetValue() != value) return false;
      return true;
    };
  };
  // The boxes start ticked, so each of these three clicks has to flip all of them, and no wait can
  // be satisfied by the state before it.
  ASSERT_NO_FATAL_FAILURE(Click(m_scale->m_buttonInvert, all(false)));
  ASSERT_NO_FATAL_FAILURE(Click(m_scale->m_buttonAll, all(true)));
  ASSERT_NO_FATAL_FAILURE(Click(m_scale->m_buttonNone, all(false)));
  // With only gravity ticked, Invert has to clear that box and tick the others, which tells it
  // apart from All and None.
  m_scale->m_checkBoxGravity->SetValue(true);
  ASSERT_NO_FATAL_FAILURE(Click(m_scale->m_buttonInvert, [&] {
    return m_scale->m_checkBoxEmitterPosition->GetValue() && !m_scale->m_checkBoxGravity->GetValue();
  }));
}

struct SScaleCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  const char* multiplier;
  std::vector<int> ticked;  // indices into the nine boxes
  std::function<void(cindel::CEmitterInstance&)> check;
};

// Every case starts from the same emitter: 3 to 7 particles per second, life
// 500 to 900 ms, particles 2 x 4, direction (1, 2, 3), no gravity field and
// one attraction field of strength 4 at (1, 2, 3).
class ScaleApply : public EffectsToolPanelsGui, public ::testing::WithParamInterface<SScaleCase> {};

void ExpectUnchangedEmitter(cindel::CEmitterInstance& e) {
  EXPECT_EQ(e.getMinParticlesPerSecond(), 3u);
  EXPECT_EQ(e.getMaxParticlesPerSecond(), 7u);
  EXPECT_EQ(e.getMinLifeTime(), 500u);
  EXPECT_EQ(e.getMaxLifeTime(), 900u);
  EXPECT_FLOAT_EQ(e.getParticleWidth(), 2.0f);
  EXPECT_FLOAT_EQ(e.getDirection().Y, 2.0f);
}

TEST_P(ScaleApply, ScalesTheTickedQuantitiesOfTheEditedEmitter) {
  const cindel::CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  emitter->setMinParticlesPerSecond(3);
  emitter->setMaxParticlesPerSecond(7);
  emitter->setMinLifeTime(500);
  emitter->setMaxLifeTime(900);
  emitter->setParticleWidth(2.0f);
  emitter->setParticleHeight(4.0f);
  emitter->setDirection(orvane::core::vector3df(1, 2, 3));
  emitter->addForceField(
      emitter->createAttraction(orvane::core::vector3df(1, 2, 3), 4.0f, false, true, false, true));
  m_properties->SetEmitter(emitter);

  // The boxes start ticked, so they are cleared before the case's own are set.
  for (wxCheckBox* box : m_scale->All()) box->SetValue(false);
  for (int index : GetParam().ticked) m_scale->All()[index]->SetValue(true);
  m_scale->m_textCtrlMultiplier->ChangeValue(GetParam().multiplier);
  bool applied = false;
  // A handler bound at run time is called before the panel's event table; without Skip() the event
  // would end here and the panel's own Apply would not run. Both run within one dispatch, so the
  // wait returns after the scaling.
  m_scale->m_buttonApply->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
    applied = true;
    event.Skip();
  });
  ASSERT_NO_FATAL_FAILURE(Click(m_scale->m_buttonApply, [&] { return applied; }));
  GetParam().check(*emitter);
}

// The first four rows expect no change: nothing ticked, gravity ticked on an emitter with only an
// attraction field, and two multipliers that hold no number.
const SScaleCase kScaleCases[] = {
    {"NothingTickedChangesNothing", "2", {}, ExpectUnchangedEmitter},
    {"GravityWithoutAGravityFieldChangesNothing", "2", {8}, ExpectUnchangedEmitter},
    {"EmptyMultiplierChangesNothing", "", {0, 1, 2, 3, 4, 5, 6, 7, 8}, ExpectUnchangedEmitter},
    {"MultiplierThatIsNoNumberChangesNothing", "abc", {2, 3, 4, 5}, ExpectUnchangedEmitter},
    {"ParticlesPerSecondTruncate",
     "0.5",
     {3},
     [](cindel::CEmitterInstance& e) {
       // 3 * 0.5 = 1.5 becomes 1 and 7 * 0.5 = 3.5 becomes 3; rounding would give 2 and 4. The
       // unticked life time stays.
       EXPECT_EQ(e.getMinParticlesPerSecond(), 1u);
       EXPECT_EQ(e.getMaxParticlesPerSecond(), 3u);
       EXPECT_EQ(e.getMinLifeTime(), 500u);
     }},
    {"LifeTruncatesAndANumberWithTextAfterItCounts",
     "0.3x",
     {5},
     [](cindel::CEmitterInstance& e) {
       // The number before the "x" is used: 500 * 0.3 = 150 and 900 * 0.3 = 270.
       EXPECT_EQ(e.getMinLifeTime(), 150u);
       EXPECT_EQ(e.getMaxLifeTime(), 270u);
       EXPECT_EQ(e.getMinParticlesPerSecond(), 3u);
     }},
    {"SpeedAndSize",
     "2",
     {2, 4},
     [](cindel::CEmitterInstance& e) {
       // Emitter speed is scaled through the direction vector, whose length carries it, so all
       // three components double.
       EXPECT_EQ(e.getDirection(), orvane::core::vector3df(2, 4, 6));
       EXPECT_FLOAT_EQ(e.getParticleWidth(), 4.0f);
       EXPECT_FLOAT_EQ(e.getParticleHeight(), 8.0f);
       EXPECT_EQ(e.getMinLifeTime(), 500u);
     }},
    {"HugeFactorsAreHeldInRange",
     "1e40",
     {2, 3, 4, 5},
     [](cindel::CEmitterInstance& e) {
       // 1e40 is beyond the range of float (about 3.4e38) and of 32-bit counts, so the counts are
       // expected to stop at 4294967295 instead of wrapping.
       EXPECT_EQ(e.getMaxParticlesPerSecond(), UINT32_MAX);
       EXPECT_EQ(e.getMaxLifeTime(), UINT32_MAX);
       EXPECT_FLOAT_EQ(e.getParticleWidth(), FLT_MAX);
       EXPECT_FLOAT_EQ(e.getDirection().X, FLT_MAX);
     }},
    {"NegativeFactorsGiveNoNegativeCounts",
     "-3",
     {3, 4},
     [](cindel::CEmitterInstance& e) {
       // 3 * -3 = -9 and 7 * -3 = -21 do not fit an unsigned count and become 0, while the width
       // is a float and keeps its sign: 2 * -3 = -6.
       EXPECT_EQ(e.getMinParticlesPerSecond(), 0u);
       EXPECT_EQ(e.getMaxParticlesPerSecond(), 0u);
       EXPECT_FLOAT_EQ(e.getParticleWidth(), -6.0f);
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScaleApply, ::testing::ValuesIn(kScaleCases),
                         [](const ::testing::TestParamInfo<SScaleCase>& info) { return info.param.name; });

TEST_F(EffectsToolPanelsGui, ApplyWithoutAnEmitterChangesNothing) {
  ASSERT_FALSE(m_properties->GetEmitter());
  m_scale->m_textCtrlMultiplier->ChangeValue("2");
  bool applied = false;
  m_scale->m_buttonApply->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
    applied = true;
    event.Skip();
  });
  // Waiting for the flag shows that the click arrived; a missed click would leave the same
  // unchanged state.
  ASSERT_NO_FATAL_FAILURE(Click(m_scale->m_buttonApply, [&] { return applied; }));
  EXPECT_FALSE(m_properties->GetEmitter());
}

}  // namespace effects_tool_panels_gui_test
