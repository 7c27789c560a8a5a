// What the OpenGL driver learns from a context's strings: version numbers
// ("4.5 ..." is 450) and the set of extension flags, one per known extension
// name plus three abilities derived from version and extensions.
#pragma once

#include <bitset>
#include <cstddef>

#include "orvane/core/orvaneTypes.h"

namespace orvane::video {

enum E_GL_EXTENSION : u16 {
#define ORVANE_GL_EXTENSION(member, name) EGLEXT_##member,
#include "glExtensionNames.inl"
#undef ORVANE_GL_EXTENSION
  EGLEXT_COUNT,
  // Derived abilities.
  EGLF_DRAW_BUFFERS = EGLEXT_COUNT,
  EGLF_TEXTURE_STORAGE,
  EGLF_INVALIDATE_FRAMEBUFFER,
  EGLF_COUNT
};
static_assert(EGLEXT_COUNT == 612 && EGLF_COUNT == 615);

constexpr u16 GL_EXTENSION_NOT_FOUND = 0xFFFF;

// The flag of an extension name, compared without regard to case;
// GL_EXTENSION_NOT_FOUND for names the table does not hold (and null).
u16 findExtension(const char* name);
u16 findExtension(const char* name, size_t length);
// The announced name of a flag below EGLEXT_COUNT, null otherwise.
const char* getExtensionName(u32 flag);

// A version text ("4.5 (Compatibility Profile) Mesa", "OpenGL ES 3.0 ...",
// "4.50") as major x 100 + minor, read from the first digit on. A one-digit
// minor counts as tens, so that every version compares in one scale: "3.3"
// is 330, "4.10" is 410. 0 for null and for texts without a digit; a text
// with one number only is that number x 100.
u32 parseGLVersion(const char* text);
// The text from its first digit on; "" for null and for texts without one.
const char* skipToFirstDigit(const char* text);

// Driver types of the OpenGL ES family (GL ES 2 and 3 contexts).
constexpr bool isGLESFamily(u32 driverType) { return (driverType & 0x0A) != 0; }

class CGLExtensionSet {
 public:
  // False for a flag out of range (a programming error, reported).
  bool hasExtension(u32 flag) const;
  void setExtension(u32 flag, bool value);
  bool isEmpty() const { return mFlags.none(); }

  // Reads the space-separated names of a GL_EXTENSIONS text into the flags,
  // logs "Available OpenGL extensions:" and one tab-indented line per name
  // (empty names, from two blanks in a row, as a lone tab), then derives the
  // three abilities from the version and the family. A null text sets and
  // logs nothing. The set must be empty.
  void initExtensions(const char* text, u32 glVersion, bool es);

 private:
  std::bitset<EGLF_COUNT> mFlags;
};

}  // namespace orvane::video
