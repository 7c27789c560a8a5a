// The 3D preview of the animation-selector library editor: a canvas with a
// scene of its own, into which the library manager puts the library object,
// drawn under the editor camera or one of the library's cameras, with the
// library's dummies as small boxes in their colours.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "LevelWindow/OrvaneCanvas.h"
#include "orvane/scene/CCameraSceneNode.h"

class CCustomSceneManager;

namespace orvane::scene {
class CSceneManager;
}
namespace orvane::video {
class IVideoDriver;
}

class CASL_Canvas : public COrvaneCanvas {
 public:
  // Without a render device the canvas has no scene and draws nothing.
  CASL_Canvas(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "ASL Canvas");
  // The scene goes before the canvas.
  ~CASL_Canvas() override;
  CASL_Canvas(const CASL_Canvas&) = delete;
  CASL_Canvas& operator=(const CASL_Canvas&) = delete;

  // Makes the editor camera, puts it into the scene and renders through it.
  void Init(int cameraMode) override;
  // The editor camera at (100, -100, 100), looking at the origin.
  void ResetCamera() override;
  // Camera record 2 of the editor settings.
  CCameraProperties* GetCameraProperties() override;
  // Only the editor camera follows the mouse, in the selection edit mode.
  void OnCanvasMouseEvent(const tbx::MouseEvent& event) override;
  // During a drag the pointer comes back in at the opposite edge; otherwise
  // nothing may go on believing in a drag.
  void OnCanvasMouseMove(const tbx::MouseEvent& event, bool leftWindow) override;
  // One frame of the scene, then the dummies.
  void Render() override;
  // The flight keys in the flying schemes, Z frames the preview, and the
  // modifier keys; other keys go on to the parents.
  void OnKeyDown(wxKeyEvent& event) override;
  // To "GOLEditorCameraPosX", "GOLEditorCameraPosY", "GOLEditorCameraPosZ".
  virtual void ApplyDefaultCameraPosition();

  // Null renders through the editor camera.
  void SetActiveCamera(const orvane::scene::CCameraSceneNodePtr& camera);
  orvane::scene::CCameraSceneNode* GetActiveCamera() const { return m_activeCamera; }
  bool IsEditorCameraActive() const;
  // The library's dummies as boxes, when the dummies model shows them; the
  // driver's depth-test switch is as before afterwards.
  void DrawDummies();
  // Aims the editor camera at the library object, as far away as its box
  // is long (the origin without one).
  void FramePreview();

  // Null without a render device.
  CCustomSceneManager* GetSceneManager() const;

  // The half size of a dummy's box: 4 of the editor's unit system in metres.
  static float DummyHalfSize(int systemUnits);

 private:
  static void OnDrawn(wxGLCanvas* canvas);
  void SendCameraKey(int key);
  // The viewport is the client area, and the active camera the scene's.
  void PrepareView();

  boost::intrusive_ptr<orvane::scene::CSceneManager> m_sceneManager;
  orvane::scene::CCameraSceneNode* m_activeCamera = nullptr;
};
