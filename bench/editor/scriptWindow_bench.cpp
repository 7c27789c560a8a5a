// The script window's two costly steps, each against its yardstick in the
// same run ("ratio" is ours over the yardstick):
// - CScriptChecker::CheckWithMessage of a 5,000-line script against
//   luaL_loadbufferx in a state with Lua's default allocator on the same
//   bytes (aim: 1.3 or less);
// - refilling the script explorer for 10,000 objects with two script
//   properties each against appending the same items (labels, images and
//   item data) to a plain wxTreeCtrl of the same style (aim: 2 or less).
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <lua5.2/lua.hpp>
#include <wx/frame.h>
#include <wx/treectrl.h>

#include "Components/BaseProperty.h"
#include "Components/TextProperties.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "ScriptEditor/ScriptChecker.h"
#include "ScriptEditor/ScriptExplorerTree.h"
#include "sampleLevelSetUp.h"
#include "wxToolkit.h"

namespace scriptWindowBench {

// A function of 5,000 lines of assignments, calls, branches and loops.
wxString LongScript() {
  wxString text = "function OnUpdate(...)\n";
  for (int i = 0; i < 1250; ++i) {
    text << "v" << i % 150 << " = " << i << " * 2 + 1\n";
    text << "if v" << i % 150 << " > 10 then SpawnBoat(" << i << ") end\n";
    text << "for k = 1, 3 do total = (total or 0) + k end\n";
    text << "names[" << i << "] = \"boat " << i << "\"\n";
  }
  text << "end\n";
  return text;
}

void BM_ScriptCheckOverLuaLoadRatio(benchmark::State& state) {
  const wxString script = LongScript();
  const wxScopedCharBuffer bytes = script.utf8_str();
  double ours = 0;
  double lua = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    wxString error;
    const bool compiled = CScriptChecker().CheckWithMessage(script, error);
    ours += lanthorn::bench::SecondsSince(start);

    start = std::chrono::steady_clock::now();
    lua_State* plain = luaL_newstate();
    const bool loaded = luaL_loadbufferx(plain, bytes.data(), bytes.length(), "", "t") == LUA_OK;
    lua_close(plain);
    lua += lanthorn::bench::SecondsSince(start);
    if (!compiled || !loaded) {
      state.SkipWithError("the script does not compile");
      return;
    }
  }
  state.counters["check_ms"] = ours * 1000 / static_cast<double>(state.iterations());
  state.counters["load_ms"] = lua * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = lua > 0 ? ours / lua : 0;
}
BENCHMARK(BM_ScriptCheckOverLuaLoadRatio)->Unit(benchmark::kMillisecond);

constexpr int kExplorerObjects = 10000;
constexpr long kExplorerStyle = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_MULTIPLE | wxTR_EDIT_LABELS;

// A level of 10,000 objects in groups of 100, each of a template with two
// script properties of one function each, and a frame with the explorer and
// a plain tree.
struct SExplorerLevel : lanthorn::bench::SSampleLevelSetUp {
  SExplorerLevel() {
    auto* scripted = new CGameObjectTemplate("TwoScripts", "");
    for (const char* name : {"Events", "Timers"}) {
      CBaseProperty* property = CreateProperty(name, "script", "", "", "", "", "");
      property->AsScript()->AddFunction("OnHit", "SpawnBoat(1)");
      scripted->AddProperty(property);
    }
    objects.AddTemplate(scripted);
    CLevelObject* root = level->CreateRoot();
    CLevelObject* group = nullptr;
    for (int i = 0; i < kExplorerObjects; ++i) {
      if (i % 100 == 0) group = level->CreateObject(root);
      level->CreateObject(group, scripted);
    }
    frame = new wxFrame(nullptr, wxID_ANY, "scripts", wxDefaultPosition, wxSize(400, 600));
    tree = new ScriptExplorerTree(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, kExplorerStyle);
    plain = lanthorn::bench::MakePlainTree(frame, kExplorerStyle);
  }
  ~SExplorerLevel() {
    frame->Destroy();
    wxTheApp->ProcessIdle();
  }
  SExplorerLevel(const SExplorerLevel&) = delete;
  SExplorerLevel& operator=(const SExplorerLevel&) = delete;

  // What the script window's refill does.
  void Refill() {
    tree->SetUpdating(true);
    tree->DeleteChildren(tree->GetRootItem());
    tree->AddObject(level->GetRoot(), tree->GetRootItem(), "", "", "", true);
    tree->RestoreExpansion(tree->GetRootItem(), false);
    tree->SetUpdating(false);
  }
  // The same items on the plain tree: groups, then two items an object.
  void AppendPlain() {
    plain->DeleteAllItems();
    CLevelObject* root = level->GetRoot();
    const wxTreeItemId rootItem = plain->AddRoot(root->GetName(), 2, 3, new CScriptExplorerTreeItemData(root, nullptr));
    for (CLevelObject* group : root->GetChildren()) {
      const wxTreeItemId groupItem =
          plain->AppendItem(rootItem, group->GetName(), 2, 3, new CScriptExplorerTreeItemData(group, nullptr));
      for (CLevelObject* object : group->GetChildren())
        for (CBaseProperty* property : object->GetTemplate()->GetProperties())
          if (CScriptProperty* script = property->AsScript())
            plain->AppendItem(groupItem, object->GetName(), 0, 1, new CScriptExplorerTreeItemData(object, script));
    }
  }

  wxFrame* frame = nullptr;
  ScriptExplorerTree* tree = nullptr;
  wxTreeCtrl* plain = nullptr;
};

void BM_ScriptExplorerRefillOverAppendRatio(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) {
    state.SkipWithError("no display");
    return;
  }
  SExplorerLevel& setUp = lanthorn::bench::KeptSetUp<SExplorerLevel>();
  double fill = 0;
  double append = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    setUp.Refill();
    fill += lanthorn::bench::SecondsSince(start);
    start = std::chrono::steady_clock::now();
    setUp.AppendPlain();
    append += lanthorn::bench::SecondsSince(start);
  }
  lanthorn::bench::ReportFillRatio(state, setUp.tree->GetCount(), fill, append);
}
BENCHMARK(BM_ScriptExplorerRefillOverAppendRatio)->Unit(benchmark::kMillisecond);

}  // namespace scriptWindowBench
