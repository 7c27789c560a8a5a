// Derived renderers for the batch compilers: a renderer restricted to some
// base techniques and some technique modifiers of another, defined through
// the ordinary definition sequence with a factory presenting the kept
// modifiers.
#include <bit>
#include <cstddef>
#include <vector>

#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/IMaterialRendererFactory.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace orvane::video {

// Packs the positions of the set bits of modifierMask into ModifierIDMap in ascending order, so
// that a modifier's index in the derived renderer leads back to its index in the source. With
// modifierMask 0b101 the map starts 0, 2 and Count is 2.
CSubsetMaterialRendererFactory::CSubsetMaterialRendererFactory(const CMaterialRenderer& source, u8 modifierMask)
    : mSource(source), Count(static_cast<u8>(std::popcount(modifierMask))) {
  u8* mi = &ModifierIDMap[0];
  for (u8 bit = 0; bit < 8; ++bit)
    if (modifierMask & (1u << bit)) *mi++ = bit;
  TBX_ASSERT_MSG(mi - &ModifierIDMap[0] == ptrdiff_t(Count), "bit count error?!?!");
}

// The index counts the kept modifiers only and is translated through ModifierIDMap: with source
// modifiers 0 and 2 kept, index 1 yields the source's name for modifier 2. An index past the kept
// ones yields nullptr.
const char* CSubsetMaterialRendererFactory::getTechniqueModifierName(u8 modifier) const {
  TBX_ASSERT_MSG(modifier < getTechniqueModifierCount(), "modifier overflow");
  if (modifier >= getTechniqueModifierCount()) return nullptr;
  return mSource.getTechniqueModifier(ModifierIDMap[modifier]).text();
}

// Shaders are taken from the source's passes and handed to addRenderPass by
// createDerivedMaterialRenderer, so the build is not meant to ask the factory for one.
bool CSubsetMaterialRendererFactory::getShader(u8, u8, u8, SRenderPassDesc&) const {
  TBX_ASSERT_MSG(false, "should not come here");
  return false;
}

// The techniques array holds base technique indices, not indices of single modifier variants. For
// each variant that is kept, the source's first pass, the parameters it reads and its bindings are
// replayed into a creation context. The result is null when there is no manager or no technique
// array.
CMaterialRendererPtr createDerivedMaterialRenderer(const CMaterialRenderer& source, const u8* techniques,
                                                   u8 techniqueCount, const char* name, u8 modifierMask) {
  TBX_ASSERT_MSG(techniques != nullptr && techniqueCount > 0, "techniques != NULL && techniqueCount > 0");
  TBX_ASSERT(techniqueCount <= source.getTechniqueCount());
  IVideoDriver* driver = source.getVideoDriver();
  CMaterialRendererManager* manager = driver ? driver->getMaterialRendererManager() : nullptr;
  TBX_ASSERT_MSG(manager != nullptr, "deriving renderer \"%s\" without a material renderer manager", source.getName());
  if (!manager || !techniques) return nullptr;

  const u32 modifierCount = source.getTechniqueModifierCount();
  // Every base technique owns a run of consecutive techniques, one for each combination of
  // modifiers. Three modifiers give runs of 8, so base technique 2 covers techniques 16 to 23.
  const u32 variants = 1u << modifierCount;
  // Bits for modifiers the source does not have are dropped, which keeps the factory's map within
  // the source's range: with three modifiers, 0b1101 becomes 0b101.
  const u8 kept = static_cast<u8>(modifierMask & (variants - 1));
  CSubsetMaterialRendererFactory factory(source, kept);

  CMaterialRendererManager::SCreationContext ctx;
  const CMaterialRendererPtr existing =
      manager->beginMaterialRenderer(driver, name ? name : source.getName(), &factory, name != nullptr, ctx);
  TBX_ASSERT_MSG(ctx.isValid(), "Failed to create a context to build a new material renderer.%s%s%s",
                 existing ? " A material renderer with the same name already exists. Name : \"" : "",
                 existing ? existing->getName() : "", existing ? "\"." : "");

  if (ctx.isValid()) {
    // The derived parameter of each source parameter, once added.
    std::vector<CMaterialRendererManager::SMaterialParameterDesc*> idQueue(source.getParameterCount(), nullptr);
    for (u8 i = 0; i < techniqueCount; ++i) {
      const u32 first = u32(techniques[i]) * variants;
      const u32 end = kept ? first + variants : first + 1;
      for (u32 t = first; t < end && t < source.getTechniqueCount(); ++t) {
        // The offset within a run is itself a set of modifier bits, and a variant that uses a
        // dropped modifier is passed over. With first 16 and kept 0b101, techniques 16, 17, 20 and
        // 21 remain.
        if ((t - first) & ~u32(kept)) continue;
        const u8 technique = static_cast<u8>(t);
        const STechnique& from = source.getTechnique(technique);
        TBX_ASSERT_MSG(from.PassCount > 0, "technique \"%s\" of renderer \"%s\" has no passes", from.Name.text(),
                       source.getName());
        if (from.PassCount == 0) continue;
        const SRenderPass& pass = from.Passes[0];
        ctx.beginTechnique(from.Name.text(), true);
        ctx.addRenderPass(pass.Shader, pass.RenderState);

        // The material parameters this pass reads, each added once.
        for (u16 s = 0; pass.DefinitionList && s < pass.getDefinitionCount(); ++s) {
          const u16 value = pass.DefinitionList[s];
          // Global bindings need no parameter of their own and are bound by ID further down. A
          // filled idQueue entry means an earlier pass already added the parameter, as the queue
          // lasts across all techniques.
          if ((value & SRenderPass::GLOBAL_BINDING) || value >= idQueue.size() || idQueue[value]) continue;
          const SShaderParameterDef* def = source.getParameterDef(value);
          if (!def) continue;
          idQueue[value] = ctx.addParameter(def->Name.text(), def->Type, def->ValueType, def->ArraySize, true);
        }
        // The bindings below need the builder that endTechnique returns, so the pairs can only be
        // walked after this call.
        CMaterialRendererManager::STechniqueBuilder* builder =
            ctx.endTechnique(false, static_cast<u8>(source.getPassLightParameterCount(technique, 0)));

        // The pair's position, not a flag in it, tells local from global: with 3 ordinary and 1
        // special pairs, pairs 0 to 3 bind through idQueue and those from 4 on bind as globals.
        const u16 localPairs = static_cast<u16>(pass.OrdinaryPairCount + pass.SpecialPairCount);
        for (u16 p = 0; p < pass.getPairCount(); ++p) {
          // A pair keeps the material parameter ID in its upper 16 bits; the lower 16 hold the
          // shader stage from STAGE_SHIFT upwards and the shader's parameter index below it.
          const u16 value = static_cast<u16>(pass.Pairs[p] >> 16);
          const u16 entry = static_cast<u16>(pass.Pairs[p]);
          const u8 stage = static_cast<u8>(entry >> SRenderPass::STAGE_SHIFT);
          const u16 index = static_cast<u16>(entry & ((1u << SRenderPass::STAGE_SHIFT) - 1));
          const SShaderParameterDef* q = pass.Shader->getParameter(index, stage, ESPS_MAIN);
          // Texture properties follow their texture when the renderer ends.
          if (!q || isTexturePropertyType(q->Type)) continue;
          bool ok;
          if (p < localPairs) {
            const bool known = value < idQueue.size() && idQueue[value];
            TBX_ASSERT_MSG(known, "idQueue[itr->getMaterialParameterID()].isValid()");
            if (!known) continue;
            ok = ctx.bindParameter(idQueue[value], q->Type, builder, 0, q->Name.text(), stage);
          } else {
            ok = ctx.bindGlobalParameter(static_cast<u16>(value & ~SRenderPass::GLOBAL_BINDING), q->Type, builder,
                                         0, q->Name.text(), stage);
          }
          TBX_ASSERT(ok);
        }
      }
    }
  }

  CMaterialRendererPtr newRenderer = manager->endMaterialRenderer(ctx);
  TBX_ASSERT(newRenderer);
  return newRenderer;
}

}  // namespace orvane::video
