// The particle page's form: a grid of eighteen rows in a scrolled window.
#include "EffectsWindow/Particle.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "EffectsWindow/EffectsPageForm.h"

// Builds the particle page as one scrolled grid and routes the events of its controls to the page.
// The constructor makes the grid first, then uses small lambdas to create controls and put them in
// the next free cell, row by row, before it hands the grid to EffectsPageFinish. Only then does a
// table of source, event type and handler connect the controls, because it copies the member
// pointers filled in earlier. The colour and mesh handlers defined here just let their events pass
// on.
void Particle::OnMinColourChanged(wxColourPickerEvent& event) { event.Skip(); }
// Skip() marks the event as not consumed, so wxWidgets goes on looking for a handler, up through
// the parent windows too, as picker events are command events.
void Particle::OnMaxColourChanged(wxColourPickerEvent& event) { event.Skip(); }
void Particle::OnMeshFileChanged(wxFileDirPickerEvent& event) { event.Skip(); }

Particle::Particle(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style) {
  m_scrolledWindow = EffectsPageScrolledWindow(this);
  // Parent of the controls below. A sizer can only lay out children of the window it belongs to,
  // so a control created with the page itself as parent would not fit this grid.
  wxScrolledWindow* sw = m_scrolledWindow;
  // Cells fill from left to right, so each block below supplies exactly five items, with spacers
  // for the unused columns. One item too many or too few shifts every later control into the wrong
  // column.
  wxFlexGridSizer* grid = EffectsPageGrid(18, 5);
  // Puts an existing control into the next cell. Call it once per control: a window can't be in a
  // sizer twice.
  auto add = [&](wxWindow* control, int flags = wxALL) { FormAdd(grid, control, 0, flags, 5); };
  auto spacer = [&](int count) {
    for (int i = 0; i < count; ++i) FormAddSpacer(grid, 0, 0, 1, wxEXPAND, 5);
  };
  // A label has to be created directly before its field: creation order is the tab order, and on
  // Windows the letter after "&" moves the focus to the next control in that order.
  auto label = [&](const wxString& text) {
    wxStaticText* made = EffectsPageLabel(sw, text);
    add(made);
    return made;
  };
  // The style here is the text field's own and hides the constructor's parameter of the same name,
  // which belongs to the panel.
  auto text = [&](long style) {
    wxTextCtrl* made = EffectsPageText(sw, wxEmptyString, style);
    add(made);
    return made;
  };
  auto button = [&](const wxString& caption) {
    // wxID_ANY is enough, since the table at the end connects to the control object and not to an
    // id.
    auto* made = new wxButton(sw, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, 0);
    add(made);
    return made;
  };
  auto check = [&](const wxString& caption) {
    auto* made = new wxCheckBox(sw, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, 0);
    add(made);
    return made;
  };
  auto colour = [&] {
    auto* made = new wxColourPickerCtrl(sw, wxID_ANY, wxColour(0, 0, 0, 255), wxDefaultPosition,
                                        wxDefaultSize, wxCLRP_SHOW_LABEL);
    add(made);
    return made;
  };

  m_staticTextType = label("Particle &type:");
  // The position in this list is the selection index, so inserting or reordering entries changes
  // what an index means. Below 6, index / 3 gives the shape and index % 3 the orientation: 4 is
  // the second triangle entry, "Triangle (billboard)". Index 6 is the mesh.
  const wxString types[] = {"Quad (free)",
                            "Quad (billboard)",
                            "Quad (axis aligned)",
                            "Triangle (free)",
                            "Triangle (billboard)",
                            "Triangle (axis aligned)",
                            "Mesh"};
  // The count must match the array, because wxChoice reads that many strings from the bare
  // pointer.
  m_choiceType = new wxChoice(sw, wxID_ANY, wxDefaultPosition, wxDefaultSize, 7, types, 0);
  m_choiceType->SetSelection(0);
  add(m_choiceType);
  m_staticTextAlign = label("&Align by:");
  const wxString axes[] = {"X-axis", "Y-axis", "Z-axis"};
  m_choiceAlign = new wxChoice(sw, wxID_ANY, wxDefaultPosition, wxDefaultSize, 3, axes, 0);
  // Index 1 preselects the Y-axis. SetSelection sends no event, so the choice handler doesn't run
  // for it.
  m_choiceAlign->SetSelection(1);
  add(m_choiceAlign);
  spacer(1);

  m_staticTextWidth = label("Particle &width:");
  m_textWidth = text(wxTE_RIGHT);
  m_staticTextHeight = label("Particle &height:");
  m_textHeight = text(wxTE_RIGHT);
  spacer(1);

  m_staticTextInitialRotation = label("&Initial rotation (x, y, z):");
  m_textInitialRotationX = text(wxTE_RIGHT);
  m_textInitialRotationY = text(wxTE_RIGHT);
  m_textInitialRotationZ = text(wxTE_RIGHT);
  spacer(1);

  m_staticTextSizeVariation = label("Particle &size variation:");
  m_sliderSizeVariation = EffectsPageSlider(sw, 50, 0, 100, 200);
  add(m_sliderSizeVariation);
  m_textSizeVariation = text(wxTE_RIGHT);
  // Label, slider and text take three cells, so two spacers complete the row of five.
  spacer(2);

  m_staticTextMinColor = label("Particle minimum start c&olor:");
  m_colourPickerMin = colour();
  m_staticTextMinAlpha = label("A&lpha:");
  // The range is 0 to 255, not a percentage, so the 50 here is about a fifth of full alpha.
  m_sliderMinAlpha = EffectsPageSlider(sw, 50, 0, 255, -1);
  add(m_sliderMinAlpha);
  m_textMinAlpha = text(wxTE_RIGHT);

  m_staticTextMaxColor = label("Particle maximum start color:");
  m_colourPickerMax = colour();
  m_staticTextMaxAlpha = label("Alpha:");
  m_sliderMaxAlpha = EffectsPageSlider(sw, 50, 0, 255, -1);
  add(m_sliderMaxAlpha, wxALL | wxEXPAND);
  m_textMaxAlpha = text(wxTE_RIGHT);

  m_staticTextMinLifeTime = label("Minimum li&fe time (ms):");
  m_textMinLifeTime = text(wxTE_RIGHT);
  m_staticTextMaxLifeTime = label("Maximum life time (ms):");
  m_textMaxLifeTime = text(wxTE_RIGHT);
  spacer(1);

  m_staticTextMinRotation = label("Minimum initial rotation (around &Z-axis):");
  m_sliderMinRotation = EffectsPageSlider(sw, 0, -180, 180, 200);
  add(m_sliderMinRotation);
  m_textMinRotation = text(wxTE_RIGHT);
  spacer(2);
  m_staticTextMaxRotation = label("Maximum initial rotation (around Z-axis):");
  m_sliderMaxRotation = EffectsPageSlider(sw, 0, -180, 180, 200);
  add(m_sliderMaxRotation);
  m_textMaxRotation = text(wxTE_RIGHT);
  spacer(2);

  // A check box carries its own caption and needs no label cell; the row is check box, spacer,
  // label, text, spacer.
  m_checkBoxDirectionalRotation = check("Directional &rotation");
  spacer(1);
  m_staticTextLayer = label("Renderin&g layer:");
  m_textLayer = text(0);
  spacer(1);

  m_checkBoxTextureAnimation = check("Texture animation");
  spacer(4);

  m_staticTextFrames = label("Texture animation frames (x, y):");
  // Without wxTE_PROCESS_ENTER the control sends no text-enter event. The fields that have a
  // TEXT_ENTER row in the table below are the ones created with this style.
  m_textFramesX = text(wxTE_PROCESS_ENTER);
  m_textFramesY = text(wxTE_PROCESS_ENTER);
  spacer(2);

  m_staticTextAnimationLength = label("Texture animation length (ms):");
  m_textAnimationLength = text(wxTE_PROCESS_ENTER);
  spacer(3);

  m_buttonUVMapping = button("UV &mapping");
  m_buttonColorAnimation = button("&Color animation");
  m_buttonSizeAnimation = button("&Size animation");
  m_buttonCSInfluences = button("Coordinate Systems Influences");
  m_buttonCSInfluences->SetToolTip("Set weights for local and world space influences");
  spacer(1);

  m_staticTextMesh = label("Mes&h file:");
  m_filePickerMesh =
      new wxFilePickerCtrl(sw, wxID_ANY, wxEmptyString, "Select a mesh", "*.bdae", wxDefaultPosition,
                           wxDefaultSize, wxFLP_OPEN | wxFLP_FILE_MUST_EXIST | wxFLP_USE_TEXTCTRL);
  // Calls FormAdd directly because add() always passes 0 as the third argument.
  FormAdd(grid, m_filePickerMesh, 1, wxALL | wxEXPAND, 5);
  spacer(3);

  m_staticTextSounds = label("Sounds:");
  // Starts empty. With wxLB_MULTIPLE several entries can be selected at once, so the selection has
  // to be read with GetSelections, not GetSelection.
  m_listBoxSounds =
      new wxListBox(sw, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_MULTIPLE | wxLB_HSCROLL);
  // -1 leaves the width to the default; only the height gets a minimum, which keeps the empty list
  // from collapsing.
  m_listBoxSounds->SetMinSize(wxSize(-1, 100));
  add(m_listBoxSounds, wxALL | wxEXPAND);
  // The wildcard alternates description and pattern. This picker has no row in the table, so
  // choosing a file calls no handler there; the two buttons beside it do.
  m_filePickerSound = new wxFilePickerCtrl(
      sw, wxID_ANY, wxEmptyString, "Select a file", "Wave files|*.wav|BRUM files|*.brn|All files|*",
      wxDefaultPosition, wxDefaultSize, wxFLP_OPEN | wxFLP_FILE_MUST_EXIST | wxFLP_USE_TEXTCTRL);
  add(m_filePickerSound);
  // Made without button(), which would already have added it with plain wxALL and no right
  // alignment.
  m_buttonAddSound = new wxButton(sw, wxID_ANY, "Add sound", wxDefaultPosition, wxDefaultSize, 0);
  add(m_buttonAddSound, wxALL | wxALIGN_RIGHT);
  m_buttonRemoveSound = button("Remove selected");

  m_staticTextSoundParams = label("Sound Radius, Fade In and Fade Out:");
  m_choiceSound = new wxChoice(sw, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0);
  add(m_choiceSound, wxALL | wxEXPAND);
  // text() would add the field at once with plain wxALL, so the sound fields are created first and
  // added with their own flags.
  m_textSoundRadius = EffectsPageText(sw, wxEmptyString, wxTE_PROCESS_ENTER);
  m_textSoundRadius->SetToolTip("Sound radius (m)");
  add(m_textSoundRadius, wxALL | wxALIGN_RIGHT);
  m_textSoundFadeIn = EffectsPageText(sw, wxEmptyString, wxTE_PROCESS_ENTER);
  m_textSoundFadeIn->SetToolTip("Sound fade in time (ms)");
  add(m_textSoundFadeIn, wxALL | wxALIGN_RIGHT);
  m_textSoundFadeOut = EffectsPageText(sw, wxEmptyString, wxTE_PROCESS_ENTER);
  m_textSoundFadeOut->SetToolTip("Sound fade out time (ms)");
  add(m_textSoundFadeOut);

  // Moves the check box into the second column. The last row stops there: 17 full rows and 2 items
  // make 87 of the 90 cells.
  spacer(1);
  m_checkBoxLoopable = check("Loopable");

  // Runs after the last cell is added and before anything is connected, so events raised while the
  // page is laid out don't reach the handlers in the table.
  EffectsPageFinish(this, m_scrolledWindow, grid);

  // A field with an Enter handler as well has its kill-focus row first.
  const struct {
    // The common base class lets choices, sliders, pickers and buttons share one table. The
    // pointers are copied when the table is built, so it must stay below the creation of the
    // controls.
    wxEvtHandler* source;
    wxEventType type;
    // The handler macros cast each method to this one type, so the compiler can't check it against
    // the event type in the same row. A focus event needs wxFocusEventHandler, a slider event
    // wxScrollEventHandler; a mismatch would pass the method the wrong event class.
    wxObjectEventFunction handler;
  } rows[] = {
      {m_choiceType, wxEVT_COMMAND_CHOICE_SELECTED, wxCommandEventHandler(Particle::OnTypeChoice)},
      {m_choiceAlign, wxEVT_COMMAND_CHOICE_SELECTED, wxCommandEventHandler(Particle::OnAlignChoice)},
      {m_textWidth, wxEVT_KILL_FOCUS, wxFocusEventHandler(Particle::OnWidthKillFocus)},
      {m_textHeight, wxEVT_KILL_FOCUS, wxFocusEventHandler(Particle::OnHeightKillFocus)},
      {m_textInitialRotationX, wxEVT_KILL_FOCUS, wxFocusEventHandler(Particle::OnInitialRotationXKillFocus)},
      {m_textInitialRotationY, wxEVT_KILL_FOCUS, wxFocusEventHandler(Particle::OnInitialRotationYKillFocus)},
      {m_textInitialRotationZ, wxEVT_KILL_FOCUS, wxFocusEventHandler(Particle::OnInitialRotationZKillFocus)},
      {m_sliderSizeVariation, wxEVT_SCROLL_CHANGED, wxScrollEventHandler(Particle::OnSizeVariationChanged)},
      {m_textSizeVariation, wxEVT_KILL_FOCUS, wxFocusEventHandler(Particle::OnSizeVariationKillFocus)},
      {m_colourPickerMin, wxEVT_COMMAND_COLOURPICKER_CHANGED,
       wxColourPickerEventHandler(Particle::OnMinColourChanged)},
      {m_sliderMinAlpha, wxEVT_SCROLL_CHANGED, wxScrollEventHandler(Particle::OnMinAlphaChanged)},
      {m_textMinAlpha, wxEVT_KILL_FOCUS, wxFocusEventHandler(Particle::OnMinAlphaKillFocus)},
      {m_colourPickerMax, wxEVT_COMMAND_COLOURPICKER_CHANGED,
       wxColourPickerEventHandler(Particle::OnMaxColourChanged)},
      {m_sliderMaxAlpha, wxEVT_SCROLL_CHANGED, wxScrollEventHandler(Particle::OnMaxAlphaChanged)},
      {m_textMaxAlpha, wxEVT_KILL_FOCUS, wxFocusEventHandler(Particle::OnMaxAlphaKillFocus)},
      {m_textMinLifeTime, wxEVT_KILL_FOCUS, wxFocusEventHandler(Particle::OnMinLifeTimeKillFocus)},
      {m_textMaxLifeTime, wxEVT_KILL_FOCUS, wxFocusEventHandler(Particle::OnMaxLifeTimeKillFocus)},
      {m_sliderMinRotation, wxEVT_SCROLL_CHANGED, wxScrollEventHandler(Particle::OnMinRotationChanged)},
      {m_textMinRotation, wxEVT_KILL_FOCUS, wxFocusEventHandler(Particle::OnMinRotationKillFocus)},
      {m_sliderMaxRotation, wxEVT_SCROLL_CHANGED, wxScrollEventHandler(Particle::OnMaxRotationChanged)},
      {m_textMaxRotation, wxEVT_KILL_FOCUS, wxFocusEventHandler(Particle::OnMaxRotationKillFocus)},
      {m_checkBoxDirectionalRotation, wxEVT_COMMAND_CHECKBOX_CLICKED,
       wxCommandEventHandler(Particle::OnDirectionalRotation)},
      {m_textLayer, wxEVT_KILL_FOCUS, wxFocusEventHandler(Particle::OnLayerKillFocus)},
      {m_checkBoxTextureAnimation, wxEVT_COMMAND_CHECKBOX_CLICKED,
       wxCommandEventHandler(Particle::OnTextureAnimation)},
      {m_textFramesX, wxEVT_KILL_FOCUS, wxFocusEventHandler(Particle::OnFramesXKillFocus)},
      {m_textFramesX, wxEVT_COMMAND_TEXT_ENTER, wxCommandEventHandler(Particle::OnFramesXTextEnter)},
      {m_textFramesY, wxEVT_KILL_FOCUS, wxFocusEventHandler(Particle::OnFramesYKillFocus)},
      {m_textFramesY, wxEVT_COMMAND_TEXT_ENTER, wxCommandEventHandler(Particle::OnFramesYTextEnter)},
      {m_textAnimationLength, wxEVT_KILL_FOCUS, wxFocusEventHandler(Particle::OnAnimationLengthKillFocus)},
      {m_textAnimationLength, wxEVT_COMMAND_TEXT_ENTER,
       wxCommandEventHandler(Particle::OnAnimationLengthTextEnter)},
      {m_buttonUVMapping, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(Particle::OnUVMapping)},
      {m_buttonColorAnimation, wxEVT_COMMAND_BUTTON_CLICKED,
       wxCommandEventHandler(Particle::OnColorAnimation)},
      {m_buttonSizeAnimation, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(Particle::OnSizeAnimation)},
      {m_buttonCSInfluences, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(Particle::OnCSInfluences)},
      {m_filePickerMesh, wxEVT_COMMAND_FILEPICKER_CHANGED,
       wxFileDirPickerEventHandler(Particle::OnMeshFileChanged)},
      {m_buttonAddSound, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(Particle::OnAddSound)},
      {m_buttonRemoveSound, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(Particle::OnRemoveSound)},
      {m_choiceSound, wxEVT_COMMAND_CHOICE_SELECTED, wxCommandEventHandler(Particle::OnSoundChoice)},
      {m_textSoundRadius, wxEVT_KILL_FOCUS, wxFocusEventHandler(Particle::OnSoundRadiusKillFocus)},
      {m_textSoundRadius, wxEVT_COMMAND_TEXT_ENTER, wxCommandEventHandler(Particle::OnSoundRadiusTextEnter)},
      {m_textSoundFadeIn, wxEVT_KILL_FOCUS, wxFocusEventHandler(Particle::OnSoundFadeInKillFocus)},
      {m_textSoundFadeIn, wxEVT_COMMAND_TEXT_ENTER, wxCommandEventHandler(Particle::OnSoundFadeInTextEnter)},
      {m_textSoundFadeOut, wxEVT_KILL_FOCUS, wxFocusEventHandler(Particle::OnSoundFadeOutKillFocus)},
      {m_textSoundFadeOut, wxEVT_COMMAND_TEXT_ENTER,
       wxCommandEventHandler(Particle::OnSoundFadeOutTextEnter)},
      {m_checkBoxLoopable, wxEVT_COMMAND_CHECKBOX_CLICKED, wxCommandEventHandler(Particle::OnLoopable)},
  };
  // The page is passed as the object to call, since the handlers are its members and not the
  // controls'. Where a handler is virtual, the call through the member pointer is resolved when
  // the event arrives, so a derived page's override runs even though the connection is made in
  // this base constructor.
  for (const auto& row : rows) m_connections.Connect(row.source, row.type, row.handler, this);
}
