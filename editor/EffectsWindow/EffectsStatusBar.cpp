// The effects window's status bar.
#include "EffectsWindow/EffectsStatusBar.h"

#include <wx/bmpbuttn.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/slider.h>

#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainStatusBar.h"
#include "Utils/BitmapResources.h"

namespace {

// A negative width is a share of the space left over, so field 0 stretches while the other four
// take 310 pixels together.
constexpr int kEffectsStatusWidths[5] = {-1, 90, 70, 70, 80};
constexpr int kEffectsSliderPositions = 1000;

// A control 16 high in a field at y 2 and 20 high lands at 2 + 4 / 2 = 4.
int EffectsCentredY(const wxRect& field, int height) { return field.y + (field.height - height) / 2; }

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CEffectsStatusBar, wxStatusBar)
  EVT_SIZE(CEffectsStatusBar::OnSize)
  EVT_BUTTON(CEffectsStatusBar::ID_SCHEME_BUTTON, CEffectsStatusBar::OnSchemeButton)
  EVT_MENU_RANGE(CEffectsStatusBar::ID_FIRST_SCHEME_ITEM, CEffectsStatusBar::ID_LAST_SCHEME_ITEM,
                 CEffectsStatusBar::OnSchemeMenu)
  EVT_SLIDER(CEffectsStatusBar::ID_PAN_SLIDER, CEffectsStatusBar::OnPanSlider)
  EVT_SLIDER(CEffectsStatusBar::ID_ROTATE_SLIDER, CEffectsStatusBar::OnRotateSlider)
wxEND_EVENT_TABLE()
    // clang-format on

    CEffectsStatusBar::CEffectsStatusBar(wxFrame* parent)
    : wxStatusBar(parent, wxID_ANY, wxSTB_DEFAULT_STYLE, "statusBar") {
  SetFieldsCount(5, kEffectsStatusWidths);
  // The record may be null; the sliders are then made without a setting and no controllers are
  // bound.
  const CCameraProperties* record = GetCameraProperties();
  m_schemeButton =
      new wxBitmapButton(this, ID_SCHEME_BUTTON, GetBitmapResource("statusbar_menu"), wxDefaultPosition,
                         wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator, "button");
  m_schemeButton->SetToolTip("Change Camera Scheme");
  m_panSlider = MakeSlider(ID_PAN_SLIDER, record ? &record->GetPanSensitivity() : nullptr, "Pan Sensitivity");
  m_rotateSlider =
      MakeSlider(ID_ROTATE_SLIDER, record ? &record->GetRotateSensitivity() : nullptr, "Rotate Sensitivity");
  SetMinHeight(4);
  // The callbacks registered here dereference both sliders, so this has to follow their creation.
  BindCameraProperties();
  PlaceControls();
}

CEffectsStatusBar::~CEffectsStatusBar() = default;

wxSlider* CEffectsStatusBar::MakeSlider(int id, const LimitedValueFloat* setting, const char* tip) {
  wxSlider* slider = MakeSensitivitySlider(this, id, setting, kSliderWidth, kEffectsSliderPositions);
  slider->SetToolTip(tip);
  return slider;
}

// Null while the editor settings do not exist, so callers test the result before using it.
CCameraProperties* CEffectsStatusBar::GetCameraProperties() {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  return settings ? settings->GetCameraProperties(1) : nullptr;
}

void CEffectsStatusBar::BindCameraProperties() {
  CCameraProperties* record = GetCameraProperties();
  // Binds at most once. Without a record m_cameraControls stays empty, and the slider and menu
  // handlers then do nothing.
  if (record == nullptr || m_cameraControls) return;
  // The bar has no zoom slider: the pan slider sets zoom as well.
  m_cameraControls = std::make_unique<CCameraRecordControls>(
      *record, CCameraRecordControls::SViews{
                   [this](int scheme) { ShowSchemeName(scheme); },
                   [this](const SClampedVal& value) { OnPanSensitivityChanged(value); }, nullptr,
                   [this](const SClampedVal& value) { OnRotateSensitivityChanged(value); }});
}

void CEffectsStatusBar::ShowSchemeName(int scheme) {
  // The range test guards the read from the name table; a scheme outside 0 to 6 leaves the old
  // text standing. Field 2 also holds the scheme button at its right end.
  if (scheme >= 0 && scheme < 7) SetStatusText(kCameraSchemeNames[scheme], 2);
}

void CEffectsStatusBar::OnPanSensitivityChanged(const SClampedVal& value) {
  if (const CCameraProperties* record = GetCameraProperties())
    ShowSensitivity(*m_panSlider, record->GetPanSensitivity(), value, "Pan Sensitivity - %f");
}

void CEffectsStatusBar::OnRotateSensitivityChanged(const SClampedVal& value) {
  if (const CCameraProperties* record = GetCameraProperties())
    ShowSensitivity(*m_rotateSlider, record->GetRotateSensitivity(), value, "Rotate Sensitivity - %f");
}

void CEffectsStatusBar::OnPanSlider(wxCommandEvent&) {
  if (!m_cameraControls) return;
  // Pan and zoom always take the same value from this slider.
  const float value = SliderToLimitedValue(m_cameraControls->GetRecord().GetPanSensitivity(), *m_panSlider);
  m_cameraControls->SetPan(value);
  m_cameraControls->SetZoom(value);
}

void CEffectsStatusBar::OnRotateSlider(wxCommandEvent&) {
  if (m_cameraControls)
    m_cameraControls->SetRotate(
        SliderToLimitedValue(m_cameraControls->GetRecord().GetRotateSensitivity(), *m_rotateSlider));
}

wxMenu* CEffectsStatusBar::MakeSchemeMenu() const {
  return MakeCameraSchemeMenu(ID_FIRST_SCHEME_ITEM, GetCameraProperties());
}

void CEffectsStatusBar::OnSchemeButton(wxCommandEvent&) {
  // Built afresh for each click, so the tick matches the record at that moment. PopupMenu returns
  // once the menu is closed, and the menu belongs to this method, which deletes it.
  wxMenu* menu = MakeSchemeMenu();
  PopupMenu(menu);
  delete menu;
}

void CEffectsStatusBar::OnSchemeMenu(wxCommandEvent& event) {
  // Menu ids run in scheme order from the first one, so id 6287 selects scheme 6287 - 6285 = 2.
  if (m_cameraControls) m_cameraControls->SetScheme(event.GetId() - ID_FIRST_SCHEME_ITEM);
}

void CEffectsStatusBar::OnSize(wxSizeEvent& event) {
  PlaceControls();
  // Skipping lets wxStatusBar handle the new size as well.
  event.Skip();
}

void CEffectsStatusBar::PlaceControls() {
  // A size event may come while the constructor is still making controls. The rotate slider is
  // made last, so once it is set the button and the pan slider exist too.
  if (m_rotateSlider == nullptr) return;
  wxRect field;
  if (GetFieldRect(2, field)) {
    const wxSize button = m_schemeButton->GetSize();
    // Leaves 2 pixels at the right edge: a button 20 wide in a field at x 300, 70 wide, goes to
    // 348.
    m_schemeButton->Move(field.x + field.width - button.x - 2, EffectsCentredY(field, button.y));
  }
  const std::pair<int, wxWindow*> centred[] = {{3, m_panSlider}, {4, m_rotateSlider}};
  for (const auto& [index, control] : centred) {
    // A field without a rectangle leaves its control where it was and does not stop the other one.
    if (!GetFieldRect(index, field)) continue;
    const wxSize size = control->GetSize();
    control->Move(field.x + (field.width - size.x) / 2, EffectsCentredY(field, size.y));
  }
}
