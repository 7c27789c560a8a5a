// What the draw tests, the traced draw program and the draw benchmark build
// on a window's driver: buffers with data, vertex streams over them, the
// engine's built-in programs from its shader pak and one-technique
// materials over a program.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "orvane/IDevice.h"
#include "orvane/io/IFileSystem.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IVideoDriver.h"
#include "video/CGLSLShaderManager.h"
#include "video/builtinShaderVariants.h"
#include "buildPaths.h"

namespace orvane::video::test {

// A buffer holding a copy of the bytes; usage EBU_NONE keeps them in client
// memory.
inline IBufferPtr makeDataBuffer(IVideoDriver& driver, u16 kind, u8 usage, const void* data, u32 size) {
  SBufferDescription description;
  description.Kind = kind;
  description.Usage = usage;
  description.Size = size;
  u8* copy = new u8[size];
  std::memcpy(copy, data, size);
  description.ClientData = copy;
  description.TakeOwnership = 1;
  IBufferPtr buffer;
  driver.createBuffer(buffer, description);
  return buffer;
}

template <typename T>
IBufferPtr makeDataBuffer(IVideoDriver& driver, u16 kind, u8 usage, const std::vector<T>& values) {
  return makeDataBuffer(driver, kind, usage, values.data(), static_cast<u32>(values.size() * sizeof(T)));
}

inline SVertexStream describeStream(const IBufferPtr& buffer, u16 valueType, u8 components, u16 stride,
                                    u32 offset = 0, u8 divisor = 0) {
  SVertexStream stream;
  stream.Buffer = buffer;
  stream.Offset = offset;
  stream.ValueType = valueType;
  stream.ArraySize = components;
  stream.Stride = stride;
  stream.Divisor = divisor;
  return stream;
}

// Position always (stream 0), then one stream per attribute of the mask
// (attributes 15 to 29) in ascending order.
inline CVertexStreamsPtr makeStreams(u32 vertexCount, const SVertexStream& position,
                                     const std::vector<std::pair<u8, SVertexStream>>& others = {}) {
  u32 mask = 0;
  for (const auto& [attribute, stream] : others) mask |= 1u << attribute;
  CVertexStreamsPtr streams = CVertexStreams::createFromMask(mask);
  streams->setVertexCount(vertexCount);
  streams->setStream(0, position);
  for (const auto& [attribute, stream] : others) streams->setStream(streams->getStreamIndex(attribute), stream);
  return streams;
}

// A built-in program of the engine's pak ("Shaders.zip" beside the tests),
// by effect name; null when the pak or the effect is missing.
inline IShaderPtr loadBuiltinProgram(IVideoDriver& driver, const char* pak, const std::string& effect) {
  static bool mounted = false;
  if (!mounted) mounted = driver.getDevice() && driver.getDevice()->getFileSystem()->addZipFileArchive(pak);
  auto* manager = static_cast<CGLSLShaderManager*>(driver.getShaderManager());
  for (const SBuiltinShaderVariant& variant : BUILTIN_SHADER_VARIANTS) {
    if (effect != variant.Effect) continue;
    return manager->getShader(makeBuiltinDescription(BUILTIN_VERTEX_SOURCE, variant.VertexOptions),
                              makeBuiltinDescription(BUILTIN_FRAGMENT_SOURCE, variant.FragmentOptions),
                              variant.AlphaTest, variant.AlphaFunc);
  }
  return nullptr;
}

// The engine's program drawing each vertex in its colour stream (white
// without one).
inline IShaderPtr vertexColorProgram(IVideoDriver& driver) {
  return loadBuiltinProgram(driver, LANTHORN_SHADER_PAK, "Unlit Non Textured");
}

// Every transformation the identity: positions are clip-space coordinates.
inline void setIdentityTransforms(IVideoDriver& driver) {
  const core::matrix4 identity;
  for (u32 state = 0; state < ETS_COUNT; ++state) driver.setTransform(state, identity);
}

// Bindable parameter i of a program: the vertex stage's after its automatic
// ones, then the fragment stage's.
inline const SShaderParameterDef* getBindableParameter(const IShader& program, u16 i) {
  const u16 vertex = program.getMaterialParameterCount(ESS_VERTEX, ESPS_MAIN);
  const u8 stage = i < vertex ? ESS_VERTEX : ESS_FRAGMENT;
  const u16 index = static_cast<u16>((i < vertex ? i : i - vertex) + program.getAutomaticParameterCount(stage, ESPS_MAIN));
  return program.getParameter(index, stage, ESPS_MAIN);
}

// A renderer of one technique whose passes all use the program with the
// given render states; the program's bindable parameters are the
// renderer's, in order, each bound to its own material parameter.
inline CMaterialPtr makeProgramMaterial(IVideoDriver& driver, const IShaderPtr& program,
                                        const std::vector<SRenderState>& passStates = {SRenderState()}) {
  if (!program) return nullptr;
  const u16 bindable = program->getMaterialParameterCount(ESPS_MAIN);
  std::vector<u16> slots;
  std::vector<SShaderParameterDef> parameters;
  u32 offset = 0;
  for (u16 i = 0; i < bindable; ++i) {
    const SShaderParameterDef* def = getBindableParameter(*program, i);
    if (!def) return nullptr;
    slots.push_back(i);
    parameters.emplace_back(def->Name.text(), def->Type, def->ValueType, def->ArraySize, static_cast<s32>(offset));
    offset += u32(def->ArraySize) * getShaderParameterValueTypeSize(def->ValueType);
  }
  // A texture property (the diffuse map's scale and offset) reads the value
  // of its texture, as a defined renderer binds it.
  for (u16 i = 0; i < bindable; ++i) {
    const SShaderParameterDef* property = getBindableParameter(*program, i);
    if (!isTexturePropertyType(property->Type)) continue;
    for (u16 j = 0; j < bindable; ++j) {
      const SShaderParameterDef* texture = getBindableParameter(*program, j);
      if (isTextureSemantic(texture->Type) && texture->SubID == property->SubID) slots[i] = j;
    }
  }
  std::vector<SMaterialRendererPassSource> passes(passStates.size());
  for (size_t p = 0; p < passStates.size(); ++p) {
    passes[p].RenderState = passStates[p];
    passes[p].Shader = program.get();
    passes[p].BindingSlots = slots.empty() ? nullptr : slots.data();
    passes[p].AutomaticCount = static_cast<u16>(program->getAutomaticParameterCount(ESS_VERTEX, ESPS_MAIN) +
                                                program->getAutomaticParameterCount(ESS_FRAGMENT, ESPS_MAIN));
  }
  SMaterialRendererTechniqueSource technique;
  technique.Name = core::SSharedString("draw");
  technique.Passes = passes.data();
  technique.PassCount = static_cast<u8>(passes.size());
  SMaterialRendererSource source;
  source.Driver = &driver;
  source.Name = program->getName();
  source.Techniques = &technique;
  source.TechniqueCount = 1;
  source.Parameters = parameters.data();
  source.ParameterCount = static_cast<u16>(parameters.size());
  source.DefaultValueSize = offset;
  CMaterialRendererPtr renderer;
  CMaterialRenderer::allocate(renderer, source);
  return renderer ? CMaterial::allocate(renderer, program->getName()) : nullptr;
}

}  // namespace orvane::video::test
