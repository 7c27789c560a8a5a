// An effect loaded from a binary COLLADA archive whose visual scene holds
// engine particle systems: the scene is loaded once and shown, restarted and
// hung under a node as one effect.
#pragma once

#include "ParticleSystem_CQE/ParticleSystemInterface.h"
#include "ParticlesSystem/EffectInterface.h"

namespace orvane::video {
class IVideoDriver;
}
namespace orvane::collada {
class CColladaFactory;
}

class COrvaneEffect : public IEffectInterface, public IParticleSystemInterface {
 public:
  // The effect of the archive's scene, built with the factory for the
  // driver and owned by the caller; null, with a log line, when the archive
  // cannot be loaded or yields no scene.
  static COrvaneEffect* Create(const char* fileName, orvane::video::IVideoDriver* driver,
                               orvane::collada::CColladaFactory* factory);
  // Takes its particle-system nodes out of the orphan list before the scene goes.
  ~COrvaneEffect() override;
  COrvaneEffect(const COrvaneEffect&) = delete;
  COrvaneEffect& operator=(const COrvaneEffect&) = delete;

  // ---- effect ----
  // Shows the scene whatever the argument.
  void SetVisible(bool visible) override;
  bool IsVisible() const override;
  bool HasParticles() const override { return HasAliveParticles(); }
  void SetPaused(bool paused) override { (void)paused; }
  // Every particle system starts over, and its node's animators from time 0.
  void Restart(bool clearParticles) override;
  // With a node the scene becomes its child; without one the scene leaves
  // its parent.
  void SetParent(const orvane::scene::ISceneNodePtr& parent) override;
  bool IsFinished() const override { return !HasAliveParticles(); }
  bool IsFinite() const override { return false; }
  // Switches every particle system on whatever the argument.
  void SetEmitting(bool emitting) override;

  // ---- particle systems ----
  COrphanParticleSystemsManager* GetOrphanManager() override;
  orvane::scene::ISceneNode* GetRootNode() override { return m_root.get(); }
  const orvane::scene::ISceneNode* GetRootNodeConst() const override { return m_root.get(); }

 private:
  COrvaneEffect() = default;
  void LoadScene(const char* fileName, orvane::video::IVideoDriver* driver, orvane::collada::CColladaFactory* factory);

  orvane::scene::ISceneNodePtr m_root;
};
