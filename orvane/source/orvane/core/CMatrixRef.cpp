// The copy-on-write matrix holder over the engine's matrix pool.
#include "orvane/core/CMatrixRef.h"

#include <cstring>
#include <new>

#include "orvane/video/CMatrixPool.h"

namespace orvane::core {

static_assert(sizeof(matrix4) == 16 * sizeof(f32), "a pooled block holds exactly one matrix");

const matrix4& CMatrixRef::getIdentity() {
  static const matrix4 identity;
  return identity;
}

matrix4* CMatrixRef::getWritable() {
  if ((!mMatrix || mShared) && !makePrivate()) return nullptr;
  return mMatrix;
}

bool CMatrixRef::assignCopy() {
  const matrix4 current = *mMatrix;
  return assign(current);
}

namespace {
// The identity as one aligned constant block: a new block becomes the identity
// by one copy of it, without makeIdentity's zeroing and the diagonal stores
// over it.
alignas(64) constexpr f32 IDENTITY_BLOCK[16] = {1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f,
                                                0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f};
}  // namespace

// The block is made the identity in place, copied from the constant block.
bool CMatrixRef::assignIdentity() {
  f32* block = nullptr;
  const u32 handle = video::allocateMatrixHandle(&block);
  if (handle == 0) return false;
  mMatrix = new (block) matrix4(EM4CONST_NOTHING);
  std::memcpy(mMatrix->pointer(), IDENTITY_BLOCK, sizeof(IDENTITY_BLOCK));
  mHandle = handle;
  mShared = false;
  return true;
}

void CMatrixRef::setShared(const matrix4* matrix) {
  reset();
  mMatrix = const_cast<matrix4*>(matrix);
  mShared = matrix != nullptr;
}

bool CMatrixRef::assign(const matrix4& matrix) {
  if (mMatrix && !mShared) {
    *mMatrix = matrix;
    return true;
  }
  const u32 handle = video::allocateMatrixHandle();
  if (handle == 0) {
    reset();
    return false;
  }
  mMatrix = new (video::getMatrixBlock(handle)) matrix4(matrix);
  mHandle = handle;
  mShared = false;
  return true;
}

void CMatrixRef::releaseBlock() {
  mMatrix->~matrix4();
  // The matrix was made in the block itself.
  video::releaseMatrixHandle(mHandle, static_cast<f32*>(static_cast<void*>(mMatrix)));
}

void CMatrixRef::reset() {
  if (mMatrix && !mShared) releaseBlock();
  mMatrix = nullptr;
  mHandle = 0;
  mShared = false;
}

}  // namespace orvane::core
