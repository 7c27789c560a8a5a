// FixedString: a 32-bit name hash that stands for a text, with the process-wide
// pool that turns the hash back into its text. Parameter maps and many
// extension-library settings are keyed by it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class FixedString {
 public:
  // The empty name: hash 0, nothing interned.
  FixedString() = default;
  // Interns the text in the pool under its hash; a text whose hash another
  // text holds already is interned under the next free key instead, so that
  // the two stay apart.
  explicit FixedString(const char* text);
  explicit FixedString(const std::string& text);
  explicit FixedString(std::string_view text);

  // A handle of a known hash, without interning anything.
  static FixedString FromHash(uint32_t hash) {
    FixedString handle;
    handle.mHash = hash;
    return handle;
  }

  uint32_t GetHash() const { return mHash; }
  bool IsEmpty() const { return mHash == 0; }

  // The interned text of the handle's hash; "FixedString is empty" for hash 0
  // when the empty text was never interned, "FixedString not cached in pool"
  // for any other hash the pool does not hold. The reference stays valid for
  // the life of the process (entries are never removed).
  const std::string& GetString() const { return GetString(*this); }
  static const std::string& GetString(const FixedString& handle);

  // Compared and ordered by the hash alone, as an unsigned number.
  friend bool operator==(const FixedString& a, const FixedString& b) { return a.mHash == b.mHash; }
  friend bool operator!=(const FixedString& a, const FixedString& b) { return a.mHash != b.mHash; }
  friend bool operator<(const FixedString& a, const FixedString& b) { return a.mHash < b.mHash; }

 private:
  uint32_t mHash = 0;
};
