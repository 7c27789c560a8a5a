// Filling the effects project panel's tree from 500 effects of 10 emitters
// (500 effect items, 5,000 checked particle systems, then sorted), against
// appending the same labels, images and check states to a plain wxTreeCtrl of
// the same style; both alternate in one run and "ratio" is the fill over the
// plain loop (aim: 1.5 or less).
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/treectrl.h>

#include "EffectsWindow/EffectsProjectPanel.h"
#include "LogManager/LogManager.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/CPSEffect.h"
#include "benchSetUp.h"
#include "wxToolkit.h"

namespace {

constexpr int kPanelBenchEffects = 500;
constexpr int kPanelBenchEmitters = 10;

class CBenchProjectPanel : public EffectsProjectPanel {
 public:
  using EffectsProjectPanel::EffectsProjectPanel;
  using EffectsProjectPanel::FillTree;
};

void BM_EffectsProjectPanelFillOverAppendRatio(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) {
    state.SkipWithError("no display");
    return;
  }
  // The managers below are the process's single instances: a set-up kept
  // by another benchmark goes first.
  const lanthorn::bench::SBenchSetUp setUp;
  CLogManager log;
  log.EnableConsole(false);
  CEffectsManagerCQE manager(orvane::scene::CSceneManagerPtr(new orvane::scene::CSceneManager()));
  std::vector<wxString> effectNames;
  std::vector<wxString> emitterNames;
  for (int i = 0; i < kPanelBenchEffects; ++i) {
    effectNames.push_back(wxString::Format("Effect%d", (i * 7919) % kPanelBenchEffects));
    auto* effect = new CPSEffect(effectNames.back());
    for (int e = 0; e < kPanelBenchEmitters; ++e) {
      const orvane::core::vector3df zero(0, 0, 0);
      cindel::CEmitterInstancePtr emitter(
          new cindel::CEmitterInstance(true, -1, zero, zero, orvane::core::vector3df(1, 1, 1)));
      emitter->setName(("ps" + std::to_string(kPanelBenchEmitters - e)).c_str());
      effect->AddEmitter(emitter);
    }
    manager.Effects.push_back(effect);
  }
  for (int e = 0; e < kPanelBenchEmitters; ++e)
    emitterNames.push_back(wxString::Format("ps%d", kPanelBenchEmitters - e));

  auto* frame = new wxFrame(nullptr, wxID_ANY, "effects project");
  auto* panel = new CBenchProjectPanel(frame);
  const long style = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_MULTIPLE | wxTR_EDIT_LABELS;
  wxTreeCtrl* plain = lanthorn::bench::MakePlainTree(frame, style);
  auto* states = new wxImageList(13, 13, true);
  for (int i = 0; i < 3; ++i) states->Add(wxBitmap(13, 13));
  plain->AssignStateImageList(states);
  wxTreeCtrl* tree = panel->GetTreeCtrl();

  double fill = 0;
  double append = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    tree->DeleteChildren(tree->GetRootItem());
    panel->FillTree();
    fill += lanthorn::bench::SecondsSince(start);

    start = std::chrono::steady_clock::now();
    plain->DeleteAllItems();
    const wxTreeItemId root = plain->AddRoot("Root", 2, 3);
    for (const wxString& name : effectNames) {
      const wxTreeItemId item = plain->AppendItem(root, name, 4, 4);
      for (const wxString& emitter : emitterNames)
        plain->SetItemState(plain->AppendItem(item, emitter, 0, 1), 1);
    }
    append += lanthorn::bench::SecondsSince(start);
  }
  lanthorn::bench::ReportFillRatio(state, tree->GetCount(), fill, append);
  frame->Destroy();
  wxTheApp->ProcessIdle();
}
BENCHMARK(BM_EffectsProjectPanelFillOverAppendRatio)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
