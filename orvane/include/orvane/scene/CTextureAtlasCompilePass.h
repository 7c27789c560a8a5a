// The draw compiler's texture atlas pass: finds the textures the recorded
// draws sample, groups those that must move together (one material pass, one
// set of coordinates) into texture arrays, consolidates the arrays, packs
// them into atlases, builds the atlas textures and points the materials at
// regions of them.
#pragma once

#include <memory>
#include <vector>

#include "orvane/scene/CRectPacker.h"
#include "orvane/scene/IAtlasRules.h"
#include "orvane/scene/SDrawCompiler.h"
#include "orvane/video/textureAtlas.h"

namespace orvane::scene {

struct SArrayTexture {
  video::ITexturePtr Texture;
  bool Atlassable = false;
};

struct SArrayUser {
  video::CMaterialPtr Material;
  u8 Technique = 0;
  u8 Pass = 0;
};

// Textures that move together, to the same relative place in parallel atlas
// layers.
struct STextureArray {
  std::vector<SArrayTexture> Textures;
  // One per texture slot that contributed to the array.
  std::vector<SArrayUser> Users;
  // Bit i: the array has a texture for layer i of its atlas.
  u16 LayerMask = 0;
  // -1 when made; the layout class after the layout step; the atlas index
  // after packing (-1 again for an array left out of every atlas).
  s16 Slot = -1;
  // The array's top-left corner in its atlas, as fractions of the atlas.
  f32 OffsetU = 0.f;
  f32 OffsetV = 0.f;
};

struct SAtlasLayer {
  video::ITexturePtr Texture;
  // The size of the group's first texture over this layer's texture's.
  f32 RatioX = 1.f;
  f32 RatioY = 1.f;
};

struct SAtlas {
  std::vector<SAtlasLayer> Layers;
  // Its root is the atlas size in blocks.
  std::shared_ptr<CRectPacker> Packer;
};

// One copy into an atlas layer; positions in blocks of the layer's format.
using SAtlasBlit = video::SAtlasBlit;

class CTextureAtlasCompilePass : public IDrawCompilationPass {
 public:
  // Called once per finished layer with its copy list; what it returns
  // stands for the layer from then on.
  using AtlasWriterFunction = video::ITexturePtr (*)(video::IVideoDriver* driver, const std::vector<SAtlasBlit>& blits,
                                                     video::ITexturePtr texture, void* userData);
  // Whether a material's texture (first) is an array's texture (second).
  using TextureMatcherFunction = bool (*)(video::ITexturePtr materialTexture, video::ITexturePtr arrayTexture);

  // The rules are not owned and must not be null.
  CTextureAtlasCompilePass(video::IVideoDriver* driver, IAtlasRules* rules, s32 atlasWidth, s32 atlasHeight);

  void compile(CSceneManager* sceneManager, std::vector<SDrawInfo>& drawInfos, u32 userValue) override;
  void postCompile(CSceneManager*, std::vector<SDrawInfo>&, u32) override {}

  // The arrays of the draws' atlassable slots, largest first (a texture that
  // any slot cannot atlas is left out everywhere), the rules asked about
  // every draw on its own.
  void collectTextureArrays(const std::vector<SDrawInfo>& drawInfos, std::vector<STextureArray>& arrays);
  // The steps of compile, in order. The first leaves what
  // collectTextureArrays and then mergeIdenticalArrays leave, the rules asked
  // once about draws alike in material, attribute map and vertex streams.
  void collectMergedTextureArrays(const std::vector<SDrawInfo>& drawInfos, std::vector<STextureArray>& arrays);
  void constructTextureArrays(const SAtlasInfo* first, const SAtlasInfo* last, std::vector<STextureArray>& arrays);
  void mergeIdenticalArrays(std::vector<STextureArray>& arrays);
  void dropConflictingArrays(std::vector<STextureArray>& arrays);
  void mergeSubsetArrays(std::vector<STextureArray>& arrays);
  void assignLayoutSlots(std::vector<STextureArray>& arrays);
  void packArrays(std::vector<STextureArray>& arrays, std::vector<SAtlas>& atlases);
  void packRun(STextureArray* first, STextureArray* last, std::vector<SAtlas>& atlases);
  void applyPlacements(STextureArray* first, const std::vector<SPackPlacement>& placements, s32 width, s32 height,
                       s32 atlasIndex);
  void buildAtlases(std::vector<STextureArray>& arrays, std::vector<SAtlas>& atlases, video::IVideoDriver* driver);
  void buildAtlas(const std::vector<STextureArray*>& group, SAtlas& atlas, video::IVideoDriver* driver);

  video::IVideoDriver* Driver;
  IAtlasRules* Rules;
  s32 AtlasWidth;
  s32 AtlasHeight;
  AtlasWriterFunction AtlasWriter = nullptr;
  void* AtlasWriterUserData = nullptr;
  TextureMatcherFunction TextureMatcher = nullptr;

 private:
  // The index of each draw's class of draws alike to the rules, and the
  // first draw of each class.
  void collectDistinctDraws(const std::vector<SDrawInfo>& drawInfos, std::vector<u32>& keyOfDraw,
                            std::vector<size_t>& firstDraw);
  // The arrays of each class's first draw: a class's arrays from
  // firstArray[class] up to firstArray[class + 1].
  void collectDistinctArrays(const std::vector<SDrawInfo>& drawInfos, const std::vector<size_t>& firstDraw,
                             std::vector<STextureArray>& arrays, std::vector<size_t>& firstArray);
};

}  // namespace orvane::scene
