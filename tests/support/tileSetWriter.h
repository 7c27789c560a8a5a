// Terrain tile-set documents: ".bdae" scenes whose top-level nodes are the
// tiles, each node with its object-properties text, its textured quads (a
// mesh instance bound to the material of one texture) and its child nodes,
// and 32-bit TGA textures to go beside them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lanthorn::test::bdae {

// A textured quad: positions (x, y, z a vertex), texture coordinates (u, v a
// vertex) and the 16-bit indices of its triangles.
struct TileQuad {
  std::vector<float> positions;
  std::vector<float> uvs;
  std::vector<uint16_t> indices;
};

// The unit square in x and y (z 0) framing the texture rectangle from
// (u0, v0) at its top-left corner to (u1, v1) at its bottom-right (v grows
// downwards): vertices at (0,1), (1,1), (0,0), (1,0), two triangles.
TileQuad SquareTileQuad(float u0, float v0, float u1, float v1);

struct TileSetNode {
  std::string name;
  std::string properties;       // none when empty
  std::vector<TileQuad> quads;  // one mesh instance each
  int texture = 0;              // the texture the quads' material shows; none below 0
  std::vector<TileSetNode> children;
};

// The document: `textures` are the image paths the materials name (one
// material per texture); the nodes are the visual scene's top-level nodes.
std::string TileSetDocument(const std::vector<TileSetNode>& tiles, const std::vector<std::string>& textures);

// An uncompressed 32-bit TGA of size x size pixels; `pixel` gives red,
// green, blue and alpha of the pixel at (x, y), y from the top.
std::string TileSetTga(uint32_t size, const std::function<std::array<uint8_t, 4>(uint32_t x, uint32_t y)>& pixel);

}  // namespace lanthorn::test::bdae
