// The placeholder shader: a registered shader with no GPU program.
#include "orvane/video/CPlaceholderShader.h"

#include <vector>

#include "orvane/video/SVertexStream.h"

namespace orvane::video {

CPlaceholderShader::CPlaceholderShader(u16 shaderId, const char* name, IVideoDriver* driver)
    : IShader(shaderId, name, driver) {
  std::vector<SShaderVertexAttribute> position(1);
  position[0].Type = EVA_POSITION;
  setVertexAttributes(std::move(position));
}

}  // namespace orvane::video
