// A shader without a GPU program of its own, handed out by name by the shader
// manager's getOrCreateShader: drivers without shader support take it where a
// program would stand (the pink wireframe fallback). Nothing compiles or
// loads for it.
#pragma once

#include "orvane/video/IShader.h"

namespace orvane::video {

class CPlaceholderShader : public IShader {
 public:
  // No alpha test; reads the first vertex attribute only.
  CPlaceholderShader(u16 shaderId, const char* name, IVideoDriver* driver);

  // The program handle is the shader id itself.
  u32 getProgramHandle() const { return getID(); }
  // A placeholder has no program object.
  u32 getProgramObject() const { return 0; }
};

}  // namespace orvane::video
