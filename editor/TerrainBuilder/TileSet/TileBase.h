// A textured square of a tile's texture: one base (variation) of a tile,
// made for one configuration of the four corners of a terrain cell, or the
// tile's icon, whose pixels it also keeps.
#pragma once

#include <memory>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/vector2d.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::scene {
class ISceneNode;
}
namespace orvane::video {
class CMaterial;
}

class CTile;

class CTileBase {
 public:
  // Builds the base from its node for `tile`. `readPixels` is set for the
  // icon only: the icon's square is then copied out of the tile's image.
  // A base whose square cannot be read is left invalid (IsValid), with a
  // warning in the log; its tile drops it.
  CTileBase(orvane::scene::ISceneNode* node, CTile* tile, bool readPixels);
  ~CTileBase();
  CTileBase(const CTileBase&) = delete;
  CTileBase& operator=(const CTileBase&) = delete;

  // False when the base's quad or its square in the texture was unusable.
  bool IsValid() const { return m_Valid; }

  // The tile's material as it stood when the base was built.
  boost::intrusive_ptr<orvane::video::CMaterial> m_Material;
  // Texture coordinates of the square: top-left, top-right, bottom-right,
  // bottom-left.
  orvane::core::vector2df m_UV[4];
  CTile* m_Tile = nullptr;
  // Bit k: corner k + 1 named by "corners" (0..15).
  orvane::s8 m_Corners = 0;
  // Bit k: level k + 1 named by "level".
  orvane::s8 m_Levels = 0;
  orvane::u8 m_Overlay = 0;
  // Icons only: the square's pixels, red, green, blue triples row by row,
  // and their alpha values, one byte a pixel.
  std::unique_ptr<orvane::u8[]> m_Colors;
  std::unique_ptr<orvane::u8[]> m_Alpha;
  // The square's size in texels (always equal) and its top-left texel.
  orvane::s32 m_Width = 0;
  orvane::s32 m_Height = 0;
  orvane::core::vector2di m_Position{0, 0};

 private:
  void ParseProperties(const char* text);
  // Takes the square from a quad mesh node; false (with a warning) when the
  // quad or its square is unusable.
  bool ReadUVs(orvane::scene::ISceneNode* meshNode, bool readPixels);
  void ReadIconPixels();

  bool m_Valid = true;
  // The base's node, for messages.
  std::string m_NodeName;
};
