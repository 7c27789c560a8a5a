// The GPU analyzer's frame buffers: read-backs of a render target between
// the replays of a draw call, the pixels each replay touched, the owner of
// every pixel of the final image and the coverage masks made from them.
#include <algorithm>
#include <cstring>

#include "orvane/debugger/CGPUAnalyzer.h"
#include "orvane/os.h"
#include "tbx/core/assert.h"

namespace orvane::debugger {

namespace {

constexpr u32 FORMAT_R8G8B8A8 = 15;
constexpr u32 FORMAT_STENCIL8 = 61;
// readPixels of the driver: rows flipped for the window as the driver's
// own coordinates need, the picture not turned.
constexpr u32 FLIP_FOR_WINDOW = 0;
constexpr u32 NOT_TURNED = 1;

// Without a draw call the area is the whole target.
core::rect<s32> areaOf(const CGPUAnalyzer::CDrawCall* drawCall, s32 width, s32 height) {
  return drawCall ? drawCall->getViewport() : core::rect<s32>(0, 0, width, height);
}

bool isTransparent(const CGPUAnalyzer::CDrawCall* drawCall) {
  return drawCall->getValue(CGPUAnalyzer::ECC_IS_TRANSPARENT) != 0;
}

}  // namespace

// Mode 1 reads no pixels and leaves only the queries. It is forced when there is no analyzer or
// when its flags do not ask for frame buffer reading, whatever mode the caller passed.
CGPUAnalyzer::CFrameBuffer::CFrameBuffer(CGPUAnalyzer* analyzer, s32 index, const SFrameDesc& desc, u32 mode)
    : mAnalyzer(analyzer), mIndex(index), mDesc(desc), mMode(mode) {
  if (!analyzer || (analyzer->getFlags() & EGAF_READ_FRAME_BUFFER) == 0) mMode = 1;
  if (mMode != 1 && (desc.Size.Width > CCoverageMask::MAX_SIDE || desc.Size.Height > CCoverageMask::MAX_SIDE)) {
    os::logf(ELL_ERROR, "GPU analyzer: the %d x %d target \"%s\" is larger than the %d pixels a side masks can hold; "
             "it is analysed by queries only", desc.Size.Width, desc.Size.Height, desc.Name.c_str(),
             CCoverageMask::MAX_SIDE);
    mMode = 1;
  }
}

// Common gate of the plane methods. A null draw call is accepted and means the whole target, but a
// draw call of another frame buffer is refused. Readers pass needPixels as false since they are
// about to fill the plane.
bool CGPUAnalyzer::CFrameBuffer::checkPlane(u32 plane, const CDrawCall* drawCall, bool needPixels) const {
  if (plane >= PLANE_COUNT) {
    TBX_ASSERT_MSG(false, "Invalid frame buffer");
    return false;
  }
  if (drawCall && drawCall->getFrameBuffer() != this) {
    TBX_ASSERT_MSG(false, "Bad draw call");
    return false;
  }
  if (!needPixels) return true;
  const SPlane& p = mPlanes[plane];
  if (p.Pixels.empty()) {
    TBX_ASSERT_MSG(false, "Empty frame buffer");
    return false;
  }
  // The copy loops compute their offsets from Width, Height and BytesPerPixel, so the buffer has
  // to match all three.
  if (p.Pixels.size() != size_t(p.Width) * size_t(p.Height) * p.BytesPerPixel) {
    TBX_ASSERT_MSG(false, "Bad size");
    return false;
  }
  return true;
}

// Fills a plane that always has the size of the whole target, even when only the draw call's
// viewport is read. Pixel (x, y) thus sits at the same offset whatever the viewport was.
void CGPUAnalyzer::CFrameBuffer::readPixels(u32 type, u32 planeIndex, const CDrawCall* drawCall) {
  if (!checkPlane(planeIndex, drawCall, false)) return;
  SPlane& plane = mPlanes[planeIndex];
  u32 format = NO_FORMAT, bytesPerPixel = 0;
  if (type == EFBT_COLOUR) {
    format = FORMAT_R8G8B8A8;
    bytesPerPixel = 4;
  } else if (type == EFBT_STENCIL) {
    format = FORMAT_STENCIL8;
    bytesPerPixel = 1;
  } else {
    TBX_ASSERT_MSG(false, "Bad frame buffer type");
    return;
  }
  const s32 width = getWidth(), height = getHeight();
  // Only a target the masks can address is read: its size also bounds
  // the memory a plane takes.
  if (width <= 0 || height <= 0 || width > CCoverageMask::MAX_SIDE || height > CCoverageMask::MAX_SIDE) return;
  // The description and the buffer are set before the driver is asked for, so the plane passes
  // checkPlane later even if nothing could be read.
  plane.Width = width;
  plane.Height = height;
  plane.PixelFormat = format;
  plane.BytesPerPixel = bytesPerPixel;
  // Only bytes added by the resize become zero; a plane that already has this size keeps its old
  // pixels outside the viewport. Later steps given the same draw call look only inside its
  // viewport.
  plane.Pixels.resize(size_t(height) * bytesPerPixel * size_t(width), 0);

  const core::rect<s32> area = areaOf(drawCall, width, height);
  const s32 areaWidth = area.getWidth(), areaHeight = area.getHeight();
  video::IVideoDriver* driver = mAnalyzer ? mAnalyzer->getDriver() : nullptr;
  if (!driver || areaWidth <= 0 || areaHeight <= 0) return;
  // A viewport as large as the target can be read straight into the plane, provided it starts at
  // the origin, since the row lengths then agree.
  if (areaWidth == width && areaHeight == height) {
    TBX_ASSERT_MSG(area.UpperLeftCorner.X == 0 && area.UpperLeftCorner.Y == 0,
                   "viewport.UpperLeftCorner.getX() == 0 && viewport.UpperLeftCorner.getY() == 0");
    driver->readPixels(area, static_cast<u8>(format), 0, FLIP_FOR_WINDOW, NOT_TURNED, plane.Pixels.data());
    return;
  }
  const size_t rowBytes = size_t(areaWidth) * bytesPerPixel;
  // The driver delivers tightly packed viewport rows, which go through a scratch buffer because
  // the plane's rows are longer or more numerous.
  plane.ViewportPixels.resize(rowBytes * size_t(areaHeight));
  // On failure the scratch is not copied, so the plane keeps what it held.
  if (!driver->readPixels(area, static_cast<u8>(format), 0, FLIP_FOR_WINDOW, NOT_TURNED,
                          plane.ViewportPixels.data()))
    return;
  for (s32 r = 0; r < areaHeight; ++r) {
    // For a viewport at (16, 8) in a target 100 pixels wide with 4 bytes a pixel, row 2 goes to
    // byte (10 * 100 + 16) * 4 = 4064.
    const size_t to = (size_t(area.UpperLeftCorner.Y + r) * size_t(width) + size_t(area.UpperLeftCorner.X)) *
                      bytesPerPixel;
    std::memcpy(plane.Pixels.data() + to, plane.ViewportPixels.data() + size_t(r) * rowBytes, rowBytes);
  }
}

// The reverse of readPixels: puts the saved viewport contents back into the target. It needs the
// same draw call as the read, since only that viewport of the plane was refreshed.
void CGPUAnalyzer::CFrameBuffer::writeBack(u32 planeIndex, const CDrawCall* drawCall) {
  if (!checkPlane(planeIndex, drawCall, true)) return;
  SPlane& plane = mPlanes[planeIndex];
  const core::rect<s32> area = areaOf(drawCall, plane.Width, plane.Height);
  const s32 areaWidth = area.getWidth(), areaHeight = area.getHeight();
  video::IVideoDriver* driver = mAnalyzer ? mAnalyzer->getDriver() : nullptr;
  if (!driver || areaWidth <= 0 || areaHeight <= 0) return;
  const size_t rowBytes = size_t(areaWidth) * plane.BytesPerPixel;
  // A partial viewport is packed into the scratch first, so that the rows handed to the driver are
  // rowBytes apart and not a full target row.
  if (areaWidth != plane.Width || areaHeight != plane.Height) {
    plane.ViewportPixels.resize(rowBytes * size_t(areaHeight));
    for (s32 r = 0; r < areaHeight; ++r) {
      const size_t from = (size_t(area.UpperLeftCorner.Y + r) * size_t(plane.Width) +
                           size_t(area.UpperLeftCorner.X)) * plane.BytesPerPixel;
      std::memcpy(plane.ViewportPixels.data() + size_t(r) * rowBytes, plane.Pixels.data() + from, rowBytes);
    }
    driver->drawPixels(area, static_cast<u8>(plane.PixelFormat), static_cast<s32>(rowBytes), FLIP_FOR_WINDOW,
                       plane.ViewportPixels.data());
    return;
  }
  TBX_ASSERT_MSG(area.UpperLeftCorner.X == 0 && area.UpperLeftCorner.Y == 0,
                 "viewport.UpperLeftCorner.getX() == 0 && viewport.UpperLeftCorner.getY() == 0");
  driver->drawPixels(area, static_cast<u8>(plane.PixelFormat), static_cast<s32>(rowBytes), FLIP_FOR_WINDOW,
                     plane.Pixels.data());
}

// Works in two passes over the plane: the first finds the rectangle of touched pixels, the second
// writes one byte per pixel of that rectangle into mTouchedMask. markOwner and encodeTouchedBits
// then read both.
template <class Pixel, class IsTouched>
void CGPUAnalyzer::CFrameBuffer::computeTouchedWith(u32 planeIndex, const CDrawCall* drawCall, IsTouched isTouched) {
  if (!checkPlane(planeIndex, drawCall, true)) return;
  const SPlane& plane = mPlanes[planeIndex];
  // The plane is viewed as an array of Pixel below, so a stencil plane must not reach the 32-bit
  // version, nor a colour plane the 8-bit one.
  if (plane.BytesPerPixel != sizeof(Pixel)) {
    TBX_ASSERT_MSG(false, "Bad size");
    return;
  }
  const Pixel* pixels = reinterpret_cast<const Pixel*>(plane.Pixels.data());
  const core::rect<s32> area = areaOf(drawCall, plane.Width, plane.Height);
  // The viewport was clipped to the frame buffer when the draw call began.
  const s32 left = std::max(area.UpperLeftCorner.X, 0), top = std::max(area.UpperLeftCorner.Y, 0);
  const s32 right = std::min(area.LowerRightCorner.X, plane.Width);
  const s32 bottom = std::min(area.LowerRightCorner.Y, plane.Height);
  // The rectangle starts inverted. If nothing is touched it stays so, and the width computed below
  // is negative, which ends the method before the mask is sized.
  s32 x0 = 0x7FFFFFFF, y0 = 0x7FFFFFFF, x1 = 0, y1 = 0;
  for (s32 y = top; y < bottom; ++y) {
    const Pixel* row = pixels + size_t(y) * size_t(plane.Width);
    for (s32 x = left; x < right; ++x) {
      if (!isTouched(row[x])) continue;
      x0 = std::min(x0, x), y0 = std::min(y0, y);
      x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  }
  // The corners are inclusive: columns 5 to 9 make a width of 9 - 5 + 1 = 5.
  mTouched[0] = x0, mTouched[1] = y0, mTouched[2] = x1, mTouched[3] = y1;
  const s64 w = s64(x1) - x0 + 1, h = s64(y1) - y0 + 1;
  if (w < 1 || h < 1) return;
  // The resize does not clear bytes already there, and the byte version below ORs into them. The
  // touched mask therefore has to be cleared before a new measurement, as the passes do before
  // they draw.
  mTouchedMask.resize(size_t(w * h), 0);
  for (s32 y = y0; y <= y1; ++y) {
    const Pixel* row = pixels + size_t(y) * size_t(plane.Width);
    u8* out = mTouchedMask.data() + size_t(y - y0) * size_t(w);
    for (s32 x = x0; x <= x1; ++x) {
      // Stencil bytes keep their bits, so one mask carries all three stages: a pixel of value 3
      // counts for bits 1 and 2 but not 4. Colour pixels have only touched or not, stored as bit
      // 1.
      if constexpr (sizeof(Pixel) == 1)
        out[x - x0] |= row[x];
      else
        out[x - x0] = isTouched(row[x]) ? 1 : 0;
    }
  }
}

// A pixel counts as touched when it differs from the colour the viewport was cleared to; a null
// pointer means zero. A draw that writes exactly the clear colour goes unseen.
void CGPUAnalyzer::CFrameBuffer::computeTouched(u32 plane, const u32* clearValue, const CDrawCall* drawCall) {
  const u32 clear = clearValue ? *clearValue : 0;
  computeTouchedWith<u32>(plane, drawCall, [clear](u32 pixel) { return pixel != clear; });
}

// The byte pointer only selects this overload and is not read; touched means any stencil bit is
// set.
void CGPUAnalyzer::CFrameBuffer::computeTouched(u32 plane, const u8*, const CDrawCall* drawCall) {
  computeTouchedWith<u8>(plane, drawCall, [](u8 pixel) { return pixel != 0; });
}

// Writes the draw call's rank into each target pixel whose touched byte has the given bit. A later
// call overwrites an earlier one, so calls must come in drawing order for the last opaque draw to
// end up as owner.
void CGPUAnalyzer::CFrameBuffer::markOwner(u8 bit, const CDrawCall* drawCall) {
  if (!drawCall || drawCall->getFrameBuffer() != this) {
    TBX_ASSERT_MSG(false, "Bad draw call");
    return;
  }
  // A transparent draw leaves the owner beneath it in place.
  if (isTransparent(drawCall)) return;
  if (mTouchedMask.empty()) return;
  const s32 width = getWidth(), height = getHeight();
  if (width <= 0 || height <= 0) return;
  // Allocated at the first opaque draw that touched something; -1 marks a pixel without an owner.
  if (mPixelOwners.empty()) mPixelOwners.assign(size_t(width) * size_t(height), -1);
  // The row length has to be the one computeTouchedWith used, since the mask covers only the
  // touched rectangle.
  const s32 w = mTouched[2] - mTouched[0] + 1;
  const s32 rank = drawCall->getRank();
  for (s32 y = mTouched[1]; y <= mTouched[3] && y < height; ++y)
    for (s32 x = mTouched[0]; x <= mTouched[2] && x < width; ++x)
      if (mTouchedMask[size_t(y - mTouched[1]) * size_t(w) + size_t(x - mTouched[0])] & bit)
        mPixelOwners[size_t(y) * size_t(width) + size_t(x)] = rank;
}

// Turns an index into a borrowed pointer, or null without an analyzer or when the index is out of
// range.
CGPUAnalyzer::CCoverageMask* CGPUAnalyzer::CFrameBuffer::maskAt(s32 maskIndex) const {
  if (!mAnalyzer || maskIndex < 0 || size_t(maskIndex) >= mAnalyzer->getCoverageMasks().size()) return nullptr;
  return mAnalyzer->getCoverageMasks()[size_t(maskIndex)].get();
}

// Builds the mask of one bit of the touched bytes and returns its pixel count, 0 when nothing was
// touched. The rectangle was taken over all bits together, so a single bit may fill less of it;
// build shrinks the mask to fit.
s32 CGPUAnalyzer::CFrameBuffer::encodeTouchedBits(u8 bit, s32 maskIndex) {
  if (mTouchedMask.empty()) return 0;
  const s32 w = mTouched[2] - mTouched[0] + 1, h = mTouched[3] - mTouched[1] + 1;
  if (mTouchedMask.size() != size_t(w) * size_t(h)) {
    TBX_ASSERT_MSG(false, "Bad size");
    return 0;
  }
  CCoverageMask* mask = maskAt(maskIndex);
  if (!mask) return 0;
  CCoverageMask::SSource8 source;
  source.Data = mTouchedMask.data();
  source.Pitch = w;
  source.Test = bit;
  mask->build(w, h, mAnalyzer->getCoverageEncoder(), source);
  const s32 count = mask->getPixelCount();
  // The mask was built relative to the touched rectangle; this shifts it to target coordinates.
  if (count != 0) mask->offset(mTouched[0], mTouched[1]);
  // The mask reports -1 when the whole source is in, which is turned back into a number here: a
  // solid 4 x 3 rectangle returns 12.
  return count == -1 ? w * h : count;
}

// Builds the mask of the pixels this draw call still owns. The result reflects the owners at the
// moment of the call, so draws marked later are not accounted for.
s32 CGPUAnalyzer::CFrameBuffer::encodeOwnerMask(s32 maskIndex, const CDrawCall* drawCall) {
  if (!drawCall || drawCall->getFrameBuffer() != this) {
    TBX_ASSERT_MSG(false, "Bad draw call");
    return 0;
  }
  // Transparent draws are never entered as owners; resolveFilled takes another path for them.
  if (isTransparent(drawCall)) {
    TBX_ASSERT_MSG(false, "Bad usage");
    return 0;
  }
  if (mPixelOwners.empty()) return 0;
  const s32 width = getWidth(), height = getHeight();
  if (mPixelOwners.size() != size_t(width) * size_t(height)) {
    TBX_ASSERT_MSG(false, "Bad size");
    return 0;
  }
  CCoverageMask* mask = maskAt(maskIndex);
  if (!mask) return 0;
  CCoverageMask::SSource32 source;
  // The ranks are compared as bit patterns. Unowned pixels read as 0xFFFFFFFF, which no rank from
  // zero up can equal.
  source.Data = reinterpret_cast<const u32*>(mPixelOwners.data());
  source.Pitch = width;
  source.Test = static_cast<u32>(drawCall->getRank());
  // The source is the whole target, so the mask's coordinates are already right and need no
  // offset.
  mask->build(width, height, mAnalyzer->getCoverageEncoder(), source);
  return mask->getPixelCount();
}

// ---- the analyzer's side ----

s32 CGPUAnalyzer::createCoverageMask(CDrawCall* owner) {
  mCoverageMasks.push_back(new CCoverageMask(owner));
  // Callers keep this index rather than a pointer, and maskAt resolves it when needed.
  return static_cast<s32>(mCoverageMasks.size()) - 1;
}

// Name i is tied to bit 1 << i of the touched mask. Three names read stencil bits 1, 2 and 4 in
// that order, while a single name reads bit 1, the one colour replays set. The order of the names
// therefore matters.
void CGPUAnalyzer::addFrameBufferCounters(const char* const* names, s32 count, CDrawCall* drawCall) {
  if (!drawCall) return;
  for (s32 i = 0; i < count; ++i) {
    // The mask is created even if nothing was touched, so each counter has an index to refer to
    // and an empty mask behind it.
    const s32 mask = createCoverageMask(drawCall);
    CFrameBuffer* frameBuffer = drawCall->getFrameBuffer();
    const s32 value = frameBuffer ? frameBuffer->encodeTouchedBits(static_cast<u8>(1u << i), mask) : 0;
    const s32 counter = registerCounter(names[i]);
    drawCall->setValue(counter, value);
    drawCall->setCoverageMaskIndex(counter, mask);
  }
}

// Sets the count of pixels that remain the draw call's own. If rank 3 passed 100 pixels and rank
// 5, opaque, then covered 40 of them, rank 3 resolves to 60, provided both were marked beforehand.
void CGPUAnalyzer::CDrawCall::resolveFilled() {
  const s32 filled = mAnalyzer->registerCounter("fb_sample_filled");
  s32 value = 0, mask = -1;
  if (getValue(ECC_IS_TRANSPARENT) != 0) {
    const s32 passed = mAnalyzer->registerCounter("fb_sample_passed");
    // A transparent draw owns no pixels, so its passed count stands in, and both counters share
    // one mask.
    value = getValue(passed);
    mask = getCoverageMaskIndex(passed);
  } else {
    mask = mAnalyzer->createCoverageMask(this);
    value = mFrameBuffer ? mFrameBuffer->encodeOwnerMask(mask, this) : 0;
  }
  setValue(filled, value);
  // A negative index means there is no mask to attach.
  if (mask >= 0) setCoverageMaskIndex(filled, mask);
}

}  // namespace orvane::debugger
