// MD5 as RFC 1321 describes it: 64-byte blocks, four rounds of sixteen steps
// over four 32-bit words, a bit count of 64 bits, the digest little-endian.
#include "orvane/io/MD5.h"

#include <algorithm>
#include <cstring>

namespace orvane::io {
namespace {

// Hashes bytes into a 16-byte MD5 digest and prints it as 32 hex digits. Data passes from update,
// which gathers it into 64-byte blocks, to transform, which mixes one block into the four state
// words. finalize then pads the message, appends its bit length and stores the state as the
// digest. The calls must run in the order init, update any number of times, finalize, hexdigest;
// the constructor runs the first three for a whole string.
inline u32 rotateLeft(u32 x, int n) { return (x << n) | (x >> (32 - n)); }
// Bitwise choice without a branch: where a bit of x is set the result takes y, elsewhere z. G does
// the same with z choosing between x and y.
inline u32 F(u32 x, u32 y, u32 z) { return z ^ (x & (y ^ z)); }
inline u32 G(u32 x, u32 y, u32 z) { return y ^ (z & (x ^ y)); }
inline u32 H(u32 x, u32 y, u32 z) { return x ^ y ^ z; }
inline u32 I(u32 x, u32 y, u32 z) { return y ^ (x | ~z); }

// Expands to two statements and evaluates some arguments more than once, so use it as a full
// statement with plain variables. The shift counts below run from 4 to 23, which keeps both shifts
// in rotateLeft under 32.
#define MD5_STEP(f, a, b, c, d, x, s, ac) \
  a += f(b, c, d) + (x) + u32(ac);        \
  a = rotateLeft(a, s) + b

// Building the word from single bytes gives the same value on any host byte order and needs no
// alignment: 01 02 03 04 becomes 0x04030201.
inline u32 loadLE(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
inline void storeLE(u8* p, u32 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
  p[2] = u8(v >> 16);
  p[3] = u8(v >> 24);
}

}  // namespace

// Passing the size hashes embedded null characters too. The object is finalized on return, so a
// later update does nothing until init is called.
MD5::MD5(const std::string& text) {
  init();
  update(text.data(), text.size());
  finalize();
}

void MD5::init() {
  std::memset(mBuffer, 0, sizeof(mBuffer));
  mCount[0] = mCount[1] = 0;
  mState[0] = 0x67452301;
  mState[1] = 0xefcdab89;
  mState[2] = 0x98badcfe;
  mState[3] = 0x10325476;
  std::memset(mDigest, 0, sizeof(mDigest));
  mFinalized = false;
}

// Reads exactly 64 bytes from block; callers must have that many ready.
void MD5::transform(const u8* block) {
  u32 x[16];
  for (int i = 0; i < 16; ++i) x[i] = loadLE(block + 4 * i);
  // The rounds work on copies because the old state is still needed for the additions at the end.
  u32 a = mState[0], b = mState[1], c = mState[2], d = mState[3];

  // The variables trade roles at each step: the word just written is passed as b to the next one.
  // After four steps the roles are back where they began.
  MD5_STEP(F, a, b, c, d, x[0], 7, 0xd76aa478);
  MD5_STEP(F, d, a, b, c, x[1], 12, 0xe8c7b756);
  MD5_STEP(F, c, d, a, b, x[2], 17, 0x242070db);
  MD5_STEP(F, b, c, d, a, x[3], 22, 0xc1bdceee);
  MD5_STEP(F, a, b, c, d, x[4], 7, 0xf57c0faf);
  MD5_STEP(F, d, a, b, c, x[5], 12, 0x4787c62a);
  MD5_STEP(F, c, d, a, b, x[6], 17, 0xa8304613);
  MD5_STEP(F, b, c, d, a, x[7], 22, 0xfd469501);
  MD5_STEP(F, a, b, c, d, x[8], 7, 0x698098d8);
  MD5_STEP(F, d, a, b, c, x[9], 12, 0x8b44f7af);
  MD5_STEP(F, c, d, a, b, x[10], 17, 0xffff5bb1);
  MD5_STEP(F, b, c, d, a, x[11], 22, 0x895cd7be);
  MD5_STEP(F, a, b, c, d, x[12], 7, 0x6b901122);
  MD5_STEP(F, d, a, b, c, x[13], 12, 0xfd987193);
  MD5_STEP(F, c, d, a, b, x[14], 17, 0xa679438e);
  MD5_STEP(F, b, c, d, a, x[15], 22, 0x49b40821);

  // The message words now come in the order (1 + 5i) mod 16: 1, 6, 11, 0, 5 and so on.
  MD5_STEP(G, a, b, c, d, x[1], 5, 0xf61e2562);
  MD5_STEP(G, d, a, b, c, x[6], 9, 0xc040b340);
  MD5_STEP(G, c, d, a, b, x[11], 14, 0x265e5a51);
  MD5_STEP(G, b, c, d, a, x[0], 20, 0xe9b6c7aa);
  MD5_STEP(G, a, b, c, d, x[5], 5, 0xd62f105d);
  MD5_STEP(G, d, a, b, c, x[10], 9, 0x02441453);
  MD5_STEP(G, c, d, a, b, x[15], 14, 0xd8a1e681);
  MD5_STEP(G, b, c, d, a, x[4], 20, 0xe7d3fbc8);
  MD5_STEP(G, a, b, c, d, x[9], 5, 0x21e1cde6);
  MD5_STEP(G, d, a, b, c, x[14], 9, 0xc33707d6);
  MD5_STEP(G, c, d, a, b, x[3], 14, 0xf4d50d87);
  MD5_STEP(G, b, c, d, a, x[8], 20, 0x455a14ed);
  MD5_STEP(G, a, b, c, d, x[13], 5, 0xa9e3e905);
  MD5_STEP(G, d, a, b, c, x[2], 9, 0xfcefa3f8);
  MD5_STEP(G, c, d, a, b, x[7], 14, 0x676f02d9);
  MD5_STEP(G, b, c, d, a, x[12], 20, 0x8d2a4c8a);

  // Word order (5 + 3i) mod 16: 5, 8, 11, 14, 1.
  MD5_STEP(H, a, b, c, d, x[5], 4, 0xfffa3942);
  MD5_STEP(H, d, a, b, c, x[8], 11, 0x8771f681);
  MD5_STEP(H, c, d, a, b, x[11], 16, 0x6d9d6122);
  MD5_STEP(H, b, c, d, a, x[14], 23, 0xfde5380c);
  MD5_STEP(H, a, b, c, d, x[1], 4, 0xa4beea44);
  MD5_STEP(H, d, a, b, c, x[4], 11, 0x4bdecfa9);
  MD5_STEP(H, c, d, a, b, x[7], 16, 0xf6bb4b60);
  MD5_STEP(H, b, c, d, a, x[10], 23, 0xbebfbc70);
  MD5_STEP(H, a, b, c, d, x[13], 4, 0x289b7ec6);
  MD5_STEP(H, d, a, b, c, x[0], 11, 0xeaa127fa);
  MD5_STEP(H, c, d, a, b, x[3], 16, 0xd4ef3085);
  MD5_STEP(H, b, c, d, a, x[6], 23, 0x04881d05);
  MD5_STEP(H, a, b, c, d, x[9], 4, 0xd9d4d039);
  MD5_STEP(H, d, a, b, c, x[12], 11, 0xe6db99e5);
  MD5_STEP(H, c, d, a, b, x[15], 16, 0x1fa27cf8);
  MD5_STEP(H, b, c, d, a, x[2], 23, 0xc4ac5665);

  // Word order 7i mod 16: 0, 7, 14, 5, 12.
  MD5_STEP(I, a, b, c, d, x[0], 6, 0xf4292244);
  MD5_STEP(I, d, a, b, c, x[7], 10, 0x432aff97);
  MD5_STEP(I, c, d, a, b, x[14], 15, 0xab9423a7);
  MD5_STEP(I, b, c, d, a, x[5], 21, 0xfc93a039);
  MD5_STEP(I, a, b, c, d, x[12], 6, 0x655b59c3);
  MD5_STEP(I, d, a, b, c, x[3], 10, 0x8f0ccc92);
  MD5_STEP(I, c, d, a, b, x[10], 15, 0xffeff47d);
  MD5_STEP(I, b, c, d, a, x[1], 21, 0x85845dd1);
  MD5_STEP(I, a, b, c, d, x[8], 6, 0x6fa87e4f);
  MD5_STEP(I, d, a, b, c, x[15], 10, 0xfe2ce6e0);
  MD5_STEP(I, c, d, a, b, x[6], 15, 0xa3014314);
  MD5_STEP(I, b, c, d, a, x[13], 21, 0x4e0811a1);
  MD5_STEP(I, a, b, c, d, x[4], 6, 0xf7537e82);
  MD5_STEP(I, d, a, b, c, x[11], 10, 0xbd3af235);
  MD5_STEP(I, c, d, a, b, x[2], 15, 0x2ad7d2bb);
  MD5_STEP(I, b, c, d, a, x[9], 21, 0xeb86d391);

  mState[0] += a;
  mState[1] += b;
  mState[2] += c;
  mState[3] += d;
}

#undef MD5_STEP

// Input may arrive in pieces of any size. Empty input returns before the pointer is used.
void MD5::update(const void* bytes, size_t length) {
  if (mFinalized || length == 0) return;
  const u8* input = static_cast<const u8*>(bytes);
  // mCount holds bits, so this is the byte count modulo 64: after 70 bytes it is 560 >> 3 = 70,
  // and 70 & 63 = 6 bytes wait in mBuffer.
  u32 used = (mCount[0] >> 3) & 63;
  // Adding in 64 bits carries from the low count word into the high one.
  const u64 bits = (u64(mCount[1]) << 32 | mCount[0]) + (u64(length) << 3);
  mCount[0] = u32(bits);
  mCount[1] = u32(bits >> 32);

  // A partly filled buffer must be completed first, or blocks would be hashed out of order.
  if (used) {
    const size_t take = std::min<size_t>(64 - used, length);
    std::memcpy(mBuffer + used, input, take);
    used += u32(take);
    input += take;
    length -= take;
    if (used < 64) return;
    transform(mBuffer);
  }
  // Whole blocks are hashed straight from the input without a copy; the 0 to 63 bytes left over
  // start the buffer afresh.
  for (; length >= 64; input += 64, length -= 64) transform(input);
  std::memcpy(mBuffer, input, length);
}

void MD5::finalize() {
  if (mFinalized) return;
  u8 bits[8];
  // The length has to be saved before padding, because update counts the padding bytes as well.
  storeLE(bits, mCount[0]);
  storeLE(bits + 4, mCount[1]);
  static const u8 padding[64] = {0x80};
  const u32 used = (mCount[0] >> 3) & 63;
  // Pads to 56 bytes modulo 64, leaving room for the length. With 3 bytes used it adds 53; with 60
  // used it adds 60, which spills into a second block.
  update(padding, used < 56 ? 56 - used : 120 - used);
  // These eight bytes complete the last block, so mState is final only after this call.
  update(bits, 8);
  for (int i = 0; i < 4; ++i) storeLE(mDigest + 4 * i, mState[i]);
  std::memset(mBuffer, 0, sizeof(mBuffer));
  // Set last, since update ignores its input once the flag is up.
  mFinalized = true;
}

// Gives an empty string before finalize. The high half of each byte comes first, so 0x3f prints as
// "3f".
std::string MD5::hexdigest() const {
  if (!mFinalized) return "";
  static const char digits[] = "0123456789abcdef";
  std::string text(32, '0');
  for (int i = 0; i < 16; ++i) {
    text[2 * i] = digits[mDigest[i] >> 4];
    text[2 * i + 1] = digits[mDigest[i] & 15];
  }
  return text;
}

std::ostream& operator<<(std::ostream& out, const MD5& md5) { return out << md5.hexdigest(); }

std::string md5(const std::string& text) { return MD5(text).hexdigest(); }

}  // namespace orvane::io
