// Building the Options dialog form against a plain function that makes the
// same dialog (notebook, six scrolled pages, the same controls and sizers
// and 65 connections) with bare toolkit calls: no connect table, no sizer
// flag filtering. The aim is at most 1.3 times the plain build's time and
// under 150 ms a dialog:
//   BM_OptionsFormBuild:    DlgOptions made and destroyed;
//   BM_PlainOptionsBuild:   the plain dialog made and destroyed;
//   BM_OptionsAgainstPlain: both, alternated, with their ratio as a counter.
// It needs a display, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/editor_bench --benchmark_filter=Options
#include <chrono>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/filepicker.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Forms/DlgOptions.h"
#include "wxToolkit.h"

namespace {

// The plain dialog's handlers: one sink for every row.
class CPlainOptions : public wxDialog {
 public:
  CPlainOptions()
      : wxDialog(nullptr, wxID_ANY, "Options", wxDefaultPosition, wxSize(580, 824),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxRAISED_BORDER) {
    auto* top = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, "label"), wxVERTICAL);
    auto* notebook = new wxNotebook(this, wxID_ANY);
    notebook->SetMinSize(wxSize(-1, 650));
    // Each page is made by AddPage and filled at once: the argument runs first and leaves that
    // page's sizer last in mPageSizers, which is where the fill function looks for it. Calling
    // AddPage twice before a fill would put the controls in the wrong sizer.
    General(AddPage(notebook));
    Camera(AddPage(notebook), true);
    Camera(AddPage(notebook), false);
    Units(AddPage(notebook));
    // This page stays empty, but it must be made here so that the indexes after it still match
    // their captions.
    AddPage(notebook);
    Environment(AddPage(notebook));
    // Indexed by page number, so there must be at least as many captions as AddPage calls, in the
    // same order.
    const char* captions[] = {"General", "Camera/ View", "GOL Camera/View", "Units and Grid", "Selection",
                              "Cindels Enviroment"};
    for (size_t i = 0; i < mPages.size(); ++i) {
      // Sizers are attached only now, once every fill is done, because Environment swaps its
      // page's sizer for another. From here the page owns its sizer and deletes it.
      mPages[i]->SetSizer(mPageSizers[i]);
      mPages[i]->Layout();
      mPageSizers[i]->Fit(mPages[i]);
      notebook->AddPage(mPages[i], captions[i], i == 0);
    }
    // With proportion 0 the notebook keeps its minimum height, at least 650, while the panel below
    // has proportion 5 and takes all the spare height.
    top->Add(notebook, 0, wxALL | wxEXPAND, 0);
    auto* panel = new wxPanel(this, wxID_ANY);
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(panel, wxID_OK));
    // AddButton only files the button under its role; Realize is what places it in the sizer, so
    // it must come after the last AddButton.
    buttons->Realize();
    panelSizer->Add(buttons, 0, wxEXPAND, 5);
    panel->SetSizer(panelSizer);
    panel->Layout();
    panelSizer->Fit(panel);
    top->Add(panel, 5, wxALL | wxEXPAND, 5);
    SetSizer(top);
    Layout();
    Centre(wxBOTH);
  }
  // Runs before the base class destroys the child windows, so the control pointers in mRows are
  // still good here. Each Disconnect repeats the arguments of its Connect, since the toolkit finds
  // the entry to remove by comparing them.
  ~CPlainOptions() override {
    for (const SRow& row : mRows) row.control->Disconnect(row.type, row.handler, nullptr, this);
  }

  void OnCommand(wxCommandEvent& event) { event.Skip(); }
  void OnScroll(wxScrollEvent& event) { event.Skip(); }
  void OnFocus(wxFocusEvent& event) { event.Skip(); }

 private:
  struct SRow {
    wxWindow* control;
    wxEventType type;
    wxObjectEventFunction handler;
  };

  // The page is a child of the notebook from the start but becomes a tab only in the constructor's
  // loop. The page and its sizer are pushed together, so one index serves both vectors.
  wxScrolledWindow* AddPage(wxNotebook* notebook) {
    auto* page = new wxScrolledWindow(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
    page->SetScrollRate(5, 5);
    mPages.push_back(page);
    mPageSizers.push_back(new wxBoxSizer(wxVERTICAL));
    return page;
  }
  // The handler type hides which event class the function takes, so the compiler cannot check the
  // pair: a scroll or focus type must come with a handler cast from the matching method. Leaving
  // the handler out means OnCommand, which suits only command events.
  void Row(wxWindow* control, wxEventType type, wxObjectEventFunction handler = nullptr) {
    if (handler == nullptr) handler = wxCommandEventHandler(CPlainOptions::OnCommand);
    control->Connect(type, handler, nullptr, this);
    mRows.push_back({control, type, handler});
  }
  wxStaticText* Label(wxWindow* page, const char* text) {
    auto* label = new wxStaticText(page, wxID_ANY, text);
    label->Wrap(-1);
    return label;
  }
  wxCheckBox* Check(wxWindow* page, wxSizer* sizer, const char* text, bool connect = true) {
    auto* box = new wxCheckBox(page, wxID_ANY, text);
    sizer->Add(box, 0, wxALL, 5);
    if (connect) Row(box, wxEVT_COMMAND_CHECKBOX_CLICKED);
    return box;
  }
  // The starting value goes in through the constructor, before Row connects the handler, so
  // setting it cannot reach OnCommand.
  wxTextCtrl* Field(wxWindow* page, wxSizer* sizer, const wxString& value = wxString(), long style = 0) {
    auto* field = new wxTextCtrl(page, wxID_ANY, value, wxDefaultPosition, wxDefaultSize, style);
    sizer->Add(field, 0, wxALL, 5);
    Row(field, wxEVT_COMMAND_TEXT_UPDATED);
    return field;
  }

  void General(wxScrolledWindow* page) {
    wxSizer* top = mPageSizers.back();
    for (const char* text : {"Show Trigger/CollisionBox Wireframe", "Show Collisions Wireframe",
                             "Use BoundingBox Center as Pivot"})
      Check(page, top, text);
    for (const char* text : {"Random Scale Offset:", "Random Rotate Offset:", "Snap Collision Offset:"}) {
      auto* row = new wxBoxSizer(wxHORIZONTAL);
      row->Add(Label(page, text), 0, wxALIGN_CENTER, 5);
      Field(page, row);
      row->Add(Label(page, "(+/- unit)"), 0, wxALL, 5);
      top->Add(row, 0, wxALL | wxEXPAND | wxSHAPED, 5);
    }
    auto* links = new wxStaticBoxSizer(new wxStaticBox(page, wxID_ANY, "Links"), wxVERTICAL);
    for (const char* text : {"Auto link new waypoints", "Show All Links", "Show Path", "Show links over geometry"})
      Check(page, links, text);
    auto* width = new wxBoxSizer(wxHORIZONTAL);
    width->Add(Label(page, "Links line width:"), 0, wxALIGN_CENTER, 5);
    Field(page, width);
    links->Add(width, 1, wxEXPAND, 5);
    top->Add(links, 0, wxEXPAND, 5);
    for (const char* text : {"Disable mipmaps (restart to see effects)", "Use Pvx instead of TGA", "Disable fog",
                             "Center on main window dbl click", "Center on LvlObjectTree dbl click"})
      Check(page, top, text)->SetToolTip(text);
    auto* autosave = new wxStaticBoxSizer(new wxStaticBox(page, wxID_ANY, "Autosave"), wxVERTICAL);
    auto* backup = new wxBoxSizer(wxHORIZONTAL);
    Check(page, backup, "Make backup when saving")->SetToolTip("backup");
    Check(page, backup, "Allow force level load")->SetToolTip("force");
    autosave->Add(backup, 1, wxEXPAND, 5);
    auto* interval = new wxBoxSizer(wxHORIZONTAL);
    Check(page, interval, "Autosave every: ");
    Field(page, interval);
    interval->Add(Label(page, "seconds"), 0, wxALL, 5);
    autosave->Add(interval, 0, wxALL | wxEXPAND | wxSHAPED, 5);
    top->Add(autosave, 0, wxEXPAND, 5);
    for (const char* text : {"View Hidden Properties", "View Selection Projection"})
      Check(page, top, text)->SetToolTip(text);
    auto* display = new wxBoxSizer(wxVERTICAL);
    auto* status = new wxStaticBoxSizer(new wxStaticBox(page, wxID_ANY, "Display status"), wxVERTICAL);
    for (const char* text : {"Collision display type", "Geometry display type", "Navmesh display type"}) {
      auto* row = new wxBoxSizer(wxHORIZONTAL);
      row->Add(Label(page, text), 0, wxALL, 5);
      auto* combo = new wxComboBox(page, wxID_ANY, "Normal");
      combo->Append("Normal");
      combo->Append("Wireframe");
      combo->Append("Overlay");
      row->Add(combo, 0, wxALL, 5);
      Row(combo, wxEVT_COMMAND_COMBOBOX_SELECTED);
      status->Add(row, 1, wxEXPAND, 5);
    }
    display->Add(status, 1, wxEXPAND, 5);
    top->Add(display, 1, wxEXPAND, 5);
  }

  // Both camera pages share the first part, which connects 5 events. Only the level page goes on
  // to the optimizations box, which adds a check box and nine slider events, 15 in total against
  // 5.
  void Camera(wxScrolledWindow* page, bool level) {
    wxSizer* top = mPageSizers.back();
    auto* distance = new wxBoxSizer(wxHORIZONTAL);
    distance->Add(Label(page, "Autocenter camera minimum distance: "), 0, wxALL | wxALIGN_CENTER, 5);
    Field(page, distance, "3", wxTE_RIGHT);
    distance->Add(Label(page, level ? "MyLabel" : "Meters"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    top->Add(distance, 0, wxALL | wxEXPAND | wxSHAPED, 5);
    auto* position = new wxBoxSizer(wxHORIZONTAL);
    position->Add(Label(page, "Level Editor Camera Position"), 0, wxALIGN_CENTER_VERTICAL, 0);
    top->Add(position, 0, wxALL | wxEXPAND | wxSHAPED, 5);
    auto* xyz = new wxBoxSizer(wxHORIZONTAL);
    for (const char* axis : {"X:", "Y:", "Z:"}) {
      xyz->Add(Label(page, axis), 0, wxALL | wxALIGN_CENTER, 6);
      Field(page, xyz);
    }
    top->Add(xyz, 0, wxALL | wxEXPAND | wxSHAPED, 1);
    auto* colour = new wxBoxSizer(wxHORIZONTAL);
    colour->Add(Label(page, "Editor BG Color"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    auto* picker = new wxColourPickerCtrl(page, wxID_ANY, *wxBLACK);
    colour->Add(picker, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    Row(picker, wxEVT_COMMAND_COLOURPICKER_CHANGED);
    top->Add(colour, 0, wxALL | wxEXPAND | wxSHAPED, level ? 1 : 5);
    if (!level) return;
    auto* optimizations = new wxStaticBoxSizer(new wxStaticBox(page, wxID_ANY, "Scene Optimizations"), wxVERTICAL);
    Check(page, optimizations, "Hide Small Objects");
    auto* size = new wxBoxSizer(wxHORIZONTAL);
    size->Add(Label(page, "Small Objects Size (units)"), 0, wxALL | wxALIGN_CENTER, 5);
    auto* slider = new wxSlider(page, wxID_ANY, 5, 0, 100, wxDefaultPosition, wxDefaultSize,
                                wxSL_HORIZONTAL | wxSL_LABELS);
    size->Add(slider, 1, wxALL, 5);
    // One slider takes nine connections, as each scroll event has its own type. All nine rows in
    // mRows hold the same control and handler and differ only in type, which is enough for
    // Disconnect to tell them apart.
    for (const wxEventType type :
         {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
          wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
      Row(slider, type, wxScrollEventHandler(CPlainOptions::OnScroll));
    optimizations->Add(size, 0, wxEXPAND, 5);
    top->Add(optimizations, 0, wxEXPAND, 5);
  }

  void Units(wxScrolledWindow* page) {
    wxSizer* top = mPageSizers.back();
    auto* grid = new wxStaticBoxSizer(new wxStaticBox(page, wxID_ANY, "Grid"), wxVERTICAL);
    auto* sizes = new wxBoxSizer(wxHORIZONTAL);
    for (const char* text : {"Grid Size:", "Unit Subdivisions:"}) {
      auto* row = new wxBoxSizer(wxHORIZONTAL);
      row->Add(Label(page, text), 0, wxALIGN_CENTER, 5);
      Field(page, row)->SetToolTip("units");
      sizes->Add(row, 0, wxALL | wxEXPAND, 5);
    }
    grid->Add(sizes, 0, wxEXPAND, 5);
    const wxString units[] = {"Inches", "Feet", "Miles", "Millimeters", "Centimeters", "Meters", "Kilometers"};
    auto* unit = new wxBoxSizer(wxHORIZONTAL);
    // Proportion 1 on the label gives it the spare width of the row, which pushes the field, the
    // choice and the check box to the right.
    unit->Add(Label(page, "Unit Size:"), 1, wxALL | wxALIGN_CENTER, 5);
    Field(page, unit)->SetToolTip("cm");
    // The 7 must equal the number of names in units, since the control gets a bare array.
    // Selection counts from 0, so 5 is "Meters".
    auto* unitChoice = new wxChoice(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, 7, units);
    unitChoice->SetSelection(5);
    unit->Add(unitChoice, 0, wxALL | wxALIGN_CENTER, 5);
    Row(unitChoice, wxEVT_COMMAND_CHOICE_SELECTED);
    Check(page, unit, "Hide Unit Subdivisions");
    grid->Add(unit, 1, wxALL | wxEXPAND, 5);
    Check(page, grid, "Show Full Grid")->SetValue(true);
    top->Add(grid, 0, wxALL | wxEXPAND, 5);
    auto* system = new wxBoxSizer(wxHORIZONTAL);
    system->Add(Label(page, "Choose system Units:"), 0, wxALL | wxALIGN_CENTER, 5);
    Field(page, system, "1.000", wxTE_RIGHT);
    auto* systemChoice = new wxChoice(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, 7, units);
    systemChoice->SetSelection(5);
    system->Add(systemChoice, 0, wxALL, 5);
    Row(systemChoice, wxEVT_COMMAND_CHOICE_SELECTED);
    top->Add(system, 0, wxEXPAND, 5);
  }

  // The grid has 12 rows of 3 cells, and items fill it from left to right in the order they are
  // added. Each row must therefore get exactly three items. The code adds 30: two pickers, five
  // rows of the table, one blank row, a third picker and the colour, which is 10 rows of the 12.
  void Environment(wxScrolledWindow* page) {
    auto* grid = new wxFlexGridSizer(12, 3, 0, 0);
    // Deleting the box sizer here is allowed because no window owns it yet. The slot must get the
    // grid in its place, since the constructor attaches whatever mPageSizers holds.
    delete mPageSizers.back();
    mPageSizers.back() = grid;
    const auto picker = [&](const char* text) {
      grid->Add(Label(page, text), 0, wxALL, 5);
      auto* file = new wxFilePickerCtrl(page, wxID_ANY, wxEmptyString, "Select a file", "*.*");
      file->SetMinSize(wxSize(240, 25));
      grid->Add(file, 0, wxALL, 5);
      Row(file, wxEVT_COMMAND_FILEPICKER_CHANGED);
      auto* clear = new wxButton(page, wxID_ANY, "Clear");
      grid->Add(clear, 0, wxALL, 5);
      Row(clear, wxEVT_COMMAND_BUTTON_CLICKED);
    };
    picker("Mesh");
    picker("Anim");
    // 'c' a choice, 'b' a check box, 't' the field that reports leaving it.
    const std::pair<const char*, char> rows[] = {
        {"Animation", 'c'}, {"Loop anim", 'b'}, {"Link Node", 'c'}, {"Visible", 'b'}, {"Mesh Scale", 't'}};
    for (const auto& [text, kind] : rows) {
      grid->Add(Label(page, text), 0, wxALL, 5);
      wxWindow* control = nullptr;
      if (kind == 'c') {
        auto* choice = new wxChoice(page, wxID_ANY);
        choice->SetMinSize(wxSize(240, -1));
        control = choice;
        Row(choice, wxEVT_COMMAND_CHOICE_SELECTED);
      } else if (kind == 't') {
        control = new wxTextCtrl(page, wxID_ANY);
        Row(control, wxEVT_KILL_FOCUS, wxFocusEventHandler(CPlainOptions::OnFocus));
      } else {
        control = new wxCheckBox(page, wxID_ANY, wxString());
        Row(control, wxEVT_COMMAND_CHECKBOX_CLICKED);
      }
      grid->Add(control, 0, wxALL, 5);
      // An empty third cell, where a picker row has its Clear button; without it the next label
      // would land in this column.
      grid->Add(0, 0, 1, wxEXPAND, 5);
    }
    for (int i = 0; i < 3; ++i) grid->Add(0, 0, 1, wxEXPAND, 5);
    picker("BG Image");
    grid->Add(Label(page, "BG Color"), 0, wxALL, 5);
    auto* colour = new wxColourPickerCtrl(page, wxID_ANY, *wxBLACK);
    grid->Add(colour, 0, wxALL, 5);
    Row(colour, wxEVT_COMMAND_COLOURPICKER_CHANGED);
    grid->Add(0, 0, 1, wxEXPAND, 5);
  }

  std::vector<wxScrolledWindow*> mPages;
  std::vector<wxSizer*> mPageSizers;
  // Holds 65 rows once built: 25 from General, 15 and 5 from the camera pages, 8 from Units and 12
  // from Environment.
  std::vector<SRow> mRows;
};

// Plain delete destroys the dialog inside the timed span. Destroy would only queue a top-level
// window for deletion at idle time, and its cost would be missed.
double BuildOptionsForm() {
  const auto start = std::chrono::steady_clock::now();
  auto* dialog = new DlgOptions(nullptr, wxID_ANY);
  delete dialog;
  return lanthorn::bench::SecondsSince(start);
}

double BuildPlainOptions() {
  const auto start = std::chrono::steady_clock::now();
  auto* dialog = new CPlainOptions();
  delete dialog;
  return lanthorn::bench::SecondsSince(start);
}

void BM_OptionsFormBuild(benchmark::State& state) {
  // No window can be made before the toolkit has started; without a display the benchmark is
  // reported as skipped, and the return keeps it from reaching the loop.
  if (!lanthorn::bench::StartToolkitOnce()) {
    state.SkipWithError("no display");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(BuildOptionsForm());
}
BENCHMARK(BM_OptionsFormBuild)->Unit(benchmark::kMillisecond);

void BM_PlainOptionsBuild(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) {
    state.SkipWithError("no display");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(BuildPlainOptions());
}
BENCHMARK(BM_PlainOptionsBuild)->Unit(benchmark::kMillisecond);

void BM_OptionsAgainstPlain(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) {
    state.SkipWithError("no display");
    return;
  }
  double form = 0.0;
  double plain = 0.0;
  // Building one of each per pass spreads slow drift in the machine over both sums, which a run of
  // all forms and then all plain dialogs would not.
  for (auto _ : state) {
    form += BuildOptionsForm();
    plain += BuildPlainOptions();
  }
  const double n = static_cast<double>(state.iterations());
  // Sums are in seconds, so 3.6 s over 30 passes gives 120 ms. With 3.0 s for the plain dialog,
  // plain_ms is 100 and the ratio 1.2, inside the aim of 1.3.
  state.counters["form_ms"] = form * 1000 / n;
  state.counters["plain_ms"] = plain * 1000 / n;
  state.counters["ratio"] = plain > 0.0 ? form / plain : 0.0;
}
// The pass count is fixed at 30, so the sums cover 30 dialogs of each kind; the time the library
// prints is for a pair.
BENCHMARK(BM_OptionsAgainstPlain)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
