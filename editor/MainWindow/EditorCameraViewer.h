// The binding of one editor camera to one camera-settings record: seven views
// on the record's models that push every change into the camera.
#pragma once

#include <memory>

#include "MainWindow/CameraProperties.h"

class CEditorCamera;

class CEditorCameraViewer {
 public:
  CEditorCameraViewer();
  // The views leave the record's models.
  ~CEditorCameraViewer();
  CEditorCameraViewer(const CEditorCameraViewer&) = delete;
  CEditorCameraViewer& operator=(const CEditorCameraViewer&) = delete;

  // Watches the record for the camera and pushes its current values into the
  // camera at once. An earlier binding is dropped first.
  void Attach(CCameraProperties* record, CEditorCamera* camera);

  CCameraProperties* GetRecord() const { return m_record; }
  CEditorCamera* GetCamera() const { return m_camera; }

 private:
  void Release();

  CEditorCamera* m_camera = nullptr;
  CCameraProperties* m_record = nullptr;
  std::unique_ptr<CallbackHolderViewer<SClampedVal>> m_farClip;
  std::unique_ptr<CallbackHolderViewer<SClampedVal>> m_fov;
  std::unique_ptr<CallbackHolderViewer<SClampedVal>> m_zNear;
  std::unique_ptr<CallbackHolderViewer<int>> m_scheme;
  std::unique_ptr<CallbackHolderViewer<SClampedVal>> m_panSensitivity;
  std::unique_ptr<CallbackHolderViewer<SClampedVal>> m_zoomSensitivity;
  std::unique_ptr<CallbackHolderViewer<SClampedVal>> m_rotateSensitivity;
};
