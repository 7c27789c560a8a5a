// The effects twin of the game objects tree: items with three-state check
// boxes kept in their item data, greyed under any item that is not checked.
// It is made by its class name ("EffectsTree") and then created; no window
// of the editor makes one.
#pragma once

#include "Memory/ObjectMemoryAllocator.h"
#include "ObjectExplorer/CheckedTreeCtrl.h"

class CEffectsTreeItemData : public CCheckedTreeItemData {
 public:
  explicit CEffectsTreeItemData(bool folder) : CCheckedTreeItemData(folder) {}
  CEffectsTreeItemData(const CEffectsTreeItemData& other) = default;
  CEffectsTreeItemData& operator=(const CEffectsTreeItemData&) = delete;

  OBJECT_POOL_DECLARE();
};

class EffectsTree : public CheckedTreeCtrl<CEffectsTreeItemData> {
 public:
  static constexpr int kTreeId = 6258;

  EffectsTree() = default;
  // The control named "treeCtrl" with its item and check images.
  bool Create(wxWindow* parent, wxWindowID id = kTreeId, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE);

 protected:
  int OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b) override;
  // Every item but the root greys under a parent that is not checked.
  bool IsGreyed(const wxTreeItemId& item) const override;

 private:
  wxDECLARE_DYNAMIC_CLASS(EffectsTree);
  wxDECLARE_EVENT_TABLE();
};
