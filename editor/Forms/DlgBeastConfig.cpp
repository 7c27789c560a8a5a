// The lightmapper configuration's dialog form: its pages, grids, file row and
// connections.
#include "Forms/DlgBeastConfig.h"

#include <wx/button.h>
#include <wx/filepicker.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

// Builds a dialog with four notebook pages, a property grid on each, and a save row beneath, then
// hands the events of its controls to virtual handlers. The constructor does the whole job in a
// fixed order: pages, save row, dialog sizer and last the connections, which need the controls to
// exist. The handlers do no work of their own and only skip the event, so a derived class gives
// the form its behaviour by overriding them. The grids get no properties here, so filling them is
// left to other code.
DlgBeastConfig::DlgBeastConfig(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  SetSizeHints(wxDefaultSize, wxDefaultSize);

  auto* sizerTop = new wxBoxSizer(wxVERTICAL);
  m_notebookSettings = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
  // A page: a panel whose one sizer holds its grid.
  auto addPage = [this](wxPanel*& panel, wxPropertyGrid*& grid, int orientation, const wxString& caption,
                        bool selected) {
    panel = new wxPanel(m_notebookSettings, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* sizerPage = new wxBoxSizer(orientation);
    grid = new wxPropertyGrid(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    // Proportion 1 with wxEXPAND makes the grid take up whatever room the page has beyond the 5
    // pixel border.
    FormAdd(sizerPage, grid, 1, wxALL | wxEXPAND, 5);
    panel->SetSizer(sizerPage);
    panel->Layout();
    sizerPage->Fit(panel);
    m_notebookSettings->AddPage(panel, caption, selected);
  };
  addPage(m_panelFrameSettings, m_propertyGridFrameSettings, wxVERTICAL, "Frame Settings", false);
  // The only page added with selected set, so the dialog opens on the second tab although the
  // frame settings come first.
  addPage(m_panelRenderSettings, m_propertyGridRenderSettings, wxHORIZONTAL, "Render Settings", true);
  addPage(m_panelGISettings, m_propertyGridGISettings, wxVERTICAL, "GI Settings", false);
  addPage(m_panelMiscSettings, m_propertyGridMiscSettings, wxVERTICAL, "Misc Settings", false);
  FormAdd(sizerTop, m_notebookSettings, 1, wxALL | wxEXPAND, 5);

  auto* sizerSave =
      new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, "Save Beast Configuration"), wxHORIZONTAL);
  m_filePickerConfig = new wxFilePickerCtrl(this, wxID_ANY, "BeastSettings.xml", "Save config file", "*.xml",
                                            wxDefaultPosition, wxDefaultSize, wxFLP_USE_TEXTCTRL);
  FormAdd(sizerSave, m_filePickerConfig, 1, wxALL | wxEXPAND, 5);
  // The one control with a fixed id, 1000; the connection below is given the button's pointer and
  // not this id.
  m_buttonSaveConfig = new wxButton(this, 1000, "Save Config File", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerSave, m_buttonSaveConfig, 0, wxALL | wxALIGN_CENTER, 5);
  FormAdd(sizerTop, sizerSave, 0, wxEXPAND, 5);

  FormSetSizer(this, sizerTop, false, true);

  m_connections.Connect(m_propertyGridFrameSettings, wxEVT_PG_CHANGED,
                        wxPropertyGridEventHandler(DlgBeastConfig::OnFrameSettingsChanged), this);
  m_connections.Connect(m_propertyGridRenderSettings, wxEVT_PG_CHANGED,
                        wxPropertyGridEventHandler(DlgBeastConfig::OnRenderSettingsChanged), this);
  m_connections.Connect(m_propertyGridGISettings, wxEVT_PG_CHANGED,
                        wxPropertyGridEventHandler(DlgBeastConfig::OnGISettingsChanged), this);
  m_connections.Connect(m_propertyGridMiscSettings, wxEVT_PG_CHANGED,
                        wxPropertyGridEventHandler(DlgBeastConfig::OnMiscSettingsChanged), this);
  m_connections.Connect(m_buttonSaveConfig, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(DlgBeastConfig::OnSaveConfigClick), this);
}

// Defined here because Skip needs the complete wxPropertyGridEvent, which the header only
// forward-declares.
void DlgBeastConfig::OnFrameSettingsChanged(wxPropertyGridEvent& event) { event.Skip(); }

void DlgBeastConfig::OnRenderSettingsChanged(wxPropertyGridEvent& event) { event.Skip(); }

void DlgBeastConfig::OnGISettingsChanged(wxPropertyGridEvent& event) { event.Skip(); }

void DlgBeastConfig::OnMiscSettingsChanged(wxPropertyGridEvent& event) { event.Skip(); }
