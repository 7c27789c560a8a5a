// The effects window's status bar.
#include "EffectsWindow/EffectsStatusBar.h"

#include <algorithm>

#include <wx/bmpbuttn.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/slider.h>

#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainStatusBar.h"
#include "Utils/BitmapResources.h"

namespace {

constexpr int kEffectsStatusWidths[5] = {-1, 90, 70, 70, 80};
constexpr int kEffectsSliderPositions = 1000;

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
  const CCameraProperties* record = GetCameraProperties();
  m_schemeButton =
      new wxBitmapButton(this, ID_SCHEME_BUTTON, GetBitmapResource("statusbar_menu"), wxDefaultPosition,
                         wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator, "button");
  m_schemeButton->SetToolTip("Change Camera Scheme");
  m_panSlider = MakeSensitivitySlider(ID_PAN_SLIDER, record ? &record->GetPanSensitivity() : nullptr,
                                      "Pan Sensitivity");
  m_rotateSlider = MakeSensitivitySlider(ID_ROTATE_SLIDER, record ? &record->GetRotateSensitivity() : nullptr,
                                         "Rotate Sensitivity");
  SetMinHeight(4);
  BindCameraProperties();
  PlaceControls();
}

CEffectsStatusBar::~CEffectsStatusBar() {
  delete m_schemeViewer;
  delete m_panViewer;
  delete m_zoomViewer;
  delete m_rotateViewer;
  m_schemeViewer = nullptr;
  m_panViewer = m_zoomViewer = m_rotateViewer = nullptr;
  for (Controller<float>* controller : {&m_panController, &m_zoomController, &m_rotateController})
    controller->Bind(nullptr, nullptr);
  m_schemeController.Bind(nullptr, nullptr);
}

wxSlider* CEffectsStatusBar::MakeSensitivitySlider(int id, const LimitedValueFloat* setting,
                                                   const char* tip) {
  const int value = setting ? static_cast<int>(setting->GetValue()) : 0;
  const int min = setting ? static_cast<int>(setting->GetMin()) : 0;
  const int max = setting ? std::max(min, static_cast<int>(setting->GetMax())) : 0;
  auto* slider = new wxSlider(this, id, std::clamp(value, min, max), min, max, wxDefaultPosition,
                              wxSize(kSliderWidth, -1), wxSL_HORIZONTAL, wxDefaultValidator, "slider");
  slider->SetRange(0, kEffectsSliderPositions);
  slider->SetToolTip(tip);
  return slider;
}

CCameraProperties* CEffectsStatusBar::GetCameraProperties() {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  return settings ? settings->GetCameraProperties(1) : nullptr;
}

void CEffectsStatusBar::BindCameraProperties() {
  CCameraProperties* record = GetCameraProperties();
  if (record == nullptr || m_schemeViewer != nullptr) return;
  m_schemeViewer = new CallbackHolderViewer<int>([this](const int& scheme) { ShowSchemeName(scheme); });
  m_panViewer = new CallbackHolderViewer<SClampedVal>(
      [this](const SClampedVal& value) { OnPanSensitivityChanged(value); });
  m_zoomViewer = new CallbackHolderViewer<SClampedVal>(
      [this](const SClampedVal& value) { OnZoomSensitivityChanged(value); });
  m_rotateViewer = new CallbackHolderViewer<SClampedVal>(
      [this](const SClampedVal& value) { OnRotateSensitivityChanged(value); });
  m_schemeController.Bind(&record->GetSchemeModel(),
                          [record](const int& scheme) { record->SetScheme(scheme); });
  LimitedValueFloat& pan = record->GetPanSensitivity();
  LimitedValueFloat& zoom = record->GetZoomSensitivity();
  LimitedValueFloat& rotate = record->GetRotateSensitivity();
  m_panController.Bind(&pan, [&pan](const float& value) { pan.SetValue(value); });
  m_zoomController.Bind(&zoom, [&zoom](const float& value) { zoom.SetValue(value); });
  m_rotateController.Bind(&rotate, [&rotate](const float& value) { rotate.SetValue(value); });
  record->GetSchemeModel().AttachView(m_schemeViewer);
  pan.AttachView(m_panViewer);
  zoom.AttachView(m_zoomViewer);
  rotate.AttachView(m_rotateViewer);
  record->GetSchemeModel().Changed();
  pan.Changed();
  zoom.Changed();
  rotate.Changed();
}

void CEffectsStatusBar::ShowSchemeName(int scheme) {
  if (scheme >= 0 && scheme < 7) SetStatusText(kCameraSchemeNames[scheme], 2);
}

void CEffectsStatusBar::OnPanSensitivityChanged(const SClampedVal& value) {
  const CCameraProperties* record = GetCameraProperties();
  if (record == nullptr) return;
  ValueToSlider(value, *m_panSlider, record->GetPanSensitivity().IsLogarithmic());
  m_panSlider->SetToolTip(wxString::Format("Pan Sensitivity - %f", static_cast<double>(value.value)));
}

void CEffectsStatusBar::OnZoomSensitivityChanged(const SClampedVal&) {}

void CEffectsStatusBar::OnRotateSensitivityChanged(const SClampedVal& value) {
  const CCameraProperties* record = GetCameraProperties();
  if (record == nullptr) return;
  ValueToSlider(value, *m_rotateSlider, record->GetRotateSensitivity().IsLogarithmic());
  m_rotateSlider->SetToolTip(wxString::Format("Rotate Sensitivity - %f", static_cast<double>(value.value)));
}

void CEffectsStatusBar::OnPanSlider(wxCommandEvent&) {
  const CCameraProperties* record = GetCameraProperties();
  if (record == nullptr) return;
  // Pan and zoom always take the same value from this slider.
  const float value = SliderToLimitedValue(record->GetPanSensitivity(), *m_panSlider);
  m_panController.SetValue(value);
  m_zoomController.SetValue(value);
}

void CEffectsStatusBar::OnRotateSlider(wxCommandEvent&) {
  if (const CCameraProperties* record = GetCameraProperties())
    m_rotateController.SetValue(SliderToLimitedValue(record->GetRotateSensitivity(), *m_rotateSlider));
}

wxMenu* CEffectsStatusBar::MakeSchemeMenu() const {
  auto* menu = new wxMenu;
  const CCameraProperties* record = GetCameraProperties();
  const int current = record ? record->GetScheme() : -1;
  for (int i = 0; i < 7; ++i) {
    menu->AppendCheckItem(ID_FIRST_SCHEME_ITEM + i, kCameraSchemeNames[i], wxEmptyString);
    if (i == current) menu->Check(ID_FIRST_SCHEME_ITEM + i, true);
  }
  return menu;
}

void CEffectsStatusBar::OnSchemeButton(wxCommandEvent&) {
  wxMenu* menu = MakeSchemeMenu();
  PopupMenu(menu);
  delete menu;
}

void CEffectsStatusBar::OnSchemeMenu(wxCommandEvent& event) {
  m_schemeController.SetValue(event.GetId() - ID_FIRST_SCHEME_ITEM);
}

void CEffectsStatusBar::OnSize(wxSizeEvent& event) {
  PlaceControls();
  event.Skip();
}

void CEffectsStatusBar::PlaceControls() {
  if (m_rotateSlider == nullptr) return;
  wxRect field;
  if (GetFieldRect(2, field)) {
    const wxSize button = m_schemeButton->GetSize();
    m_schemeButton->Move(field.x + field.width - button.x - 2, EffectsCentredY(field, button.y));
  }
  const std::pair<int, wxWindow*> centred[] = {{3, m_panSlider}, {4, m_rotateSlider}};
  for (const auto& [index, control] : centred) {
    if (!GetFieldRect(index, field)) continue;
    const wxSize size = control->GetSize();
    control->Move(field.x + (field.width - size.x) / 2, EffectsCentredY(field, size.y));
  }
}
