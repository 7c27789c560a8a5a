// A shader without a GPU program of its own, handed out by name by the shader
// manager's getOrCreateShader: drivers without shader support take it where a
// program would stand (the null renderer, the pink wireframe fallback).
// Nothing compiles or loads for it; its program handle is its shader id.
#pragma once

#include "orvane/video/IShader.h"

namespace orvane::video {

class CPlaceholderShader : public IShader {
 public:
  // No alpha test; reads the first vertex attribute only; counts as linked.
  CPlaceholderShader(u16 shaderId, const char* name, IVideoDriver* driver);

  // The base's description, then the handle taken again from the id.
  void deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options = nullptr) override;
  // There is no program to release.
  void releaseDeviceObjects() override {}

  // The shader id, taken again first when the handle was marked out of date.
  u32 getProgramHandle() const;
  // A placeholder has no program object: 0, after the same refresh.
  u32 getProgramObject() const;
  // The handle is taken again from the id at its next reading.
  void markHandleDirty() { mHandleDirty = true; }
  bool isHandleDirty() const { return mHandleDirty; }

 private:
  void refreshHandle() const;

  // Taken again from the id when read; hence mutable.
  mutable u32 mProgramHandle;
  mutable bool mHandleDirty = false;
  u32 mProgramObject = 0;
};

}  // namespace orvane::video
