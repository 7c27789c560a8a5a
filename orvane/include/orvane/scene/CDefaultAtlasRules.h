// The engine's atlas rules: a texture slot per texture parameter of each
// pass, tied to the texture-coordinate scale and offset parameters of its
// group; a slot may be atlassed when the material can move its coordinates
// itself (scale and offset), or, when mesh coordinates are trusted, when they
// never leave the unit square.
#pragma once

#include "orvane/scene/IAtlasRules.h"

namespace orvane::scene {

class CDefaultAtlasRules : public IAtlasRules {
 public:
  explicit CDefaultAtlasRules(bool useMeshTexCoords) : UseMeshTexCoords(useMeshTexCoords) {}

  // Not owned; null for none.
  void setCallback(ITextureAtlasCallback* callback) { Callback = callback; }

  void collectAtlasInfos(const video::CMaterialPtr& material, video::CMaterialVertexAttributeMap* attributeMap,
                         const video::CVertexStreamsPtr& vertexStreams, std::vector<SAtlasInfo>& out) override;

  // Whether some vertex of the stream lies outside the unit square (with a
  // tolerance of 0.01), after the coordinate set's scale and offset. Also
  // true when the stream cannot be judged (no such texture-coordinate
  // stream, or fewer bytes in its buffer than its vertices need).
  static bool isOutOfRange(const video::CVertexStreams& vertexStreams, u32 streamIndex);

  bool UseMeshTexCoords;
  ITextureAtlasCallback* Callback = nullptr;
};

}  // namespace orvane::scene
