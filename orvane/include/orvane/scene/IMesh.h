// A mesh: its kind, its mesh buffers and its bounding box.
#pragma once

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/scene/CMeshBuffer.h"

namespace orvane::scene {

class IMesh : public IReferenceCounted {
 public:
  // The mesh's kind: 0 for a static mesh; the animated kinds (1, 2 and 3)
  // keep their bounding box in world space already.
  virtual u32 getKind() const = 0;
  virtual u32 getMeshBufferCount() const = 0;
  // Null past the buffer count.
  virtual CMeshBuffer* getMeshBuffer(u32 index) const = 0;
  virtual const core::aabbox3df& getBoundingBox() const = 0;
  virtual void setBoundingBox(const core::aabbox3df& box) = 0;
  // Lets the mesh animate itself to the time; the static meshes leave it be.
  virtual void onAnimate(f32 time) { (void)time; }
};

using IMeshPtr = boost::intrusive_ptr<IMesh>;

// A mesh that simply holds its buffers.
class CMesh : public IMesh {
 public:
  explicit CMesh(u32 kind = 0) : mKind(kind), mBox(core::vector3df(0.0f, 0.0f, 0.0f)) {}

  u32 getKind() const override { return mKind; }
  u32 getMeshBufferCount() const override { return static_cast<u32>(mBuffers.size()); }
  CMeshBuffer* getMeshBuffer(u32 index) const override {
    return index < mBuffers.size() ? mBuffers[index].get() : nullptr;
  }
  const core::aabbox3df& getBoundingBox() const override { return mBox; }
  void setBoundingBox(const core::aabbox3df& box) override { mBox = box; }

  void addMeshBuffer(const CMeshBufferPtr& buffer) {
    if (buffer) mBuffers.push_back(buffer);
  }

 private:
  u32 mKind;
  std::vector<CMeshBufferPtr> mBuffers;
  core::aabbox3df mBox;
};

}  // namespace orvane::scene
