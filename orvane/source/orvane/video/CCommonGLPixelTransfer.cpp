// The OpenGL driver's scene bracket, 2D mode with its saved transforms, the
// image drawing of 2D mode, and the pixel transfers: read-back with format
// conversion and row flipping, and the fixed-function pixel drawing that
// leaves OpenGL's state as it found it.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "CCommonGLDriver.h"
#include "orvane/core/processBuffer.h"
#include "orvane/os.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CVertexStreams.h"
#include "tbx/core/assert.h"
#include "texturePixelConversion.h"
#include "texturePixelFormat.h"

namespace orvane::video {

namespace {

// Read-back formats: colour, depth, packed depth-stencil, stencil.
constexpr u32 READ_COLOR = EPF_R8G8B8A8;
constexpr u32 READ_DEPTH = EPF_DEPTH32F;
constexpr u32 READ_DEPTH_STENCIL = EPF_DEPTH24_STENCIL8;
constexpr u32 READ_STENCIL = EPF_STENCIL8;

// Reads up to this size go through a block on the stack.
constexpr u32 STACK_BLOCK = 64;

u32 bytesPerPixel(u32 format) { return pixel_format::getDesc(format).bitsPerPixel / 8; }

u32 readFormatFor(u32 format) {
  const u32 flags = pixel_format::getDesc(format).flags;
  const bool depth = flags & EPFF_DEPTH, stencil = flags & EPFF_STENCIL;
  if (depth && stencil) return READ_DEPTH_STENCIL;
  if (depth) return READ_DEPTH;
  if (stencil) return READ_STENCIL;
  return READ_COLOR;
}

}  // namespace

// ---- scene bracket ----

bool CCommonGLDriver::beginScene(s32 window) {
  TBX_ASSERT_MSG(getMode2D() != 1, "beginScene in 2D mode");
  return IVideoDriver::beginScene(window);
}

bool CCommonGLDriver::endScene() {
  TBX_ASSERT_MSG(getMode2D() != 1, "endScene in 2D mode");
  if (getFlags(EDF_IN_SCENE)) flush(1);
  return IVideoDriver::endScene();
}

u32 CCommonGLDriver::flush(u32 what) {
  u32 drawn = 0;
  if (what & 1) drawn = drawPendingBatch() ? 1 : 0;
  if (what & 2) {
    glFlush();
    assertGLContext();
  }
  return drawn;
}

// ---- 2D mode ----

void CCommonGLDriver::begin2D() {
  TBX_ASSERT_MSG(getMode2D() != 1, "begin2D in 2D mode");
  if (getFlags(EDF_IN_SCENE)) flush(1);
  assertGLContext();
  m2DSavedBatching = getOption(EVDO_BATCHING);
  if (!m2DSavedBatching) setOption(EVDO_BATCHING, true);
  for (u32 i = 0; i < ETS_COUNT; ++i) m2DSavedTransforms[i] = getTransform(i);
  core::matrix4 identity;
  identity.makeIdentity();
  setTransform(ETS_VIEW, identity);
  setTransform(ETS_WORLD, identity);
  setMode2D(1);
  build2DProjection();
}

void CCommonGLDriver::end2D() {
  assertGLContext();
  TBX_ASSERT_MSG(getMode2D() == 1, "end2D outside 2D mode");
  if (getFlags(EDF_IN_SCENE)) flush(1);
  if (!m2DSavedBatching) setOption(EVDO_BATCHING, false);
  setMode2D(2);
  setTransform(ETS_WORLD, m2DSavedTransforms[ETS_WORLD]);
  setTransform(ETS_VIEW, m2DSavedTransforms[ETS_VIEW]);
  setTransform(ETS_PROJECTION, m2DSavedTransforms[ETS_PROJECTION]);
}

void CCommonGLDriver::build2DProjection() {
  const IRenderTarget* target = getCurrentRenderTarget();
  const core::dimension2d<s32> size = target ? target->getSize() : core::dimension2d<s32>(1, 1);
  const f32 width = static_cast<f32>(std::max(size.Width, 1));
  const f32 height = static_cast<f32>(std::max(size.Height, 1));
  // Pixels (y down) to clip space, pixel centres 0.375 pixel in.
  core::matrix4 projection;
  projection.makeIdentity();
  projection[0] = 2.0f / width;
  projection[5] = -2.0f / height;
  projection[10] = 1.0f;
  projection[12] = -1.0f + 0.375f * 2.0f / width;
  projection[13] = 1.0f - 0.375f * 2.0f / height;
  setTransform(ETS_PROJECTION, projection);
  m2DProjection = projection;
  m2DSize[0] = width;
  m2DSize[1] = height;
}

bool CCommonGLDriver::get2DShownSpan(f32 (&span)[4]) const {
  if (getMode2D() != 1 || !(getTransform(ETS_PROJECTION) == m2DProjection)) return false;
  // Pixel coordinate p lands at p + 0.375 on the target, whose pixel c is
  // drawn when its centre c + 0.5 is covered: pixels 0 to size - 1 take
  // coordinates from 0.125 to size - 0.875, the view volume from -0.375 to
  // size - 0.375.
  span[0] = -0.125f;
  span[1] = -0.125f;
  span[2] = m2DSize[0] - 0.625f;
  span[3] = m2DSize[1] - 0.625f;
  return true;
}

void CCommonGLDriver::currentTextureRect(const core::rect<s32>& source, f32 (&textureRect)[4]) const {
  ITexturePtr texture;
  if (const CMaterialPtr& material = getCurrentMaterial()) {
    const s32 id = C2DDrawer::findTextureParameter(*material);
    if (id >= 0) material->getParameter(static_cast<u16>(id), 0, texture);
  }
  textureRect[0] = textureRect[1] = textureRect[2] = textureRect[3] = 0.0f;
  if (texture && texture->getWidth() > 0 && texture->getHeight() > 0) {
    const f32 width = static_cast<f32>(texture->getWidth()), height = static_cast<f32>(texture->getHeight());
    textureRect[0] = static_cast<f32>(source.UpperLeftCorner.X) / width;
    textureRect[1] = static_cast<f32>(source.UpperLeftCorner.Y) / height;
    textureRect[2] = static_cast<f32>(source.LowerRightCorner.X) / width;
    textureRect[3] = static_cast<f32>(source.LowerRightCorner.Y) / height;
  }
}

void CCommonGLDriver::draw2DImage(const core::rect<s32>& destination, const core::rect<s32>& source, u32 value,
                                  const core::rect<s32>* clip) {
  TBX_ASSERT_MSG(getMode2D() == 1, "draw2DImage outside 2D mode");
  core::rect<s32> area = destination;
  f32 textureRect[4];
  currentTextureRect(source, textureRect);
  // Without a texture the coordinates stay 0 and only the destination is cut.
  if (clip && !clipImageRect(area, textureRect, *clip, nullptr)) return;
  draw2DTexturedRectangle(area, textureRect, value);
}

void CCommonGLDriver::draw2DImageQuad(const core::rect<s32>& destination, const core::rect<s32>& source,
                                      const SColor (&colors)[4], const core::rect<s32>* clip) {
  TBX_ASSERT_MSG(getMode2D() == 1, "draw2DImageQuad outside 2D mode");
  core::rect<s32> area = destination;
  f32 textureRect[4];
  currentTextureRect(source, textureRect);
  // The clip moves the colours with the edges it cuts; clipImageRect keeps
  // them as left-top, left-bottom, right-bottom, right-top.
  SColor corners[4] = {colors[0], colors[3], colors[2], colors[1]};
  if (clip && !clipImageRect(area, textureRect, *clip, corners)) return;
  const u32 values[4] = {corners[0].color, corners[3].color, corners[2].color, corners[1].color};
  draw2DQuad(area, textureRect, values);
}

CMaterialPtr CCommonGLDriver::get2DMaterial(ITexture* texture, bool) { return setMaterialFor(texture, false); }

void CCommonGLDriver::draw2DTexture(ITexture* texture, const core::position2d<s32>& position,
                                    const core::rect<s32>& source, const core::rect<s32>* clip, SColor color,
                                    bool useAlpha) {
  if (texture) draw2DImageAt(texture, position, source, clip, color, useAlpha);
}

void CCommonGLDriver::draw2DTextures(ITexture* texture, const core::position2d<s32>* positions,
                                     const core::rect<s32>* sources, u32 count, const core::rect<s32>* clip,
                                     SColor color, bool useAlpha) {
  draw2DTextureRectangles(texture, positions, sources, count, clip, useAlpha,
                          [color](u32) { return color.color; });
}

void CCommonGLDriver::draw2DTexturesInColors(ITexture* texture, const core::position2d<s32>* positions,
                                             const core::rect<s32>* sources, const SColor* colors, u32 count,
                                             const core::rect<s32>* clip, bool useAlpha) {
  draw2DTextureRectangles(texture, positions, sources, count, clip, useAlpha,
                          [colors](u32 i) { return colors[i].color; });
}

template <class ColorOf>
void CCommonGLDriver::draw2DTextureRectangles(ITexture* texture, const core::position2d<s32>* positions,
                                              const core::rect<s32>* sources, u32 count,
                                              const core::rect<s32>* clip, bool useAlpha, ColorOf colorOf) {
  if (!texture || count == 0) return;
  const bool bracket = getMode2D() != 1;
  if (bracket) begin2D();
  if (!setMaterialFor(texture, useAlpha)) {
    if (bracket) end2D();
    return;
  }
  // Each rectangle is cut and mapped as draw2DImage does, then split along
  // the same diagonal as its strip: the pixels come out the same.
  const bool sized = texture->getWidth() > 0 && texture->getHeight() > 0;
  const f32 width = static_cast<f32>(texture->getWidth()), height = static_cast<f32>(texture->getHeight());
  // Rectangles are cut to the pixels the target shows, with their texture
  // coordinates: a draw with a corner outside the view volume takes the
  // rasteriser's clipping path, whose cost grows with the draw's size; the
  // pixels drawn stay the same.
  f32 shown[4];
  const bool cut = get2DShownSpan(shown);
  std::vector<S2DCorner> corners;
  corners.reserve(static_cast<size_t>(count) * 6);
  for (u32 i = 0; i < count; ++i) {
    const core::rect<s32>& source = sources[i];
    core::rect<s32> area(positions[i], source.getSize());
    f32 textureRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (sized) {
      textureRect[0] = static_cast<f32>(source.UpperLeftCorner.X) / width;
      textureRect[1] = static_cast<f32>(source.UpperLeftCorner.Y) / height;
      textureRect[2] = static_cast<f32>(source.LowerRightCorner.X) / width;
      textureRect[3] = static_cast<f32>(source.LowerRightCorner.Y) / height;
    }
    if (clip && !clipImageRect(area, textureRect, *clip, nullptr)) continue;
    if (area.getWidth() <= 0 || area.getHeight() <= 0) continue;
    f32 left = static_cast<f32>(area.UpperLeftCorner.X), top = static_cast<f32>(area.UpperLeftCorner.Y);
    f32 right = static_cast<f32>(area.LowerRightCorner.X);
    f32 bottom = static_cast<f32>(area.LowerRightCorner.Y);
    if (cut && (left < shown[0] || top < shown[1] || right > shown[2] || bottom > shown[3])) {
      if (right <= shown[0] || bottom <= shown[1] || left >= shown[2] || top >= shown[3]) continue;
      // Each texture coordinate moves with its edge, in proportion.
      const auto at = [](f32 from, f32 to, f32 t) { return from + (to - from) * t; };
      const f32 width2D = right - left, height2D = bottom - top;
      const f32 u0 = textureRect[0], v0 = textureRect[1], u1 = textureRect[2], v1 = textureRect[3];
      const f32 newLeft = std::max(left, shown[0]), newRight = std::min(right, shown[2]);
      const f32 newTop = std::max(top, shown[1]), newBottom = std::min(bottom, shown[3]);
      textureRect[0] = at(u0, u1, (newLeft - left) / width2D);
      textureRect[2] = at(u0, u1, (newRight - left) / width2D);
      textureRect[1] = at(v0, v1, (newTop - top) / height2D);
      textureRect[3] = at(v0, v1, (newBottom - top) / height2D);
      left = newLeft, right = newRight, top = newTop, bottom = newBottom;
    }
    const u32 color = colorOf(i);
    const S2DCorner leftBottom{{left, bottom, 0.0f}, {textureRect[0], textureRect[3]}, color};
    const S2DCorner rightBottom{{right, bottom, 0.0f}, {textureRect[2], textureRect[3]}, color};
    const S2DCorner leftTop{{left, top, 0.0f}, {textureRect[0], textureRect[1]}, color};
    const S2DCorner rightTop{{right, top, 0.0f}, {textureRect[2], textureRect[1]}, color};
    corners.insert(corners.end(), {leftBottom, rightBottom, leftTop, leftTop, rightBottom, rightTop});
  }
  if (!corners.empty()) draw2DCorners(corners.data(), static_cast<u32>(corners.size()), EPT_TRIANGLES);
  if (bracket) end2D();
}

void CCommonGLDriver::draw2DTexturedRectangle(const core::rect<s32>& destination, const f32 (&textureRect)[4],
                                              u32 value) {
  const u32 colors[4] = {value, value, value, value};
  draw2DQuad(destination, textureRect, colors);
}

void CCommonGLDriver::draw2DQuad(const core::rect<s32>& destination, const f32 (&textureRect)[4],
                                 const u32 (&colors)[4]) {
  TBX_ASSERT_MSG(getMode2D() == 1, "draw2DTexturedRectangle outside 2D mode");
  if (destination.getWidth() <= 0 || destination.getHeight() <= 0) return;
  // A strip of four corners in pixels (the 2D projection maps them), each with
  // its texture coordinates and colour; left-bottom, right-bottom, left-top,
  // right-top winds it counter-clockwise on the screen.
  const f32 left = static_cast<f32>(destination.UpperLeftCorner.X);
  const f32 top = static_cast<f32>(destination.UpperLeftCorner.Y);
  const f32 right = static_cast<f32>(destination.LowerRightCorner.X);
  const f32 bottom = static_cast<f32>(destination.LowerRightCorner.Y);
  const S2DCorner strip[4] = {{{left, bottom, 0.0f}, {textureRect[0], textureRect[3]}, colors[3]},
                              {{right, bottom, 0.0f}, {textureRect[2], textureRect[3]}, colors[2]},
                              {{left, top, 0.0f}, {textureRect[0], textureRect[1]}, colors[0]},
                              {{right, top, 0.0f}, {textureRect[2], textureRect[1]}, colors[1]}};
  draw2DCorners(strip, 4, EPT_TRIANGLE_STRIP);
}

void CCommonGLDriver::draw2DCorners(const S2DCorner* corners, u32 count, E_PRIMITIVE_TYPE type) {
  TBX_ASSERT_MSG(getMode2D() == 1, "2D corners drawn outside 2D mode");
  if (count == 0 || !getCurrentMaterial()) return;
  static_assert(sizeof(S2DCorner) == 24);
  const u64 wanted = static_cast<u64>(count) * sizeof(S2DCorner);
  if (wanted > 0xFFFFFFFFu) return;
  const u32 bytes = static_cast<u32>(wanted);
  // One vertex buffer serves every 2D draw: it grows to the largest draw and
  // takes each draw's corners in place. A batched draw copies them out when
  // it is appended, an unbatched one draws them at once.
  if (!m2DVertexBuffer) {
    SBufferDescription description;
    description.Kind = EBK_VERTEX_DATA;
    description.Usage = EBU_NONE;
    description.Size = bytes;
    description.ClientData = new u8[bytes];
    description.TakeOwnership = 1;
    IBufferPtr buffer;
    if (!createBuffer(buffer, description) || !buffer) return;
    const CVertexStreamsPtr streams =
        CVertexStreams::createFromMask((1u << EVA_TEXCOORD0) | (1u << EVA_COLOR0));
    if (!streams) return;
    const auto stream = [&](u32 offset, u16 valueType, u8 components) {
      SVertexStream s;
      s.Buffer = buffer;
      s.Offset = offset;
      s.ValueType = valueType;
      s.ArraySize = components;
      s.Stride = sizeof(S2DCorner);
      return s;
    };
    streams->setStream(0, stream(offsetof(S2DCorner, Position), EVAVT_FLOAT, 3));
    streams->setStream(streams->getStreamIndex(EVA_TEXCOORD0),
                       stream(offsetof(S2DCorner, TexCoord), EVAVT_FLOAT, 2));
    streams->setStream(streams->getStreamIndex(EVA_COLOR0),
                       stream(offsetof(S2DCorner, Color), EVAVT_UBYTE, 4));
    m2DVertexBuffer = buffer;
    m2DVertexStreams = streams;
  } else if (bytes > m2DVertexBuffer->getSize()) {
    m2DVertexBuffer->reset(bytes, new u8[bytes], true);
  }
  if (m2DVertexBuffer->getData() == nullptr) return;
  std::memcpy(m2DVertexBuffer->getData(), corners, bytes);
  m2DVertexBuffer->setDirty(0);
  m2DVertexStreams->setVertexCount(count);
  drawPrimitives(m2DVertexStreams.get(), CPrimitiveStream(0, count, type));
}

void CCommonGLDriver::draw2DRectangle(const core::rect<s32>& position, const core::rect<s32>& clip, SColor leftUp,
                                      SColor rightUp, SColor leftDown, SColor rightDown) {
  core::rect<s32> area = position;
  area.clipAgainst(clip);
  if (area.getWidth() <= 0 || area.getHeight() <= 0 || position.getWidth() <= 0 || position.getHeight() <= 0) return;
  // The corners of the clipped rectangle take the colours the whole
  // rectangle's shading gives them there.
  const auto shade = [&](s32 x, s32 y) {
    const f32 u = static_cast<f32>(x - position.UpperLeftCorner.X) / static_cast<f32>(position.getWidth());
    const f32 v = static_cast<f32>(y - position.UpperLeftCorner.Y) / static_cast<f32>(position.getHeight());
    const SColor* corners[4] = {&leftUp, &rightUp, &leftDown, &rightDown};
    const f32 weights[4] = {(1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v};
    u8 bytes[4];
    for (u32 channel = 0; channel < 4; ++channel) {
      f32 value = 0.0f;
      for (u32 c = 0; c < 4; ++c)
        value += weights[c] * static_cast<f32>(reinterpret_cast<const u8*>(corners[c])[channel]);
      bytes[channel] = static_cast<u8>(std::clamp(value + 0.5f, 0.0f, 255.0f));
    }
    u32 color;
    std::memcpy(&color, bytes, sizeof(color));
    return color;
  };
  const s32 left = area.UpperLeftCorner.X, top = area.UpperLeftCorner.Y;
  const s32 right = area.LowerRightCorner.X, bottom = area.LowerRightCorner.Y;
  get2DDrawer()->draw2DRectangle(area, SColor(shade(left, top)), SColor(shade(right, top)),
                                 SColor(shade(left, bottom)), SColor(shade(right, bottom)), nullptr);
}

// ---- pixel transfer ----

bool CCommonGLDriver::readPixels(const core::rect<s32>& requested, u8 pixelFormat, s32 pitch, u32 flipMode,
                                 u32 rotation, void* destination) {
  TBX_ASSERT_MSG(rotation >= 1 && rotation <= 4, "rotation code %u", rotation);
  if (rotation < 1 || rotation > 4 || !destination) return false;
  if (pixelFormat >= EPF_UNKNOWN || pixel_format::isCompressed(pixelFormat) || bytesPerPixel(pixelFormat) == 0) {
    os::logf(ELL_ERROR, "readPixels: cannot read into %s", pixel_format::getName(pixelFormat));
    return false;
  }
  // The pending target and its clears first.
  if (!getFlags(EDF_APPLY_TARGET)) {
    setFlags(EDF_APPLY_TARGET, true);
    applyRenderTarget();
    setFlags(EDF_APPLY_TARGET, false);
  }
  const IRenderTarget* target = getCurrentRenderTarget();
  if (!target) return false;
  const bool window = target == getWindowTarget();

  const core::rect<s32> area = target->clampToSize(requested);
  if (area != requested)
    os::logf(ELL_WARNING, "readPixels: area (%d, %d, %d, %d) clamped to the render target's %d x %d",
             requested.UpperLeftCorner.X, requested.UpperLeftCorner.Y, requested.LowerRightCorner.X,
             requested.LowerRightCorner.Y, target->getSize().Width, target->getSize().Height);
  const s32 width = area.getWidth(), height = area.getHeight();
  TBX_ASSERT_MSG(width > 0 && height > 0, "readPixels of an empty rectangle");
  if (width <= 0 || height <= 0) return false;

  const u32 readFormat = readFormatFor(pixelFormat);
  const SGLFormatRecord& record = getFormatRecord(readFormat);
  if (!record.UploadFormat || !record.UploadType) {
    os::logf(ELL_ERROR, "readPixels: %s cannot be read on this context", pixel_format::getName(readFormat));
    return false;
  }
  // The destination must hold the rows it is asked to take.
  const u32 turned = (rotation - 1) & 1;
  const u32 destinationWidth = static_cast<u32>(turned ? height : width);
  const u32 rowBytes = pixel_format::computePitch(pixelFormat, destinationWidth);
  if (pitch != 0 && static_cast<u32>(pitch < 0 ? -pitch : pitch) < rowBytes) {
    os::logf(ELL_ERROR, "readPixels: pitch %d is below the %u bytes of a row", pitch, rowBytes);
    return false;
  }

  const bool flip = height >= 2 && (flipMode == 1 || (flipMode == 0 && window));
  s32 y = area.UpperLeftCorner.Y;
  if (flip) {
    s32 base = target->getSize().Height;
    if (window) {
      const core::dimension2d<s32>& margins = target->getSurfaceMargins();
      base = (target->getOrientation() & 1) ? target->getSize().Width + margins.Width
                                            : target->getSize().Height + margins.Height;
    }
    y = base - area.UpperLeftCorner.Y - height;
  }

  const u32 readBytesPerPixel = bytesPerPixel(readFormat);
  const s32 readPitch = width * static_cast<s32>(readBytesPerPixel);
  const bool direct = pixelFormat == readFormat && (pitch == 0 || pitch == readPitch) && rotation == 1;
  const u32 blockSize = static_cast<u32>(readPitch) * static_cast<u32>(height);
  u8 stackBlock[STACK_BLOCK];
  std::unique_ptr<u8[]> heapBlock;
  void* processBlock = nullptr;
  void* block = destination;
  if (!direct) {
    if (blockSize <= STACK_BLOCK) {
      block = stackBlock;
    } else if (blockSize <= core::getProcessBufferFreeSize() && (processBlock = core::allocProcessBuffer(blockSize))) {
      block = processBlock;
    } else {
      heapBlock.reset(new u8[blockSize]);
      block = heapBlock.get();
    }
  }

  // Client memory is written only while no pack buffer is bound.
  const u32 packBuffer = getBoundBuffer(2);
  if (packBuffer) mFunctions.bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glReadPixels(area.UpperLeftCorner.X, y, width, height, record.UploadFormat, record.UploadType, block);
  assertGLContext();
  if (packBuffer) mFunctions.bindBuffer(GL_PIXEL_PACK_BUFFER, packBuffer);
  bool result = !reportGLErrors();
  if (result && !(direct && !flip)) {
    result = pixel_format::convert(readFormat, block, readPitch, pixelFormat, destination, pitch, static_cast<u32>(width),
                     static_cast<u32>(height), flip, rotation - 1);
  }
  core::releaseProcessBuffer(processBlock);
  return result;
}

bool CCommonGLDriver::drawPixels(const core::rect<s32>& area, u8 pixelFormat, s32 pitch, u32 flipMode,
                                 const void* pixels) {
  const IRenderTarget* target = getCurrentRenderTarget();
  TBX_ASSERT_MSG(target, "drawPixels without a render target");
  const bool window = target && target == getWindowTarget();
  TBX_ASSERT_MSG(!(window && (target->getOrientation() & 1)), "drawPixels into a turned window");
  const s32 width = area.getWidth(), height = area.getHeight();
  TBX_ASSERT_MSG(width > 0 && height > 0, "drawPixels of an empty rectangle");
  if (!target || !pixels || width <= 0 || height <= 0) return false;
  if (pixelFormat != EPF_R8G8B8A8 && pixelFormat != EPF_STENCIL8) return false;
  const s32 rowBytes = width * static_cast<s32>(bytesPerPixel(pixelFormat));
  if (height != 1 && pitch != 0 && pitch != rowBytes) return false;
  const SGLFormatRecord& record = getFormatRecord(pixelFormat);
  if (!record.UploadFormat || !record.UploadType) return false;

  const bool flip = flipMode == 1 || (flipMode == 0 && window);
  std::unique_ptr<u8[]> flipped;
  if (flip && height > 1) {
    flipped.reset(new u8[static_cast<size_t>(rowBytes) * static_cast<size_t>(height)]);
    const u8* source = static_cast<const u8*>(pixels);
    for (s32 row = 0; row < height; ++row)
      std::memcpy(flipped.get() + static_cast<size_t>(row) * rowBytes,
                  source + static_cast<size_t>(height - 1 - row) * rowBytes, static_cast<size_t>(rowBytes));
    pixels = flipped.get();
  }

  static constexpr GLenum SWITCHED[] = {GL_ALPHA_TEST, GL_BLEND, GL_DEPTH_TEST, GL_LIGHTING, GL_SCISSOR_TEST,
                                        GL_STENCIL_TEST};
  GLboolean enabled[6];
  for (u32 i = 0; i < 6; ++i) {
    glGetBooleanv(SWITCHED[i], &enabled[i]);
    assertGLContext();
  }
  GLboolean colorMask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
  assertGLContext();
  GLboolean depthMask = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  assertGLContext();
  GLint stencilMask = 0;
  glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
  assertGLContext();

  for (GLenum capability : SWITCHED) glDisable(capability);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_FALSE);
  glStencilMask(~0u);
  assertGLContext();
  // The rows lie packed: a stencil row of an odd width must not be read as
  // if padded to four bytes (past the end of the pixels).
  setUnpackAlignmentForPitch(static_cast<u32>(rowBytes));
  glDrawPixels(width, height, record.UploadFormat, record.UploadType, pixels);
  assertGLContext();

  for (u32 i = 0; i < 6; ++i) {
    if (enabled[i])
      glEnable(SWITCHED[i]);
    else
      glDisable(SWITCHED[i]);
  }
  glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
  glDepthMask(depthMask);
  glStencilMask(static_cast<GLuint>(stencilMask));
  assertGLContext();
  return true;
}

}  // namespace orvane::video
