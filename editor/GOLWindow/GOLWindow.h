// The game-objects library editor, the first page of the library editors
// frame: the library's templates in a tree on the left, the selected
// template as a preview object in the centre, its properties on the right
// and its animations below, four docked panes. Selecting a template builds
// the preview object from it; the preview's template is written back into
// the library before it is replaced.
#pragma once

#include <cstdint>

#include <wx/aui/framemanager.h>
#include <wx/panel.h>
#include <wx/treebase.h>

#include "GOLWindow/GOLPropertiesWindow.h"
#include "MainWindow/GridInterface.h"
#include "orvane/core/vector3d.h"

class AnimationControllerPanel;
class CGOLCanvas;
class CLevelObject;
class CGOLTreeWindow;
class GOLTree;
class wxTreeEvent;

class CGOLWindow : public wxPanel, public IGrid {
 public:
  // Window ids of the panes and of the property-grid manager.
  enum { kTreePaneId = 6301, kPropertyPaneId = 6305, kPropertyGridId = 6334 };

  explicit CGOLWindow(wxWindow* parent);
  // Stores the layout, place, size and camera position; drops the preview.
  ~CGOLWindow() override;
  CGOLWindow(const CGOLWindow&) = delete;
  CGOLWindow& operator=(const CGOLWindow&) = delete;

  // Links the library's templates and fills the tree from the main tree.
  void LoadLibraryTree();
  // The frame step by the elapsed milliseconds.
  void Tick(uint32_t elapsedMs);
  // Shows the tree's selected template.
  void OnTreeSelChanged(wxTreeEvent& event);
  // Writes the preview's template into the library template of its name.
  void ApplyPreviewToTemplate(bool releaseStatesObject);
  // The preview back in the canvas's scene (another library window may have
  // moved it into its own).
  void AttachPreviewToCanvas();
  // Aims the camera at the preview object, as far away as its box is long.
  void FocusPreview();
  // Moves the camera toward the point, at least 5 away: a perspective camera
  // only when it is farther than that, an orthographic one along its view
  // line; it then looks at the point. The states page's canvas camera
  // moves the same way.
  void AimCameras(const orvane::core::vector3df& point, float distance);
  // Renames the library template (its references and the main tree's item
  // with it) and the preview's copy: the references in it, and its name
  // when it is a copy of the renamed template.
  void RenameTemplate(const wxString& oldName, const wxString& newName);
  GOLTree* GetTree() const;
  CLevelObject* GetPreviewObject() const { return m_pPreviewObject; }
  // The next write-back writes nothing (after the template editor dialog).
  void SkipNextApply() { m_skipNextApply = true; }
  bool IsNextApplySkipped() const { return m_skipNextApply; }

  wxAuiManager& GetLayoutManager() { return m_layout; }
  CGOLTreeWindow* GetTreePane() const { return m_pTreePane; }
  CGOLCanvas* GetCanvasPane() const { return m_pCanvasPane; }
  CGOLPropertiesWindow* GetPropertyPane() const { return m_pPropertyPane; }
  AnimationControllerPanel* GetAnimationPane() const { return m_pAnimationPane; }
  // The time the frame steps advanced the page by, in all.
  uint64_t GetAdvancedMs() const { return m_advancedMs; }

 private:
  void OnClose(wxCloseEvent& event);
  // The main window's script window forgets the object.
  void ForgetScriptObject(CLevelObject* object);

  wxAuiManager m_layout;
  CGOLCanvas* m_pCanvasPane = nullptr;
  CGOLTreeWindow* m_pTreePane = nullptr;
  CGOLPropertiesWindow* m_pPropertyPane = nullptr;
  AnimationControllerPanel* m_pAnimationPane = nullptr;
  CLevelObject* m_pPreviewObject = nullptr;
  bool m_skipNextApply = false;
  orvane::core::vector3df m_cameraPos;
  uint64_t m_advancedMs = 0;

  wxDECLARE_EVENT_TABLE();
};

class CEditorCamera;
// Moves the camera toward the point as AimCameras does; nothing without one.
void AimCameraAt(CEditorCamera* camera, const orvane::core::vector3df& point, float distance);

// A modal Yes/No question with the warning icon, No preselected; true only
// for Yes.
bool AskYesNo(const wxString& text, const wxString& caption);
