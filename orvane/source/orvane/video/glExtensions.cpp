// The extension name table, the version reader and the scan of a
// GL_EXTENSIONS text into flags.
#include "glExtensions.h"

#include <algorithm>
#include <cstdio>

#include "orvane/os.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {

// Turns a context's version and extension texts into numbers and flags. The table and the
// E_GL_EXTENSION enumeration expand the same list, so a name's position is its flag.
// initExtensions cuts the text at blanks, looks each piece up with findExtension, sets the flags
// and then derives three abilities from them and the version. That order matters, because the
// derivation tests the flags just read.
constexpr const char* EXTENSION_NAMES[EGLEXT_COUNT] = {
#define ORVANE_GL_EXTENSION(member, name) name,
#include "glExtensionNames.inl"
#undef ORVANE_GL_EXTENSION
};

// The listing line holds a tab, the name and the terminator in this many
// characters; longer names are shown cut.
constexpr size_t LOG_LINE_SIZE = 1024;
constexpr size_t LONGEST_SHOWN_NAME = LOG_LINE_SIZE - 2;

// Far above any real version, low enough that x 100 + 99 fits 32 bits.
constexpr u32 LARGEST_MAJOR = 1000000;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(const char* name, size_t length, const char* known) {
  for (size_t i = 0; i < length; ++i)
    if (known[i] == '\0' || lower(name[i]) != lower(known[i])) return false;
  // Rejects a name that is only the beginning of a known one.
  return known[length] == '\0';
}

}  // namespace

u16 findExtension(const char* name, size_t length) {
  if (!name) return GL_EXTENSION_NOT_FOUND;
  for (u16 flag = 0; flag < EGLEXT_COUNT; ++flag)
    if (equalsIgnoringCase(name, length, EXTENSION_NAMES[flag])) return flag;
  return GL_EXTENSION_NOT_FOUND;
}

u16 findExtension(const char* name) {
  if (!name) return GL_EXTENSION_NOT_FOUND;
  size_t length = 0;
  while (name[length]) ++length;
  return findExtension(name, length);
}

const char* getExtensionName(u32 flag) { return flag < EGLEXT_COUNT ? EXTENSION_NAMES[flag] : nullptr; }

const char* skipToFirstDigit(const char* text) {
  if (!text) return "";
  while (*text && !isDigit(*text)) ++text;
  return text;
}

u32 parseGLVersion(const char* text) {
  const char* p = skipToFirstDigit(text);
  if (!isDigit(*p)) return 0;
  u32 major = 0;
  // Clamping at every digit keeps a long run of digits from overflowing; the largest result is
  // 1000000 x 100 + 99.
  for (; isDigit(*p); ++p) major = std::min(major * 10 + static_cast<u32>(*p - '0'), LARGEST_MAJOR);
  u32 minor = 0;
  if (p[0] == '.' && isDigit(p[1])) {
    ++p;
    // Two digits make the minor; a single one stands for tens ("4.5" is 4.50).
    minor = static_cast<u32>(*p++ - '0') * 10;
    // "4.10" gives 4 x 100 + 10 = 410 and "4.5" gives 450; a third minor digit is ignored.
    if (isDigit(*p)) minor += static_cast<u32>(*p - '0');
  }
  return major * 100 + minor;
}

bool CGLExtensionSet::hasExtension(u32 flag) const {
  TBX_ASSERT_MSG(flag < EGLF_COUNT, "extension flag %u out of range", flag);
  // std::bitset::test throws for a position out of range, so the bound is checked again after the
  // assertion.
  return flag < EGLF_COUNT && mFlags.test(flag);
}

void CGLExtensionSet::setExtension(u32 flag, bool value) {
  TBX_ASSERT_MSG(flag < EGLF_COUNT, "extension flag %u out of range", flag);
  if (flag < EGLF_COUNT) mFlags.set(flag, value);
}

void CGLExtensionSet::initExtensions(const char* text, u32 glVersion, bool es) {
  // Names only ever set flags, so a second read would mix two contexts' extensions.
  TBX_ASSERT_MSG(mFlags.none(), "the extension flags are read once");
  if (!text) return;
  os::log("Available OpenGL extensions:", ELL_INFORMATION);

  const auto take = [this](const char* name, size_t length) {
    const u16 flag = findExtension(name, length);
    if (flag != GL_EXTENSION_NOT_FOUND) mFlags.set(flag);
    char line[LOG_LINE_SIZE];
    // The precision limits the print to this name, as the rest of the text follows it without a
    // terminator.
    std::snprintf(line, sizeof(line), "\t%.*s", static_cast<int>(std::min(length, LONGEST_SHOWN_NAME)), name);
    os::log(line, ELL_INFORMATION);
  };
  const char* start = text;
  const char* p = text;
  for (; *p; ++p) {
    if (*p != ' ') continue;
    take(start, static_cast<size_t>(p - start));
    start = p + 1;
  }
  // The last name needs no blank after it.
  if (p != start) take(start, static_cast<size_t>(p - start));

  // ES 3.0 and desktop 3.0 are both 300, yet texture storage comes with the first and needs 420 on
  // desktop, hence the family test.
  const bool es3 = es && glVersion >= 300;
  mFlags.set(EGLF_DRAW_BUFFERS,
             glVersion >= 300 || mFlags.test(EGLEXT_ARB_draw_buffers) || mFlags.test(EGLEXT_NV_draw_buffers));
  mFlags.set(EGLF_TEXTURE_STORAGE, es3 || (!es && glVersion >= 420) || mFlags.test(EGLEXT_ARB_texture_storage) ||
                                       mFlags.test(EGLEXT_EXT_texture_storage));
  mFlags.set(EGLF_INVALIDATE_FRAMEBUFFER, es3 || (!es && glVersion >= 430) ||
                                              mFlags.test(EGLEXT_ARB_invalidate_subdata) ||
                                              mFlags.test(EGLEXT_EXT_discard_framebuffer));
}

}  // namespace orvane::video
