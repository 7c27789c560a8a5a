// The animation-selector library editor's window: its panes around the
// canvas, the stored layout, the frame step and the manager's lifetime.
#include "Library_AnimationSelector/AnimationSelectorLibraryWindow.h"

#include <set>

#include <wx/arrstr.h>

#include "Library_AnimationSelector/ASL_AnimationsTriggersWindow.h"
#include "Library_AnimationSelector/ASL_Canvas.h"
#include "Library_AnimationSelector/ASL_CanvasWindow.h"
#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "Library_AnimationSelector/ASL_PropertiesWindow.h"
#include "Library_AnimationSelector/ASL_StatesWindow.h"
#include "MainWindow/EditorProperties.h"

// Docks the editor's panes around the canvas, advances them frame by frame through Tick and tears
// the library manager down in OnClose or in the destructor, whichever runs first. The manager is a
// singleton made before the panes, because the states pane takes it in its constructor. m_pManager
// is set at the end of construction and goes back to null at the first teardown, so the later path
// finds nothing to do. A stored layout passes IsLayoutText, then LoadPerspective, then
// IsLayoutUsable, and the built-in layout returns if one of them fails; the destructor writes the
// current layout back to the settings.
wxBEGIN_EVENT_TABLE(CAnimationSelectorLibraryWindow, wxPanel)
  EVT_CLOSE(CAnimationSelectorLibraryWindow::OnClose)
  EVT_SIZE(CAnimationSelectorLibraryWindow::OnSize)
wxEND_EVENT_TABLE()

namespace {

// A docked pane: kept when closed (nothing would bring it back), pinnable.
wxAuiPaneInfo DockedPane(const char* name, const char* caption) {
  // The name is the key by which a layout text finds its pane again: after a rename, IsLayoutText
  // refuses the texts stored under the old name.
  return wxAuiPaneInfo().Name(name).Caption(caption).DestroyOnClose(false).PinButton(true).CloseButton(false);
}

}  // namespace

CAnimationSelectorLibraryWindow::CAnimationSelectorLibraryWindow(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(800, 600)) {
  m_layout.SetManagedWindow(this);
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (settings != nullptr) {
    Move(settings->GetASLWindowPosition());
    const wxSize size = settings->GetASLWindowSize();
    // A stored size with a zero or negative side is ignored, which leaves the 800 x 600 given to
    // the base class.
    if (size.x > 0 && size.y > 0) SetSize(size);
  }
  CASL_LibraryManager::CreateSingleton(this);
  CASL_LibraryManager* manager = CASL_LibraryManager::GetSingleton();

  m_pStates = new CASL_StatesWindow(manager, this, ID_STATES_PANE);
  m_layout.AddPane(m_pStates, DockedPane("States Window", "States Window").Left().BestSize(180, -1));

  m_pCanvasWindow = new CASL_CanvasWindow(this, ID_CANVAS_PANE);
  m_layout.AddPane(m_pCanvasWindow, wxAuiPaneInfo().Name("Canvas").Caption("Canvas").CenterPane());

  m_pStateProperties = new CASL_PropertiesWindow(this, ID_STATE_PROPERTIES);
  m_layout.AddPane(m_pStateProperties,
                   DockedPane("State Properties Window", "State Properties").Right().BestSize(200, -1));
  m_pAnimationProperties = new CASL_PropertiesWindow(this, ID_ANIMATION_PROPERTIES);
  m_layout.AddPane(m_pAnimationProperties,
                   DockedPane("Animation Properties Window", "Animation Properties").Right().BestSize(200, -1));
  m_pEventProperties = new CASL_PropertiesWindow(this, ID_EVENT_PROPERTIES);
  m_layout.AddPane(m_pEventProperties,
                   DockedPane("Event Properties Window", "Event Properties").Right().BestSize(200, -1));
  if (manager != nullptr)
    manager->BindPropertiesWindows(m_pStateProperties, m_pAnimationProperties, m_pEventProperties);

  m_pNotebook = new CASL_AnimationsTriggersWindow(this);
  m_layout.AddPane(m_pNotebook, DockedPane("Animations Triggers Notebook", "").Bottom().BestSize(-1, 320));

  m_layout.SetFlags(m_layout.GetFlags() | wxAUI_MGR_ALLOW_ACTIVE_PANE);
  // Panes take their places only at this call, so it has to come before SavePerspective below for
  // the saved text to describe the finished layout.
  m_layout.Update();
  // A stored layout that does not parse, or that would hide a pane (no pane
  // can be closed, so nothing could bring it back) or dock one nowhere,
  // leaves the one just made.
  if (settings != nullptr && !settings->GetASLPerspective().empty()) {
    // Serves twice: its pane keys are the pattern IsLayoutText checks against, and it is the text
    // loaded back when the stored one fails.
    const wxString made = m_layout.SavePerspective();
    // The order matters: the text is checked before the docking manager parses it, and
    // IsLayoutUsable comes last because it measures the panes as the load has just placed them.
    if (!IsLayoutText(settings->GetASLPerspective(), made) ||
        !m_layout.LoadPerspective(settings->GetASLPerspective(), true) || !IsLayoutUsable())
      m_layout.LoadPerspective(made, true);
  }

  m_pManager = CASL_LibraryManager::GetSingleton();
  if (m_pManager != nullptr) m_pManager->BindCanvas();
  if (CASL_Canvas* canvas = GetCanvas()) canvas->SetFocus();
}

CAnimationSelectorLibraryWindow::~CAnimationSelectorLibraryWindow() {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) {
    settings->SetASLPerspective(m_layout.SavePerspective());
    settings->SetASLWindowPosition(GetPosition());
    settings->SetASLWindowSize(GetSize());
  }
  RemoveGrid();
  // The docking manager hooks itself into this panel's event handling, so it must let go before
  // the base class destroys the panel.
  m_layout.UnInit();
  // After a close the manager is gone already, and this does nothing.
  if (m_pManager != nullptr) {
    // Cleared before the singleton is destroyed, so GetLibraryManager already answers null while
    // the manager is being taken down.
    m_pManager = nullptr;
    CASL_LibraryManager::DestroySingleton();
  }
}

CASL_Canvas* CAnimationSelectorLibraryWindow::GetCanvas() const {
  return m_pCanvasWindow != nullptr ? m_pCanvasWindow->GetCanvas() : nullptr;
}

void CAnimationSelectorLibraryWindow::Tick(uint32_t elapsedMs) {
  // After a close the manager's update stops, while the canvas pane is still rendered.
  if (m_pManager != nullptr) m_pManager->Update(static_cast<int>(elapsedMs));
  if (m_pCanvasWindow != nullptr) m_pCanvasWindow->Render();
}

void CAnimationSelectorLibraryWindow::OnClose(wxCloseEvent& event) {
  if (m_pManager != nullptr) {
    m_pManager = nullptr;
    CASL_LibraryManager::DestroySingleton();
  }
  event.Skip();
}

void CAnimationSelectorLibraryWindow::OnSize(wxSizeEvent& event) {
  m_layout.Update();
  event.Skip();
}

bool CAnimationSelectorLibraryWindow::IsLayoutUsable() {
  const wxAuiPaneInfoArray& panes = m_layout.GetAllPanes();
  for (size_t i = 0; i < panes.GetCount(); ++i) {
    const wxAuiPaneInfo& pane = panes[i];
    if (!pane.IsShown() || pane.window == nullptr) return false;
    // A floating pane sits in a frame of its own, so neither the dock side nor the panel's area
    // applies to it.
    if (pane.IsFloating()) continue;
    // The sides run from top (1) to center (5); the comparisons shut out wxAUI_DOCK_NONE (0) and
    // numbers beyond the enum.
    if (pane.dock_direction < wxAUI_DOCK_TOP || pane.dock_direction > wxAUI_DOCK_CENTER) return false;
    // The layout is done: a docked pane has room to show in the panel.
    const wxRect area(wxPoint(0, 0), GetClientSize());
    const wxRect place(pane.window->GetPosition(), pane.window->GetSize());
    // In an 800 x 600 panel a pane at x 700 with width 200 reaches past the right edge and fails.
    // A panel with no client area yet skips this test.
    if (!area.IsEmpty() && (place.width <= 0 || place.height <= 0 || !area.Contains(place))) return false;
  }
  return m_layout.GetPane("Canvas").dock_direction == wxAUI_DOCK_CENTER;
}

namespace {

// ToLong succeeds only when the whole text is a number: "180" passes and "180px" does not. A minus
// sign passes too, so callers check the range themselves.
bool IsWholeNumber(const wxString& text, long& value) { return !text.empty() && text.ToLong(&value); }

// The keys of a pane's entry in a layout text, as the docking manager
// writes them.
std::set<wxString> PaneKeysOf(const wxString& layout) {
  std::set<wxString> keys;
  // With '\0' as the escape character, wxSplit cuts at each separator. A part
  // "name=Canvas;state=768" yields the keys "name" and "state".
  for (const wxString& part : wxSplit(layout, '|', '\0'))
    if (part.StartsWith("name="))
      for (const wxString& item : wxSplit(part, ';', '\0')) keys.insert(item.BeforeFirst('='));
  return keys;
}

}  // namespace

bool CAnimationSelectorLibraryWindow::IsLayoutText(const wxString& text, const wxString& made) {
  // The docking manager stops at what it cannot read (and complains); only a
  // text of its own form, naming this window's panes, reaches it.
  const wxArrayString parts = wxSplit(text, '|', '\0');
  if (parts.empty() || parts[0] != "layout2") return false;
  const std::set<wxString> keys = PaneKeysOf(made);
  for (size_t i = 1; i < parts.size(); ++i) {
    const wxString& part = parts[i];
    // The docking manager ends each part with '|', so the split leaves an empty last piece.
    if (part.empty()) continue;
    long value = 0;
    if (part.StartsWith("dock_size(")) {
      // For "dock_size(4,0,0)=180" this gives the three numbers 4, 0 and 0; the size 180 after the
      // '=' is checked below.
      const wxArrayString place = wxSplit(part.AfterFirst('(').BeforeFirst(')'), ',', '\0');
      if (place.size() != 3) return false;
      for (const wxString& number : place)
        if (!IsWholeNumber(number, value) || value < 0) return false;
      if (!part.Contains(")=") || !IsWholeNumber(part.AfterFirst('='), value) || value < 0 || value > 100000)
        return false;
      continue;
    }
    for (const wxString& item : wxSplit(part, ';', '\0')) {
      if (item.empty()) continue;
      const wxString key = item.BeforeFirst('=');
      const wxString content = item.AfterFirst('=');
      if (!item.Contains("=") || keys.count(key) == 0) return false;
      if (key == "name") {
        // GetPane answers an unknown name with a pane info that is not Ok, so a text naming a
        // foreign pane is refused.
        if (!m_layout.GetPane(content).IsOk()) return false;
      } else if (key == "state" || key == "floatx" || key == "floaty") {
        // Flags, and places on any screen.
        if (!IsWholeNumber(content, value) || (key == "state" && value < 0)) return false;
      } else if (key != "caption") {
        // The remaining keys hold sizes and positions, where -1 means unset; the caption is free
        // text and is not checked.
        if (!IsWholeNumber(content, value) || value < -1 || value > 100000) return false;
      }
    }
  }
  return true;
}
