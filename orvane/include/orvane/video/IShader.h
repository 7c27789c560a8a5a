// A compiled shader program as the material and the driver see it: its id,
// name and status, and how many of its parameters each stage binds to a
// material.
#pragma once

#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::video {

// Shader stages and parameter sets.
enum E_SHADER_STAGE : u8 { ESS_VERTEX = 0, ESS_FRAGMENT = 1, ESS_COUNT = 2 };
enum E_SHADER_PARAMETER_SET : u8 { ESPS_MAIN = 0, ESPS_EXTRA = 1, ESPS_COUNT = 2 };

// One parameter record of a stage and parameter set: what the driver and
// batching read of it.
struct SShaderParameter {
  std::string Name;
  u8 Semantic = 0;  // the parameter's type (semantic code)
  u8 ValueType = 255;
  // Light index of a light semantic, fog or frame-buffer index, or the sub id
  // that pairs a texture-coordinate scale with its offset.
  u8 SubId = 0;
  u16 ArraySize = 1;
};

// A vertex attribute the program reads, with the vertex-stage parameters
// (indices into the vertex stage's main set) that modify it, in the order
// they apply.
struct SShaderVertexInput {
  u8 Attribute = 255;
  std::vector<u16> Modifiers;
};

class IShader : public IReferenceCounted {
 public:
  // Status word: bits 0-2 the alpha comparison, bit 3 set once the program
  // linked, bit 6 the alpha-test switch.
  static constexpr u32 STATUS_ALPHA_FUNC_MASK = 0x07;
  static constexpr u32 STATUS_LINKED = 0x08;
  static constexpr u32 STATUS_ALPHA_TEST = 0x40;

  IShader(u16 id, const char* name, u32 status) : mID(id), mName(name ? name : ""), mStatus(status) {}

  u16 getID() const { return mID; }
  const char* getName() const { return mName.c_str(); }
  u32 getStatus() const { return mStatus; }
  void setStatus(u32 status) { mStatus = status; }
  bool isLinked() const { return (mStatus & STATUS_LINKED) != 0; }

  // The parameters of a stage and set are numbered from the start value up to
  // the count; those below the start value are not bound to the material.
  void setParameterRange(u8 stage, u8 paramSet, u16 start, u16 count);
  u16 getParameterStart(u8 stage, u8 paramSet) const;
  u16 getParameterCount(u8 stage, u8 paramSet) const;
  // Count minus start: the material-bound parameters of one stage and set.
  u16 getMaterialParameterCount(u8 stage, u8 paramSet) const;
  // The same summed over both stages: the length of a pass's parameter map
  // for set 0.
  u16 getMaterialParameterCount(u8 paramSet = ESPS_MAIN) const;

  // The records of a stage and set; the count becomes their number.
  void setParameters(u8 stage, u8 paramSet, u16 start, std::vector<SShaderParameter> parameters);
  // Null, after the report, for a stage, set or index outside the table.
  const SShaderParameter* getParameter(u16 index, u8 stage, u8 paramSet) const;
  // The lowest light index among the light parameters.
  u8 getFirstLightIndex() const { return mFirstLightIndex; }
  void setFirstLightIndex(u8 index) { mFirstLightIndex = index; }
  const std::vector<SShaderVertexInput>& getVertexInputs() const { return mVertexInputs; }
  void setVertexInputs(std::vector<SShaderVertexInput> inputs) { mVertexInputs = std::move(inputs); }

  // Semantics (bit n for semantic n) that the shader's batching object leaves
  // out of a material's hash code. A shader without one answers bone matrices
  // and weight mask (semantics 12 and 13).
  virtual u64 getBatchingExcludedSemantics() const { return DEFAULT_EXCLUDED_SEMANTICS; }
  static constexpr u64 DEFAULT_EXCLUDED_SEMANTICS = 0x3000;

 private:
  u16 mID;
  std::string mName;
  u32 mStatus;
  u16 mStart[ESS_COUNT][ESPS_COUNT] = {};
  u16 mCount[ESS_COUNT][ESPS_COUNT] = {};
  std::vector<SShaderParameter> mParameters[ESS_COUNT][ESPS_COUNT];
  std::vector<SShaderVertexInput> mVertexInputs;
  u8 mFirstLightIndex = 0;
};

using IShaderPtr = boost::intrusive_ptr<IShader>;

}  // namespace orvane::video
