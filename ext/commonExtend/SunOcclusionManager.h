// The sun-occlusion manager of the engine extension library: it will compute
// sun-occlusion volumes by ray casts. Until the engine device exists it is
// only the single instance.
#pragma once

namespace comext {

class CSunOcclusionManager {
 public:
  CSunOcclusionManager();
  ~CSunOcclusionManager();
  CSunOcclusionManager(const CSunOcclusionManager&) = delete;
  CSunOcclusionManager& operator=(const CSunOcclusionManager&) = delete;

  static CSunOcclusionManager* GetInstance();
};

}  // namespace comext
