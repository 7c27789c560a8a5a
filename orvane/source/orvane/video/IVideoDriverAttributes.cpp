// The video driver's attribute dump: the technique map, the global
// parameters, the frame-buffer state and the transformation matrices.
#include <string>
#include <vector>

#include "orvane/io/CAttributes.h"
#include "orvane/video/CGlobalMaterialParameterManager.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::video {

// Each section opens and closes its own group, so the begin and end calls must stay paired on
// every path. The global parameter group is written even when there is no parameter manager, and
// is then empty.
void IVideoDriver::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* exchange) const {
  if (!out) return;
  std::vector<std::string> names;
  if (mMaterialRendererManager) names = mMaterialRendererManager->getTechniqueModifierNames();
  names.push_back("(none)");
  // These pointers borrow the text held in names, so names must not change between this loop and
  // addEnum. The null entry ends the list.
  std::vector<const char*> literals;
  for (const std::string& name : names) literals.push_back(name.c_str());
  literals.push_back(nullptr);
  // A negative technique map selects the "(none)" entry, which was pushed last. With two technique
  // names the list holds three, so -1 becomes position 2.
  const s32 position = mCurrentTechniqueMap < 0 ? static_cast<s32>(names.size() - 1) : mCurrentTechniqueMap;
  out->addEnum("Material Technique Map", position, literals.data(), true);

  out->beginGroup("Global parameters");
  if (mGlobalParameterManager) mGlobalParameterManager->serializeDefinitions(*out, exchange ? &exchange->m_flags : nullptr);
  out->endGroup();

  out->beginGroup("Render states");
  serializeFramebufferState(out);
  out->endGroup();

  out->beginGroup("Matrices");
  out->addMatrix("Projection", mTransforms[ETS_PROJECTION], true);
  out->addMatrix("View", mTransforms[ETS_VIEW], true);
  out->addMatrix(("World " + std::to_string(0)).c_str(), mTransforms[ETS_WORLD], true);
  // The driver's own attributes are written before endGroup, so they land inside "Matrices".
  serializeDriverAttributes(out);
  out->endGroup();
}

void IVideoDriver::serializeFramebufferState(io::CAttributes* out) const {
  // One word packs several fields: bits 0-7 are the stencil mask, 8-15 the clear stencil, 16-19
  // the colour masks and 20 the dither flag. For example 0x000F00FF gives four true colour masks,
  // no dither, StencilMask 255 and ClearStencil 0.
  const u32 masks = mFramebufferState.StencilAndColorMasks;
  out->addBool("RedMask", (masks >> 16) & 1, true);
  out->addBool("GreenMask", (masks >> 17) & 1, true);
  out->addBool("BlueMask", (masks >> 18) & 1, true);
  out->addBool("AlphaMask", (masks >> 19) & 1, true);
  out->addColor("ClearColor", mFramebufferState.ClearColor, true);
  out->addFloat("DepthRangeNear", mFramebufferState.DepthRangeNear, true);
  out->addFloat("DepthRangeFar", mFramebufferState.DepthRangeFar, true);
  out->addFloat("ClearDepth", mFramebufferState.ClearDepth, true);
  out->addBool("DitherEnable", (masks >> 20) & 1, true);
  out->addInt("StencilMask", static_cast<s32>(masks & 0xFF), true);
  out->addInt("ClearStencil", static_cast<s32>((masks >> 8) & 0xFF), true);
}

}  // namespace orvane::video
