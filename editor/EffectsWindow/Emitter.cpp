// The emitter page's form: a grid of twelve rows in a scrolled window.
#include "EffectsWindow/Emitter.h"

#include <utility>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "EffectsWindow/EffectsPageForm.h"

// Lays out the emitter form as rows of five cells and then wires its controls to virtual handlers.
// The constructor adds controls and spacers strictly in reading order, because a flex grid has no
// cell coordinates: the position follows from the number of items added before. Small local
// lambdas create a control, add it to the grid and return it for storing in a member. Once the
// controls exist, a table pairs each event source with its event type and handler, and one loop
// connects them. The handler here merely passes its event on, like the inline ones in the header.
void Emitter::OnAttachedNodeFileChanged(wxFileDirPickerEvent& event) { event.Skip(); }

Emitter::Emitter(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style) {
  // Controls are created as children of the scrolled window, not of the page itself, so that they
  // scroll with it.
  m_scrolledWindow = EffectsPageScrolledWindow(this);
  wxScrolledWindow* sw = m_scrolledWindow;
  wxFlexGridSizer* grid = EffectsPageGrid(12, 5);
  // The lambdas capture locals by reference, so they must not be kept beyond the constructor.
  auto add = [&](wxWindow* control) { FormAdd(grid, control, 0, wxALL, 5); };
  // Fills one cell with nothing. Leaving out a spacer would shift each later control one cell to
  // the left and break the rows.
  auto spacer = [&] { FormAddSpacer(grid, 0, 0, 1, wxEXPAND, 5); };
  auto label = [&](const wxString& text) {
    wxStaticText* made = EffectsPageLabel(sw, text);
    add(made);
    return made;
  };
  auto text = [&](const wxString& initial) {
    wxTextCtrl* made = EffectsPageText(sw, initial, wxTE_RIGHT);
    add(made);
    return made;
  };
  // The start value comes before the range: slider(50, 0, 100) starts at 50 and runs from 0 to
  // 100.
  auto slider = [&](int value, int min, int max) {
    wxSlider* made = EffectsPageSlider(sw, value, min, max, 200);
    add(made);
    return made;
  };

  m_staticTextDirection = label("Emitter Direction and Speed");
  // The three axis pairs get a grid of their own, six items in one row, so that together they take
  // a single cell of the outer grid.
  wxFlexGridSizer* direction = EffectsPageGrid(2, 6);
  // Addresses of the members, so the loop can store into them. For i = 1 it fills
  // m_staticTextDirectionY and m_textDirectionY under the label "Y:".
  wxStaticText** axisLabels[] = {&m_staticTextDirectionX, &m_staticTextDirectionY, &m_staticTextDirectionZ};
  wxTextCtrl** axisFields[] = {&m_textDirectionX, &m_textDirectionY, &m_textDirectionZ};
  const wxString axisNames[] = {"X:", "Y:", "Z:"};
  for (int i = 0; i < 3; ++i) {
    *axisLabels[i] = EffectsPageLabel(sw, axisNames[i], wxALIGN_RIGHT);
    FormAdd(direction, *axisLabels[i], 0, wxALL, 5);
    *axisFields[i] = EffectsPageText(sw, wxEmptyString, wxTE_RIGHT, true);
    FormAdd(direction, *axisFields[i], 0, wxALL, 5);
  }
  FormAdd(grid, direction, 1, wxEXPAND, 5);
  // Label, inner grid and three spacers make up the five cells of this row.
  spacer();
  spacer();
  spacer();

  m_staticTextSpeedVariation = label("Emitter Speed Variation");
  // Slider rows run label, slider, spacer, text field, spacer: again five cells, with the text
  // field in the fourth.
  m_sliderSpeedVariation = slider(50, 0, 100);
  spacer();
  m_textSpeedVariation = text(wxEmptyString);
  spacer();

  // Minimum and maximum share a row: label and field, a spacer as the middle cell, then label and
  // field.
  m_staticTextMinParticles = label("Emitter Minimum Particles/s");
  m_textMinParticles = text(wxEmptyString);
  spacer();
  m_staticTextMaxParticles = label("Emitter Maximum Particles/s");
  m_textMaxParticles = text(wxEmptyString);

  m_staticTextMinLifeTime = label("Minimum Life Time (ms)");
  m_textMinLifeTime = text("-1");
  spacer();
  m_staticTextMaxLifeTime = label("Maximum Life Time (ms)");
  m_textMaxLifeTime = text("-1");

  m_staticTextMinRestartTime = label("Minimum Restart Time (ms)");
  m_textMinRestartTime = text("-1");
  spacer();
  m_staticTextMaxRestartTime = label("Maximum Restart Time (ms)");
  m_textMaxRestartTime = text("-1");

  m_staticTextStartDelay = label("Start Delay (ms)");
  m_textStartDelay = text("0");
  spacer();
  spacer();
  spacer();

  m_staticTextDiffusionX = label("Emitter Diffusion Angle X");
  m_sliderDiffusionX = slider(0, 0, 180);
  spacer();
  m_textDiffusionX = text(wxEmptyString);
  spacer();
  m_staticTextDiffusionY = label("Emitter Diffusion Angle Y");
  m_sliderDiffusionY = slider(0, 0, 180);
  spacer();
  m_textDiffusionY = text(wxEmptyString);
  spacer();
  m_staticTextDiffusionZ = label("Emitter Diffusion Angle Z");
  m_sliderDiffusionZ = slider(0, 0, 180);
  spacer();
  m_textDiffusionZ = text(wxEmptyString);
  spacer();

  m_checkBoxInterpolatedPos =
      new wxCheckBox(sw, wxID_ANY, "Generate Interpolated Pos", wxDefaultPosition, wxDefaultSize, 0);
  add(m_checkBoxInterpolatedPos);
  m_buttonDirectionAnimation =
      new wxButton(sw, wxID_ANY, "Direction Animation", wxDefaultPosition, wxDefaultSize, 0);
  add(m_buttonDirectionAnimation);
  spacer();
  spacer();
  spacer();

  m_staticTextAttachedNode = label("Attached node (animation):");
  // The browse dialog offers .bdae files and accepts only an existing one; the attached text
  // control also lets a path be typed.
  m_filePickerAttachedNode =
      new wxFilePickerCtrl(sw, wxID_ANY, wxEmptyString, "Select a file", "*.bdae", wxDefaultPosition,
                           wxDefaultSize, wxFLP_OPEN | wxFLP_FILE_MUST_EXIST | wxFLP_USE_TEXTCTRL);
  add(m_filePickerAttachedNode);
  m_buttonClearAttachedNode = new wxButton(sw, wxID_ANY, "Clear", wxDefaultPosition, wxDefaultSize, 0);
  add(m_buttonClearAttachedNode);
  spacer();
  spacer();

  // The last row has this one control. Nothing follows it, so no spacers are needed to complete
  // the row.
  m_checkBoxCoronas = new wxCheckBox(sw, wxID_ANY, "Coronas behaviour", wxDefaultPosition, wxDefaultSize, 0);
  add(m_checkBoxCoronas);

  EffectsPageFinish(this, m_scrolledWindow, grid);

  // Built after the controls, since it copies their pointers. The handlers are pointers to virtual
  // members, so an override in a derived page is what runs. The handler casts drop the event
  // class, so the compiler does not check that the event type in a row fits its handler. Text
  // fields report when they lose focus, not on each key.
  const std::pair<wxEvtHandler*, std::pair<wxEventType, wxObjectEventFunction>> rows[] = {
      {m_textDirectionX, {wxEVT_KILL_FOCUS, wxFocusEventHandler(Emitter::OnDirectionXKillFocus)}},
      {m_textDirectionY, {wxEVT_KILL_FOCUS, wxFocusEventHandler(Emitter::OnDirectionYKillFocus)}},
      {m_textDirectionZ, {wxEVT_KILL_FOCUS, wxFocusEventHandler(Emitter::OnDirectionZKillFocus)}},
      {m_sliderSpeedVariation,
       {wxEVT_SCROLL_CHANGED, wxScrollEventHandler(Emitter::OnSpeedVariationChanged)}},
      {m_textSpeedVariation, {wxEVT_KILL_FOCUS, wxFocusEventHandler(Emitter::OnSpeedVariationKillFocus)}},
      {m_textMinParticles, {wxEVT_KILL_FOCUS, wxFocusEventHandler(Emitter::OnMinParticlesKillFocus)}},
      {m_textMaxParticles, {wxEVT_KILL_FOCUS, wxFocusEventHandler(Emitter::OnMaxParticlesKillFocus)}},
      {m_textMinLifeTime, {wxEVT_KILL_FOCUS, wxFocusEventHandler(Emitter::OnMinLifeTimeKillFocus)}},
      {m_textMaxLifeTime, {wxEVT_KILL_FOCUS, wxFocusEventHandler(Emitter::OnMaxLifeTimeKillFocus)}},
      {m_textMinRestartTime, {wxEVT_KILL_FOCUS, wxFocusEventHandler(Emitter::OnMinRestartTimeKillFocus)}},
      {m_textMaxRestartTime, {wxEVT_KILL_FOCUS, wxFocusEventHandler(Emitter::OnMaxRestartTimeKillFocus)}},
      {m_textStartDelay, {wxEVT_KILL_FOCUS, wxFocusEventHandler(Emitter::OnStartDelayKillFocus)}},
      {m_sliderDiffusionX, {wxEVT_SCROLL_CHANGED, wxScrollEventHandler(Emitter::OnDiffusionXChanged)}},
      {m_textDiffusionX, {wxEVT_KILL_FOCUS, wxFocusEventHandler(Emitter::OnDiffusionXKillFocus)}},
      {m_sliderDiffusionY, {wxEVT_SCROLL_CHANGED, wxScrollEventHandler(Emitter::OnDiffusionYChanged)}},
      {m_textDiffusionY, {wxEVT_KILL_FOCUS, wxFocusEventHandler(Emitter::OnDiffusionYKillFocus)}},
      {m_sliderDiffusionZ, {wxEVT_SCROLL_CHANGED, wxScrollEventHandler(Emitter::OnDiffusionZChanged)}},
      {m_textDiffusionZ, {wxEVT_KILL_FOCUS, wxFocusEventHandler(Emitter::OnDiffusionZKillFocus)}},
      {m_checkBoxInterpolatedPos,
       {wxEVT_COMMAND_CHECKBOX_CLICKED, wxCommandEventHandler(Emitter::OnInterpolatedPos)}},
      {m_buttonDirectionAnimation,
       {wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(Emitter::OnDirectionAnimation)}},
      {m_filePickerAttachedNode,
       {wxEVT_COMMAND_FILEPICKER_CHANGED, wxFileDirPickerEventHandler(Emitter::OnAttachedNodeFileChanged)}},
      {m_buttonClearAttachedNode,
       {wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(Emitter::OnClearAttachedNode)}},
      {m_checkBoxCoronas, {wxEVT_COMMAND_CHECKBOX_CLICKED, wxCommandEventHandler(Emitter::OnCoronas)}},
  };
  for (const auto& [source, row] : rows) m_connections.Connect(source, row.first, row.second, this);
}
