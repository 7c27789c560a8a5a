// Helpers of the skinning tests: buffers over copies of host data, influence
// records, and materials whose one-pass technique reads chosen attributes
// (a skinning shader when it has bone matrices).
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "logCapture.h"
#include "materialRendererTestSupport.h"
#include "orvane/core/matrix4.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::test::skinning {

constexpr u32 Bit(u32 attribute) { return 1u << attribute; }
constexpr u32 kSkinnedShaderInputs =
    Bit(video::EVA_POSITION) | Bit(video::EVA_SKIN_WEIGHTS) | Bit(video::EVA_SKIN_INDICES);

// A vertex buffer over a copy of the bytes.
inline video::IBufferPtr HostBuffer(video::IVideoDriver* driver, const void* data, u32 size) {
  video::SBufferDescription description;
  description.Size = size;
  auto* copy = new u8[size];
  std::memcpy(copy, data, size);
  description.ClientData = copy;
  description.TakeOwnership = 1;
  video::IBufferPtr buffer;
  driver->createBuffer(buffer, description);
  return buffer;
}

// Log lines holding the text.
inline int LinesWith(const LogCapture& log, const std::string& text) {
  int n = 0;
  for (const auto& line : log.lines()) n += line.text.find(text) != std::string::npos;
  return n;
}

inline core::matrix4 Translation(f32 x, f32 y, f32 z) {
  core::matrix4 m;
  m[12] = x;
  m[13] = y;
  m[14] = z;
  return m;
}

// A material of a new renderer "name" (null when it cannot be defined) of one technique of one pass whose
// shader reads `attributes`; with boneMatrices > 0 the renderer has
// "bone_matrices" of that size (and "weight_mask" when asked) and the shader
// skins by itself when it reads the skin attributes.
inline video::CMaterialPtr AttributeMaterial(video::IVideoDriver* driver, const std::string& name,
                                             u16 shaderId, u32 attributes, u16 boneMatrices = 0,
                                             bool weightMask = true) {
  std::vector<video::test::SParameterSpec> parameters;
  if (boneMatrices) {
    parameters.push_back(
        {"bone_matrices", video::ESPT_BONE_MATRICES, video::ESPVT_FLOAT_MATRIX_4, boneMatrices});
    if (weightMask)
      parameters.push_back({"weight_mask", video::ESPT_WEIGHT_MASK, video::ESPVT_FLOAT_VECTOR_4});
  }
  const video::CMaterialRendererPtr renderer =
      video::test::defineRenderer(driver, name.c_str(), nullptr, {{"main", 1, shaderId}}, parameters);
  if (!renderer) return nullptr;
  std::vector<video::SShaderVertexAttribute> inputs;
  u16 index = 0;
  for (u32 a = 0; a < 32; ++a)
    if (attributes & Bit(a)) inputs.emplace_back("input", static_cast<u8>(a), 6, 3, index++);
  const video::IShaderPtr& shader = renderer->getPass(0, 0).Shader;
  shader->setVertexAttributes(inputs);
  shader->updateDerivedFlags();
  return video::CMaterial::allocate(renderer, name.c_str(), 0);
}

}  // namespace orvane::test::skinning
