// The lightmap options window made by the main window: filled from the
// light builder and the display switches, each change reaching the switches
// at once and drawing the level views again, the slider back at 100 on every
// opening, and a closed window forgotten and made afresh.
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "LevelWindow/CanvasDraws.h"
#include "LevelWindow/LevelCanvas.h"
#include "LightBuilder/BakeMaterialData.h"
#include "LightBuilder/LightmapOptionsWindow.h"
#include "Orvane/MainOrvaneDevice.h"
#include "mainWindowFixture.h"
#include "renderDeviceWindow.h"

namespace lightmap_options_window_gui_test {

// The frame's controls, found by kind and label.
struct SOptionsControls {
  // The text fields are told apart by the order of the frame's children, so the pointers are right
  // only while the density field comes before the lowest-LOD field.
  explicit SOptionsControls(wxWindow* frame) {
    for (wxWindow* child : frame->GetChildren()) {
      // A check box with any other label than "Use Lightmap" is taken as the resolution box, so a
      // third one on the frame would replace that pointer.
      if (auto* box = dynamic_cast<wxCheckBox*>(child)) (box->GetLabel() == "Use Lightmap" ? useLightmap : showResolution) = box;
      if (auto* field = dynamic_cast<wxTextCtrl*>(child)) (texelDensity == nullptr ? texelDensity : lowestLod) = field;
      // The label is found by the start of its text because the number behind it changes. The
      // pointer stays good when the slider rewrites the text.
      if (auto* label = dynamic_cast<wxStaticText*>(child))
        if (label->GetLabel().StartsWith("Lightmap x")) scaleLabel = label;
      if (auto* found = dynamic_cast<wxSlider*>(child)) slider = found;
      if (auto* found = dynamic_cast<wxRadioBox*>(child)) materialView = found;
    }
  }
  // A control that is not found leaves its pointer null, which is why the tests assert the
  // pointers before using them.
  wxCheckBox* useLightmap = nullptr;
  wxCheckBox* showResolution = nullptr;
  wxTextCtrl* texelDensity = nullptr;
  wxTextCtrl* lowestLod = nullptr;
  wxStaticText* scaleLabel = nullptr;
  wxSlider* slider = nullptr;
  wxRadioBox* materialView = nullptr;
};

// Listed first among the fixture's bases, this one is constructed before the main window fixture
// and destroyed after it, so the staged device outlives the window.
struct SLightmapOptionsDevice : lanthorn::test::SStagedEngineDevice {
  SLightmapOptionsDevice() : SStagedEngineDevice("lanthorn-lightmap-options") {}
};

class LightmapOptionsWindowGui : private SLightmapOptionsDevice, public lanthorn::test::MainWindowFixture {
 protected:
  // False means there is no window or no driver to test with. The tests then return at once,
  // before they touch mDriver.
  bool StartEditor() {
    if (!ShowWindowWithViewports()) return false;
    mLights.OnDeviceCreated();
    mDriver = CMainOrvaneDevice::GetSingleton()->GetVideoDriver();
    return mDriver != nullptr;
  }
  CLightmapOptionsWindow* Open() {
    // The request goes through the main window's own menu handling. ProcessEvent runs the handlers
    // before it returns, so the window can be asked for directly afterwards.
    wxCommandEvent event(wxEVT_MENU, 6083);
    event.SetEventObject(mWindow);
    mWindow->GetEventHandler()->ProcessEvent(event);
    return mWindow->GetLightmapOptionsWindow();
  }
  CLevelCanvas* View(int i) const { return mWindow->GetLevelWindow(i)->GetCanvas(); }
  // The editor's idle step: the render device's run, then the main window's
  // frame step, which draws the viewports whose pictures are out of date.
  void IdleStep() {
    CMainOrvaneDevice::GetSingleton()->Run();
    mWindow->UpdateFrame();
  }
  // The level views settled (none waits for a picture), the change made: each
  // view then waits for a picture, and the editor's idle steps draw it.
  void ExpectRedrawAfter(const std::function<void()>& change) {
    // A failed ASSERT leaves just this helper, not the calling test. The views must be settled
    // first, or a picture still owed from earlier would pass for the effect of the change.
    ASSERT_TRUE(PumpUntil([&] {
      IdleStep();
      return !mWindow->NeedsAnotherFrame();
    })) << "a level view still waits for a picture before the change";
    int before[4];
    for (int i = 0; i < 4; ++i) before[i] = CountCanvasDraws(View(i));
    change();
    // Checked before the next idle step, as that step may draw the view and clear the request.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(View(i)->IsDrawPending()) << "level view " << i << " was not asked to draw";
    EXPECT_TRUE(PumpUntil([&] {
      IdleStep();
      for (int i = 0; i < 4; ++i)
        if (CountCanvasDraws(View(i)) == before[i]) return false;
      return true;
    })) << "a level view was not drawn again";
  }
  static void Scroll(wxSlider* slider, int position) {
    // wxSlider::SetValue raises no event, so the scroll event of a user's drag is built by hand.
    // The control is set first so that a handler finds the same position in the control and in the
    // event.
    slider->SetValue(position);
    wxScrollEvent event(wxEVT_SCROLL_CHANGED, slider->GetId(), position, wxHORIZONTAL);
    event.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(event);
  }
  static void Tick(wxCheckBox* box, bool on) {
    // As with the slider, setting the value in code raises no event. The event's integer carries
    // the tick, which is what IsChecked reads.
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(on ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(event);
  }
  static void Select(wxRadioBox* radio, int index) {
    radio->SetSelection(index);
    wxCommandEvent event(wxEVT_RADIOBOX, radio->GetId());
    event.SetEventObject(radio);
    event.SetInt(index);
    radio->GetEventHandler()->ProcessEvent(event);
  }

  orvane::video::IVideoDriver* mDriver = nullptr;
};

TEST_F(LightmapOptionsWindowGui, OpensFromTheSettingsAndSwitchesWithTheSliderAtOne) {
  if (!StartEditor()) return;
  // The switches are set before the window opens, because the test expects it to take their values
  // at that moment.
  SetLightmapDisplayMode(mDriver, ELDP_SHOW_LIGHTMAP_ONLY);
  SetUseLightmap(mDriver, true);
  SetShowLightmapResolution(mDriver, true);
  // An intensity of 3.0 would be slider position 300. The slider is still expected at 100, which
  // shows that it does not follow the driver on opening.
  SetLightmapIntensity(mDriver, 3.0f);
  mLights.SetTexelPerWorldUnit(1.5f);
  mLights.SetLowestLODTexelScale(0.25f);

  CLightmapOptionsWindow* frame = Open();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->IsShown());
  EXPECT_EQ(frame->GetTitle(), "Lightmap Options");
  const SOptionsControls c(frame);
  ASSERT_TRUE(c.useLightmap && c.showResolution && c.texelDensity && c.lowestLod && c.scaleLabel && c.slider &&
              c.materialView);
  EXPECT_EQ(c.materialView->GetStringSelection(), "Show Lightmap");
  EXPECT_TRUE(c.useLightmap->GetValue());
  EXPECT_TRUE(c.showResolution->GetValue());
  EXPECT_EQ(c.texelDensity->GetValue(), "1.500");
  EXPECT_EQ(c.lowestLod->GetValue(), "0.250");
  EXPECT_EQ(c.slider->GetValue(), 100);
  // The opening text has one decimal, while a slider move writes two, as in "Lightmap x 2.50".
  EXPECT_EQ(c.scaleLabel->GetLabel(), "Lightmap x 1.0");
  SaveScreenshot(frame, "LightmapOptionsWindowGui_Open.png");
  // A second request shows the same window.
  EXPECT_EQ(Open(), frame);
}

TEST_F(LightmapOptionsWindowGui, EachChangeReachesTheDisplayAndDrawsTheLevelViews) {
  if (!StartEditor()) return;
  SetUseLightmap(mDriver, true);
  CLightmapOptionsWindow* frame = Open();
  ASSERT_NE(frame, nullptr);
  const SOptionsControls c(frame);
  ASSERT_TRUE(c.useLightmap && c.showResolution && c.scaleLabel && c.slider && c.materialView);
  EXPECT_EQ(c.materialView->GetSelection(), 0);

  // The intensity is the position divided by 100: 250 gives 2.5, and the single step 1 gives 0.01,
  // which the two decimals of the label can still show.
  const struct {
    int position;
    float intensity;
    const char* label;
  } slides[] = {{250, 2.5f, "Lightmap x 2.50"}, {0, 0.0f, "Lightmap x 0.00"}, {400, 4.0f, "Lightmap x 4.00"},
                {1, 0.01f, "Lightmap x 0.01"}};
  for (const auto& slide : slides) {
    SCOPED_TRACE(slide.position);
    ExpectRedrawAfter([&] { Scroll(c.slider, slide.position); });
    EXPECT_FLOAT_EQ(GetLightmapIntensity(mDriver), slide.intensity);
    EXPECT_EQ(c.scaleLabel->GetLabel(), slide.label);
  }

  // "Use Lightmap" unticked by a click on it.
  ExpectRedrawAfter([&] { ClickWindowAt(c.useLightmap, wxPoint(8, c.useLightmap->GetSize().y / 2)); });
  EXPECT_FALSE(c.useLightmap->GetValue());
  EXPECT_FALSE(IsUseLightmap(mDriver));
  ExpectRedrawAfter([&] { Tick(c.showResolution, true); });
  EXPECT_TRUE(IsShowLightmapResolution(mDriver));
  // The mode's value doubles as the index of the radio entry. The loop below then checks that
  // choosing one mode turns the others off.
  ExpectRedrawAfter([&] { Select(c.materialView, ELDP_SHOW_NORMAL_ONLY); });
  for (int mode = ELDP_SHOW_DIFFUSE_ONLY; mode <= ELDP_SHOW_NORMAL_ONLY; ++mode)
    EXPECT_EQ(IsLightmapDisplayModeOn(mDriver, mode), mode == ELDP_SHOW_NORMAL_ONLY) << mode;
  // wxTextCtrl::SetValue raises the text event itself, so unlike the other controls the text
  // fields need no event made by hand.
  ExpectRedrawAfter([&] { c.texelDensity->SetValue("2"); });
  EXPECT_EQ(mLights.GetTexelPerWorldUnit(), 2.0f);
  ExpectRedrawAfter([&] { c.lowestLod->SetValue("0.5"); });
  EXPECT_EQ(mLights.GetLowestLODTexelScale(), 0.5f);
  SaveScreenshot(frame, "LightmapOptionsWindowGui_Changed.png");
}

TEST_F(LightmapOptionsWindowGui, AClosedWindowIsForgottenAndTheNextOneShowsTheCurrentValues) {
  if (!StartEditor()) return;
  CLightmapOptionsWindow* first = Open();
  ASSERT_NE(first, nullptr);
  {
    // The block ends the life of these pointers before the window that owns the controls is
    // closed.
    const SOptionsControls c(first);
    ASSERT_TRUE(c.slider && c.materialView);
    Scroll(c.slider, 250);
    Select(c.materialView, ELDP_SHOW_EMISSIVE_ONLY);
  }
  // The argument false lets a close handler refuse. A closed frame is deleted later, in idle time,
  // yet the main window must stop returning it at once.
  first->Close(false);
  EXPECT_EQ(mWindow->GetLightmapOptionsWindow(), nullptr);
  // Waits until the first frame is really deleted, so that the next request cannot meet its
  // remains.
  ASSERT_TRUE(PumpUntil([] { return wxPendingDelete.IsEmpty(); }));

  mLights.SetTexelPerWorldUnit(3.0f);
  SetUseLightmap(mDriver, false);
  CLightmapOptionsWindow* second = Open();
  ASSERT_NE(second, nullptr);
  const SOptionsControls c(second);
  ASSERT_TRUE(c.texelDensity && c.materialView && c.useLightmap && c.slider && c.scaleLabel);
  EXPECT_EQ(c.texelDensity->GetValue(), "3.000");
  // The view chosen in the first window is still shown, since the choice lives in the driver's
  // switches and not in the window.
  EXPECT_EQ(c.materialView->GetStringSelection(), "Show Emissive");
  EXPECT_FALSE(c.useLightmap->GetValue());
  // The brightness set stays; the slider does not show it.
  EXPECT_FLOAT_EQ(GetLightmapIntensity(mDriver), 2.5f);
  EXPECT_EQ(c.slider->GetValue(), 100);
  EXPECT_EQ(c.scaleLabel->GetLabel(), "Lightmap x 1.0");
  SaveScreenshot(second, "LightmapOptionsWindowGui_Reopened.png");
}

}  // namespace lightmap_options_window_gui_test
