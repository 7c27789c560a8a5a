/*
 * Keeps a reference-counted record of measurements as a scene node's user data: the count starts
 * at zero, so the first grab takes ownership and the last matching drop deletes the record.
 */
#include "LightBuilder/CustomSceneNodeUD.h"

#include <cstdio>
#include <cstdlib>

#include "orvane/scene/ISceneNode.h"

SCustomSceneNodeUD* SCustomSceneNodeUD::Of(const orvane::scene::ISceneNode* node) {
  return node != nullptr ? dynamic_cast<SCustomSceneNodeUD*>(node->getUserData()) : nullptr;
}

void SCustomSceneNodeUD::grab() { ++mReferenceCount; }

void SCustomSceneNodeUD::drop() {
  // Tested before the decrement, so dropping a never-grabbed record aborts.
  if (mReferenceCount <= 0) {
    std::fprintf(stderr, "SCustomSceneNodeUD dropped more often than grabbed\n");
    std::abort();
  }
  if (--mReferenceCount == 0) delete this;
}

void SCustomSceneNodeUD::SetMeasurements(float localArea, float worldArea, float lightmapUVArea) {
  mLocalArea = localArea;
  mWorldArea = worldArea;
  mLightmapUVArea = lightmapUVArea;
}
