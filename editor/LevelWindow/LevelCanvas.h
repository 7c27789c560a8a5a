// The 3D view of one level viewport. This build holds what the level model
// reads and asks of it: the display flags of its viewport menu, the two
// modifier states that put it in marker picking mode, the pick operations
// that apply the level manager's last pick, and the add-link command of link
// mode. The pick menu's entries are built and kept; popping them up in a real
// menu comes with the level view.
#pragma once

#include <vector>

#include <wx/string.h>

#include "LevelWindow/OrvaneCanvas.h"

class CLevelCanvas : public COrvaneCanvas {
 public:
  // First command id of the pick menu's entries; at most kPickMenuLimit.
  static constexpr int kPickMenuFirstId = 8125;
  static constexpr int kPickMenuLimit = 100;

  // One entry of the pick menu.
  struct SPickMenuItem {
    int commandId = 0;
    wxString label;
    // Outside link mode entries are check items, ticked for selected objects.
    bool checkItem = false;
    bool checked = false;
  };

  // The canvas of a level window: parent is the window's canvas container,
  // baseId the window's first command id.
  CLevelCanvas(wxWindow* parent, int baseId, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "Gameplay");

  // The camera and scene state of the canvas; none yet in this build.
  void Init(int cameraMode) override;
  // The level cameras' settings record of the editor settings, or null.
  CCameraProperties* GetCameraProperties() override;

  void SetShowGrid(bool show) { m_showGrid = show; }
  bool GetShowGrid() const { return m_showGrid; }
  void SetShowCovers(bool show) { m_showCovers = show; }
  bool GetShowCovers() const { return m_showCovers; }

  // Display flags of the viewport.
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

  // Applies the level manager's last pick to the selection (or, in link
  // mode, to the edited link): every candidate that exists, is visible and
  // is not frozen.
  void TogglePickedSelection();
  // Lists at most kPickMenuLimit candidates of the last pick at (x, y):
  // visible, unfrozen objects, in link mode only those the edited link
  // accepts. Entry i has the command id kPickMenuFirstId + i.
  void ShowPickMenu(int x, int y);
  const std::vector<int>& GetPickList() const { return m_pickList; }
  const std::vector<SPickMenuItem>& GetPickMenuItems() const { return m_pickMenuItems; }
  int GetPickMenuX() const { return m_pickMenuX; }
  int GetPickMenuY() const { return m_pickMenuY; }

  // The link source's first free link becomes the edited link and link mode
  // goes on; without a free link, link mode goes off.
  void OnMenuAddLink(wxCommandEvent& event) override;
  // The entry of the pick list the command stands for.
  void OnMenuSelectObject(wxCommandEvent& event) override;

 private:
  bool m_showGrid = true;
  bool m_showCovers = true;
  bool m_showCollision = true;
  bool m_showNavmesh = false;
  bool m_showGeometry = true;
  bool m_showOccluder = false;
  bool m_aHeld = false;
  std::vector<int> m_pickList;
  std::vector<SPickMenuItem> m_pickMenuItems;
  int m_pickMenuX = 0;
  int m_pickMenuY = 0;
};
