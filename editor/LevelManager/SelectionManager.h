// The selection manager: the single owner of the editor's selection of level
// objects, and the registry of the inspectors that follow it.
#pragma once

#include <cstddef>
#include <list>
#include <unordered_map>
#include <vector>

#include "orvane/core/aabbox3d.h"
#include "orvane/core/quaternion.h"
#include "orvane/core/vector3d.h"

class CBaseProperty;
class CLevelObject;

// A window or tool that follows the selection and the values of object
// properties. Implementers register with the selection manager and unregister
// in their own destructor (after testing CSelectionManager::Exists).
class CLevelObjectInspector {
 public:
  virtual ~CLevelObjectInspector() = default;
  virtual void OnSelectionChanged() {}
  // sender is only compared for identity: an inspector recognises its own
  // change by it.
  virtual void OnPropertyChanged(CLevelObject* /*object*/, CBaseProperty* /*property*/,
                                 const void* /*sender*/) {}
};

// One element of the selection.
struct SSelectionEntry {
  CLevelObject* object;
  // The selection pass in which the object was last confirmed; 0 for Select.
  int pass;
};

class CLevelWindow;

class CSelectionManager {
 public:
  // The stable walk of the selection while entries are removed needs a list.
  using SelectionList = std::list<SSelectionEntry>;

  // ApplyToSelection flags.
  static constexpr int kApplyCommit = 1;
  static constexpr int kApplyPosition = 2;
  static constexpr int kApplyRotation = 4;
  static constexpr int kApplyScale = 8;

  CSelectionManager();
  // Releases both lists without calling an inspector or unmarking an object.
  ~CSelectionManager();
  CSelectionManager(const CSelectionManager&) = delete;
  CSelectionManager& operator=(const CSelectionManager&) = delete;

  static CSelectionManager* GetSingleton();
  static bool Exists();

  // ---- Inspectors ----
  // Appends in registration order; an inspector registered twice is told
  // twice. Null is ignored.
  void AddInspector(CLevelObjectInspector* inspector);
  // Removes the first registration of the inspector; nothing when it is not
  // registered. Safe from inside a notification: the removed inspector is
  // not called again by it.
  void RemoveInspector(CLevelObjectInspector* inspector);
  int GetInspectorCount() const;
  // Every inspector in registration order, the sender included; nobody when
  // the sender is the selection manager itself.
  void NotifyPropertyChanged(CLevelObject* object, CBaseProperty* property, const void* sender);
  void NotifySelectionChanged();

  // ---- Selection ----
  // Hidden and frozen objects are not selected. Selecting an object twice
  // gives two entries.
  void Select(CLevelObject* object);
  // Removes one entry of the object; always clears its selected mark.
  void Deselect(CLevelObject* object);
  // Removes every entry of the object.
  void RemoveFromSelection(CLevelObject* object);
  void ClearSelection();
  // A pass makes the selection equal to the objects confirmed in it with one
  // notification at its end.
  void BeginSelectionPass();
  void SelectInPass(CLevelObject* object);
  void EndSelectionPass();

  bool IsSelected(const CLevelObject* object) const;
  int GetSelectionCount() const { return static_cast<int>(m_selection.size()); }
  CLevelObject* GetFirstSelected() const;
  const SelectionList& GetSelection() const { return m_selection; }
  // The centre and the joined box of the selected objects as they are now.
  const orvane::core::vector3df& GetSelectionCentre() const {
    if (m_centreStale) MeasureSelection();
    return m_centre;
  }
  const orvane::core::aabbox3df& GetSelectionBox() const {
    if (m_centreStale) MeasureSelection();
    return m_box;
  }
  // Called after the selection or a selected object changed: the centre and
  // box are measured again at their next read, once for however many
  // changes came before it (a step of a drag changes every selected object).
  void UpdateSelectionCentre() { m_centreStale = true; }

  // ---- Transforms of the whole selection, in selection order ----
  void TranslateSelection(const orvane::core::vector3df& offset, bool commit);
  void ScaleSelection(const orvane::core::vector3df& factors, bool commit);
  void ScaleSelectionAround(const orvane::core::vector3df& factors, const orvane::core::vector3df& pivot,
                            bool commit);
  void RotateSelection(const orvane::core::quaternion& rotation, bool commit);
  void RotateSelectionAround(const orvane::core::quaternion& rotation, const orvane::core::vector3df& pivot,
                             bool commit);
  // Reports one step of an interactive transform (kApplyPosition,
  // kApplyRotation, kApplyScale) and, with kApplyCommit, finishes it.
  void ApplyToSelection(int flags);

  // The window's camera looks at the selection's centre from the length of
  // the selection box's extent; nothing without a selection or window.
  void FocusSelection(CLevelWindow* window);

 private:
  template <class Call>
  void ForEachInspector(Call call);
  // Rebuilds the first-entry index after entries went.
  void IndexSelection();
  void MeasureSelection() const;

  // Null marks an inspector removed during a notification; the gaps are
  // closed when the outermost notification ends.
  std::vector<CLevelObjectInspector*> m_inspectors;
  int m_notifyDepth;
  bool m_inspectorGaps;
  SelectionList m_selection;
  // Each selected object's first entry and its number of entries: selection
  // tests and pass confirmations without walking the list.
  struct SEntryIndex {
    SelectionList::iterator first;
    int count;
  };
  std::unordered_map<const CLevelObject*, SEntryIndex> m_entryOf;
  int m_pass;
  bool m_changed;
  mutable orvane::core::vector3df m_centre;
  mutable orvane::core::aabbox3df m_box;
  mutable bool m_centreStale = false;
};
