// The built-in renderers: the engine's 17 standard effects, made together on
// the first request of any of them, and the pink wireframe renderer
// "Invalid", each cached by index. The standard effects belong in
// "./DefaultEffects.bdae"; until the asset database reads it, they are
// defined here through the definition sequence from the engine's shader pak,
// with render states that follow their names.
#include <string_view>

#include "builtinShaderVariants.h"
#include "orvane/os.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/SRenderPassDesc.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {

static_assert(sizeof(BUILTIN_SHADER_VARIANTS) / sizeof(BUILTIN_SHADER_VARIANTS[0]) ==
                  CMaterialRendererManager::BUILTIN_EFFECT_COUNT,
              "one shader variant per standard effect");

constexpr const char* INVALID_RENDERER_NAME = "Invalid";

bool named(std::string_view name, std::string_view word) { return name.find(word) != std::string_view::npos; }

// Blended effects mix with what is drawn (source alpha) and leave the depth
// buffer alone; "Additive" adds, "Color Filter" multiplies; "No Depth" draws
// over everything; every effect culls back faces unless "No Culling". "On
// Far" is the vertex stage's work (it puts the vertices on the far plane).
SRenderState builtinRenderState(std::string_view name) {
  SRenderState state;
  state.CullFaceEnable = named(name, "No Culling") ? 0 : 1;
  state.CullFace = ECF_BACK;
  if (named(name, "Blend")) {
    u32 source = EBF_SRC_ALPHA;
    u32 destination = EBF_ONE_MINUS_SRC_ALPHA;
    if (named(name, "Additive")) {
      source = EBF_ONE;
      destination = EBF_ONE;
    } else if (named(name, "Color Filter")) {
      source = EBF_DST_COLOR;
      destination = EBF_ZERO;
    }
    state.BlendEnable = 1;
    state.BlendFactorSrcRGB = state.BlendFactorSrcAlpha = source;
    state.BlendFactorDestRGB = state.BlendFactorDestAlpha = destination;
    state.DepthMask = 0;
  }
  if (named(name, "No Depth")) state.DepthTestEnable = 0;
  return state;
}

}  // namespace

const char* getBuiltinMaterialRendererName(u8 index) {
  if (index < CMaterialRendererManager::BUILTIN_EFFECT_COUNT) return BUILTIN_SHADER_VARIANTS[index].Effect;
  return index == EBMR_INVALID ? INVALID_RENDERER_NAME : nullptr;
}

CMaterialRendererPtr CMaterialRendererManager::defineBuiltinEffect(IVideoDriver* driver, u8 index) {
  const SBuiltinShaderVariant& variant = BUILTIN_SHADER_VARIANTS[index];
  SCreationContext context;
  if (CMaterialRendererPtr existing = beginMaterialRenderer(driver, variant.Effect, nullptr, true, context))
    return existing;
  if (!context.isValid()) return nullptr;

  SRenderPassDesc pass;
  pass.RenderState = builtinRenderState(variant.Effect);
  pass.VertexStage = makeBuiltinDescription(BUILTIN_VERTEX_SOURCE, variant.VertexOptions);
  pass.FragmentStage = makeBuiltinDescription(BUILTIN_FRAGMENT_SOURCE, variant.FragmentOptions);
  pass.AlphaTest = variant.AlphaTest ? 1 : 0;
  pass.AlphaFunc = variant.AlphaFunc;
  // The texture-commit effect's texture is the parameter the driver's forced
  // texture commit sets by name.
  SMaterialParameterDesc* commitTexture =
      index == EBMR_FORCE_COMMIT_TEXTURE ? context.addParameter("texture2d", ESPT_TEXTURE, 255, 0xFFFF) : nullptr;
  if (!context.beginTechnique("default", true)) return nullptr;
  const bool made = context.addRenderPass(pass);
  STechniqueBuilder* technique = context.endTechnique(index != EBMR_FORCE_COMMIT_TEXTURE, 0);
  if (commitTexture && made) context.bindParameter(commitTexture, 255, technique, 0, "DiffuseMap", ESS_VERTEX);
  return endMaterialRenderer(context);
}

CMaterialRendererPtr CMaterialRendererManager::getBuiltinMaterialRenderer(IVideoDriver* driver, u8 index,
                                                                         u32 option) {
  (void)option;  // the asset database's, which these definitions do not use
  if (index >= BUILTIN_RENDERER_COUNT) return nullptr;
  const u16 cached = getBuiltinMaterialRendererID(index);
  if (cached != INVALID_ID) return getMaterialRenderer(cached);

  if (index < BUILTIN_EFFECT_COUNT) {
    for (u8 k = 0; k < BUILTIN_EFFECT_COUNT; ++k) {
      if (getBuiltinMaterialRendererID(k) != INVALID_ID) continue;
      const CMaterialRendererPtr renderer = defineBuiltinEffect(driver, k);
      if (renderer) setBuiltinMaterialRendererID(k, renderer->getID());
    }
    return getMaterialRenderer(getBuiltinMaterialRendererID(index));
  }

  const CMaterialRendererPtr renderer = createPinkWireframeRenderer(driver, INVALID_RENDERER_NAME);
  TBX_ASSERT_MSG(renderer != nullptr, "pink wireframe renderer creation should never fail!");
  if (renderer) setBuiltinMaterialRendererID(index, renderer->getID());
  return renderer;
}

CMaterialPtr CMaterialRendererManager::createMaterialInstance(IVideoDriver* driver, E_BUILTIN_MATERIAL_RENDERER index,
                                                              u32 option, const char* name) {
  const CMaterialRendererPtr renderer = getBuiltinMaterialRenderer(driver, index, option);
  if (!renderer) return nullptr;
  return CMaterial::allocate(renderer, name, 0);
}

}  // namespace orvane::video
