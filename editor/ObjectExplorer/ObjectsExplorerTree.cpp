#include "ObjectExplorer/ObjectsExplorerTree.h"

#include <algorithm>

#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"

struct ObjectsExplorerTree::SItem {
  CLevelObject* object = nullptr;
  SItem* parent = nullptr;
  std::vector<SItem*> children;
  wxString text;
};

ObjectsExplorerTree::ObjectsExplorerTree() = default;
ObjectsExplorerTree::~ObjectsExplorerTree() = default;

void ObjectsExplorerTree::DeleteAllItems() {
  m_selection.clear();
  m_root = nullptr;
  m_items.clear();
}

wxTreeItemId ObjectsExplorerTree::AddRootItem(CLevelObject* root) {
  DeleteAllItems();
  return MakeItem(nullptr, root, -1);
}

wxTreeItemId ObjectsExplorerTree::GetRootItem() {
  if (m_root == nullptr) {
    CLevelManager* levelManager = CLevelManager::GetSingleton();
    MakeItem(nullptr, levelManager ? levelManager->GetRoot() : nullptr, -1);
  }
  return wxTreeItemId(m_root);
}

wxTreeItemId ObjectsExplorerTree::MakeItem(SItem* parent, CLevelObject* object, int position) {
  m_items.push_back(std::make_unique<SItem>());
  SItem* item = m_items.back().get();
  item->object = object;
  item->parent = parent;
  if (object) item->text = object->GetName();
  if (parent == nullptr) {
    m_root = item;
  } else {
    std::vector<SItem*>& siblings = parent->children;
    if (position < 0 || position >= static_cast<int>(siblings.size()))
      siblings.push_back(item);
    else
      siblings.insert(siblings.begin() + position, item);
    if (parent->object && object) object->SetParent(parent->object);
  }
  const wxTreeItemId id(item);
  if (object) object->SetExplorerItem(id);
  return id;
}

ObjectsExplorerTree::SItem* ObjectsExplorerTree::ItemOf(const wxTreeItemId& item) const {
  return item.IsOk() ? static_cast<SItem*>(item.GetID()) : nullptr;
}

wxTreeItemId ObjectsExplorerTree::AddObjectItem(CLevelObject* object) {
  SItem* parent = m_selection.empty() ? nullptr : m_selection.front();
  if (parent && !(parent->object && parent->object->AllowsChildren())) parent = parent->parent;
  if (parent == nullptr) parent = ItemOf(GetRootItem());
  return MakeItem(parent, object, -1);
}

wxTreeItemId ObjectsExplorerTree::InsertObjectItem(const wxTreeItemId& parent, CLevelObject* object, int position) {
  SItem* parentItem = ItemOf(parent);
  if (parentItem == nullptr) parentItem = ItemOf(GetRootItem());
  return MakeItem(parentItem, object, position);
}

ObjectsExplorerTree::SItem* ObjectsExplorerTree::FindItem(SItem* from, const CLevelObject* object) const {
  // Depth first with a work list: level trees can be very deep.
  std::vector<SItem*> pending;
  if (from) pending.push_back(from);
  while (!pending.empty()) {
    SItem* item = pending.back();
    pending.pop_back();
    if (item->object == object) return item;
    for (auto it = item->children.rbegin(); it != item->children.rend(); ++it) pending.push_back(*it);
  }
  return nullptr;
}

wxTreeItemId ObjectsExplorerTree::FindObjectItem(const wxTreeItemId& from, const CLevelObject* object) const {
  if (object == nullptr) return wxTreeItemId();
  SItem* found = FindItem(ItemOf(from), object);
  return found ? wxTreeItemId(found) : wxTreeItemId();
}

wxTreeItemId ObjectsExplorerTree::GetItemParent(const wxTreeItemId& item) const {
  SItem* record = ItemOf(item);
  return record && record->parent ? wxTreeItemId(record->parent) : wxTreeItemId();
}

CLevelObject* ObjectsExplorerTree::GetItemObject(const wxTreeItemId& item) const {
  SItem* record = ItemOf(item);
  return record ? record->object : nullptr;
}

wxString ObjectsExplorerTree::GetItemText(const wxTreeItemId& item) const {
  SItem* record = ItemOf(item);
  return record ? record->text : wxString();
}

std::vector<wxTreeItemId> ObjectsExplorerTree::GetItemChildren(const wxTreeItemId& item) const {
  std::vector<wxTreeItemId> out;
  if (SItem* record = ItemOf(item))
    for (SItem* child : record->children) out.emplace_back(child);
  return out;
}

void ObjectsExplorerTree::SelectObjectItem(CLevelObject* object) {
  SItem* item = FindItem(m_root, object);
  if (item && std::find(m_selection.begin(), m_selection.end(), item) == m_selection.end())
    m_selection.push_back(item);
}

void ObjectsExplorerTree::DeselectObjectItem(CLevelObject* object) {
  SItem* item = FindItem(m_root, object);
  m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), item), m_selection.end());
}

void ObjectsExplorerTree::UnselectAll() { m_selection.clear(); }

std::vector<wxTreeItemId> ObjectsExplorerTree::GetSelections() const {
  std::vector<wxTreeItemId> out;
  for (SItem* item : m_selection) out.emplace_back(item);
  return out;
}

void ObjectsExplorerTree::UpdateObjectItemText(CLevelObject* object) {
  if (SItem* item = FindItem(m_root, object)) item->text = object->GetName();
}
