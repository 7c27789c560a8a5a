// The library editor's tree commands at size, each timed in one run against
// its yardstick, "ratio" the command over the yardstick:
// - cloning a group of 1,000 templates (library copies, names, items in both
//   trees) against CGameObjectTemplate::Clone of the same templates alone
//   (aim: 3 or less);
// - dragging a group of 10,000 items into another group (both trees) against
//   building the same items in a plain wxTreeCtrl (aim: 2 or less).
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/frame.h>
#include <wx/treectrl.h>

#include "GOLWindow/GOLTree.h"
#include "GOLWindow/GOLTreeWindow.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "ObjectExplorer/GameObjectsTree.h"
#include "generatedLibrary.h"
#include "wxToolkit.h"

namespace {

constexpr int kCloneTemplates = 1000;
constexpr int kDragItems = 10000;

// ProcessEvent() runs the handler before it returns, so a clock read after this call covers the
// whole command. No menu is opened.
void SendGolTreeCommand(GOLTree* tree, int id) {
  wxCommandEvent command(wxEVT_MENU, id);
  command.SetEventObject(tree);
  tree->GetEventHandler()->ProcessEvent(command);
}

void BM_GolCloneGroupOverTemplateCloneRatio(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) {
    state.SkipWithError("no display");
    return;
  }
  lanthorn::bench::SLoader loader;
  // The templates have to be loaded before the FindTemplate() calls below can return them.
  loader.Prepare();
  loader.manager.LoadObjectTemplates(0);
  loader.manager.FinishTemplatesLoad();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "library tree commands");
  auto* mainTree = new GameObjectsTree(frame, GameObjectsTree::kTreeId);
  auto* pane = new CGOLTreeWindow(frame);
  // The manager holds a plain pointer to this tree from here on, which is why it is set back to
  // null before the frame is destroyed at the end.
  loader.manager.SetGameObjTree(mainTree);
  // One folder of the first 1,000 templates of the generated library.
  mainTree->ResetTree();
  const wxTreeItemId folder = mainTree->AddFolderItem(mainTree->GetRootItem(), "Big");
  std::vector<const CGameObjectTemplate*> sources;
  for (int t = 0; t < kCloneTemplates; ++t) {
    const CGameObjectTemplate* tmpl = loader.manager.FindTemplate(wxString::Format("Template%d", t));
    // A name the library lacks is left out of both the folder and the sources, so the two sides
    // still work on the same templates and the report gets the real number.
    if (tmpl == nullptr) continue;
    sources.push_back(tmpl);
    mainTree->AddTemplateItem(folder, *tmpl);
  }
  GOLTree* tree = pane->GetTree();
  pane->FillFromLibraryTree();
  // This id is looked up after the fill, which creates the pane's items, and is used again in
  // every round because cloning leaves the source group where it is.
  const wxTreeItemId group = tree->FindItem(tree->GetRootItem(), "Big");

  double command = 0;
  double plain = 0;
  for (auto _ : state) {
    // The command event names no item, so the group is selected first, outside the timed span.
    tree->SelectItem(group);
    auto start = std::chrono::steady_clock::now();
    SendGolTreeCommand(tree, GOLTree::kCloneId);
    command += lanthorn::bench::SecondsSince(start);
    // The copy is removed untimed, so the next round starts from the same trees and finds the name
    // "Copy of Big" free again.
    tree->DeleteItem(tree->FindItem(tree->GetRootItem(), "Copy of Big"), tree->GetRootItem(),
                     mainTree->GetRootItem());

    std::vector<CGameObjectTemplate*> copies;
    // Room is reserved before the clock starts and the copies are deleted after it stops, so the
    // yardstick holds the Clone() calls and not the growth of the vector or the clean-up.
    copies.reserve(sources.size());
    start = std::chrono::steady_clock::now();
    for (const CGameObjectTemplate* source : sources) copies.push_back(source->Clone(false));
    plain += lanthorn::bench::SecondsSince(start);
    for (CGameObjectTemplate* copy : copies) delete copy;
  }
  lanthorn::bench::ReportFillRatio(state, sources.size(), command, plain);
  // The manager lets go of the tree before the frame that owns it goes. ProcessIdle() then carries
  // out the queued deletion while the loader is still alive.
  loader.manager.SetGameObjTree(nullptr);
  frame->Destroy();
  wxTheApp->ProcessIdle();
}
// A fixed count keeps the framework from calling the function again with growing counts, which
// would load the library and build the trees each time.
BENCHMARK(BM_GolCloneGroupOverTemplateCloneRatio)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_GolDragGroupOverPlainBuildRatio(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) {
    state.SkipWithError("no display");
    return;
  }
  lanthorn::bench::SLoader loader;
  auto* frame = new wxFrame(nullptr, wxID_ANY, "library tree drag");
  auto* mainTree = new GameObjectsTree(frame, GameObjectsTree::kTreeId);
  auto* pane = new CGOLTreeWindow(frame);
  const long style = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_EDIT_LABELS | wxTR_SINGLE;
  wxTreeCtrl* bare = lanthorn::bench::MakePlainTree(frame, style);
  loader.manager.SetGameObjTree(mainTree);
  // "Big": 100 folders of 99 templates (10,000 items with the folders and
  // itself), and the folders "Left" and "Right" it moves between.
  std::vector<wxString> names;
  // Freezing holds back repaints while the items are added one by one; each Freeze() needs its
  // Thaw().
  mainTree->Freeze();
  const wxTreeItemId big = mainTree->AddFolderItem(mainTree->GetRootItem(), "Big");
  for (int f = 0; f < 100; ++f) {
    const wxTreeItemId sub = mainTree->AddFolderItem(big, wxString::Format("Sub%d", f));
    for (int t = 0; t < 99; ++t) {
      names.push_back(wxString::Format("Item%d_%d", f, t));
      mainTree->AddTemplateItem(sub, names.back());
    }
  }
  mainTree->AddFolderItem(mainTree->GetRootItem(), "Left");
  mainTree->AddFolderItem(mainTree->GetRootItem(), "Right");
  mainTree->Thaw();
  GOLTree* tree = pane->GetTree();
  pane->FillFromLibraryTree();
  // GetChildrenCount() counts all levels below the item but not the item itself, hence the 1: 100
  // folders, 9,900 templates and "Big" make 10,001.
  const size_t items = tree->GetChildrenCount(tree->FindItem(tree->GetRootItem(), "Big")) + 1;

  double drag = 0;
  double build = 0;
  int round = 0;
  for (auto _ : state) {
    // Both ends are looked up by name in each round, untimed, so no id from before the last move
    // is relied on.
    const wxTreeItemId source = tree->FindItem(tree->GetRootItem(), "Big");
    // Round 0 drops on "Left", round 1 on "Right" and so on, so each drop goes to the group that
    // "Big" is not in.
    const wxTreeItemId target = tree->FindItem(tree->GetRootItem(), round++ % 2 == 0 ? "Left" : "Right");
    auto start = std::chrono::steady_clock::now();
    // The two events of a drag are sent by hand, the first carrying the dragged item and the
    // second the item under the drop. Both are handled before the clock is read.
    wxTreeEvent begin(wxEVT_TREE_BEGIN_DRAG, tree, source);
    tree->GetEventHandler()->ProcessEvent(begin);
    wxTreeEvent end(wxEVT_TREE_END_DRAG, tree, target);
    tree->GetEventHandler()->ProcessEvent(end);
    drag += lanthorn::bench::SecondsSince(start);

    start = std::chrono::steady_clock::now();
    // Removing the items of the round before is part of the timed build.
    bare->DeleteAllItems();
    const wxTreeItemId root = bare->AddRoot("Objects", 2, 3);
    const wxTreeItemId group = bare->AppendItem(root, "Big", 4, 2);
    size_t at = 0;
    for (int f = 0; f < 100; ++f) {
      const wxTreeItemId sub = bare->AppendItem(group, wxString::Format("Sub%d", f), 4, 2);
      bare->SetItemBold(sub);
      // The names are used in the order they were stored, so the first item of Sub1 is names[99],
      // "Item1_0".
      for (int t = 0; t < 99; ++t) bare->AppendItem(sub, names[at++], 0, 1);
    }
    build += lanthorn::bench::SecondsSince(start);
  }
  lanthorn::bench::ReportFillRatio(state, items, drag, build);
  loader.manager.SetGameObjTree(nullptr);
  frame->Destroy();
  wxTheApp->ProcessIdle();
}
BENCHMARK(BM_GolDragGroupOverPlainBuildRatio)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
