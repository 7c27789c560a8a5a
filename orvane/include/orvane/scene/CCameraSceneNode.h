// A camera scene node: the projection and view matrices a scene is seen
// through (both the identity until set).
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/matrix4.h"
#include "orvane/scene/ISceneNode.h"

namespace orvane::scene {

class CCameraSceneNode : public ISceneNode {
 public:
  explicit CCameraSceneNode(ISceneNode* parent = nullptr, int id = -1)
      : ISceneNode(parent, id, ESNT_CAMERA) {}

  const core::matrix4& getProjectionMatrix() const { return mProjection; }
  void setProjectionMatrix(const core::matrix4& projection) { mProjection = projection; }
  const core::matrix4& getViewMatrix() const { return mView; }
  void setViewMatrix(const core::matrix4& view) { mView = view; }

 private:
  core::matrix4 mProjection;
  core::matrix4 mView;
};

using CCameraSceneNodePtr = boost::intrusive_ptr<CCameraSceneNode>;

}  // namespace orvane::scene
