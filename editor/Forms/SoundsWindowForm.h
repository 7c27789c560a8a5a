// The dialog form of the sound browser: a row with the search box, the group
// and bank filters, the play, stop and refresh buttons and the volume slider,
// over a notebook with the "Sounds" and "Events" sheets and the "Help" page.
// The sound manager window derives from it.
#pragma once

#include <wx/dialog.h>

#include "Forms/FormBase.h"

class wxAuiNotebook;
class wxAuiNotebookEvent;
class wxBitmapButton;
class wxChoice;
class wxGrid;
class wxGridEvent;
class wxSearchCtrl;
class wxSlider;
class wxStaticText;

class CSoundsWindowForm : public wxDialog {
 public:
  CSoundsWindowForm(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                    const wxSize& size, long style);

 protected:
  virtual void OnSearchCancel(wxCommandEvent& event) { event.Skip(); }
  virtual void OnSearchText(wxCommandEvent& event) { event.Skip(); }
  // Either filter choice.
  virtual void OnFilterChanged(wxCommandEvent& event) { event.Skip(); }
  virtual void OnPlay(wxCommandEvent& event) { event.Skip(); }
  virtual void OnPlayUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
  virtual void OnStop(wxCommandEvent& event) { event.Skip(); }
  virtual void OnStopUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
  virtual void OnRefresh(wxCommandEvent& event) { event.Skip(); }
  // Every scroll event of the volume slider.
  virtual void OnVolumeScroll(wxScrollEvent& event) { event.Skip(); }
  virtual void OnVolumeUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
  virtual void OnNotebookPage(wxAuiNotebookEvent& event);
  // The grids' handlers serve both sheets; their events' classes come with
  // the form's source.
  virtual void OnGridLeftDClick(wxGridEvent& event);
  virtual void OnGridRightDClick(wxGridEvent& event);
  virtual void OnGridKeyDown(wxKeyEvent& event) { event.Skip(); }

  wxSearchCtrl* m_searchCtrl;
  wxStaticText* m_staticTextGroup;
  wxChoice* m_choiceGroup;
  wxStaticText* m_staticTextBank;
  wxChoice* m_choiceBank;
  wxBitmapButton* m_bpButtonPlay;
  wxBitmapButton* m_bpButtonStop;
  wxBitmapButton* m_bpButtonRefresh;
  wxSlider* m_sliderVolume;
  wxAuiNotebook* m_notebook;
  wxGrid* m_gridSounds;
  wxGrid* m_gridEvents;
  wxStaticText* m_staticTextHelp;

  CFormConnections m_connections;
};
