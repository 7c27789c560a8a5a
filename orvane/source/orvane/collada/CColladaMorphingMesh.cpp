// The morphing mesh's weights and their checked accessors.
#include "orvane/collada/CColladaMorphingMesh.h"

#include "tbx/core/assert.h"

namespace orvane::collada {

CMorphingMesh::CMorphingMesh(const char* objectId, const char* fileName, const std::vector<f32>& weights)
    : ObjectId(objectId ? objectId : ""), FileName(fileName ? fileName : "") {
  Weights.reserve(weights.size() + 1);
  Weights.push_back(1.0f);
  Weights.insert(Weights.end(), weights.begin(), weights.end());
}

f32 CMorphingMesh::getWeight(s32 index) const {
  TBX_ASSERT_MSG(inRange(index),
                 "[Orvane: Warning] - CMorphingMesh::getWeight(%i) failed\n ObjectID: %s\n Filename: %s", index,
                 ObjectId.c_str(), FileName.c_str());
  return inRange(index) ? Weights[static_cast<size_t>(index)] : 0.0f;
}

void CMorphingMesh::setWeight(s32 index, f32 weight) {
  TBX_ASSERT_MSG(inRange(index),
                 "[Orvane: Warning] - CMorphingMesh::setWeight(%i, %f) failed\n ObjectID: %s\n Filename: %s", index,
                 static_cast<double>(weight), ObjectId.c_str(), FileName.c_str());
  if (!inRange(index) || Weights[static_cast<size_t>(index)] == weight) return;
  Weights[static_cast<size_t>(index)] = weight;
  DirtyBuffers = ~0u;
}

f32& CMorphingMesh::getWeightRef(s32 index) {
  static f32 dummy = 0.0f;
  TBX_ASSERT_MSG(inRange(index),
                 "[Orvane: Warning] - CMorphingMesh::getWeightRef(%i) failed\n ObjectID: %s\n Filename: %s", index,
                 ObjectId.c_str(), FileName.c_str());
  return inRange(index) ? Weights[static_cast<size_t>(index)] : dummy;
}

}  // namespace orvane::collada
