// Records, exports and element operations of the curve and array kinds.
#include "Components/ArrayProperties.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include <pugixml.hpp>
#include <tinyxml.h>
#include <wx/pen.h>

#include "Components/PropertiesContainer.h"
#include "CurveEditor/CurveTrack.h"
#include "IO/MemoryStream.h"
#include "tbx/core/numberFormat.h"

// Stores curves and arrays as properties and moves them between memory, level records, XML and the
// game's export. A curve owns one track, whose keys are replaced as a whole by either reader and
// written by WriteKeys for both record and export. An array keeps its wanted size apart from its
// elements: reading a record or calling SetSize changes only the number, and ApplySize then
// creates or deletes elements to match. Element edits also log their steps in m_changes and hold
// removed elements until ClearChanges. Labels are made unique by FixArrayLabels after elements are
// added.
IMPLEMENT_PROPERTY_POOL(CCurveProperty);
IMPLEMENT_PROPERTY_POOL(CArrayProperty);

namespace {

// Time, value, four tangent floats and two 16-bit tangent types.
constexpr int kKeyRecordSize = 6 * 4 + 2 * 2;

// Numbers in level files are C-locale text whatever the user's locale.
std::string FormatFloat(float value) { return tbx::FormatNumber("%#.7g", static_cast<double>(value)); }

// A missing attribute reads as 0, so a key without a time lands at time 0.
float AttributeFloat(const pugi::xml_node& element, const char* name) {
  const pugi::xml_attribute attribute = element.attribute(name);
  return attribute ? tbx::ParseFloat(attribute.value()) : 0.0f;
}

}  // namespace

// ---------------------------------------------------------------------------
// Curve

CCurveProperty::CCurveProperty(const wxString& name, const wxString&, const wxString& description)
    : CBaseProperty(name, description), m_pTrack(new CurveTrack(0.0f, 0.0f, nullptr)) {
  // A new curve is flat: two keys of value 0 at times 0 and 1.
  AddKey(0.0f, 0.0f);
  AddKey(1.0f, 0.0f);
  m_pTrack->Update();
}

// Copies the source's track rather than sharing it, because each property deletes its own in the
// destructor. A null source, or one of another kind, gives the flat default curve; m_pTrack is set
// on both paths, and the other methods use it without a test.
CCurveProperty::CCurveProperty(const CBaseProperty* source, bool link)
    : CBaseProperty(source, link), m_pTrack(nullptr) {
  if (source != nullptr && source->GetType() == kType) {
    const auto* pSource = static_cast<const CCurveProperty*>(source);
    m_pTrack = new CurveTrack(*pSource->m_pTrack);
    SetColour(pSource->GetColour());
    return;
  }
  m_pTrack = new CurveTrack(0.0f, 0.0f, nullptr);
  AddKey(0.0f, 0.0f);
  AddKey(1.0f, 0.0f);
  m_pTrack->Update();
}

CCurveProperty::~CCurveProperty() { delete m_pTrack; }

// Handles start level, half a unit to each side of the key. The track puts the key in time order,
// so the new key is not necessarily the last one.
void CCurveProperty::AddKey(float time, float value) {
  const CurveTangent left{-0.5f, 0.0f, kTangentType};
  const CurveTangent right{0.5f, 0.0f, kTangentType};
  m_pTrack->AddKey(new CurveKey(time, value, left, right));
}

// Alpha is reported as 255 whatever was set, as only red, green and blue are taken from the pen.
orvane::video::SColor CCurveProperty::GetColour() const {
  const wxColour pen = m_pTrack->m_curvePen->GetColour();
  return orvane::video::SColor(255, pen.Red(), pen.Green(), pen.Blue());
}

// The alpha of the given colour is dropped; only the other three channels reach the track.
void CCurveProperty::SetColour(orvane::video::SColor colour) {
  m_pTrack->MakeOwnPens();
  m_pTrack->SetPenColour(static_cast<unsigned char>(colour.getRed()),
                         static_cast<unsigned char>(colour.getGreen()),
                         static_cast<unsigned char>(colour.getBlue()));
}

// Writes the count and then 28 bytes a key, so two keys take 56 bytes after the count. Deserialize
// reads the fields in this same order, and kKeyRecordSize has to change with them.
void CCurveProperty::WriteKeys(CMemoryStream& stream) const {
  stream.WriteInt(m_pTrack->GetKeyCount());
  for (int i = 0; i < m_pTrack->GetKeyCount(); ++i) {
    const CurveKey* pKey = m_pTrack->GetKey(i);
    stream.WriteFloat32(pKey->m_time);
    stream.WriteFloat32(pKey->m_value);
    stream.WriteFloat32(pKey->m_left.m_dx);
    stream.WriteFloat32(pKey->m_left.m_dy);
    stream.WriteFloat32(pKey->m_right.m_dx);
    stream.WriteFloat32(pKey->m_right.m_dy);
    stream.WriteInt16(static_cast<short>(pKey->m_left.m_type));
    stream.WriteInt16(static_cast<short>(pKey->m_right.m_type));
  }
}

void CCurveProperty::Serialize(CMemoryStream& stream) const {
  CBaseProperty::Serialize(stream);
  WriteKeys(stream);
  const orvane::video::SColor colour = GetColour();
  // These four bytes follow the keys and are the 4 that Deserialize sets aside when it checks the
  // key count.
  stream.WriteUChar(static_cast<unsigned char>(colour.getAlpha()));
  stream.WriteUChar(static_cast<unsigned char>(colour.getRed()));
  stream.WriteUChar(static_cast<unsigned char>(colour.getGreen()));
  stream.WriteUChar(static_cast<unsigned char>(colour.getBlue()));
}

bool CCurveProperty::Deserialize(CMemoryStream& stream) {
  if (!CBaseProperty::Deserialize(stream)) return false;
  const int count = stream.ReadInt();
  const int remaining = stream.GetSize() - stream.GetPosition();
  // The count is checked against the bytes left before any memory is sized by it. With 60 bytes
  // left, 4 belong to the colour and 56 / 28 allows 2 keys, so a count of 3 is refused.
  if (stream.HasError() || count < 0 || count > (remaining - 4) / kKeyRecordSize) {
    LogPropertyError(wxString::Format(
        "The curve \"%s\" has a bad key count %d in its record; the curve is kept.", GetName(), count));
    return false;
  }
  // The whole key list is read and checked before the track changes: a key
  // with a number that is not finite (NaN, infinity) refuses the record.
  struct SKeyRecord {
    float time, value, leftX, leftY, rightX, rightY;
    short leftType, rightType;
  };
  std::vector<SKeyRecord> records(static_cast<size_t>(count));
  for (SKeyRecord& r : records) {
    r.time = stream.ReadFloat();
    r.value = stream.ReadFloat();
    r.leftX = stream.ReadFloat();
    r.leftY = stream.ReadFloat();
    r.rightX = stream.ReadFloat();
    r.rightY = stream.ReadFloat();
    r.leftType = stream.ReadShort();
    r.rightType = stream.ReadShort();
    for (const float number : {r.time, r.value, r.leftX, r.leftY, r.rightX, r.rightY}) {
      if (std::isfinite(number)) continue;
      LogPropertyError(wxString::Format(
          "The curve \"%s\" has a key that is not a number in its record; the curve is kept.", GetName()));
      return false;
    }
  }
  // From here on the old keys are gone; the refusals above all return before this point.
  m_pTrack->DeleteAllKeys();
  for (const SKeyRecord& r : records) {
    AddKey(r.time, r.value);
    // AddKey does not return the key it made, so it is searched for by time. After times 0 and 1,
    // a record at 0.5 is sorted between them; the scan passes 0 and 0.5, stops at 1 and leaves
    // pKey on the 0.5 key.
    CurveKey* pKey = m_pTrack->GetKey(m_pTrack->GetKeyCount() - 1);
    // Keys of equal time keep their record order, so the last added is the
    // last of its time, not always the last of the track.
    for (int k = 0; k < m_pTrack->GetKeyCount(); ++k) {
      CurveKey* pCandidate = m_pTrack->GetKey(k);
      if (pCandidate->m_time > r.time) break;
      pKey = pCandidate;
    }
    pKey->m_left.m_dx = r.leftX;
    pKey->m_left.m_dy = r.leftY;
    pKey->m_right.m_dx = r.rightX;
    pKey->m_right.m_dy = r.rightY;
    pKey->SetLeftType(r.leftType);
    pKey->SetRightType(r.rightType);
  }
  // The track is updated once, after every key has its final handles and types.
  m_pTrack->Update();
  unsigned char alpha = 0, red = 0, green = 0, blue = 0;
  // SetColour ignores alpha, but the byte has to be read to bring the stream to red.
  stream.ReadUChar(alpha);
  stream.ReadUChar(red);
  stream.ReadUChar(green);
  stream.ReadUChar(blue);
  SetColour(orvane::video::SColor(alpha, red, green, blue));
  return !stream.HasError();
}

// The text of a curve is just its number of keys, such as "2".
void CCurveProperty::GetValueString(wxString& out) const {
  out = DecimalText(static_cast<unsigned>(m_pTrack->GetKeyCount()));
}

// Accepts any text and changes nothing, so writing back the key count from GetValueString leaves
// the curve as it was.
bool CCurveProperty::SetValueString(const wxString&) { return true; }

// The export holds the keys alone, without the base record and the colour that Serialize adds.
void CCurveProperty::ExportValue(CMemoryStream& stream, CGameObjectTemplate*, CGameObjectTemplate*) const {
  WriteKeys(stream);
}

void CCurveProperty::WriteXml(pugi::xml_node& element) const {
  const orvane::video::SColor colour = GetColour();
  element.append_child("color").append_attribute("value").set_value(
      wxString::Format("%d %d %d", colour.getRed(), colour.getGreen(), colour.getBlue()).utf8_string().c_str());
  element.append_child("visible").append_attribute("value").set_value(IsVisible() ? "true" : "false");
  pugi::xml_node keys = element.append_child("keys");
  keys.append_attribute("count").set_value(m_pTrack->GetKeyCount());
  for (int i = 0; i < m_pTrack->GetKeyCount(); ++i) {
    const CurveKey* pKey = m_pTrack->GetKey(i);
    pugi::xml_node key = keys.append_child("key");
    key.append_attribute("time").set_value(FormatFloat(pKey->m_time).c_str());
    key.append_attribute("value").set_value(FormatFloat(pKey->m_value).c_str());
    // Each key gets two tangent elements, left first; ReadXml tells them apart by "dir" and not by
    // their order.
    for (const bool right : {false, true}) {
      const CurveTangent& t = right ? pKey->m_right : pKey->m_left;
      pugi::xml_node tangent = key.append_child("tangent");
      tangent.append_attribute("x").set_value(FormatFloat(t.m_dx).c_str());
      tangent.append_attribute("y").set_value(FormatFloat(t.m_dy).c_str());
      tangent.append_attribute("type").set_value(t.m_type);
      tangent.append_attribute("dir").set_value(right ? "right" : "left");
    }
  }
}

// Handles the children in document order and skips names it does not know. Parts that are absent
// keep their present state: without a "keys" element the existing keys stay. Unlike Deserialize,
// it does not refuse the whole curve for one bad number but leaves out that key or handle and goes
// on.
void CCurveProperty::ReadXml(const pugi::xml_node& element) {
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const std::string name = child.name();
    if (name == "color") {
      int red = 0, green = 0, blue = 0;
      // All three numbers have to be read: "255 128" converts only two and the present colour is
      // kept.
      if (std::sscanf(child.attribute("value").value(), "%d %d %d", &red, &green, &blue) == 3)
        SetColour(orvane::video::SColor(255, static_cast<unsigned>(red), static_cast<unsigned>(green),
                                        static_cast<unsigned>(blue)));
      else
        LogPropertyError(
            wxString::Format("The curve \"%s\" has an unreadable colour; it is kept.", GetName()));
    } else if (name == "visible") {
      // Only the exact text "false" has an effect; any other value leaves the visibility as it is.
      if (std::string(child.attribute("value").value()) == "false") SetVisible(false);
    } else if (name == "keys") {
      // The old keys go as soon as the element is met, so an empty "keys" element gives a curve
      // without keys.
      m_pTrack->DeleteAllKeys();
      for (pugi::xml_node keyElement = child.first_child(); keyElement; keyElement = keyElement.next_sibling()) {
        if (keyElement.type() != pugi::node_element) continue;
        const float time = AttributeFloat(keyElement, "time");
        const float value = AttributeFloat(keyElement, "value");
        if (!std::isfinite(time) || !std::isfinite(value)) {
          LogPropertyError(wxString::Format(
              "The curve \"%s\" has a key whose time or value is not a number; the key is left out.", GetName()));
          continue;
        }
        auto* pKey = new CurveKey(time, value, {-0.5f, 0.0f, kTangentType}, {0.5f, 0.0f, kTangentType});
        // The pointer is kept across AddKey, so the tangents below reach the right key wherever
        // the track sorted it.
        m_pTrack->AddKey(pKey);
        for (pugi::xml_node tangentElement = keyElement.first_child(); tangentElement;
             tangentElement = tangentElement.next_sibling()) {
          if (tangentElement.type() != pugi::node_element) continue;
          const float x = AttributeFloat(tangentElement, "x");
          const float y = AttributeFloat(tangentElement, "y");
          const int type = tangentElement.attribute("type").as_int();
          // Any "dir" other than "right", including a missing one, means the left handle.
          const bool right = std::string(tangentElement.attribute("dir").value()) == "right";
          CurveTangent& tangent = right ? pKey->m_right : pKey->m_left;
          if (std::isfinite(x) && std::isfinite(y)) {
            tangent.m_dx = x;
            tangent.m_dy = y;
          } else {
            LogPropertyError(wxString::Format(
                "The curve \"%s\" has a handle that is not a number; the handle keeps its default.", GetName()));
          }
          // The type is applied even when the handle's numbers were refused.
          if (right)
            pKey->SetRightType(type);
          else
            pKey->SetLeftType(type);
        }
      }
      m_pTrack->Update();
    }
  }
}

// The TinyXML forms go through the same reader and writer: the element's
// children cross over as XML text.
void CCurveProperty::WriteXml(TiXmlElement& element) const {
  pugi::xml_document document;
  // The text needs a single root to be parsed, so the children are written under a temporary "p"
  // element, which is itself not copied over.
  pugi::xml_node holder = document.append_child("p");
  WriteXml(holder);
  std::ostringstream text;
  document.save(text, "", pugi::format_raw | pugi::format_no_declaration);
  TiXmlDocument parsed;
  parsed.Parse(text.str().c_str());
  // InsertEndChild adds a clone, so the copied children outlive the temporary document. If the
  // text yields no root, the element gets nothing.
  if (const TiXmlElement* root = parsed.RootElement())
    for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
      element.InsertEndChild(*child);
}

void CCurveProperty::ReadXml(const TiXmlElement& element) {
  TiXmlPrinter printer;
  element.Accept(&printer);
  pugi::xml_document document;
  // The printer writes the element itself, so the document's first child stands for it and its
  // children are what the reader walks. Text that fails to parse leaves the curve unchanged.
  if (document.load_string(printer.CStr())) ReadXml(document.first_child());
}

// ---------------------------------------------------------------------------
// Array

CArrayProperty::CArrayProperty(const wxString& name, const wxString& value, const wxString& description)
    : CBaseProperty(name, description), m_size(0), m_labelsDirty(true) {
  // The size is 0 until this succeeds, so a refused text leaves an array of size 0.
  SetValueString(value);
}

// Takes over the size but not the elements, nor the source's logged changes and removed elements.
CArrayProperty::CArrayProperty(const CBaseProperty* source, bool link)
    : CBaseProperty(source, link), m_size(0), m_labelsDirty(true) {
  if (source != nullptr && source->GetType() == kType) {
    const auto* pSource = static_cast<const CArrayProperty*>(source);
    m_size = pSource->m_size;
    m_labelsDirty = pSource->m_labelsDirty;
  }
}

// Frees the elements that were taken out but are still held in m_removed.
CArrayProperty::~CArrayProperty() { ClearChanges(); }

// The record holds the size alone; the elements are not part of it.
void CArrayProperty::Serialize(CMemoryStream& stream) const {
  CBaseProperty::Serialize(stream);
  stream.WriteInt(m_size);
}

bool CArrayProperty::Deserialize(CMemoryStream& stream) {
  if (!CBaseProperty::Deserialize(stream)) return false;
  const int size = stream.ReadInt();
  if (stream.HasError() || size < 0) {
    LogPropertyError(wxString::Format("The array \"%s\" has a bad size %d in its record.", GetName(), size));
    return false;
  }
  // Only the number changes here. Until ApplySize runs, m_size and GetElementCount may differ.
  m_size = size;
  return true;
}

void CArrayProperty::GetValueString(wxString& out) const { out = DecimalText(m_size); }

// Setting the text resizes at once: "3" on five elements deletes the last two, and on one element
// adds two copies of the template.
bool CArrayProperty::SetValueString(const wxString& text) {
  NoteEdit();
  int size = 0;
  if (!StringToInt(text, size)) {
    // An empty value in a definition is an empty array; anything else that is
    // not a number is refused rather than read as 0, which deletes every element.
    if (!text.empty()) {
      LogPropertyError(
          wxString::Format("The array \"%s\" refuses the size \"%s\": not a number.", GetName(), text));
      return false;
    }
  }
  if (!SetSize(size)) return false;
  ApplySize();
  return true;
}

// Sets the wanted size without touching the elements; ApplySize has to follow for them to match. A
// negative size is refused and the old one kept.
bool CArrayProperty::SetSize(int size) {
  if (size < 0) {
    LogPropertyError(wxString::Format("The array \"%s\" refuses the negative size %d.", GetName(), size));
    return false;
  }
  m_size = size;
  return true;
}

// Null for an index outside the elements that exist, whatever m_size says.
CPropertiesContainer* CArrayProperty::GetElement(int index) const {
  if (index < 0 || index >= GetElementCount()) return nullptr;
  return GetElements()[static_cast<size_t>(index)];
}

// Builds an element from the source for this array and, when the array is global, marks each of
// its properties global as well. The result may be null, so callers test it before they change the
// array.
CPropertiesContainer* CArrayProperty::NewElement(const CPropertiesContainer& source) {
  CPropertiesContainer* pElement = source.CreateArrayElement(this);
  if (pElement != nullptr && IsGlobal()) {
    for (CBaseProperty* pProperty : pElement->GetProperties())
      pProperty->SetPropertyFlags(PROPERTY_IS_GLOBAL);
  }
  return pElement;
}

// Brings the elements to m_size by deleting from the end or appending copies of the template.
// Unlike RemoveElement, it deletes at once and logs no change, so pointers to trimmed elements end
// here. Without a template it does nothing.
void CArrayProperty::ApplySize() {
  if (GetElementTemplate() == nullptr || m_size < 0) return;
  std::vector<CPropertiesContainer*>& elements = GetElements();
  while (static_cast<int>(elements.size()) > m_size) {
    delete elements.back();
    elements.pop_back();
  }
  // Taken after trimming and before appending, so it tells a first fill from a growth of existing
  // elements.
  const bool hadNone = elements.empty();
  bool appended = false;
  // Room for a size files commonly give, made at once; a larger one (a
  // size read from a file is not trusted) grows as elements are made.
  constexpr int kReservedElements = 4096;
  if (m_size <= kReservedElements) elements.reserve(static_cast<size_t>(m_size));
  while (static_cast<int>(elements.size()) < m_size) {
    CPropertiesContainer* pElement = NewElement(*GetElementTemplate());
    // A failed creation stops the loop and leaves fewer elements than m_size, a difference
    // ExportValue allows for.
    if (pElement == nullptr) break;
    elements.push_back(pElement);
    appended = true;
  }
  // Shrinking cannot create a duplicate label, so the labels are left alone.
  if (!appended) return;
  if (elements.size() == 1) m_labelsDirty = true;
  // A first fill numbers the copies after the first label; growth checks all labels for
  // duplicates, since existing ones may have been edited.
  FixArrayLabels(hadNone ? kLabelsNumbered : kLabelsAll);
}

void CArrayProperty::AddElement() {
  if (GetElementTemplate() == nullptr) return;
  CPropertiesContainer* pElement = NewElement(*GetElementTemplate());
  if (pElement == nullptr) return;
  // Read before the push, so it is the position the new element gets.
  const int index = GetElementCount();
  GetElements().push_back(pElement);
  ++m_size;
  m_markedChanged = true;
  m_changes.push_back({SArrayChange::INSERTED, index});
  FixArrayLabels(index);
}

// The index names the element to insert after, and -1 puts the new one at the front. The result is
// the new element's index, or the given index when nothing was inserted.
int CArrayProperty::InsertElement(int index) {
  if (GetElementTemplate() == nullptr || index < -1 || index >= m_size) return index;
  return InsertElementCopy(index, *GetElementTemplate());
}

// Inserting after index 1 in A, B, C gives A, B, X, C and returns 2. Any index from -1 up is
// accepted while there are no elements.
int CArrayProperty::InsertElementCopy(int index, const CPropertiesContainer& source) {
  if (index < -1 || (index >= m_size && !GetElements().empty())) return index;
  CPropertiesContainer* pElement = NewElement(source);
  if (pElement == nullptr) return index;
  std::vector<CPropertiesContainer*>& elements = GetElements();
  // The minimum keeps the insertion point inside the vector when it holds fewer elements than the
  // index suggests.
  const int at = std::min(index + 1, static_cast<int>(elements.size()));
  elements.insert(elements.begin() + at, pElement);
  ++m_size;
  m_markedChanged = true;
  m_changes.push_back({SArrayChange::INSERTED, index + 1});
  m_labelsDirty = true;
  FixArrayLabels(index + 1);
  return index + 1;
}

// The copy goes right behind its source; where labels are in use, a clone of "Wave" becomes
// "Wave_1" if that is free.
int CArrayProperty::CloneElement(int index) {
  const CPropertiesContainer* pSource = GetElement(index);
  if (pSource == nullptr) return index;
  return InsertElementCopy(index, *pSource);
}

// Moves the element to m_removed instead of deleting it, so pointers to it stay valid until
// ClearChanges. The index must already be checked, and the size and the change log are left to the
// caller.
void CArrayProperty::TakeOut(int index) {
  std::vector<CPropertiesContainer*>& elements = GetElements();
  m_markedChanged = true;
  m_removed.push_back(elements[static_cast<size_t>(index)]);
  elements.erase(elements.begin() + index);
}

void CArrayProperty::RemoveElement(int index) {
  // Both limits are tested because the wanted size and the number of elements can differ.
  if (index < 0 || index >= m_size || index >= GetElementCount()) return;
  TakeOut(index);
  --m_size;
  // The logged index is the element's position before the removal, so changes have to be followed
  // in the order they were logged.
  m_changes.push_back({SArrayChange::REMOVED, index});
}

// Swaps the two pointers, so the elements themselves stay where they are in memory. The log takes
// the old index and the caller gets the new one; the first element cannot move and returns its own
// index.
int CArrayProperty::MoveElementUp(int index) {
  if (index <= 0 || index >= GetElementCount()) return index;
  std::swap(GetElements()[static_cast<size_t>(index - 1)], GetElements()[static_cast<size_t>(index)]);
  m_markedChanged = true;
  m_changes.push_back({SArrayChange::MOVED_UP, index});
  m_labelsDirty = true;
  return index - 1;
}

int CArrayProperty::MoveElementDown(int index) {
  // The last element has nothing below it and keeps its index.
  if (index < 0 || index >= GetElementCount() - 1) return index;
  std::swap(GetElements()[static_cast<size_t>(index)], GetElements()[static_cast<size_t>(index + 1)]);
  m_markedChanged = true;
  m_changes.push_back({SArrayChange::MOVED_DOWN, index});
  m_labelsDirty = true;
  return index + 1;
}

// Moves by inserting a copy behind "to" and taking out the original, so the moved element is a new
// object; m_size stays the same. A "to" of -1 means the front.
int CArrayProperty::MoveElement(int from, int to) {
  const int count = GetElementCount();
  if (count < 2 || from < 0 || from >= count || to < -1 || to >= count) return from;
  CPropertiesContainer* pCopy = NewElement(*GetElement(from));
  if (pCopy == nullptr) return from;
  std::vector<CPropertiesContainer*>& elements = GetElements();
  elements.insert(elements.begin() + (to + 1), pCopy);
  // An insertion at or before the original pushes it one place on. Moving 2 behind 0 in A, B, C
  // first gives A, C, B, C, so index 3 is taken out and 1 returned. Moving 0 behind 2 gives A, B,
  // C, A, so index 0 goes and the copy ends at 2.
  TakeOut(to + 1 <= from ? from + 1 : from);
  return to < from ? to + 1 : to;
}

// Frees the removed elements together with the log, so nothing may use a pointer to one of them
// after this call.
void CArrayProperty::ClearChanges() {
  m_changes.clear();
  for (CPropertiesContainer* pElement : m_removed) delete pElement;
  m_removed.clear();
}

// Only the first element is searched, and the position found is then used for all the others. The
// result is -1 when there is no element or none of its properties is the label.
int CArrayProperty::FindLabelPosition() const {
  const CPropertiesContainer* pFirst = GetElement(0);
  if (pFirst == nullptr) return -1;
  const auto& properties = pFirst->GetProperties();
  for (size_t k = 0; k < properties.size(); ++k) {
    if (properties[k]->HasSync(SYNC_ARRAY_LABEL)) return static_cast<int>(k);
  }
  return -1;
}

namespace {

bool Contains(const std::vector<wxString>& captions, const wxString& caption) {
  return std::find(captions.begin(), captions.end(), caption) != captions.end();
}

// "Wave" -> "Wave_1", "Wave_1" -> "Wave_2" until no other caption has it.
wxString MakeUnique(wxString caption, const std::vector<wxString>& others) {
  // Each pass changes the caption and tests it again. "Wave_9" becomes "Wave_10", while "Wave_x"
  // has no number to raise and becomes "Wave_x_1". A number too large for a long also gets "_1"
  // appended.
  while (Contains(others, caption)) {
    const size_t underscore = caption.rfind('_');
    const wxString digits = underscore == wxString::npos ? wxString() : caption.substr(underscore + 1);
    long n = 0;
    if (!digits.empty() && digits.find_first_not_of("0123456789") == wxString::npos && digits.ToLong(&n))
      caption = caption.substr(0, underscore) + wxString::Format("_%ld", n + 1);
    else
      caption += "_1";
  }
  return caption;
}

}  // namespace

// A mode that is a valid index makes that one label unique among all others, kLabelsNumbered
// derives every label from the first, and anything else, an index out of range included, checks
// the whole array. Nothing happens without labels in use, a template, a size above 0 and a label
// property in the first element.
void CArrayProperty::FixArrayLabels(int mode) {
  if (!IsArrayLabels() || m_size <= 0 || GetElementTemplate() == nullptr) return;
  const int position = FindLabelPosition();
  if (position < 0) return;
  const int count = GetElementCount();
  auto labelOf = [&](int element) -> CBaseProperty* {
    const auto& properties = GetElement(element)->GetProperties();
    // An element with fewer properties than the first has no label at that position and is passed
    // over.
    return position < static_cast<int>(properties.size()) ? properties[static_cast<size_t>(position)]
                                                          : nullptr;
  };
  std::vector<wxString> captions(static_cast<size_t>(count));
  for (int j = 0; j < count; ++j) {
    if (CBaseProperty* pLabel = labelOf(j)) pLabel->GetValueString(captions[static_cast<size_t>(j)]);
  }
  auto setCaption = [&](int j, const wxString& caption) {
    // An unchanged caption is not written, which spares the property a needless SetValueString.
    if (caption == captions[static_cast<size_t>(j)]) return;
    // The local list is kept in step with the property, so later comparisons see the new caption.
    captions[static_cast<size_t>(j)] = caption;
    if (CBaseProperty* pLabel = labelOf(j)) pLabel->SetValueString(caption);
  };
  if (mode >= 0 && mode < m_size && mode < count) {
    std::vector<wxString> others = captions;
    // The element's own caption is removed from the list, as it would otherwise always clash with
    // itself.
    others.erase(others.begin() + mode);
    setCaption(mode, MakeUnique(captions[static_cast<size_t>(mode)], others));
  } else if (mode == kLabelsNumbered) {
    // The first label stays and the rest follow it: "Wave", "Wave_1", "Wave_2".
    for (int j = 1; j < count; ++j) setCaption(j, wxString::Format("%s_%d", captions[0], j));
  } else {
    for (int j = 0; j < count; ++j) {
      // Comparing only with earlier elements lets the first holder of a caption keep it. "A", "A",
      // "A_1" becomes "A", "A_1", "A_2", because the second element has taken "A_1" by the time
      // the third is checked.
      const std::vector<wxString> before(captions.begin(), captions.begin() + j);
      setCaption(j, MakeUnique(captions[static_cast<size_t>(j)], before));
    }
  }
}

void CArrayProperty::ExportValue(CMemoryStream& stream, CGameObjectTemplate* exported,
                                 CGameObjectTemplate* parent) const {
  int size = m_size;
  if (size != GetElementCount()) {
    // The game reads exactly the count written: never announce elements that
    // are not there.
    LogPropertyError(wxString::Format("The array \"%s\" is exported with %d elements for a size of %d.",
                                      GetName(), GetElementCount(), m_size));
    size = GetElementCount();
  }
  stream.WriteInt(size);
  // The elements follow the count back to back with no marks between them: 3 elements of 2
  // exported properties give the count and then 6 values. A property that is itself an array
  // writes its own count and elements in place.
  for (const CPropertiesContainer* pElement : GetElements()) {
    for (const CBaseProperty* pProperty : pElement->GetProperties()) {
      if (!pProperty->IsDontExport()) pProperty->ExportValue(stream, exported, parent);
    }
  }
}
