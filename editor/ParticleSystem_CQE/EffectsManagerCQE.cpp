// The effects editor's manager: the project's effects, the instances of
// them handed out by name, their elements of the project file and the
// snapshot that tells whether the project changed.
#include "ParticleSystem_CQE/EffectsManagerCQE.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Orvane/EditorFileSystem.h"
#include "ParticlesSystem/CPSEffect.h"
#include "ParticlesSystem/EmitterInstance.h"
#include "orvane/io/CAttributes.h"
#include "orvane/io/CXMLAttributesReader.h"
#include "orvane/io/CXMLAttributesWriter.h"
#include "orvane/io/utf16Text.h"
#include "tbx/core/assert.h"

namespace {

// Keeps the open project's effects in one owning list and does the work on it: clones entries by
// name, shows and deletes them, and moves them to and from XML and bytes. ReadEffectXml appends to
// the list what WriteEffectXml lays out. Change detection runs through SerializeEffects:
// TakeSnapshot stores its bytes, and CompareWithSnapshot holds a later stream against them. The
// delete methods look a pointer up in the list before they use it. The manager registers itself in
// this pointer, which GetSingleton returns.
CEffectsManagerCQE* sEffectsManagerCQE = nullptr;

// The position of the last "\" or "/" of the path, or wxString::npos.
size_t LastSeparator(const wxString& path) {
  const size_t back = path.rfind('\\');
  const size_t forward = path.rfind('/');
  // npos is the largest size_t, so std::max would pick it whenever one kind of separator is
  // absent; both cases are settled first. For "data/fx\set.xml" the positions are 7 and 4, and 7
  // wins.
  if (back == wxString::npos) return forward;
  if (forward == wxString::npos) return back;
  return std::max(back, forward);
}

bool IsNamed(const boost::intrusive_ptr<orvane::io::IXMLReader>& reader, const wchar_t* name) {
  const wchar_t* nodeName = reader->getNodeName();
  // wcscmp must not be given null, so a node without a name matches nothing.
  return nodeName != nullptr && std::wcscmp(nodeName, name) == 0;
}

orvane::io::CAttributesPtr NewEmitterAttributes() {
  if (CEditorFileSystem* files = GetEditorFileSystem()) return files->createEmptyAttributes();
  return orvane::io::CAttributesPtr(new orvane::io::CAttributes());
}

}  // namespace

CEffectsManagerCQE::CEffectsManagerCQE(const orvane::scene::CSceneManagerPtr& primary)
    : m_primarySceneManager(primary) {
  TBX_ASSERT_MSG(sEffectsManagerCQE == nullptr, "0 == Singleton");
  sEffectsManagerCQE = this;
  // With no effects listed yet, this records the empty project, so a manager nobody has touched
  // compares as unchanged.
  TakeSnapshot();
}

CEffectsManagerCQE::~CEffectsManagerCQE() {
  // The effects, and the emitters they hold, go while both scene references are still held.
  ClearEffects();
  m_primarySceneManager.reset();
  m_effectsSceneManager.reset();
  TBX_ASSERT_MSG(sEffectsManagerCQE != nullptr, "Singleton");
  // Cleared only by the registered manager, so destroying another one leaves the registration
  // alone.
  if (sEffectsManagerCQE == this) sEffectsManagerCQE = nullptr;
}

CEffectsManagerCQE* CEffectsManagerCQE::GetSingleton() { return sEffectsManagerCQE; }

void CEffectsManagerCQE::SetSceneManagers(const orvane::scene::CSceneManagerPtr& sceneManager) {
  m_effectsSceneManager = sceneManager;
  m_primarySceneManager = sceneManager;
}

void CEffectsManagerCQE::SetProjectPath(const wxString& path) {
  m_projectPath = path;
  const size_t separator = LastSeparator(path);
  m_projectFolder = separator == wxString::npos ? wxString() : path.substr(0, separator);
}

// Worked out again on each call and kept in a member so that a reference can be returned; the next
// call overwrites the text behind it. A bare "set.xml" gives "." here but an empty project folder.
const wxString& CEffectsManagerCQE::GetBaseFolder() {
  const size_t separator = LastSeparator(m_projectPath);
  m_baseFolder = separator == wxString::npos ? wxString(".") : m_projectPath.substr(0, separator);
  return m_baseFolder;
}

IEffectInterface* CEffectsManagerCQE::CreateEffect(const std::string& name) {
  for (IEffectInterface* effect : Effects) {
    // Listed effects of another class have no name to compare and are passed over.
    const auto* emitters = dynamic_cast<const CPSEffect*>(effect);
    if (emitters != nullptr && emitters->GetName() == name) return emitters->Clone(true);
  }
  return nullptr;
}

// Works by address on listed effects. One that is not listed is never shown, yet hideOthers still
// hides the whole list, so null with hideOthers hides everything.
void CEffectsManagerCQE::ShowEffect(IEffectInterface* effect, bool hideOthers) {
  for (IEffectInterface* listed : Effects) {
    if (listed == effect) {
      listed->SetVisible(true);
      listed->Restart(false);
    } else if (hideOthers) {
      listed->SetVisible(false);
    }
  }
}

void CEffectsManagerCQE::ClearEffects() {
  for (IEffectInterface* effect : Effects) delete effect;
  Effects.clear();
}

void CEffectsManagerCQE::DeleteEffect(IEffectInterface* effect) {
  // The search compares addresses without following the pointer, so one that is not in the list is
  // never dereferenced.
  const auto found = std::find(Effects.begin(), Effects.end(), effect);
  if (found == Effects.end()) return;
  delete *found;
  Effects.erase(found);
}

void CEffectsManagerCQE::DeleteEmitter(IEffectInterface* effect, cindel::CEmitterInstance* emitter) {
  // The list check has to come before the dynamic_cast, which reads the object and would be
  // undefined on an effect already destroyed.
  if (std::find(Effects.begin(), Effects.end(), effect) == Effects.end()) return;
  auto* emitters = dynamic_cast<CPSEffect*>(effect);
  if (emitters == nullptr) return;
  emitters->RemoveEmitter(emitter);
}

void CEffectsManagerCQE::WriteEffectXml(const orvane::io::IXMLWriterPtr& writer, const CPSEffect* effect,
                                        const std::string& /*folder*/) {
  const std::wstring name = orvane::io::utf8ToUtf16(effect->GetName());
  writer->writeElement(L"effect", false, L"name", name.c_str());
  writer->writeLineBreak();
  for (const cindel::CEmitterInstancePtr& emitter : effect->GetEmitters()) {
    writer->writeElement(L"ps");
    writer->writeLineBreak();
    // A new set for each emitter, so no attribute of the one before can end up in this element.
    const orvane::io::CAttributesPtr attributes = NewEmitterAttributes();
    emitter->serializeAttributes(attributes.get());
    orvane::io::CXMLAttributesWriter(writer, false).write(attributes.get());
    writer->writeLineBreak();
    writer->writeClosingTag(L"ps");
    writer->writeLineBreak();
    writer->writeLineBreak();
  }
  writer->writeClosingTag(L"effect");
  writer->writeLineBreak();
  writer->writeLineBreak();
}

CPSEffect* CEffectsManagerCQE::ReadEffectXml(const boost::intrusive_ptr<orvane::io::IXMLReader>& reader) {
  const wchar_t* name = reader->getAttributeValueSafe(L"name");
  auto* effect = new CPSEffect(wxString::FromUTF8(orvane::io::utf16ToUtf8(name != nullptr ? name : L"")));
  // Listed before its content is read, so the list owns the effect however early the file ends.
  Effects.push_back(effect);
  const orvane::scene::CSceneManagerPtr& scene = GetEmitterSceneManager();
  while (reader->read()) {
    const orvane::io::EXML_NODE type = reader->getNodeType();
    if (type == orvane::io::EXN_ELEMENT_END && IsNamed(reader, L"effect")) break;
    if (type != orvane::io::EXN_ELEMENT || !IsNamed(reader, L"ps")) continue;
    // Consumes everything up to the closing "ps" tag, so the outer loop sees only what lies
    // directly in the effect.
    while (reader->read()) {
      const orvane::io::EXML_NODE inner = reader->getNodeType();
      if (inner == orvane::io::EXN_ELEMENT_END && IsNamed(reader, L"ps")) break;
      if (inner != orvane::io::EXN_ELEMENT || !IsNamed(reader, L"attributes")) continue;
      const orvane::io::CAttributesPtr attributes = NewEmitterAttributes();
      orvane::io::CXMLAttributesReader(reader, true).read(attributes.get());
      const orvane::core::vector3df zero(0.0f, 0.0f, 0.0f);
      cindel::CEmitterInstancePtr emitter(
          new cindel::CEmitterInstance(true, -1, zero, zero, orvane::core::vector3df(1.0f, 1.0f, 1.0f)));
      // Without a scene manager the emitter is still built and kept by the effect, but has no
      // parent node.
      if (scene) scene->getRootSceneNode()->addChild(emitter.get());
      emitter->createRenderData();
      emitter->deserializeAttributes(attributes.get());
      // Comes after the attributes are applied, so the emitter starts hidden whatever they set.
      emitter->setVisible(false);
      effect->AddEmitter(emitter);
    }
  }
  return effect;
}

// Order counts: the same effects listed in another order give other bytes. Effects that are not
// CPSEffect add nothing, so a change to them goes unnoticed by the comparison.
void CEffectsManagerCQE::SerializeEffects(CMemoryStream& out) const {
  out.Clear();
  out.BeginStringTable(false);
  for (const IEffectInterface* effect : Effects)
    if (const auto* emitters = dynamic_cast<const CPSEffect*>(effect)) emitters->Serialize(out);
  out.EndStringTable();
}

void CEffectsManagerCQE::TakeSnapshot() { SerializeEffects(m_snapshot); }

int32_t CEffectsManagerCQE::CompareWithSnapshot(const CMemoryStream& stream) const {
  // This is no size ordering: a stream of 120 bytes against a snapshot of 100 gives -1, and so
  // does the reverse.
  if (stream.GetSize() != m_snapshot.GetSize()) return -1;
  // Two empty streams are equal, and memcmp is not handed buffers that may not exist.
  if (stream.GetSize() == 0) return 0;
  const int order = std::memcmp(stream.GetBuffer(), m_snapshot.GetBuffer(), static_cast<size_t>(stream.GetSize()));
  return order == 0 ? 0 : (order < 0 ? -1 : 1);
}
