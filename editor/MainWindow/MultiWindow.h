// The library editors frame: the game-objects, states, animation-set and
// animation-tree editors as the pages of one notebook, the far clipping
// distance of the library canvases' camera, the frame step that advances the
// current page, and the question whether to save the game-objects library
// when the frame closes.
#pragma once

#include <cstdint>

#include "Forms/wxForms_MultiWndBase.h"
#include "MainWindow/CameraProperties.h"

class CAnimSetEditorWindow;
class CAnimTreeWindow;
class CAnimationSelectorLibraryWindow;
class CGOLWindow;
class MainWindow;

class CMultiWindow : public wxForms_MultiWndBase {
 public:
  // The notebook's pages, in order.
  enum { kGolPage = 0, kStatesPage = 1, kAnimSetPage = 2, kAnimTreePage = 3 };

  explicit CMultiWindow(MainWindow* mainWindow);
  ~CMultiWindow() override;

  // Binds the far-clip slider and field to the library camera's far clipping
  // distance (camera record 2).
  void BindFarClip();
  // The frame step: while the focus is in the frame, the current page
  // advances by the time since the last focused step.
  void Tick();
  // The pages' canvases follow the editor settings again.
  void RefreshCanvases() {}
  // Selects a page (as a click on its tab does); out of range does nothing.
  void SelectPage(int page);
  int GetSelectedPage() const;

  CGOLWindow* GetGolPage() const { return m_pGolPage; }
  CAnimationSelectorLibraryWindow* GetStatesPage() const { return m_pStatesPage; }
  CAnimSetEditorWindow* GetAnimSetPage() const { return m_pAnimSetPage; }
  CAnimTreeWindow* GetAnimTreePage() const { return m_pAnimTreePage; }
  wxAuiNotebook* GetNotebook() const { return m_notebookEditors; }
  wxSlider* GetFarClipSlider() const { return m_sliderFarClip; }
  wxTextCtrl* GetFarClipText() const { return m_textCtrlFarClip; }

 protected:
  void OnKeyDown(wxKeyEvent& event) override;
  void OnPageChanged(wxAuiNotebookEvent& event) override;
  void OnFarClipScroll(wxScrollEvent& event) override;
  void OnFarClipEnter(wxCommandEvent& event) override;
  void OnCameraSettingsClick(wxCommandEvent& event) override;

 private:
  void OnFarClipChanged(const SClampedVal& value);
  void OnClose(wxCloseEvent& event);
  // What leaving page `left` and entering page `entered` does.
  void ChangePage(int left, int entered);
  // The game-objects page's object and the states page's other objects
  // written back into the library templates.
  void RefreshLibraryObjects();
  // Deletes the animation-set and animation-tree pages (the frame closes).
  void DeleteAnimationPages();

  MainWindow* m_pMainWindow;
  CGOLWindow* m_pGolPage = nullptr;
  CAnimationSelectorLibraryWindow* m_pStatesPage = nullptr;
  CAnimSetEditorWindow* m_pAnimSetPage = nullptr;
  CAnimTreeWindow* m_pAnimTreePage = nullptr;
  // The frame clock's time of the previous focused step; the first step
  // advances by 0.
  uint64_t m_lastTick = 0;
  bool m_hasTicked = false;
  int m_currentPage = 0;
  bool m_closing = false;
  CallbackHolderViewer<SClampedVal>* m_pFarClipViewer = nullptr;
  Controller<float> m_farClipController;
};
