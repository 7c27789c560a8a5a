// A camera of a binary COLLADA scene: a target camera configured from the
// document's camera record (projection, planes, aspect) and up axis. It keeps
// the document loaded, and with it the record, for its whole life.
#pragma once

#include <string>

#include <boost/intrusive_ptr.hpp>

#include "orvane/collada/CColladaDatabase.h"
#include "orvane/scene/CTargetCameraSceneNode.h"

namespace orvane::collada {

constexpr u32 ESNT_COLLADA_CAMERA = scene::MakeNodeType('d', 'a', 'e', 'c');

class CColladaCameraSceneNode : public scene::CTargetCameraSceneNode {
 public:
  // `camera` is an SCamera record of the database's document. Values the
  // camera cannot use (a non-finite field of view, size or plane, an aspect
  // or near plane not above 0, a far plane not beyond the near one) keep the
  // camera's defaults and are logged.
  CColladaCameraSceneNode(const CColladaDatabase& database, const u8* camera);

  // The record's id.
  const char* getUID() const override { return mUID ? mUID : ""; }
  u32 getType() const override { return ESNT_COLLADA_CAMERA; }
  const u8* getRecord() const { return mRecord; }
  const CColladaDatabase& getDatabase() const { return mDatabase; }
  // "#" and the UID of the node the camera follows; empty names none. The
  // scene's root resolves it when the scene is complete.
  void setTargetName(const char* name) { mTargetName = name ? name : ""; }
  const std::string& getTargetName() const { return mTargetName; }
  // The document's aspect ratio stays when the camera enters a scene; only a
  // record without a usable one takes the render target's.
  void onSceneManagerChanged() override;
  // Without a followed node, the up vector and the look-at point come from
  // the record's up and viewing directions turned by the absolute
  // transformation (the point as far out as the camera's largest
  // coordinate, at least 1); a zero direction keeps what the camera has.
  // With one, the camera aims at it. Then it registers as a camera.
  bool onRegisterSceneNode(void* context) override;

 protected:
  ~CColladaCameraSceneNode() override;

 private:
  const char* mUID = nullptr;
  CColladaDatabase mDatabase;
  const u8* mRecord;
  std::string mTargetName;
  // The record's aspect ratio; 0 when it gave none the camera can use.
  f32 mRecordAspect = 0.0f;
};

using CColladaCameraSceneNodePtr = boost::intrusive_ptr<CColladaCameraSceneNode>;

}  // namespace orvane::collada
