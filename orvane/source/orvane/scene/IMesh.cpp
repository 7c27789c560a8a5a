// The mesh interface's default material answers and world transformation.
#include "orvane/scene/IMesh.h"

#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::scene {

// Answers material queries with null and, when a driver is given, hands it the world matrix; a
// null driver is skipped, and the index and box arguments go unused.
video::CMaterialPtr IMesh::getMaterial(u32) const { return nullptr; }

video::CMaterialVertexAttributeMapPtr IMesh::getMaterialVertexAttributeMap(u32) const { return nullptr; }

void IMesh::applyTransformation(video::IVideoDriver* driver, const core::matrix4& world, const core::aabbox3df&) {
  if (driver) driver->setTransform(video::ETS_WORLD, world);
}

}  // namespace orvane::scene
