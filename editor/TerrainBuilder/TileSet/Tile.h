// One tile of a tile set: a top-level node of the tile-set file with its
// kind (layer, cliff, overlay), its icon, its texture and its bases, kept in
// one list per corner mask.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/orvaneTypes.h"

namespace orvane::scene {
class ISceneNode;
}
namespace orvane::video {
class CImage;
class CMaterial;
class ITexture;
}  // namespace orvane::video

class CTileBase;

// While one lives, the tiles loaded on this thread that show one texture
// share one copy of its texels (a tile set's load makes one): most tiles of
// a set share their texture.
class CTileImageShare {
 public:
  CTileImageShare();
  ~CTileImageShare();
  CTileImageShare(const CTileImageShare&) = delete;
  CTileImageShare& operator=(const CTileImageShare&) = delete;

 private:
  CTileImageShare* m_outer;
  friend class CTile;
  std::vector<std::pair<const orvane::video::ITexture*, boost::intrusive_ptr<orvane::video::CImage>>> m_images;
};

class CTile {
 public:
  // Corner masks 0..15, one base list each.
  static constexpr int kCornerMasks = 16;
  // Variation indices are signed bytes: a list keeps at most this many bases.
  static constexpr size_t kMaxVariations = 128;

  CTile();
  ~CTile();
  CTile(const CTile&) = delete;
  CTile& operator=(const CTile&) = delete;

  // Builds the tile from its node; false when the tile is to be dropped.
  bool Load(orvane::scene::ISceneNode* node);

  std::string m_Name;
  CTileBase* m_Icon = nullptr;  // owned; null when the tile has no icon
  // List k holds the bases of corner mask k (an overlay tile's all in list
  // 0); the position in a list is the variation index. Owned.
  std::vector<CTileBase*> m_Bases[kCornerMasks];
  std::vector<std::string> m_BaseNames[kCornerMasks];
  orvane::s32 m_Layer = 0;
  orvane::s32 m_Cliff = 0;
  orvane::s32 m_Overlay = 0;
  boost::intrusive_ptr<orvane::video::CMaterial> m_Material;
  boost::intrusive_ptr<orvane::video::ITexture> m_Texture;
  // The texture's texels in A8R8G8B8.
  boost::intrusive_ptr<orvane::video::CImage> m_Image;

 private:
  // Takes the icon mesh's material, texture and image and builds the icon;
  // false when the tile is to be dropped.
  bool ReadIcon(orvane::scene::ISceneNode* tileNode, orvane::scene::ISceneNode* meshNode);
  void AddBase(orvane::scene::ISceneNode* baseNode);
};
