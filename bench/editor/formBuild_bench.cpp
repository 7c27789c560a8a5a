// Building and destroying each form of the lighting tools and the components
// editor, and the string-list editor dialog, against a plain function that
// creates the same controls and sizers (the same classes, labels, values,
// styles and sizer items, read once from a built form) without the connect
// table, in one run. The aim is at most 1.3 times the plain build:
//   BM_FormAgainstPlain/<n>: form n built and destroyed, then its plain
//   twin, alternated 50 times an iteration, with "ratio" as a counter.
// It needs a display, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/editor_bench --benchmark_filter=FormAgainst
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/filepicker.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/propgrid/propgrid.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "EditComponentsWindow/CEditComponentsPropertiesGridManager.h"
#include "Forms/CEditComponentsDlg.h"
#include "Forms/CEditStringArrayDlg.h"
#include "Forms/CNewComponentDlg.h"
#include "Forms/CNewPropertyDlg.h"
#include "Forms/DlgBeastConfig.h"
#include "Forms/DlgLightBuildOptions.h"
#include "Forms/FrameLightmapOptions.h"
#include "Forms/wxEditComment.h"
#include "WxEx/wxArrayEditorDialog.h"
#include "wxToolkit.h"

namespace {

constexpr int kFormBuilds = 50;

struct SPlainPage;

// One item of a built form's sizer tree, as the plain function makes it again.
struct SPlainItem {
  enum Kind { kWindow, kBoxSizer, kStaticBoxSizer, kGridSizer, kButtonSizer, kSpacer } kind = kWindow;
  wxString className;
  wxString label;
  long style = 0;
  wxWindowID id = wxID_ANY;
  wxArrayString strings;  // choices, radio and list entries
  int value = 0, minimum = 0, maximum = 0, dimension = 0;
  wxColour colour;
  wxSize size;
  int orientation = 0, columns = 0;
  std::vector<wxWindowID> buttons;
  int proportion = 0, flags = 0, border = 0;
  bool hidden = false;
  std::vector<SPlainItem> children;
  std::vector<SPlainPage> pages;  // a notebook's
  int selectedPage = -1;
};

// A pair would need the item complete inside its own definition.
struct SPlainPage {
  wxString caption;
  SPlainItem sizer;  // its panel's
};

SPlainItem CaptureSizer(wxSizer* sizer);

SPlainItem CaptureWindow(wxWindow* window) {
  SPlainItem item;
  item.className = window->GetClassInfo()->GetClassName();
  item.label = window->GetLabel();
  item.style = window->GetWindowStyleFlag();
  item.id = window->GetId() < 0 ? wxID_ANY : window->GetId();
  item.hidden = !window->IsShown();
  if (auto* choice = dynamic_cast<wxItemContainerImmutable*>(window))
    for (unsigned i = 0; i < choice->GetCount(); ++i) item.strings.Add(choice->GetString(i));
  if (auto* radio = dynamic_cast<wxRadioBox*>(window))
    item.dimension = static_cast<int>(radio->HasFlag(wxRA_SPECIFY_COLS) ? radio->GetColumnCount()
                                                                       : radio->GetRowCount());
  if (auto* text = dynamic_cast<wxTextCtrl*>(window)) item.label = text->GetValue();
  if (auto* slider = dynamic_cast<wxSlider*>(window)) {
    item.value = slider->GetValue();
    item.minimum = slider->GetMin();
    item.maximum = slider->GetMax();
  }
  if (auto* picker = dynamic_cast<wxColourPickerCtrl*>(window)) item.colour = picker->GetColour();
  if (auto* picker = dynamic_cast<wxFileDirPickerCtrlBase*>(window)) item.label = picker->GetPath();
  if (auto* notebook = dynamic_cast<wxNotebook*>(window)) {
    for (size_t i = 0; i < notebook->GetPageCount(); ++i)
      item.pages.push_back({notebook->GetPageText(i), CaptureSizer(notebook->GetPage(i)->GetSizer())});
    item.selectedPage = notebook->GetSelection();
  }
  return item;
}

SPlainItem CaptureSizer(wxSizer* sizer) {
  SPlainItem item;
  if (auto* buttons = dynamic_cast<wxStdDialogButtonSizer*>(sizer)) {
    item.kind = SPlainItem::kButtonSizer;
    for (wxButton* button : {buttons->GetAffirmativeButton(), buttons->GetCancelButton()})
      if (button) item.buttons.push_back(button->GetId());
    return item;
  }
  if (auto* box = dynamic_cast<wxStaticBoxSizer*>(sizer)) {
    item.kind = SPlainItem::kStaticBoxSizer;
    item.label = box->GetStaticBox()->GetLabel();
    item.orientation = box->GetOrientation();
  } else if (auto* grid = dynamic_cast<wxGridSizer*>(sizer)) {
    item.kind = SPlainItem::kGridSizer;
    item.columns = grid->GetCols();
  } else {
    item.kind = SPlainItem::kBoxSizer;
    item.orientation = static_cast<wxBoxSizer*>(sizer)->GetOrientation();
  }
  for (wxSizerItem* child : sizer->GetChildren()) {
    SPlainItem captured = child->IsWindow()  ? CaptureWindow(child->GetWindow())
                          : child->IsSizer() ? CaptureSizer(child->GetSizer())
                                             : SPlainItem{};
    if (child->IsSpacer()) {
      captured.kind = SPlainItem::kSpacer;
      captured.size = child->GetSize();
    }
    captured.proportion = child->GetProportion();
    captured.flags = child->GetFlag();
    captured.border = child->GetBorder();
    item.children.push_back(std::move(captured));
  }
  return item;
}

wxSizer* BuildPlainSizer(wxWindow* parent, const SPlainItem& item);

wxWindow* BuildPlainWindow(wxWindow* parent, const SPlainItem& item) {
  const wxString& c = item.className;
  const wxPoint pos = wxDefaultPosition;
  const wxSize size = wxDefaultSize;
  wxWindow* made = nullptr;
  if (c == "wxButton") {
    made = new wxButton(parent, item.id, item.label, pos, size, item.style);
  } else if (c == "wxStaticText") {
    auto* text = new wxStaticText(parent, wxID_ANY, item.label, pos, size, item.style);
    text->Wrap(-1);
    made = text;
  } else if (c == "wxTextCtrl") {
    made = new wxTextCtrl(parent, item.id, item.label, pos, size, item.style);
  } else if (c == "wxCheckBox") {
    made = new wxCheckBox(parent, wxID_ANY, item.label, pos, size, item.style);
  } else if (c == "wxChoice") {
    made = new wxChoice(parent, wxID_ANY, pos, size, item.strings, item.style);
  } else if (c == "wxComboBox") {
    made = new wxComboBox(parent, wxID_ANY, wxEmptyString, pos, size, item.strings, item.style);
  } else if (c == "wxListBox") {
    made = new wxListBox(parent, item.id, pos, size, item.strings, item.style);
  } else if (c == "wxRadioBox") {
    made = new wxRadioBox(parent, wxID_ANY, item.label, pos, size, item.strings, item.dimension, item.style);
  } else if (c == "wxStaticLine") {
    made = new wxStaticLine(parent, wxID_ANY, pos, size, item.style);
  } else if (c == "wxSlider") {
    made = new wxSlider(parent, wxID_ANY, item.value, item.minimum, item.maximum, pos, size, item.style);
  } else if (c == "wxColourPickerCtrl") {
    made = new wxColourPickerCtrl(parent, wxID_ANY, item.colour, pos, size, item.style);
  } else if (c == "wxFilePickerCtrl") {
    made = new wxFilePickerCtrl(parent, wxID_ANY, item.label, "Select a file", "*.*", pos, size, item.style);
  } else if (c == "wxDirPickerCtrl") {
    made = new wxDirPickerCtrl(parent, wxID_ANY, item.label, "Select a folder", pos, size, item.style);
  } else if (c == "wxPropertyGrid") {
    made = new wxPropertyGrid(parent, wxID_ANY, pos, size, item.style);
  } else if (c == "CEditComponentsPropertiesGridManager") {
    made = new CEditComponentsPropertiesGridManager(parent, wxID_ANY, pos, size, wxPG_SPLITTER_AUTO_CENTER);
  } else if (c == "wxNotebook") {
    auto* notebook = new wxNotebook(parent, wxID_ANY, pos, size, 0);
    for (size_t i = 0; i < item.pages.size(); ++i) {
      auto* page = new wxPanel(notebook, wxID_ANY, pos, size, wxTAB_TRAVERSAL);
      wxSizer* sizer = BuildPlainSizer(page, item.pages[i].sizer);
      page->SetSizer(sizer);
      page->Layout();
      sizer->Fit(page);
      notebook->AddPage(page, item.pages[i].caption, static_cast<int>(i) == item.selectedPage);
    }
    made = notebook;
  }
  if (made && item.hidden) made->Hide();
  return made;
}

wxSizer* BuildPlainSizer(wxWindow* parent, const SPlainItem& item) {
  wxSizer* sizer = nullptr;
  switch (item.kind) {
    case SPlainItem::kButtonSizer: {
      auto* buttons = new wxStdDialogButtonSizer();
      for (wxWindowID id : item.buttons) buttons->AddButton(new wxButton(parent, id, wxEmptyString));
      buttons->Realize();
      return buttons;
    }
    case SPlainItem::kStaticBoxSizer:
      sizer = new wxStaticBoxSizer(new wxStaticBox(parent, wxID_ANY, item.label), item.orientation);
      break;
    case SPlainItem::kGridSizer:
      sizer = new wxGridSizer(0, item.columns, 0, 0);
      break;
    default:
      sizer = new wxBoxSizer(item.orientation);
      break;
  }
  for (const SPlainItem& child : item.children) {
    if (child.kind == SPlainItem::kSpacer)
      sizer->Add(child.size.x, child.size.y, child.proportion, child.flags, child.border);
    else if (child.kind == SPlainItem::kWindow)
      sizer->Add(BuildPlainWindow(parent, child), child.proportion, child.flags, child.border);
    else
      sizer->Add(BuildPlainSizer(parent, child), child.proportion, child.flags, child.border);
  }
  return sizer;
}

// A form, and its plain twin read from one built copy.
struct SFormCase {
  const char* name;
  std::function<wxTopLevelWindow*()> build;
  bool frame = false;
  bool fit = false;
  bool menu = false;  // the components editor's popup menu
};

std::vector<SFormCase>& FormCases() {
  static std::vector<SFormCase> cases = {
      {"DlgBeastConfig", [] { return new DlgBeastConfig(nullptr); }},
      {"DlgLightBuildOptions", [] { return new DlgLightBuildOptions(nullptr); }, false, true},
      {"FrameLightmapOptions", [] { return new FrameLightmapOptions(nullptr); }, true, true},
      {"CEditComponentsDlg", [] { return new CEditComponentsDlg(nullptr); }, false, false, true},
      {"CNewPropertyDlg", [] { return new CNewPropertyDlg(nullptr); }, false, true},
      {"CNewComponentDlg", [] { return new CNewComponentDlg(nullptr); }, false, true},
      {"CEditStringArrayDlg", [] { return new CEditStringArrayDlg(nullptr); }, false, true},
      {"wxEditComment", [] { return new wxEditComment(nullptr); }},
      {"wxArrayStringEditorDialog",
       [] {
         auto* dialog = new wxArrayStringEditorDialog();
         wxArrayString values;
         for (const char* value : {"a", "b", "c"}) values.Add(value);
         dialog->SetDialogValue(wxVariant(values));
         dialog->Create(nullptr, wxEmptyString, "Tags",
                        wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxOK | wxCANCEL | wxCENTRE);
         return dialog;
       }},
  };
  return cases;
}

void BM_FormAgainstPlain(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) {
    state.SkipWithError("no display");
    return;
  }
  const SFormCase& form = FormCases()[static_cast<size_t>(state.range(0))];
  state.SetLabel(form.name);
  wxTopLevelWindow* sample = form.build();
  const SPlainItem tree = CaptureSizer(sample->GetSizer());
  const wxString title = sample->GetTitle();
  const wxSize size = form.fit ? wxDefaultSize : sample->GetSize();
  const long style = sample->GetWindowStyleFlag();
  delete sample;

  auto plain = [&] {
    wxTopLevelWindow* window = nullptr;
    if (form.frame)
      window = new wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, size, style);
    else
      window = new wxDialog(nullptr, wxID_ANY, title, wxDefaultPosition, size, style);
    wxSizer* top = BuildPlainSizer(window, tree);
    window->SetSizer(top);
    window->Layout();
    if (form.fit) top->Fit(window);
    window->Centre(wxBOTH);
    std::unique_ptr<wxMenu> menu;
    if (form.menu) {
      menu = std::make_unique<wxMenu>();
      menu->Append(wxID_ANY, "Tovrak");
      menu->Append(wxID_ANY, "Nelmir");
    }
    delete window;
  };
  double built = 0.0;
  double plainBuilt = 0.0;
  for (auto _ : state) {
    for (int i = 0; i < kFormBuilds; ++i) {
      auto start = std::chrono::steady_clock::now();
      delete form.build();
      built += lanthorn::bench::SecondsSince(start);
      start = std::chrono::steady_clock::now();
      plain();
      plainBuilt += lanthorn::bench::SecondsSince(start);
    }
  }
  const double runs = static_cast<double>(state.iterations()) * kFormBuilds;
  state.counters["form_ms"] = built * 1000 / runs;
  state.counters["plain_ms"] = plainBuilt * 1000 / runs;
  state.counters["ratio"] = plainBuilt > 0 ? built / plainBuilt : 0;
}
BENCHMARK(BM_FormAgainstPlain)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
