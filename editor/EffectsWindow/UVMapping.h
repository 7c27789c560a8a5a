// The form of the UV mapper: a column of fields and buttons 300 pixels wide
// (texture borders, three points, the coordinate sets, reset, zoom, alpha
// view, grid size and "Apply") beside the view panel that is painted and
// takes the mouse. The UV mapper derives from it; here each handler lets its
// event go on.
#pragma once

#include <wx/dialog.h>

#include "Forms/FormBase.h"

class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxFlexGridSizer;
class wxPanel;
class wxStaticText;
class wxTextCtrl;

class UVMapping : public wxDialog {
 public:
  UVMapping(wxWindow* parent, wxWindowID id = 1014, const wxString& title = "UV Mapper",
            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(997, 744),
            long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX | wxMINIMIZE_BOX);

 protected:
  virtual void OnLeftKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnBottomKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnRightKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnTopKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnP1UKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnP1VKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnP2UKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnP2VKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnP3UKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnP3VKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnSetChoice(wxCommandEvent& event) { event.Skip(); }
  virtual void OnNewSet(wxCommandEvent& event) { event.Skip(); }
  virtual void OnRemoveSet(wxCommandEvent& event) { event.Skip(); }
  virtual void OnResetPosition(wxCommandEvent& event) { event.Skip(); }
  virtual void OnZoomWheel(wxMouseEvent& event);
  virtual void OnZoomChoice(wxCommandEvent& event) { event.Skip(); }
  virtual void OnShowAlphaOnly(wxCommandEvent& event) { event.Skip(); }
  virtual void OnGridSizeText(wxCommandEvent& event) { event.Skip(); }
  virtual void OnApply(wxCommandEvent& event) { event.Skip(); }
  virtual void OnViewEraseBackground(wxEraseEvent& event);
  virtual void OnViewLeaveWindow(wxMouseEvent& event);
  virtual void OnViewLeftDown(wxMouseEvent& event);
  virtual void OnViewLeftUp(wxMouseEvent& event);
  virtual void OnViewMotion(wxMouseEvent& event);
  virtual void OnViewMouseEvents(wxMouseEvent& event);
  virtual void OnViewPaint(wxPaintEvent& event);
  virtual void OnViewRightDown(wxMouseEvent& event);
  virtual void OnViewRightUp(wxMouseEvent& event);

  wxPanel* m_panelControls;
  wxBoxSizer* m_sizerBorders;
  wxStaticText* m_staticTextLeft;
  wxTextCtrl* m_textLeft;
  wxStaticText* m_staticTextBottom;
  wxTextCtrl* m_textBottom;
  wxStaticText* m_staticTextRight;
  wxTextCtrl* m_textRight;
  wxStaticText* m_staticTextTop;
  wxTextCtrl* m_textTop;
  wxFlexGridSizer* m_sizerPoints;
  wxStaticText* m_staticTextP1;
  wxTextCtrl* m_textP1U;
  wxTextCtrl* m_textP1V;
  wxStaticText* m_staticTextP2;
  wxTextCtrl* m_textP2U;
  wxTextCtrl* m_textP2V;
  wxStaticText* m_staticTextP3;
  wxTextCtrl* m_textP3U;
  wxTextCtrl* m_textP3V;
  wxFlexGridSizer* m_sizerSets;
  wxChoice* m_choiceSet;
  wxButton* m_buttonNewSet;
  wxButton* m_buttonRemoveSet;
  wxButton* m_buttonResetPosition;
  wxChoice* m_choiceZoom;
  wxCheckBox* m_checkBoxShowAlpha;
  wxStaticText* m_staticTextGridSize;
  wxTextCtrl* m_textGridSize;
  wxButton* m_buttonApply;
  wxPanel* m_panelView;

  CFormConnections m_connections;
};
