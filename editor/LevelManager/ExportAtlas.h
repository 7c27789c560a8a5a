// The editor's part in packing the diffuse textures of exported meshes into
// atlases: which textures may enter an atlas, the rules the engine's atlas
// pass asks, and the settings its file sink writes with.
#pragma once

#include <string>

#include "orvane/scene/CDefaultAtlasRules.h"
#include "orvane/scene/IAtlasRules.h"

struct SExportAtlasSettings {
  // Relative to the working directory, the level's folder.
  std::string folder = "textures";
  // The largest atlas; textures as wide as maxWidth or wider stay out.
  int maxWidth = 4096;
  int maxHeight = 4096;
  // Set by the sink when an atlas file could not be made: the export fails.
  bool failed = false;
};

// Accepts a two-dimensional texture narrower than the maximum width, not the
// engine's stand-in for a missing texture, whose base name with ".tga" the
// editor's file system finds (in the level's folder or a mounted archive).
class CAtlasTextureCallback : public orvane::scene::ITextureAtlasCallback {
 public:
  explicit CAtlasTextureCallback(int maxWidth) : m_maxWidth(maxWidth) {}
  bool isAtlassable(const orvane::video::ITexturePtr& texture, bool useMeshTexCoords) override;

 private:
  int m_maxWidth;
};

// The engine's default rules, trusting mesh coordinates, with the texture
// test above.
class CAtlasRules : public orvane::scene::CDefaultAtlasRules {
 public:
  explicit CAtlasRules(CAtlasTextureCallback* callback) : CDefaultAtlasRules(true) { setCallback(callback); }
};
