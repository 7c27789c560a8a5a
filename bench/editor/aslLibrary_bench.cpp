// The animation-selector library manager over a library of 50 state sets of
// 40 states with 5 animations each. Opening the library and its first commit
// stand beside making the same state-set objects and writing each into its
// template in a bare loop (aim: at most 1.3 times); one edit's commit beside
// one write-back of the edited object (aim: at most 1.3 times).
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "GameObjects/Templates/GameObjectTemplate.h"
#include "GameObjects/TemplatesLibrary.h"
#include "LevelManager/LevelObject.h"
#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "aslBench.h"
#include "tests/aslComponents.h"

namespace {

namespace asl = lanthorn::test::asl;

// The library's own template comes out of AddStates too, so the set-up holds 51 templates, 2,040
// states and 10,200 animations in all.
constexpr int kAslBenchSets = 50;
constexpr int kAslBenchStates = 40;
constexpr int kAslBenchAnimations = 5;

// Builds the library once, with its level object and manager, for the benchmarks below. The base's
// managers are constructed before this part and outlive it, which the templates and the level
// object need.
struct SAslLibrary : lanthorn::bench::SAslBenchManagers {
  SAslLibrary() : SAslBenchManagers(false) {
    const int folder = GetTemplatesLayout().AppendFolder(CTemplatesLayout::kRoot, "ASelSets");
    // The library takes id 1000 and the sets 1001 to 1050, so no two ids clash and none falls
    // below the configured minimum of 1000.
    library = AddStates("Lib", 1000, folder);
    for (int set = 0; set < kAslBenchSets; ++set) {
      const wxString name = wxString::Format("Set%d", set);
      AddStates(name, 1001 + set, folder);
      library->AddChildName(name);
    }
    // The loop gave the library only the names of its sets. They are resolved to templates here,
    // after the last set was added, so that GetChildTemplates can serve the bare benchmarks.
    library->ResolveChildTemplates();
    libraryObject.reset(new CLevelObject(0, library, true, nullptr));
    manager = std::make_unique<CASL_LibraryManager>(nullptr);
    manager->LoadTemplateEnums();
  }
  ~SAslLibrary() {
    // The manager goes before the level object, because OpenLibrary was handed a bare pointer to
    // that object.
    manager.reset();
    libraryObject.reset();
  }

  // Makes a template with the ASel component, fills its array of states and adds it to the folder.
  // State names repeat from set to set (S0 to S39), so only the template's name and id tell two
  // sets apart.
  CGameObjectTemplate* AddStates(const wxString& name, int id, int folder) {
    auto* tmpl = new CGameObjectTemplate(name, "");
    tmpl->SetId(id);
    tmpl->AddComponent(objects.FindComponent("ASel"));
    // The States property comes with the component, so the component has to be added before this
    // lookup.
    CArrayProperty* states = asl::Sized(tmpl->FindProperty("States", "ASel"), kAslBenchStates);
    for (int state = 0; state < kAslBenchStates; ++state) {
      asl::Put(states, state, "Name", wxString::Format("S%d", state));
      CArrayProperty* anims = asl::Sub(states, state, "Anims", kAslBenchAnimations);
      for (int animation = 0; animation < kAslBenchAnimations; ++animation)
        asl::Put(anims, animation, "Clip", wxString::Format("clip%d", animation));
    }
    // The set-up does not delete the template after this; it goes on using the bare pointer it
    // gets back.
    objects.AddTemplate(folder, tmpl);
    return tmpl;
  }

  CGameObjectTemplate* library = nullptr;
  boost::intrusive_ptr<CLevelObject> libraryObject;
  std::unique_ptr<CASL_LibraryManager> manager;
};

SAslLibrary& AslLibrary() { return lanthorn::bench::KeptSetUp<SAslLibrary>(); }

// Times opening and committing together. Closing happens with the clock stopped, so the next pass
// again starts from a closed library without its cost being counted.
void BM_AslOpenLibraryAndFirstCommit(benchmark::State& state) {
  SAslLibrary& library = AslLibrary();
  for (auto _ : state) {
    library.manager->OpenLibrary(library.libraryObject.get());
    library.manager->CommitAllStateSets();
    state.PauseTiming();
    library.manager->CloseLibrary(false);
    state.ResumeTiming();
  }
  // Read once after the last pass: a library still open would mean that the passes did not start
  // from a closed one.
  if (library.manager->GetStateSetCount() != 0) state.SkipWithError("the library stayed open");
}
BENCHMARK(BM_AslOpenLibraryAndFirstCommit)->Unit(benchmark::kMillisecond);

// The same objects made from the same templates and written back, bare.
void BM_AslBareObjectsWrittenBack(benchmark::State& state) {
  SAslLibrary& library = AslLibrary();
  // Keeps the objects of one pass alive until the clock stops, so that deleting them is not timed,
  // just as closing the library is not timed above.
  std::vector<CLevelObject*> made;
  for (auto _ : state) {
    for (CGameObjectTemplate* set : library.library->GetChildTemplates()) {
      auto* object = new CLevelObject(0, set, true, library.library);
      object->WriteBackToLibraryTemplate();
      made.push_back(object);
    }
    // With the 50 sets this makes 51 write-backs a pass. The library's object comes ready from the
    // set-up, as it does for OpenLibrary.
    library.libraryObject->WriteBackToLibraryTemplate();
    state.PauseTiming();
    for (CLevelObject* object : made) delete object;
    // Without this the next pass would delete the same objects a second time.
    made.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AslBareObjectsWrittenBack)->Unit(benchmark::kMillisecond);

// Opening the library and choosing the set stay outside the loop, so a pass costs one rename and
// the commit that follows from it.
void BM_AslOneEditsCommit(benchmark::State& state) {
  SAslLibrary& library = AslLibrary();
  CASL_LibraryManager& manager = *library.manager;
  manager.OpenLibrary(library.libraryObject.get());
  manager.SetCurrentStateSet(0);
  bool flip = false;
  for (auto _ : state) {
    // The name alternates, \"Edited\" in the first pass and \"S0\" in the second, so no pass sets
    // the name that the pass before it left.
    flip = !flip;
    manager.SetStateName(0, flip ? "Edited" : "S0", false);
  }
  manager.CloseLibrary(false);
}
BENCHMARK(BM_AslOneEditsCommit)->Unit(benchmark::kMicrosecond);

// The same edit of the same object and one write-back of it, bare.
void BM_AslBareOneWriteBack(benchmark::State& state) {
  SAslLibrary& library = AslLibrary();
  boost::intrusive_ptr<CLevelObject> object(
      new CLevelObject(0, library.library->GetChildTemplates().front(), true, library.library));
  // The array and its name property are looked up once, before the loop, so a pass times only the
  // new value and the write-back.
  CArrayProperty* states = object->GetTemplate()->FindProperty("States", "ASel")->AsArrayProperty();
  CBaseProperty* name = asl::Prop(states, 0, "Name");
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    name->SetValueString(flip ? "Edited" : "S0");
    object->WriteBackToLibraryTemplate();
  }
}
BENCHMARK(BM_AslBareOneWriteBack)->Unit(benchmark::kMicrosecond);

}  // namespace
