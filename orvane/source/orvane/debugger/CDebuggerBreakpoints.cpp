// Resource breakpoints: a draw request breaks when the current material
// samples a listed texture or is drawn by a listed material renderer. The
// list comes from the client (command 17), in its order.
#include <cstring>

#include "orvane/debugger/CDebugger.h"
#include "orvane/video/CHandleTable.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/SShaderParameterDef.h"

namespace orvane::debugger {

namespace {

constexpr u32 BREAKPOINT_TEXTURE = 0;
constexpr u32 BREAKPOINT_RENDERER = 1;

bool isDrawRequest(u32 type) {
  return type == EDE_DRAW || type == EDE_REDRAW || type == EDE_DRAW_INSTANCED || type == EDE_REDRAW_INSTANCED;
}

bool isTextureParameter(u8 type) {
  return type == video::ESPT_TEXTURE || type == video::ESPT_FRAMEBUFFER_COLOR || type == video::ESPT_FRAMEBUFFER_DEPTH;
}

}  // namespace

video::ITexture* CDebugger::resolveSamplerTexture(const u8* block, const video::SShaderParameterDef& parameter,
                                                  video::IVideoDriver* driver) {
  u32 handle = 0;
  if (block && parameter.Index >= 0) std::memcpy(&handle, block + parameter.Index, sizeof handle);
  video::ITexture* texture = video::getTextureHandleTable().get(handle);
  if (texture && !(texture->getFlags() & video::ETF_BIND_FAILED)) return texture;
  // Value types "sampler1D" to "samplerRECT" are the texture kinds 0 to 4.
  const u32 kind = u32(parameter.ValueType) - video::ESPVT_SAMPLER_1D;
  video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
  if (!textures || kind > video::ETT_RECTANGLE) return texture;
  // The manager keeps its placeholders: the pointer outlives this call.
  return textures->getDefaultTexture(texture ? 1 : 0, kind).get();
}

bool CDebugger::hitsResourceBreakpoint(u32 type) const {
  if (!isDrawRequest(type)) return false;
  video::IVideoDriver* driver = getDriver();
  const video::CMaterial* material = driver ? driver->getCurrentMaterial().get() : nullptr;
  const video::CMaterialRenderer* renderer = material ? material->getMaterialRenderer().get() : nullptr;
  if (!renderer) return false;
  for (const auto& [kind, id] : mResourceBreakpoints) {
    if (kind == BREAKPOINT_TEXTURE) {
      video::CTextureManager* textures = driver->getTextureManager();
      const video::ITexturePtr texture = textures ? textures->getTexture(u16(id)) : nullptr;
      // A listed texture that is gone ends the test: the entries after it
      // are not consulted while it is missing.
      if (!texture) return false;
      for (u16 p = 0; p < renderer->getParameterCount(); ++p) {
        const video::SShaderParameterDef* parameter = renderer->getParameterDef(p);
        if (parameter && isTextureParameter(parameter->Type) &&
            resolveSamplerTexture(material->getParameterBlock(), *parameter, driver) == texture.get())
          return true;
      }
    } else if (kind == BREAKPOINT_RENDERER) {
      video::CMaterialRendererManager* renderers = driver->getMaterialRendererManager();
      if (renderers && renderers->getMaterialRenderer(u16(id)).get() == renderer) return true;
    }
  }
  return false;
}

}  // namespace orvane::debugger
