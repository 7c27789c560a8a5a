// The editor's scene manager and culler. Every scene manager of the editor
// (the render device's and the preview canvases') is a CCustomSceneManager
// whose first culler is the editor culler: the engine's scene-graph culler
// with one more rule, the "HideSmallObjects" setting, which leaves out
// objects that look small from the camera.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/scene/CSceneGraphTraversalBasedCuller.h"
#include "orvane/core/SColor.h"
#include "orvane/core/vector3d.h"
#include "orvane/scene/CSceneManager.h"

// The editor's additions to the engine's culling test.
struct SSceneGraphCullingTraversalTraitsEditor : orvane::scene::SSceneGraphCullingTraversalTraits {
  // With "HideSmallObjects" on: farther than 100 units and a box diagonal
  // shorter than "HideSmallObjectsSize" per cent of the distance. The
  // settings are read at every test, so a change counts from the next draw.
  static bool isCulledByRule(const orvane::scene::SCameraContext& context, orvane::u32 mode,
                             const orvane::core::aabbox3df& box);
  // Logged once per run; the node is then treated as never culled.
  static void onInvalidCullingMode(orvane::u32 mode);
};

using CEditorCuller = orvane::scene::CSceneGraphTraversalBasedCuller<SSceneGraphCullingTraversalTraitsEditor>;
using CEditorCullerPtr = boost::intrusive_ptr<CEditorCuller>;

class CCustomSceneManager : public orvane::scene::CSceneManager {
 public:
  // The culler becomes culler 0 (setCuller replaces it later).
  CCustomSceneManager(const boost::intrusive_ptr<orvane::video::IVideoDriver>& driver,
                      const boost::intrusive_ptr<orvane::io::IFileSystem>& fileSystem,
                      const orvane::scene::ICullerPtr& culler);
  ~CCustomSceneManager() override;

  // ---- Fog slots 0..3 (a slot beyond 3 is refused) ----
  static constexpr orvane::u32 FOG_SLOT_COUNT = 4;
  struct SFog {
    orvane::video::SColor color{0, 0, 0, 0};
    float density = 0.0f;
    // (near, far, 1 / (far - near)).
    orvane::core::vector3df range{0.0f, 0.0f, 0.0f};
  };
  void SetFogColor(orvane::u32 slot, orvane::video::SColor color);
  void SetFogDensity(orvane::u32 slot, float density);
  void SetFogRange(orvane::u32 slot, float nearDistance, float farDistance);
  // The stored fog; slot 0's for a slot beyond 3.
  const SFog& GetFog(orvane::u32 slot) const;

 private:
  SFog m_fog[FOG_SLOT_COUNT];
};

using CCustomSceneManagerPtr = boost::intrusive_ptr<CCustomSceneManager>;
