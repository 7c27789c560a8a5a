// The OpenGL canvas every 3D view of the editor derives from. It owns the
// small tripod of world axes in its top-right corner, points at the editor
// camera its subclass makes in Init, turns wx mouse and key events into the
// framework's input events the camera understands (keeping the modifier and
// button state the level canvas reads), and draws through the render device.
// Mouse events never reach the camera from here: every one goes to
// OnCanvasMouseEvent, and the subclass decides what the camera sees.
#pragma once

#include <memory>

#include <boost/intrusive_ptr.hpp>
#include <wx/glcanvas.h>

#include "orvane/core/SColor.h"
#include "orvane/core/vector2d.h"
#include "orvane/core/vector3d.h"

class CCameraProperties;
class CControlCanvas;
namespace platform::gl {
class ExposureWatch;
}
class CEditorCamera;

namespace orvane::scene {
class CSceneManager;
}
namespace tbx {
struct CoreEvent;
struct MouseEvent;
}  // namespace tbx

// While one of the camera's drag buttons is held, the pointer that left the
// canvas at (x, y) comes back in at the opposite edge as far as it went out,
// and the camera sees no motion from the jump; false when no drag goes on.
bool WrapCameraDragIn(wxWindow& canvas, CEditorCamera* camera, int x, int y);

class COrvaneCanvas : public wxGLCanvas {
 public:
  // Stock cursor ids the editor sets on its canvases (wxStockCursor values).
  static constexpr int kCursorArrow = 1;
  static constexpr int kCursorBullseye = 3;
  static constexpr int kCursorHand = 6;

  // Framework key codes the canvases send for the modifier keys.
  static constexpr int kKeyCtrl = 93;
  static constexpr int kKeyAlt = 95;

  // The client pixel the orientation tripod sits under: (width - 50, 60).
  static constexpr int kTripodRightInset = 50;
  static constexpr int kTripodTop = 60;

  // The second argument is a level window's base id; the canvas ignores it.
  COrvaneCanvas(wxWindow* parent, int baseId, wxWindowID id = wxID_ANY,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                const wxString& name = wxGLCanvasName);
  // Forgets the camera (it is not released) and deletes the tripod.
  ~COrvaneCanvas() override;
  COrvaneCanvas(const COrvaneCanvas&) = delete;
  COrvaneCanvas& operator=(const COrvaneCanvas&) = delete;

  // Drawing of every canvas: while off, a canvas only answers its paint
  // requests. Level loading turns it off while it fills the scene.
  static void SetRenderingEnabled(bool enabled);
  static bool IsRenderingEnabled();

  // Makes the tripod and gives the window the render device's pixel format.
  // Every concrete canvas calls it once, before it is drawn.
  void CreateControlCanvas();
  CControlCanvas* GetControlCanvas() const { return m_controlCanvas; }

  // The canvas's camera; null until Init made one.
  CEditorCamera* GetCamera() const { return m_camera; }

  // The subclass makes its camera and scene state; the camera starts in the
  // given mode.
  virtual void Init(int cameraMode) = 0;
  // Forgets the camera (no release).
  virtual void ClearCamera();
  virtual void SetCameraMode(unsigned mode);
  // -1 without a camera.
  virtual int GetCameraMode();
  virtual void ResetCamera();
  // The camera-settings record of this kind of canvas (may be null while the
  // editor settings do not exist).
  virtual CCameraProperties* GetCameraProperties() = 0;
  // The camera's far plane (the main window's far-plane slider).
  virtual void SetCameraFarValue(int value);
  // Hands an event to the camera; its answer is not used.
  virtual void SendCameraEvent(const tbx::CoreEvent& event);
  // Every framework mouse event the canvas builds; nothing here.
  virtual void OnCanvasMouseEvent(const tbx::MouseEvent& event);
  // The mouse entered (leftWindow false) or left the canvas; nothing here.
  virtual void OnCanvasMouseMove(const tbx::MouseEvent& event, bool leftWindow);
  // Opens the paint DC the paint request needs, then Render.
  virtual void OnPaint(wxPaintEvent& event);
  // One frame of the canvas through the render device, unless drawing is off.
  virtual void Render();
  virtual void OnMouseEvent(wxMouseEvent& event);
  virtual void OnKeyDown(wxKeyEvent& event);
  virtual void OnKeyUp(wxKeyEvent& event);

  // Context-menu commands; empty here, the level canvas fills them in.
  virtual void OnMenuAddLink(wxCommandEvent& event);
  virtual void OnMenuRemoveLink(wxCommandEvent& event);
  virtual void OnMenuRemoveAllLinks(wxCommandEvent& event);
  virtual void OnMenuSelectObject(wxCommandEvent& event);
  virtual void OnMenuEditScript(wxCommandEvent& event);
  virtual void OnMenuEditCinematic(wxCommandEvent& event);
  virtual void OnMenuOpenSpawnManager(wxCommandEvent& event);

  // The camera takes the new aspect ratio and the tripod its new corner.
  void OnSize(wxSizeEvent& event);
  // Puts the tripod on the middle of the pick ray through its corner pixel.
  void UpdateProjection();
  // Render while drawing is on (the main window's frame step).
  void RenderIfEnabled();

  // The canvas keeps its last picture until something it shows changes: a
  // paint request (shown, exposed), a new size, input on the canvas, or a
  // request from whoever changed the level. The main window's frame step
  // draws the canvases that wait for a frame.
  // A paint request while the picture is up to date and still on screen
  // (the display server took none of its pixels) draws nothing, in a canvas
  // that keeps its pictures (SetKeepsPicture).
  void RequestDraw() { m_drawPending = true; }
  // Presents the frame; the exposures of a canvas that keeps its pictures
  // are watched from here on.
  bool SwapBuffers() override;
  bool IsDrawPending() const { return m_drawPending; }
  // True when the camera looks otherwise than in the last picture (it moved,
  // turned, zoomed or changed its projection since).
  bool HasViewChanged() const;

  // The stock cursor shown over the canvas.
  void SetCanvasCursor(int stockCursor);
  int GetCanvasCursor() const { return m_cursor; }

  // Modifier and button state as the events left it.
  bool IsCtrlDown() const { return m_ctrlDown; }
  bool IsAltDown() const { return m_altDown; }
  // Shift is followed by the level canvas only.
  void SetShiftDown(bool down) { m_shiftDown = down; }
  bool IsShiftDown() const { return m_shiftDown; }
  // False from a press of the button until the next mouse motion.
  bool HasLeftMoved() const { return m_leftMoved; }
  bool HasRightMoved() const { return m_rightMoved; }
  bool HasMiddleMoved() const { return m_middleMoved; }
  // Client position of the last left press, and whether it is still held.
  const orvane::core::vector2d<orvane::s32>& GetPressPosition() const { return m_pressPosition; }
  bool IsLeftHeld() const { return m_leftHeld; }

 protected:
  // A picture was made: the canvas waits for the next change.
  void NoteDrawn();
  // True while the canvas's window on the display server does not have the
  // canvas's size yet: the toolkit hands a canvas its new size before it
  // resizes the window, and a picture drawn in between lands in the old
  // pixels, shifted by the difference, with a band of whatever was there
  // along its top; a window that shrank is not exposed again to mend it.
  // The canvas then keeps waiting for its frame and asks for a paint, which
  // comes once the window has the size. The server is asked only until it
  // has the size once: the window keeps it until the toolkit resizes it,
  // which comes after a size event of the canvas.
  bool WaitsForWindowSize();
  // Whether a paint request may leave a picture that is up to date and on
  // screen as it is: true for canvases whose every change asks for a draw.
  void SetKeepsPicture(bool keeps) { m_keepsPicture = keeps; }

  // While one of the camera's drag buttons is held, the pointer that left
  // the canvas comes back in at the opposite edge as far as it went out, and
  // the camera sees no motion from the jump; false when no drag goes on.
  bool WrapCameraDrag(const tbx::MouseEvent& leaving);
  // The pointer left the canvas with no drag going on: the tripod and the
  // camera hear every button released where it left, so nothing goes on
  // believing in a drag.
  void ReleaseDragButtons(const tbx::MouseEvent& leaving);
  // What a frame is cleared to: the editor's background colour, mid grey
  // while there are no editor settings.
  static orvane::video::SColor BackgroundClearColour();
  // A scene of the canvas's own on the render device's driver and file
  // system, through the engine's factory; null without a render device.
  static boost::intrusive_ptr<orvane::scene::CSceneManager> CreateOwnSceneManager();

  CEditorCamera* m_camera = nullptr;
  bool m_ctrlDown = false;
  bool m_shiftDown = false;
  bool m_altDown = false;
  bool m_leftMoved = false;
  bool m_rightMoved = false;
  bool m_middleMoved = false;
  orvane::core::vector2d<orvane::s32> m_pressPosition{0, 0};
  bool m_leftHeld = false;
  CControlCanvas* m_controlCanvas = nullptr;

 private:
  // Alt and Ctrl go to the camera; other keys are skipped.
  void OnKey(wxKeyEvent& event, bool down);

  // What the camera showed in the last picture.
  struct SDrawnView {
    orvane::core::vector3df position;
    orvane::core::vector3df target;
    orvane::core::vector3df up;
    float fov = 0.0f;
    float aspect = 0.0f;
    float nearValue = 0.0f;
    float farValue = 0.0f;
    float magnification = 0.0f;
    bool orthogonal = false;
    bool operator==(const SDrawnView&) const = default;
  };
  SDrawnView CurrentView() const;
  // True when the last picture is what a draw would make and the window
  // still shows it.
  bool IsPictureOnScreen();

  int m_cursor = kCursorArrow;
  bool m_drawPending = true;
  bool m_keepsPicture = false;
  SDrawnView m_drawnView;
  wxSize m_drawnSize;
  std::unique_ptr<platform::gl::ExposureWatch> m_exposures;
  // The window on the server last seen at the canvas's size, and that size
  // in pixels; none since the last size event.
  unsigned long m_sizedWindow = 0;
  wxSize m_sizedWindowPixels;

  wxDECLARE_EVENT_TABLE();
};
