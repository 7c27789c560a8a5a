// The sprite selection window: the modules, frames and animations of one
// sprite listed on three pages and filtered by a search text, the selected
// module or frame previewed over a grid on an OpenGL canvas, and the chosen
// entry written back into the sprite-frame property that opened the window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <wx/arrstr.h>
#include <wx/listctrl.h>
#include <wx/weakref.h>

#include "Forms/CSpritesWindowForm.h"
#include "LevelWindow/OrvaneCanvas.h"

class CLevelObject;
class CSprite;
class CSpriteManagerWindow;
class wxPropertyGrid;
class wxRegEx;
class wxSpriteFrameProperty;

namespace orvane::scene {
class CSceneManager;
}

// The virtual list of one page; its rows are the choices its window lists on
// that page.
class SpriteListCtrl : public wxListCtrl {
 public:
  SpriteListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);

  // 0 modules, 1 frames, 2 animations.
  void SetPage(int page) { m_page = page; }
  int GetPage() const { return m_page; }

 protected:
  wxString OnGetItemText(long item, long column) const override;

 private:
  void OnSize(wxSizeEvent& event);

  int m_page = 0;
};

// The preview canvas: a scene of its own holding only its camera, and the
// window's preview drawn over it.
class SpriteCanvas : public COrvaneCanvas {
 public:
  SpriteCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
               const wxString& name);
  // The scene goes before the canvas.
  ~SpriteCanvas() override;
  SpriteCanvas(const SpriteCanvas&) = delete;
  SpriteCanvas& operator=(const SpriteCanvas&) = delete;

  void Init(int cameraMode) override;
  // Camera record 0 of the editor settings.
  CCameraProperties* GetCameraProperties() override;
  // The camera sees the mouse in the selection edit mode; the wheel zooms
  // the preview.
  void OnCanvasMouseEvent(const tbx::MouseEvent& event) override;
  void OnCanvasMouseMove(const tbx::MouseEvent& event, bool leftWindow) override;
  void Render() override;

  orvane::scene::CSceneManager* GetSceneManager() const { return m_sceneManager.get(); }

 private:
  // The post-draw step: the window's preview.
  static void OnDrawn(wxGLCanvas* canvas);
  CSpriteManagerWindow* Window() const;
  // The viewport is the client area, and the camera the scene's.
  void PrepareView();

  boost::intrusive_ptr<orvane::scene::CSceneManager> m_sceneManager;
};

class CSpriteManagerWindow : public CSpritesWindowForm {
 public:
  // The canvas's id and name.
  static constexpr int kCanvasId = 6299;
  // Zoom steps never reach -10, where the zoom factor has no finite positive
  // value; the other end only keeps the arithmetic in range.
  static constexpr int kMinZoomSteps = -9;
  static constexpr int kMaxZoomSteps = 1 << 20;

  // The choices are the property's list: entry 0, the module names, the
  // frame names, the animation names and the sprite's file name last. The
  // window keeps its own copy, so that it outlives the property safely; the
  // label is not used.
  CSpriteManagerWindow(wxWindow* parent, wxWindowID id, const wxString& label, const wxArrayString& choices);
  // Tells the main window to forget it.
  ~CSpriteManagerWindow() override;

  // The property that receives the selection, and its grid; once either goes
  // away the window applies nothing.
  void SetOwner(wxSpriteFrameProperty* property, wxPropertyGrid* grid);
  wxSpriteFrameProperty* GetOwner() const;

  // The three pages' index lists from the sprite and the filter.
  void RefillLists();
  // True for an empty filter; otherwise the case-insensitive expression's
  // match, or, when the filter is no valid expression, whether the text
  // contains it.
  bool MatchesFilter(const wxString& text) const;
  // Writes the selection into the owner property when it differs.
  void ApplySelection();
  void ChangeZoom(int steps);
  // The page's choice indices in list order: 0 modules, 2 animations, any
  // other page frames.
  const std::vector<int>& GetPageIndices(int page) const;
  // The text of a page's list row; empty outside the list or the choices.
  wxString GetItemText(int page, long item) const;

  // Renders the canvas when it exists; the main window's frame step calls
  // Tick every frame while the window is registered.
  void RenderCanvas();
  void Tick() { RenderCanvas(); }
  // The canvas's post-draw step, on the render device's driver.
  void DrawPreview();

  // 1 / (zoom steps x 0.1 + 1).
  static double ZoomFactor(int zoomSteps);
  // int(20 x zoom factor), kept between 1 and half the width.
  static int GridSpacing(int zoomSteps, int width);

  const wxArrayString& GetChoices() const { return m_choices; }
  CSprite* GetSprite() const { return m_sprite; }
  SpriteCanvas* GetCanvas() const { return m_canvas; }
  const wxString& GetFilter() const { return m_filter; }
  bool HasFilterExpression() const { return m_filterExpression != nullptr; }
  const wxString& GetSelectionLabel() const { return m_selectionLabel; }
  int GetSelection() const { return m_selection; }
  int GetZoomSteps() const { return m_zoomSteps; }
  // The notebook's page, 0 to 2; 0 for any other.
  int GetCurrentPage() const;

 protected:
  void OnMouseWheel(wxMouseEvent& event) override;
  void OnSearchCancel(wxCommandEvent& event) override;
  void OnSearchText(wxCommandEvent& event) override;
  void OnOK(wxCommandEvent& event) override;
  void OnPageChanged(wxAuiNotebookEvent& event) override;
  void OnListKeyDown(wxKeyEvent& event) override;
  void OnListDoubleClick(wxMouseEvent& event) override;
  void OnListItemSelected(wxListEvent& event) override;

 private:
  // The label and the selection from a row of the page's list; none for -1.
  void SelectRow(int page, long item);
  // The sprite of the last choice, with the messages of one that is out of
  // sync or cannot be loaded.
  void LoadSprite();
  // The level object whose property page opened the window, or null.
  CLevelObject* WantedBy() const;
  // The choice of an index-list entry, -1 outside.
  int ChoiceIndex(int page, long item) const;

  wxArrayString m_choices;
  SpriteCanvas* m_canvas = nullptr;
  CSprite* m_sprite = nullptr;
  // The sprite's file as the manager knows it, and whether this window's load
  // counted it a texture user.
  std::string m_spritePath;
  bool m_holdsTextures = false;
  wxString m_filter;
  std::unique_ptr<wxRegEx> m_filterExpression;
  wxString m_selectionLabel;
  int m_selection = -1;
  int m_zoomSteps = 0;
  std::vector<int> m_moduleIndices;
  std::vector<int> m_frameIndices;
  std::vector<int> m_animIndices;
  // The owner property's life: expired once the property is gone.
  std::weak_ptr<wxSpriteFrameProperty*> m_owner;
  wxWeakRef<wxPropertyGrid> m_ownerGrid;
  bool m_hasOwnerGrid = false;
};
