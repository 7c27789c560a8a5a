// A light of a binary COLLADA scene: the engine light node filled from the
// document's light record (its kind, colours, intensity, shadow flag and the
// kind's parameter block). It keeps the document loaded, and with it the
// record, for its whole life, and answers the record's id as its UID.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/collada/CColladaDatabase.h"
#include "orvane/scene/CLightSceneNode.h"

namespace orvane::collada {

class CColladaLightSceneNode : public scene::CLightSceneNode {
 public:
  // `light` is an SLight record of the database's document. A record outside
  // the document keeps the default light; a point or spot record whose
  // parameter block is absent or leaves the record's image keeps the default
  // attenuation and cone, and a type field naming no light type keeps the
  // kind's type; each is logged.
  CColladaLightSceneNode(const CColladaDatabase& database, const u8* light);

  // The record's id, wherever the node hangs.
  const char* getUID() const override { return mUID ? mUID : ""; }
  const u8* getRecord() const { return mRecord; }
  const CColladaDatabase& getDatabase() const { return mDatabase; }

 protected:
  ~CColladaLightSceneNode() override;

 private:
  // The kind's type and colours, and its parameter block; the light type.
  u16 applyKind(video::SLight& light, const u8* record);

  const char* mUID = nullptr;
  CColladaDatabase mDatabase;
  const u8* mRecord;
};

using CColladaLightSceneNodePtr = boost::intrusive_ptr<CColladaLightSceneNode>;

}  // namespace orvane::collada
