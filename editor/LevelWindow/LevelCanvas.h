// The 3D view of one level viewport. It routes the mouse and keys of object
// editing (gizmos first, then the camera, picking, selection, insertion,
// links and the context menus), draws the level with its overlay of debug
// texts, distance lines and pick markers, and follows the selection as an
// inspector so the transform gizmo stays on it. Only the canvas of the
// active level window edits; the others only show the level.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <wx/string.h>

#include "LevelManager/SelectionManager.h"
#include "LevelWindow/OrvaneCanvas.h"
#include "orvane/gui/IGUIFont.h"

class CControlsInterface;
class CLevelObject;
class wxMenu;

namespace orvane::scene {
class CCameraSceneNode;
}  // namespace orvane::scene

class CSolutionFile;
namespace comext {
class CRTMgr;
class CXMLCompositorSet;
}  // namespace comext
namespace orvane::video {
class IVideoDriver;
}  // namespace orvane::video

class CLevelCanvas : public COrvaneCanvas, public CLevelObjectInspector {
 public:
  // Command ids of the canvas's menus.
  static constexpr int kAddLinkId = 8102;
  static constexpr int kRemoveLinkFirstId = 8113;
  // Set links listed in the "&Remove Link" submenu at most.
  static constexpr int kRemoveLinkLimit = 11;
  static constexpr int kRemoveAllLinksId = 8124;
  // First command id of the pick menu's entries; at most kPickMenuLimit.
  static constexpr int kPickMenuFirstId = 8125;
  static constexpr int kPickMenuLimit = 100;
  static constexpr int kEditScriptId = 8226;
  static constexpr int kEditCinematicId = 8227;
  static constexpr int kOpenSpawnManagerId = 8228;

  // One entry of the pick menu.
  struct SPickMenuItem {
    int commandId = 0;
    wxString label;
    // Outside link mode entries are check items, ticked for selected objects.
    bool checkItem = false;
    bool checked = false;
  };

  // Shows a menu of the canvas at a client position; the default pops it up
  // (PopupMenu, which returns when the menu closes). The menu lives until
  // the presenter returns.
  using MenuPresenter = std::function<void(CLevelCanvas& canvas, wxMenu& menu, int x, int y)>;
  // An empty presenter restores the default.
  static void SetMenuPresenter(MenuPresenter presenter);

  // The canvas of a level window: parent is the window's canvas container,
  // baseId the window's first command id. Registers the canvas as an
  // inspector of the selection.
  CLevelCanvas(wxWindow* parent, int baseId, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "Gameplay");
  ~CLevelCanvas() override;

  // Makes the canvas's level camera (start position and angle from the
  // editor settings) and gives it to the scene as the active camera; nothing
  // without a scene.
  void Init(int cameraMode) override;
  // The level cameras' settings record of the editor settings, or null.
  CCameraProperties* GetCameraProperties() override;

  // The owner of the transform gizmos (the main window).
  void SetControlsInterface(CControlsInterface* controls) { m_controlsInterface = controls; }
  CControlsInterface* GetControlsInterface() const { return m_controlsInterface; }

  // Display flags of the viewport. The canvas reads grid and covers when it
  // draws; the level objects read the others of the active canvas.
  void SetShowGrid(bool show) { m_showGrid = show; }
  bool GetShowGrid() const { return m_showGrid; }
  void SetShowCovers(bool show) { m_showCovers = show; }
  bool GetShowCovers() const { return m_showCovers; }
  void SetShowCollision(bool show) { m_showCollision = show; }
  bool GetShowCollision() const { return m_showCollision; }
  void SetShowNavmesh(bool show) { m_showNavmesh = show; }
  bool GetShowNavmesh() const { return m_showNavmesh; }
  void SetShowGeometry(bool show) { m_showGeometry = show; }
  bool GetShowGeometry() const { return m_showGeometry; }
  void SetShowOccluder(bool show) { m_showOccluder = show; }
  bool GetShowOccluder() const { return m_showOccluder; }
  // The collision display flag, as the level model asks for it.
  bool IsCollisionShown() const { return m_showCollision; }

  // Shift held, or A held in object editing: either puts the canvas in
  // marker picking mode (the object markers are drawn and clicks collect
  // objects by their screen position).
  void SetAHeld(bool held) { m_aHeld = held; }
  bool IsAHeld() const { return m_aHeld; }
  bool IsMarkerMode() const { return m_shiftDown || m_aHeld; }

  // Input of the canvas (see COrvaneCanvas).
  void OnCanvasMouseEvent(const tbx::MouseEvent& event) override;
  void OnCanvasMouseMove(const tbx::MouseEvent& event, bool leftWindow) override;
  void OnMouseEvent(wxMouseEvent& event) override;
  void OnKeyDown(wxKeyEvent& event) override;
  void OnKeyUp(wxKeyEvent& event) override;
  // Whether the main window may run the shortcut of the key before the
  // canvas sees it. Not while the camera steers with it: a flight letter (A,
  // D, E, Q, S, W) without Ctrl or Alt in "WASD+Mouse" and "Drubble", and in
  // "Quorl" while the right button is held (its flight needs it). Not in
  // terrain editing either, which keeps every key but D, E, Q, S and W from
  // the shortcuts.
  bool TakesKey(const wxKeyEvent& event);
  // Hand a key to the terrain builder (edit mode 3).
  static void TerrainKeyDown(wxKeyEvent& event);
  static void TerrainKeyUp(wxKeyEvent& event);
  // One frame of the viewport: scene, overlay, orientation tripod.
  void Render() override;
  // With a solution naming a render-target configuration: the manager's
  // screen size and configuration follow a client size that changed.
  static void UpdatePostProcessTargets(const CSolutionFile* solution, const wxSize& client);
  // The frame through the solution's post-process: when the manager has the
  // output "Scene", drawScene draws into it; then the driver returns to the
  // target it drew into before, the define's chain draws "Scene" there (the
  // chain named by the define, or, when the pass file has none of that
  // name, the one named as the define's file without folder and extension),
  // and the manager ends its scene pass. Without a manager, or without
  // "Scene", drawScene draws straight to the current target and no chain
  // runs.
  static void DrawThroughPostProcess(orvane::video::IVideoDriver* driver, comext::CRTMgr* renderTargets,
                                     comext::CXMLCompositorSet* compositors, const wxString& define,
                                     const std::function<void()>& drawScene);

  // The gizmo follows the selection and the selected objects' position and
  // rotation.
  void OnSelectionChanged() override;
  void OnPropertyChanged(CLevelObject* object, CBaseProperty* property, const void* sender) override;

  // Applies the level manager's last pick to the selection (or, in link
  // mode, to the edited link): every candidate that exists, is visible and
  // is not frozen.
  void TogglePickedSelection();
  // Lists at most kPickMenuLimit candidates of the last pick at (x, y):
  // visible, unfrozen objects, in link mode only those the edited link
  // accepts. Entry i has the command id kPickMenuFirstId + i. A menu that
  // would be empty is not shown.
  void ShowPickMenu(int x, int y);
  const std::vector<int>& GetPickList() const { return m_pickList; }
  const std::vector<SPickMenuItem>& GetPickMenuItems() const { return m_pickMenuItems; }
  int GetPickMenuX() const { return m_pickMenuX; }
  int GetPickMenuY() const { return m_pickMenuY; }

  // Builders of the context menu of the first selected object, which each
  // makes the level manager's link source (the objects explorer fills its
  // menus with them too). Nothing without a selected object with properties.
  static void AppendLinkMenu(wxMenu* menu);
  // One item per set link of the object, at most kRemoveLinkLimit; answers
  // whether the object has a free link, also one after the listed links.
  static bool AppendLinkItems(CLevelObject* object, wxMenu* menu);
  static void AppendScriptItem(wxMenu* menu);
  static void AppendCinematicItem(wxMenu* menu);
  static void AppendSpawnManagerItem(wxMenu* menu);

  // The link source's first free link becomes the edited link and link mode
  // goes on; without a free link, link mode goes off.
  void OnMenuAddLink(wxCommandEvent& event) override;
  // Clears the set link the command stands for, numbered as listed.
  void OnMenuRemoveLink(wxCommandEvent& event) override;
  void OnMenuRemoveAllLinks(wxCommandEvent& event) override;
  // The entry of the pick list the command stands for.
  void OnMenuSelectObject(wxCommandEvent& event) override;
  void OnMenuEditScript(wxCommandEvent& event) override;
  void OnMenuEditCinematic(wxCommandEvent& event) override;
  void OnMenuOpenSpawnManager(wxCommandEvent& event) override;
  // Ctrl+1 (0): add links; Ctrl+2 (1): the menu of the set links at the
  // cursor.
  void OnLinkHotkey(int index);

  // The render device's post-draw hook: the overlay of the canvas.
  static void PostDrawCallback(wxGLCanvas* canvas);
  // What is drawn over the scene: the level manager's links and markers,
  // the navigation mesh and occluders, the gizmo, texts and distances.
  void DrawOverlay();
  // Green text with a one-pixel black shadow through the engine GUI font;
  // nothing without the font. Labels queued before it are written first, in
  // the same 2D pass.
  void DrawText(const wxString& text, int x, int y);
  // A label of DrawText kept until the next DrawLabels: the overlay writes
  // its consecutive labels in one 2D pass, with the pixels of one pass each.
  void QueueLabel(const wxString& text, int x, int y);
  // Opens the driver's 2D pass once, writes the queued labels in order and
  // closes it; the queue is empty afterwards.
  void DrawLabels();

 private:
  // The menu at a client position through the presenter.
  void PresentMenu(wxMenu& menu, int x, int y);
  // The right-click menu of the one selected object.
  void ShowContextMenu(int x, int y);
  // True when this canvas belongs to the active level window.
  bool IsInActiveWindow() const;
  // Object editing's handling of one mouse event (edit mode 1).
  void OnObjectEditingMouse(const tbx::MouseEvent& event);
  // The distance lines between consecutive selected objects.
  void DrawSelectionDistances();
  // The queued labels written before anything else is drawn over them.
  void DrawQueuedLabels();
  // What both key handlers start from: the framework event type (key down
  // or up), the wx key code, the edit mode and whether the camera's scheme
  // flies with the letter keys.
  struct SKeyInput {
    int type;
    int code;
    int mode;
    bool flying;
  };
  SKeyInput ReadKeyInput(const wxKeyEvent& event, bool down);
  // The framework key of the input's type to the camera.
  void SendCameraKey(const SKeyInput& input, int key);
  // Shift and a digit: the template named in the settings' number-key slot
  // becomes the settings' picked template; nothing for an empty slot or a
  // name the library does not know.
  void HoldQuickTemplate(int slot);
  // The canvas's camera as the engine's camera node, and where it is.
  orvane::scene::CCameraSceneNode* CameraNode() const;
  orvane::core::vector3df CameraWorldPosition() const;
  // The camera's saved position, target and field of view (key R).
  void RestoreSavedCamera();

  CControlsInterface* m_controlsInterface = nullptr;
  bool m_showGrid = true;
  bool m_showCovers = true;
  bool m_showCollision = true;
  bool m_showNavmesh = false;
  bool m_showGeometry = true;
  bool m_showOccluder = false;
  bool m_aHeld = false;
  std::vector<int> m_pickList;
  std::vector<SPickMenuItem> m_pickMenuItems;
  struct SLabel {
    std::wstring text;
    int x;
    int y;
  };
  std::vector<SLabel> m_labels;
  // The texts of a pass's labels and their shadows, kept between frames.
  std::vector<orvane::gui::IGUIFont::SDrawnText> m_labelTexts;
  // The overlay's status lines, each formatted again only when a value it
  // shows changed since the frame before: an idle frame writes the same
  // texts.
  enum EStatusLine {
    kControlLine,
    kCameraPositionLine,
    kCameraTargetLine,
    kWindowSizeLine,
    kDriverLine,
    kSelectionLine,
    kStatusLineCount
  };
  struct SStatusLine {
    std::vector<double> values;
    std::wstring text;
  };
  SStatusLine m_statusLines[kStatusLineCount];
  // Queues a status line; format (a callable answering a wxString) runs
  // only for values other than those of the line's last text.
  template <class Format>
  void QueueStatusLine(EStatusLine line, std::initializer_list<double> values, Format format, int x, int y);
  int m_pickMenuX = 0;
  int m_pickMenuY = 0;
};
