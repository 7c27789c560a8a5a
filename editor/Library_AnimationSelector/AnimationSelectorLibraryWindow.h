// The animation-selector ("states") library editor, the second page of the
// library editors frame: six docked panes around the preview canvas, the
// states on the left, the selected state's, animation's and event's
// properties on the right and the animations, triggers and dummies pages
// below. It makes the library manager before its panes, so that they can be
// built on it, and deletes it when it closes.
#pragma once

#include <cstdint>

#include <wx/aui/framemanager.h>
#include <wx/panel.h>

#include "MainWindow/GridInterface.h"

class CASL_AnimationsTriggersWindow;
class CASL_Canvas;
class CASL_CanvasWindow;
class CASL_LibraryManager;
class CASL_PropertiesWindow;
class CASL_StatesWindow;
class wxCloseEvent;
class wxSizeEvent;

class CAnimationSelectorLibraryWindow : public wxPanel, public IGrid {
 public:
  enum : int {
    ID_STATES_PANE = 6795,
    ID_CANVAS_PANE = 6801,
    ID_STATE_PROPERTIES = 6809,
    ID_ANIMATION_PROPERTIES = 6810,
    ID_EVENT_PROPERTIES = 6811,
  };

  explicit CAnimationSelectorLibraryWindow(wxWindow* parent);
  // Stores the layout, place and size; the manager goes last.
  ~CAnimationSelectorLibraryWindow() override;
  CAnimationSelectorLibraryWindow(const CAnimationSelectorLibraryWindow&) = delete;
  CAnimationSelectorLibraryWindow& operator=(const CAnimationSelectorLibraryWindow&) = delete;

  // The frame step by the elapsed milliseconds: the manager's update, then
  // one frame of the canvas.
  void Tick(uint32_t elapsedMs);
  // Deletes the manager; the event goes on. The holder calls it directly
  // when it closes, after it committed the library.
  void OnClose(wxCloseEvent& event);

  // Null once the window closed.
  CASL_LibraryManager* GetLibraryManager() const { return m_pManager; }
  // The canvas of the canvas pane.
  CASL_Canvas* GetCanvas() const;

  wxAuiManager& GetLayoutManager() { return m_layout; }
  CASL_StatesWindow* GetStatesWindow() const { return m_pStates; }
  CASL_CanvasWindow* GetCanvasWindow() const { return m_pCanvasWindow; }
  CASL_AnimationsTriggersWindow* GetNotebookPane() const { return m_pNotebook; }
  CASL_PropertiesWindow* GetStateProperties() const { return m_pStateProperties; }
  CASL_PropertiesWindow* GetAnimationProperties() const { return m_pAnimationProperties; }
  CASL_PropertiesWindow* GetEventProperties() const { return m_pEventProperties; }

 private:
  void OnSize(wxSizeEvent& event);
  // Every pane shown, docked somewhere (or floating) and with room.
  bool IsLayoutUsable();
  // A layout text of the docking manager's form over this window's panes,
  // with the keys of the one it made and numbers where it writes numbers.
  bool IsLayoutText(const wxString& text, const wxString& made);

  wxAuiManager m_layout;
  CASL_LibraryManager* m_pManager = nullptr;
  CASL_StatesWindow* m_pStates = nullptr;
  CASL_CanvasWindow* m_pCanvasWindow = nullptr;
  CASL_AnimationsTriggersWindow* m_pNotebook = nullptr;
  CASL_PropertiesWindow* m_pStateProperties = nullptr;
  CASL_PropertiesWindow* m_pAnimationProperties = nullptr;
  CASL_PropertiesWindow* m_pEventProperties = nullptr;

  wxDECLARE_EVENT_TABLE();
};
