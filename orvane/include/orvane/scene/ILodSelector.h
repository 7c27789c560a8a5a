// Level-of-detail selectors: the switching thresholds between consecutive
// levels (level 0 the most detailed) with a hysteresis each and a name. The
// range selector's thresholds are distances from the viewer, the
// projected-area selector's areas of the box on the screen.
#pragma once

#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector3d.h"
#include "orvane/io/IReadFile.h"
#include "orvane/io/IWriteFile.h"
#include "orvane/scene/ICuller.h"

namespace orvane::scene {

class ILodSelector;
using ILodSelectorPtr = boost::intrusive_ptr<ILodSelector>;

class ILodSelector : public IReferenceCounted {
 public:
  // The level to draw for `box` (world space) seen by `viewer` (a camera, may
  // be null) while `currentLod` is in use. A negative `maxDistance` sets no
  // distance limit.
  virtual u32 selectLod(const ISceneNodePtr& viewer, const core::aabbox3df& box, u32 currentLod,
                        f32 maxDistance) const = 0;
  // The same seen from `viewerPosition`.
  virtual u32 selectLodFromPoint(const ISceneNodePtr& viewer, const core::vector3df& viewerPosition,
                                 const core::aabbox3df& box, u32 currentLod, f32 maxDistanceSquared) const = 0;
  // The number of thresholds plus 1.
  virtual u32 getLodCount() const { return static_cast<u32>(mThresholds.size()) + 1; }
  // The four-character type tag.
  virtual u32 getType() const = 0;
  // The thresholds, the hystereses, a u32 name length + 1 and the name with
  // its NUL.
  virtual void writeData(const io::IWriteFilePtr& stream) const;
  // Tag, u16 name length, name, u8 count, thresholds, u8 count, hystereses.
  // False, with nothing written, when a count or the name length does not fit
  // its field.
  virtual bool serialize(const io::IWriteFilePtr& stream) const;
  // Reads what `serialize` writes. False, with the selector unchanged, for
  // another kind's tag, a short stream, unequal counts or lists this kind
  // refuses.
  virtual bool deserialize(const io::IReadFilePtr& stream);
  // A new selector of the same kind for the levels (range) or thresholds
  // (area) whose bits are set in `levelMask`, without a name.
  virtual ILodSelectorPtr createSubset(u32 levelMask, bool truncate) const = 0;
  virtual const char* getName() const { return mName.c_str(); }
  virtual void setName(const char* name) { mName = name ? name : ""; }

  const std::vector<f32>& getThresholds() const { return mThresholds; }
  const std::vector<f32>& getHystereses() const { return mHystereses; }

 protected:
  ILodSelector() = default;
  // Copies `count` thresholds and hystereses without checks.
  ILodSelector(const f32* thresholds, const f32* hystereses, u32 count);

  // Whether a selector of this kind accepts the lists.
  virtual bool accepts(const std::vector<f32>& thresholds, const std::vector<f32>& hystereses) const = 0;
  // Replaces both lists.
  virtual void assign(std::vector<f32> thresholds, std::vector<f32> hystereses);

  std::string mName;
  std::vector<f32> mThresholds;
  std::vector<f32> mHystereses;
};

// Tag 'r','a','n','g' ("ranges" in the asset files).
class CRangeLodSelector : public ILodSelector {
 public:
  static constexpr u32 TYPE = 'r' | 'a' << 8 | 'n' << 16 | 'g' << 24;

  CRangeLodSelector() { rebuildSquares(); }
  CRangeLodSelector(const f32* thresholds, const f32* hystereses, u32 count);
  // Takes the lists only when their lengths are equal, every threshold is
  // above 0 and every hysteresis below its threshold; else no thresholds.
  CRangeLodSelector(const std::vector<f32>& thresholds, const std::vector<f32>& hystereses);

  u32 selectLod(const ISceneNodePtr& viewer, const core::aabbox3df& box, u32 currentLod,
                f32 maxDistance) const override;
  u32 selectLodFromPoint(const ISceneNodePtr& viewer, const core::vector3df& viewerPosition,
                         const core::aabbox3df& box, u32 currentLod, f32 maxDistanceSquared) const override;
  u32 getType() const override { return TYPE; }
  ILodSelectorPtr createSubset(u32 levelMask, bool truncate) const override;

 protected:
  bool accepts(const std::vector<f32>& thresholds, const std::vector<f32>& hystereses) const override;
  void assign(std::vector<f32> thresholds, std::vector<f32> hystereses) override;

 private:
  void rebuildSquares();

  // The squared thresholds followed by 3.4028235e38, the squared hystereses
  // followed by 0.
  std::vector<f32> mSquaredThresholds;
  std::vector<f32> mSquaredHystereses;
  // selectLod compares squared distances: per threshold the square of the
  // distance it must stay above without and with its hysteresis (threshold,
  // threshold - hysteresis), -1 where no distance is below it.
  std::vector<f32> mSquaredLimits;
  std::vector<f32> mSquaredHysteresisLimits;
};

// Tag 'p','r','o','j' ("areas" in the asset files). The screen has area 4.
class CProjectedAreaLodSelector : public ILodSelector {
 public:
  static constexpr u32 TYPE = 'p' | 'r' << 8 | 'o' << 16 | 'j' << 24;

  CProjectedAreaLodSelector() = default;
  CProjectedAreaLodSelector(const f32* thresholds, const f32* hystereses, u32 count)
      : ILodSelector(thresholds, hystereses, count) {}
  // Takes the lists only when their lengths are equal and every area is below
  // 4294967296; else no thresholds.
  CProjectedAreaLodSelector(const std::vector<f32>& areas, const std::vector<f32>& hystereses);

  u32 selectLod(const ISceneNodePtr& viewer, const core::aabbox3df& box, u32 currentLod,
                f32 maxDistance) const override;
  // The point and the distance limit are not used.
  u32 selectLodFromPoint(const ISceneNodePtr& viewer, const core::vector3df& viewerPosition,
                         const core::aabbox3df& box, u32 currentLod, f32 maxDistanceSquared) const override;
  u32 getType() const override { return TYPE; }
  ILodSelectorPtr createSubset(u32 levelMask, bool truncate) const override;

  // The area of the box's silhouette on the screen of `viewer` (a camera),
  // -1 when the eye is inside the box or the box is empty.
  static f32 getProjectedArea(const ISceneNode& viewer, const core::aabbox3df& box);

 protected:
  bool accepts(const std::vector<f32>& areas, const std::vector<f32>& hystereses) const override;
};

}  // namespace orvane::scene
