// A copy-on-write holder of a 4x4 matrix from the engine's matrix pool. Empty,
// it stands for the shared identity; shared, it points at a matrix someone
// else keeps (a node's transformation) and never writes it; private, it owns
// a pooled block. Writing through it first makes it private.
#pragma once

#include "orvane/core/matrix4.h"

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
  matrix4* getWritable();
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
  // makePrivate of a shared holder and of an empty one. Inline above, so
  // that a holder just made (a new light's) goes straight to the identity.
  bool assignCopy();
  bool assignIdentity();
  // Gives the owned block back to the pool; the fields stay as they are.
  void releaseBlock();

  matrix4* mMatrix = nullptr;
  // The pool's handle of an owned block (0 otherwise): giving it back then
  // needs no search for the block's handle.
  u32 mHandle = 0;
  bool mShared = false;
};

}  // namespace orvane::core
