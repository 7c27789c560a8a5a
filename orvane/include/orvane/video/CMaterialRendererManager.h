// The video driver's registry of material renderers and the one way to build
// a renderer. The registry gives every renderer a 16-bit id (the lowest free
// one) and a unique name, keeps a shared default material per renderer and
// the built-in renderers' ids. A renderer is defined on a creation context:
// begin the renderer, add parameters, begin each technique, add its passes
// and end it, bind parameters to the passes' shader parameters, and end the
// renderer, which checks and finalises the bindings, lays the renderer out
// and registers it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneString.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/IShader.h"
#include "orvane/video/SRenderState.h"

namespace orvane::video {

class IVideoDriver;
class IMaterialRendererFactory;
struct SRenderPassDesc;

// The built-in renderers, by index: the engine's 17 standard effects and the
// fallback renderer "Invalid".
enum E_BUILTIN_MATERIAL_RENDERER : u8 {
  EBMR_UNLIT_NON_TEXTURED = 0,
  EBMR_UNLIT_NON_TEXTURED_BLEND,
  EBMR_UNLIT_NON_TEXTURED_BLEND_MATERIAL_COLOR,
  EBMR_UNLIT_NON_TEXTURED_NO_DEPTH,
  EBMR_UNLIT_NON_TEXTURED_BLEND_NO_DEPTH,
  EBMR_UNLIT_TEXTURED,
  EBMR_UNLIT_TEXTURED_BLEND,
  EBMR_UNLIT_TEXTURED_BLEND_NO_DEPTH,
  EBMR_UNLIT_TEXTURED_ADDITIVE_BLEND_NO_DEPTH_NO_CULLING,
  EBMR_UNLIT_TEXTURED_BLEND_TEXTURE_ALPHA_NO_CULLING,
  EBMR_UNLIT_TEXTURED_BLEND_TEXTURE_ALPHA_NO_CULLING_NO_DEPTH,
  EBMR_UNLIT_TEXTURED_NO_DEPTH,
  EBMR_UNLIT_TEXTURED_ON_FAR,
  EBMR_UNLIT_CUBE_MAP_ON_FAR,
  EBMR_UNLIT_TEXTURED_BLEND_COLOR_FILTER,
  EBMR_UNLIT_MULTI_TEXTURED_BLEND,
  EBMR_FORCE_COMMIT_TEXTURE,
  EBMR_INVALID,
  EBMR_COUNT
};

// "Unlit Non Textured" ... "Force Commit Texture", "Invalid"; null past the end.
const char* getBuiltinMaterialRendererName(u8 index);

class CMaterialRendererManager : public IReferenceCounted {
 public:
  static constexpr u16 INVALID_ID = 0xFFFF;
  // Built-in renderer indices 0 to 17 (17 is the fallback renderer).
  static constexpr u8 BUILTIN_RENDERER_COUNT = EBMR_COUNT;
  // The standard effects among them (0 to 16), loaded together.
  static constexpr u8 BUILTIN_EFFECT_COUNT = EBMR_INVALID;
  static constexpr u32 INITIAL_BUCKET_COUNT = 32;
  // Generated renderer and technique names never get longer.
  static constexpr u32 MAX_GENERATED_NAME_LENGTH = 1015;
  // The name of the null driver's fallback shader.
  static constexpr const char* FALLBACK_SHADER_NAME = "Pink Bad Shader";

  // Definition-time records; callers only hand them back.
  struct SCreationState;
  struct STechniqueBuilder;
  struct SMaterialParameterDesc;

  // The caller's handle of one renderer under definition. It owns the
  // definition: destroying or reusing it drops whatever was defined. Every
  // operation needs a valid context (reported otherwise).
  class SCreationContext {
   public:
    SCreationContext() = default;
    ~SCreationContext();
    SCreationContext(const SCreationContext&) = delete;
    SCreationContext& operator=(const SCreationContext&) = delete;

    bool isValid() const { return mState != nullptr; }
    // The renderer's name under definition; "" without a definition.
    const char* getName() const;

    // Opens a technique. With exactName the name must be new; without, a
    // null name stands for "Technique" and a taken one gets a letter suffix.
    bool beginTechnique(const char* name, bool exactName = true);
    // Adds a pass with a ready shader to the open technique. A null shader
    // gives the fallback pass (and false), with the "Could not find shader"
    // error when logMissing is set.
    bool addRenderPass(const IShaderPtr& shader, const SRenderState& renderState, bool logMissing = true);
    // Adds a pass whose shader is made from the description: kept for the
    // generation of every modifier set when the factory generates techniques,
    // made at once with explicit definitions (the fallback pass, and false,
    // when it cannot be made).
    bool addRenderPass(const SRenderPassDesc& description);
    // Closes the technique: its passes become a technique builder, which is
    // returned (null when it had no pass: nothing is defined then). With
    // autoBind every bindable shader parameter is bound automatically.
    STechniqueBuilder* endTechnique(bool autoBind = false, u8 lightLimit = 0);

    // Declares a material parameter. Type 255, value type 255 and array size
    // 0xFFFF are deduced from the shader parameters it is bound to. A name
    // already declared is refused with reportDuplicate, else returned.
    SMaterialParameterDesc* addParameter(const char* name, u8 type, u8 valueType, u16 arraySize,
                                         bool reportDuplicate = true);
    SMaterialParameterDesc* getParameter(const char* name) const;
    STechniqueBuilder* getTechnique(const char* name) const;

    // Binds the shader parameter of that name of the pass's stage (0 vertex,
    // 1 fragment) to the material parameter, or to a global parameter. The
    // subtype is a parameter type, or 255 for the parameter's own.
    bool bindParameter(SMaterialParameterDesc* parameter, u8 subtype, STechniqueBuilder* technique, u8 pass,
                       const char* shaderParameter, u8 stage);
    bool bindGlobalParameter(u16 globalId, u8 subtype, STechniqueBuilder* technique, u8 pass,
                             const char* shaderParameter, u8 stage);
    // By the global parameter's name; with create, a missing global is
    // registered with the shader parameter's type, value type and size.
    bool bindGlobalParameter(const char* globalName, u8 subtype, STechniqueBuilder* technique, u8 pass,
                             const char* shaderParameter, u8 stage, bool create = false);

   private:
    friend class CMaterialRendererManager;
    void reset(SCreationState* state = nullptr);

    SCreationState* mState = nullptr;
  };

  explicit CMaterialRendererManager(u32 bucketCount = INITIAL_BUCKET_COUNT);

  // ---- look-ups ----
  // The id of the renderer of that name; 0xFFFF when none.
  u16 getMaterialRendererID(const char* name) const;
  // Null for an empty slot or an id past the table.
  CMaterialRendererPtr getMaterialRenderer(u16 id) const;
  CMaterialRendererPtr getMaterialRenderer(const char* name) const;
  // The length of the id table (filled and empty slots).
  u32 getRendererSlotCount() const;
  // The buckets of the name table (they double as renderers are added).
  u32 getBucketCount() const;
  // prefix, "_" and 10 random letters and digits that no renderer has.
  core::stringc createUniqueMaterialRendererName(const char* prefix) const;

  // ---- removal ----
  // Unregisters the renderer when the registry holds its only reference, or
  // always when forced; its id becomes free again.
  bool removeMaterialRenderer(u16 id, bool force = false);
  // removeMaterialRenderer on every renderer; the number removed.
  u16 removeUnreferencedMaterialRenderers(bool force = false);

  // ---- shared materials ----
  // The renderer's shared material (technique 0, default values), made on
  // first request; with reset an existing one is reset first. Null for 0xFFFF.
  CMaterialPtr getSharedMaterial(u16 id, bool reset = false);
  // Copies the material's technique and values into its renderer's shared
  // material (made as a copy on first use); null for a renderer this
  // manager does not hold.
  CMaterialPtr updateSharedMaterial(const CMaterialPtr& material);
  // The batching snapshot of a material: its renderer's shared material.
  CMaterialPtr getSnapshotMaterial(const CMaterialPtr& material) { return updateSharedMaterial(material); }
  // Drops the shared material when it and the registry are all that hold
  // the renderer.
  void releaseSharedMaterial(u16 id);
  // Drops every shared material only its entry holds.
  void releaseUnreferencedSharedMaterials();
  void releaseSharedMaterials();
  // The driver's clean-up: releaseSharedMaterials,
  // releaseUnreferencedSharedMaterials, then removeUnreferencedMaterialRenderers.
  void removeUnused();

  // ---- built-in renderers ----
  // The id cached for the built-in index; 0xFFFF when not created yet.
  u16 getBuiltinMaterialRendererID(u8 index) const;
  // Caches the id for the index and marks the renderer's entry as serving it.
  bool setBuiltinMaterialRendererID(u8 index, u16 id);
  // Makes the renderer serve the built-in index, registering it first when
  // it is not registered. False when another renderer has its name.
  bool setBuiltinMaterialRenderer(u8 index, const CMaterialRendererPtr& renderer);
  // The built-in renderer of the index, made on first request: asking for
  // any of the standard effects makes every one not made yet; 17 is the pink
  // wireframe renderer "Invalid". Removing one clears its cached id, and the
  // next request makes it again. The option is the asset database's; null
  // for an index past 17.
  CMaterialRendererPtr getBuiltinMaterialRenderer(IVideoDriver* driver, u8 index, u32 option = 0);
  // A new material of the renderer of that id; empty (after an assertion
  // report) when the id has no renderer or the technique is out of range.
  CMaterialPtr createMaterialInstance(IVideoDriver* driver, u16 rendererId, u8 technique, const char* name);
  // A new material, technique 0, of the built-in renderer; null when there
  // is none.
  CMaterialPtr createMaterialInstance(IVideoDriver* driver, E_BUILTIN_MATERIAL_RENDERER index, u32 option,
                                      const char* name);

  // ---- definition ----
  // Starts a definition in the context and returns null; with exactName and
  // a name already registered, returns that renderer and leaves the context
  // empty. Without exactName a null name stands for "MaterialRenderer" and a
  // taken one gets a letter suffix (A ... Z, AA ...).
  CMaterialRendererPtr beginMaterialRenderer(IVideoDriver* driver, const char* name,
                                             IMaterialRendererFactory* factory, bool exactName,
                                             SCreationContext& context);
  // Finalises, lays out and registers the renderer and empties the context.
  // When another definition registered the name meanwhile, that renderer is
  // returned instead.
  CMaterialRendererPtr endMaterialRenderer(SCreationContext& context);
  // A renderer of one technique "invalid" of the fallback pass, or the
  // registered renderer of that name.
  CMaterialRendererPtr createPinkWireframeRenderer(IVideoDriver* driver, const char* name);
  // The shader of the fallback pass, "Pink Bad Shader": on desktop OpenGL
  // drivers built from the engine's own two texts, on the null driver its
  // shader manager's shader of that name; null on other drivers.
  static IShaderPtr getFallbackShader(IVideoDriver* driver);

  // ---- technique maps ----
  // A rule set redirects base techniques of the renderers its pattern
  // matches: for the groups of an entry (none: all) and the maps of a
  // sub-entry (none: all), each rule maps the base techniques whose name
  // matches its source pattern (empty: every one) to its target base
  // technique. A renderer ended while rule sets exist gets its remap table.
  struct STechniqueMapRule {
    std::string SourcePattern;
    std::string Target;
  };
  struct STechniqueMapSubEntry {
    std::vector<u32> Maps;
    std::vector<STechniqueMapRule> Rules;
  };
  struct STechniqueMapEntry {
    std::vector<u32> Groups;
    std::vector<STechniqueMapSubEntry> SubEntries;
  };
  struct STechniqueMapRuleSet {
    std::string RendererPattern;
    std::vector<STechniqueMapEntry> Entries;
  };
  void addTechniqueMapRuleSet(STechniqueMapRuleSet ruleSet) { mRuleSets.push_back(std::move(ruleSet)); }
  u32 getTechniqueMapRuleSetCount() const { return static_cast<u32>(mRuleSets.size()); }
  // Builds the renderer's remap table from the rule sets; false when no rule
  // applies (the renderer then has no table).
  bool buildTechniqueMapTable(const CMaterialRenderer& renderer);
  // The maps that remap techniques (named like modifiers), and the groups.
  u32 addTechniqueModifier(const char* name);
  u32 getTechniqueModifierCount() const { return static_cast<u32>(mModifierNames.size()); }
  const std::vector<std::string>& getTechniqueModifierNames() const { return mModifierNames; }
  u32 addGroup(const char* name);
  u32 getGroupCount() const { return static_cast<u32>(mGroupNames.size()); }
  const std::vector<std::string>& getGroupNames() const { return mGroupNames; }
  // Sets the renderer's remap table: the byte at
  // B x (G x modifier + group) + base technique is the remapped base
  // technique (B base techniques, G groups). False when the size is wrong or
  // the id has no renderer.
  bool setTechniqueRemapTable(u16 rendererId, std::vector<u8> table);
  // The effective technique: with a modifier (not -1) and a remap table, the
  // remapped base technique with the technique's own modifier bits kept.
  u8 getModifiedTechnique(const CMaterialRenderer& renderer, s32 modifier, u8 group, u8 technique) const;

 protected:
  ~CMaterialRendererManager() override;

 private:
  struct SEntry;
  struct SRegistry;

  // Registers the renderer under the lowest free id and writes the id into
  // it; 0xFFFF when the name is registered already or no id is left.
  u16 registerMaterialRenderer(const CMaterialRendererPtr& renderer);

  std::unique_ptr<SRegistry> mRegistry;
  std::vector<std::string> mModifierNames;
  std::vector<std::string> mGroupNames;
  std::vector<STechniqueMapRuleSet> mRuleSets;
};

using CMaterialRendererManagerPtr = boost::intrusive_ptr<CMaterialRendererManager>;

// A copy of the source renderer with only the listed base techniques (in the
// given order) and the modifiers of the mask, each technique reduced to its
// first pass, with the parameters and bindings those passes use and default
// values of its own. Without a name it is named after the source with a
// letter suffix; a name given must be free. Null when it cannot be defined.
CMaterialRendererPtr createDerivedMaterialRenderer(const CMaterialRenderer& source, const u8* techniques,
                                                   u8 techniqueCount, const char* name, u8 modifierMask);

}  // namespace orvane::video
