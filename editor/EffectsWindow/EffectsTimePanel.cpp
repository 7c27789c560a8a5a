// The effects window's time panel.
#include "EffectsWindow/EffectsTimePanel.h"

#include <wx/slider.h>
#include <wx/textctrl.h>

#include "Orvane/MainOrvaneDevice.h"
#include "ParticlesSystem/EmitterInstance.h"

// Passes the time controls on to the render device and the particle model's global reverse flag,
// keeping no time state of its own. The slider counts hundredths, so its starting 100 matches the
// text 1.0. Handlers that need the device do without it when there is none, and each one skips its
// event so that other handlers see it too.
EffectsTimePanel::EffectsTimePanel(wxWindow* parent)
    : TimePanel(parent, kEffectsTimePanelId, wxDefaultPosition, wxSize(347, 220), wxTAB_TRAVERSAL) {
  m_textCtrlSpeed->ChangeValue("1.0");
  m_sliderSpeed->SetValue(100);
}

void EffectsTimePanel::OnReverseTime(wxCommandEvent& event) {
  // The flag follows the clicks, not the box.
  cindel::g_ReverseTime = !cindel::g_ReverseTime;
  event.Skip();
}

void EffectsTimePanel::OnSpeedScroll(wxScrollEvent& event) {
  const float scale = static_cast<float>(m_sliderSpeed->GetValue()) * 0.01f;
  // ChangeValue, unlike SetValue, sends no text event. Position 50 shows as 0.500000.
  m_textCtrlSpeed->ChangeValue(wxString::Format("%f", scale));
  if (CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton()) device->SetTimeScale(scale);
  event.Skip();
}

void EffectsTimePanel::OnSpeedText(wxCommandEvent& event) { event.Skip(); }

void EffectsTimePanel::OnStepMode(wxCommandEvent& event) {
  if (CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton()) {
    // The device is asked for its state, so the toggle stays right even if something else paused
    // it.
    if (device->IsEffectsPaused())
      device->ResumeEffects();
    else
      device->PauseEffects();
  }
  event.Skip();
}

void EffectsTimePanel::OnStep(wxCommandEvent& event) {
  if (CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton()) device->StepEffects();
  event.Skip();
}
