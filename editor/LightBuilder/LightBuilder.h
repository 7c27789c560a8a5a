// The light builder: everything the editor remembers about light baking
// between bakes. The bake settings live in a parameter set written to
// "LightBuilder.xml" and to each level's "_LightBuilder.xml"; the registry
// holds, per level object, mesh and material, the baked lightmap's texture
// name and the scale-offset that places the material's lightmap UVs in it,
// and is kept in the level's "_LightInfo.xml".
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <wx/string.h>

#include "LightBuilder/BeastSettings.h"
#include "LightBuilder/LightReadBack.h"
#include "cpputils/CParamSetFile.h"
#include "orvane/core/SColor.h"
#include "orvane/core/vector4d.h"
#include "orvane/io/IReadFile.h"
#include "orvane/video/ITexture.h"

class CLevelObject;
namespace orvane::scene {
class IMesh;
class ISceneNode;
using ISceneNodePtr = boost::intrusive_ptr<ISceneNode>;
}
namespace orvane::video {
class IVideoDriver;
}

class CLightBuilder {
 public:
  // A material's recorded lightmap.
  struct SMaterialLightmap {
    std::string fileName;
    // Lightmap UV = mesh UV x (X, Y) + (Z, W).
    orvane::core::vector4df scaleOffset{0.0f, 0.0f, 0.0f, 0.0f};
  };
  // The materials of one mesh by name, in byte order, held in one sorted
  // array: a mesh has a few, and they are read, written and applied in that
  // order. Found by any text without a copy.
  class MaterialMap {
   public:
    using value_type = std::pair<std::string, SMaterialLightmap>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    iterator begin() { return mEntries.begin(); }
    iterator end() { return mEntries.end(); }
    const_iterator begin() const { return mEntries.begin(); }
    const_iterator end() const { return mEntries.end(); }
    size_t size() const { return mEntries.size(); }
    bool empty() const { return mEntries.empty(); }
    // The first entry whose name is not below `name`.
    iterator lower_bound(std::string_view name);
    iterator find(std::string_view name);
    const_iterator find(std::string_view name) const;
    // Throws std::out_of_range for an absent name, as a map's at does.
    const SMaterialLightmap& at(std::string_view name) const;
    // A new empty entry under `name`, which must belong right before `at`.
    iterator insert(const_iterator at, std::string_view name);
    // Takes the entries over, in any order: of those under one name the last
    // counts, over an entry held already. `entries` is left empty.
    void merge(std::vector<value_type>& entries);

   private:
    std::vector<value_type> mEntries;
  };
  struct SObjectRecord {
    std::map<std::string, MaterialMap, std::less<>> meshes;
    // An out-of-date record is never applied.
    bool outOfDate = true;
  };
  // Found by hash (a level has thousands of objects); written in byte order.
  struct SNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
  };
  using Registry = std::unordered_map<std::string, SObjectRecord, SNameHash, std::equal_to<>>;

  // Publishes the instance and writes every default setting. With a video
  // driver at hand the display parameters and the texture reader are set up
  // now, otherwise by OnDeviceCreated.
  CLightBuilder();
  ~CLightBuilder();
  CLightBuilder(const CLightBuilder&) = delete;
  CLightBuilder& operator=(const CLightBuilder&) = delete;

  static CLightBuilder* GetSingleton();

  // Once the render device exists: registers the display parameters, reads
  // textures through its driver from now on, and reads the settings file
  // again (when it exists) so that its textures resolve.
  void OnDeviceCreated();

  // ---- settings ----
  void SetTexelPerWorldUnit(float value);
  float GetTexelPerWorldUnit() const;
  void SetLowestLODTexelScale(float value);
  float GetLowestLODTexelScale() const;
  void SetLightmapDownscale(float value);
  float GetLightmapDownscale() const;
  void SetLightmapDimension(int value);
  float GetLightmapDimension() const;
  std::string GetLightmapExportDir() const;
  void SetLightmapExportPattern(const std::string& pattern);
  // Lightmap files are always named by this pattern (the atlas index).
  std::string GetLightmapExportPattern() const { return "g%04d_lm.tga"; }
  orvane::video::ITexturePtr GetLightmapChecker() const;
  // Width x height of the checker texture after the last LoadSettings.
  float GetCheckerTexelCount() const { return mCheckerTexels; }

  void SetAOSettings(float distance, float angle, float contrast, float scale, int minRays, int maxRays,
                     float accuracy, float smooth);
  // Each out-parameter whose setting is absent stays as it was.
  void GetAOSettings(float& distance, float& angle, float& contrast, float& scale, int& minRays, int& maxRays,
                     float& accuracy, float& smooth) const;

  void SetUseSky(bool use);
  bool GetUseSky() const;
  void SetSkyColor(orvane::video::SColor colour);
  orvane::video::SColor GetSkyColor() const;
  void SetSkyIntensity(float intensity, float direct, float indirect);
  void GetSkyIntensity(float& intensity, float& direct, float& indirect) const;
  void SetUseSkyTexture(bool use);
  bool GetUseSkyTexture() const;
  void SetSkyTexture(const orvane::video::ITexturePtr& texture);
  orvane::video::ITexturePtr GetSkyTexture() const;
  void SetSkyTextureFilterWidth(float width);
  float GetSkyTextureFilterWidth() const;

  void SetUseAmbient(bool use);
  bool GetUseAmbient() const;
  void SetAmbientColor(orvane::video::SColor colour);
  orvane::video::SColor GetAmbientColor() const;
  void SetAmbientIntensity(float intensity, float direct, float indirect);
  void GetAmbientIntensity(float& intensity, float& direct, float& indirect) const;

  CBeastSettings& GetBeastSettings() { return mBeastSettings; }

  // The light's values from the lightmapper's live preview, kept here when
  // the preview reports the light modified.
  const SLightReadBackSettings& GetLightSettings() const { return mLightSettings; }
  // Reads the light's colour, intensity and direct and indirect scales into
  // the light settings; a failed call throws bex::Exception (see the free
  // function of the same name for what stays stored).
  void ReadLightColorAndIntensity(ILBLightHandle light) { ::ReadLightColorAndIntensity(light, mLightSettings); }

  const cpputils::CParamSetFile& GetSettings() const { return mSettings; }

  // ---- the settings file ----
  // Reads the file's settings over the current ones; when it cannot be read
  // the error "Load <path> failed, using default values." is logged and the
  // values stay. Either way the path becomes the settings path.
  void LoadSettings(const wxString& path);
  // Writes the settings, replacing the file whole; a file that cannot be
  // written is logged and left as it was. False then.
  bool SaveSettings(const wxString& path);
  // The same to the settings path.
  bool SaveSettings();
  const wxString& GetSettingsPath() const { return mSettingsPath; }

  // ---- the registry ----
  // Records the lightmaps the bake gave the object's bake materials (levels
  // first to last of its LOD nodes); the record becomes valid.
  void RecordBakedObject(CLevelObject* object, int firstLevel, int lastLevel);
  // Marks the object's record out of date (made when absent).
  void InvalidateObject(CLevelObject* object);
  // Hands the recorded lightmaps to the bake materials of the object and its
  // descendants; *applied becomes true when any was handed.
  void ApplyLightmaps(CLevelObject* object, bool* applied);
  // The whole registry to / from LightmapExportDir\fileName. Writing refuses
  // a folder outside the solution; a failed write is logged. A file that
  // cannot be read leaves the registry as it is.
  bool SaveLightInfo(const std::string& fileName);
  void LoadLightInfo(const std::string& fileName);
  // Replaces the registry by the light-info file's records.
  void ReadLightInfo(const orvane::io::IReadFilePtr& file);
  // The records belong to the level that was open: the next level starts
  // without them, so that a level without a light-info file of its own never
  // shows another level's lightmaps on objects of the same names.
  void ForgetLevel();

  const Registry& GetRegistry() const { return mRegistry; }
  // The registry's text, as SaveLightInfo writes it (UTF-16LE with BOM).
  std::string ComposeLightInfo() const;

  // ---- bake materials ----
  // Gives every "MTL_BEAST_CLASSIC" buffer of the object's mesh and LOD
  // nodes a copy of its material of its own, named "mb_" and the buffer
  // index, carrying bake data. A material that carries bake data already is
  // left as it is (a second call changes nothing).
  void SetupObjectMaterials(CLevelObject* object);
  // Converts buffer `index`'s bake material into the game's lightmap
  // material: the shader file the material's technique and flags choose is
  // loaded and its material copied as "LM_" and five random characters, the
  // bake data's textures and values set on the copy, and the lightmap
  // scale-offset folded into the buffer's lightmap UVs (on a vertex buffer
  // of the buffer's own). A shader file that cannot be loaded or holds no
  // material, or streams in more than one vertex buffer, leave the buffer as
  // it was, with the error logged. True when the buffer was converted.
  bool ConvertBakedMaterial(orvane::scene::IMesh* mesh, unsigned index);
  // ConvertBakedMaterial for every bake material of the subtree's meshes.
  void ConvertSceneMaterials(orvane::scene::ISceneNode* node);

  // ---- lightmap resolution ----
  // Measures the object's bake mesh nodes (model, world and lightmap UV
  // areas of their bake buffers; a LOD node on its first level), keeps the
  // measurements on each node as its SCustomSceneNodeUD together with the
  // object's "TexelResolution", and sets the nodes' scales. Collision and
  // occluder parts and meshes under billboards are left out; a node whose
  // user data is of another kind than a measurement or a snap cache keeps
  // it and is not measured.
  void RegisterObject(CLevelObject* object);

  // While one of these lives, RegisterObject measures each buffer's areas
  // once and gives other buffers over the same index and vertex data (the
  // instances of one model) the same sums: for a run in which no vertex data
  // is edited, as a level load. Nested scopes share the outer one's sums.
  class CSharedMeasurements {
   public:
    explicit CSharedMeasurements(CLightBuilder* builder);
    ~CSharedMeasurements();
    CSharedMeasurements(const CSharedMeasurements&) = delete;
    CSharedMeasurements& operator=(const CSharedMeasurements&) = delete;

   private:
    CLightBuilder* mBuilder;
  };
  // A "TexelResolution" text as a float; 1.0 when it does not read as a
  // finite number.
  static float ParseTexelResolution(std::string_view text);
  // The same of a property's text.
  static float ParseTexelResolution(const wxString& text);
  // sqrt(area x TexelPerWorldUnit^2 / checker texel count).
  float ComputeAreaScale(float area) const;
  // LightmapResolutionScale of the node's bake materials (every level of a
  // LOD node) from its measurements; nothing for a node without them.
  void UpdateNodeLightmapScale(orvane::scene::ISceneNode* node);
  // UpdateNodeLightmapScale for every mesh and LOD node of the editor's
  // scene, without measuring again.
  void UpdateSceneLightmapScales();

  // The folder path the editor writes lightmap data to (LightmapExportDir),
  // normalised; empty, with the error logged, when the folder lies outside
  // the solution's folder (or, with no solution open, the working folder).
  std::string GetWritableExportDir() const;

 private:
  class CTextureHandler;
  struct SApplyState;
  struct SMeasurementShare;

  void ApplyLightmaps(CLevelObject* object, bool* applied, SApplyState& state);
  // The object's record, made (out of date) when absent.
  SObjectRecord& Record(std::string_view name);
  // The same with the name's SNameHash.
  SObjectRecord& Record(std::string_view name, size_t hash);
  // The object's record, or null when there is none.
  SObjectRecord* FindRecord(std::string_view name, size_t hash);
  void IndexRecord(size_t hash, Registry::value_type* entry);

  cpputils::CParamMap& Params();
  const cpputils::CParamMap& Params() const;
  void WriteDefaults();
  // Merges a read parameter set over the settings: values of the table's
  // type are taken, int and float convert, others are refused (warning).
  void MergeSettings(const cpputils::CParamSetFile& file);
  // The checker texture to the display and its texel count.
  void TakeCheckerTexture();
  orvane::video::IVideoDriver* Driver() const;
  // What ComputeAreaScale reads besides the area: TexelPerWorldUnit and the
  // checker's texel count.
  std::pair<float, float> AreaScaleInputs() const;
  void UpdateNodeLightmapScale(orvane::scene::ISceneNode* node, std::pair<float, float> inputs,
                               std::vector<orvane::scene::IMesh*>& meshes);

  float mCheckerTexels = 1.0f;
  // The area-scale inputs the last scene-wide rescale used, while every node
  // scaled since used the same; unset before the first and once a node is
  // scaled with others. A settings load that leaves them as they are then
  // has nothing to rescale.
  std::optional<std::pair<float, float>> mScalesFrom;
  // The sums a CSharedMeasurements scope keeps; null outside one.
  std::unique_ptr<SMeasurementShare> mMeasurementShare;
  cpputils::CParamSetFile mSettings;
  Registry mRegistry;
  // The registry's entries by name hash, open addressing over a power of two
  // of slots: every level load and commit looks up each bake object, and
  // this finds a record without the hash map's bucket walk. It holds every
  // entry while mIndexedRecords equals the registry's size (records are
  // added through Record and never removed one by one; a replaced registry
  // empties it).
  struct SRecordSlot {
    size_t hash = 0;
    Registry::value_type* entry = nullptr;
  };
  std::vector<SRecordSlot> mRecordSlots;
  size_t mIndexedRecords = 0;
  wxString mSettingsPath;
  CBeastSettings mBeastSettings;
  SLightReadBackSettings mLightSettings;
  // Owned by mSettings.
  CTextureHandler* mTextureHandler = nullptr;
  bool mDeviceReady = false;
};

// The mesh and LOD nodes of the subtree, mesh nodes first, in place of what
// `nodes` held: the nodes a bake takes meshes from.
void CollectBakeMeshNodes(orvane::scene::ISceneNode* root, std::vector<orvane::scene::ISceneNodePtr>& nodes);
// A collision or occluder part (its parent's name begins with "collide_" or
// "occluder_", or is a beginning of one), which is never baked.
bool IsUnbakedScenePart(const orvane::scene::ISceneNode* node);
// Appends the mesh of a mesh node, or the meshes of the levels first to last
// that a LOD node has.
void CollectBakeNodeMeshes(orvane::scene::ISceneNode* node, int first, int last,
                           std::vector<orvane::scene::IMesh*>& meshes);
