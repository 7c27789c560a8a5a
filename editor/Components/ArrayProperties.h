// The structured kinds: a keyed curve with its display colour, and an array
// of element containers copied from one element template.
#pragma once

#include <vector>

#include "Components/BaseProperty.h"

class CurveTrack;
class TiXmlElement;
namespace pugi {
class xml_node;
}

class CCurveProperty : public CBaseProperty {
 public:
  static constexpr int kType = PROPERTY_CURVE;
  // Tangent type of the keys made here.
  static constexpr int kTangentType = 2;

  // Two keys, (0, 0) and (1, 0); a curve has no text form, the value is ignored.
  CCurveProperty(const wxString& name, const wxString& value, const wxString& description);
  // From a curve: its colour and a deep copy of its track.
  CCurveProperty(const CBaseProperty* source, bool link);
  ~CCurveProperty() override;

  void Serialize(CMemoryStream& stream) const override;
  bool Deserialize(CMemoryStream& stream) override;
  // The number of keys.
  void GetValueString(wxString& out) const override;
  bool SetValueString(const wxString& text) override;
  int GetType() const override { return kType; }
  void ExportValue(CMemoryStream& stream, CGameObjectTemplate* exported,
                   CGameObjectTemplate* parent) const override;

  // The curve as "color", "visible" and "keys" children of the element.
  void WriteXml(TiXmlElement& element) const;
  void ReadXml(const TiXmlElement& element);
  void WriteXml(pugi::xml_node& element) const;
  void ReadXml(const pugi::xml_node& element);

  CurveTrack* GetTrack() const { return m_pTrack; }
  orvane::video::SColor GetColour() const;
  void SetColour(orvane::video::SColor colour);

  DECLARE_PROPERTY_POOL(CCurveProperty);

 private:
  // Appends a key with the tangent types of this kind.
  void AddKey(float time, float value);
  void WriteKeys(CMemoryStream& stream) const;

  CurveTrack* m_pTrack;
};

// A change of the elements not yet shown by the property grid.
struct SArrayChange {
  enum EKind { REMOVED = 0, INSERTED = 1, MOVED_UP = 2, MOVED_DOWN = 3 };
  int32_t kind;
  int32_t index;  // before a move
  bool operator==(const SArrayChange& o) const { return kind == o.kind && index == o.index; }
};

class CArrayProperty : public CBaseProperty {
 public:
  static constexpr int kType = PROPERTY_ARRAY;
  // FixArrayLabels modes besides an element index.
  static constexpr int kLabelsAll = -1;
  static constexpr int kLabelsNumbered = -2;

  CArrayProperty(const wxString& name, const wxString& value, const wxString& description);
  CArrayProperty(const CBaseProperty* source, bool link);
  ~CArrayProperty() override;

  void Serialize(CMemoryStream& stream) const override;
  bool Deserialize(CMemoryStream& stream) override;
  void GetValueString(wxString& out) const override;
  // The size, then ApplySize; a text that is not a size of 0 or more is
  // refused and logged.
  bool SetValueString(const wxString& text) override;
  int GetType() const override { return kType; }
  // The size, then every exported property of every element.
  void ExportValue(CMemoryStream& stream, CGameObjectTemplate* exported,
                   CGameObjectTemplate* parent) const override;

  int GetSize() const { return m_size; }
  int GetElementCount() const { return static_cast<int>(GetElements().size()); }
  CPropertiesContainer* GetElement(int index) const;
  // Stores the wanted count; a negative one is refused (false).
  bool SetSize(int size);
  // Creates or deletes elements until their count is the size.
  void ApplySize();
  void AddElement();
  // Each returns the index of the element made or moved, or its index
  // argument when nothing changed.
  int InsertElement(int index);
  int InsertElementCopy(int index, const CPropertiesContainer& source);
  int CloneElement(int index);
  void RemoveElement(int index);
  int MoveElementUp(int index);
  int MoveElementDown(int index);
  int MoveElement(int from, int to);
  // Makes the element captions unique: one element (mode = its index), all
  // against those before them (kLabelsAll), or numbered after element 0
  // (kLabelsNumbered).
  void FixArrayLabels(int mode);

  const std::vector<SArrayChange>& GetChanges() const { return m_changes; }
  // Called by the property grid once it has shown the changes: forgets them
  // and deletes the elements taken out of the array.
  void ClearChanges();
  // Elements taken out and not yet released by ClearChanges.
  const std::vector<CPropertiesContainer*>& GetRemovedElements() const { return m_removed; }
  bool AreLabelsDirty() const { return m_labelsDirty; }
  void SetLabelsDirty(bool dirty) { m_labelsDirty = dirty; }
  // Set by every change of the elements, until the level object that shows
  // the array has applied it (CLevelObject::ApplyArrayProperty).
  bool IsMarkedChanged() const { return m_markedChanged; }
  void SetMarkedChanged(bool changed) { m_markedChanged = changed; }

  DECLARE_PROPERTY_POOL(CArrayProperty);

 private:
  CPropertiesContainer* NewElement(const CPropertiesContainer& source);
  void TakeOut(int index);
  // Position of the label property in an element; -1 when there is none.
  int FindLabelPosition() const;

  int32_t m_size;
  std::vector<SArrayChange> m_changes;
  std::vector<CPropertiesContainer*> m_removed;
  bool m_labelsDirty;
  bool m_markedChanged = false;
};
