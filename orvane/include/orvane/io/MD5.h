// The RFC 1321 message digest: the keys of the conversion cache's entries.
#pragma once

#include <ostream>
#include <string>

#include "orvane/core/orvaneTypes.h"

namespace orvane::io {

class MD5 {
 public:
  MD5() { init(); }
  // The digest of the text's characters, finalized.
  explicit MD5(const std::string& text);

  void init();
  void update(const void* bytes, size_t length);
  // Pads and ends the message; later updates are ignored until init.
  void finalize();
  // 32 lowercase hexadecimal characters; empty until finalized.
  std::string hexdigest() const;
  // The 16 digest bytes; all zero until finalized.
  const u8* digest() const { return mDigest; }
  bool isFinalized() const { return mFinalized; }

 private:
  void transform(const u8* block);

  u8 mBuffer[64];
  u32 mCount[2];  // bits hashed, low word first
  u32 mState[4];
  u8 mDigest[16];
  bool mFinalized;
};

std::ostream& operator<<(std::ostream& out, const MD5& md5);

// The digest text of a narrow string.
std::string md5(const std::string& text);

}  // namespace orvane::io
