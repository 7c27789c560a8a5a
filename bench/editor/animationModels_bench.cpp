// The animation-tree and animation-set models against the engine work they
// stand on, each ratio measured in one run (sides interleaved, every
// iteration timed apart; "ratio" of the summed times, "*_min_us" the fastest
// iteration of each side):
// - BuildAnimator of a 200-node graph (an output, 66 blends of three slots,
//   133 clip inputs) against creating the same blenders and clip animators
//   directly in a loop (aim at most 1.5 times);
// - GetClipNames over 50 animation files of 100 clips each against reading
//   the same clip names from the set's databases in a bare loop (aim at most
//   1.5 times); "wxstrings_us" times making the same display names as
//   wxString values from wide text in memory, the least the list's type
//   costs.
#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "MainWindow/AnimSetEditor.h"
#include "MainWindow/AnimTreeEditor.h"
#include "animationEditorsModelFixture.h"
#include "benchSetUp.h"
#include "orvane/collada/CSceneNodeAnimatorBlender.h"
#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "orvane/collada/SCollada.h"
#include "resAccess.h"

namespace {

namespace anim = lanthorn::test::anim_editors;

using AnimModelClock = std::chrono::steady_clock;
using orvane::collada::CSceneNodeAnimatorBlender;
using orvane::collada::CSceneNodeAnimatorSet;
using orvane::collada::CSceneNodeAnimatorSetPtr;
using orvane::collada::IColladaSceneNodeAnimatorPtr;

constexpr int kAnimGraphNodes = 200;
constexpr int kAnimGraphBlendSlots = 3;
constexpr int kClipNameFiles = 50;
constexpr int kClipNamesPerFile = 100;

// Both sides of a ratio, each iteration timed apart.
struct SAnimModelSides {
  void Add(double measuredSeconds, double bareSeconds) {
    measured += measuredSeconds;
    bare += bareSeconds;
    measuredMin = std::min(measuredMin, measuredSeconds);
    bareMin = std::min(bareMin, bareSeconds);
  }
  void Report(benchmark::State& state, const char* measuredName, const char* bareName) const {
    const double iterations = static_cast<double>(state.iterations());
    state.counters[std::string(measuredName) + "_us"] = measured * 1e6 / iterations;
    state.counters[std::string(bareName) + "_us"] = bare * 1e6 / iterations;
    state.counters[std::string(measuredName) + "_min_us"] = measuredMin * 1e6;
    state.counters[std::string(bareName) + "_min_us"] = bareMin * 1e6;
    state.counters["ratio"] = bare > 0 ? measured / bare : 0;
  }
  double measured = 0, bare = 0;
  double measuredMin = std::numeric_limits<double>::max(), bareMin = std::numeric_limits<double>::max();
};

double AnimModelSeconds(AnimModelClock::time_point start) { return std::chrono::duration<double>(AnimModelClock::now() - start).count(); }

// The models' engine services and files; the graph of 200 nodes built from
// the tests' templates as the tree page links them (each node's inputs in
// slot order), every clip input on hero.bdae's "walk".
struct SAnimationModels : lanthorn::bench::SBenchSetUp {
  SAnimationModels() {
    const std::string templates = anim::kTemplates;
    tree.LoadTemplates(templates.data(), templates.size());
    sets.AddAnimationFile(wxString::FromUTF8(services.Write("hero.bdae", anim::ClipsDocument({"walk", "run"}))));

    // Node 0 the output; then blends 1..66 and inputs 67..199, node i (i >= 2)
    // feeding blend 1 + (i - 2) / 3.
    nodes.push_back(tree.CreateNode(2));
    for (int i = 1; i < kAnimGraphNodes; ++i) {
      const bool blend = i <= (kAnimGraphNodes - 2) / kAnimGraphBlendSlots;
      CAnimTreeNode* node = tree.CreateNode(blend ? 3 : 1);
      if (blend) {
        for (auto& slot : node->inputParams)
          for (SAnimNodeParam& param : slot)
            if (param.name == "Weight") param.value = "0.25";
      } else {
        for (SAnimNodeParam& param : node->params)
          param.value = param.name == "Source" ? wxString("hero.bdae") : wxString("walk(hero.bdae)");
      }
      CAnimTreeNode* consumer = i == 1 ? nodes[0] : nodes[static_cast<size_t>(1 + (i - 2) / kAnimGraphBlendSlots)];
      consumer->inputs.push_back(node);
      node->consumer = consumer;
      nodes.push_back(node);
    }
    blends = (kAnimGraphNodes - 2) / kAnimGraphBlendSlots;
  }
  ~SAnimationModels() {
    for (CAnimTreeNode* node : nodes) delete node;
  }

  // The same animators made directly: blender i of the graph's blend i.
  IColladaSceneNodeAnimatorPtr BareAnimator(int index) const {
    if (index > blends) {
      CSceneNodeAnimatorSetPtr clip(new CSceneNodeAnimatorSet(sets.GetAnimationSet()));
      clip->getTimelineController()->setLooping(true);
      clip->setCurrentClip(0);
      clip->getTimelineController()->setClipByName("walk");
      return clip;
    }
    boost::intrusive_ptr<CSceneNodeAnimatorBlender> blender(new CSceneNodeAnimatorBlender);
    blender->setAdditive(false);
    for (int k = 0; k < kAnimGraphBlendSlots; ++k) {
      const int input = 2 + (index - 1) * kAnimGraphBlendSlots + k;
      if (input >= kAnimGraphNodes) break;
      blender->addAnimator(BareAnimator(input));
      blender->setWeight(blender->getAnimatorCount() - 1, 0.25f);
    }
    return blender;
  }

  lanthorn::test::anim_editors::CAnimationModelServices services;
  // Made first: the set editor hands its set to the tree's model.
  CAnimTreeEditor tree;
  CAnimSetEditor sets;
  std::vector<CAnimTreeNode*> nodes;
  int blends = 0;
  // The direct side's last animator, held as the tree editor holds its own.
  IColladaSceneNodeAnimatorPtr directKept;
};

void BM_AnimTreeBuildAnimatorAgainstDirectAnimators(benchmark::State& state) {
  SAnimationModels& models = lanthorn::bench::KeptSetUp<SAnimationModels>();
  if (!models.tree.BuildAnimator() || !models.BareAnimator(1)) return state.SkipWithError("no animator built");
  SAnimModelSides sides;
  for (auto _ : state) {
    auto start = AnimModelClock::now();
    IColladaSceneNodeAnimatorPtr built = models.tree.BuildAnimator();
    benchmark::DoNotOptimize(built.get());
    const double measured = AnimModelSeconds(start);
    // Kept as the editor keeps its animator: each side releases the animators
    // of the build before inside its own time.
    start = AnimModelClock::now();
    models.directKept = models.BareAnimator(1);
    benchmark::DoNotOptimize(models.directKept.get());
    sides.Add(measured, AnimModelSeconds(start));
  }
  sides.Report(state, "build", "direct");
}
BENCHMARK(BM_AnimTreeBuildAnimatorAgainstDirectAnimators)->Unit(benchmark::kMicrosecond);

// Fifty files of a hundred clips in the set editor.
struct SClipFiles : lanthorn::bench::SBenchSetUp {
  SClipFiles() {
    std::vector<std::string> clips;
    for (int c = 0; c < kClipNamesPerFile; ++c) clips.push_back("clip" + std::to_string(c));
    for (int f = 0; f < kClipNameFiles; ++f) {
      const std::string name = "anims/file" + std::to_string(f) + ".bdae";
      sets.AddAnimationFile(wxString::FromUTF8(services.Write(name, anim::ClipsDocument(clips))));
    }
    for (const wxString& display : sets.GetClipNames()) displayTexts.emplace_back(display.wc_str(), display.length());
  }

  // The clip names as the set's databases hold them.
  std::vector<std::string> BareNames() const {
    using orvane::collada::SAnimationClipHeader;
    using orvane::collada::STimelineClip;
    std::vector<std::string> names;
    const orvane::collada::CAnimationSet& set = *sets.GetAnimationSet();
    for (int library = 0; library < set.getClipCount(); ++library) {
      const orvane::u8* header = set.getClipHeader(library);
      if (header == nullptr) continue;
      const res::view view = set.Libraries[static_cast<size_t>(library)].getView();
      const res::array clips = view.arrayOf(header + SAnimationClipHeader::kSegments, STimelineClip::kSize);
      for (orvane::u32 j = 0; j < clips.count; ++j) {
        const char* name = view.text(clips.at(j, STimelineClip::kSize) + STimelineClip::kName);
        names.emplace_back(name ? name : "");
      }
    }
    return names;
  }

  lanthorn::test::anim_editors::CAnimationModelServices services;
  CAnimSetEditor sets;
  std::vector<std::wstring> displayTexts;
};

void BM_AnimSetGetClipNamesAgainstBareDatabaseRead(benchmark::State& state) {
  SClipFiles& files = lanthorn::bench::KeptSetUp<SClipFiles>();
  constexpr size_t kClips = static_cast<size_t>(kClipNameFiles) * kClipNamesPerFile;
  if (files.sets.GetClipNames().size() != kClips || files.BareNames().size() != kClips)
    return state.SkipWithError("the files' clips did not load");
  SAnimModelSides sides;
  double strings = 0;
  for (auto _ : state) {
    auto start = AnimModelClock::now();
    std::vector<wxString> names = files.sets.GetClipNames();
    benchmark::DoNotOptimize(names.data());
    const double measured = AnimModelSeconds(start);
    start = AnimModelClock::now();
    std::vector<std::string> bare = files.BareNames();
    benchmark::DoNotOptimize(bare.data());
    sides.Add(measured, AnimModelSeconds(start));
    // What the list's type costs by itself: the same display names made as
    // wxString values from wide text already in memory (one heap block
    // each, a display name being longer than a wxString holds inline).
    start = AnimModelClock::now();
    std::vector<wxString> made;
    made.reserve(files.displayTexts.size());
    for (const std::wstring& text : files.displayTexts) made.emplace_back(text.data(), text.length());
    benchmark::DoNotOptimize(made.data());
    strings += AnimModelSeconds(start);
  }
  sides.Report(state, "clip_names", "bare");
  state.counters["wxstrings_us"] = strings * 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AnimSetGetClipNamesAgainstBareDatabaseRead)->Unit(benchmark::kMicrosecond);

}  // namespace
