// The batch build before a level export: 50,000 batchable objects in 200
// top-level groups, against a bare walk of the same objects that reads the
// same properties, meshes and placements (the aim is a ratio of 2 or better).
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "Utils/Utils.h"
#include "benchSetUp.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSimpleMesh.h"

namespace {

// One level is built, a root with 200 groups of 250 objects, and both benchmarks take it through
// KeptSetUp, so its construction stays outside the timed loops. BM_BuildBatches times the level
// manager's own build, and BM_BuildBatchesBareWalk visits the same objects recursively and stores
// one float for each that passes its tests. Both report a "members" count, which shows whether the
// two sides accepted the same number of objects.
constexpr int kBatchGroups = 200;
constexpr int kBatchObjectsPerGroup = 250;

CBaseProperty* MeshComponentProperty(const char* name, const char* type, const char* value, const char* flags) {
  CBaseProperty* property = CreateProperty(name, type, value, flags, "", "", "");
  // The walk looks these properties up by name and component together, so the component set here
  // has to be the "Mesh" given to SetResConfig and SBareWalkNames.
  property->SetComponentName("Mesh");
  return property;
}

struct SBatchLevel : lanthorn::bench::SBenchSetUp {
  SBatchLevel() {
    log.EnableConsole(false);
    settings.GetConfiguredIdMin() = 1000;
    // The range leaves ample room for the 50,201 objects: the root, 200 groups and 50,000 rocks.
    settings.GetConfiguredIdMax() = 100000000;
    level.ClearLevel();  // the ids restart in the range set above
    auto* zone = new CGameObjectTemplate("Zone", "ALLOW_CHILDREN");
    zone->AddProperty(CreateProperty("vrel", "string", "", "", "", "", ""));
    objectsManager.AddTemplate(zone);
    auto* rock = new CGameObjectTemplate("Rock", "");
    rock->AddProperty(MeshComponentProperty("MeshFile", "string", "meshes\\rock.bdae", "SYNC_MESHFILE"));
    rock->AddProperty(MeshComponentProperty("canBatch", "bool", "true", ""));
    rock->AddProperty(MeshComponentProperty("lowRm", "bool", "false", ""));
    objectsManager.AddTemplate(rock);
    level.SetLevelPath("bench.lv");
    // These names repeat those of the templates above and of SBareWalkNames; a rename has to reach
    // all three, or the two benchmarks no longer read the same properties. Neither template is
    // given a Light or Sound component here.
    level.SetResConfig("batches", "vrel", "Mesh", "canBatch", "lowRm", "Light, Sound");
    level.SetResConfigEnabled(true);

    auto* mesh = new orvane::scene::CSimpleMesh(0);
    mesh->addMeshBuffer(new orvane::scene::CMeshBuffer(orvane::video::CPrimitiveStream(
        nullptr, 0, 3, 0, 3, orvane::video::EIT_16BIT, orvane::video::EPT_TRIANGLES)));
    // All the rocks' nodes share this one mesh, so the level holds 50,000 nodes but a single
    // buffer.
    const orvane::scene::IMeshPtr shared(mesh);
    root = level.CreateRoot();
    for (int g = 0; g < kBatchGroups; ++g) {
      CLevelObject* group = level.CreateObject(root, zone);
      for (int i = 0; i < kBatchObjectsPerGroup; ++i) {
        orvane::scene::ISceneNodePtr node(new orvane::scene::CMeshSceneNode(shared));
        level.CreateObject(group, rock)->SetSceneNode(node.get());
      }
    }
  }
  // A destructor's body runs before its members are destroyed, so the level is emptied while the
  // templates and all the managers still exist.
  ~SBatchLevel() { level.ClearLevel(); }

  CLogManager log;
  CEditorProperties settings;
  CSelectionManager selection;
  CCollisionManager collisions;
  CGameObjectsManager objectsManager;
  CLevelManager level;
  CLevelObject* root = nullptr;
};

void BM_BuildBatches(benchmark::State& state) {
  SBatchLevel& setUp = lanthorn::bench::KeptSetUp<SBatchLevel>();
  for (auto _ : state) {
    setUp.level.BuildBatches();
    benchmark::DoNotOptimize(setUp.level.GetBatches().data());
  }
  state.counters["members"] = static_cast<double>(setUp.level.GetBatchMemberIds().size());
}
BENCHMARK(BM_BuildBatches)->Unit(benchmark::kMillisecond);

// The same objects walked by hand: each group's file property, each
// object's node, its two mesh properties, its excluded-component look-ups,
// its buffers' primitives, its mesh file and its placement. The names are
// made once, as the level manager holds its settings.
struct SBareWalkNames {
  wxString canBatch{"canBatch"};
  wxString lowDevice{"lowRm"};
  wxString meshComponent{"Mesh"};
  wxString fileProperty{"vrel"};
  wxString noComponent;
  std::vector<wxString> excluded{"Light", "Sound"};
};

// The object is tested first and then its children, so a call on a group covers the group and its
// 250 rocks. The template is used without a null check, so the walk has to start at objects made
// from one: the groups, not the root.
void BatchBareWalk(CLevelObject* object, const SBareWalkNames& names, std::vector<float>& out) {
  CGameObjectTemplate* copy = object->GetTemplate();
  orvane::scene::ISceneNode* node = object->GetSceneNode();
  CBaseProperty* can = copy->FindProperty(names.canBatch, names.meshComponent);
  CBaseProperty* low = copy->FindProperty(names.lowDevice, names.meshComponent);
  bool excluded = false;
  // Once a component is found the remaining look-ups are skipped; when none is found, every name
  // costs a look-up on each object.
  for (const wxString& component : names.excluded) excluded = excluded || copy->FindComponent(component) != nullptr;
  // The null tests on node and can must stay ahead of the calls through them: a group is given no
  // node and its template has no canBatch. The look-up for low is not tested, so a template with
  // canBatch needs lowRm as well.
  if (node != nullptr && node->getAnimators().empty() && can != nullptr && can->AsBool()->GetValue() && !excluded &&
      !HasNoMeshGeometry(node)) {
    wxString file;
    copy->GetSyncMeshFile(file);
    const std::string narrow = file.utf8_string();
    const orvane::core::matrix4 placement =
        MakePlacement(object->GetRotation(), object->GetScale(), object->GetPosition());
    // The placement, the flag (0 or 1) and the length of the path are added into one stored value,
    // so none of the three reads can be optimised away.
    out.push_back(placement[12] + (low->AsBool()->GetValue() ? 1.0f : 0.0f) + static_cast<float>(narrow.size()));
  }
  for (CLevelObject* child : object->GetChildren()) BatchBareWalk(child, names, out);
}

void BM_BuildBatchesBareWalk(benchmark::State& state) {
  SBatchLevel& setUp = lanthorn::bench::KeptSetUp<SBatchLevel>();
  const SBareWalkNames names;
  std::vector<float> out;
  for (auto _ : state) {
    // clear() keeps the vector's capacity, so only the first pass pays for growing it.
    out.clear();
    for (CLevelObject* group : setUp.root->GetChildren()) {
      // Nothing else uses this look-up's result, so it is handed to DoNotOptimize to keep its cost
      // in the measurement.
      benchmark::DoNotOptimize(group->GetTemplate()->FindProperty(names.fileProperty, names.noComponent));
      BatchBareWalk(group, names, out);
    }
    benchmark::DoNotOptimize(out.data());
  }
  // As out is emptied at the start of each pass, this is the count of the last pass, not a total.
  state.counters["members"] = static_cast<double>(out.size());
}
BENCHMARK(BM_BuildBatchesBareWalk)->Unit(benchmark::kMillisecond);

}  // namespace
