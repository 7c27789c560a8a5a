// The built-in renderers: the engine's 17 standard effects, loaded together
// from "./DefaultEffects.bdae" on the first request of any of them, and the
// pink wireframe renderer "Invalid", each cached by index.
#include "builtinShaderVariants.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {

static_assert(sizeof(BUILTIN_SHADER_VARIANTS) / sizeof(BUILTIN_SHADER_VARIANTS[0]) ==
                  CMaterialRendererManager::BUILTIN_EFFECT_COUNT,
              "one shader variant per standard effect");

constexpr const char* INVALID_RENDERER_NAME = "Invalid";
constexpr const char* DEFAULT_EFFECTS_FILE = "./DefaultEffects.bdae";

}  // namespace

const char* getBuiltinMaterialRendererName(u8 index) {
  if (index < CMaterialRendererManager::BUILTIN_EFFECT_COUNT) return BUILTIN_SHADER_VARIANTS[index].Effect;
  return index == EBMR_INVALID ? INVALID_RENDERER_NAME : nullptr;
}

CMaterialRendererPtr CMaterialRendererManager::getBuiltinMaterialRenderer(IVideoDriver* driver, u8 index,
                                                                         u32 option) {
  if (index >= BUILTIN_RENDERER_COUNT) return nullptr;
  const u16 cached = getBuiltinMaterialRendererID(index);
  if (cached != INVALID_ID) return getMaterialRenderer(cached);

  if (index < BUILTIN_EFFECT_COUNT) {
    // The option is the asset database's load flags (0: its defaults). A
    // missing effect is reported by the database and replaced by its
    // fallback renderer.
    collada::CColladaDatabase database = option ? collada::CColladaDatabase(DEFAULT_EFFECTS_FILE, option, nullptr)
                                                : collada::CColladaDatabase(DEFAULT_EFFECTS_FILE);
    for (u8 k = 0; k < BUILTIN_EFFECT_COUNT; ++k) {
      if (getBuiltinMaterialRendererID(k) != INVALID_ID) continue;
      const CMaterialRendererPtr renderer =
          database.constructEffectById(driver, getBuiltinMaterialRendererName(k), nullptr);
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
