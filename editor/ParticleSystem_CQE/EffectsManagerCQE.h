// The effects editor's manager. Effects and their scene arrive with the
// effects editor; until then it is only the single instance.
#pragma once

class CEffectsManagerCQE {
 public:
  CEffectsManagerCQE();
  ~CEffectsManagerCQE();
  CEffectsManagerCQE(const CEffectsManagerCQE&) = delete;
  CEffectsManagerCQE& operator=(const CEffectsManagerCQE&) = delete;

  static CEffectsManagerCQE* GetSingleton();
};
