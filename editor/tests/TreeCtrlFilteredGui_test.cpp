// The filtered tree control: a filter shows the matches with their
// ancestors, built from one saved copy of the tree, and clearing it brings
// back every item with its look and data, sorted.
#include <map>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/imaglist.h>

#include "WxEx/TreeCtrlFiltered.h"
#include "wxGuiTest.h"

namespace {

struct SFilterTestData : wxTreeItemData {
  explicit SFilterTestData(int v) : value(v) {}
  SFilterTestData(const SFilterTestData& other) : wxTreeItemData(), value(other.value) {}
  int value;
};

class CFilterTestTree : public TreeCtrlFiltered<SFilterTestData> {
 public:
  CFilterTestTree(wxWindow* parent, long style) : TreeCtrlFiltered(parent, wxID_ANY, wxDefaultPosition, wxSize(300, 400), style) {
    auto* icons = new wxImageList(16, 16, true);
    auto* states = new wxImageList(16, 16, true);
    for (int i = 0; i < 4; ++i) {
      icons->Add(wxBitmap(16, 16));
      states->Add(wxBitmap(16, 16));
    }
    AssignImageList(icons);
    AssignStateImageList(states);
  }
  using TreeCtrlFiltered::FilterItems;
  using TreeCtrlFiltered::GetSavedItems;
  using TreeCtrlFiltered::RestoreChildren;
  using TreeCtrlFiltered::RestoreItem;
  using TreeCtrlFiltered::SaveTree;

 protected:
  // Labels by their character codes.
  int OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b) override {
    return GetItemText(a).compare(GetItemText(b));
  }
};

class TreeCtrlFilteredGui : public WxGuiTest {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    mFrame = new wxFrame(nullptr, wxID_ANY, "Filtered tree", wxDefaultPosition, wxSize(320, 440));
    mTree = new CFilterTestTree(mFrame, wxTR_DEFAULT_STYLE);
    mFrame->Show();
  }
  void TearDown() override {
    if (mFrame) mFrame->Destroy();
    if (wxTheApp) wxTheApp->Yield(true);
    StopWindows();
  }

  wxTreeItemId Add(const wxTreeItemId& parent, const char* text, int value) {
    return mTree->AppendItem(parent, text, 0, 1, new SFilterTestData(value));
  }
  // Root
  //   Props: Crates (box01), bax, bx, abcz, abd
  //   Meshes: box, sphere
  // Props comes first, out of order, so sorting shows.
  void Fill() {
    mRoot = mTree->AddRoot("Root", 2, 3, new SFilterTestData(0));
    mTree->SetItemState(mRoot, 0);
    const wxTreeItemId props = Add(mRoot, "Props", 1);
    mCrates = Add(props, "Crates", 2);
    mBox01 = Add(mCrates, "box01", 3);
    mTree->SetItemBold(mBox01, true);
    mTree->SetItemTextColour(mBox01, wxColour(200, 10, 20));
    mTree->SetItemState(mBox01, 2);
    mTree->SetItemImage(mBox01, 3, wxTreeItemIcon_Expanded);
    for (const char* name : {"bax", "bx", "abcz", "abd"}) Add(props, name, 4);
    const wxTreeItemId meshes = Add(mRoot, "Meshes", 5);
    Add(meshes, "box", 6);
    Add(meshes, "sphere", 7);
  }
  // The tree as text: each item's label with its children in brackets.
  std::string Shape(const wxTreeItemId& item) const {
    std::string text = mTree->GetItemText(item).utf8_string();
    wxTreeItemIdValue cookie;
    std::string children;
    for (wxTreeItemId child = mTree->GetFirstChild(item, cookie); child.IsOk();
         child = mTree->GetNextChild(item, cookie))
      children += (children.empty() ? "" : ",") + Shape(child);
    return children.empty() ? text : text + "(" + children + ")";
  }
  std::string Shape() const { return Shape(mTree->GetRootItem()); }

  wxFrame* mFrame = nullptr;
  CFilterTestTree* mTree = nullptr;
  wxTreeItemId mRoot, mCrates, mBox01;
};

struct SFilterShape {
  const char* filter;
  const char* shape;
};

// A filter set on the filled tree and the tree it leaves.
constexpr SFilterShape kFilterShapes[] = {
    // A matching folder stays, without its children.
    {"mesh", "Root(Meshes)"},
    // Case does not count; the path down to a deep match stays.
    {"BOX", "Root(Meshes(box),Props(Crates(box01)))"},
    {"b?x", "Root(Meshes(box),Props(Crates(box01),bax))"},
    {"a*z", "Root(Props(abcz))"},
    // A match below a match: each keeps only what leads to matches.
    {"r", "Root(Meshes(sphere),Props(Crates))"},
    {"nothing", "Root"},
};

TEST_F(TreeCtrlFilteredGui, AFilterShowsTheMatchesWithTheirAncestorsOnly) {
  Fill();
  // Narrowing and widening again both start from the saved tree.
  constexpr SFilterShape narrowingAndWidening[] = {
      {"ab", "Root(Props(abcz,abd))"},
      {"abc", "Root(Props(abcz))"},
      {"ab", "Root(Props(abcz,abd))"},
  };
  for (const std::span<const SFilterShape> cases :
       {std::span<const SFilterShape>(kFilterShapes), std::span<const SFilterShape>(narrowingAndWidening)}) {
    for (const SFilterShape& c : cases) {
      mTree->SetFilter(c.filter);
      EXPECT_EQ(Shape(), c.shape) << c.filter;
      EXPECT_TRUE(mTree->IsFiltering());
      EXPECT_EQ(mTree->GetFilterText(), c.filter);
    }
  }
}

// A filter makes only the matches and their ancestors; pruning a whole copy
// of the saved tree item by item leaves the same tree.
TEST_F(TreeCtrlFilteredGui, PruningAWholeCopyLeavesWhatAFilterMakes) {
  for (const SFilterShape& c : kFilterShapes) {
    mTree->DeleteAllItems();
    Fill();
    void* const savedRoot = mRoot.GetID();
    mTree->SaveTree();
    mTree->DeleteAllItems();
    const wxTreeItemId root = mTree->AddRoot("Root");
    mTree->RestoreChildren(root, savedRoot);
    if (mTree->FilterItems(root, ("*" + wxString(c.filter) + "*").Lower())) mTree->DeleteChildren(root);
    mTree->SortChildren(root);
    EXPECT_EQ(Shape(), c.shape) << c.filter;
    mTree->ClearSavedItems();

    mTree->DeleteAllItems();
    Fill();
    mTree->SetFilter(c.filter);
    EXPECT_EQ(Shape(), c.shape) << c.filter;
    mTree->SetFilter("");
  }
}

TEST_F(TreeCtrlFilteredGui, WhileFilteredTheRootIsAPlaceholderAndOnlyItIsExpanded) {
  Fill();
  mTree->SetFilter("box");
  const wxTreeItemId root = mTree->GetRootItem();
  EXPECT_EQ(mTree->GetItemText(root), "Root");
  EXPECT_EQ(mTree->GetItemState(root), 1);
  EXPECT_EQ(mTree->GetItemImage(root, wxTreeItemIcon_Normal), -1);
  EXPECT_EQ(mTree->GetItemData(root), nullptr);
  EXPECT_TRUE(mTree->IsExpanded(root));
  const wxTreeItemId props = mTree->FindItem(root, "Props");
  ASSERT_TRUE(props.IsOk());
  EXPECT_FALSE(mTree->IsExpanded(props));
  // The copies carry the saved look and a copy of the data.
  const wxTreeItemId box01 = mTree->FindItem(root, "box01");
  ASSERT_TRUE(box01.IsOk());
  EXPECT_TRUE(mTree->IsBold(box01));
  EXPECT_EQ(mTree->GetItemState(box01), 2);
  EXPECT_EQ(static_cast<SFilterTestData*>(mTree->GetItemData(box01))->value, 3);
  SaveScreenshot(mFrame, "TreeCtrlFilteredGui_filtered.png");
}

TEST_F(TreeCtrlFilteredGui, ClearingBringsBackEveryItemSortedWithItsLookAndData) {
  Fill();
  mTree->Expand(mRoot);
  mTree->Expand(mCrates);
  mTree->SetFilter("b");
  // Added while filtered: a copy's change, lost when the filter goes.
  mTree->AppendItem(mTree->GetRootItem(), "added", 0, 1, new SFilterTestData(9));
  mTree->SetFilter("");
  EXPECT_FALSE(mTree->IsFiltering());
  EXPECT_TRUE(mTree->GetSavedItems().empty());
  EXPECT_EQ(Shape(), "Root(Meshes(box,sphere),Props(Crates(box01),abcz,abd,bax,bx))");
  const wxTreeItemId root = mTree->GetRootItem();
  EXPECT_EQ(mTree->GetItemState(root), 0);
  EXPECT_EQ(mTree->GetItemImage(root, wxTreeItemIcon_Normal), 2);
  EXPECT_EQ(mTree->GetItemImage(root, wxTreeItemIcon_Selected), 3);
  EXPECT_EQ(static_cast<SFilterTestData*>(mTree->GetItemData(root))->value, 0);
  EXPECT_TRUE(mTree->IsExpanded(root));
  const wxTreeItemId crates = mTree->FindItem(root, "Crates");
  EXPECT_FALSE(mTree->IsExpanded(crates));
  const wxTreeItemId box01 = mTree->FindItem(root, "box01");
  ASSERT_TRUE(box01.IsOk());
  EXPECT_TRUE(mTree->IsBold(box01));
  EXPECT_EQ(mTree->GetItemTextColour(box01), wxColour(200, 10, 20));
  EXPECT_EQ(mTree->GetItemState(box01), 2);
  EXPECT_EQ(mTree->GetItemImage(box01, wxTreeItemIcon_Normal), 0);
  EXPECT_EQ(mTree->GetItemImage(box01, wxTreeItemIcon_Selected), 1);
  EXPECT_EQ(mTree->GetItemImage(box01, wxTreeItemIcon_Expanded), 3);
  EXPECT_EQ(static_cast<SFilterTestData*>(mTree->GetItemData(box01))->value, 3);
  EXPECT_FALSE(mTree->IsBold(mTree->FindItem(root, "bax")));
}

TEST_F(TreeCtrlFilteredGui, EmptyTextOnAnUnfilteredTreeSortsTheRootsChildrenOnly) {
  Fill();
  mTree->SetFilter("");
  EXPECT_FALSE(mTree->IsFiltering());
  EXPECT_EQ(Shape(), "Root(Meshes(box,sphere),Props(Crates(box01),bax,bx,abcz,abd))");
}

// Sorting the whole tree puts every item's children in character-code
// order, whatever order they come in, children already in order and equal
// labels included; each label keeps its item's data.
TEST_F(TreeCtrlFilteredGui, SortingTheTreeOrdersTheChildrenOfEveryItem) {
  const struct {
    std::vector<const char*> top;
    std::vector<const char*> below;
    const char* shape;
  } cases[] = {
      {{"a", "b", "c"}, {"x", "y"}, "Root(a(x,y),b,c)"},
      {{"a", "c", "b"}, {"y", "x"}, "Root(a(x,y),b,c)"},
      {{"c", "b", "a"}, {"x", "y", "w"}, "Root(a(w,x,y),b,c)"},
      {{"b", "a", "b"}, {"x", "x"}, "Root(a(x,x),b,b)"},
      {{"a", "a", "b"}, {"z"}, "Root(a(z),a,b)"},
      {{"B", "a", "C"}, {}, "Root(B,C,a)"},
  };
  for (const auto& c : cases) {
    mTree->DeleteAllItems();
    mRoot = mTree->AddRoot("Root", 2, 3, new SFilterTestData(0));
    std::vector<wxTreeItemId> items;
    for (const char* label : c.top) items.push_back(Add(mRoot, label, 0));
    // The children go under the first "a", wherever it lies.
    wxTreeItemId parent = items.front();
    for (const wxTreeItemId& item : items)
      if (mTree->GetItemText(item) == "a") {
        parent = item;
        break;
      }
    for (const char* label : c.below) Add(parent, label, 0);
    // Every item's data names its label: the sort moves items, not labels.
    std::vector<wxTreeItemId> pending{mRoot};
    int next = 1;
    std::map<int, wxString> labelOf;
    while (!pending.empty()) {
      const wxTreeItemId item = pending.back();
      pending.pop_back();
      static_cast<SFilterTestData*>(mTree->GetItemData(item))->value = next;
      labelOf[next++] = mTree->GetItemText(item);
      wxTreeItemIdValue cookie;
      for (wxTreeItemId child = mTree->GetFirstChild(item, cookie); child.IsOk();
           child = mTree->GetNextChild(item, cookie))
        pending.push_back(child);
    }
    mTree->SortTree();
    EXPECT_EQ(Shape(), c.shape);
    pending = {mRoot};
    while (!pending.empty()) {
      const wxTreeItemId item = pending.back();
      pending.pop_back();
      EXPECT_EQ(labelOf[static_cast<SFilterTestData*>(mTree->GetItemData(item))->value], mTree->GetItemText(item));
      wxTreeItemIdValue cookie;
      for (wxTreeItemId child = mTree->GetFirstChild(item, cookie); child.IsOk();
           child = mTree->GetNextChild(item, cookie))
        pending.push_back(child);
    }
  }
}

TEST_F(TreeCtrlFilteredGui, ARestoredItemBringsItsMissingAncestorsAndIsMadeOnce) {
  Fill();
  void* const box01 = mBox01.GetID();
  void* const crates = mCrates.GetID();
  mTree->SaveTree();
  mTree->DeleteAllItems();
  const wxTreeItemId made = mTree->RestoreItem(box01);
  ASSERT_TRUE(made.IsOk());
  EXPECT_EQ(Shape(), "Root(Props(Crates(box01)))");
  EXPECT_EQ(mTree->GetItemTextColour(made), wxColour(200, 10, 20));
  EXPECT_EQ(static_cast<SFilterTestData*>(mTree->GetItemData(made))->value, 3);
  // Records already made are not made again.
  EXPECT_EQ(mTree->RestoreItem(box01), made);
  EXPECT_EQ(mTree->RestoreItem(crates), mTree->GetItemParent(made));
  EXPECT_EQ(Shape(), "Root(Props(Crates(box01)))");
  int unsaved = 0;
  EXPECT_FALSE(mTree->RestoreItem(&unsaved).IsOk());
}

TEST_F(TreeCtrlFilteredGui, RestoredChildrenComeWithTheirSubtreesSortedBelowTheNewParent) {
  Fill();
  void* const props = mTree->GetItemParent(mCrates).GetID();
  mTree->SaveTree();
  mTree->DeleteAllItems();
  const wxTreeItemId top = mTree->AddRoot("New");
  mTree->RestoreChildren(top, props);
  EXPECT_EQ(Shape(), "New(Crates(box01),abcz,abd,bax,bx)");
  // The saved children of a leaf: none.
  const wxTreeItemId leaf = mTree->FindItem(top, "bx");
  mTree->RestoreChildren(leaf, mBox01.GetID());
  EXPECT_EQ(mTree->GetChildrenCount(leaf), 0u);
}

TEST_F(TreeCtrlFilteredGui, AHiddenRootIsSavedWithoutLookAndTheFirstMatchInPreOrderIsFound) {
  mTree->Destroy();
  mTree = new CFilterTestTree(mFrame, wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT);
  Fill();
  EXPECT_EQ(mTree->GetItemText(mTree->GetItemParent(mTree->FindItem(mRoot, "box"))), "Meshes");
  EXPECT_FALSE(mTree->FindItem(mRoot, "Box").IsOk());
  EXPECT_FALSE(mTree->FindItem(mRoot, "Root").IsOk());
  mTree->SetFilter("sphere");
  EXPECT_EQ(Shape(), "(Meshes(sphere))");
  mTree->SetFilter("");
  const wxTreeItemId root = mTree->GetRootItem();
  EXPECT_EQ(mTree->GetItemText(root), "");
  EXPECT_EQ(mTree->GetItemData(root), nullptr);
  EXPECT_EQ(mTree->GetItemImage(root, wxTreeItemIcon_Normal), -1);
  EXPECT_EQ(Shape(), "(Meshes(box,sphere),Props(Crates(box01),abcz,abd,bax,bx))");
}

}  // namespace
