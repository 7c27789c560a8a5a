// The parameter ranges of a shader's stages and parameter sets.
#include "orvane/video/IShader.h"

#include "tbx/core/assert.h"

namespace orvane::video {

void IShader::setParameterRange(u8 stage, u8 paramSet, u16 start, u16 count) {
  TBX_ASSERT(stage < ESS_COUNT);
  TBX_ASSERT(paramSet < ESPS_COUNT);
  TBX_ASSERT(start <= count);
  if (stage >= ESS_COUNT || paramSet >= ESPS_COUNT || start > count) return;
  mStart[stage][paramSet] = start;
  mCount[stage][paramSet] = count;
}

u16 IShader::getParameterStart(u8 stage, u8 paramSet) const {
  TBX_ASSERT(stage < ESS_COUNT);
  TBX_ASSERT(paramSet < ESPS_COUNT);
  if (stage >= ESS_COUNT || paramSet >= ESPS_COUNT) return 0;
  return mStart[stage][paramSet];
}

u16 IShader::getParameterCount(u8 stage, u8 paramSet) const {
  TBX_ASSERT(stage < ESS_COUNT);
  TBX_ASSERT(paramSet < ESPS_COUNT);
  if (stage >= ESS_COUNT || paramSet >= ESPS_COUNT) return 0;
  return mCount[stage][paramSet];
}

void IShader::setParameters(u8 stage, u8 paramSet, u16 start, std::vector<SShaderParameter> parameters) {
  TBX_ASSERT(stage < ESS_COUNT && paramSet < ESPS_COUNT);
  if (stage >= ESS_COUNT || paramSet >= ESPS_COUNT) return;
  setParameterRange(stage, paramSet, start, static_cast<u16>(parameters.size()));
  mParameters[stage][paramSet] = std::move(parameters);
}

const SShaderParameter* IShader::getParameter(u16 index, u8 stage, u8 paramSet) const {
  TBX_ASSERT_MSG(stage < ESS_COUNT, "corrupt shader stage on shader parameter def query");
  TBX_ASSERT_MSG(paramSet < ESPS_COUNT, "corrupt shader parameter set on shader parameter def query");
  if (stage >= ESS_COUNT || paramSet >= ESPS_COUNT) return nullptr;
  TBX_ASSERT_MSG(index < getParameterCount(stage, paramSet), "invalid shader parameter index");
  // Past the records there is nothing to read, whatever the count says.
  const std::vector<SShaderParameter>& records = mParameters[stage][paramSet];
  return index < records.size() ? &records[index] : nullptr;
}

u16 IShader::getMaterialParameterCount(u8 stage, u8 paramSet) const {
  return static_cast<u16>(getParameterCount(stage, paramSet) - getParameterStart(stage, paramSet));
}

u16 IShader::getMaterialParameterCount(u8 paramSet) const {
  return static_cast<u16>(getMaterialParameterCount(ESS_VERTEX, paramSet) +
                          getMaterialParameterCount(ESS_FRAGMENT, paramSet));
}

}  // namespace orvane::video
