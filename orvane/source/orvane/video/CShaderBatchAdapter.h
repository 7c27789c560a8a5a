// The batching object of one shader: the interleaved vertex layout the
// shader's attributes take in a batch, the one batch material every batch of
// the shader is drawn with (a one-technique copy of the first source's
// renderer, its values taken from each batch's first material), the test of
// which materials may share a batch, and the append of one draw's geometry.
#pragma once

#include <vector>

#include "orvane/core/BatchUtils.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/IShader.h"
#include "orvane/video/IShaderBatcher.h"

namespace orvane::video {

class CShaderBatchAdapter : public IShaderBatcher {
 public:
  // Properties left out of the batch comparison: bone matrices and weight
  // mask (parameter types 12 and 13).
  static constexpr u64 MATERIAL_COMPARE_MASK = 0x3000;

  // One attribute of the batch layout.
  struct SLayoutEntry {
    u8 ShaderAttribute;  // what the shader reads
    u8 BatchAttribute;   // the batch stream holding it (texture coordinates renumbered)
    u16 ValueType;
    u8 Count;
    u32 Offset;
  };

  explicit CShaderBatchAdapter(IShaderPtr shader);
  ~CShaderBatchAdapter() override;

  // ---- the driver's batching interface ----
  bool appendGeometry(const SBatchAppendSource& source, const SBatchAppendDestination& destination,
                      IVideoDriver* driver) override;
  // The batch material for a batch whose first material is `material`.
  void makeBatchMaterial(CMaterialPtr& out, const CMaterialPtr& material, u8 technique) override;
  void getAttributeMap(CMaterialVertexAttributeMapPtr& out) override { out = mAttributeMap; }
  void attachBatchBuffer(CBatchMeshBuffer* buffer) override;
  // Whether the material may join the batch begun by the last makeBatchMaterial.
  bool isCompatible(const CMaterialPtr& material, u8 technique) override;
  u64 getVertexAttributeMask() const override { return MATERIAL_COMPARE_MASK; }

  // ---- batch material and comparison ----
  // Made on the first call and reused after: named after the source, "_" and
  // ten random characters; each call copies the source's render state and
  // values into it. Null for a null source or a technique the source lacks.
  CMaterial* getBatchMaterial(const CMaterial* source, u8 technique);
  // False when b is null; otherwise the two techniques' values compared,
  // leaving out the compare mask and (when the shader has any) the
  // per-instance parameters.
  bool areBatchable(const CMaterial* a, u8 techniqueA, const CMaterial* b, u8 techniqueB) const;
  bool isBatchableWithBatchMaterial(u8 techniqueA, const CMaterial* b, u8 techniqueB) const;
  u64 getMaterialCompareMask() const { return MATERIAL_COMPARE_MASK; }
  bool hasInstanceParameters() const { return mHasInstanceParameters; }

  // ---- vertex layout ----
  // The shader's attributes in its order, each at the running offset raised
  // to a multiple of 4, and the stride (the end raised to a multiple of 4).
  const std::vector<SLayoutEntry>& getLayout() const { return mLayout; }
  u16 getStride() const { return mStride; }
  // New streams (no buffer) in the batch layout and their attribute map.
  void createBatchVertexStreams(CVertexStreamsPtr& streams, CVertexAttributeMapPtr& map) const;
  // Reports the layout to the builder and answers what its end answers;
  // false (nothing reported) when the shader reads skin weights, skin
  // indices or custom data, which a batch cannot hold.
  bool describeVertexLayout(IVertexLayoutBuilder& builder) const;

 private:
  void computeLayout();
  void copyParameters(const CMaterial& source, u8 technique);

  IShaderPtr mShader;
  std::vector<SLayoutEntry> mLayout;
  u16 mStride = 0;
  // Attributes a batch cannot hold that the shader reads (26 to 28).
  u32 mUnplaceableMask = 0;
  bool mHasInstanceParameters = false;
  CMaterialVertexAttributeMapPtr mAttributeMap;
  // The batch material and its renderer, made once.
  CMaterialRendererPtr mBatchRenderer;
  CMaterialPtr mBatchMaterial;
  // The values of the material that began the current batch.
  CMaterialPtr mSourceValues;
  u8 mSourceTechnique = 255;
  // The last draw's vertex decision, repeated for the draws it holds for.
  core::SBatchVertexPlan mPlan;
};

}  // namespace orvane::video
