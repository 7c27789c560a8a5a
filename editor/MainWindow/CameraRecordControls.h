// What the status bars share over a camera-settings record: the controllers
// that edit its scheme and its pan, zoom and rotate sensitivities, the viewers
// that follow them (so changes made elsewhere show too), and the sliders and
// scheme menu that present them.
#pragma once

#include <functional>

#include "MainWindow/CameraProperties.h"
#include "MainWindow/ValueModel.h"

class wxMenu;
class wxSlider;
class wxWindow;

class CCameraRecordControls {
 public:
  // What a bar does when the record's values change.
  struct SViews {
    std::function<void(int)> scheme;
    std::function<void(const SClampedVal&)> pan;
    std::function<void(const SClampedVal&)> zoom;
    std::function<void(const SClampedVal&)> rotate;
  };

  // Binds the controllers and viewers to the record and shows its values
  // through the views at once.
  CCameraRecordControls(CCameraProperties& record, SViews views);
  // The viewers go first, then the controllers.
  ~CCameraRecordControls();
  CCameraRecordControls(const CCameraRecordControls&) = delete;
  CCameraRecordControls& operator=(const CCameraRecordControls&) = delete;

  CCameraProperties& GetRecord() const { return m_record; }
  // Hands the scheme to the record, which ignores values outside 0..6.
  void SetScheme(int scheme) { m_schemeController.SetValue(scheme); }
  void SetPan(float value) { m_panController.SetValue(value); }
  void SetZoom(float value) { m_zoomController.SetValue(value); }
  void SetRotate(float value) { m_rotateController.SetValue(value); }

 private:
  CCameraProperties& m_record;
  Controller<int> m_schemeController;
  Controller<float> m_panController;
  Controller<float> m_zoomController;
  Controller<float> m_rotateController;
  CallbackHolderViewer<int> m_schemeViewer;
  CallbackHolderViewer<SClampedVal> m_panViewer;
  CallbackHolderViewer<SClampedVal> m_zoomViewer;
  CallbackHolderViewer<SClampedVal> m_rotateViewer;
};

// A horizontal slider of the given width over positions 0..positions for a
// sensitivity of the record (none: an empty range before it is set).
wxSlider* MakeSensitivitySlider(wxWindow* parent, int id, const LimitedValueFloat* setting, int width,
                                int positions);
// Moves the slider to the value and names it in the tooltip, whose format
// takes the value as "%f".
void ShowSensitivity(wxSlider& slider, const LimitedValueFloat& setting, const SClampedVal& value,
                     const char* tipFormat);
// The scheme menu a bar's button pops up (the caller owns it): seven check
// items from firstId on, the record's scheme ticked.
wxMenu* MakeCameraSchemeMenu(int firstId, const CCameraProperties* record);
