// The in-memory project tree.
#include "EffectsWindow/EffectsProjectTree.h"

// Holds the tree as nodes that own their children and point back to their parent without owning
// it. An id handed out is the node's address: it survives later appends, since a growing vector
// moves only the owning pointers, and goes stale when DeleteAllItems replaces the root.
// Construction runs that same reset, so there is a root to append under from the start.
CEffectsProjectItems::CEffectsProjectItems() { DeleteAllItems(); }

CEffectsProjectItems::~CEffectsProjectItems() = default;

void CEffectsProjectItems::DeleteAllItems() {
  m_root = std::make_unique<SItem>();
  m_root->label = "Root";
}

wxTreeItemId CEffectsProjectItems::GetRootItem() const { return wxTreeItemId(m_root.get()); }

wxTreeItemId CEffectsProjectItems::GetItemParent(const wxTreeItemId& item) const {
  return item.IsOk() ? wxTreeItemId(ItemOf(item)->parent) : wxTreeItemId();
}

wxTreeItemId CEffectsProjectItems::GetFirstChild(const wxTreeItemId& item) const {
  if (!item.IsOk() || ItemOf(item)->children.empty()) return wxTreeItemId();
  return wxTreeItemId(ItemOf(item)->children.front().get());
}

wxTreeItemId CEffectsProjectItems::GetNextSibling(const wxTreeItemId& item) const {
  if (!item.IsOk() || ItemOf(item)->parent == nullptr) return wxTreeItemId();
  const auto& siblings = ItemOf(item)->parent->children;
  // The stored index spares a search and holds because items are only appended, never removed
  // singly. With three children, index 2 gives 3, past the end, so the answer is an invalid id.
  const size_t next = ItemOf(item)->index + 1;
  return next < siblings.size() ? wxTreeItemId(siblings[next].get()) : wxTreeItemId();
}

wxString CEffectsProjectItems::GetItemText(const wxTreeItemId& item) const {
  return item.IsOk() ? ItemOf(item)->label : wxString();
}

CEffectTreeItemData* CEffectsProjectItems::GetItemData(const wxTreeItemId& item) const {
  return item.IsOk() ? ItemOf(item)->data.get() : nullptr;
}

wxTreeItemId CEffectsProjectItems::AppendFilter(const wxTreeItemId& parent, const wxString& label) {
  return AppendItem(parent, label, new CEffectTreeItemData());
}

wxTreeItemId CEffectsProjectItems::AppendItem(const wxTreeItemId& parent, const wxString& label,
                                              CEffectTreeItemData* data) {
  // Ownership is taken before the parent is checked, so the data is freed even when nothing is
  // appended.
  std::unique_ptr<CEffectTreeItemData> owned(data);
  if (!parent.IsOk()) return wxTreeItemId();
  auto item = std::make_unique<SItem>();
  item->label = label;
  item->data = std::move(owned);
  item->parent = ItemOf(parent);
  item->index = item->parent->children.size();
  const wxTreeItemId id(item.get());
  if (item->data) item->data->SetId(id);
  ItemOf(parent)->children.push_back(std::move(item));
  return id;
}
