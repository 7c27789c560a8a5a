// The editor's scene manager and the small-object rule of its culler.
#include "Orvane/CustomSceneManager.h"

#include <atomic>

#include "Forms/IsSmallObjectHidden.h"
#include "MainWindow/EditorProperties.h"
#include "orvane/io/IFileSystem.h"
#include "orvane/os.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

bool SSceneGraphCullingTraversalTraitsEditor::isCulledByRule(const orvane::scene::SCameraContext& context,
                                                             orvane::u32 mode, const orvane::core::aabbox3df& box) {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (settings == nullptr || !settings->IsHideSmallObjects()) return false;
  return IsSmallObjectHidden(mode, box, context.CameraPosition);
}

void SSceneGraphCullingTraversalTraitsEditor::onInvalidCullingMode(orvane::u32 mode) {
  static std::atomic<bool> reported{false};
  if (!reported.exchange(true))
    orvane::os::logf(orvane::ELL_WARNING, "Culling mode %u is not valid: such nodes are never culled.", mode);
}

CCustomSceneManager::CCustomSceneManager(const orvane::video::IVideoDriverPtr& driver,
                                         const boost::intrusive_ptr<orvane::io::IFileSystem>& fileSystem,
                                         const orvane::scene::ICullerPtr& culler)
    : orvane::scene::CSceneManager(culler, driver.get(), fileSystem.get()) {
  // Most of a level's nodes stand still: the per-frame animation pass skips
  // them instead of walking every node of a large level each frame.
  setQuietSubtreesSkipped(true);
}

CCustomSceneManager::~CCustomSceneManager() = default;

// ---- Fog slots ----

void CCustomSceneManager::SetFogColor(orvane::u32 slot, orvane::video::SColor color) {
  TBX_ASSERT(slot < FOG_SLOT_COUNT);
  if (slot < FOG_SLOT_COUNT) m_fog[slot].color = color;
}

void CCustomSceneManager::SetFogDensity(orvane::u32 slot, float density) {
  TBX_ASSERT(slot < FOG_SLOT_COUNT);
  if (slot < FOG_SLOT_COUNT) m_fog[slot].density = density;
}

void CCustomSceneManager::SetFogRange(orvane::u32 slot, float nearDistance, float farDistance) {
  TBX_ASSERT(slot < FOG_SLOT_COUNT);
  if (slot >= FOG_SLOT_COUNT) return;
  // Callers send only ranges with far beyond near; an empty one would divide
  // by zero, so it keeps a zero reciprocal instead.
  const float span = farDistance - nearDistance;
  m_fog[slot].range.set(nearDistance, farDistance, span != 0.0f ? 1.0f / span : 0.0f);
}

const CCustomSceneManager::SFog& CCustomSceneManager::GetFog(orvane::u32 slot) const {
  return m_fog[slot < FOG_SLOT_COUNT ? slot : 0];
}
