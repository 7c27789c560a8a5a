// The main window's status bar: its fields, its controls and their places,
// and the bindings to the level camera's settings record.
#include "MainWindow/MainStatusBar.h"

#include <algorithm>

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "Utils/BitmapResources.h"

namespace {

// Field 0 has the variable width and takes what the six fixed fields, 670 pixels together, leave
// over. SetStatusText and PlaceControls address the fields by index: 0 mode text, 1 snap, 2
// scheme, 3 camera settings, 4 to 6 sliders. A reordering here has to be made there too.
constexpr int kWidths[7] = {-1, 90, 80, 40, 150, 150, 160};
constexpr int kSliderWidth = 146;
constexpr char kPanTip[] = "Pan Sensitivity - %f";
constexpr char kZoomTip[] = "Zoom Sensitivity - %f";
constexpr char kRotateTip[] = "Rotate Sensitivity - %f";

// Can be null, so each user tests the result before reading or writing a setting.
CEditorProperties* Settings() { return CEditorProperties::GetSingleton(); }

// (field height - control height) / 2 below the field's top.
int CentredY(const wxRect& field, int height) { return field.y + (field.height - height) / 2; }

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CMainStatusBar, wxStatusBar)
  EVT_SIZE(CMainStatusBar::OnSize)
  EVT_CHECKBOX(CMainStatusBar::ID_SNAP_CHECK, CMainStatusBar::OnSnapCheck)
  EVT_BUTTON(CMainStatusBar::ID_SNAP_BUTTON, CMainStatusBar::OnSnapButton)
  EVT_BUTTON(CMainStatusBar::ID_SCHEME_BUTTON, CMainStatusBar::OnSchemeButton)
  EVT_BUTTON(CMainStatusBar::ID_CAMERA_SETTINGS_BUTTON, CMainStatusBar::OnCameraSettingsButton)
  EVT_MENU_RANGE(CMainStatusBar::ID_FIRST_SCHEME_ITEM, CMainStatusBar::ID_LAST_SCHEME_ITEM, CMainStatusBar::OnSchemeMenu)
  EVT_SLIDER(CMainStatusBar::ID_PAN_SLIDER, CMainStatusBar::OnPanSlider)
  EVT_SLIDER(CMainStatusBar::ID_ZOOM_SLIDER, CMainStatusBar::OnZoomSlider)
  EVT_SLIDER(CMainStatusBar::ID_ROTATE_SLIDER, CMainStatusBar::OnRotateSlider)
wxEND_EVENT_TABLE()
// clang-format on

CMainStatusBar::CMainStatusBar(wxFrame* parent)
    : wxStatusBar(parent, wxID_ANY, wxSTB_DEFAULT_STYLE, "statusBar") {
  SetFieldsCount(7, kWidths);
  SetStatusText("Standard Editor Mode", 0);

  const wxBitmap menuBitmap = GetBitmapResource("statusbar_menu");
  // The controls are created as children of the bar, which deletes them with itself; the member
  // pointers own nothing.
  m_pSnapButton = new wxBitmapButton(this, ID_SNAP_BUTTON, menuBitmap, wxDefaultPosition, wxDefaultSize,
                                     wxBU_AUTODRAW, wxDefaultValidator, "button");
  // The check box takes the button's size, so the button has to be made first.
  m_pSnapCheck = new wxCheckBox(this, ID_SNAP_CHECK, wxEmptyString, wxDefaultPosition,
                                m_pSnapButton->GetSize(), 0, wxDefaultValidator, "check");
  static const char* const kSnapBitmaps[3] = {"statusbar_snap1", "statusbar_snap2", "statusbar_snap3"};
  for (int i = 0; i < 3; ++i)
    m_pSnapBitmaps[i] = new wxStaticBitmap(this, wxID_ANY, GetBitmapResource(kSnapBitmaps[i]),
                                           wxDefaultPosition, wxDefaultSize, 0, "staticBitmap");
  m_pSnapText =
      new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, "staticText");
  m_pSnapCheck->SetToolTip("Enable Movement Snap");
  m_pSnapButton->SetToolTip("Change Translation Alignment Unit");
  // SetValue sends no check box event, so OnSnapCheck does not run and the snap field is filled by
  // the explicit call that follows.
  if (const CEditorProperties* settings = Settings()) m_pSnapCheck->SetValue(settings->IsSnapMovement());
  UpdateSnapDisplay();

  m_pSchemeButton = new wxBitmapButton(this, ID_SCHEME_BUTTON, menuBitmap, wxDefaultPosition, wxDefaultSize,
                                       wxBU_AUTODRAW, wxDefaultValidator, "button");
  m_pSchemeButton->SetToolTip("Change Camera Scheme");
  m_pCameraSettingsButton =
      new wxBitmapButton(this, ID_CAMERA_SETTINGS_BUTTON, GetBitmapResource("camera_settings"),
                         wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator, "button");
  m_pCameraSettingsButton->SetToolTip("Change Camera Settings");

  // Without a record the sliders are still made, from a null setting, so the layout code can count
  // on all three.
  const CCameraProperties* camera = GetCameraProperties();
  m_pPanSlider = MakeSlider(ID_PAN_SLIDER, camera ? &camera->GetPanSensitivity() : nullptr);
  m_pZoomSlider = MakeSlider(ID_ZOOM_SLIDER, camera ? &camera->GetZoomSensitivity() : nullptr);
  m_pRotateSlider = MakeSlider(ID_ROTATE_SLIDER, camera ? &camera->GetRotateSensitivity() : nullptr);

  // Leaves 2 pixels above and below the snap button. DoGetBestSize reads the same value.
  m_minHeight = m_pSnapButton->GetSize().y + 4;
  SetMinHeight(m_minHeight);
  // The callbacks bound here dereference the slider pointers, so the sliders must exist by now.
  BindCameraProperties();
  PlaceControls();
}

wxSlider* CMainStatusBar::MakeSlider(int id, const LimitedValueFloat* setting) {
  return MakeSensitivitySlider(this, id, setting, kSliderWidth, kSliderPositions);
}

// m_cameraControls is released before the base destructor deletes the child windows, so its
// callbacks are gone while the sliders they use still exist.
CMainStatusBar::~CMainStatusBar() = default;

// Keeps a sizer from making the bar too low for its buttons: with a best height of 20 and a button
// 24 high, m_minHeight is 28 and 28 is returned.
wxSize CMainStatusBar::DoGetBestSize() const {
  const wxSize best = wxStatusBar::DoGetBestSize();
  return wxSize(best.x, std::max(best.y, m_minHeight));
}

CCameraProperties* CMainStatusBar::GetCameraProperties() {
  const CEditorProperties* settings = Settings();
  return settings ? settings->GetCameraProperties(0) : nullptr;
}

// Binds at most once. A call that finds no record changes nothing and may be repeated later; until
// one succeeds, the sliders and the scheme menu have no effect.
void CMainStatusBar::BindCameraProperties() {
  CCameraProperties* record = GetCameraProperties();
  if (record == nullptr || m_cameraControls) return;
  m_cameraControls = std::make_unique<CCameraRecordControls>(
      *record, CCameraRecordControls::SViews{[this](int scheme) { OnSchemeChanged(scheme); },
                                             [this](const SClampedVal& value) { OnPanChanged(value); },
                                             [this](const SClampedVal& value) { OnZoomChanged(value); },
                                             [this](const SClampedVal& value) { OnRotateChanged(value); }});
}

// Rebuilds the snap field from the settings: with snapping on, mode 1 and 16 units, it shows "16"
// beside the second bitmap. Mode 2 shows its bitmap without a number; with snapping off or no
// settings, the field stays empty.
void CMainStatusBar::UpdateSnapDisplay() {
  const CEditorProperties* settings = Settings();
  m_pSnapText->SetLabel(wxString::Format("%d", settings ? settings->GetSnapMovementUnits() : 0));
  m_pSnapText->Hide();
  // The three bitmaps share one place, so all are hidden before one is shown.
  for (wxStaticBitmap* bitmap : m_pSnapBitmaps) bitmap->Hide();
  if (settings == nullptr || !settings->IsSnapMovement()) return;
  switch (settings->GetSnapMovementMode()) {
    case 0:
    case 1:
      m_pSnapText->Show();
      m_pSnapBitmaps[settings->GetSnapMovementMode()]->Show();
      break;
    case 2:
      m_pSnapBitmaps[2]->Show();
      break;
    default:
      break;
  }
}

// Changes the record only through the bound controls; the text in field 2 is left to the
// OnSchemeChanged callback.
void CMainStatusBar::SetScheme(int scheme) {
  if (m_cameraControls) m_cameraControls->SetScheme(scheme);
}

// The range check guards the index into kCameraSchemeNames; a scheme outside 0 to 6 leaves the
// previous name standing.
void CMainStatusBar::ShowScheme(int scheme) {
  if (scheme < 0 || scheme > 6) return;
  SetStatusText(kCameraSchemeNames[scheme], 2);
}

void CMainStatusBar::OnSchemeChanged(int scheme) {
  if (scheme < 7) ShowScheme(scheme);
}

// Looks the record up anew instead of asking m_cameraControls, which is still empty while
// BindCameraProperties is constructing it.
void CMainStatusBar::OnPanChanged(const SClampedVal& value) {
  if (const CCameraProperties* record = GetCameraProperties())
    ShowSensitivity(*m_pPanSlider, record->GetPanSensitivity(), value, kPanTip);
}

void CMainStatusBar::OnZoomChanged(const SClampedVal& value) {
  if (const CCameraProperties* record = GetCameraProperties())
    ShowSensitivity(*m_pZoomSlider, record->GetZoomSensitivity(), value, kZoomTip);
}

void CMainStatusBar::OnRotateChanged(const SClampedVal& value) {
  if (const CCameraProperties* record = GetCameraProperties())
    ShowSensitivity(*m_pRotateSlider, record->GetRotateSensitivity(), value, kRotateTip);
}

// The position is converted using the record's own pan setting, then stored through the bound
// controls. The zoom and rotate handlers work alike.
void CMainStatusBar::OnPanSlider(wxCommandEvent&) {
  if (m_cameraControls)
    m_cameraControls->SetPan(
        SliderToLimitedValue(m_cameraControls->GetRecord().GetPanSensitivity(), *m_pPanSlider));
}

void CMainStatusBar::OnZoomSlider(wxCommandEvent&) {
  if (m_cameraControls)
    m_cameraControls->SetZoom(
        SliderToLimitedValue(m_cameraControls->GetRecord().GetZoomSensitivity(), *m_pZoomSlider));
}

void CMainStatusBar::OnRotateSlider(wxCommandEvent&) {
  if (m_cameraControls)
    m_cameraControls->SetRotate(
        SliderToLimitedValue(m_cameraControls->GetRecord().GetRotateSensitivity(), *m_pRotateSlider));
}

// The setting is stored first because UpdateSnapDisplay reads it back from there, not from the
// check box.
void CMainStatusBar::OnSnapCheck(wxCommandEvent&) {
  if (CEditorProperties* settings = Settings()) settings->SetSnapMovement(m_pSnapCheck->GetValue());
  UpdateSnapDisplay();
}

void CMainStatusBar::OnSnapButton(wxCommandEvent&) {
  if (auto* main = dynamic_cast<MainWindow*>(GetParent())) main->ShowSnapDialog();
}

void CMainStatusBar::OnCameraSettingsButton(wxCommandEvent&) {
  if (auto* main = dynamic_cast<MainWindow*>(GetParent())) main->ShowCameraPropertiesDialog();
}

// The caller owns the menu. Its item ids start at ID_FIRST_SCHEME_ITEM, which OnSchemeMenu
// subtracts again to get the scheme.
wxMenu* CMainStatusBar::MakeSchemeMenu() const {
  return MakeCameraSchemeMenu(ID_FIRST_SCHEME_ITEM, GetCameraProperties());
}

void CMainStatusBar::OnSchemeButton(wxCommandEvent&) {
  wxMenu* menu = MakeSchemeMenu();
  // PopupMenu wants client coordinates, while the mouse position is in screen ones. It returns
  // once the menu is dismissed, so the menu can then be deleted.
  PopupMenu(menu, ScreenToClient(wxGetMousePosition()));
  delete menu;
}

void CMainStatusBar::OnSchemeMenu(wxCommandEvent& event) { SetScheme(event.GetId() - ID_FIRST_SCHEME_ITEM); }

void CMainStatusBar::OnSize(wxSizeEvent& event) {
  PlaceControls();
  // Lets the base class handle the size event as well.
  event.Skip();
}

void CMainStatusBar::PlaceControls() {
  // A size event can arrive while the constructor is still running. The rotate slider is the last
  // control made, so once it is set the others exist too.
  if (m_pRotateSlider == nullptr) return;
  wxRect field;
  GetFieldRect(1, field);
  const wxSize button = m_pSnapButton->GetSize();
  // Places from the right edge inwards: for a field at 500, 90 wide, and a button 20 wide, the
  // button goes to 568 and the check box to 547.
  const int buttonX = field.x + field.width - button.x - 2;
  m_pSnapButton->Move(buttonX, CentredY(field, button.y));
  m_pSnapCheck->Move(buttonX - button.x - 1, CentredY(field, m_pSnapCheck->GetSize().y));
  int widest = 0;
  for (wxStaticBitmap* bitmap : m_pSnapBitmaps) {
    widest = std::max(widest, bitmap->GetSize().x);
    bitmap->Move(field.x + 2, CentredY(field, bitmap->GetSize().y));
  }
  // The text starts right of the widest bitmap, so it stays put when the mode changes. Its top is
  // aligned with the first bitmap's rather than centred by its own height.
  m_pSnapText->Move(field.x + widest + 4, CentredY(field, m_pSnapBitmaps[0]->GetSize().y));

  GetFieldRect(2, field);
  const wxSize scheme = m_pSchemeButton->GetSize();
  m_pSchemeButton->Move(field.x + field.width - scheme.x - 2, CentredY(field, scheme.y));

  const std::pair<int, wxWindow*> centred[] = {
      {3, m_pCameraSettingsButton}, {4, m_pPanSlider}, {5, m_pZoomSlider}, {6, m_pRotateSlider}};
  for (const auto& [index, control] : centred) {
    GetFieldRect(index, field);
    const wxSize size = control->GetSize();
    // A slider 146 wide in a field 150 wide starts 2 pixels in; a control wider than its field
    // would overhang it on both sides.
    control->Move(field.x + (field.width - size.x) / 2, CentredY(field, size.y));
  }
}
