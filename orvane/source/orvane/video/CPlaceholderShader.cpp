// The placeholder shader: a registered shader with no GPU program.
#include "orvane/video/CPlaceholderShader.h"

#include <vector>

#include "orvane/video/SVertexStream.h"

namespace orvane::video {

CPlaceholderShader::CPlaceholderShader(u16 shaderId, const char* name, IVideoDriver* driver)
    : IShader(shaderId, name, driver), mProgramHandle(shaderId) {
  std::vector<SShaderVertexAttribute> position(1);
  position[0].Type = EVA_POSITION;
  setVertexAttributes(std::move(position));
  // There is nothing to link: the driver binds it as a program that linked.
  setFlags(getFlags() | FLAG_LINKED);
}

void CPlaceholderShader::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options) {
  IShader::deserializeAttributes(in, options);
  mProgramHandle = getID();
  mHandleDirty = false;
}

void CPlaceholderShader::refreshHandle() const {
  if (!mHandleDirty) return;
  mProgramHandle = getID();
  mHandleDirty = false;
}

u32 CPlaceholderShader::getProgramHandle() const {
  refreshHandle();
  return mProgramHandle;
}

u32 CPlaceholderShader::getProgramObject() const {
  refreshHandle();
  return mProgramObject;
}

}  // namespace orvane::video
