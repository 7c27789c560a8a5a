// The camera-properties forms: their controls, their layout and connections.
#include "Forms/CameraPropertiesDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "MainWindow/PanelSliderCamera.h"

// Builds three nested forms: a dialog whose notebook holds three camera pages, a page form with a
// style choice above six value panels, and a value panel with a slider over its text fields. Each
// constructor creates its widgets, lays them out and then connects their events to virtual
// handlers, which only skip the event unless a derived class overrides them. No camera data is
// read or written here, so the values shown at first are placeholders for the derived classes to
// replace.
CameraPropertiesDlg::CameraPropertiesDlg(wxWindow* parent, wxWindowID id, const wxString& title,
                                         const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  SetSizeHints(wxDefaultSize, wxDefaultSize);

  auto* sizerTop = new wxBoxSizer(wxVERTICAL);
  m_notebookCameras = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
  m_panelLevel = new CCameraPropertiesPanel(m_notebookCameras, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                            wxTAB_TRAVERSAL);
  m_notebookCameras->AddPage(m_panelLevel, "Level Editor", true);
  m_panelGOL = new CCameraPropertiesPanel(m_notebookCameras, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                          wxTAB_TRAVERSAL);
  m_notebookCameras->AddPage(m_panelGOL, "GOL Editor", false);
  m_panelEffects = new CCameraPropertiesPanel(m_notebookCameras, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                              wxTAB_TRAVERSAL);
  m_notebookCameras->AddPage(m_panelEffects, "Effects", false);
  FormAdd(sizerTop, m_notebookCameras, 1, wxALL | wxEXPAND, 5);

  m_sizerButtons = new wxStdDialogButtonSizer();
  m_buttonOk = new wxButton(this, wxID_OK);
  m_sizerButtons->AddButton(m_buttonOk);
  m_buttonCancel = new wxButton(this, wxID_CANCEL);
  m_sizerButtons->AddButton(m_buttonCancel);
  // Realize puts the buttons into the platform's usual order and has to follow the last AddButton,
  // since the sizer lays out nothing before it. AddButton recognises each button by its standard
  // id.
  m_sizerButtons->Realize();
  FormAdd(sizerTop, m_sizerButtons, 0, wxEXPAND, 5);

  FormSetSizer(this, sizerTop, false, true);

  // Skipping these clicks lets wxDialog go on to its standard handling of wxID_OK and wxID_CANCEL,
  // which closes the dialog. An override that does not skip has to close it itself.
  m_connections.Connect(m_buttonCancel, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CameraPropertiesDlg::OnCancelClick), this);
  m_connections.Connect(m_buttonOk, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CameraPropertiesDlg::OnOkClick), this);
}

// Lays out one camera page: the style choice keeps its own height, and the six value panels share
// the rest equally.
CPanelCamera::CPanelCamera(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style) {
  auto* sizerTop = new wxBoxSizer(wxVERTICAL);
  auto* sizerStyle = new wxBoxSizer(wxHORIZONTAL);
  m_staticTextCameraStyle = new wxStaticText(this, wxID_ANY, "Camera Style:", wxDefaultPosition, wxDefaultSize, 0);
  m_staticTextCameraStyle->Wrap(-1);
  FormAdd(sizerStyle, m_staticTextCameraStyle, 0, wxALL | wxALIGN_CENTER, 5);
  // Entry i is control scheme i, each of the seven.
  const wxString styles[] = {"Nyra", "Nyra 2", "Kovath", "Sevrin", "WASD + Mouse", "Drubble", "Quorl"};
  // The count 7 has to match the number of entries in styles, because wxChoice reads that many
  // strings from the array.
  m_choiceCameraStyle = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 7, styles, 0);
  // Indexes start at 0, so 3 preselects "Sevrin". Setting the selection from code sends no event,
  // so OnCameraStyleSelected runs only for a choice made by the user.
  m_choiceCameraStyle->SetSelection(3);
  FormAdd(sizerStyle, m_choiceCameraStyle, 0, wxALL | wxALIGN_CENTER, 5);
  FormAdd(sizerTop, sizerStyle, 0, wxEXPAND, 5);

  // The list holds the addresses of the members, so the loop can fill each one. Its order is the
  // order of the panels from top to bottom.
  for (CPanelSliderCamera** panel : {&m_panelFarClip, &m_panelFOV, &m_panelZNear, &m_panelPanSensitivity,
                                     &m_panelZoomSensitivity, &m_panelRotateSensitivity}) {
    *panel = new CPanelSliderCamera(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    FormAdd(sizerTop, *panel, 1, wxALL | wxEXPAND, 5);
  }

  FormSetSizer(this, sizerTop, false, false);

  m_connections.Connect(m_choiceCameraStyle, wxEVT_COMMAND_CHOICE_SELECTED,
                        wxCommandEventHandler(CPanelCamera::OnCameraStyleSelected), this);
}

// Builds one value panel. Every instance starts with the same caption, "Far Clip:", and the box
// sizer is kept in a member so that a derived class can reach the box and change it.
CPanelSlider::CPanelSlider(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style) {
  m_sizerBox = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, "Far Clip:"), wxVERTICAL);
  auto* sizerInner = new wxBoxSizer(wxVERTICAL);
  // The slider holds whole numbers only, from 0 to 100 and starting in the middle at 50. A value
  // with another range or with fractions has to be converted to and from these steps.
  m_sliderValue = new wxSlider(this, wxID_ANY, 50, 0, 100, wxDefaultPosition, wxDefaultSize,
                               wxSL_HORIZONTAL | wxSL_SELRANGE);
  FormAdd(sizerInner, m_sliderValue, 0, wxALL | wxEXPAND | wxALIGN_CENTER, 0);

  auto* sizerTexts = new wxBoxSizer(wxHORIZONTAL);
  // Without wxTE_PROCESS_ENTER the field would send no text-enter event, and Enter could press the
  // dialog's default button instead.
  m_textCtrlMin = new wxTextCtrl(this, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
  FormAdd(sizerTexts, m_textCtrlMin, 0, wxALL, 2);
  m_checkBoxLogScale = new wxCheckBox(this, wxID_ANY, "Log Scale", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerTexts, m_checkBoxLogScale, 0, wxALL, 5);
  FormAddSpacer(sizerTexts, 8, 0, 0, 0, 5);
  m_textCtrlValue =
      new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER | wxTE_CENTRE);
  FormAdd(sizerTexts, m_textCtrlValue, 0, wxALL | wxALIGN_CENTER, 2);
  // This spacer has proportion 1 and takes the spare width, which pushes the maximum field to the
  // right end.
  FormAddSpacer(sizerTexts, 0, 0, 1, wxEXPAND, 5);
  m_textCtrlMax =
      new wxTextCtrl(this, wxID_ANY, "100", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER | wxTE_RIGHT);
  FormAdd(sizerTexts, m_textCtrlMax, 0, wxALL | wxALIGN_RIGHT, 2);
  FormAdd(sizerInner, sizerTexts, 0, wxEXPAND, 5);
  FormAdd(m_sizerBox, sizerInner, 1, wxEXPAND, 5);

  FormSetSizer(this, m_sizerBox, false, false);

  // Thumb tracking reports each step of a drag, and the changed event reports the final position,
  // also after keyboard moves. The end of a drag can thus deliver the same position twice, so an
  // override must bear repeats.
  m_connections.Connect(m_sliderValue, wxEVT_SCROLL_CHANGED, wxScrollEventHandler(CPanelSlider::OnValueScroll),
                        this);
  m_connections.Connect(m_sliderValue, wxEVT_SCROLL_THUMBTRACK, wxScrollEventHandler(CPanelSlider::OnValueScroll),
                        this);
  m_connections.Connect(m_textCtrlMin, wxEVT_COMMAND_TEXT_ENTER, wxCommandEventHandler(CPanelSlider::OnMinEnter),
                        this);
  m_connections.Connect(m_checkBoxLogScale, wxEVT_COMMAND_CHECKBOX_CLICKED,
                        wxCommandEventHandler(CPanelSlider::OnLogScaleChecked), this);
  m_connections.Connect(m_textCtrlValue, wxEVT_COMMAND_TEXT_ENTER,
                        wxCommandEventHandler(CPanelSlider::OnValueEnter), this);
  m_connections.Connect(m_textCtrlMax, wxEVT_COMMAND_TEXT_ENTER, wxCommandEventHandler(CPanelSlider::OnMaxEnter),
                        this);
  // One handler serves all three fields, so an override tells them apart by the event's object. It
  // must skip the event, because the native text control needs to see the loss of focus.
  for (wxTextCtrl* text : {m_textCtrlMin, m_textCtrlValue, m_textCtrlMax})
    m_connections.Connect(text, wxEVT_KILL_FOCUS, wxFocusEventHandler(CPanelSlider::OnTextKillFocus), this);
}

void CPanelSlider::OnValueScroll(wxScrollEvent& event) { event.Skip(); }
