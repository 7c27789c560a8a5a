// The effects window's status bar: the name of the preview camera's control
// scheme with a button that picks another, and sliders for its pan and rotate
// sensitivities. They live in camera-settings record 1; the bar edits them
// through controllers and follows them through viewers, so changes made
// elsewhere show here too.
#pragma once

#include <memory>

#include <wx/statusbr.h>

#include "MainWindow/CameraProperties.h"
#include "MainWindow/CameraRecordControls.h"

class wxBitmapButton;
class wxFrame;
class wxMenu;
class wxSlider;

class CEffectsStatusBar : public wxStatusBar {
 public:
  enum {
    ID_SCHEME_BUTTON = 6284,
    ID_FIRST_SCHEME_ITEM = 6285,
    ID_LAST_SCHEME_ITEM = 6294,
    ID_PAN_SLIDER = 6295,
    ID_ROTATE_SLIDER = 6297,
  };
  static constexpr int kSliderWidth = 66;

  explicit CEffectsStatusBar(wxFrame* parent);
  ~CEffectsStatusBar() override;
  CEffectsStatusBar(const CEffectsStatusBar&) = delete;
  CEffectsStatusBar& operator=(const CEffectsStatusBar&) = delete;

  static CCameraProperties* GetCameraProperties();

  // The scheme menu the button opens: seven check items, the current one ticked.
  wxMenu* MakeSchemeMenu() const;
  wxBitmapButton* GetSchemeButton() const { return m_schemeButton; }
  wxSlider* GetPanSlider() const { return m_panSlider; }
  wxSlider* GetRotateSlider() const { return m_rotateSlider; }

  // Puts the scheme button at the right end of field 2 and centres the
  // sliders in fields 3 and 4.
  void PlaceControls();

 private:
  void OnSize(wxSizeEvent& event);
  void OnSchemeButton(wxCommandEvent& event);
  void OnSchemeMenu(wxCommandEvent& event);
  void OnPanSlider(wxCommandEvent& event);
  void OnRotateSlider(wxCommandEvent& event);

  void BindCameraProperties();
  void ShowSchemeName(int scheme);
  void OnPanSensitivityChanged(const SClampedVal& value);
  void OnRotateSensitivityChanged(const SClampedVal& value);
  wxSlider* MakeSlider(int id, const LimitedValueFloat* setting, const char* tip);

  wxBitmapButton* m_schemeButton = nullptr;
  wxSlider* m_panSlider = nullptr;
  wxSlider* m_rotateSlider = nullptr;
  std::unique_ptr<CCameraRecordControls> m_cameraControls;

  wxDECLARE_EVENT_TABLE();
};
