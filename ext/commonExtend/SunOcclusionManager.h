// The sun-occlusion manager of the engine extension library: it will compute
// sun-occlusion volumes by ray casts and keep them in ".soc" files. Until
// the bakes exist, loading, saving and rebuilding only say that they are not
// built yet.
#pragma once

namespace comext {

class CSunOcclusionManager {
 public:
  CSunOcclusionManager();
  ~CSunOcclusionManager();
  CSunOcclusionManager(const CSunOcclusionManager&) = delete;
  CSunOcclusionManager& operator=(const CSunOcclusionManager&) = delete;

  static CSunOcclusionManager* GetInstance();

  // Each logs a warning naming what it was asked; false: nothing was done.
  bool Load(const char* path);
  bool Save(const char* path);
  void Rebuild(float distance, float step);
};

}  // namespace comext
