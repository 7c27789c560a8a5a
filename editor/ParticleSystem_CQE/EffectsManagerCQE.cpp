// The effects editor's manager: the project's effects and the instances of
// them handed out by name.
#include "ParticleSystem_CQE/EffectsManagerCQE.h"

#include <algorithm>

#include "ParticlesSystem/CPSEffect.h"
#include "ParticlesSystem/EmitterInstance.h"
#include "tbx/core/assert.h"

namespace {

CEffectsManagerCQE* sEffectsManagerCQE = nullptr;

// The position of the last "\" or "/" of the path, or wxString::npos.
size_t LastSeparator(const wxString& path) {
  const size_t back = path.rfind('\\');
  const size_t forward = path.rfind('/');
  if (back == wxString::npos) return forward;
  if (forward == wxString::npos) return back;
  return std::max(back, forward);
}

}  // namespace

CEffectsManagerCQE::CEffectsManagerCQE(const orvane::scene::CSceneManagerPtr& primary)
    : m_primarySceneManager(primary) {
  TBX_ASSERT_MSG(sEffectsManagerCQE == nullptr, "0 == Singleton");
  sEffectsManagerCQE = this;
}

CEffectsManagerCQE::~CEffectsManagerCQE() {
  ClearEffects();
  m_primarySceneManager.reset();
  m_effectsSceneManager.reset();
  TBX_ASSERT_MSG(sEffectsManagerCQE != nullptr, "Singleton");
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

const wxString& CEffectsManagerCQE::GetBaseFolder() {
  const size_t separator = LastSeparator(m_projectPath);
  m_baseFolder = separator == wxString::npos ? wxString(".") : m_projectPath.substr(0, separator);
  return m_baseFolder;
}

IEffectInterface* CEffectsManagerCQE::CreateEffect(const std::string& name) {
  for (IEffectInterface* effect : Effects) {
    const auto* emitters = dynamic_cast<const CPSEffect*>(effect);
    if (emitters != nullptr && emitters->GetName() == name) return emitters->Clone(true);
  }
  return nullptr;
}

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
  const auto found = std::find(Effects.begin(), Effects.end(), effect);
  if (found == Effects.end()) return;
  delete *found;
  Effects.erase(found);
}

void CEffectsManagerCQE::DeleteEmitter(IEffectInterface* effect, cindel::CEmitterInstance* emitter) {
  if (std::find(Effects.begin(), Effects.end(), effect) == Effects.end()) return;
  auto* emitters = dynamic_cast<CPSEffect*>(effect);
  if (emitters == nullptr) return;
  emitters->RemoveEmitter(emitter);
}
