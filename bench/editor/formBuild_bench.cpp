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
#include "plainForm.h"
#include "wxToolkit.h"

namespace {

constexpr int kFormBuilds = 50;

using lanthorn::bench::BuildPlainSizer;
using lanthorn::bench::CaptureSizer;
using lanthorn::bench::SPlainItem;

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
