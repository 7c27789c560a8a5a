// The per-frame update of animated level objects: 1,000 and 10,000 objects of
// one template playing a clip of a two-clip animator, with state-set events
// (a shared event track) and slow motion on, updated through
// CLevelManager::UpdateObjects; beside it the animated objects' own Advance
// over the same objects. Time per object should stay flat, and the update
// should cost at most 2 µs per object above Advance alone.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "Components/BaseProperty.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Animation/AnimEventManager.h"
#include "LevelManager/Animation/IAnimatedObject.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "Orvane/CustomColladaFactory.h"
#include "bdaeWriter.h"
#include "benchSetUp.h"
#include "clipTableImage.h"
#include "tests/animEventFixture.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "tbx/io/fs.h"

namespace {

namespace bdae = lanthorn::test::bdae;

using lanthorn::test::ElementArray;
using lanthorn::test::Resized;
using lanthorn::test::SetValue;

// The level both benchmarks run on: one template with a state and clip events, and a level that
// Fill repopulates for each run. The constructor makes everything that doesn't depend on the
// object count, so changing the count reuses the template and the file on disk.
struct SLevel : lanthorn::bench::SBenchSetUp {
  SLevel() {
    log.EnableConsole(false);
    settings.GetConfiguredIdMin() = 1000;
    settings.GetConfiguredIdMax() = 100000000;
    pugi::xml_document document;
    document.load_string(lanthorn::test::kEventComponents);
    // The library has to be loaded before FindComponent looks up "States" below.
    objects.LoadComponentsLibrary(document);
    files = new orvane::collada::CResFileManager(fileSystem);
    folder = std::filesystem::temp_directory_path() / "lanthorn-animated-bench";
    std::filesystem::create_directories(folder);
    // A minimal animation file: one scene with a single node, and no clips. The clips played come
    // from the animator Fill puts on each node.
    bdae::DocumentWriter doc;
    const bdae::Place scenes = doc.library(bdae::format::kRootVisualScenes, 1, bdae::format::kVisualSceneSize);
    doc.node(doc.visualScene(scenes, "scene", 1), "box", "box");
    bdae::SceneInstances(doc, {"#scene"});
    animFile = (folder / "anims.bdae").string();
    bdae::WriteFile(animFile, doc.finish());

    tmpl = new CGameObjectTemplate("Guard", "");
    tmpl->AddProperty(CreateProperty("AnimFile", "string", wxString::FromUTF8(animFile), "SYNC_ANIMFILE", "", "", ""));
    tmpl->AddProperty(CreateProperty("Animation", "string", "idle", "SYNC_ANIMATION", "", "", ""));
    tmpl->AddComponent(objects.FindComponent(wxT("States")));
    // The nesting is states[0].anims[clip], with ss_Effect[0].events and ss_SlowMotion[0].events
    // under each clip. One state of two clips, with two events on each of two tracks, makes eight
    // events.
    CArrayProperty* anims = ElementArray(Resized(tmpl->FindProperty(wxT("states"), wxT("States")), 1), 0, "anims", 2);
    for (int clip = 0; clip < 2; ++clip) {
      SetValue(anims, clip, "clip", clip == 0 ? "idle" : "run");
      CArrayProperty* effects = ElementArray(ElementArray(anims, clip, "ss_Effect", 1), 0, "events", 2);
      SetValue(effects, 0, "start", "250");
      SetValue(effects, 1, "start", "750");
      // The two slow-motion spans differ in what they set: 100 to 200 sets Factor, 500 to 600 only
      // StartFactor.
      CArrayProperty* slow = ElementArray(ElementArray(anims, clip, "ss_SlowMotion", 1), 0, "events", 2);
      SetValue(slow, 0, "start", "100");
      SetValue(slow, 0, "end", "200");
      SetValue(slow, 0, "Factor", "0.5");
      SetValue(slow, 1, "start", "500");
      SetValue(slow, 1, "end", "600");
      SetValue(slow, 1, "StartFactor", "0.5");
    }
    objects.AddTemplate(tmpl);
  }
  ~SLevel() {
    // The level is emptied first, while the file manager and the template are still there; member
    // destructors run only after this body.
    level.ClearLevel();
    files->unloadAll();
    std::filesystem::remove_all(folder);
  }

  // count animated objects under the root, each on its own node and
  // animator.
  void Fill(int count) {
    // The level is reused between runs, so the objects of the last count go first. The pointers in
    // animated belong to those objects and are dropped before new ones are collected.
    level.ClearLevel();
    CLevelObject* root = level.CreateRoot();
    animated.clear();
    for (int i = 0; i < count; ++i) {
      CLevelObject* object = level.CreateObject(root, tmpl);
      orvane::scene::ISceneNodePtr node(new orvane::scene::CEmptySceneNode(-1));
      // The animator is on the node before the object gets the node, and LoadAnimation runs with
      // both in place.
      node->addAnimator(orvane::test::NamedClipsAnimator(clips));
      object->SetSceneNode(node.get());
      object->LoadAnimation();
      object->EnableSlowMotion(true);
      animated.push_back(object->GetAnimatedObject());
    }
  }

  // Members are destroyed in reverse order, so those declared above level outlive it.
  tbx::Fs fs;
  CLogManager log;
  CEditorProperties settings;
  CGameObjectsManager objects;
  CSelectionManager selection;
  CCollisionManager collisions;
  CLevelManager level;
  CAnimEventManager events;
  // Declared before factory, which is constructed from its raw pointer.
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> fileSystem{new orvane::io::CTbxFileSystem()};
  boost::intrusive_ptr<orvane::collada::CResFileManager> files;
  // The animation files load through the editor's collada factory.
  CCustomColladaFactory factory{fileSystem.get()};
  std::filesystem::path folder;
  std::string animFile;
  CGameObjectTemplate* tmpl = nullptr;
  // The clips of every object's animator.
  orvane::test::CClipImage clips{{{"idle", 0.0f, 1000.0f, 0.0f}, {"run", 1000.0f, 1800.0f, 0.0f}}};
  std::vector<IAnimatedObject*> animated;
};

SLevel& Level() { return lanthorn::bench::KeptSetUp<SLevel>(); }

// The library multiplies the value by the iterations and divides by the time; kInvert turns that
// into time per object, and 1e-9 scales it to nanoseconds. For 10,000 objects at 5 ms an
// iteration: 1e-5 / 0.005 = 0.002, inverted 500.
void PerObject(benchmark::State& state, int count) {
  state.counters["ns_per_object"] = benchmark::Counter(
      static_cast<double>(count) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_UpdateObjects(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  SLevel& level = Level();
  level.Fill(count);
  // SkipWithError doesn't leave the function, hence the return. The first object stands for the
  // rest, as Fill makes them all alike.
  if (level.animated.empty() || !level.animated[0]) {
    state.SkipWithError("no animated objects");
    return;
  }
  // Fill stays outside the timed loop. Playback carries on from one iteration to the next, so
  // successive updates meet different parts of the clip.
  for (auto _ : state) level.level.UpdateObjects(16);
  PerObject(state, count);
}

// Same objects and same step of 16 as BM_UpdateObjects, so subtracting ns_per_object at equal
// counts gives what the update adds; the 2 µs limit reads as 2000 there.
void BM_AdvanceAlone(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  SLevel& level = Level();
  level.Fill(count);
  for (auto _ : state)
    for (IAnimatedObject* animated : level.animated) animated->Advance(16);
  PerObject(state, count);
}

// Equal ns_per_object at both counts means the cost grows linearly. The unit here changes only the
// printed times, not that counter.
BENCHMARK(BM_UpdateObjects)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AdvanceAlone)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
