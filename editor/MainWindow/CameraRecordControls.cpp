// The status bars' binding to a camera-settings record and the controls that
// show it.
#include "MainWindow/CameraRecordControls.h"

#include <algorithm>
#include <utility>

#include <wx/menu.h>
#include <wx/slider.h>

#include "MainWindow/MainStatusBar.h"

// Ties one camera-settings record to a bar's controllers and viewers, so that edits and display go
// through the same models. A setter hands its value to a controller, whose callback writes it to
// the record; the viewers attached to the record's models pass changed values on to the bar's
// functions. The callbacks hold references into the record, so it must outlive this object. The
// free functions build and refresh the sliders and the scheme menu from the same settings.
CCameraRecordControls::CCameraRecordControls(CCameraProperties& record, SViews views)
    : m_record(record),
      m_schemeViewer([show = std::move(views.scheme)](const int& scheme) {
        // Calling an empty std::function throws, so a bar may leave out any view it does not need.
        if (show) show(scheme);
      }),
      m_panViewer([show = std::move(views.pan)](const SClampedVal& value) {
        if (show) show(value);
      }),
      m_zoomViewer([show = std::move(views.zoom)](const SClampedVal& value) {
        if (show) show(value);
      }),
      m_rotateViewer([show = std::move(views.rotate)](const SClampedVal& value) {
        if (show) show(value);
      }) {
  m_schemeController.Bind(&record.GetSchemeModel(),
                          [&record](const int& scheme) { record.SetScheme(scheme); });
  LimitedValueFloat& pan = record.GetPanSensitivity();
  LimitedValueFloat& zoom = record.GetZoomSensitivity();
  LimitedValueFloat& rotate = record.GetRotateSensitivity();
  // Capturing the local reference binds to the record's own value, so the callback stays valid
  // after the constructor returns.
  m_panController.Bind(&pan, [&pan](const float& value) { pan.SetValue(value); });
  m_zoomController.Bind(&zoom, [&zoom](const float& value) { zoom.SetValue(value); });
  m_rotateController.Bind(&rotate, [&rotate](const float& value) { rotate.SetValue(value); });
  record.GetSchemeModel().AttachView(&m_schemeViewer);
  pan.AttachView(&m_panViewer);
  zoom.AttachView(&m_zoomViewer);
  rotate.AttachView(&m_rotateViewer);
  // Pushes the current values once all four viewers are attached. The bar's functions therefore
  // run before this constructor returns and must not rely on the finished object.
  record.GetSchemeModel().Changed();
  pan.Changed();
  zoom.Changed();
  rotate.Changed();
}

// The viewers, declared last, leave the models first; the controllers then
// leave as items.
CCameraRecordControls::~CCameraRecordControls() = default;

wxSlider* MakeSensitivitySlider(wxWindow* parent, int id, const LimitedValueFloat* setting, int width,
                                int positions) {
  // The casts drop fractions. A value of 12.7 in a range of 1.5 to 10.9 with 8 positions becomes
  // 12 in 1 to 10, is held to 10, and starts the slider at 8.
  const int value = setting ? static_cast<int>(setting->GetValue()) : 0;
  const int min = setting ? static_cast<int>(setting->GetMin()) : 0;
  // std::clamp needs its upper bound to be no lower than its lower one, hence the raise to min.
  const int max = setting ? std::max(min, static_cast<int>(setting->GetMax())) : 0;
  // Made over its positions at once: the setting's value, held in the
  // setting's range, then in that of the positions.
  const int start = std::clamp(std::clamp(value, min, max), 0, std::max(0, positions));
  return new wxSlider(parent, id, start, 0, positions, wxDefaultPosition, wxSize(width, -1), wxSL_HORIZONTAL,
                      wxDefaultValidator, "slider");
}

void ShowSensitivity(wxSlider& slider, const LimitedValueFloat& setting, const SClampedVal& value,
                     const char* tipFormat) {
  // The scale kind comes from the setting and the number from the value, so both must belong to
  // the same sensitivity.
  ValueToSlider(value, slider, setting.IsLogarithmic());
  slider.SetToolTip(wxString::Format(tipFormat, static_cast<double>(value.value)));
}

wxMenu* MakeCameraSchemeMenu(int firstId, const CCameraProperties* record) {
  auto* menu = new wxMenu;
  // Without a record, -1 matches no index and no item is ticked.
  const int current = record ? record->GetScheme() : -1;
  for (int i = 0; i < CCameraProperties::kSchemeCount; ++i) {
    // Ids run on from firstId in scheme order, so an item's id less firstId is its scheme.
    menu->AppendCheckItem(firstId + i, kCameraSchemeNames[i]);
    if (i == current) menu->Check(firstId + i, true);
  }
  return menu;
}
