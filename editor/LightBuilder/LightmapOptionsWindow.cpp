// The lightmap options window: its controls filled from the settings and the
// display switches, and each change passed on at once.
#include "LightBuilder/LightmapOptionsWindow.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "LightBuilder/BakeMaterialData.h"
#include "LightBuilder/LeadingNumber.h"
#include "LightBuilder/LightBuilder.h"
#include "MainWindow/MainWindow.h"
#include "Orvane/MainOrvaneDevice.h"

namespace {

// Null when no device exists. Callers then leave the display switches alone, and the window still
// works on the light builder's settings.
orvane::video::IVideoDriver* LightmapOptionsDriver() {
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  return device != nullptr ? device->GetVideoDriver() : nullptr;
}

// FromCDouble writes a decimal point whatever the user's locale; 0.12345 becomes "0.123".
wxString LightmapOptionsTexelText(float value) { return wxString::FromCDouble(value, 3); }

}  // namespace

CLightmapOptionsWindow::CLightmapOptionsWindow(wxWindow* parent) : FrameLightmapOptions(parent) {
  if (const CLightBuilder* lights = CLightBuilder::GetSingleton()) {
    // ChangeValue raises no text event, so filling the fields does not run the change handlers,
    // which would store the rounded texts back into the light builder.
    m_textCtrlTexelDensity->ChangeValue(LightmapOptionsTexelText(lights->GetTexelPerWorldUnit()));
    m_textCtrlLowestLodScale->ChangeValue(LightmapOptionsTexelText(lights->GetLowestLODTexelScale()));
  }
  if (orvane::video::IVideoDriver* driver = LightmapOptionsDriver()) {
    // The radio box's item index is the display mode itself, here and in OnMaterialViewSelected,
    // so the items must stay in the order of the mode values. The first mode found on is selected;
    // with none on, the form's own selection stays.
    for (int mode = ELDP_SHOW_DIFFUSE_ONLY; mode <= ELDP_SHOW_NORMAL_ONLY; ++mode)
      if (IsLightmapDisplayModeOn(driver, mode)) {
        m_radioBoxMaterialView->SetSelection(mode);
        break;
      }
    m_checkBoxUseLightmap->SetValue(IsUseLightmap(driver));
    m_checkBoxShowResolution->SetValue(IsShowLightmapResolution(driver));
  }
}

void CLightmapOptionsWindow::OnClose(wxCloseEvent& event) {
  if (auto* main = dynamic_cast<MainWindow*>(GetParent())) main->ClearLightmapOptionsWindow(this);
  // Skip passes the event on to the toolkit's own close handling, which destroys the frame. The
  // main window has to drop its pointer before that.
  event.Skip();
}

void CLightmapOptionsWindow::OnUseLightmapChecked(wxCommandEvent&) {
  if (orvane::video::IVideoDriver* driver = LightmapOptionsDriver())
    SetUseLightmap(driver, m_checkBoxUseLightmap->GetValue());
  RedrawLevelViews();
}

void CLightmapOptionsWindow::OnShowResolutionChecked(wxCommandEvent&) {
  if (orvane::video::IVideoDriver* driver = LightmapOptionsDriver())
    SetShowLightmapResolution(driver, m_checkBoxShowResolution->GetValue());
  RedrawLevelViews();
}

float CLightmapOptionsWindow::ReadTexelField(wxTextCtrl* field) {
  // The value returned is the one parsed, not the one shown: 0.12345 is returned as such while the
  // field now reads "0.123". A later read of the same field starts from the shown text and returns
  // 0.123.
  const float value = lightbuild::LeadingFloat(field->GetValue().utf8_string());
  // ChangeValue: a rewrite that raised another text event would read and
  // store the field a second time.
  field->ChangeValue(LightmapOptionsTexelText(value));
  return value;
}

void CLightmapOptionsWindow::OnTexelDensityChanged(wxCommandEvent&) {
  const float density = ReadTexelField(m_textCtrlTexelDensity);
  const float lowest = ReadTexelField(m_textCtrlLowestLodScale);
  CLightBuilder* lights = CLightBuilder::GetSingleton();
  if (lights != nullptr) {
    lights->SetTexelPerWorldUnit(density);
    lights->SetLowestLODTexelScale(lowest);
  }
  RedrawLevelViews();
  // Comes after both setters, so the scene's scales are recomputed with the new settings in place.
  if (lights != nullptr) lights->UpdateSceneLightmapScales();
}

void CLightmapOptionsWindow::OnLowestLodScaleChanged(wxCommandEvent&) {
  const float lowest = ReadTexelField(m_textCtrlLowestLodScale);
  if (CLightBuilder* lights = CLightBuilder::GetSingleton()) lights->SetLowestLODTexelScale(lowest);
  RedrawLevelViews();
}

void CLightmapOptionsWindow::OnLightmapScaleScroll(wxScrollEvent&) {
  // The slider counts in hundredths: 250 gives the factor 2.5 and the label "Lightmap x 2.50".
  const float factor = static_cast<float>(m_sliderLightmapScale->GetValue()) / 100.0f;
  m_staticTextLightmapScale->SetLabel(wxString::Format("Lightmap x %s", wxString::FromCDouble(factor, 2)));
  if (orvane::video::IVideoDriver* driver = LightmapOptionsDriver()) SetLightmapIntensity(driver, factor);
  RedrawLevelViews();
}

void CLightmapOptionsWindow::OnMaterialViewSelected(wxCommandEvent&) {
  if (orvane::video::IVideoDriver* driver = LightmapOptionsDriver())
    SetLightmapDisplayMode(driver, m_radioBoxMaterialView->GetSelection());
  RedrawLevelViews();
}

void CLightmapOptionsWindow::RedrawLevelViews() {
  auto* main = dynamic_cast<MainWindow*>(GetParent());
  // A parent that is not the main window has no level views to draw, so nothing happens.
  if (main == nullptr) return;
  for (int i = 0; i < 4; ++i)
    if (CLevelWindow* window = main->GetLevelWindow(i))
      if (CLevelCanvas* canvas = window->GetCanvas()) canvas->RequestDraw();
  // Wakes the event loop so that idle handling runs now and does not wait for the next user event.
  wxWakeUpIdle();
}
