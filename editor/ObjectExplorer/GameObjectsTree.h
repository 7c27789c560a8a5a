// The tree of the game-object templates of the open solution, grouped in
// folders under the root "Objects". Each item's check box decides whether the
// level objects made from that template are shown; the game-objects manager
// fills the tree while it loads the templates library and walks it to save.
#pragma once

#include <unordered_map>

#include "Memory/ObjectMemoryAllocator.h"
#include "ObjectExplorer/CheckedTreeCtrl.h"

class CGameObjectTemplate;

class CGameObjectsTreeItemData : public CCheckedTreeItemData {
 public:
  explicit CGameObjectsTreeItemData(bool folder) : CCheckedTreeItemData(folder) {}
  CGameObjectsTreeItemData(const CGameObjectsTreeItemData& other) = default;
  CGameObjectsTreeItemData& operator=(const CGameObjectsTreeItemData&) = delete;

  OBJECT_POOL_DECLARE();
};

class GameObjectsTree : public CheckedTreeCtrl<CGameObjectsTreeItemData> {
 public:
  static constexpr int kTreeId = 6257;

  GameObjectsTree(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE);

  // Every item gone and a bare root "Objects" (no icons, no data); a filter
  // in force is dropped with its saved tree.
  void ResetTree();
  // Appended under the parent, checked; invalid when the parent is.
  wxTreeItemId AddFolderItem(const wxTreeItemId& parent, const wxString& label);
  wxTreeItemId AddTemplateItem(const wxTreeItemId& parent, const wxString& label);
  // The same for a template at hand (the library's fill): its name is the
  // label and its check is remembered without looking it up.
  wxTreeItemId AddTemplateItem(const wxTreeItemId& parent, const CGameObjectTemplate& pTemplate);
  // With the label at hand, equal to the template's name (the text the
  // template is found by): the name itself is not read.
  wxTreeItemId AddTemplateItem(const wxTreeItemId& parent, const wxString& label,
                               const CGameObjectTemplate& pTemplate);
  // True for the root and for folder items.
  bool IsFolder(const wxTreeItemId& item) const;
  // The item with its subtree under the new parent, in the same order; the
  // moved items are new ones, checked and collapsed. Invalid for an invalid
  // item, the root, or a new parent inside the item's own subtree.
  wxTreeItemId MoveItem(const wxTreeItemId& item, const wxTreeItemId& newParent);
  // The first template item (tree order) with that label; invalid when none.
  wxTreeItemId FindTemplateItem(const wxString& label) const;

  // Stores the state in the item data and remembers it for the template of
  // the item's label.
  void SetItemCheck(const wxTreeItemId& item, int state) override;
  void RememberTemplateCheck(const wxTreeItemId& item, int state);
  // The state last given to the template's item; 1 when none was.
  int GetTemplateCheckState(int templateId) const;
  // For the item and everything below it: a template with object links has
  // them rebuilt (shown) or dropped from the level's link display.
  void ApplyTemplateLinkVisibility(const wxTreeItemId& item, bool shown);

 protected:
  int OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b) override;
  // Items directly under the root never grey.
  bool IsGreyed(const wxTreeItemId& item) const override;
  void OnCheckClicked(const wxTreeItemId& item) override;

 private:
  // Below the item, recreated under the new parent in the same order.
  void CopyChildren(const wxTreeItemId& from, const wxTreeItemId& to);

  std::unordered_map<int, int> m_templateChecks;

  wxDECLARE_EVENT_TABLE();
};

// True when one of the template's own properties is an object link.
bool HasObjectLinkProperty(const CGameObjectTemplate* pTemplate);
