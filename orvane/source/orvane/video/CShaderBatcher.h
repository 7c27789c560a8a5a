// The batching object every shader gets until shaders bring their own: the
// batch holds the attributes the shader reads in their default formats, the
// batch material is a copy of the source material on a one-technique
// renderer, and geometry is appended with the batch-merging functions.
#pragma once

#include <vector>

#include "orvane/core/BatchUtils.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/IShader.h"
#include "orvane/video/IShaderBatcher.h"

namespace orvane::video {

class CShaderBatcher : public IShaderBatcher {
 public:
  explicit CShaderBatcher(IShaderPtr shader);

  bool appendGeometry(const SBatchAppendSource& source, const SBatchAppendDestination& destination,
                      IVideoDriver* driver) override;
  void makeBatchMaterial(CMaterialPtr& out, const CMaterialPtr& material, u8 technique) override;
  void getAttributeMap(CMaterialVertexAttributeMapPtr& out) override { out = mAttributeMap; }
  void attachBatchBuffer(CBatchMeshBuffer* buffer) override;
  bool isCompatible(const CMaterialPtr& material, u8 technique) override;
  u64 getVertexAttributeMask() const override { return IShader::DEFAULT_EXCLUDED_SEMANTICS; }

  // The attributes the batch holds (those the shader reads).
  u32 getBatchAttributeMask() const { return mMask; }

 private:
  IShaderPtr mShader;
  u32 mMask = 0;
  CMaterialVertexAttributeMapPtr mAttributeMap;
  // The renderer the last batch material was made for, its one-technique
  // copy, and the source's values when the batch started.
  CMaterialRendererPtr mSourceRenderer;
  u8 mSourceTechnique = 255;
  CMaterialRendererPtr mBatchRenderer;
  CMaterialPtr mSourceValues;
  // The last draw's vertex decision, repeated for the draws it holds for.
  core::SBatchVertexPlan mPlan;
};

}  // namespace orvane::video
