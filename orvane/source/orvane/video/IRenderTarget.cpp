// Render targets: clamped viewport and scissor settings, and the attachment
// rules of frame-buffer targets (one size, one colour format, depth and
// stencil slots that agree on packed formats).
#include "orvane/video/IRenderTarget.h"

#include <algorithm>

#include "orvane/os.h"
#include "orvane/video/ITexture.h"
#include "orvane/video/IVideoDriver.h"
#include "texturePixelFormat.h"

namespace orvane::video {

namespace {

// A format with both flags is a packed depth-stencil format
// ("DEPTH24_STENCIL8"); colour formats have neither.
constexpr u32 FORMAT_DEPTH = EPFF_DEPTH;
constexpr u32 FORMAT_STENCIL = EPFF_STENCIL;
constexpr u32 FORMAT_PACKED_DEPTH_STENCIL = FORMAT_DEPTH | FORMAT_STENCIL;

// Keeps just the depth and stencil bits, so 0 marks a format that can serve as colour.
u32 formatFlags(u32 format) { return pixel_format::getDesc(format).flags & FORMAT_PACKED_DEPTH_STENCIL; }

const char* formatName(u32 format) { return pixel_format::getName(format); }

bool isPacked(u32 format) {
  // Compares with the whole mask; a plain non-zero test would also accept depth-only and
  // stencil-only formats.
  return (formatFlags(format) & FORMAT_PACKED_DEPTH_STENCIL) == FORMAT_PACKED_DEPTH_STENCIL;
}

}  // namespace

const char* getMultisamplingModeName(u32 mode) {
  static const char* const NAMES[] = {"None", "2X", "4X", "4XR", "8X", "16X", "Inherited"};
  return mode < 7 ? NAMES[mode] : "unknown";
}

// Modes without a count of their own, "None" and "Inherited" among them, give 0. "4X" and "4XR"
// both give 4.
u32 getMultisamplingSamples(u32 mode) {
  static const u32 SAMPLES[] = {0, 2, 4, 4, 8, 16};
  return mode < 6 ? SAMPLES[mode] : 0;
}

// Turns a raw number into a mode; negative values and those above EMM_16X become EMM_UNKNOWN
// instead of an invalid enum value.
E_MULTISAMPLING_MODE toMultisamplingMode(s32 value) {
  return value >= 0 && value <= EMM_16X ? static_cast<E_MULTISAMPLING_MODE>(value) : EMM_UNKNOWN;
}

const char* getAttachmentTypeName(u32 type) {
  static const char* const NAMES[] = {"Depth", "Stencil", "Color", "Depth+Stencil"};
  return type < 4 ? NAMES[type] : "unknown";
}

const char* getCubeFaceName(u32 face) { return face < 6 ? CubeMapFaceNames[face] : "unknown"; }

// ---- IRenderTarget ----

IRenderTarget::IRenderTarget(IVideoDriver* driver, const core::dimension2d<s32>& size,
                             E_MULTISAMPLING_MODE mode)
    : mDriver(driver),
      mSize(size),
      mViewport(0, 0, size.Width, size.Height),
      mScissor(0, 0, size.Width, size.Height),
      mMultisamplingMode(mode) {}

// Cuts the far corner to the size, raises the near corner to 0, then pulls the near corner back to
// the far one so that width and height do not turn negative. In a 100x50 target (-10,20,150,80)
// becomes (0,20,100,50), and (120,10,150,40), which lies outside, becomes the zero-width
// (100,10,100,40).
core::rect<s32> IRenderTarget::clampToSize(const core::rect<s32>& r) const {
  core::rect<s32> out = r;
  out.LowerRightCorner.X = std::min(out.LowerRightCorner.X, mSize.Width);
  out.LowerRightCorner.Y = std::min(out.LowerRightCorner.Y, mSize.Height);
  out.UpperLeftCorner.X = std::max(out.UpperLeftCorner.X, 0);
  out.UpperLeftCorner.Y = std::max(out.UpperLeftCorner.Y, 0);
  out.UpperLeftCorner.Y = std::min(out.UpperLeftCorner.Y, out.LowerRightCorner.Y);
  out.UpperLeftCorner.X = std::min(out.UpperLeftCorner.X, out.LowerRightCorner.X);
  return out;
}

// False without a driver, so code that has seen true may use mDriver unchecked.
bool IRenderTarget::isCurrent() const { return mDriver && mDriver->getCurrentRenderTarget() == this; }

void IRenderTarget::setViewport(const core::rect<s32>& viewport) {
  const core::rect<s32> clamped = clampToSize(viewport);
  const bool current = isCurrent();
  // Within a scene the pending work is flushed before the viewport changes, so that it is still
  // drawn with the old one.
  if (current && mDriver->getFlags(EDF_IN_SCENE)) mDriver->flush(1);
  mViewport = clamped;
  // A target that is not current only stores the value; the driver is left alone.
  if (current) mDriver->setViewportImpl(mViewport);
}

void IRenderTarget::setScissor(const core::rect<s32>& scissor) {
  const core::rect<s32> clamped = clampToSize(scissor);
  // With the test off or another target current there is nothing to tell the driver. The rectangle
  // is stored below in either case, and setScissorTest passes it on when the test is switched on.
  if (mScissorTest && isCurrent()) {
    if (mDriver->getFlags(EDF_IN_SCENE)) mDriver->flush(1);
    // Being current is not enough: the driver's scissor is touched only while this target is also
    // the bound one.
    if (mDriver->getBoundTarget().get() == this) mDriver->setScissor(true, clamped);
  }
  mScissor = clamped;
}

void IRenderTarget::setScissorTest(bool enable) {
  // Setting the state it already has causes no flush and no driver call.
  if (enable != mScissorTest && isCurrent()) {
    if (mDriver->getFlags(EDF_IN_SCENE)) mDriver->flush(1);
    if (mDriver->getBoundTarget().get() == this) mDriver->setScissor(enable, mScissor);
  }
  mScissorTest = enable;
}

// ---- SAttachment ----

u8 SAttachment::getPixelFormat() const {
  // Kind decides which pointer counts. An empty slot gives NO_PIXEL_FORMAT, which addAttachment
  // reads as no colour format chosen yet.
  if (Kind == EK_TEXTURE && Texture) return static_cast<u8>(Texture->getPixelFormat());
  if (Kind == EK_RENDER_BUFFER && RenderBuffer) return RenderBuffer->getPixelFormat();
  return IFramebufferRenderTarget::NO_PIXEL_FORMAT;
}

// Used for identity only: depth and stencil slots with the same object are one packed attachment.
const void* SAttachment::getObject() const {
  if (Kind == EK_TEXTURE) return Texture.get();
  if (Kind == EK_RENDER_BUFFER) return RenderBuffer.get();
  return nullptr;
}

// Drops both references and returns the slot to the empty state, whichever kind it held.
void SAttachment::release() {
  Texture = nullptr;
  RenderBuffer = nullptr;
  Kind = EK_EMPTY;
  Face = 0;
  Level = 0;
  Discardable = 0;
}

// ---- IFramebufferRenderTarget ----

IFramebufferRenderTarget::IFramebufferRenderTarget(IVideoDriver* driver, E_MULTISAMPLING_MODE mode)
    : IRenderTarget(driver, core::dimension2d<s32>(-1, -1), mode) {}

IFramebufferRenderTarget::~IFramebufferRenderTarget() {
  for (SAttachment& slot : mSlots) slot.release();
}

// Checks a new attachment against the target's rules and returns its slot, emptied, for the caller
// to fill with kind and object. Null means refused, and then nothing in the target has changed.
// APPEND as colorIndex means add; another value means replace.
SAttachment* IFramebufferRenderTarget::addAttachment(E_ATTACHMENT_TYPE type, u8 pixelFormat,
                                                     const core::dimension2d<s32>& size, const void* object,
                                                     u8 colorIndex) {
  // The constructor's size of -1 by -1 stands for no size yet; the first accepted attachment sets
  // it and later ones must match.
  const bool sizeUnset = mSize.Width == -1 && mSize.Height == -1;
  if (!sizeUnset && size != mSize) {
    os::logf(
        ELL_ERROR,
        "Textures or render buffers attached to the same render target must have the same size (current size "
        "is %dx%d, trying to add one with size %dx%d)",
        mSize.Width, mSize.Height, size.Width, size.Height);
    return nullptr;
  }

  const u32 flags = formatFlags(pixelFormat);
  SAttachment* slot = nullptr;
  // Kept in a local until the attachment is accepted, so a refusal cannot leave the count too
  // high.
  u8 newColorCount = mColorAttachmentCount;
  switch (type) {
    case EAT_COLOR: {
      if (flags & FORMAT_PACKED_DEPTH_STENCIL) {
        os::logf(ELL_ERROR, "invalid pixel format (%s) for EAT_COLOR attachment", formatName(pixelFormat));
        return nullptr;
      }
      // The first colour slot speaks for the others, since each had to match it when added. This
      // also holds when that slot itself is replaced: the new format must equal the old.
      const u8 currentFormat = mSlots[SLOT_COLOR0].getPixelFormat();
      if (currentFormat != NO_PIXEL_FORMAT && currentFormat != pixelFormat) {
        os::logf(
            ELL_ERROR,
            "Textures or render buffers attached to the same render target must have the same color format "
            "(current format is %s, trying to add one with format %s",
            formatName(currentFormat), formatName(pixelFormat));
        return nullptr;
      }
      u8 index = colorIndex;
      if (index == APPEND) {
        // The limit is the smaller of the driver's count and the slot array's room; without a
        // driver it is 1. With a limit of 2, a third append is refused.
        const u8 maximum =
            std::min<u8>(mDriver ? mDriver->getMaxColorAttachmentCount() : 1, MAX_COLOR_ATTACHMENTS);
        if (mColorAttachmentCount >= maximum) {
          os::log("Color attachment overflow", ELL_ERROR);
          return nullptr;
        }
        index = mColorAttachmentCount;
        newColorCount = static_cast<u8>(mColorAttachmentCount + 1);
      } else if (index >= mColorAttachmentCount) {
        // An explicit index can only replace an existing colour attachment, which keeps the used
        // colour slots free of gaps.
        os::log("color attachment index out of bounds", ELL_ERROR);
        return nullptr;
      }
      slot = &mSlots[SLOT_COLOR0 + index];
      break;
    }
    case EAT_DEPTH:
    case EAT_STENCIL: {
      const bool depth = type == EAT_DEPTH;
      // A packed format has both bits and so passes for either type; a colour format passes for
      // neither.
      if (!(flags & (depth ? FORMAT_DEPTH : FORMAT_STENCIL))) {
        os::logf(ELL_ERROR,
                 depth ? "invalid pixel format (%s) for EAT_DEPTH attachment"
                       : "invalid pixel format (%s) for EAT_STENCIL attachment",
                 formatName(pixelFormat));
        return nullptr;
      }
      slot = &mSlots[depth ? SLOT_DEPTH : SLOT_STENCIL];
      // For depth and stencil, colorIndex serves only to tell adding from replacing: with APPEND
      // an occupied slot is refused.
      if (!slot->isEmpty() && colorIndex == APPEND) {
        os::logf(ELL_ERROR, "%s attachement already added", getAttachmentTypeName(type));
        return nullptr;
      }
      const SAttachment& other = mSlots[depth ? SLOT_STENCIL : SLOT_DEPTH];
      if (isPacked(pixelFormat)) {
        // A packed image holds both parts, so the other slot must be empty or already hold this
        // same object.
        if (!other.isEmpty() && other.getObject() != object) {
          os::logf(ELL_ERROR, "invalid packed depth stencil attachment (does not match added %s attachment)",
                   getAttachmentTypeName(depth ? EAT_STENCIL : EAT_DEPTH));
          return nullptr;
        }
      } else if (!slot->isEmpty() && isPacked(slot->getPixelFormat())) {
        os::logf(ELL_ERROR, "invalid %s attachment (does not match added packed depth stencil attachment)",
                 getAttachmentTypeName(type));
        return nullptr;
      }
      break;
    }
    case EAT_DEPTH_STENCIL: {
      // Adding needs both slots empty, as the new attachment may take over both.
      if (colorIndex == APPEND && (!mSlots[SLOT_DEPTH].isEmpty() || !mSlots[SLOT_STENCIL].isEmpty())) {
        os::log("depth or stencil attachment already added", ELL_ERROR);
        return nullptr;
      }
      // Formats with a depth part, packed ones included, go to the depth slot, and the stencil
      // slot is cleared. For a packed format the caller copies the filled depth slot to the
      // stencil slot afterwards.
      if (flags & FORMAT_DEPTH) {
        mSlots[SLOT_STENCIL].release();
        slot = &mSlots[SLOT_DEPTH];
      } else if (flags & FORMAT_STENCIL) {
        mSlots[SLOT_DEPTH].release();
        slot = &mSlots[SLOT_STENCIL];
      } else {
        os::logf(ELL_ERROR, "wrong pixel format (%s) for attachment to EAT_DEPTH_STENCIL",
                 formatName(pixelFormat));
        return nullptr;
      }
      break;
    }
    default:
      return nullptr;
  }

  // Only an accepted attachment changes the target.
  if (sizeUnset) {
    // The first attachment also resets viewport and scissor to the full area, as the ones from the
    // constructor were built from the unset size.
    mSize = size;
    mViewport = core::rect<s32>(0, 0, size.Width, size.Height);
    mScissor = mViewport;
  }
  mColorAttachmentCount = newColorCount;
  slot->release();
  mRebind = true;
  return slot;
}

// Checks what the driver and the texture allow, lets addAttachment check the target's rules, then
// fills the slot. A null or 3D texture is refused without a message.
bool IFramebufferRenderTarget::setTexture(E_ATTACHMENT_TYPE type, const ITexturePtr& texture, u8 face,
                                          u8 level, u8 colorIndex) {
  if (!texture || texture->getType() == ETT_3D) return false;

  const bool framebufferObjects = mDriver && mDriver->queryFeature(EVDF_FRAMEBUFFER_OBJECT);
  if (!framebufferObjects) {
    if (type != EAT_COLOR) {
      os::logf(ELL_ERROR,
               "rendering to attachment type %s not supported because driver does not support framebuffer "
               "objects%s",
               getAttachmentTypeName(type), "");
      return false;
    }
    // Without framebuffer objects there is room for one colour attachment. Once it exists, only
    // index 0, its replacement, gets through; APPEND is refused.
    if (mColorAttachmentCount > 0 && (colorIndex == APPEND || colorIndex > 0)) {
      os::logf(ELL_ERROR,
               "rendering to attachment type %s not supported because driver does not support framebuffer "
               "objects%s",
               getAttachmentTypeName(type), " and only one color attachment is su");
      return false;
    }
  }
  // Level 0 needs no driver feature, so it passes even where mipmap rendering is missing.
  if (level > 0 && !(mDriver && mDriver->queryFeature(EVDF_RENDER_TO_MIPMAP_LEVEL))) {
    os::logf(
        ELL_ERROR,
        "rendering to texture mipmap level %u not supported because driver does not support rendering to "
        "texture mipmap levels",
        static_cast<u32>(level));
    return false;
  }
  if (face != 0 && texture->getType() != ETT_CUBE_MAP) {
    os::logf(ELL_ERROR, "can not render to texture face %s on non cube map texture", getCubeFaceName(face));
    return false;
  }

  const u8 format = static_cast<u8>(texture->getPixelFormat());
  SAttachment* slot =
      addAttachment(type, format, core::dimension2d<s32>(texture->getWidth(), texture->getHeight()),
                    texture.get(), colorIndex);
  if (!slot) return false;
  // Filled only now, because addAttachment has just emptied the slot.
  slot->Kind = SAttachment::EK_TEXTURE;
  slot->Face = face;
  slot->Level = level;
  slot->Discardable = 0;
  slot->Texture = texture;
  // The copy has to follow the filling. It makes both slots hold the same object, by which
  // hasAttachment and getAttachment recognise one shared attachment.
  if (type == EAT_DEPTH_STENCIL && isPacked(format)) mSlots[SLOT_STENCIL] = mSlots[SLOT_DEPTH];
  return true;
}

bool IFramebufferRenderTarget::setRenderBuffer(E_ATTACHMENT_TYPE type, const IRenderBufferPtr& buffer,
                                               u8 colorIndex, bool discardable) {
  if (!buffer) return false;
  if (!(mDriver && mDriver->queryFeature(EVDF_FRAMEBUFFER_OBJECT))) {
    os::log("can not set render buffer, video driver does not support frame buffer objects", ELL_ERROR);
    return false;
  }
  // The mode's count is capped by the driver: 8X on a driver with at most 4 samples counts as 4.
  const u32 samples = std::min(mDriver->getMaxSampleCount(), getMultisamplingSamples(mMultisamplingMode));
  // Only a multisampled depth or stencil buffer whose content must be kept needs this feature;
  // colour, discardable and single-sample buffers pass.
  if (samples > 1 && type != EAT_COLOR && !discardable &&
      !mDriver->queryFeature(EVDF_RENDER_TARGET_MULTISAMPLED_DEPTH_STENCIL)) {
    os::logf(ELL_ERROR,
             "can not assign non-discardable render buffer for %s because video driver does not support "
             "multisampling depth/stencil as output",
             getAttachmentTypeName(type));
    return false;
  }
  if (type == EAT_COLOR) {
    // The slot about to be replaced is left out of the comparison. When appending, this is the
    // current count, which the loop never reaches, so every existing attachment is compared.
    const u8 replaced = colorIndex == APPEND ? mColorAttachmentCount : colorIndex;
    for (u8 i = 0; i < mColorAttachmentCount; ++i) {
      const SAttachment& other = mSlots[SLOT_COLOR0 + i];
      // Colour attachments must agree on being discardable. Textures are stored with 0, so a
      // discardable buffer cannot join a colour texture.
      if (i != replaced && !other.isEmpty() && (other.Discardable != 0) != discardable) {
        os::log("render target color attachments discard setting mismatch", ELL_ERROR);
        return false;
      }
    }
  }

  const u8 format = buffer->getPixelFormat();
  SAttachment* slot = addAttachment(type, format, buffer->getSize(), buffer.get(), colorIndex);
  if (!slot) return false;
  slot->Kind = SAttachment::EK_RENDER_BUFFER;
  slot->Face = 0;
  slot->Level = 0;
  slot->Discardable = discardable ? 1 : 0;
  slot->RenderBuffer = buffer;
  if (type == EAT_DEPTH_STENCIL && isPacked(format)) mSlots[SLOT_STENCIL] = mSlots[SLOT_DEPTH];
  return true;
}

// Gives a count, not just yes or no: colour can exceed 1, and depth with stencil gives 2 when they
// are separate objects.
u32 IFramebufferRenderTarget::hasAttachment(E_ATTACHMENT_TYPE type) const {
  switch (type) {
    case EAT_DEPTH:
      return mSlots[SLOT_DEPTH].isEmpty() ? 0 : 1;
    case EAT_STENCIL:
      return mSlots[SLOT_STENCIL].isEmpty() ? 0 : 1;
    case EAT_COLOR:
      return mColorAttachmentCount;
    case EAT_DEPTH_STENCIL: {
      const SAttachment& depth = mSlots[SLOT_DEPTH];
      const SAttachment& stencil = mSlots[SLOT_STENCIL];
      if (depth.isEmpty() && stencil.isEmpty()) return 0;
      // One filled slot, or two slots sharing a packed object, count as one attachment.
      if (depth.isEmpty() || stencil.isEmpty() || depth.getObject() == stencil.getObject()) return 1;
      return 2;
    }
  }
  return 0;
}

// Colour gives null beyond the used count, whereas depth and stencil at index 0 give their slot
// even when it is empty, so a non-null result does not prove that something is attached.
const SAttachment* IFramebufferRenderTarget::getAttachment(E_ATTACHMENT_TYPE type, u32 index) const {
  switch (type) {
    case EAT_COLOR:
      return index < mColorAttachmentCount ? &mSlots[SLOT_COLOR0 + index] : nullptr;
    case EAT_DEPTH:
    case EAT_STENCIL:
      return index == 0 ? &mSlots[type == EAT_DEPTH ? SLOT_DEPTH : SLOT_STENCIL] : nullptr;
    case EAT_DEPTH_STENCIL: {
      const SAttachment& depth = mSlots[SLOT_DEPTH];
      const SAttachment& stencil = mSlots[SLOT_STENCIL];
      // One slot can stand for both parts if it is the only one filled or if both share an object.
      // With two different objects no single answer exists and the result is null.
      if (!depth.isEmpty() && (stencil.isEmpty() || stencil.getObject() == depth.getObject())) return &depth;
      if (depth.isEmpty() && !stencil.isEmpty()) return &stencil;
      return nullptr;
    }
  }
  return nullptr;
}

u8 IFramebufferRenderTarget::getAttachmentKind(E_ATTACHMENT_TYPE type, u32 index) const {
  const SAttachment* slot = getAttachment(type, index);
  // Covers both a missing slot and an empty one, so callers need not tell them apart.
  return slot && slot->getObject() ? slot->Kind : static_cast<u8>(SAttachment::EK_EMPTY);
}

}  // namespace orvane::video

namespace orvane::video {

namespace {

// Exchanges x and y of both corners: (10,20,110,70) becomes (20,10,70,110).
core::rect<s32> swapAxes(const core::rect<s32>& r) {
  return core::rect<s32>(r.UpperLeftCorner.Y, r.UpperLeftCorner.X, r.LowerRightCorner.Y,
                         r.LowerRightCorner.X);
}

}  // namespace

// Changes the stored values only; the driver is not told. Only the two low bits count, so 4 is the
// same as 0.
void IRenderTarget::setOrientation(u8 orientation) {
  orientation &= 3;
  // Width and height trade places only when the lowest bit changes. From 0 to 1 an 800x600 target
  // becomes 600x800; from 0 to 2 or from 1 to 3 the size stays. The rectangles are swapped along
  // with the size, so they still fit it.
  if ((orientation ^ mOrientation) & 1) {
    mSize = core::dimension2d<s32>(mSize.Height, mSize.Width);
    mViewport = swapAxes(mViewport);
    mScissor = swapAxes(mScissor);
  }
  mOrientation = orientation;
}

}  // namespace orvane::video
