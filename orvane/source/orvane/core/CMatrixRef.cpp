// The copy-on-write matrix holder over the engine's matrix pool.
#include "orvane/core/CMatrixRef.h"

namespace orvane::core {

// Holds either a borrowed matrix or an owned pool block, told apart by mShared; assign overwrites
// an owned block in place and otherwise takes a new one, so a borrowed matrix is never written.
static_assert(sizeof(matrix4) == 16 * sizeof(f32), "a pooled block holds exactly one matrix");

const matrix4& CMatrixRef::getIdentity() {
  static const matrix4 identity;
  return identity;
}

bool CMatrixRef::assignCopy() {
  const matrix4 current = *mMatrix;
  return assign(current);
}

void CMatrixRef::setShared(const matrix4* matrix) {
  // Must run while mShared still describes the old matrix, so that an owned block is released.
  reset();
  mMatrix = const_cast<matrix4*>(matrix);
  mShared = matrix != nullptr;
}

bool CMatrixRef::assign(const matrix4& matrix) {
  if (mMatrix && !mShared) {
    *mMatrix = matrix;
    return true;
  }
  f32* block = nullptr;
  const u32 handle = video::allocateMatrixHandle(&block);
  if (handle == 0) {
    reset();
    return false;
  }
  mMatrix = new (block) matrix4(matrix);
  mHandle = handle;
  mShared = false;
  return true;
}

void CMatrixRef::reset() {
  if (mMatrix && !mShared) releaseBlock();
  mMatrix = nullptr;
  mHandle = 0;
  mShared = false;
}

}  // namespace orvane::core
