// The bake job: one piece of work with the lightmapping library, over its
// manager and the scene that the level's meshes, materials and lights go
// into. Its light wrappers are in LightBuilder/BeastLights.h.
#pragma once

#include "lightmapper/lightmapper.h"

class BeastJob {
 public:
  class Light;
  class PointLight;
  class SpotLight;
  class DirectionalLight;
  class SkyLight;
  class AmbientLight;

  // Over a manager and a scene begun in it; nothing is made in the library.
  BeastJob(ILBManagerHandle manager, ILBSceneHandle scene) : m_manager(manager), m_scene(scene) {}
  BeastJob(const BeastJob&) = delete;
  BeastJob& operator=(const BeastJob&) = delete;

  ILBManagerHandle getManager() const { return m_manager; }
  ILBSceneHandle getScene() const { return m_scene; }

 private:
  ILBManagerHandle m_manager;
  ILBSceneHandle m_scene;
};
