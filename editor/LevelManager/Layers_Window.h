// The layers window: the objects of a subtree grouped by their layer, with
// the layers named by the components library's enumeration "Layers". Dragging
// objects onto a layer's item moves them to that layer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <wx/dialog.h>
#include <wx/treectrl.h>

#include "WxEx/TreeCtrlFiltered.h"

class CLevelObject;

// One item of the layers tree: a layer (no object) or an object on a layer.
class CLayerTreeItemData : public wxTreeItemData {
 public:
  CLayerTreeItemData(int32_t layer, CLevelObject* object) : m_layer(layer), m_pObject(object) {}
  // A copy of the other item's data; layer -1 and no object for none.
  explicit CLayerTreeItemData(const CLayerTreeItemData* other)
      : m_layer(other ? other->m_layer : -1), m_pObject(other ? other->m_pObject : nullptr) {}
  // The copy belongs to no item until it is given to one.
  CLayerTreeItemData(const CLayerTreeItemData& other)
      : wxTreeItemData(), m_layer(other.m_layer), m_pObject(other.m_pObject) {}
  CLayerTreeItemData& operator=(const CLayerTreeItemData&) = delete;

  int32_t GetLayer() const { return m_layer; }
  CLevelObject* GetObject() const { return m_pObject; }

 private:
  int32_t m_layer;
  CLevelObject* m_pObject;  // not owned
};

using LayersMap = std::map<int32_t, std::vector<CLevelObject*>>;

class LevelLayersTree : public TreeCtrlFiltered<CLayerTreeItemData> {
 public:
  // Only the layers window builds the tree: the class registry's default
  // construction is a mistake.
  LevelLayersTree();
  LevelLayersTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);

  // The root item, standing for the level's root object.
  void AddRootItem();
  // One item per layer of the map, in rising layer order, with its objects.
  void Fill(const LayersMap& layers);

  CLevelObject* GetItemObject(const wxTreeItemId& item) const;
  int32_t GetItemLayer(const wxTreeItemId& item) const;
  // The layer item of an object item; any other item itself.
  wxTreeItemId GetLayerItem(const wxTreeItemId& item) const;
  // Re-creates the item under the destination and deletes the old one; an
  // object moved onto a layer item takes that layer.
  wxTreeItemId MoveItem(const wxTreeItemId& destination, const wxTreeItemId& item);
  void CopyChildItems(const wxTreeItemId& source, const wxTreeItemId& destination);

  // The drop of the dragged items onto the target item (the root when the
  // target is not valid).
  void DropOn(wxTreeItemId target);
  void SetDraggedItems(const wxArrayTreeItemIds& items) { m_dragged = items; }

 protected:
  int OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second) override;

 private:
  const CLayerTreeItemData* Data(const wxTreeItemId& item) const;
  wxTreeItemId AppendCopy(const wxTreeItemId& destination, const wxTreeItemId& item);
  void OnBeginDrag(wxTreeEvent& event);
  void OnEndDrag(wxTreeEvent& event);
  void OnItemActivated(wxTreeEvent& event);

  wxArrayTreeItemIds m_dragged;

  wxDECLARE_DYNAMIC_CLASS(LevelLayersTree);
};

class CLayers_Window : public wxDialog {
 public:
  explicit CLayers_Window(wxWindow* parent = nullptr);

  using wxDialog::Refresh;
  // Refills the window from the object's subtree.
  void Refresh(CLevelObject* object);
  // Refills the window from the object's subtree and brings it up.
  void ShowForObject(CLevelObject* object);
  // The object the window was last filled with.
  CLevelObject* GetRoot() const { return m_pObject; }
  LevelLayersTree* GetTree() const { return m_pTree; }
  // Called once, when the window closes, before it is destroyed.
  void SetCloseNotice(std::function<void()> notice) { m_closeNotice = std::move(notice); }

 private:
  void OnClose(wxCloseEvent& event);
  void OnSize(wxSizeEvent& event);

  LevelLayersTree* m_pTree = nullptr;
  LayersMap m_layers;
  CLevelObject* m_pObject = nullptr;
  std::function<void()> m_closeNotice;
};
