// A copy-on-write holder of a 4x4 matrix from the engine's matrix pool. Empty,
// it stands for the shared identity; shared, it points at a matrix someone
// else keeps (a node's transformation) and never writes it; private, it owns
// a pooled block. Writing through it first makes it private.
#pragma once

#include <cstring>
#include <new>

#include "orvane/core/matrix4.h"
#include "orvane/video/CMatrixPool.h"

namespace orvane::core {

class CMatrixRef {
 public:
  CMatrixRef() = default;
  ~CMatrixRef() {
    if (mMatrix && !mShared) releaseBlock();
  }
  // A copy holds a private copy of the other's matrix (or the identity).
  CMatrixRef(const CMatrixRef& other) { assign(other.get()); }
  CMatrixRef& operator=(const CMatrixRef& other) {
    if (this != &other) assign(other.get());
    return *this;
  }

  // The matrix: the held one, or the identity when empty.
  const matrix4& get() const { return mMatrix ? *mMatrix : getIdentity(); }
  // The matrix to write: made private first when empty or shared. Null only
  // when the pool cannot give a block.
  matrix4* getWritable() {
    if ((!mMatrix || mShared) && !makePrivate()) return nullptr;
    return mMatrix;
  }
  // Copies the current matrix (or the identity) into a block of its own and
  // clears the shared flag. False when the pool cannot give a block (the
  // holder is then empty).
  bool makePrivate() {
    if (mMatrix && !mShared) return true;
    return mMatrix ? assignCopy() : assignIdentity();
  }
  // Points at a matrix kept elsewhere, without copying or owning it.
  void setShared(const matrix4* matrix);
  // Copies the matrix into the holder's own block.
  bool assign(const matrix4& matrix);
  // Back to the shared identity; an owned block goes back to the pool.
  void reset();

  bool isEmpty() const { return mMatrix == nullptr; }
  bool isShared() const { return mShared; }

  static const matrix4& getIdentity();

 private:
  // The identity as one aligned constant block: a new block becomes the
  // identity by one copy of it, without makeIdentity's zeroing and the
  // diagonal stores over it.
  alignas(64) static constexpr f32 IDENTITY_BLOCK[16] = {1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f,
                                                         0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f};

  // makePrivate of a shared holder and of an empty one. The empty one is
  // inline, so that a holder just made (a new light's) takes a block the
  // thread keeps and copies the identity into it without a call.
  bool assignCopy();
  bool assignIdentity() {
    f32* block = nullptr;
    const u32 handle = video::allocateMatrixHandle(&block);
    if (handle == 0) return false;
    mMatrix = new (block) matrix4(EM4CONST_NOTHING);
    std::memcpy(mMatrix->pointer(), IDENTITY_BLOCK, sizeof(IDENTITY_BLOCK));
    mHandle = handle;
    mShared = false;
    return true;
  }
  // Gives the owned block back to the pool; the fields stay as they are.
  void releaseBlock() {
    mMatrix->~matrix4();
    // The matrix was made in the block itself.
    video::releaseMatrixHandle(mHandle, static_cast<f32*>(static_cast<void*>(mMatrix)));
  }

  matrix4* mMatrix = nullptr;
  // The pool's handle of an owned block (0 otherwise): giving it back then
  // needs no search for the block's handle.
  u32 mHandle = 0;
  bool mShared = false;
};

}  // namespace orvane::core
