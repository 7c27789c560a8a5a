// Level-of-detail selectors: the switching thresholds between consecutive
// levels (level 0 the most detailed) with a hysteresis each. The range
// selector's thresholds are distances from the viewer, the projected-area
// selector's areas of the box on the screen.
#pragma once

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::scene {

class ILodSelector : public IReferenceCounted {
 public:
  // Copies `count` thresholds and hystereses.
  ILodSelector(const f32* thresholds, const f32* hystereses, u32 count);

  // The number of thresholds plus 1.
  u32 getLodCount() const { return static_cast<u32>(mThresholds.size()) + 1; }
  // The four-character type tag.
  virtual u32 getType() const = 0;
  // The level to draw. This engine build does not choose levels yet: the
  // level in use is kept (level 0 when it is past the last), and the first
  // call says so in the log.
  u32 selectLod(u32 currentLod) const;

  const std::vector<f32>& getThresholds() const { return mThresholds; }
  const std::vector<f32>& getHystereses() const { return mHystereses; }

 private:
  std::vector<f32> mThresholds;
  std::vector<f32> mHystereses;
};

using ILodSelectorPtr = boost::intrusive_ptr<ILodSelector>;

// Tag 'r','a','n','g' ("ranges" in the asset files).
class CRangeLodSelector : public ILodSelector {
 public:
  using ILodSelector::ILodSelector;
  static constexpr u32 TYPE = 'r' | 'a' << 8 | 'n' << 16 | 'g' << 24;
  u32 getType() const override { return TYPE; }
};

// Tag 'p','r','o','j' ("areas" in the asset files).
class CProjectedAreaLodSelector : public ILodSelector {
 public:
  using ILodSelector::ILodSelector;
  static constexpr u32 TYPE = 'p' | 'r' << 8 | 'o' << 16 | 'j' << 24;
  u32 getType() const override { return TYPE; }
};

}  // namespace orvane::scene
