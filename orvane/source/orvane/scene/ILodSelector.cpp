// Level-of-detail selectors: their thresholds and hystereses.
#include "orvane/scene/ILodSelector.h"

#include <atomic>

#include "orvane/os.h"

namespace orvane::scene {

ILodSelector::ILodSelector(const f32* thresholds, const f32* hystereses, u32 count)
    : mThresholds(thresholds, thresholds + count), mHystereses(hystereses, hystereses + count) {}

u32 ILodSelector::selectLod(u32 currentLod) const {
  static std::atomic<bool> said{false};
  if (!said.exchange(true))
    os::logf(ELL_WARNING, "ILodSelector::selectLod: level selection is not available in this engine build, the "
             "level in use is kept");
  return currentLod < getLodCount() ? currentLod : 0;
}

}  // namespace orvane::scene
