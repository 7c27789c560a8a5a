// The engine debugger's screenshots: a plane of the current render target
// read back, resampled by the client's scale, compressed with zlib and sent;
// the last colour and depth pictures also answer COMMON's image packets.
#include <algorithm>
#include <cmath>

#include <zlib.h>

#include "orvane/CTbxDevice.h"
#include "orvane/core/matrix4.h"
#include "orvane/debugger/CDebugger.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/IRenderTarget.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"
#include "tbx/debugger/common.h"

namespace orvane::debugger {

namespace {

// The pixel formats the planes are read in: RGBA8, 32-bit depth, 8-bit
// stencil; anything else has none.
constexpr u8 FORMAT_RGBA8 = 15;
constexpr u8 FORMAT_DEPTH = 57;
constexpr u8 FORMAT_STENCIL = 61;
constexpr u8 FORMAT_NONE = 62;

// FORMAT_NONE doubles as the test for an unknown plane: the read-back methods and sendScreenshot
// give up on it before they touch the driver.
u8 formatOf(u32 plane) {
  switch (plane) {
    case CDebugger::PLANE_COLOUR:
      return FORMAT_RGBA8;
    case CDebugger::PLANE_DEPTH:
      return FORMAT_DEPTH;
    case CDebugger::PLANE_STENCIL:
      return FORMAT_STENCIL;
    default:
      return FORMAT_NONE;
  }
}

// Any plane but stencil counts as 4 bytes, unknown ones included, so the plane has to pass
// formatOf first.
u32 bytesPerPixelOf(u32 plane) { return plane == CDebugger::PLANE_STENCIL ? 1 : 4; }

// Clears the debugger's own-rendering flag on every way out.
class CSuppressScope {
 public:
  // The old value is saved before the flag is raised. A scope opened while events are already
  // suppressed therefore leaves them suppressed when it ends.
  explicit CSuppressScope(CDebugger& debugger) : mDebugger(debugger), mSaved(debugger.getSuppressEvents()) {
    debugger.setSuppressEvents(true);
  }
  ~CSuppressScope() { mDebugger.setSuppressEvents(mSaved); }
  CSuppressScope(const CSuppressScope&) = delete;
  CSuppressScope& operator=(const CSuppressScope&) = delete;

 private:
  CDebugger& mDebugger;
  bool mSaved;
};

// COMMON's image packets show the last screenshots of a break.
bool lastScreenshot(bool depth, uint32_t& width, uint32_t& height, const uint8_t*& pixels, size_t& bytes) {
  const CDebugger* debugger = CDebugger::getInstance();
  if (!debugger) return false;
  const SScreenshot& shot = debugger->getLastScreenshot(depth);
  if (shot.pixels.empty()) return false;
  width = shot.width;
  height = shot.height;
  // No pixels are copied: the pointer aims into the screenshot's own storage and goes stale once
  // that vector is refilled.
  pixels = shot.pixels.data();
  bytes = shot.pixels.size();
  return true;
}

}  // namespace

// Removal takes the source away only while it is still lastScreenshot, so one that somebody else
// has set since stays in place.
void installScreenshotImageSource(bool installed) {
  tbx::debugger::CommonModule* common = tbx::debugger::CommonModule::GetInstance();
  if (installed)
    common->SetImageSource(lastScreenshot);
  else if (common->GetImageSource() == lastScreenshot)
    common->SetImageSource(nullptr);
}

// The destination must hold width * height * bytesPerPixelOf(plane) bytes; the size is not checked
// here.
bool CDebugger::readBackInto(const core::rect<s32>& area, u32 plane, u8* destination) {
  CSuppressScope suppress(*this);
  const u8 format = formatOf(plane);
  if (format == FORMAT_NONE || area.getWidth() <= 0 || area.getHeight() <= 0 || !destination) return false;
  video::IVideoDriver* driver = getDriver();
  return driver && driver->readPixels(area, format, 0, 0, 1, destination);
}

// Returns the bytes read, or 0 on failure. A 128 x 128 colour area gives 128 * 128 * 4 = 65536,
// the same area in stencil 16384.
u32 CDebugger::readBackPlane(const core::rect<s32>& area, u32 plane) {
  if (formatOf(plane) == FORMAT_NONE || area.getWidth() <= 0 || area.getHeight() <= 0) return 0;
  const size_t bytes = size_t(area.getWidth()) * size_t(area.getHeight()) * bytesPerPixelOf(plane);
  // The buffer only grows, so after a large picture it is longer than a small one needs. Go by the
  // returned count, not by the vector's size.
  if (mReadbackBuffer.size() < bytes) mReadbackBuffer.resize(bytes);
  if (!readBackInto(area, plane, mReadbackBuffer.data())) {
    // A failed stencil read leaves zeros behind; for the other planes the buffer's contents are
    // not reset.
    if (plane == PLANE_STENCIL) std::fill(mReadbackBuffer.begin(), mReadbackBuffer.end(), u8(0));
    return 0;
  }
  return u32(bytes);
}

void CDebugger::sendScreenshot(u32 plane, u32 packetType) {
  if (formatOf(plane) == FORMAT_NONE) return;
  video::IVideoDriver* driver = getDriver();
  const video::IRenderTarget* target = driver ? driver->getCurrentRenderTarget() : nullptr;
  const core::dimension2d<s32> size =
      target ? target->getSize() : driver ? driver->getScreenSize() : core::dimension2d<s32>(0, 0);

  const scene::CSceneManager* sceneManager = getScene();
  const scene::CCameraSceneNode* camera = sceneManager ? sceneManager->getActiveCamera().get() : nullptr;
  if (plane == PLANE_DEPTH) {
    // Without an inverse of the view the client cannot place the depths.
    core::matrix4 inverse;
    const core::matrix4 identity;
    if (!(driver ? driver->getTransform(video::ETS_VIEW) : identity).getInverse(inverse)) return;
  }

  // Held until the packet is sent, because the read-back, scaling and packing buffers, the last
  // pictures and mPacket are members that each call reuses.
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  s32 width = size.Width > 0 ? size.Width : 0;
  s32 height = size.Height > 0 ? size.Height : 0;
  const u32 pixelBytes = bytesPerPixelOf(plane);
  u32 bytes = readBackPlane(width, height, plane);
  // Taken after the read-back, which may resize the vector and move its storage.
  const u8* image = mReadbackBuffer.data();

  if (mScreenshotScale != 1.0f) {
    // Rounded down: a width of 5 at scale 0.5 gives 2 columns and a step of 2.5, so source columns
    // 0 and 2 are picked. A scale small enough to give 0 leaves the picture empty.
    const s32 scaledWidth = s32(std::floor(f32(width) * mScreenshotScale));
    const s32 scaledHeight = s32(std::floor(f32(height) * mScreenshotScale));
    if (bytes > 0 && scaledWidth > 0 && scaledHeight > 0) {
      const size_t scaledBytes = size_t(scaledWidth) * size_t(scaledHeight) * pixelBytes;
      if (mScaledBuffer.size() < scaledBytes) mScaledBuffer.resize(scaledBytes);
      // Nearest neighbour, the steps accumulated in floats.
      const f32 stepX = f32(width) / f32(scaledWidth);
      const f32 stepY = f32(height) / f32(scaledHeight);
      u8* out = mScaledBuffer.data();
      f32 y = 0.0f;
      for (s32 k = 0; k < scaledHeight; ++k, y += stepY) {
        // The summed steps can drift upwards by rounding; the clamp keeps the index on the last
        // row, as the one below does for columns.
        const s32 row = std::min(s32(y), height - 1);
        f32 x = 0.0f;
        for (s32 j = 0; j < scaledWidth; ++j, x += stepX) {
          const s32 column = std::min(s32(x), width - 1);
          const u8* source = mReadbackBuffer.data() + (size_t(row) * size_t(width) + size_t(column)) * pixelBytes;
          for (u32 b = 0; b < pixelBytes; ++b) *out++ = source[b];
        }
      }
      image = mScaledBuffer.data();
      bytes = u32(scaledBytes);
    } else {
      bytes = 0;
    }
    width = scaledWidth > 0 ? scaledWidth : 0;
    height = scaledHeight > 0 ? scaledHeight : 0;
  }

  if (plane != PLANE_STENCIL) {
    // The copy is needed because image points into a reused buffer. After a failed read the stored
    // pixels are empty, and lastScreenshot then reports no picture.
    SScreenshot& last = plane == PLANE_DEPTH ? mLastDepth : mLastColour;
    last.width = u32(width);
    last.height = u32(height);
    last.bytesPerPixel = pixelBytes;
    last.pixels.assign(image, image + bytes);
  }

  // packed goes into compress2 as the room available and comes out as the length written, so it is
  // the size to send. compressBound gives the worst case.
  uLongf packed = compressBound(bytes);
  if (mPackedBuffer.size() < packed) mPackedBuffer.resize(packed);
  const bool compressed = compress2(mPackedBuffer.data(), &packed, image, bytes, Z_DEFAULT_COMPRESSION) == Z_OK;

  mPacket.Begin(packetType);
  mPacket.WriteUInt32(u32(width));
  mPacket.WriteUInt32(u32(height));
  mPacket.WriteUInt32(pixelBytes);
  if (plane == PLANE_DEPTH) {
    // Only depth packets carry these two floats. With no active camera, near is written larger
    // than far.
    mPacket.WriteFloat(camera ? camera->getNearValue() : 1000000.0f);
    mPacket.WriteFloat(camera ? camera->getFarValue() : -10000000.0f);
  }
  // Tells the receiver whether a zlib stream or raw pixels follow; raw pixels are the fallback
  // when compression fails.
  mPacket.WriteBool(compressed);
  if (compressed)
    mPacket.Write(mPackedBuffer.data(), u32(packed));
  else if (bytes > 0)
    mPacket.Write(image, bytes);
  Send(mPacket);
}

}  // namespace orvane::debugger
