// The editor's scene manager and the small-object rule of its culler.
#include "Orvane/CustomSceneManager.h"

#include <atomic>

#include "Forms/IsSmallObjectHidden.h"
#include "MainWindow/EditorProperties.h"
#include "orvane/io/IFileSystem.h"
#include "orvane/os.h"
#include "orvane/video/IVideoDriver.h"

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
    : orvane::scene::CSceneManager(culler, driver.get(), fileSystem.get()) {}

CCustomSceneManager::~CCustomSceneManager() = default;
