// The frame form of the sprite selection window: a search row (search
// control, background colour picker, "OK"), a notebook of three virtual lists
// ("Modules", "Frames", "Anims") below it, and a preview panel beside them.
// The sprite window derives from it and overrides the handlers it needs.
#pragma once

#include <wx/frame.h>

#include "Forms/FormBase.h"

class SpriteListCtrl;
class wxAuiNotebook;
class wxAuiNotebookEvent;
class wxButton;
class wxColourPickerCtrl;
class wxListEvent;
class wxPanel;
class wxSearchCtrl;

class CSpritesWindowForm : public wxFrame {
 public:
  static constexpr int kPageCount = 3;

  CSpritesWindowForm(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Sprite selection",
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(899, 445),
                     long style = wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL);
  ~CSpritesWindowForm() override;
  CSpritesWindowForm(const CSpritesWindowForm&) = delete;
  CSpritesWindowForm& operator=(const CSpritesWindowForm&) = delete;

  wxSearchCtrl* GetSearchCtrl() const { return m_searchCtrl; }
  wxColourPickerCtrl* GetColourPicker() const { return m_colourPicker; }
  wxButton* GetOKButton() const { return m_buttonOK; }
  wxAuiNotebook* GetNotebook() const { return m_notebook; }
  // The list of page 0 (modules), 1 (frames) or 2 (animations).
  SpriteListCtrl* GetList(int page) const { return m_lists[page]; }
  wxPanel* GetPreviewPanel() const { return m_previewPanel; }

 protected:
  virtual void OnMouseWheel(wxMouseEvent& event) { event.Skip(); }
  virtual void OnSearchCancel(wxCommandEvent& event) { event.Skip(); }
  virtual void OnSearchText(wxCommandEvent& event) { event.Skip(); }
  virtual void OnOK(wxCommandEvent& event) { event.Skip(); }
  virtual void OnPageChanged(wxAuiNotebookEvent& event);
  virtual void OnListKeyDown(wxKeyEvent& event) { event.Skip(); }
  virtual void OnListDoubleClick(wxMouseEvent& event) { event.Skip(); }
  virtual void OnListItemSelected(wxListEvent& event);

  wxSearchCtrl* m_searchCtrl = nullptr;
  wxColourPickerCtrl* m_colourPicker = nullptr;
  wxButton* m_buttonOK = nullptr;
  wxAuiNotebook* m_notebook = nullptr;
  wxPanel* m_pages[kPageCount] = {};
  SpriteListCtrl* m_lists[kPageCount] = {};
  wxPanel* m_previewPanel = nullptr;

  CFormConnections m_connections;
};
