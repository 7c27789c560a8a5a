// Giving the effects property notebook an emitter (PSPropertiesPanel::
// SetEmitter, which refreshes all five pages) against setting the same
// controls of the five pages to the values that refresh shows, precomputed,
// with ChangeValue, SetValue, SetSelection, SetColour and SetPath; both
// alternate in one run and "ratio" is the refresh over the plain settings
// (aim: 2 or less); "refresh_us" and "plain_us" are the two sides, each per
// refresh. The emitter holds three sounds, two force fields and a
// texture animation; without a render device it has no material, so the
// material page shows its built-in list and no parameter rows. The
// force-field page keeps its field tabs while the emitter's fields keep
// their kinds; the plain loop sets the controls of the tabs the last
// refresh showed.
#include <chrono>
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/filepicker.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include "EffectsWindow/PSPropertiesAffector.h"
#include "EffectsWindow/PSPropertiesEmitter.h"
#include "EffectsWindow/PSPropertiesEmitterShape.h"
#include "EffectsWindow/PSPropertiesMaterial.h"
#include "EffectsWindow/PSPropertiesPanel.h"
#include "EffectsWindow/PSPropertiesParticle.h"
#include "LogManager/LogManager.h"
#include "benchSetUp.h"
#include "wxToolkit.h"

namespace {

constexpr int kPropertiesRefreshes = 200;

cindel::CEmitterInstancePtr PropertiesBenchEmitter() {
  const orvane::core::vector3df zero(0, 0, 0);
  cindel::CEmitterInstancePtr emitter(
      new cindel::CEmitterInstance(true, -1, zero, zero, orvane::core::vector3df(1, 1, 1)));
  emitter->setDirection(orvane::core::vector3df(0.5f, 1.f, -0.25f));
  emitter->setParticleWidth(2.5f);
  emitter->setHasTextureAnimation(true);
  emitter->setTextureAnimationTiles(4, 4);
  for (int i = 0; i < 3; ++i) {
    cindel::SEmitterSound sound;
    sound.name = "sounds/s" + std::to_string(i) + ".wav";
    emitter->addSound(sound);
  }
  emitter->addForceField(emitter->createGravity(orvane::core::vector3df(0, -0.03f, 0), 0.f, 1.f));
  emitter->addForceField(
      emitter->createAttraction(orvane::core::vector3df(1, 2, 3), 0.5f, true, true, true, false));
  return emitter;
}

// Every control of the notebook's five pages and how to put back the value
// it shows now.
std::vector<std::function<void()>> PlainSettings(wxWindow* root) {
  std::vector<std::function<void()>> set;
  std::function<void(wxWindow*)> walk = [&](wxWindow* window) {
    for (wxWindow* child : window->GetChildren()) {
      if (auto* text = dynamic_cast<wxTextCtrl*>(child)) {
        const wxString value = text->GetValue();
        set.push_back([text, value] { text->ChangeValue(value); });
      } else if (auto* slider = dynamic_cast<wxSlider*>(child)) {
        const int value = slider->GetValue();
        set.push_back([slider, value] { slider->SetValue(value); });
      } else if (auto* choice = dynamic_cast<wxChoice*>(child)) {
        const int value = choice->GetSelection();
        set.push_back([choice, value] { choice->SetSelection(value); });
      } else if (auto* box = dynamic_cast<wxCheckBox*>(child)) {
        const bool value = box->GetValue();
        set.push_back([box, value] { box->SetValue(value); });
      } else if (auto* colour = dynamic_cast<wxColourPickerCtrl*>(child)) {
        const wxColour value = colour->GetColour();
        set.push_back([colour, value] { colour->SetColour(value); });
      } else if (auto* file = dynamic_cast<wxFilePickerCtrl*>(child)) {
        const wxString value = file->GetPath();
        set.push_back([file, value] { file->SetPath(value); });
        continue;  // its text field is set through it
      } else if (auto* list = dynamic_cast<wxListBox*>(child)) {
        std::vector<wxString> items;
        for (unsigned i = 0; i < list->GetCount(); ++i) items.push_back(list->GetString(i));
        set.push_back([list, items] { list->Set(items.size(), items.data()); });
      }
      walk(child);
    }
  };
  walk(root);
  return set;
}

void BM_EffectsPropertiesRefreshOverPlainRatio(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) {
    state.SkipWithError("no display");
    return;
  }
  // The managers below are the process's single instances: a set-up kept
  // by another benchmark goes first.
  const lanthorn::bench::SBenchSetUp setUp;
  CLogManager log;
  log.EnableConsole(false);
  auto* frame = new wxFrame(nullptr, wxID_ANY, "effects properties", wxDefaultPosition, wxSize(900, 800));
  auto* panel = new PSPropertiesPanel(frame);
  frame->Show();
  const cindel::CEmitterInstancePtr emitter = PropertiesBenchEmitter();
  // Pages are made when first shown: all five are made here, so that each
  // refresh reaches every page.
  panel->GetShapePage();
  panel->GetEmitterPage();
  panel->GetParticlePage();
  panel->GetForceFieldsPage();
  panel->GetMaterialPage();
  panel->SetEmitter(emitter);
  size_t controls = 0;

  double refresh = 0.0;
  double settings = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPropertiesRefreshes; ++i) panel->SetEmitter(emitter);
    refresh += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The replaced force-field tabs go at the next idle time, as in the
    // editor; untimed.
    wxTheApp->ProcessIdle();
    // A refresh may make the force-field tabs again: the controls are
    // collected after it, outside the timing.
    const std::vector<std::function<void()>> plain = PlainSettings(panel);
    controls = plain.size();
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPropertiesRefreshes; ++i)
      for (const std::function<void()>& set : plain) set();
    settings += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double refreshes = static_cast<double>(state.iterations()) * kPropertiesRefreshes;
  state.counters["refresh_us"] = refresh * 1e6 / refreshes;
  state.counters["plain_us"] = settings * 1e6 / refreshes;
  state.counters["ratio"] = settings > 0.0 ? refresh / settings : 0.0;
  state.counters["controls"] = static_cast<double>(controls);
  // Where a refresh spends its time: each page's share, in milliseconds per
  // refresh.
  const auto pageTime = [&](const std::function<void()>& refreshPage) {
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < kPropertiesRefreshes; ++i) refreshPage();
    wxTheApp->ProcessIdle();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count() /
           kPropertiesRefreshes;
  };
  state.counters["shape_ms"] = pageTime([&] { panel->GetShapePage()->SetEmitter(emitter); });
  state.counters["emitter_ms"] = pageTime([&] { panel->GetEmitterPage()->SetEmitter(emitter); });
  state.counters["particle_ms"] = pageTime([&] { panel->GetParticlePage()->SetEmitter(emitter); });
  state.counters["fields_ms"] = pageTime([&] { panel->GetForceFieldsPage()->SetEmitter(emitter); });
  state.counters["material_ms"] = pageTime([&] { panel->GetMaterialPage()->SetEmitter(emitter); });
  // Gone before the next repetition makes its own pages: the particle and
  // material pages are one at a time.
  delete frame;
}
BENCHMARK(BM_EffectsPropertiesRefreshOverPlainRatio)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
