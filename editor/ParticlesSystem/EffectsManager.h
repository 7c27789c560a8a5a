// The base of the effects managers: the version of the effect data being
// read, which every reader of effect records consults for older layouts.
#pragma once

#include <cstdint>

class CEffectsManager {
 public:
  // Major 2, minor 21: the layout every writer produces.
  static constexpr int32_t kCurrentVersion = 0x00020015;

  int32_t GetVersion() const { return m_version; }
  // Set by the readers of effects files and projects; stays until the next.
  void SetVersion(int32_t version) { m_version = version; }

 protected:
  CEffectsManager() = default;
  ~CEffectsManager() = default;

 private:
  int32_t m_version = kCurrentVersion;
};
