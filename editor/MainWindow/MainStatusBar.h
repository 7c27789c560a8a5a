// The status bar of the main window: the editor mode in field 0, the
// movement-snapping display with its check box and snap-settings button, the
// name of the level camera's control preset with a button that picks another,
// a camera-settings button, and sliders for the level camera's pan, zoom and
// rotate sensitivities. The preset and the sensitivities live in the level
// camera's settings record (record 0); the bar edits them through controllers
// and follows them through viewers.
#pragma once

#include <memory>

#include <wx/statusbr.h>

#include "MainWindow/CameraProperties.h"
#include "MainWindow/CameraRecordControls.h"

class wxBitmapButton;
class wxCheckBox;
class wxFrame;
class wxSlider;
class wxStaticBitmap;
class wxStaticText;

// The camera-control presets 0 to 6 by name, in preset order.
inline constexpr const char* kCameraSchemeNames[7] = {"Nyra",       "Nyra 2",  "Kovath", "Sevrin",
                                                      "WASD+Mouse", "Drubble", "Quorl"};

class CMainStatusBar : public wxStatusBar {
 public:
  enum {
    ID_SNAP_CHECK = 6267,
    ID_SNAP_BUTTON = 6268,
    ID_CAMERA_SETTINGS_BUTTON = 6283,
    ID_SCHEME_BUTTON = 6284,
    ID_FIRST_SCHEME_ITEM = 6285,
    ID_LAST_SCHEME_ITEM = 6294,
    ID_PAN_SLIDER = 6295,
    ID_ZOOM_SLIDER = 6296,
    ID_ROTATE_SLIDER = 6297,
  };
  static constexpr int kSliderPositions = 1000;

  explicit CMainStatusBar(wxFrame* parent);
  ~CMainStatusBar() override;

  // Binds the controllers and viewers to the level camera's record and shows
  // its values.
  void BindCameraProperties();
  // Field 1 after the snapping settings.
  void UpdateSnapDisplay();
  // The level camera's record; null without settings.
  static CCameraProperties* GetCameraProperties();
  // Hands the preset to the record, as the preset menu does; the record
  // ignores values above 6.
  void SetScheme(int scheme);
  // Writes the preset's name into field 2; indices outside 0..6 leave it.
  void ShowScheme(int scheme);
  // The preset menu as the preset button pops it up (the caller owns it).
  wxMenu* MakeSchemeMenu() const;

  wxCheckBox* GetSnapCheck() const { return m_pSnapCheck; }
  wxBitmapButton* GetSnapButton() const { return m_pSnapButton; }
  wxStaticBitmap* GetSnapBitmap(int mode) const { return m_pSnapBitmaps[mode]; }
  wxStaticText* GetSnapText() const { return m_pSnapText; }
  wxBitmapButton* GetSchemeButton() const { return m_pSchemeButton; }
  wxBitmapButton* GetCameraSettingsButton() const { return m_pCameraSettingsButton; }
  wxSlider* GetPanSlider() const { return m_pPanSlider; }
  wxSlider* GetZoomSlider() const { return m_pZoomSlider; }
  wxSlider* GetRotateSlider() const { return m_pRotateSlider; }

  // Handlers, public for the frame's menu routing and for tests.
  void OnSize(wxSizeEvent& event);
  void OnSnapCheck(wxCommandEvent& event);
  void OnSnapButton(wxCommandEvent& event);
  void OnSchemeButton(wxCommandEvent& event);
  void OnSchemeMenu(wxCommandEvent& event);
  void OnCameraSettingsButton(wxCommandEvent& event);
  void OnPanSlider(wxCommandEvent& event);
  void OnZoomSlider(wxCommandEvent& event);
  void OnRotateSlider(wxCommandEvent& event);

 private:
  void OnSchemeChanged(int scheme);
  void OnPanChanged(const SClampedVal& value);
  void OnZoomChanged(const SClampedVal& value);
  void OnRotateChanged(const SClampedVal& value);
  wxSlider* MakeSlider(int id, const LimitedValueFloat* setting);
  void PlaceControls();
  // The frame lays the bar out at its best size: that holds the buttons.
  wxSize DoGetBestSize() const override;

  wxCheckBox* m_pSnapCheck = nullptr;
  wxBitmapButton* m_pSnapButton = nullptr;
  wxStaticBitmap* m_pSnapBitmaps[3] = {};
  wxStaticText* m_pSnapText = nullptr;
  wxBitmapButton* m_pSchemeButton = nullptr;
  wxBitmapButton* m_pCameraSettingsButton = nullptr;
  wxSlider* m_pPanSlider = nullptr;
  wxSlider* m_pZoomSlider = nullptr;
  wxSlider* m_pRotateSlider = nullptr;
  int m_minHeight = 0;

  std::unique_ptr<CCameraRecordControls> m_cameraControls;

  wxDECLARE_EVENT_TABLE();
};
