// The effects editor's preview: an OpenGL canvas over a scene manager of its
// own that holds the project's emitters, a ground grid, the editor camera and
// the environment mesh of the Options window. It draws through the render
// device and turns mouse and key events into the framework's input events
// for its camera, which follows camera-settings record 1.
#pragma once

#include <wx/glcanvas.h>

#include "Orvane/SceneNodes/GridSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CMaterial.h"

class CCameraProperties;
class CControlCanvas;
class CCustomSceneManager;
class CEditorCamera;

namespace tbx {
struct CoreEvent;
struct MouseEvent;
}  // namespace tbx

class CEffectsOrvaneCanvas : public wxGLCanvas {
 public:
  CEffectsOrvaneCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                       const wxString& name);
  // Forgets the camera (the scene holds it), deletes the axes gizmo, then
  // lets go of the material, the grid and the scene.
  ~CEffectsOrvaneCanvas() override;
  CEffectsOrvaneCanvas(const CEffectsOrvaneCanvas&) = delete;
  CEffectsOrvaneCanvas& operator=(const CEffectsOrvaneCanvas&) = delete;

  // Makes the camera in the given mode and the background material.
  void InitCamera(int cameraMode);
  // One frame of the preview.
  void Render();
  // Advances the Options window's environment animation, then Render.
  void Step(int64_t elapsedMs);
  // Fetches the named texture as the background material's; an empty path
  // does nothing, a missing file is logged.
  void SetBackgroundImage(const wxString& path);

  orvane::scene::CSceneManagerPtr GetSceneManager() const { return m_sceneManager; }
  CEditorCamera* GetCamera() const { return m_camera; }
  CGridSceneNodePtr GetGridNode() const { return m_grid; }
  void SetShowAxes(bool show) { m_showAxes = show; }
  bool IsShowAxes() const { return m_showAxes; }
  CControlCanvas* GetAxes() const { return m_axes; }
  const orvane::video::CMaterialPtr& GetBackgroundMaterial() const { return m_backgroundMaterial; }
  static CCameraProperties* GetCameraProperties();
  // Frames drawn by Render since the canvas was made.
  int GetDrawCount() const { return m_drawCount; }

  // Hands an event to the camera (made active on the canvas's scene).
  virtual void DispatchInputEvent(const tbx::CoreEvent& event);
  // The pointer entered or left the canvas.
  virtual void OnMouseEnterLeave(const tbx::MouseEvent& event, bool leaving);

  void OnMouseEvent(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnKeyUp(wxKeyEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnPaint(wxPaintEvent& event);

 protected:
  // Every event that reaches the camera passes here.
  virtual void SendCameraEvent(const tbx::CoreEvent& event);

 private:
  void OnKey(wxKeyEvent& event, bool down);

  CEditorCamera* m_camera = nullptr;
  orvane::scene::CSceneManagerPtr m_sceneManager;
  CGridSceneNodePtr m_grid;
  orvane::video::CMaterialPtr m_backgroundMaterial;
  CControlCanvas* m_axes = nullptr;
  bool m_showAxes = false;
  int m_drawCount = 0;

  wxDECLARE_EVENT_TABLE();
};
