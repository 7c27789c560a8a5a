// The effects editor's manager. Effects and their scene arrive with the
// effects editor; until then it is the single instance and the names of the
// open project's effects, of which it hands out recording instances.
#pragma once

#include <set>
#include <string>

#include "ParticlesSystem/EffectsManager.h"

class IEffectInterface;

class CEffectsManagerCQE : public CEffectsManager {
 public:
  CEffectsManagerCQE();
  ~CEffectsManagerCQE() override;
  CEffectsManagerCQE(const CEffectsManagerCQE&) = delete;
  CEffectsManagerCQE& operator=(const CEffectsManagerCQE&) = delete;

  static CEffectsManagerCQE* GetSingleton();

  // A new instance of the project's effect of exactly that name, owned by
  // the caller; null when the project has none.
  IEffectInterface* CreateEffect(const std::string& name) override;
  // The project's effect names, as the project's load will set them.
  void AddProjectEffect(const std::string& name) { m_projectEffects.insert(name); }
  void ClearProjectEffects() { m_projectEffects.clear(); }

  // Export settings of the data written: Z up (else Y up), centimetres
  // (else metres).
  bool ZUp = true;
  bool ExportCm = false;
  // The axes and units of the data being read, from its file.
  bool FileZUp = true;
  bool FileInCm = false;

 private:
  std::set<std::string> m_projectEffects;
};
