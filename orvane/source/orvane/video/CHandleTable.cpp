// The process-wide handle tables of textures and lights held by parameter blocks.
#include "orvane/video/CHandleTable.h"

#include "orvane/video/ITexture.h"
#include "orvane/video/SLight.h"

namespace orvane::video {

// Never destroyed: materials destroyed at exit still give their handles back.
CHandleTable<ITexture>& getTextureHandleTable() {
  static auto* table = new CHandleTable<ITexture>();
  return *table;
}

CHandleTable<SLight>& getLightHandleTable() {
  static auto* table = new CHandleTable<SLight>();
  return *table;
}

}  // namespace orvane::video
