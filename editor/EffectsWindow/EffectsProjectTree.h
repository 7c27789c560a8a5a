// The effects project's tree as the project file sees it: filters, effects
// and particle systems with the data each item carries, behind an interface
// the project panel's tree control and the in-memory tree below both give.
#pragma once

#include <memory>
#include <vector>

#include <wx/string.h>
#include <wx/treebase.h>

#include "ParticlesSystem/EmitterInstance.h"

class IEffectInterface;

// What a project-tree item stands for: a filter, an effect, or one of an
// effect's particle systems (its emitter).
class CEffectTreeItemData : public wxTreeItemData {
 public:
  // A filter.
  CEffectTreeItemData() = default;
  // An effect item.
  explicit CEffectTreeItemData(IEffectInterface* effect) : m_effect(effect), m_filter(false) {}
  // A particle-system item of the effect.
  CEffectTreeItemData(const cindel::CEmitterInstancePtr& emitter, IEffectInterface* effect)
      : m_effect(effect), m_emitter(emitter), m_filter(false) {}
  // A copy of the other item's data; a filter without one.
  explicit CEffectTreeItemData(const CEffectTreeItemData* other)
      : m_effect(other != nullptr ? other->m_effect : nullptr),
        m_emitter(other != nullptr ? other->m_emitter : cindel::CEmitterInstancePtr()),
        m_filter(other == nullptr || other->m_filter) {}

  IEffectInterface* GetEffect() const { return m_effect; }
  const cindel::CEmitterInstancePtr& GetEmitter() const { return m_emitter; }
  bool IsFilter() const { return m_filter; }
  // An effect and no emitter.
  bool IsEffect() const { return m_effect != nullptr && !m_emitter; }

 private:
  IEffectInterface* m_effect = nullptr;  // not owned
  cindel::CEmitterInstancePtr m_emitter;
  bool m_filter = true;
};

// The operations of a tree control the project file uses. Invalid ids answer
// "none" where an item is missing (no child, no sibling, the root's parent).
class IEffectsProjectTree {
 public:
  virtual ~IEffectsProjectTree() = default;
  virtual wxTreeItemId GetRootItem() const = 0;
  virtual wxTreeItemId GetItemParent(const wxTreeItemId& item) const = 0;
  virtual wxTreeItemId GetFirstChild(const wxTreeItemId& item) const = 0;
  virtual wxTreeItemId GetNextSibling(const wxTreeItemId& item) const = 0;
  virtual wxString GetItemText(const wxTreeItemId& item) const = 0;
  // None for the root.
  virtual CEffectTreeItemData* GetItemData(const wxTreeItemId& item) const = 0;
  // A new last child of the parent, labelled, carrying filter data.
  virtual wxTreeItemId AppendFilter(const wxTreeItemId& parent, const wxString& label) = 0;
};

// A project tree kept in memory, for work without the effects window: a root
// "Root" without data and items in the order they were appended.
class CEffectsProjectItems : public IEffectsProjectTree {
 public:
  CEffectsProjectItems();
  ~CEffectsProjectItems() override;
  CEffectsProjectItems(const CEffectsProjectItems&) = delete;
  CEffectsProjectItems& operator=(const CEffectsProjectItems&) = delete;

  wxTreeItemId GetRootItem() const override;
  wxTreeItemId GetItemParent(const wxTreeItemId& item) const override;
  wxTreeItemId GetFirstChild(const wxTreeItemId& item) const override;
  wxTreeItemId GetNextSibling(const wxTreeItemId& item) const override;
  wxString GetItemText(const wxTreeItemId& item) const override;
  CEffectTreeItemData* GetItemData(const wxTreeItemId& item) const override;
  wxTreeItemId AppendFilter(const wxTreeItemId& parent, const wxString& label) override;

  // A new last child of the parent; the tree owns the data (none allowed).
  wxTreeItemId AppendItem(const wxTreeItemId& parent, const wxString& label, CEffectTreeItemData* data);
  // Every item but a new, empty root.
  void DeleteAllItems();

 private:
  struct SItem {
    wxString label;
    std::unique_ptr<CEffectTreeItemData> data;
    SItem* parent = nullptr;
    size_t index = 0;  // among the parent's children
    std::vector<std::unique_ptr<SItem>> children;
  };
  static SItem* ItemOf(const wxTreeItemId& item) { return static_cast<SItem*>(item.GetID()); }

  std::unique_ptr<SItem> m_root;
};
