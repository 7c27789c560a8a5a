// A mesh: its kind, its mesh buffers and its bounding box, the material of
// each buffer, and the hooks a mesh scene node calls around its registration
// and each buffer's draw.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/scene/CMeshBuffer.h"

namespace orvane::video {
class CMaterial;
class CMaterialVertexAttributeMap;
class IVideoDriver;
}  // namespace orvane::video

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

  // The material of buffer `index` and the map that binds its renderer to the
  // buffer's streams; null past the buffer count and for meshes without.
  virtual boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index) const;
  virtual boost::intrusive_ptr<video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(u32 index) const;
  // Replaces the material and map of buffer `index`; a map must come with a
  // material of its renderer. Meshes without materials ignore it.
  virtual void setMaterial(u32 index, const boost::intrusive_ptr<video::CMaterial>& material,
                           const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& attributeMap) {
    (void)index;
    (void)material;
    (void)attributeMap;
  }
  // The mesh's box transformed by the matrix.
  virtual void getTransformedBoundingBox(core::aabbox3df& out, const core::matrix4& matrix) const {
    out = getBoundingBox();
    matrix.transformBoxEx(out);
  }
  // A mesh sharing this one's buffers, materials and maps; null for meshes
  // that cannot be copied.
  virtual boost::intrusive_ptr<IMesh> cloneMesh() { return nullptr; }
  // "" for a mesh without a name.
  virtual const char* getName() const { return ""; }

  // ---- the drawing hooks of a mesh scene node ----
  // Once per registration of a node, before its buffers are asked.
  virtual void onRegisterForRendering() {}
  // Prepares buffer `index` for pass 0 (registration) or 1 (rendering). 16:
  // nothing to do; 4 or 5: releaseBuffer is due after the draw, 5 also
  // meaning that the buffer is not drawn this frame. A mesh that answers
  // with bit value 4 in pass 0 marks the buffer prepared.
  virtual u32 prepareBuffer(u32 pass, video::IVideoDriver* driver, u32 index) {
    (void)pass;
    (void)driver;
    (void)index;
    return 16;
  }
  virtual bool isBufferPrepared(u32 index) const {
    (void)index;
    return false;
  }
  virtual void releaseBuffer(video::IVideoDriver* driver, u32 index) {
    (void)driver;
    (void)index;
  }
  // Makes the node's absolute transformation the driver's world
  // transformation; the node's world box comes along for meshes that need it.
  virtual void applyTransformation(video::IVideoDriver* driver, const core::matrix4& world,
                                   const core::aabbox3df& worldBox);
};

using IMeshPtr = boost::intrusive_ptr<IMesh>;

}  // namespace orvane::scene
