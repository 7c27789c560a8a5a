// Named, ordered sets of properties: copies, lookups and the container record.
#include "Components/PropertiesContainer.h"

#include <algorithm>

#include "IO/MemoryStream.h"

namespace {
// Keeps an ordered list of owned property pointers under a name and moves it through copies,
// searches and stream records. Properties enter through AddProperty, which takes ownership and
// sets the back pointer; the copy constructor and Deserialize both fill the list that way.
// CreateArrayElement builds on the copy constructor. Default names and the serials of newly built
// containers come from this one counter, which Serialize stores and Deserialize restores.
int sIdCounter = 0;
}

IMPLEMENT_PROPERTY_POOL(CPropertiesContainer)

CPropertiesContainer::CPropertiesContainer()
    : m_name(wxString::Format("%d", sIdCounter)), m_serial(sIdCounter++), m_reserved(0), m_pOwner(nullptr) {
  // m_name is declared before m_serial, so it is formatted before the counter advances: with the
  // counter at 7, the name is "7", the serial 7 and the counter ends at 8.
  CBaseProperty::NoteEdit();
}

CPropertiesContainer::CPropertiesContainer(const wxString& name)
    : m_name(name), m_serial(sIdCounter++), m_reserved(0), m_pOwner(nullptr) {
  CBaseProperty::NoteEdit();
}

CPropertiesContainer::CPropertiesContainer(const CPropertiesContainer& source)
    : m_name(source.m_name),
      m_serial(source.m_serial),
      m_reserved(source.m_reserved),
      m_pOwner(source.m_pOwner) {
  // The serial is taken over from the source, so copying leaves sIdCounter where it was.
  CBaseProperty::NoteEdit();
  m_properties.reserve(source.m_properties.size());
  // The copies' component is this container's name, interned once for all of
  // them (an array makes an element copy for every element it is given).
  StringId componentId = kNoStringId;
  bool interned = false;
  for (const CBaseProperty* property : source.m_properties) {
    if (property == nullptr) continue;
    CBaseProperty* copy = CloneProperty(property->GetType(), property, false);
    if (copy == nullptr) continue;
    if (!interned) {
      componentId = CStringManager::GetSingleton()->AddString(STRING_COMPONENT_NAME, m_name);
      interned = true;
    }
    copy->SetComponentId(componentId);
    AddProperty(copy);
  }
}

CPropertiesContainer::~CPropertiesContainer() {
  CBaseProperty::NoteEdit();
  DeleteProperties();
}

void CPropertiesContainer::DeleteProperties() {
  for (CBaseProperty* property : m_properties) delete property;
  m_properties.clear();
}

bool CPropertiesContainer::RemoveProperty(CBaseProperty* property) {
  auto found = std::find(m_properties.begin(), m_properties.end(), property);
  if (found == m_properties.end()) return false;
  m_properties.erase(found);
  CBaseProperty::NoteEdit();
  return true;
}

void CPropertiesContainer::AddProperty(CBaseProperty* property) {
  if (property == nullptr) return;
  // Grows in large steps: an empty container goes to 32 slots, then 64. A copy reserved for 5
  // properties jumps to 32 on the sixth.
  if (m_properties.size() == m_properties.capacity()) {
    m_properties.reserve(m_properties.capacity() < 32 ? 32 : m_properties.capacity() * 2);
  }
  m_properties.push_back(property);
  property->SetOwner(this);
  CBaseProperty::NoteEdit();
}

void CPropertiesContainer::SetOwner(CBaseProperty* owner) {
  m_pOwner = owner;
  // Marks just the properties held at this moment; one added later is not marked here.
  if (owner != nullptr && owner->HasSync(SYNC_BUILTIN)) {
    for (CBaseProperty* property : m_properties) property->MarkBuiltin();
  }
}

CBaseProperty* CPropertiesContainer::FindProperty(const wxString& name) const {
  if (name.empty()) return nullptr;
  // With duplicate names the earliest in list order wins, so insertion order matters.
  for (CBaseProperty* property : m_properties) {
    if (property->GetName() == name && property->GetComponentName() == m_name) return property;
  }
  return nullptr;
}

CBaseProperty* CPropertiesContainer::FindPropertyByName(const wxString& name) const {
  if (name.empty()) return nullptr;
  for (CBaseProperty* property : m_properties) {
    if (property->GetName() == name) return property;
  }
  return nullptr;
}

CBaseProperty* CPropertiesContainer::FindPropertyWithFlags(uint32_t low, uint32_t high) const {
  for (CBaseProperty* property : m_properties) {
    if (property->HasSyncFlags(low, high)) return property;
  }
  return nullptr;
}

CPropertiesContainer* CPropertiesContainer::CreateArrayElement(CBaseProperty* newOwner) const {
  CPropertiesContainer* element = new CPropertiesContainer(*this);
  // Set after the copy has been filled, so that a built-in owner's mark reaches the cloned
  // properties too.
  if (element != nullptr) element->SetOwner(newOwner);
  return element;
}

void CPropertiesContainer::Serialize(CMemoryStream& stream) const {
  stream.WriteString(m_name);
  stream.WriteInt(m_serial);
  stream.WriteInt(m_reserved);
  stream.WriteInt(sIdCounter);
  // The owner's identity means nothing outside this process; readers ignore it.
  stream.WriteInt(0);
  // The count travels as 16 bits and is widened through uint16_t on reading: 40000 is stored as
  // -25536 and comes back as 40000.
  stream.WriteInt16(short(uint16_t(m_properties.size())));
  for (const CBaseProperty* property : m_properties) property->Serialize(stream);
}

bool CPropertiesContainer::Deserialize(CMemoryStream& stream) {
  CBaseProperty::NoteEdit();
  stream.ReadString(m_name);
  m_serial = stream.ReadInt();
  m_reserved = stream.ReadInt();
  int counter = stream.ReadInt();
  stream.ReadInt();  // owner, see Serialize
  int count = uint16_t(stream.ReadShort());
  // A failed header stops here, before the shared counter is replaced and the present properties
  // are deleted.
  if (stream.HasError()) return false;
  sIdCounter = counter;
  DeleteProperties();
  for (int i = 0; i < count; ++i) {
    CBaseProperty* property = ReadProperty(stream);
    if (property == nullptr) return false;
    AddProperty(property);
  }
  return true;
}

void CPropertiesContainer::ResetIdCounter() { sIdCounter = 0; }
int CPropertiesContainer::GetIdCounter() { return sIdCounter; }
