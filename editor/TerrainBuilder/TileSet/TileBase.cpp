/*
 * Turns a quad mesh into a square of texels in the tile's texture. The constructor collects
 * corners, levels and overlay from the properties text and hands the quad to ReadUVs, which orders
 * its corners, stores their texture coordinates and works out the square; for an icon,
 * ReadIconPixels then copies the pixels. Failure is reported through m_Valid, which CTile checks
 * right after construction. The tile's material, texture and image must already be set, because
 * they are read here and not looked up again.
 */
#include "TerrainBuilder/TileSet/TileBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "LogManager/LogManager.h"
#include "TerrainBuilder/TileSet/Tile.h"
#include "TerrainBuilder/TileSet/TileProperties.h"
#include "Utils/MeshBufferReading.h"
#include "orvane/os.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/IMesh.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/CImage.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/ITexture.h"

namespace {

using orvane::u16;
using orvane::u32;

wxString TileBaseQuoted(const char* name) { return "\"" + wxString::FromUTF8(name ? name : "") + "\""; }

// One indexed vertex of the quad. The z coordinate is not kept, so corners are told apart by x and
// y alone.
struct STileQuadCorner {
  float x, y;
  orvane::core::vector2df uv;
};

bool IsColladaMeshNode(const orvane::scene::ISceneNode* node) {
  return node->getType() == orvane::scene::ESNT_COLLADA_MESH;
}

bool IsColladaNode(const orvane::scene::ISceneNode* node) {
  return node->getType() == orvane::scene::ESNT_COLLADA_NODE;
}

}  // namespace

CTileBase::CTileBase(orvane::scene::ISceneNode* node, CTile* tile, bool readPixels) : m_Tile(tile) {
  if (tile != nullptr) m_Material = tile->m_Material;
  if (node == nullptr) {
    m_Valid = false;
    return;
  }
  m_NodeName = node->getName() ? node->getName() : "";
  const char* own = node->getObjectProperties();
  // Tells whether properties have been seen, on this node or on a nested one. Until then mesh
  // children are passed over.
  bool found = own != nullptr;
  if (own != nullptr) ParseProperties(own);
  for (orvane::scene::ISceneNode& childNode : node->getChildren()) {
    orvane::scene::ISceneNode* child = &childNode;
    if (!m_Valid) break;
    if (found && IsColladaMeshNode(child)) {
      if (!ReadUVs(child, readPixels)) m_Valid = false;
      // An icon is read from its first mesh only.
      if (readPixels) break;
    } else if (IsColladaNode(child) && !readPixels) {
      // A base may keep its properties and its quad one level deeper, with the quad as the nested
      // node's first child. Icons skip this branch, because the child nodes of a tile's node are
      // its bases.
      const char* nested = child->getObjectProperties();
      if (nested == nullptr) {
        EditorLogError("Load tileset: Node without object properties " + TileBaseQuoted(child->getName()));
        break;
      }
      found = true;
      // Corner and level bits are added to those already read from the outer node, while an
      // overlay value replaces the earlier one.
      ParseProperties(nested);
      auto& grandChildren = child->getChildren();
      if (!grandChildren.empty() && IsColladaMeshNode(&*grandChildren.begin())) {
        if (!ReadUVs(&*grandChildren.begin(), readPixels)) m_Valid = false;
      }
    }
  }
}

CTileBase::~CTileBase() = default;

void CTileBase::ParseProperties(const char* text) {
  for (const STileProperty& property : ParseTileProperties(text)) {
    if (IsTilePropertyKey(property.key, "corners") || IsTilePropertyKey(property.key, "level")) {
      const bool corners = IsTilePropertyKey(property.key, "corners");
      // Corners are 1..4 (masks 0..15), levels 1..8 (one signed byte).
      orvane::s8& field = corners ? m_Corners : m_Levels;
      // The bits are set in an unsigned byte because level 8 uses bit 7: the mask 0x80 is stored
      // in the signed field as -128 and comes back as 0x80 here. Starting from the field's present
      // value makes repeated keys add up.
      auto mask = static_cast<orvane::u8>(field);
      AddTilePropertyDigits(property.value, corners ? 4 : 8, mask);
      field = static_cast<orvane::s8>(mask);
    } else if (IsTilePropertyKey(property.key, "overlay")) {
      m_Overlay = static_cast<orvane::u8>(TilePropertyValue(property.value) & 0xFF);
    }
  }
}

bool CTileBase::ReadUVs(orvane::scene::ISceneNode* meshNode, bool readPixels) {
  const char* tileName = m_Tile != nullptr ? m_Tile->m_Name.c_str() : "";
  const char* nodeName = m_NodeName.c_str();
  auto* mesh = dynamic_cast<orvane::scene::IMeshSceneNode*>(meshNode);
  orvane::scene::CMeshBuffer* buffer =
      mesh != nullptr && mesh->getMesh() != nullptr && mesh->getMesh()->getMeshBufferCount() > 0
          ? mesh->getMesh()->getMeshBuffer(0)
          : nullptr;
  const orvane::video::CVertexStreams* streams = buffer != nullptr ? buffer->getVertexStreams().get() : nullptr;
  if (streams == nullptr || streams->getStreamCount() == 0 || streams->getTexCoordStreamCount() == 0) {
    EditorLogWarning("Load tileset: Quad without positions or texture coordinates - base dropped " +
                     TileBaseQuoted(nodeName));
    return false;
  }
  const u32 count = streams->getVertexCount();
  // Three floats a vertex for positions and two for texture coordinates, which is where the
  // factors 3 and 2 in the index arithmetic below come from.
  const std::vector<float> positions = ReadMeshVertexStream(*streams, streams->getPositionStream(), 3, count);
  const std::vector<float> uvs = ReadMeshVertexStream(*streams, streams->getTexCoordStream(0), 2, count);
  const std::vector<u16> indices = ReadMeshIndices16(*buffer);

  std::vector<STileQuadCorner> corners;
  corners.reserve(indices.size());
  for (const u16 index : indices) {
    // Checked before the arrays are touched, since the indices come from the file; an empty array
    // means there is nothing to index.
    if (index >= count || positions.empty() || uvs.empty()) {
      EditorLogWarning("Load tileset: Quad with an index past its vertices - base dropped " +
                       TileBaseQuoted(nodeName));
      return false;
    }
    corners.push_back({positions[index * 3u], positions[index * 3u + 1],
                       orvane::core::vector2df(uvs[index * 2u], uvs[index * 2u + 1])});
  }
  // Top rows first, then left to right.
  std::stable_sort(corners.begin(), corners.end(), [](const STileQuadCorner& a, const STileQuadCorner& b) {
    return a.y > b.y || (a.y == b.y && a.x < b.x);
  });
  // A quad drawn as two triangles has six indices, so two corners appear twice. Unique removes
  // only neighbours and relies on the sort above; as that sort is stable, the first vertex in
  // index order supplies the coordinates. Positions must match exactly, without tolerance.
  corners.erase(std::unique(corners.begin(), corners.end(),
                            [](const STileQuadCorner& a, const STileQuadCorner& b) {
                              return a.x == b.x && a.y == b.y;
                            }),
                corners.end());
  if (corners.size() < 4) {
    EditorLogWarning("Load tileset: Quad with fewer than four corners - base dropped " + TileBaseQuoted(nodeName));
    return false;
  }
  // Top-left, top-right, bottom-left, bottom-right: the last two change
  // places.
  std::swap(corners[2], corners[3]);
  // For a unit quad the sort gives (0,1), (1,1), (0,0), (1,0), and the swap makes the last two
  // (1,0), (0,0). m_UV thus runs clockwise from the top left, and the code below relies on this: 0
  // to 1 is the width, 0 to 3 the height.
  for (int k = 0; k < 4; ++k) m_UV[k] = corners[k].uv;

  orvane::os::logf(orvane::ELL_WARNING, "\n");
  for (int k = 0; k < 4; ++k) orvane::os::logf(orvane::ELL_WARNING, "coords %f  %f", m_UV[k].X, m_UV[k].Y);
  orvane::os::logf(orvane::ELL_WARNING, "\n");

  // This has to come before the square is computed: comparisons with NaN are false, so the bounds
  // test below would let it through to the integer casts.
  for (const orvane::core::vector2df& uv : m_UV) {
    if (!std::isfinite(uv.X) || !std::isfinite(uv.Y)) {
      EditorLogWarning("Load tileset: Texture coordinates that are not numbers - base dropped " +
                       TileBaseQuoted(nodeName));
      return false;
    }
  }
  // With the origin at the upper left, V grows downwards, so the top edge should have the smaller
  // value. Inverted coordinates cause only a warning, because the square is built from minima and
  // absolute differences.
  if (m_UV[0].Y > m_UV[3].Y)
    EditorLogWarning(
        "Load tileset: Found tile with inverted tex coords - please make sure you exported using UPPER_LEFT for tex "
        "coords.");

  const orvane::video::ITexture* texture = m_Tile != nullptr ? m_Tile->m_Texture.get() : nullptr;
  const double width = texture != nullptr ? texture->getWidth() : 0;
  const double height = texture != nullptr ? texture->getHeight() : 0;
  // In a 1024 by 512 texture, U from 0.25 to 0.5 gives left 256 and w 256, and V from 0.5 to 1
  // gives top 256 and h 256. The shorter extent becomes the side, so the result is square.
  // Truncation also takes a start less than one texel below zero to 0, which passes the test
  // below.
  const double left = std::trunc(std::min(m_UV[0].X, m_UV[1].X) * width);
  const double top = std::trunc(std::min(m_UV[0].Y, m_UV[3].Y) * height);
  const double w = std::trunc(std::fabs(m_UV[1].X - m_UV[0].X) * width);
  const double h = std::trunc(std::fabs(m_UV[3].Y - m_UV[0].Y) * height);
  const double side = std::min(w, h);
  // The square must lie in the texture: the export copies it from there.
  if (left < 0 || top < 0 || left + side > width || top + side > height) {
    EditorLogWarning("Load tileset: Base square outside its texture - base dropped " + TileBaseQuoted(nodeName) +
                     " of tile " + TileBaseQuoted(tileName));
    return false;
  }
  m_Position = orvane::core::vector2di(static_cast<orvane::s32>(left), static_cast<orvane::s32>(top));
  m_Width = m_Height = static_cast<orvane::s32>(side);
  if (readPixels) ReadIconPixels();
  return true;
}

void CTileBase::ReadIconPixels() {
  const orvane::video::CImage* image = m_Tile != nullptr ? m_Tile->m_Image.get() : nullptr;
  // The icon sits in the top-left corner of its texture.
  u32 side = static_cast<u32>(m_Width);
  // Clipping to the image keeps getPixel within bounds. Without an image the side is 0, and both
  // buffers are allocated but hold no elements.
  if (image != nullptr) side = std::min({side, image->getDimension().Width, image->getDimension().Height});
  else side = 0;
  const size_t pixels = static_cast<size_t>(side) * side;
  m_Colors.reset(new orvane::u8[pixels * 3]);
  m_Alpha.reset(new orvane::u8[pixels]);
  size_t at = 0;
  for (u32 y = 0; y < side; ++y)
    for (u32 x = 0; x < side; ++x, ++at) {
      // Pixels run row by row: with a side of 64, x 2 and y 1 give index 66, so the colour triple
      // starts at byte 198 and the alpha is byte 66.
      const orvane::video::SColor colour = image->getPixel(x, y);
      m_Colors[at * 3] = static_cast<orvane::u8>(colour.getRed());
      m_Colors[at * 3 + 1] = static_cast<orvane::u8>(colour.getGreen());
      m_Colors[at * 3 + 2] = static_cast<orvane::u8>(colour.getBlue());
      m_Alpha[at] = static_cast<orvane::u8>(colour.getAlpha());
    }
}
