// The multi-window's frame form: the notebook, the camera toolbar with its
// controls, and their connections.
#include "Forms/wxForms_MultiWndBase.h"

#include <wx/aui/auibook.h>
#include <wx/bmpbuttn.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "Utils/BitmapResources.h"

namespace {

// Shared by the slider and the text field, which stand for the same distance.
constexpr char kFarClipTip[] = "Distance to far clipping plane (meters)";

// The nine scroll events of a slider, in the order they are connected.
const wxEventType kScrollEvents[] = {
    wxEVT_SCROLL_TOP,        wxEVT_SCROLL_BOTTOM,       wxEVT_SCROLL_LINEUP,
    wxEVT_SCROLL_LINEDOWN,   wxEVT_SCROLL_PAGEUP,       wxEVT_SCROLL_PAGEDOWN,
    wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED,
};

}  // namespace

wxForms_MultiWndBase::wxForms_MultiWndBase(wxWindow* parent, wxWindowID id, const wxString& title,
                                           const wxPoint& pos, const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style) {
  SetSizeHints(wxDefaultSize, wxDefaultSize);

  auto* sizerTop = new wxBoxSizer(wxVERTICAL);
  // Tabs at the top that the user cannot close, move or split.
  m_notebookEditors = new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_NB_TOP);
  // Proportion 1 gives the notebook all spare height; the toolbar added below with 0 keeps its
  // own.
  FormAdd(sizerTop, m_notebookEditors, 1, wxEXPAND, 5);

  // The toolbar is the parent of the three controls on it, as AddControl requires.
  m_toolBarCamera = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL);
  // The slider has plain steps from 0 to 100, starting at 50. This form does not turn them into
  // meters; that is left to the handlers.
  m_sliderFarClip =
      new wxSlider(m_toolBarCamera, wxID_ANY, 50, 0, 100, wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL);
  m_sliderFarClip->SetToolTip(kFarClipTip);
  m_toolBarCamera->AddControl(m_sliderFarClip, wxEmptyString);
  m_textCtrlFarClip =
      new wxTextCtrl(m_toolBarCamera, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
  m_textCtrlFarClip->SetToolTip(kFarClipTip);
  m_toolBarCamera->AddControl(m_textCtrlFarClip, wxEmptyString);
  // The program's compiled-in glyph stands for the resource image.
  m_bitmapButtonCameraSettings =
      new wxBitmapButton(m_toolBarCamera, wxID_ANY, GetBitmapResource("camera_settings"), wxDefaultPosition,
                         wxDefaultSize, wxBU_AUTODRAW);
  m_toolBarCamera->AddControl(m_bitmapButtonCameraSettings, wxEmptyString);
  // Realize lays out the tools added so far, so it has to follow the last AddControl. A control
  // added later needs another call.
  m_toolBarCamera->Realize();
  FormAdd(sizerTop, m_toolBarCamera, 0, wxEXPAND, 5);

  FormSetSizer(this, sizerTop, false, true);

  // The frame's own events go through ConnectOwn, those of its child controls through Connect with
  // the frame as the receiver.
  m_connections.ConnectOwn(this, wxEVT_KEY_DOWN, wxKeyEventHandler(wxForms_MultiWndBase::OnKeyDown));
  // Selecting a page from code with SetSelection sends this event as well, so an override can be
  // called while a derived constructor is still adding its pages.
  m_connections.Connect(m_notebookEditors, wxEVT_COMMAND_AUINOTEBOOK_PAGE_CHANGED,
                        wxAuiNotebookEventHandler(wxForms_MultiWndBase::OnPageChanged), this);
  // Key events do not travel up to parent windows, so the frame's connection alone would miss keys
  // pressed while the notebook has the focus.
  m_connections.Connect(m_notebookEditors, wxEVT_KEY_DOWN, wxKeyEventHandler(wxForms_MultiWndBase::OnKeyDown),
                        this);
  // A drag sends many of these events, so OnFarClipScroll runs repeatedly during one movement and
  // not just at its end.
  for (const wxEventType type : kScrollEvents)
    m_connections.Connect(m_sliderFarClip, type, wxScrollEventHandler(wxForms_MultiWndBase::OnFarClipScroll),
                          this);
  m_connections.Connect(m_textCtrlFarClip, wxEVT_COMMAND_TEXT_ENTER,
                        wxCommandEventHandler(wxForms_MultiWndBase::OnFarClipEnter), this);
  m_connections.Connect(m_bitmapButtonCameraSettings, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(wxForms_MultiWndBase::OnCameraSettingsClick), this);
}

void wxForms_MultiWndBase::OnPageChanged(wxAuiNotebookEvent& event) { event.Skip(); }
