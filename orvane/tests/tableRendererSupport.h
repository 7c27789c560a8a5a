// Material renderers laid out straight from tables the test writes: each
// pass's binding slots and the parameter list, without the definition
// sequence (for tests of what draws and batches the renderer, not of how it
// was defined).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/IShader.h"

namespace orvane::video::test {

struct STablePass {
  STablePass(IShaderPtr shader, std::vector<u16> slots = {}, const SRenderState& state = SRenderState())
      : Shader(std::move(shader)), Slots(std::move(slots)), State(state) {}

  IShaderPtr Shader;
  // One slot per bindable shader parameter: a parameter index,
  // SRenderPass::GLOBAL_BINDING | a global id, or SRenderPass::UNBOUND.
  std::vector<u16> Slots;
  SRenderState State;
};

struct STableTechnique {
  std::string Name;
  std::vector<STablePass> Passes;
};

struct STableParameter {
  const char* Name;
  u8 Type;
  u8 ValueType;
  u16 ArraySize = 1;
  u16 Extra = SShaderParameterDef::NO_EXTRA;
  u8 Flags = 0;
};

// A linked shader with the given vertex-stage parameters (none engine
// supplied) and vertex attributes.
inline IShaderPtr makeTableShader(u16 id, const char* name, std::vector<SShaderParameterDef> parameters = {},
                                  std::vector<SShaderVertexAttribute> attributes = {}) {
  IShaderPtr shader = new IShader(id, name, nullptr);
  shader->setFlags(shader->getFlags() | IShader::FLAG_LINKED);
  if (!attributes.empty()) shader->setVertexAttributes(std::move(attributes));
  if (!parameters.empty()) shader->setParameters(ESS_VERTEX, ESPS_MAIN, std::move(parameters), 0);
  return shader;
}

// The parameters' values are packed in list order. Null (with a test
// failure) when a pass's slots do not match its shader.
inline CMaterialRendererPtr makeTableRenderer(IVideoDriver* driver, const char* name,
                                              const std::vector<STableTechnique>& techniques,
                                              const std::vector<STableParameter>& parameters = {},
                                              IMaterialRendererFactory* factory = nullptr) {
  std::vector<SShaderParameterDef> definitions;
  u32 offset = 0;
  for (const STableParameter& parameter : parameters) {
    definitions.emplace_back(parameter.Name, parameter.Type, parameter.ValueType, parameter.ArraySize,
                             static_cast<s32>(offset), SShaderParameterDef::UNSET, parameter.Extra,
                             parameter.Flags);
    offset += u32(parameter.ArraySize) * getShaderParameterValueTypeSize(parameter.ValueType);
  }
  std::vector<std::vector<SMaterialRendererPassSource>> passes(techniques.size());
  std::vector<SMaterialRendererTechniqueSource> sources(techniques.size());
  for (size_t t = 0; t < techniques.size(); ++t) {
    for (const STablePass& pass : techniques[t].Passes) {
      const IShader& shader = *pass.Shader;
      const u16 bindable = shader.getMaterialParameterCount(ESPS_MAIN);
      if (!pass.Slots.empty() && pass.Slots.size() != bindable) {
        ADD_FAILURE() << "renderer " << name << ": " << pass.Slots.size() << " slots for " << bindable
                      << " bindable parameters";
        return nullptr;
      }
      SMaterialRendererPassSource source;
      source.RenderState = pass.State;
      source.Shader = pass.Shader.get();
      source.BindingSlots = pass.Slots.empty() ? nullptr : pass.Slots.data();
      // The driver feeds the engine-supplied parameters and the unbound ones.
      u32 automatic = shader.getAutomaticParameterCount(ESS_VERTEX, ESPS_MAIN) +
                      shader.getAutomaticParameterCount(ESS_FRAGMENT, ESPS_MAIN);
      for (u16 i = 0; i < bindable; ++i)
        automatic += pass.Slots.empty() || pass.Slots[i] == SRenderPass::UNBOUND;
      source.AutomaticCount = static_cast<u16>(automatic);
      passes[t].push_back(source);
    }
    sources[t].Name = core::SSharedString(techniques[t].Name.c_str());
    sources[t].Passes = passes[t].data();
    sources[t].PassCount = static_cast<u8>(passes[t].size());
  }
  SMaterialRendererSource source;
  source.Driver = driver;
  source.Name = name;
  source.Factory = factory;
  source.Techniques = sources.data();
  source.TechniqueCount = static_cast<u32>(sources.size());
  source.Parameters = definitions.data();
  source.ParameterCount = static_cast<u16>(definitions.size());
  source.DefaultValueSize = offset;
  CMaterialRendererPtr renderer;
  CMaterialRenderer::allocate(renderer, source);
  return renderer;
}

}  // namespace orvane::video::test
