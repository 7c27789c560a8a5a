// A lightmapper manager with a begun scene for the bake benchmarks, each
// pass working in a fresh one.
#pragma once

#include "lightmapper/lightmapper.h"

namespace lanthorn::bench {

// End gives the manager a job, so that the next manager's creation frees it.
struct SBeastBenchScene {
  SBeastBenchScene() {
    ILBCreateManagerImp(5, u"beast/temp/", 1, &manager);
    ILBBeginScene(manager, u"Scene", &scene);
  }
  void End() {
    ILBEndScene(scene);
    ILBJobHandle job = nullptr;
    ILBCreateJob(manager, u"BeastJob", scene, u"no-config.xml", &job);
  }
  ILBManagerHandle manager = nullptr;
  ILBSceneHandle scene = nullptr;
};

}  // namespace lanthorn::bench
