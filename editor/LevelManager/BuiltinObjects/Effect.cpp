// The built-in effect and the attached effect of an effect event.
#include "LevelManager/BuiltinObjects/Effect.h"

#include <wx/app.h>

#include "Application.h"
#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Animation/AnimEvent.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LogManager/LogManager.h"
#include "Orvane/CustomColladaFactory.h"
#include "Orvane/MainOrvaneDevice.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticleSystem_CQE/OrvaneEffect.h"
#include "platform/dialogs.h"

namespace {

// An engine effect file's effect, or an instance of the project's effect of
// exactly that name; null when there is none.
IEffectInterface* CreateEffect(const wxString& name, bool engineFile) {
  const std::string narrow = name.utf8_string();
  if (engineFile) {
    CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
    return COrvaneEffect::Create(narrow.c_str(), device != nullptr ? device->GetVideoDriver() : nullptr,
                                 CCustomColladaFactory::getSingleton());
  }
  CEffectsManager* effects = CEffectsManagerCQE::GetSingleton();
  return effects != nullptr ? effects->CreateEffect(narrow) : nullptr;
}

// Attaches a new effect to its anchor and starts it. The parent is set before Restart, so the
// effect is already in its place in the scene when it begins. The anchor is made visible too, in
// case it was hidden earlier.
void SetUpEffect(IEffectInterface& effect, orvane::scene::ISceneNode& anchor) {
  effect.SetParent(orvane::scene::ISceneNodePtr(&anchor));
  anchor.setVisible(true);
  effect.SetVisible(true);
  effect.Restart(false);
}

// Empties the anchor before the effect is destroyed, so none of the effect's nodes stay below it.
// The anchor keeps its own place in the scene, and with it any link to another object, ready for
// the next effect.
void ReleaseEffect(orvane::scene::ISceneNode& anchor, std::unique_ptr<IEffectInterface>& effect) {
  anchor.removeAll();
  effect.reset();
}

// The node of that name in the tree below node (node included), or node
// itself when the name is empty or nothing matches.
orvane::scene::ISceneNode* FindAttachNode(orvane::scene::ISceneNode* node, const wxString& name) {
  if (node == nullptr || name.empty()) return node;
  orvane::scene::ISceneNodePtr found = node->findNodeByName(name.utf8_string().c_str());
  // The plain pointer stays valid after the local smart pointer ends because the tree still holds
  // the node.
  return found ? found.get() : node;
}

// Runs that nobody watches: the exports from the command line.
bool IsUnattendedRun() {
  // Wider than IBuiltinObject::IsBatchRun, which tests batch mode alone.
  const CMainApp* app = dynamic_cast<const CMainApp*>(wxApp::GetInstance());
  return app != nullptr && (app->IsBatchMode() || app->IsExportBatchStreaming());
}

// A depth, not a flag, so the guards can nest: with two alive it is 2, and when the inner one ends
// the remaining 1 still silences reports.
int sQuietReports = 0;

void ReportMissingEffect(const wxString& name) {
  // A message box needs somebody to answer it, so unattended runs skip it.
  if (CQuietEffectReports::IsActive() || IsUnattendedRun()) return;
  platform::dialogs::MessageBoxRequest request;
  request.caption = "Error";
  request.text = ("File not found " + name).utf8_string();
  request.icon = platform::dialogs::Icon::Error;
  platform::dialogs::ShowMessageBox(request);
}

// A negative id, such as the -1 of an unlinked effect, means no object and gives null without
// asking the level.
CLevelObject* FindObject(int id) {
  const CLevelManager* level = CLevelManager::GetSingleton();
  return level != nullptr && id >= 0 ? level->GetObjectById(id) : nullptr;
}

}  // namespace

// ---- CQuietEffectReports ----

CQuietEffectReports::CQuietEffectReports() { ++sQuietReports; }

CQuietEffectReports::~CQuietEffectReports() { --sQuietReports; }

bool CQuietEffectReports::IsActive() { return sQuietReports > 0; }

// ---- CEffect ----

CEffect::CEffect(int ownerId)
    : IBuiltinObject(ownerId), m_anchor(CreateAnchorNode(ownerId)), m_linkedObjectId(-1) {}

CEffect::~CEffect() {
  // The effect is destroyed first, while the anchor it was parented to is still in the scene.
  m_effect.reset();
  if (m_anchor) m_anchor->remove();
}

// Looked up by id on each call, so no pointer is kept that could outlive the linked object.
CLevelObject* CEffect::GetLinkedObject() const { return FindObject(m_linkedObjectId); }

// The target must be non-null and have a scene node, since the attach node is used unchecked; the
// callers test both. An empty or unmatched dummy name attaches the anchor to the target's own
// node.
void CEffect::Link(CLevelObject* target, const wxString& dummy) {
  m_linkedObjectId = target->GetId();
  FindAttachNode(target->GetSceneNode(), dummy)->addChild(m_anchor.get());
}

void CEffect::OnPropertyChanged(CBaseProperty* property) {
  if (property == nullptr) return;
  const wxString& name = property->GetName();
  if (name == L"Effect" || name == L"EffectFile") {
    wxString value;
    property->GetValueString(value);
    // An empty "EffectFile" leaves an effect made from "Effect" in place.
    if (m_effect && !(value.empty() && name == L"EffectFile")) ReleaseEffect(*m_anchor, m_effect);
    // Recorded before the effect is created, so the requested name is kept even when the creation
    // fails.
    m_effectName = value;
    if (value.empty()) return;
    // The kind of property chooses the source: a file property names an engine effect file, any
    // other names an effect of the project.
    m_effect.reset(CreateEffect(value, property->IsFile()));
    if (!m_effect) {
      ReportMissingEffect(value);
      return;
    }
    SetUpEffect(*m_effect, *m_anchor);
  } else if (name == L"LinkTo") {
    CObjectProperty* link = property->AsObject();
    CLevelObject* target = link != nullptr ? FindObject(link->GetValue()) : nullptr;
    if (target != nullptr && target->GetSceneNode() != nullptr) {
      // This attaches to the target's own node; a "Dummy" applied later moves the anchor to the
      // named node below it. A "Dummy" that came before any link was dropped, and SetOwner makes
      // up for that by reading both.
      Link(target, wxString());
    } else {
      // Resetting the id matters as much as moving the anchor back to the root: a later "Dummy"
      // then finds no linked object and does nothing.
      m_linkedObjectId = -1;
      if (orvane::scene::ISceneNode* root = GetSceneRoot()) root->addChild(m_anchor.get());
    }
  } else if (name == L"Dummy") {
    CLevelObject* linked = GetLinkedObject();
    if (linked == nullptr || linked->GetSceneNode() == nullptr) return;
    wxString dummy;
    property->GetValueString(dummy);
    Link(linked, dummy);
  }
}

// Reads the target and the dummy name from the owner's template and links once, so the order in
// which the two properties were replayed no longer matters. If the target isn't found or has no
// node, the anchor stays where it is.
void CEffect::SetOwner(CLevelObject* owner) {
  CGameObjectTemplate* tmpl = owner != nullptr ? owner->GetTemplate() : nullptr;
  if (tmpl == nullptr) return;
  CBaseProperty* linkTo = tmpl->FindProperty(L"LinkTo", BUILTIN_EFFECT);
  CObjectProperty* link = linkTo != nullptr ? linkTo->AsObject() : nullptr;
  if (link == nullptr) {
    EditorLogError(wxString::Format("Template \"%s\": component \"%s\" has no object property \"LinkTo\"",
                                    tmpl->GetName(), BUILTIN_EFFECT));
    return;
  }
  CLevelObject* target = FindObject(link->GetValue());
  if (target == nullptr || target->GetSceneNode() == nullptr) return;
  wxString dummy;
  // Unlike "LinkTo", a missing "Dummy" is no error: the name stays empty and the target's own node
  // is used.
  if (CBaseProperty* dummyProperty = tmpl->FindProperty(L"Dummy", BUILTIN_EFFECT))
    dummyProperty->GetValueString(dummy);
  Link(target, dummy);
}

// ---- CEffectAttached ----

CEffectAttached::CEffectAttached(int ownerId)
    : m_anchor(IBuiltinObject::CreateAnchorNode(ownerId)),
      m_pOwner(nullptr),
      m_hasEvent(false),
      m_eventId(-1),
      m_stopWithAnim(false),
      m_stopDelay(0),
      m_remainingTime(-1),
      m_scaledTime(false) {}

CEffectAttached::~CEffectAttached() {
  m_effect.reset();
  if (m_anchor) m_anchor->remove();
}

// Can be called again on the same instance, as a running effect is released first. The event's
// settings are copied, so later updates don't need the event.
void CEffectAttached::Start(CLevelObject* owner, const CEffectEvent* event) {
  if (event == nullptr) return;
  if (m_effect) ReleaseEffect(*m_anchor, m_effect);
  // For an engine effect the file takes precedence; the effect name is used when the file is empty
  // or the effect is not an engine one.
  if (!event->GetEffectFile().empty() && event->IsEngineEffect())
    m_effect.reset(CreateEffect(event->GetEffectFile(), true));
  else if (!event->GetEffectName().empty())
    m_effect.reset(CreateEffect(event->GetEffectName(), event->IsEngineEffect()));
  if (m_effect) {
    SetUpEffect(*m_effect, *m_anchor);
    m_hasEvent = true;
    m_eventId = event->GetId();
    m_stopWithAnim = event->IsStopWithAnim();
    m_stopDelay = event->GetStopWithAnimDelay();
  }
  m_pOwner = owner;
  if (owner != nullptr) {
    // An owner without a node leaves the anchor where it is.
    if (orvane::scene::ISceneNode* node = owner->GetSceneNode())
      FindAttachNode(node, event->GetDummy())->addChild(m_anchor.get());
  } else if (orvane::scene::ISceneNode* root = IBuiltinObject::GetSceneRoot()) {
    root->addChild(m_anchor.get());
  }
  // An event from 200 to 700 leaves 500 to run. A length of zero becomes -1, which Update takes as
  // no time limit.
  m_remainingTime = event->GetEnd() - event->GetStart();
  if (m_remainingTime == 0) m_remainingTime = -1;
}

// Returns false once the effect is over. A timed effect ends when its time is used up and its last
// particles are gone, an untimed one when it reports itself finished.
bool CEffectAttached::Update(int elapsed) {
  if (!m_effect) return false;
  if (m_remainingTime >= 0) {
    m_remainingTime -= elapsed;
    if (m_remainingTime <= 0) {
      m_effect->SetEmitting(false);
      // Pinned to 0 because a negative value means untimed: 30 left minus 50 elapsed would give
      // -20 and the time limit would be lost.
      m_remainingTime = 0;
    }
  }
  if (m_remainingTime == 0 && !m_effect->HasParticles()) return false;
  if (m_remainingTime < 0 && m_effect->IsFinished()) return false;
  return true;
}

void CEffectAttached::ClampToStopDelay() {
  // This only ever shortens the time: with a delay of 200, 500 left becomes 200, while 100 left or
  // an untimed -1 stays as it is.
  if (m_hasEvent && m_stopWithAnim && m_remainingTime > m_stopDelay) m_remainingTime = m_stopDelay;
}
