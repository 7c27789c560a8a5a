// Renderers, textures and draw requests for the texture atlas pass's tests:
// one technique whose passes bind the given parameters, each described with
// the group and texture-coordinate attribute the rules read.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "orvane/scene/IAtlasRules.h"
#include "orvane/scene/SDrawCompiler.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IShader.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::scene::atlas_test {

// Builds material renderers with one technique whose render passes follow a nested list of
// uniforms, along with textures and draw records to use with them. The renderer declares a
// distinct name once, a pass gets its own shader listing that pass's uniforms, and the declared
// parameters are then bound to the passes by name. A creation context from the manager carries the
// state between these steps, so parameters are declared before the technique begins and bound
// after it has ended.
struct SAtlasUniform {
  const char* Name;
  u8 Type;
  u8 ValueType;
  u8 Group;
  u16 TexCoord = video::SShaderParameterDef::NO_EXTRA;
};

// Pass p binds passes[p], in order.
inline video::CMaterialRendererPtr defineAtlasRenderer(video::IVideoDriver* driver, const char* name,
                                                       const std::vector<std::vector<SAtlasUniform>>& passes,
                                                       u16 firstShaderId) {
  video::CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
  video::CMaterialRendererManager::SCreationContext context;
  // A true result takes the early exit just as an invalid context does, so a failed start reaches
  // the caller as null.
  if (manager.beginMaterialRenderer(driver, name, nullptr, true, context) || !context.isValid()) return nullptr;
  std::map<std::string, video::CMaterialRendererManager::SMaterialParameterDesc*> declared;
  // A name shared by passes is declared once, with the types of its first use: {{A}, {A, B}}
  // declares A and B, and both passes bind the same A.
  for (const auto& pass : passes)
    for (const SAtlasUniform& u : pass)
      if (!declared.count(u.Name)) declared[u.Name] = context.addParameter(u.Name, u.Type, u.ValueType, 1);
  if (!context.beginTechnique("main", true)) return nullptr;
  for (size_t p = 0; p < passes.size(); ++p) {
    video::IShaderPtr shader = new video::IShader(static_cast<u16>(firstShaderId + p), (std::string(name) + std::to_string(p)).c_str(), driver);
    shader->setFlags(shader->getFlags() | video::IShader::FLAG_LINKED);
    std::vector<video::SShaderParameterDef> defs;
    // The size is read before the new entry goes in, so a pass's uniforms are numbered 0, 1, 2 in
    // list order.
    for (const SAtlasUniform& u : passes[p])
      defs.emplace_back(u.Name, u.Type, u.ValueType, 1, static_cast<s32>(defs.size()), u.Group, u.TexCoord);
    shader->setParameters(video::ESS_VERTEX, video::ESPS_MAIN, std::move(defs), 0);
    shader->setParameters(video::ESS_FRAGMENT, video::ESPS_MAIN, {}, 0);
    context.addRenderPass(shader, video::SRenderState());
  }
  video::CMaterialRendererManager::STechniqueBuilder* builder = context.endTechnique();
  // Binding needs the builder that endTechnique returns. The names were all declared above, so the
  // map lookup adds no null entries.
  for (size_t p = 0; p < passes.size(); ++p)
    for (const SAtlasUniform& u : passes[p])
      context.bindParameter(declared[u.Name], video::ESPT_UNKNOWN, builder, static_cast<u8>(p), u.Name, video::ESS_VERTEX);
  return manager.endMaterialRenderer(context);
}

inline video::ITexturePtr makeTexture(video::IVideoDriver* driver, const char* name, u32 width, u32 height,
                                      u32 format = 15 /* R8G8B8A8 */, bool mipmaps = false) {
  video::STextureDesc desc;
  desc.HasMipmaps = mipmaps ? 1 : 0;
  desc.PixelFormat = format;
  desc.Width = width;
  desc.Height = height;
  return driver->getTextureManager()->addTexture(name, desc, false);
}

// A draw request of the material as the draw compiler records it.
inline SDrawInfo makeDraw(const video::CMaterialPtr& material, const video::CVertexStreamsPtr& streams = nullptr) {
  SDrawInfo draw;
  draw.Material = material;
  draw.VertexStreams = streams;
  return draw;
}

}  // namespace orvane::scene::atlas_test
