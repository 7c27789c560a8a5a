// What the light builder measures of a bake mesh node, kept on the node as
// its user data: the areas that set the lightmap resolution of the node's
// bake materials, the object's texel resolution, and the handles the bake
// gives the node's library instances.
#pragma once

#include <string>

#include "orvane/IUserData.h"

namespace orvane::scene {
class ISceneNode;
}

struct SCustomSceneNodeUD : public orvane::IUserData {
  SCustomSceneNodeUD() = default;
  SCustomSceneNodeUD(const SCustomSceneNodeUD&) = delete;
  SCustomSceneNodeUD& operator=(const SCustomSceneNodeUD&) = delete;

  // The record in the node's user-data slot, or null (an empty slot or data
  // of another kind).
  static SCustomSceneNodeUD* Of(const orvane::scene::ISceneNode* node);

  void grab() override;
  // Deletes the record at zero; a drop below zero is a fatal error.
  void drop() override;

  // Areas in model space, in the world (both at least 1) and of the
  // lightmap UVs (the unit square is 1).
  void SetMeasurements(float localArea, float worldArea, float lightmapUVArea);
  float GetLocalArea() const { return mLocalArea; }
  float GetWorldArea() const { return mWorldArea; }
  float GetLightmapUVArea() const { return mLightmapUVArea; }

  void SetTexelResolution(float resolution) { mTexelResolution = resolution; }
  float GetTexelResolution() const { return mTexelResolution; }

  // The node's library instances, set by the bake.
  int GetBakeInstance() const { return mBakeInstance; }
  void SetBakeInstance(int instance) { mBakeInstance = instance; }
  int GetAOBakeInstance() const { return mAOBakeInstance; }
  void SetAOBakeInstance(int instance) { mAOBakeInstance = instance; }
  const std::wstring& GetInstanceName() const { return mInstanceName; }
  void SetInstanceName(const std::wstring& name) { mInstanceName = name; }

  int GetReferenceCount() const { return mReferenceCount; }

 private:
  ~SCustomSceneNodeUD() override = default;

  int mReferenceCount = 0;
  float mLocalArea = 1.0f;
  float mWorldArea = 1.0f;
  float mTexelResolution = 1.0f;
  float mLightmapUVArea = 0.0f;
  int mBakeInstance = 0;
  int mAOBakeInstance = 0;
  std::wstring mInstanceName;
};
