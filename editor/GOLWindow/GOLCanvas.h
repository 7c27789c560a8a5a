// The 3D view of the game-objects library editor: a canvas with a small
// scene of its own (the preview object of the selected template, the
// reference grid, one directional light and the camera), drawn on the
// render device with the background colour "GolBGColor", and the camera
// that aims at the preview object.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "Camera/EditorCamera.h"
#include "LevelWindow/OrvaneCanvas.h"

class CCustomSceneManager;

namespace orvane::scene {
class CLightSceneNode;
}

// The editor camera of the library canvases: aiming at the selection aims
// at the library editor's preview object (the origin without one).
class CGOLCamera : public CEditorCamera {
 public:
  // With the first modifier held and the second not, targets the preview
  // object's position, or (0, 0, 0) when the library editor shows none.
  void AimAtSelection() override;
  // The preview (or the origin) is always there to aim at.
  bool HasFocusTarget() const override { return true; }
  void SetTargetNode() override { AimAtSelection(); }
  bool OrbitsWithModifier() const override { return true; }
};

using CGOLCameraPtr = boost::intrusive_ptr<CGOLCamera>;

class CCameraProperties;

// The camera of a library canvas: at (100, 100, 100) looking at the origin,
// z up, the navigation scheme, a debug object, in the mode, following the
// settings record.
CGOLCameraPtr MakeLibraryCamera(int cameraMode, CCameraProperties* record);
// The flight key the camera reads for a letter of the flying schemes (A, D,
// E, Q, S, W in either case); -1 for other keys.
int LibraryFlightKey(int code);

class CGOLCanvas : public COrvaneCanvas {
 public:
  // The name of the scene's one light.
  static constexpr const char* kLightName = "GOLMainLight";

  // Makes the canvas's own scene with its light; without a render device
  // the canvas has no scene and draws nothing.
  CGOLCanvas(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "GOL Editor");
  // The scene goes before the canvas.
  ~CGOLCanvas() override;
  CGOLCanvas(const CGOLCanvas&) = delete;
  CGOLCanvas& operator=(const CGOLCanvas&) = delete;

  // Makes the camera (looking at the origin, the stored reset position) and
  // puts it into the scene.
  void Init(int cameraMode) override;
  // Camera record 2 of the editor settings.
  CCameraProperties* GetCameraProperties() override;
  // The camera sees the mouse only in the selection edit mode.
  void OnCanvasMouseEvent(const tbx::MouseEvent& event) override;
  // Leaving the canvas ends any drag the camera believes in; during a drag
  // the pointer comes back in at the opposite edge.
  void OnCanvasMouseMove(const tbx::MouseEvent& event, bool leftWindow) override;
  // One frame of the canvas's scene.
  void Render() override;
  // The flight keys in the flying schemes, Z aims at the preview, and the
  // modifier keys; other keys go on to the parents.
  void OnKeyDown(wxKeyEvent& event) override;

  // To "GOLEditorCameraPosX", "GOLEditorCameraPosY", "GOLEditorCameraPosZ".
  virtual void ResetCameraPosition();
  // Animates the scene by the time, then draws it.
  virtual void AnimateAndRender(int elapsedMs);

  // Null without a render device.
  CCustomSceneManager* GetSceneManager() const;
  orvane::scene::CLightSceneNode* GetMainLight() const { return m_light; }

 private:
  static void OnDrawn(wxGLCanvas* canvas);
  // Sends a key-down event with the framework key code to the camera.
  void SendCameraKey(int key);
  // The viewport is the client area, and the camera the scene's.
  void PrepareView();

  boost::intrusive_ptr<orvane::scene::CSceneManager> m_sceneManager;
  orvane::scene::CLightSceneNode* m_light = nullptr;
};
