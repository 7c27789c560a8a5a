// What ties a lightmapped material ("MTL_BEAST_CLASSIC") to baking: the bake
// data each bake material carries in its user-data slot, the wrapper that
// reads and writes the material's parameters by name, the editor-wide
// lightmap display switches (global material parameters of the video
// driver) and the name-prefix rule by which baking recognises names.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "lightmapper/lightmapper.h"
#include "orvane/IReferenceCounted.h"
#include "orvane/core/SColor.h"
#include "orvane/core/vector2d.h"
#include "orvane/core/vector3d.h"
#include "orvane/core/vector4d.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/ITexture.h"

namespace orvane::video {
class IVideoDriver;
}

// True when both names are non-empty and agree byte for byte over the
// length of the shorter one ("col" and "collide_x" both match "collide_").
bool NamePrefixMatches(std::string_view a, std::string_view b);

// The renderer whose materials are bake materials.
inline constexpr const char* kBeastClassicRenderer = "MTL_BEAST_CLASSIC";

// A bake material's parameters looked up once by name.
struct SBeastClassicMaterialWrapper {
  enum EParam {
    UseDiffuseColorOnly,
    DiffuseMapSampler,
    DiffuseMapSampler1,
    DiffuseMapSampler2,
    DiffuseColor,
    DiffuseScale,
    UseSpecularColorOnly,
    SpecularMapSampler,
    SpecularColor,
    SpecularScale,
    UseEmissiveColorOnly,
    EmissiveMapSampler,
    EmissiveColor,
    EmissiveScale,
    UseOpaqueColorOnly,
    OpaqueMapSampler,
    OpaqueColor,
    OpaqueScale,
    Shininess,
    Reflection,
    LightmapResolutionScale,
    UseEnvMap,
    EnvMapSampler,
    UseVertexAnim,
    UseAlphaMap,
    AlphaMapSampler,
    LightmapScaleOffset,
    LightMapSampler,
    UseNormalMap,
    NormalMapSampler,
    WaterColorGain,
    WaterColorOffset,
    ReflDistortFactor,
    UVTile,
    UVOffset,
    DoNotReceiveShadow,
    PARAM_COUNT
  };
  static constexpr orvane::u16 ABSENT = 0xFFFF;
  // The parameter names, in the order of EParam.
  static const std::array<const char*, PARAM_COUNT> kNames;

  // The material must be non-null and of the "MTL_BEAST_CLASSIC" renderer.
  // The material is not held: the bake data that owns this wrapper lives in
  // the material's own user-data slot.
  explicit SBeastClassicMaterialWrapper(const orvane::video::CMaterialPtr& material);
  // The same, taking the parameter ids of `sameRenderer` when its material
  // (which must be alive) has the material's renderer.
  SBeastClassicMaterialWrapper(const orvane::video::CMaterialPtr& material,
                               const SBeastClassicMaterialWrapper* sameRenderer);

  // False when the id is ABSENT.
  bool getBool(orvane::u16 id) const;
  // 1 when the id is ABSENT.
  float getFloat(orvane::u16 id) const;
  // White (1, 1, 1, 1) when the id is ABSENT.
  orvane::video::SColorf getColor(orvane::u16 id) const;
  // A texture or vector parameter; empty or zero when the id is ABSENT.
  template <class T>
  T getValue(orvane::u16 id) const;

  // LightMapSampler and LightmapScaleOffset (scale X, scale Y, offset X,
  // offset Y).
  void setLightmap(const orvane::video::ITexturePtr& texture, const orvane::core::vector4df& scaleOffset);
  void setLightmapResolutionScale(float scale);
  // Whether the material's current technique has that name.
  bool isTechnique(std::string_view name) const;

  // The bake's side (LightBuilder/BeastMaterialExport.cpp): the UV layer of
  // a library material channel; the library material made from the
  // parameters under the next "Material_" name (its handle and name kept
  // here); the library texture of a sampler parameter, uploaded on first
  // use, null when the sampler holds no texture or it cannot be loaded.
  // Library failures throw bex::Exception.
  void setUVLayerName(int channel, const std::wstring& name);
  void createBeastMaterial(orvane::video::IVideoDriver* driver, ILBManagerHandle manager, ILBSceneHandle scene);
  ILBTextureHandle getBeastTexture(orvane::video::IVideoDriver* driver, ILBManagerHandle manager,
                                   orvane::u16 samplerId) const;

  orvane::video::CMaterial* material;
  // The lightmapping library's material, made by the bake.
  ILBMaterialHandle libraryMaterial = nullptr;
  std::wstring libraryMaterialName;
  std::array<orvane::u16, PARAM_COUNT> ids{};
  // Library material channel to UV layer name, filled by the bake.
  std::map<int, std::wstring> channelUVLayers;

 private:
  // The ids of the material's renderer.
  void FindIds();
};

namespace vrel {

// The bake data of one material, kept in its user-data slot. Recognised by
// its type: the slot may hold other records. Final, so that the exact type
// is the whole test.
struct SMaterialUserData final : public orvane::IReferenceCounted {
  explicit SMaterialUserData(const orvane::video::CMaterialPtr& material);
  // The same, with the parameter ids of the bake data of a live material of
  // the same renderer (null, or another renderer: looked up).
  SMaterialUserData(const orvane::video::CMaterialPtr& material, const SMaterialUserData* sameRenderer);

  // The bake data in the material's slot, or null.
  static SMaterialUserData* Of(const orvane::video::CMaterial* material);

  orvane::video::ITexturePtr GetDiffuseMapSampler() const;
  orvane::video::ITexturePtr GetDiffuseMapSampler1() const;
  orvane::video::ITexturePtr GetDiffuseMapSampler2() const;
  bool UseEnvMap() const;
  orvane::video::ITexturePtr GetEnvMapSampler() const;
  orvane::video::ITexturePtr GetNormalMapSampler() const;
  orvane::core::vector3df GetWaterColorGain() const;
  orvane::core::vector3df GetWaterColorOffset() const;
  orvane::core::vector2df GetUVTile() const;
  orvane::core::vector2df GetUVOffset() const;
  float GetReflDistortFactor() const;
  bool UseAlphaMap() const;
  orvane::video::ITexturePtr GetAlphaMapSampler() const;
  bool UseVertexAnim() const;
  // True when DoNotReceiveShadow is false.
  bool ReceivesLightmap() const;
  orvane::video::ITexturePtr GetLightMapSampler() const;
  orvane::core::vector4df GetLightmapScaleOffset() const;
  void SetLightmap(const orvane::video::ITexturePtr& texture, const orvane::core::vector4df& scaleOffset);
  void SetLightmapResolutionScale(float scale);
  bool IsTechnique(std::string_view name) const;

  const std::shared_ptr<SBeastClassicMaterialWrapper>& GetWrapper() const { return mWrapper; }

 private:
  std::shared_ptr<SBeastClassicMaterialWrapper> mWrapper;
};

}  // namespace vrel

// The editor's lightmap display switches, by their index in the table of
// display parameters.
enum ELightmapDisplayParameter {
  ELDP_SHOW_DIFFUSE_ONLY = 0,
  ELDP_SHOW_SPECULAR_ONLY = 1,
  ELDP_SHOW_EMISSIVE_ONLY = 2,
  ELDP_SHOW_OPAQUE_ONLY = 3,
  ELDP_SHOW_SHININESS_ONLY = 4,
  ELDP_SHOW_REFLECTION_ONLY = 5,
  ELDP_SHOW_LIGHTMAP_ONLY = 6,
  ELDP_SHOW_NORMAL_ONLY = 7,
  ELDP_SHOW_LIGHTMAP_RESOLUTION = 8,
  ELDP_CHECKER_SAMPLER = 10,
  ELDP_USE_LIGHTMAP = 12,
  ELDP_LIGHTMAP_INTENSITY = 14,
  ELDP_COUNT = 15
};

// The parameter's name, or null for an index the table leaves empty.
const char* GetLightmapDisplayParameterName(int index);

// Registers the display parameters on the driver's global parameters and
// sets mode 0, no lightmap, no resolution display and intensity 1; a second
// call on the same driver does nothing. A refused registration is logged.
void InitLightmapDisplayParameters(orvane::video::IVideoDriver* driver);
// Parameter i of 0-7 is 1 when i is the mode, else 0.
void SetLightmapDisplayMode(orvane::video::IVideoDriver* driver, int mode);
bool IsLightmapDisplayModeOn(orvane::video::IVideoDriver* driver, int index);
void SetShowLightmapResolution(orvane::video::IVideoDriver* driver, bool show);
bool IsShowLightmapResolution(orvane::video::IVideoDriver* driver);
void SetUseLightmap(orvane::video::IVideoDriver* driver, bool use);
bool IsUseLightmap(orvane::video::IVideoDriver* driver);
void SetLightmapIntensity(orvane::video::IVideoDriver* driver, float intensity);
float GetLightmapIntensity(orvane::video::IVideoDriver* driver);
void SetCheckerTexture(orvane::video::IVideoDriver* driver, const orvane::video::ITexturePtr& texture);
