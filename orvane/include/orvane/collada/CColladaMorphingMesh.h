// The morphing mesh of a morph controller: so far only its targets' weights
// (element 0 the base with weight 1) and their accessors, which animation
// tracks read and drive; buffers and the blend of the targets come later.
#pragma once

#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::collada {

class CMorphingMesh : public IReferenceCounted {
 public:
  // `weights` are the targets' default weights; the base comes first with 1.
  CMorphingMesh(const char* objectId, const char* fileName, const std::vector<f32>& weights);

  // Index 0 is the base. An index out of range is reported (a warning the
  // user may ignore) and answers 0, changes nothing, or refers to one shared
  // dummy weight.
  f32 getWeight(s32 index) const;
  // A value equal to the stored one changes nothing; any other marks every
  // buffer for recomputation.
  void setWeight(s32 index, f32 weight);
  // Writing through the reference does not mark the buffers.
  f32& getWeightRef(s32 index);
  s32 getTargetCount() const { return static_cast<s32>(Weights.size()); }
  // Bit i set: buffer i must be recomputed before it is drawn.
  u32 getDirtyBuffers() const { return DirtyBuffers; }
  void clearDirtyBuffers() { DirtyBuffers = 0; }

 private:
  bool inRange(s32 index) const { return index >= 0 && index < getTargetCount(); }

  std::string ObjectId;
  std::string FileName;
  std::vector<f32> Weights;
  u32 DirtyBuffers = ~0u;
};

using CMorphingMeshPtr = boost::intrusive_ptr<CMorphingMesh>;

}  // namespace orvane::collada
