// Helpers of the texture tests: a null driver whose features a test sets, a
// log capture that worker threads may write to, and small TGA images.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "orvane/ILogger.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/os.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"

namespace orvane::video::test {

class CTextureTestDriver : public CNullDriver {
 public:
  CTextureTestDriver() : CNullDriver(nullptr) {}
  using IVideoDriver::setFeature;
  void setFeatures(std::initializer_list<u32> bits) {
    for (u32 bit : bits) setFeature(bit, true);
  }
};

class CSharedLogCapture : public ILogger {
 public:
  CSharedLogCapture() {
    grab();
    os::setLogger(this);
  }
  ~CSharedLogCapture() override = default;
  void uninstall() { os::setLogger(nullptr); }

  ELOG_LEVEL getLogLevel() const override { return ELL_DEBUG; }
  void setLogLevel(ELOG_LEVEL) override {}
  s32 logWithHint(const char* text, const char* hint, ELOG_LEVEL level) override {
    std::lock_guard<std::mutex> lock(mLock);
    mLines.push_back(std::string(text ? text : "") + (hint && *hint ? std::string(" | ") + hint : ""));
    mLevels.push_back(level);
    return 1;
  }
  s32 log(const char* text, ELOG_LEVEL level) override { return logWithHint(text, nullptr, level); }
  s32 logv(ELOG_LEVEL level, const char* format, va_list args) override {
    char buffer[1024];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    return logWithHint(buffer, nullptr, level);
  }

  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mLines;
  }
  // How many lines equal the text at the level.
  size_t count(const std::string& text, ELOG_LEVEL level) const {
    std::lock_guard<std::mutex> lock(mLock);
    size_t n = 0;
    for (size_t i = 0; i < mLines.size(); ++i) n += mLines[i] == text && mLevels[i] == level;
    return n;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mLock);
    mLines.clear();
    mLevels.clear();
  }

 private:
  mutable std::mutex mLock;
  std::vector<std::string> mLines;
  std::vector<ELOG_LEVEL> mLevels;
};

// Installs the capture for one test and takes it out again.
class ScopedLogCapture {
 public:
  ScopedLogCapture() : mCapture(new CSharedLogCapture) {}
  ~ScopedLogCapture() {
    mCapture->uninstall();
    mCapture->drop();
  }
  CSharedLogCapture* operator->() { return mCapture; }

 private:
  CSharedLogCapture* mCapture;
};

// A TGA file of width x height texels given top row first as B, G, R, A
// bytes; stored bottom-up as TGA files usually are, with a 2.0 footer.
inline std::string makeTGA(u16 width, u16 height, const std::vector<u8>& bgraTopDown, u8 bits = 32,
                           bool rle = false, bool footer = true) {
  std::string out(18, '\0');
  out[2] = static_cast<char>(rle ? 10 : 2);
  out[12] = static_cast<char>(width & 0xFF);
  out[13] = static_cast<char>(width >> 8);
  out[14] = static_cast<char>(height & 0xFF);
  out[15] = static_cast<char>(height >> 8);
  out[16] = static_cast<char>(bits);
  const u32 bytes = bits / 8u;
  for (u32 row = height; row-- > 0;) {
    for (u32 x = 0; x < width; ++x) {
      const u8* texel = &bgraTopDown[(row * width + x) * 4u];
      if (rle) out.push_back(static_cast<char>(0x80));  // a run of one
      for (u32 i = 0; i < bytes; ++i) out.push_back(static_cast<char>(texel[i]));
    }
  }
  if (footer) {
    out.append(8, '\0');
    out.append("TRUEVISION-XFILE.");
    out.push_back('\0');
  }
  return out;
}

}  // namespace orvane::video::test
