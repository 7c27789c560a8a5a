// The video driver's material binding: technique resolution, the error
// material for shaders that failed, and committing a pass's render state.
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {
bool hasPasses(const CMaterialRenderer* renderer, u8 technique) {
  return renderer && technique < renderer->getTechniqueCount() && renderer->getPassCount(technique) > 0;
}
}  // namespace

void IVideoDriver::setMaterial(const CMaterialPtr& material,
                               const CMaterialVertexAttributeMapPtr& attributeMap) {
  // The material drawn: the caller's, or a stand-in held in `replacement`;
  // no reference is taken per draw for the caller's own.
  CMaterialPtr replacement;
  const CMaterialPtr* boundRef = &material;
  u8 technique = NO_TECHNIQUE;
  if (material) {
    const CMaterialPtr& bound = material;
    technique = bound->getTechnique();
    const CMaterialRenderer* renderer = bound->getMaterialRenderer().get();
    const bool valid = hasPasses(renderer, technique);
    TBX_ASSERT_MSG(valid, "material \"%s\": technique %u has no passes", bound->getName(), technique);
    if (!valid) return;

    // A shader that did not link is never bound: a material of the pink
    // wireframe renderer "Invalid" shows the failure on screen instead.
    const IShaderPtr& shader = renderer->getPass(technique, 0).Shader;
    if (shader && !shader->isLinked()) {
      replacement = mMaterialRendererManager
                        ? mMaterialRendererManager->createMaterialInstance(this, EBMR_INVALID, 0, shader->getName())
                        : nullptr;
      boundRef = &replacement;
      technique = replacement ? 0 : NO_TECHNIQUE;
    }
  }
  // Both may be the driver's own pointers (getCurrentMaterial()): they are
  // only ever assigned to themselves below, never emptied before their use.
  const CMaterialVertexAttributeMapPtr& map = attributeMap;

  if (mFlags & EDF_RESTORE_SHADOW_STATE) {
    restoreShadowState();
    mFlags &= ~EDF_RESTORE_SHADOW_STATE;
  }
  mFlags &= ~EDF_BATCHING_SWITCHED_OFF;

  const bool batching = (mOptions & EVDO_BATCHING) != 0;
  const CMaterialPtr& bound = *boundRef;
  const bool batchable = bound && bound->getMaterialRenderer()->getTechnique(technique).Batchable;
  if (!batching || (bound && !batchable)) {
    if (batching) {
      if (mFlags & EDF_IN_SCENE) flush(1);
      mBatchKey = nullptr;
    }
  } else {
    const bool isBatchMaterial = bound && bound == mBatchSourceMaterial && !bound->isTechniqueDirty(technique) &&
                                 technique == mCurrentTechnique;
    if (!mBatchKey) {
      setupBatchKey(bound, technique);
    } else if (!isBatchMaterial && !mBatchKey->isCompatible(bound, technique)) {
      if (mFlags & EDF_IN_SCENE)
        flush(1);
      else if (mCurrentBatch)
        mCurrentBatch->reset();  // outside a scene nothing is drawn; the old format's vertices go
      setupBatchKey(bound, technique);
    } else if (mFlags & EDF_BATCH_FORMAT_STALE) {
      mBatchStreamTableKey = nullptr;
      mBatchKey->attachBatchBuffer(mCurrentBatch);
    }
    if (!isBatchMaterial) {
      mBatchSnapshotMaterial = nullptr;
      if (!bound) {
        mBatchSourceMaterial = nullptr;
        mBatchTechnique = NO_TECHNIQUE;
      } else {
        if (mMaterialRendererManager) mBatchSnapshotMaterial = mMaterialRendererManager->getSnapshotMaterial(bound);
        // A renderer the manager does not list has no scratch material.
        if (!mBatchSnapshotMaterial) mBatchSnapshotMaterial = bound->clone();
        mBatchTechnique = technique;
        bound->refreshTechnique(technique);
        mBatchSourceMaterial = bound;
      }
    }
    mBatchUserAttributeMap = map;
    mFlags &= ~EDF_BATCH_FORMAT_STALE;
    // A program without a batcher has no batch to join: its material is
    // bound as it is and its draws go straight through.
    if (mBatchKey) {
      boundRef = &mBatchMaterial;
      technique = 0;
    }
  }

  if (!*boundRef)
    setCurrentMaterial(nullptr, NO_TECHNIQUE, map);
  else
    setMaterialInternal(*boundRef, technique, map);
}

void IVideoDriver::setMaterialInternal(const CMaterialPtr& material, u8 technique,
                                       const CMaterialVertexAttributeMapPtr& attributeMap) {
  if (!material) {
    setCurrentMaterial(nullptr, NO_TECHNIQUE, attributeMap);
    return;
  }
  CMaterialRenderer* renderer = material->getMaterialRenderer().get();
  const bool valid = hasPasses(renderer, technique);
  TBX_ASSERT_MSG(valid, "material \"%s\": technique %u has no passes", material->getName(), technique);
  if (!valid) return;

  const CMaterial* last = mLastMaterial.get();
  setCurrentMaterial(material, technique, attributeMap);
  mFlags |= EDF_MATERIAL_CHANGED;

  STechnique& entry = renderer->getTechnique(technique);
  SRenderPass& pass = entry.Passes[0];
  const auto copyPassState = [&] {
    mRenderState = pass.RenderState;
    mRenderStateDirty = 1;
    pass.RenderStateChanged = 0;
    mPassStateDirty = 0;
  };

  const bool sameSinglePass = material == last && technique == mLastTechnique && entry.getPassCount() <= 1;
  if (sameSinglePass && !material->isTechniqueDirty(technique) && !mForceFullCommit) {
    // Nothing to commit but a pass render state that changed meanwhile.
    if (pass.RenderStateChanged || mPassStateDirty) copyPassState();
    return;
  }
  if (!(sameSinglePass && !pass.RenderStateChanged && !mPassStateDirty)) copyPassState();
  onMaterialChanged();
  material->refreshTechnique(technique);
  if (mLastMaterial != material) mLastMaterial = material;
  mLastTechnique = technique;
}

void IVideoDriver::setRenderStateOverride(u8 bits) {
  if (bits == mRenderStateOverride) return;
  if (getFlags(EDF_IN_SCENE)) flush(1);
  mRenderStateOverride = bits;
  mRenderStateDirty = 1;
}

void IVideoDriver::setCurrentMaterial(const CMaterialPtr& material, u8 technique,
                                      const CMaterialVertexAttributeMapPtr& attributeMap) {
  if (!material) {
    onMaterialUnset();
    mCurrentAttributeMap = nullptr;
    mLastMaterial = nullptr;
    mLastPassObject = nullptr;
    mLastTechnique = NO_TECHNIQUE;
    mCurrentMaterial = nullptr;
    mCurrentTechnique = NO_TECHNIQUE;
    return;
  }
  // Counted pointers change only when they point elsewhere: a draw of the
  // material already current takes no reference.
  if (mCurrentMaterial != material) mCurrentMaterial = material;
  mCurrentTechnique = technique;
  if (mCurrentAttributeMap != attributeMap) mCurrentAttributeMap = attributeMap;
}

void IVideoDriver::setCurrentAttributeMap(const CMaterialVertexAttributeMapPtr& attributeMap) {
  if (mCurrentMaterial) mCurrentAttributeMap = attributeMap;
}

}  // namespace orvane::video
