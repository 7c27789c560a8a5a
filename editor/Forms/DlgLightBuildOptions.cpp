// The light build options' dialog form: its controls, layout and connections.
#include "Forms/DlgLightBuildOptions.h"

#include <initializer_list>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/filepicker.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Creates the controls of the light build dialog with their starting values, lays them out in
// nested framed sizers and connects them to the handlers. Small local helpers make the controls,
// and two tables of member pointers drive the repeated label and field pairs, so a table row
// decides which members get filled. The connections come last, since they read the control
// pointers set by the layout part. The handlers only skip their events here; baking, checking the
// typed values and reacting to a quality preset are left to overrides. The controls are children
// of the dialog, which deletes them with itself.
DlgLightBuildOptions::DlgLightBuildOptions(wxWindow* parent, wxWindowID id, const wxString& title,
                                           const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  SetSizeHints(wxDefaultSize, wxDefaultSize);
  const int centred = wxALL | wxALIGN_CENTER_VERTICAL;
  // Makes a framed group. Each group is created before the controls that go inside it, because a
  // static box made later could lie over them and cover them on some platforms.
  auto box = [this](const wxString& label, int orientation) {
    return new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, label), orientation);
  };
  auto text = [this](const wxString& value) {
    return new wxTextCtrl(this, wxID_ANY, value, wxDefaultPosition, wxDefaultSize, 0);
  };
  // The starting state is set before any connection exists, and SetValue on a check box sends no
  // event in any case, so building the form runs no handler.
  auto check = [this](const wxString& text, bool on) {
    auto* checkBox = new wxCheckBox(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0);
    checkBox->SetValue(on);
    return checkBox;
  };
  auto button = [this](const wxString& text) {
    return new wxButton(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0);
  };
  // A light's row: its colour, then its intensities, each a label and a
  // field starting at "1.0" added with its own flags.
  struct SIntensity {
    // The address of the class member to fill, not of a control: the control does not exist yet
    // when the table row is written.
    wxStaticText** label;
    wxTextCtrl** field;
    const char* text;
    // Sizer flags for the field alone, since the rows differ: in the sky row the direct and
    // indirect fields get plain wxALL and so sit at the top of the row, while the ambient fields
    // are all centred.
    int flags;
  };
  // Fills the members passed by reference and adds the controls to the row from left to right. The
  // order of the calls sets both the order on screen and the tab order, so each label has to be
  // made and added just before its field.
  auto addLightRow = [&](wxSizer* row, wxStaticText*& colourLabel, const char* colourText,
                         wxColourPickerCtrl*& picker, const wxColour& initial,
                         std::initializer_list<SIntensity> intensities) {
    colourLabel = FormStaticText(this, colourText);
    FormAdd(row, colourLabel, 0, centred, 5);
    picker = new wxColourPickerCtrl(this, wxID_ANY, initial, wxDefaultPosition, wxDefaultSize, 0);
    FormAdd(row, picker, 0, centred, 5);
    // One pass per intensity: the label first, then its field, each stored through the table's
    // pointers and added at once.
    for (const SIntensity& intensity : intensities) {
      *intensity.label = FormStaticText(this, intensity.text);
      FormAdd(row, *intensity.label, 0, centred, 5);
      *intensity.field = text("1.0");
      FormAdd(row, *intensity.field, 0, intensity.flags, 5);
    }
  };

  auto* sizerTop = box(wxEmptyString, wxVERTICAL);
  const wxString targets[] = {"Unwrap Only", "DiffuseMap", "LightMap", "Combine Only", "Full"};
  // A major dimension of 1 with wxRA_SPECIFY_ROWS puts the five targets side by side in a single
  // row. The count of 5 has to follow the length of the array.
  m_radioBoxBakeTarget = new wxRadioBox(this, wxID_ANY, "Bake Target", wxDefaultPosition, wxDefaultSize, 5,
                                        targets, 1, wxRA_SPECIFY_ROWS);
  // Index 2 is "LightMap". Code that reads the selection depends on the order of the array, so a
  // new target in the middle would shift the later ones.
  m_radioBoxBakeTarget->SetSelection(2);
  FormAdd(sizerTop, m_radioBoxBakeTarget, 0, wxALL | wxEXPAND, 5);

  auto* sizerMap = box("Map Specification", wxVERTICAL);
  auto* sizerMapRow = new wxBoxSizer(wxHORIZONTAL);
  m_staticTextMapSize = FormStaticText(this, "Width/Height");
  FormAdd(sizerMapRow, m_staticTextMapSize, 0, centred, 5);
  m_textCtrlMapSize = text("4096");
  FormAdd(sizerMapRow, m_textCtrlMapSize, 0, centred, 1);
  m_staticTextDownscale = FormStaticText(this, "Overall Downscale");
  FormAdd(sizerMapRow, m_staticTextDownscale, 0, centred, 5);
  m_textCtrlDownscale = text("1.0");
  FormAdd(sizerMapRow, m_textCtrlDownscale, 0, centred, 5);
  // A fixed starting text. Nothing in this form works it out again when the size or the downscale
  // is edited, so whoever overrides OnMapSizeChanged has to set it.
  m_staticTextAtlasInfo = FormStaticText(this, "Will generate 3 atlases(wastes 75% of an atlas)");
  FormAdd(sizerMapRow, m_staticTextAtlasInfo, 0, centred, 5);
  FormAdd(sizerMap, sizerMapRow, 0, wxEXPAND, 5);
  FormAdd(sizerTop, sizerMap, 0, wxEXPAND, 5);

  auto* sizerEnvironment = box("Environment", wxVERTICAL);
  auto* sizerSky = box("Sky Light", wxVERTICAL);
  m_checkBoxSkyLight = check("Enable", true);
  FormAdd(sizerSky, m_checkBoxSkyLight, 0, wxALL, 5);
  auto* sizerSkyRow = new wxBoxSizer(wxHORIZONTAL);
  // The braces give the intensities in display order; the list is only used during the call, while
  // the members it points to stay filled.
  addLightRow(sizerSkyRow, m_staticTextSkyColour, "Sky Light Color", m_colourPickerSky, wxColour(206, 255, 255),
              {{&m_staticTextSkyIntensity, &m_textCtrlSkyIntensity, "Intensity", centred},
               {&m_staticTextSkyDirect, &m_textCtrlSkyDirect, "Direct Intensity", wxALL},
               {&m_staticTextSkyIndirect, &m_textCtrlSkyIndirect, "Indirect Intensity", wxALL}});
  FormAdd(sizerSky, sizerSkyRow, 0, wxEXPAND, 5);
  auto* sizerSkyTexture = new wxBoxSizer(wxHORIZONTAL);
  m_checkBoxSkyTexture = check("Enable Sky Texture", false);
  FormAdd(sizerSkyTexture, m_checkBoxSkyTexture, 0, centred, 5);
  // The style as the older toolkit's default spells it: GTK's own default
  // has no text field beside the button.
  m_filePickerSkyTexture =
      new wxFilePickerCtrl(this, wxID_ANY, wxEmptyString, "Select a file", "*.exr;*.tga", wxDefaultPosition,
                           wxDefaultSize, wxFLP_USE_TEXTCTRL | wxFLP_OPEN | wxFLP_FILE_MUST_EXIST);
  FormAdd(sizerSkyTexture, m_filePickerSkyTexture, 0, centred, 5);
  m_staticTextFilterWidth = FormStaticText(this, "Filter Width");
  FormAdd(sizerSkyTexture, m_staticTextFilterWidth, 0, centred, 5);
  m_textCtrlFilterWidth = text("0.05");
  FormAdd(sizerSkyTexture, m_textCtrlFilterWidth, 0, wxALL, 5);
  FormAdd(sizerSky, sizerSkyTexture, 0, wxEXPAND, 5);
  FormAdd(sizerEnvironment, sizerSky, 0, wxEXPAND, 5);

  auto* sizerAmbient = box("Ambient Light", wxVERTICAL);
  m_checkBoxAmbientLight = check("Enable", true);
  FormAdd(sizerAmbient, m_checkBoxAmbientLight, 0, wxALL, 5);
  auto* sizerAmbientRow = new wxBoxSizer(wxHORIZONTAL);
  addLightRow(sizerAmbientRow, m_staticTextAmbientColour, "Ambient Light Color", m_colourPickerAmbient,
              wxColour(113, 119, 113),
              {{&m_staticTextAmbientIntensity, &m_textCtrlAmbientIntensity, "Intensity", centred},
               {&m_staticTextAmbientDirect, &m_textCtrlAmbientDirect, "Direct Intensity", centred},
               {&m_staticTextAmbientIndirect, &m_textCtrlAmbientIndirect, "Indirect Intensity", centred}});
  FormAdd(sizerAmbient, sizerAmbientRow, 1, wxEXPAND, 5);
  FormAdd(sizerEnvironment, sizerAmbient, 0, wxEXPAND, 5);
  FormAdd(sizerTop, sizerEnvironment, 0, wxEXPAND, 5);

  auto* sizerOcclusion = box("Ambient Occlusion", wxHORIZONTAL);
  m_checkBoxAO = check("Active", true);
  FormAdd(sizerOcclusion, m_checkBoxAO, 0, centred, 5);
  // Six columns hold three label and field pairs to a row, and 0 rows lets the sizer count them:
  // eight pairs are 16 cells, so the rows hold 6, 6 and 4.
  auto* sizerOcclusionGrid = new wxGridSizer(0, 6, 0, 0);
  // Unlike the light rows, each entry here carries its own starting value. The table is used
  // twice, to create the pairs and later to connect the fields, so one new entry is enough for
  // both.
  const struct {
    wxStaticText** label;
    wxTextCtrl** field;
    const char* text;
    const char* value;
  } occlusion[] = {
      {&m_staticTextAOMaxDistance, &m_textCtrlAOMaxDistance, "Max Distance", "100"},
      {&m_staticTextAOContrast, &m_textCtrlAOContrast, "Contrast", "1.0"},
      {&m_staticTextAOMinRays, &m_textCtrlAOMinRays, "Min Rays", "64"},
      {&m_staticTextAOAngle, &m_textCtrlAOAngle, "Angle", "180"},
      {&m_staticTextAOScale, &m_textCtrlAOScale, "Scale", "1.0"},
      {&m_staticTextAOMaxRays, &m_textCtrlAOMaxRays, "Max Rays", "300"},
      {&m_staticTextAOAccuracy, &m_textCtrlAOAccuracy, "Accuracy", "1.0"},
      {&m_staticTextAOSmooth, &m_textCtrlAOSmooth, "Smooth", "1.0"},
  };
  // The cells fill from left to right, so the order of the table is the order on screen: "Angle",
  // the fourth entry, starts the second row.
  for (const auto& pair : occlusion) {
    *pair.label = FormStaticText(this, pair.text);
    FormAdd(sizerOcclusionGrid, *pair.label, 0, centred, 5);
    *pair.field = text(pair.value);
    FormAdd(sizerOcclusionGrid, *pair.field, 0, wxALL, 5);
  }
  FormAdd(sizerOcclusion, sizerOcclusionGrid, 0, wxEXPAND, 5);
  FormAdd(sizerTop, sizerOcclusion, 0, wxEXPAND, 5);

  auto* sizerOutput = box("Texture Output", wxVERTICAL);
  auto* sizerOutputRow = new wxBoxSizer(wxHORIZONTAL);
  m_staticTextNamePattern = FormStaticText(this, "Name Parttern");
  FormAdd(sizerOutputRow, m_staticTextNamePattern, 0, centred, 5);
  // A printf-style pattern that takes three integers: 7, 1 and 2 would give g0007_12_lm.tga. An
  // edited pattern reaches OnNamePatternChanged unchecked.
  m_textCtrlNamePattern = text("g%04d_%d%d_lm.tga");
  FormAdd(sizerOutputRow, m_textCtrlNamePattern, 0, centred, 5);
  m_staticTextOutputDir = FormStaticText(this, "Save to Directory");
  FormAdd(sizerOutputRow, m_staticTextOutputDir, 0, centred, 5);
  // The starting folder is a relative path. wxDIRP_DIR_MUST_EXIST limits the browse dialog to
  // existing folders.
  m_dirPickerOutput = new wxDirPickerCtrl(this, wxID_ANY, "textures", "Select a folder", wxDefaultPosition,
                                          wxDefaultSize, wxDIRP_USE_TEXTCTRL | wxDIRP_DIR_MUST_EXIST);
  FormAdd(sizerOutputRow, m_dirPickerOutput, 0, centred, 5);
  FormAdd(sizerOutput, sizerOutputRow, 1, wxEXPAND, 5);
  FormAdd(sizerTop, sizerOutput, 0, wxEXPAND, 5);

  auto* sizerActions = box(wxEmptyString, wxHORIZONTAL);
  m_staticTextQuality = FormStaticText(this, "Quality");
  FormAdd(sizerActions, m_staticTextQuality, 0, centred, 5);
  const wxString qualities[] = {"Best", "Medium", "Low", "Custom"};
  m_choiceQuality = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 4, qualities, 0);
  // Opens on "Best". Choosing another entry changes no other field here; that is up to an override
  // of OnQualitySelected.
  m_choiceQuality->SetSelection(0);
  FormAdd(sizerActions, m_choiceQuality, 0, centred, 5);
  m_buttonBuildLightmap = button("Build Lightmap");
  FormAdd(sizerActions, m_buttonBuildLightmap, 0, centred, 5);
  m_buttonStartDrubble = button("Start Drubble");
  FormAdd(sizerActions, m_buttonStartDrubble, 0, centred, 5);
  // The only item in this row with proportion 1, so it takes the spare width and pushes "Cancel"
  // and "Danger!" to the right edge, away from the build buttons.
  FormAddSpacer(sizerActions, 0, 0, 1, wxEXPAND, 5);
  // Made with a generated id and not wxID_CANCEL, so the dialog's built-in cancel handling does
  // not act on a click; what happens is decided in OnCancelClick.
  m_buttonCancel = button("Cancel");
  FormAdd(sizerActions, m_buttonCancel, 0, centred, 5);
  m_buttonDanger = button("Danger!");
  FormAdd(sizerActions, m_buttonDanger, 0, centred, 5);
  FormAdd(sizerTop, sizerActions, 0, wxEXPAND, 5);

  FormSetSizer(this, sizerTop, true, true);

  // Shared by three check boxes and seven text fields. An override that has to know which one
  // changed can compare the event's object with the members. The pointer names a virtual method,
  // so the call reaches the override of a derived class.
  const auto environment = wxCommandEventHandler(DlgLightBuildOptions::OnEnvironmentChanged);
  const auto lightColour = wxColourPickerEventHandler(DlgLightBuildOptions::OnLightColourChanged);
  // The close event comes from the dialog itself and not from a child control, hence the separate
  // call.
  m_connections.ConnectOwn(this, wxEVT_CLOSE_WINDOW, wxCloseEventHandler(DlgLightBuildOptions::OnClose));
  // This event comes with each edit, so a handler sees half-typed numbers such as "40" on the way
  // to "4096". Calling SetValue on the field from code sends it too, while ChangeValue does not.
  m_connections.Connect(m_textCtrlMapSize, wxEVT_COMMAND_TEXT_UPDATED,
                        wxCommandEventHandler(DlgLightBuildOptions::OnMapSizeChanged), this);
  m_connections.Connect(m_checkBoxSkyLight, wxEVT_COMMAND_CHECKBOX_CLICKED, environment, this);
  m_connections.Connect(m_colourPickerSky, wxEVT_COMMAND_COLOURPICKER_CHANGED, lightColour, this);
  for (wxTextCtrl* field : {m_textCtrlSkyIntensity, m_textCtrlSkyDirect, m_textCtrlSkyIndirect})
    m_connections.Connect(field, wxEVT_COMMAND_TEXT_UPDATED, environment, this);
  m_connections.Connect(m_checkBoxSkyTexture, wxEVT_COMMAND_CHECKBOX_CLICKED, environment, this);
  m_connections.Connect(m_filePickerSkyTexture, wxEVT_COMMAND_FILEPICKER_CHANGED,
                        wxFileDirPickerEventHandler(DlgLightBuildOptions::OnSkyTextureChanged), this);
  m_connections.Connect(m_textCtrlFilterWidth, wxEVT_COMMAND_TEXT_UPDATED, environment, this);
  m_connections.Connect(m_checkBoxAmbientLight, wxEVT_COMMAND_CHECKBOX_CLICKED, environment, this);
  m_connections.Connect(m_colourPickerAmbient, wxEVT_COMMAND_COLOURPICKER_CHANGED, lightColour, this);
  for (wxTextCtrl* field : {m_textCtrlAmbientIntensity, m_textCtrlAmbientDirect, m_textCtrlAmbientIndirect})
    m_connections.Connect(field, wxEVT_COMMAND_TEXT_UPDATED, environment, this);
  // The second use of the table: the pointers now lead to the fields created above, so this loop
  // must stay after the one that fills them.
  for (const auto& pair : occlusion)
    m_connections.Connect(*pair.field, wxEVT_COMMAND_TEXT_UPDATED,
                          wxCommandEventHandler(DlgLightBuildOptions::OnAmbientOcclusionChanged), this);
  m_connections.Connect(m_textCtrlNamePattern, wxEVT_COMMAND_TEXT_UPDATED,
                        wxCommandEventHandler(DlgLightBuildOptions::OnNamePatternChanged), this);
  m_connections.Connect(m_choiceQuality, wxEVT_COMMAND_CHOICE_SELECTED,
                        wxCommandEventHandler(DlgLightBuildOptions::OnQualitySelected), this);
  m_connections.Connect(m_buttonBuildLightmap, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(DlgLightBuildOptions::OnBuildLightmapClick), this);
  m_connections.Connect(m_buttonStartDrubble, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(DlgLightBuildOptions::OnStartDrubbleClick), this);
  m_connections.Connect(m_buttonCancel, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(DlgLightBuildOptions::OnCancelClick), this);
  // The bake target, the downscale, the occlusion check box and the output folder get no
  // connection in this constructor, so code that needs their values has to read the controls.
  m_connections.Connect(m_buttonDanger, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(DlgLightBuildOptions::OnDangerClick), this);
}

// The bodies of the two picker handlers stand here because the header only forward-declares their
// event types, and Skip needs the full definition.
void DlgLightBuildOptions::OnLightColourChanged(wxColourPickerEvent& event) { event.Skip(); }

void DlgLightBuildOptions::OnSkyTextureChanged(wxFileDirPickerEvent& event) { event.Skip(); }
