// The material page's form: three rows of two items in a scrolled window.
#include "EffectsWindow/Material.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "EffectsWindow/EffectsPageForm.h"

// Builds the form's controls inside a scrolled window and routes their events to virtual handlers.
// The constructor works in one pass: it makes each control, puts it in a two-column grid, nests
// that grid in the scrolled window's sizer and the window in the panel's, and connects the events
// last. The connections name this class's handlers, but as these are virtual, an override in a
// derived page is what runs. This handler is defined here because the header only forward declares
// its event type, and Skip needs the full one.
void Material::OnBdaeFileChanged(wxFileDirPickerEvent& event) { event.Skip(); }

Material::Material(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style) {
  auto* sizerTop = new wxBoxSizer(wxVERTICAL);
  m_scrolledWindow = EffectsPageScrolledWindow(this);
  wxScrolledWindow* sw = m_scrolledWindow;
  auto* inner = new wxBoxSizer(wxVERTICAL);
  wxFlexGridSizer* grid = EffectsPageGrid(0, 2);
  // The grid fills row by row, so the order of the add calls is the layout; moving one call shifts
  // every later item.
  auto add = [&](wxWindow* control) { FormAdd(grid, control, 0, wxALL, 5); };
  m_checkBoxLoadBdae = new wxCheckBox(sw, wxID_ANY, "Load BDAE", wxDefaultPosition, wxDefaultSize, 0);
  add(m_checkBoxLoadBdae);
  m_choiceMaterial = new wxChoice(sw, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0);
  add(m_choiceMaterial);
  m_staticTextMaterial = EffectsPageLabel(sw, "Material:");
  add(m_staticTextMaterial);
  m_filePickerBdae =
      new wxFilePickerCtrl(sw, wxID_ANY, wxEmptyString, "Select a file", "*.bdae", wxDefaultPosition,
                           wxDefaultSize, wxFLP_OPEN | wxFLP_FILE_MUST_EXIST | wxFLP_USE_TEXTCTRL);
  // The picker starts disabled, and no handler of this form enables it.
  m_filePickerBdae->Enable(false);
  m_filePickerBdae->SetMinSize(wxSize(600, 20));
  add(m_filePickerBdae);
  m_staticTextTechnique = EffectsPageLabel(sw, "Technique:");
  add(m_staticTextTechnique);
  m_choiceTechnique = new wxChoice(sw, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0);
  add(m_choiceTechnique);
  FormAdd(inner, grid, 1, wxEXPAND, 5);
  sw->SetSizer(inner);
  sw->Layout();
  inner->Fit(sw);
  FormAdd(sizerTop, sw, 1, wxEXPAND | wxALL, 5);
  FormSetSizer(this, sizerTop, false, false);

  m_connections.Connect(m_checkBoxLoadBdae, wxEVT_COMMAND_CHECKBOX_CLICKED,
                        wxCommandEventHandler(Material::OnLoadBdae), this);
  m_connections.Connect(m_choiceMaterial, wxEVT_COMMAND_CHOICE_SELECTED,
                        wxCommandEventHandler(Material::OnMaterialChoice), this);
  m_connections.Connect(m_filePickerBdae, wxEVT_COMMAND_FILEPICKER_CHANGED,
                        wxFileDirPickerEventHandler(Material::OnBdaeFileChanged), this);
  m_connections.Connect(m_choiceTechnique, wxEVT_COMMAND_CHOICE_SELECTED,
                        wxCommandEventHandler(Material::OnTechniqueChoice), this);
}
