// Seven views on a camera-settings record that keep one camera in step.
#include "MainWindow/EditorCameraViewer.h"

#include <cmath>

#include "Camera/EditorCamera.h"
#include "Memory/Memory.h"

namespace {

constexpr float kCameraViewerPi = 3.1415927f;
// Horizontal fields of view outside this range leave the camera's as it is.
constexpr float kMinFov = 30.0f;
constexpr float kMaxFov = 150.0f;

// Calls one view with its model's value, as the model's change would.
template <typename T>
void PushCurrent(const Model<T>& model, const View<T>& view) {
  view.GetCallback()(model.Get());
}

}  // namespace

CEditorCameraViewer::CEditorCameraViewer() = default;

CEditorCameraViewer::~CEditorCameraViewer() { Release(); }

void CEditorCameraViewer::Release() {
  m_farClip.reset();
  m_fov.reset();
  m_zNear.reset();
  m_scheme.reset();
  m_panSensitivity.reset();
  m_zoomSensitivity.reset();
  m_rotateSensitivity.reset();
  m_record = nullptr;
  m_camera = nullptr;
}

void CEditorCameraViewer::Attach(CCameraProperties* record, CEditorCamera* camera) {
  Release();
  if (record == nullptr) return;
  m_record = record;
  m_camera = camera;
  using FloatView = CallbackHolderViewer<SClampedVal>;
  m_farClip.reset(EDITOR_NEW FloatView([this](const SClampedVal& v) {
    if (m_camera != nullptr) m_camera->setFarValue(v.value);
  }));
  m_fov.reset(EDITOR_NEW FloatView([this](const SClampedVal& v) {
    if (m_camera == nullptr || !(v.value >= kMinFov && v.value <= kMaxFov)) return;
    // The record holds a horizontal angle in degrees; the camera takes this
    // angle, not twice it, as its vertical field of view.
    m_camera->setFOV(std::atan(std::tan(v.value * kCameraViewerPi / 180.0f / 2.0f) / m_camera->getAspectRatio()));
  }));
  m_zNear.reset(EDITOR_NEW FloatView([this](const SClampedVal& v) {
    if (m_camera != nullptr) m_camera->setNearValue(v.value);
  }));
  m_scheme.reset(EDITOR_NEW CallbackHolderViewer<int>([this](const int& scheme) {
    if (m_camera != nullptr && scheme >= 0 && scheme < CCameraProperties::kSchemeCount)
      m_camera->SetControlScheme(static_cast<unsigned>(scheme));
  }));
  m_panSensitivity.reset(EDITOR_NEW FloatView([this](const SClampedVal& v) {
    if (m_camera != nullptr) m_camera->SetPanSensitivity(v.value);
  }));
  m_zoomSensitivity.reset(EDITOR_NEW FloatView([this](const SClampedVal& v) {
    if (m_camera != nullptr) m_camera->SetZoomSensitivity(v.value);
  }));
  m_rotateSensitivity.reset(EDITOR_NEW FloatView([this](const SClampedVal& v) {
    if (m_camera != nullptr) m_camera->SetRotateSensitivity(v.value);
  }));

  record->GetFarClip().AttachView(m_farClip.get());
  record->GetFov().AttachView(m_fov.get());
  record->GetZNear().AttachView(m_zNear.get());
  record->GetSchemeModel().AttachView(m_scheme.get());
  record->GetPanSensitivity().AttachView(m_panSensitivity.get());
  record->GetZoomSensitivity().AttachView(m_zoomSensitivity.get());
  record->GetRotateSensitivity().AttachView(m_rotateSensitivity.get());

  // The record's current values reach this camera only. The four viewports
  // share one record: telling all its views would convert the angle again for
  // the cameras bound before, at whatever shape their canvases have by then,
  // so a viewport's view would change with the moment the next one is made.
  PushCurrent(record->GetFarClip(), *m_farClip);
  PushCurrent(record->GetFov(), *m_fov);
  PushCurrent(record->GetZNear(), *m_zNear);
  PushCurrent(record->GetSchemeModel(), *m_scheme);
  PushCurrent(record->GetPanSensitivity(), *m_panSensitivity);
  PushCurrent(record->GetZoomSensitivity(), *m_zoomSensitivity);
  PushCurrent(record->GetRotateSensitivity(), *m_rotateSensitivity);
}
