/*
 * Shows a level object and its descendants in a dialog, grouped by layer, and lets the user drag
 * objects from one layer to another. The dialog's Refresh walks the object hierarchy into a map
 * from layer to objects and has the tree rebuild its items from it. Each item carries data with a
 * layer number and an object pointer, and a null pointer is what marks a layer item. A drag stores
 * the selection when it begins; the drop then copies each item to its new layer, sets the layer on
 * the object and deletes the old item.
 */
#include "LevelManager/Layers_Window.h"

#include <wx/sizer.h>

#include "GameObjects/EnumDefinition.h"
#include "GameObjects/GameObjectsManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LogManager/LogManager.h"
#include "Utils/BitmapResources.h"

namespace {

constexpr wxWindowID kLayersTreeId = 6252;
constexpr long kLayersWindowStyle = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX |
                                    wxMINIMIZE_BOX | wxCLIP_CHILDREN;
constexpr long kLayersTreeStyle = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_MULTIPLE | wxTR_HIDE_ROOT;

// These are positions in the tree's image list, so their order has to match the order of its
// icons.
enum { kObjectImage = 0, kObjectSelectedImage, kLayerImage, kLayerSelectedImage, kLayerExpandedImage };

wxString LayerName(int32_t layer) {
  const CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
  const CEnumDefinition* layers = objects ? objects->FindEnum("Layers") : nullptr;
  // The range test also covers -1, the layer of items without data; such layers get an empty name.
  if (layers == nullptr || layer < 0 || layer >= layers->GetValueCount()) return wxString();
  return layers->GetValue(layer);
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(LevelLayersTree, wxTreeCtrl);

// The dynamic class macro needs a default constructor to exist, but a tree is meant to be made
// with the other one.
LevelLayersTree::LevelLayersTree() { wxFAIL_MSG("0"); }

LevelLayersTree::LevelLayersTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                 long style)
    : TreeCtrlFiltered<CLayerTreeItemData>(parent, id, pos, size, style, wxDefaultValidator, "treeCtrl") {
  // The Assign calls hand the image lists over to the control, which deletes them.
  AssignImageList(MakeTreeItemIcons(16));
  AssignStateImageList(MakeTreeStateIcons({"unchecked", "checked", "checkedgrey"}));
  Bind(wxEVT_TREE_BEGIN_DRAG, &LevelLayersTree::OnBeginDrag, this);
  Bind(wxEVT_TREE_END_DRAG, &LevelLayersTree::OnEndDrag, this);
  Bind(wxEVT_TREE_ITEM_ACTIVATED, &LevelLayersTree::OnItemActivated, this);
  AddRootItem();
}

const CLayerTreeItemData* LevelLayersTree::Data(const wxTreeItemId& item) const {
  if (!item.IsOk()) return nullptr;
  // The cast is unchecked and relies on every item being created with data of this class, as
  // AddRootItem, Fill and AppendCopy do.
  return static_cast<const CLayerTreeItemData*>(GetItemData(item));
}

void LevelLayersTree::AddRootItem() {
  CLevelManager* level = CLevelManager::GetSingleton();
  CLevelObject* root = level ? level->CreateRoot() : nullptr;
  // A root item is added even without a level manager, with layer -1 and no object, because Fill
  // appends below it.
  const wxTreeItemId item = AddRoot(root ? root->GetName() : wxString(), kLayerImage, kLayerSelectedImage,
                                    new CLayerTreeItemData(root ? root->GetLayer() : -1, root));
  SetItemImage(item, kLayerExpandedImage, wxTreeItemIcon_Expanded);
}

// The root is hidden: its children show without expanding it.
void LevelLayersTree::Fill(const LayersMap& layers) {
  const wxTreeItemId root = GetRootItem();
  for (const auto& [layer, objects] : layers) {
    const wxTreeItemId layerItem = AppendItem(root, wxString::Format("%s", LayerName(layer)), kLayerImage,
                                              kLayerSelectedImage, new CLayerTreeItemData(layer, nullptr));
    for (CLevelObject* object : objects)
      AppendItem(layerItem, object->GetName(), kObjectImage, kObjectSelectedImage,
                 new CLayerTreeItemData(object->GetLayer(), object));
  }
}

CLevelObject* LevelLayersTree::GetItemObject(const wxTreeItemId& item) const {
  const CLayerTreeItemData* data = Data(item);
  return data ? data->GetObject() : nullptr;
}

int32_t LevelLayersTree::GetItemLayer(const wxTreeItemId& item) const {
  const CLayerTreeItemData* data = Data(item);
  return data ? data->GetLayer() : -1;
}

wxTreeItemId LevelLayersTree::GetLayerItem(const wxTreeItemId& item) const {
  // The root may carry an object as well, so it is excluded by name; otherwise its parent, an
  // invalid item, would be returned.
  if (item.IsOk() && item != GetRootItem() && GetItemObject(item) != nullptr) return GetItemParent(item);
  return item;
}

wxTreeItemId LevelLayersTree::AppendCopy(const wxTreeItemId& destination, const wxTreeItemId& item) {
  // The copy gets item data of its own, since the tree deletes the old data together with the old
  // item. Children are not copied here.
  const wxTreeItemId copy =
      AppendItem(destination, GetItemText(item), GetItemImage(item, wxTreeItemIcon_Normal),
                 GetItemImage(item, wxTreeItemIcon_Selected), new CLayerTreeItemData(Data(item)));
  SetItemImage(copy, GetItemImage(item, wxTreeItemIcon_Expanded), wxTreeItemIcon_Expanded);
  SetItemBold(copy, IsBold(item));
  return copy;
}

wxTreeItemId LevelLayersTree::MoveItem(const wxTreeItemId& destination, const wxTreeItemId& item) {
  const wxTreeItemId moved = AppendCopy(destination, item);
  CLevelObject* object = GetItemObject(item);
  // A layer move is not an undoable edit and marks nothing modified.
  if (GetItemObject(destination) == nullptr && object != nullptr) object->SetLayer(GetItemLayer(destination));
  CopyChildItems(item, moved);
  // Comes after the copying, as the text, data and children are read from the old item. Its id is
  // invalid from here on, which is why the copy is returned.
  Delete(item);
  Expand(destination);
  return moved;
}

void LevelLayersTree::CopyChildItems(const wxTreeItemId& source, const wxTreeItemId& destination) {
  // Pairs of (old item, its copy) whose children are still to copy.
  std::vector<std::pair<wxTreeItemId, wxTreeItemId>> pending{{source, destination}};
  while (!pending.empty()) {
    const auto [from, to] = pending.back();
    pending.pop_back();
    wxTreeItemIdValue cookie;
    // Each child is copied as it is met, so siblings keep their order although the stack is
    // emptied from its end.
    for (wxTreeItemId child = GetFirstChild(from, cookie); child.IsOk(); child = GetNextChild(from, cookie))
      pending.push_back({child, AppendCopy(to, child)});
  }
  // The old children are deleted only now, because the stack held their ids until the loop ended.
  DeleteChildren(source);
}

void LevelLayersTree::DropOn(wxTreeItemId target) {
  // Taken over and cleared at once, so that no early return leaves items behind for a later drop.
  const wxArrayTreeItemIds dragged = m_dragged;
  m_dragged.Clear();
  if (!target.IsOk()) target = GetRootItem();
  const auto isDragged = [&dragged](const wxTreeItemId& item) {
    for (size_t i = 0; i < dragged.size(); ++i)
      if (dragged[i] == item) return true;
    return false;
  };
  // Climbs from the target towards the root. If the target or an item above it is being dragged,
  // the whole drop is refused, since moving that item would delete the place it is to go to.
  for (wxTreeItemId item = target; item.IsOk() && item != GetRootItem(); item = GetItemParent(item)) {
    if (isDragged(item)) {
      CLogManager* log = CLogManager::GetSingleton();
      if (log) log->LogMessage("Can not move item(s) in \"Level Objects Tree\", destination is child of selection");
      return;
    }
  }
  // A drop on an object means the layer that holds it.
  const wxTreeItemId destination = GetLayerItem(target);
  // Objects go to layer items only: a drop on the hidden root moves nothing.
  if (!destination.IsOk() || destination == GetRootItem()) return;
  // Starts as the destination, so when nothing is moved the layer item itself gets selected below.
  wxTreeItemId last = destination;
  for (size_t i = 0; i < dragged.size(); ++i) {
    const wxTreeItemId& item = dragged[i];
    // Layer items and objects already in the target layer stay where they are. Dragging one object
    // from another layer together with one from the target layer moves just the first.
    if (!item.IsOk() || GetItemParent(item) == destination || GetItemObject(item) == nullptr) continue;
    last = MoveItem(destination, item);
  }
  EnsureVisible(last);
  ScrollTo(last);
  UnselectAll();
  SelectItem(last);
}

int LevelLayersTree::OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second) {
  const CLevelObject* a = GetItemObject(first);
  const CLevelObject* b = GetItemObject(second);
  return (a && b && a->GetName() > b->GetName()) ? 1 : 0;
}

void LevelLayersTree::OnBeginDrag(wxTreeEvent& event) {
  m_dragged.Clear();
  GetSelections(m_dragged);
  // The control refuses drags unless the handler allows them, and without this no end of drag
  // would follow.
  event.Allow();
}

void LevelLayersTree::OnEndDrag(wxTreeEvent& event) { DropOn(event.GetItem()); }

void LevelLayersTree::OnItemActivated(wxTreeEvent& event) {
  const wxTreeItemId item = event.GetItem();
  if (!item.IsOk()) return;
  // Activating an item changes nothing; it only warns about an object without a scene node or an
  // item without an object.
  if (CLevelObject* object = GetItemObject(item)) {
    if (object->GetSceneNode() == nullptr)
      EditorLogWarning(wxString::Format("Object %s ID : %d Has no Scene Node !!", object->GetName(), object->GetId()));
  } else {
    EditorLogWarning("Object not found !!!");
  }
}

CLayers_Window::CLayers_Window(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Layers Editor", wxDefaultPosition, wxDefaultSize, kLayersWindowStyle, "dialog") {
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  m_pTree = new LevelLayersTree(this, kLayersTreeId, wxDefaultPosition, wxDefaultSize, kLayersTreeStyle);
  sizer->Add(m_pTree, 1, wxEXPAND | wxALL, 1);
  SetSizer(sizer);
  Layout();
  Bind(wxEVT_CLOSE_WINDOW, &CLayers_Window::OnClose, this);
  Bind(wxEVT_SIZE, &CLayers_Window::OnSize, this);
}

void CLayers_Window::Refresh(CLevelObject* object) {
  m_pObject = object;
  m_layers.clear();
  m_pTree->DeleteAllItems();
  // DeleteAllItems removes the root as well, so it has to be added again before Fill uses it.
  m_pTree->AddRootItem();
  // Depth first in child order, the object itself first.
  std::vector<CLevelObject*> pending;
  if (object != nullptr) pending.push_back(object);
  while (!pending.empty()) {
    CLevelObject* next = pending.back();
    pending.pop_back();
    m_layers[next->GetLayer()].push_back(next);
    const auto& children = next->GetChildren();
    // Pushed in reverse, because the last one pushed is taken first. With children A and B, B goes
    // in before A, so A and everything below it are listed before B.
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
  }
  const CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
  // Indexing the map creates missing entries, so layers without objects also appear and can be
  // dropped on; lists already filled are left alone.
  if (const CEnumDefinition* layers = objects ? objects->FindEnum("Layers") : nullptr)
    for (int32_t layer = 0; layer < layers->GetValueCount(); ++layer) m_layers[layer];
  m_pTree->Fill(m_layers);
  Layout();
}

void CLayers_Window::ShowForObject(CLevelObject* object) {
  Refresh(object);
  Show(true);
  Raise();
}

void CLayers_Window::OnClose(wxCloseEvent&) {
  Freeze();
  // For a dialog this defers the deletion until pending events are handled, so the members can
  // still be used below.
  Destroy();
  if (m_closeNotice) {
    // Moved out and cleared before the call, so the notice runs once even if it leads back here.
    const std::function<void()> notice = std::move(m_closeNotice);
    m_closeNotice = nullptr;
    notice();
  }
}

void CLayers_Window::OnSize(wxSizeEvent& event) {
  Layout();
  // Lets the default size handling run as well.
  event.Skip();
}
