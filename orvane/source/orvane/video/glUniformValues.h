// What a GLSL program's uniforms hold, as the driver last sent them, and the
// driver's uniform calls that send a value only when the current program's
// location does not hold it already.
#pragma once

#include <cstring>
#include <vector>

#include "openGL.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::video {

// The values of one program's uniform locations. An array sent from location
// L with n elements covers L to L + n - 1: a later value sent to one of those
// locations alone forgets the array's record, so its next sending goes out.
// Records belong to a generation of the driver's: when it changes (OpenGL
// may hold other values, as after restoring the driver's state), all are
// forgotten.
class CGLUniformValues {
 public:
  // Locations from this one on are never recorded: their values always go out.
  static constexpr s32 RECORDED_LOCATIONS = 1024;

  // True when the location does not hold the bytes (the caller sends them,
  // now recorded); false when it does (nothing to send). Null bytes: a value
  // that is not recorded, always sent.
  bool change(s32 location, const void* bytes, u32 size, u32 count, u32 generation) {
    if (location < 0 || location >= RECORDED_LOCATIONS) return true;
    if (generation != mGeneration) {
      forget();
      mGeneration = generation;
    }
    const size_t at = static_cast<size_t>(location);
    if (mValues.size() <= at + count) {
      mValues.resize(at + count + 1);
      mOwners.resize(at + count + 1, -1);
    }
    const s32 owner = mOwners[at];
    if (owner != -1 && owner != location) {
      mValues[static_cast<size_t>(owner)].clear();
      mOwners[at] = -1;
    }
    std::vector<u8>& held = mValues[at];
    if (bytes == nullptr) {
      held.clear();
      mOwners[at] = -1;
      return true;
    }
    if (held.size() == size && std::memcmp(held.data(), bytes, size) == 0) return false;
    held.assign(static_cast<const u8*>(bytes), static_cast<const u8*>(bytes) + size);
    mOwners[at] = location;
    for (u32 i = 1; i < count && at + i < mValues.size(); ++i) {
      mValues[at + i].clear();
      mOwners[at + i] = location;
    }
    return true;
  }
  void forget() {
    mValues.clear();
    mOwners.clear();
  }

 private:
  std::vector<std::vector<u8>> mValues;
  std::vector<s32> mOwners;
  u32 mGeneration = 0;
};

// Where a uniform call's value is checked before it goes out: the driver's
// current program and its records.
class IUniformValueCheck {
 public:
  // True when the current program's location does not hold the bytes (null:
  // a value never recorded); the program is then current in OpenGL, ready
  // for the call.
  virtual bool uniformChanges(GLint location, const void* bytes, u32 size, u32 count) = 0;

 protected:
  ~IUniformValueCheck() = default;
};

// glUniform{1,2,3,4}{i,f}v: `Components` values per element.
template <class Element>
struct SCheckedUniformVector {
  void (*Call)(GLint, GLsizei, const Element*) = nullptr;
  u32 Components = 1;
  IUniformValueCheck* Check = nullptr;
  explicit operator bool() const { return Call != nullptr; }
  void operator()(GLint location, GLsizei count, const Element* values) const {
    if (count > 0 && Check->uniformChanges(location, values, u32(count) * Components * sizeof(Element), u32(count)))
      Call(location, count, values);
  }
};

// glUniformMatrix{2,3,4}fv: `Side` x `Side` floats per element.
struct SCheckedUniformMatrix {
  void (*Call)(GLint, GLsizei, GLboolean, const GLfloat*) = nullptr;
  u32 Side = 4;
  IUniformValueCheck* Check = nullptr;
  explicit operator bool() const { return Call != nullptr; }
  void operator()(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values) const {
    if (count <= 0) return;
    // Transposed sendings are not recorded: they always go out.
    const u32 size = u32(count) * Side * Side * sizeof(GLfloat);
    if (Check->uniformChanges(location, transpose ? nullptr : values, size, u32(count)))
      Call(location, count, transpose, values);
  }
};

// glUniform1i and glUniform1f.
template <class Element>
struct SCheckedUniformScalar {
  void (*Call)(GLint, Element) = nullptr;
  IUniformValueCheck* Check = nullptr;
  explicit operator bool() const { return Call != nullptr; }
  void operator()(GLint location, Element value) const {
    if (Check->uniformChanges(location, &value, sizeof(Element), 1)) Call(location, value);
  }
};

// The uniform calls of the driver's parameter commit, named as OpenGL's.
struct SGLUniformCalls {
  SCheckedUniformVector<GLint> pGlUniform1iv, pGlUniform2iv, pGlUniform3iv, pGlUniform4iv;
  SCheckedUniformVector<GLfloat> pGlUniform1fv, pGlUniform2fv, pGlUniform3fv, pGlUniform4fv;
  SCheckedUniformMatrix pGlUniformMatrix2fv, pGlUniformMatrix3fv, pGlUniformMatrix4fv;
  SCheckedUniformScalar<GLint> pGlUniform1i;
  SCheckedUniformScalar<GLfloat> pGlUniform1f;
};

}  // namespace orvane::video
