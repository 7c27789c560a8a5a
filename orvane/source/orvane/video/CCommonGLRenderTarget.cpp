// Off-screen rendering in the OpenGL driver: render buffers and their
// storage, frame buffers built from a target's slots, the discard of
// attachments when a target is left, the copy into the texture where there
// are no frame-buffer objects, and the blit that resolves a multisampled
// target into its textures.
#include "CCommonGLRenderTarget.h"

#include <algorithm>

#include "CCommonGLTexture.h"
#include "orvane/debugger/CGPUAnalyzer.h"
#include "orvane/CTaskHandler.h"
#include "orvane/debugger/CDebugger.h"
#include "orvane/os.h"
#include "tbx/core/assert.h"
#include "tbx/task/task.h"
#include "texturePixelFormat.h"

namespace orvane::video {

namespace {

// The slots of a frame-buffer target, in attachment order.
constexpr u32 SLOT_COUNT = 2 + IFramebufferRenderTarget::MAX_COLOR_ATTACHMENTS;

// A call through an entry point that is not loaded is a programming error
// and is skipped.
template <typename Function, typename... Arguments>
void callGL(Function function, Arguments... arguments) {
  // The argument types are deduced from the call, not from the entry point's signature, so callers
  // spell out the GL types with casts such as GLenum(GL_RENDERBUFFER).
  TBX_ASSERT_MSG(function, "OpenGL entry point not loaded");
  if (!function) return;
  function(arguments...);
  assertGLContext();
}

// A marker event; the label is static text.
void recordMarker(const char* label) { const debugger::SScopedEvent marker(label); }

// True for packed formats, where one object serves both the depth and the stencil attachment
// point.
bool hasDepthAndStencil(u32 format) {
  const u32 flags = pixel_format::getDesc(format).flags;
  return (flags & EPFF_DEPTH) && (flags & EPFF_STENCIL);
}

// An unknown format or an empty size counts as 0 bytes, so it leaves the memory counters as they
// are. A format of 4 bytes a pixel at 256x128 gives 131072.
s32 bytesOf(u32 format, const core::dimension2d<s32>& size) {
  if (format >= EPF_UNKNOWN || size.Width <= 0 || size.Height <= 0) return 0;
  return static_cast<s32>(
      pixel_format::computeSize(format, static_cast<u32>(size.Width), static_cast<u32>(size.Height)));
}

// needsAttach() rebuilds the frame buffer when this is false for one of its slots. An empty slot
// is ready, a texture is once it carries ETF_BOUND, and a render buffer is once its name is not 0.
bool isReadyAttachment(const SAttachment& slot) {
  if (slot.isEmpty()) return true;
  if (slot.Kind == SAttachment::EK_TEXTURE) return slot.Texture && (slot.Texture->getFlags() & ETF_BOUND);
  const auto* buffer = dynamic_cast<const CCommonGLDriver::CRenderBuffer*>(slot.RenderBuffer.get());
  // A render buffer whose storage was given up for good counts as ready.
  return buffer && buffer->getGLName() != 0;
}

// Two empty slots are not the same attachment. Face and level count too, so two mip levels of one
// texture differ.
bool sameAttachment(const SAttachment& a, const SAttachment& b) {
  return !a.isEmpty() && a.Kind == b.Kind && a.Face == b.Face && a.Level == b.Level && a.getObject() == b.getObject();
}

// The texture unit attachments are made current on: the last one.
u32 lastTextureUnit(const CCommonGLDriver& driver) {
  // With 8 units and at least as many slots this gives unit 7. The lower bound of 1 keeps the
  // subtraction from wrapping when the driver reports 0 units.
  const u32 units = std::min(driver.getDiscoveredCaps().maxTextureUnits, CCommonGLDriver::TEXTURE_UNIT_SLOTS);
  return std::max(units, 1u) - 1;
}

// Runs release at once where this thread has a context, else as a task for
// the thread that owns it (the task keeps the driver alive).
template <typename Release>
void releaseWithContext(CCommonGLDriver* driver, Release release) {
  // The callable must carry copies of all it needs, since the object that asked for the release
  // may be gone by the time the task runs.
  if (hasCurrentGLContext()) {
    release(*driver);
    return;
  }
  IVideoDriverPtr hold(driver);
  pushTask(getRenderTaskManager(),
           new tbx::Task([hold, release] { release(static_cast<CCommonGLDriver&>(*hold)); }, true));
}

}  // namespace

// Null is returned for GL_FRAMEBUFFER_COMPLETE and for codes not listed, so the caller has to test
// the result before it prints it.
const char* getFramebufferStatusText(GLenum status) {
  switch (status) {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
      return "Some attachments are incomplete";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
      return "Some attachments are missing";
    case 0x8CD9:  // GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS
      return "Dimensions are not the same";
    case 0x8CDA:  // GL_FRAMEBUFFER_INCOMPLETE_FORMATS
      return "Some attachments formats are not legal";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER:
      return "Draw buffer is not set";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER:
      return "Read buffer is not set";
    case GL_FRAMEBUFFER_UNSUPPORTED:
      return "Unsupported framebuffer configuration";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
    case 0x9134:  // the multisample status of the render-to-texture extensions
      return "The number of samples is not the same for all attachments";
    default:
      return nullptr;
  }
}

// ---- render buffers ----

CCommonGLDriver::CRenderBuffer::CRenderBuffer(CCommonGLDriver* driver, u8 usedFormat, u8 requestedFormat,
                                              const core::dimension2d<s32>& size, u32 samples)
    : IRenderBuffer(usedFormat, size),
      mGLDriver(driver),
      mFormats(u32(usedFormat) | (u32(requestedFormat) << 8) | (requestedFormat >= EPF_UNKNOWN ? UNREQUESTED_FLAG : 0)),
      mSamples(samples) {
  // This spins until the flag was found clear. The list lets detachRenderBuffers() reach buffers
  // that live longer than the driver. No OpenGL call is made here: storage comes with the first
  // createGLRenderBuffer().
  while (driver->mRenderBufferListLock.test_and_set(std::memory_order_acquire)) {
  }
  driver->mRenderBuffers.push_back(this);
  driver->mRenderBufferListLock.clear(std::memory_order_release);
}

CCommonGLDriver::CRenderBuffer::~CRenderBuffer() {
  CCommonGLDriver* driver = mGLDriver;
  // detachRenderBuffers() has already dropped this buffer from the list and cleared its driver, so
  // there is nothing left to give back.
  if (!driver) return;
  releaseStorage(0);
  while (driver->mRenderBufferListLock.test_and_set(std::memory_order_acquire)) {
  }
  std::vector<CRenderBuffer*>& list = driver->mRenderBuffers;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  driver->mRenderBufferListLock.clear(std::memory_order_release);
}

void CCommonGLDriver::CRenderBuffer::createGLRenderBuffer() {
  // A name other than 0 ends the call, which covers existing storage as well as NO_STORAGE: a
  // buffer whose storage was given up does not get any here.
  if (mGLName != 0 || !mGLDriver) return;
  // mFormats keeps the used format in its low byte and the requested one in the next. Used 5 and
  // requested 9 are stored as 5 | 9 << 8 = 2309.
  const u8 requested = getRequestedFormat();
  mGLName = mGLDriver->createRenderBufferStorage(getPixelFormat(), getSize(), mSamples,
                                                 (mFormats & UNREQUESTED_FLAG) ? u32(EPF_UNKNOWN) : requested);
}

// Gives the storage back and leaves the given name in its place. With 0 the storage can be created
// again later; with NO_STORAGE createGLRenderBuffer() will skip the buffer.
void CCommonGLDriver::CRenderBuffer::releaseStorage(u32 name) {
  if (!isReady() || !mGLDriver) {
    mGLName = name;
    return;
  }
  const bool multisampled = mSamples >= 2;
  // The amounts have to mirror what createRenderBufferStorage() added, or the counters drift. At 4
  // bytes a pixel, 256x256 with 4 samples is 262144 * 4 = 1048576 bytes.
  const s32 scale = multisampled ? static_cast<s32>(mSamples) : 1;
  const u32 counter = multisampled ? 1 : 0;
  s32 deltas[ERBC_COUNT] = {};
  if (mFormats & UNREQUESTED_FLAG) {
    // Adding counter picks the multisampled total, so that entry must directly follow its
    // single-sampled one in the enumeration.
    deltas[ERBC_UNREQUESTED + counter] = bytesOf(getPixelFormat(), getSize()) * scale;
  } else {
    deltas[ERBC_USED + counter] = bytesOf(getPixelFormat(), getSize()) * scale;
    deltas[ERBC_REQUESTED + counter] = bytesOf(getRequestedFormat(), getSize()) * scale;
  }
  const GLuint glName = mGLName;
  mGLName = name;
  // Name and amounts are captured by value because this may run later on the render thread, after
  // the buffer itself has been destroyed. The counters go down together with the deletion, not
  // before it.
  const auto release = [glName, deltas](CCommonGLDriver& driver) {
    for (u32 i = 0; i < ERBC_COUNT; ++i) driver.mRenderBufferMemory[i].fetch_sub(deltas[i]);
    callGL(driver.getFunctions().pGlDeleteRenderbuffers, 1, &glName);
  };
  releaseWithContext(mGLDriver, release);
}

// The count is a snapshot: another thread may create or destroy a buffer as soon as the lock is
// released.
u32 CCommonGLDriver::getRenderBufferCount() const {
  while (mRenderBufferListLock.test_and_set(std::memory_order_acquire)) {
  }
  const u32 count = static_cast<u32>(mRenderBuffers.size());
  mRenderBufferListLock.clear(std::memory_order_release);
  return count;
}

// Once its driver is cleared, a surviving buffer skips its cleanup on destruction, creates no
// storage and is turned away by attachImpl().
void CCommonGLDriver::detachRenderBuffers() {
  while (mRenderBufferListLock.test_and_set(std::memory_order_acquire)) {
  }
  // Render buffers that outlive the driver keep no storage to give back.
  for (CRenderBuffer* buffer : mRenderBuffers) buffer->mGLDriver = nullptr;
  mRenderBuffers.clear();
  mRenderBufferListLock.clear(std::memory_order_release);
}

// Needs a current context. It leaves the new buffer bound to GL_RENDERBUFFER and adds its size to
// the totals that releaseStorage() later subtracts from.
u32 CCommonGLDriver::createRenderBufferStorage(u32 format, const core::dimension2d<s32>& size, u32 samples,
                                               u32 requested) {
  TBX_ASSERT_MSG(format <= EPF_STENCIL8, "render buffer format %u out of range", format);
  const SGLFormatRecord& record = getFormatRecord(format);
  TBX_ASSERT_MSG(record.RenderBufferFormat != 0, "render buffer format %s has no internal format",
                 pixel_format::getName(format));
  GLuint name = 0;
  callGL(mFunctions.pGlGenRenderbuffers, 1, &name);
  callGL(mFunctions.pGlBindRenderbuffer, GLenum(GL_RENDERBUFFER), name);
  const GLenum internal = record.RenderBufferFormat;
  // Sample counts of 0 and 1 both mean plain storage; releaseStorage() draws the line at the same
  // place.
  if (samples < 2) {
    callGL(mFunctions.pGlRenderbufferStorage, GLenum(GL_RENDERBUFFER), internal, size.Width, size.Height);
    if (requested >= EPF_UNKNOWN) {
      mRenderBufferMemory[ERBC_UNREQUESTED].fetch_add(bytesOf(format, size));
    } else {
      // Used and requested bytes differ when another format stands in. At 64x64, a 2-byte format
      // held in a 4-byte one counts 16384 used and 8192 requested.
      mRenderBufferMemory[ERBC_USED].fetch_add(bytesOf(format, size));
      mRenderBufferMemory[ERBC_REQUESTED].fetch_add(bytesOf(requested, size));
    }
  } else {
    TBX_ASSERT_MSG(queryFeature(EVDF_RENDER_TARGET_MULTISAMPLING), "multisampled render buffers not supported");
    callGL(mFunctions.pGlRenderbufferStorageMultisample, GLenum(GL_RENDERBUFFER), static_cast<GLsizei>(samples),
           internal, size.Width, size.Height);
    const s32 scale = static_cast<s32>(samples);
    if (requested >= EPF_UNKNOWN) {
      mRenderBufferMemory[ERBC_UNREQUESTED_MULTISAMPLED].fetch_add(bytesOf(format, size) * scale);
    } else {
      mRenderBufferMemory[ERBC_USED_MULTISAMPLED].fetch_add(bytesOf(format, size) * scale);
      mRenderBufferMemory[ERBC_REQUESTED_MULTISAMPLED].fetch_add(bytesOf(requested, size) * scale);
    }
  }
  return name;
}

// Checks the request and creates the object alone. Its storage is allocated when a target first
// attaches it.
bool CCommonGLDriver::createRenderBuffer(IRenderBufferPtr& out, u8 pixelFormat, const core::dimension2d<s32>& size,
                                         u32 samples) {
  out = nullptr;
  if (!queryFeature(EVDF_FRAMEBUFFER_OBJECT)) return false;
  if (!checkSurfaceSize(size, "Render buffer")) return false;
  // The render format may replace the requested one, and the replacement must itself have a render
  // buffer format. An unknown format stays unknown and is refused below.
  const u32 used = pixelFormat < EPF_UNKNOWN ? mFormatTable[pixelFormat].RenderFormat : u32(EPF_UNKNOWN);
  if (used >= EPF_UNKNOWN || mFormatTable[used].RenderBufferFormat == 0) {
    os::logWithHint("Render buffer format not supported", pixel_format::getName(pixelFormat), ELL_ERROR);
    return false;
  }
  if (used != pixelFormat) {
    char detail[128];
    std::snprintf(detail, sizeof(detail), "using %s instead of %s", pixel_format::getName(used),
                  pixel_format::getName(pixelFormat));
    os::logWithHint("Render buffer format not supported", detail, ELL_ERROR);
  }
  // A sample count of 1 is stored as 0, while 4 stays 4. The requested format goes along for the
  // memory counters.
  out = new CRenderBuffer(this, static_cast<u8>(used), pixelFormat, size, samples >= 2 ? samples : 0);
  return true;
}

// ---- creating targets ----

void CCommonGLDriver::setFrontFaceFlip(bool flip) {
  mFlipFrontFace = flip;
  // The flip is combined with the front face the render state asks for: exactly one of the two
  // being set gives GL_CW, both or neither give GL_CCW.
  glFrontFace((mShadowRenderState.FrontFace ^ (flip ? 1u : 0u)) ? GL_CW : GL_CCW);
  assertGLContext();
  const core::matrix4& projection = getTransform(ETS_PROJECTION);
  const core::vector3df translation = projection.getTranslation();
  // The unchanged projection is set again because the flip flag has changed; the flag is stored
  // first, so the new value is in place during this call.
  setTransformImpl(ETS_PROJECTION, projection, core::aabbox3df(translation, translation), 0);
}

bool CCommonGLDriver::checkSurfaceSize(const core::dimension2d<s32>& size, const char* what) const {
  const u32 maximum = mCaps.maxTextureSize.Width;
  // The tests for positive sizes come first, so a negative size cannot turn into a large unsigned
  // number in the casts. One maximum holds for width and height.
  if (size.Width > 0 && size.Height > 0 && static_cast<u32>(size.Width) <= maximum &&
      static_cast<u32>(size.Height) <= maximum)
    return true;
  os::logf(ELL_ERROR, "%s size not supported: %dx%d (1x1 to %ux%u)", what, size.Width, size.Height, maximum, maximum);
  return false;
}

bool CCommonGLDriver::createRenderTargetFromTexture(IRenderTargetPtr& out, const ITexturePtr& texture, u8 level) {
  out = nullptr;
  if (!texture) return false;
  const u32 format = texture->getPixelFormat();
  TBX_ASSERT_MSG(format < EPF_UNKNOWN && mFormatTable[format].StorageFormat == format,
                 "texture format %s is not stored as itself", pixel_format::getName(format));
  // The texture already exists in its format, so no substitute is possible here: a format that
  // does not render as itself is refused, with the suggestion in the log.
  const u32 suggested = format < EPF_UNKNOWN ? mFormatTable[format].RenderFormat : u32(EPF_UNKNOWN);
  if (suggested != format) {
    os::logf(ELL_ERROR, "Texture has an unsupported render target pixel format: %s (%s is suggested instead)",
             pixel_format::getName(format), pixel_format::getName(suggested));
    return false;
  }
  boost::intrusive_ptr<CTextureRenderTarget> target = new CTextureRenderTarget(this);
  // On failure the smart pointer frees the target and out stays null.
  if (!target->setTexture(EAT_COLOR, texture, 0, level)) return false;
  out = target;
  return true;
}

bool CCommonGLDriver::createRenderTargetImpl(IRenderTargetPtr& out, const core::dimension2d<s32>& size,
                                             u8 colorFormat, E_MULTISAMPLING_MODE mode) {
  out = nullptr;
  if (!checkSurfaceSize(size, "Render target")) return false;
  // Unlike createRenderBuffer(), which goes on with the substitute format, this refuses a format
  // that is not its own render format.
  const u32 suggested = colorFormat < EPF_UNKNOWN ? mFormatTable[colorFormat].RenderFormat : u32(EPF_UNKNOWN);
  if (suggested != colorFormat) {
    os::logf(ELL_ERROR, "Texture has an unsupported render target pixel format: %s (%s is suggested instead)",
             pixel_format::getName(colorFormat), pixel_format::getName(suggested));
    return false;
  }
  STextureDesc desc;
  desc.Type = ETT_2D;
  desc.PixelFormat = colorFormat;
  desc.Width = static_cast<u32>(size.Width);
  desc.Height = static_cast<u32>(size.Height);
  desc.IsRenderTarget = 1;
  ITexturePtr texture = addTexture("render target", desc);
  if (!texture) return false;
  if (!createEmptyRenderTargetImpl(out, mode)) return false;
  // The cast holds because createEmptyRenderTargetImpl() makes nothing but frame-buffer targets.
  // If the texture is refused, clearing out drops the half-made target.
  if (!static_cast<IFramebufferRenderTarget*>(out.get())->setTexture(EAT_COLOR, texture)) {
    out = nullptr;
    return false;
  }
  return true;
}

// No OpenGL object is made here. The frame buffer is generated at the first bind that has to
// attach.
bool CCommonGLDriver::createEmptyRenderTargetImpl(IRenderTargetPtr& out, E_MULTISAMPLING_MODE mode) {
  if (mode == EMM_NONE)
    out = new CTextureRenderTarget(this);
  else
    out = new CMultisampleRenderTarget(this, mode);
  return true;
}

// ---- the plain frame-buffer target ----

CCommonGLDriver::CTextureRenderTarget::CTextureRenderTarget(CCommonGLDriver* driver, E_MULTISAMPLING_MODE mode)
    : IFramebufferRenderTarget(driver, mode), mGLDriver(driver) {}

CCommonGLDriver::CTextureRenderTarget::~CTextureRenderTarget() {
  if (mFramebuffer) releaseFramebuffers(&mFramebuffer, 1);
}

// Names of 0 are left out and the rest packed to the front: 0 and 7 become a list of one, 7. The
// copy lets the deletion run later on the render thread, when the target is gone.
void CCommonGLDriver::CTextureRenderTarget::releaseFramebuffers(const u32* names, u32 count) {
  TBX_ASSERT(count <= SLOT_COUNT);
  GLuint copied[SLOT_COUNT] = {};
  u32 kept = 0;
  for (u32 i = 0; i < count && i < SLOT_COUNT; ++i)
    if (names[i]) copied[kept++] = names[i];
  if (!kept) return;
  const auto release = [copied, kept](CCommonGLDriver& driver) {
    callGL(driver.getFunctions().pGlDeleteFramebuffers, static_cast<GLsizei>(kept), copied);
  };
  releaseWithContext(mGLDriver, release);
}

void CCommonGLDriver::CTextureRenderTarget::bind() {
  const debugger::SScopedEvent event(debugger::EDE_BIND_RENDER_TARGET);
  // A slot changed since the last bind.
  if (mRebind) mNeedsAttach = true;
  bindPlain();
}

// Also used by the multisampled target when it binds as a plain one. Viewport and scissor are set
// in either case.
void CCommonGLDriver::CTextureRenderTarget::bindPlain() {
  CCommonGLDriver& driver = *mGLDriver;
  driver.setViewportImpl(getViewport());
  driver.setScissor(getScissorTest(), getScissor());
  // A capturing analyzer opens a frame buffer for the target.
  if (driver.isGPUAnalyzerCapturing()) {
    debugger::CGPUAnalyzer::SFrameDesc desc;
    const SAttachment& color = mSlots[SLOT_COLOR0];
    desc.Name = color.Kind == SAttachment::EK_TEXTURE ? "RTT" : color.Kind == SAttachment::EK_RENDER_BUFFER ? "RTB" : "RT";
    desc.Size = getSize();
    desc.SubId = driver.getGPUAnalyzer()->getSubId("RT", this);
    driver.getGPUAnalyzer()->beginFrameBuffer(desc, 2);
  }
  // Without frame-buffer objects nothing is bound: drawing goes to the window, and resolveImpl()
  // copies the pixels into the texture afterwards.
  if (driver.queryFeature(EVDF_FRAMEBUFFER_OBJECT))
    mFramebuffer = buildFrameBuffer(GL_FRAMEBUFFER, mFramebuffer, 0, needsAttach());
  flipFrontFace();
}

// The winding is switched only if it is not flipped yet, but the written flags are cleared at each
// bind, since discardAttachments() reads them when the target is left.
void CCommonGLDriver::CTextureRenderTarget::flipFrontFace() {
  CCommonGLDriver& driver = *mGLDriver;
  if (!driver.mFlipFrontFace) driver.setFrontFaceFlip(true);
  driver.clearWrittenFlags();
}

// The answer is remembered in mNeedsAttach, which buildFrameBuffer() clears after attaching. A
// slot that is no longer ready may come back under a new OpenGL name, so the old attachment cannot
// be relied on.
bool CCommonGLDriver::CTextureRenderTarget::needsAttach() {
  if (mNeedsAttach) return true;
  for (const SAttachment& slot : mSlots) {
    if (!isReadyAttachment(slot)) {
      mNeedsAttach = true;
      break;
    }
  }
  return mNeedsAttach;
}

// Binds the frame buffer to target and returns its name, which the caller must store. With attach
// false that is all it does; otherwise it generates a name if there is none, attaches the slots
// through the virtual attachImpl() and checks the result.
u32 CCommonGLDriver::CTextureRenderTarget::buildFrameBuffer(GLenum target, u32 name, u32 flags, bool attach) {
  CCommonGLDriver& driver = *mGLDriver;
  const CCommonGLFunctionPointerSet& gl = driver.getFunctions();
  if (!attach) {
    TBX_ASSERT_MSG(name != 0, "binding a frame buffer that was never built");
    gl.bindFramebuffer(target, name);
    assertGLContext();
    return name;
  }
  // Attaching binds textures; a forced commit would upload them again.
  const bool forcedCommit = driver.getOption(EVDO_FORCE_COMMIT_TEXTURE);
  if (forcedCommit) driver.setOption(EVDO_FORCE_COMMIT_TEXTURE, false);
  // A new frame buffer has no attachments, so the detaching below is needed only when an existing
  // name is built again.
  const bool rebuilt = name != 0;
  if (!name) {
    GLuint made = 0;
    callGL(gl.pGlGenFramebuffers, 1, &made);
    name = made;
  }
  gl.bindFramebuffer(target, name);
  assertGLContext();

  const u32 colors = mColorAttachmentCount;
  for (u32 i = 0; i < colors; ++i) attachImpl(target, GL_COLOR_ATTACHMENT0 + i, mSlots[SLOT_COLOR0 + i], flags);
  if (rebuilt) {
    // Slots emptied since the last build must not keep their old objects.
    for (u32 i = colors; i < MAX_COLOR_ATTACHMENTS; ++i)
      callGL(gl.pGlFramebufferRenderbuffer, target, GLenum(GL_COLOR_ATTACHMENT0 + i), GLenum(GL_RENDERBUFFER), 0u);
  }
  static constexpr GLenum COLOR_BUFFERS[MAX_COLOR_ATTACHMENTS] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1,
                                                                  GL_COLOR_ATTACHMENT2, GL_COLOR_ATTACHMENT3};
  if (colors) {
    // The draw buffers are state of the frame buffer object, so they are set when it is built and
    // need not be repeated on a plain bind.
    callGL(gl.pGlDrawBuffers, static_cast<GLsizei>(colors), COLOR_BUFFERS);
  } else {
    // A frame buffer starts out drawing to colour attachment 0. With depth or stencil alone that
    // would name a missing image, which some OpenGL versions report as incomplete, so the draw
    // buffers are turned off.
    static constexpr GLenum NONE[MAX_COLOR_ATTACHMENTS] = {GL_NONE, GL_NONE, GL_NONE, GL_NONE};
    callGL(gl.pGlDrawBuffers, static_cast<GLsizei>(MAX_COLOR_ATTACHMENTS), NONE);
    // The read buffer belongs to the read frame buffer: a resolve frame
    // buffer bound for drawing alone leaves the one read from alone.
    if (target != GL_DRAW_FRAMEBUFFER) {
      glReadBuffer(GL_NONE);
      assertGLContext();
    }
  }

  SAttachment& depth = mSlots[SLOT_DEPTH];
  SAttachment& stencil = mSlots[SLOT_STENCIL];
  // Depth and stencil are attached separately below, so a packed object has to sit in both slots
  // to reach both attachment points.
  TBX_ASSERT_MSG(depth.isEmpty() || !hasDepthAndStencil(depth.getPixelFormat()) || sameAttachment(depth, stencil),
                 "a depth-stencil attachment must also be the stencil attachment");
  if (!depth.isEmpty())
    attachImpl(target, GL_DEPTH_ATTACHMENT, depth, flags);
  else if (rebuilt)
    callGL(gl.pGlFramebufferRenderbuffer, target, GLenum(GL_DEPTH_ATTACHMENT), GLenum(GL_RENDERBUFFER), 0u);
  if (!stencil.isEmpty())
    attachImpl(target, GL_STENCIL_ATTACHMENT, stencil, flags);
  else if (rebuilt)
    callGL(gl.pGlFramebufferRenderbuffer, target, GLenum(GL_STENCIL_ATTACHMENT), GLenum(GL_RENDERBUFFER), 0u);

  // Where the status cannot be asked for, the frame buffer is taken as complete.
  GLenum status = GL_FRAMEBUFFER_COMPLETE;
  if (gl.pGlCheckFramebufferStatus) {
    status = gl.pGlCheckFramebufferStatus(target);
    assertGLContext();
  }
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    if (const char* text = getFramebufferStatusText(status))
      os::logf(ELL_ERROR, "error binding render target: %s", text);
  }
  TBX_ASSERT_MSG(status == GL_FRAMEBUFFER_COMPLETE, "frame buffer status 0x%x", status);
  mNeedsAttach = false;
  // The option goes back on only if it was on at entry. The attaching path has no earlier return,
  // so a new one would have to restore it as well.
  if (forcedCommit) driver.setOption(EVDO_FORCE_COMMIT_TEXTURE, true);
  return name;
}

// Attaches the slot's own object. The multisampled target overrides this and comes back here for
// plain binding and for the targets of its resolve.
void CCommonGLDriver::CTextureRenderTarget::attachImpl(GLenum target, GLenum attachmentPoint, SAttachment& attachment,
                                                        u32) {
  CCommonGLDriver& driver = *mGLDriver;
  const CCommonGLFunctionPointerSet& gl = driver.getFunctions();
  if (attachment.isEmpty()) return;
  if (attachment.Kind == SAttachment::EK_RENDER_BUFFER) {
    auto* buffer = dynamic_cast<CRenderBuffer*>(attachment.RenderBuffer.get());
    TBX_ASSERT_MSG(buffer && buffer->mGLDriver == &driver, "render buffer of another driver");
    if (!buffer || buffer->mGLDriver != &driver) return;
    // Storage is created on first use, here, where the context is current. A buffer that still is
    // not ready is attached as 0, which leaves the point empty.
    buffer->createGLRenderBuffer();
    callGL(gl.pGlFramebufferRenderbuffer, target, attachmentPoint, GLenum(GL_RENDERBUFFER),
           static_cast<GLuint>(buffer->isReady() ? buffer->getGLName() : 0));
    return;
  }
  auto* texture = dynamic_cast<CTexture*>(attachment.Texture.get());
  TBX_ASSERT_MSG(texture && texture->getGLDriver() == &driver, "texture of another driver");
  if (!texture || texture->getGLDriver() != &driver) return;
  const u32 type = texture->getType();
  TBX_ASSERT_MSG(attachment.Level == 0 || driver.queryFeature(EVDF_RENDER_TO_MIPMAP_LEVEL),
                 "rendering into mip levels is not supported");
  TBX_ASSERT_MSG(attachment.Face == 0 || type == ETT_CUBE_MAP, "a face of a texture that is not a cube map");
  TBX_ASSERT_MSG(type != ETT_3D, "3D textures cannot be attached");
  if (type == ETT_3D) return;
  // The texture has to exist in OpenGL, with its pending changes applied, before its name can be
  // attached. Making it current on the last unit does that and leaves the lower units alone.
  if (!texture->getGLName() || !(texture->getFlags() & ETF_BOUND) || texture->getDirtyFlags())
    driver.setTexture(lastTextureUnit(driver), texture, type);
  // The cube map faces are consecutive constants, so face 3 becomes
  // GL_TEXTURE_CUBE_MAP_NEGATIVE_Y.
  const GLenum textureTarget =
      type == ETT_CUBE_MAP ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + attachment.Face) : getGLTextureTarget(type);
  callGL(gl.pGlFramebufferTexture2D, target, attachmentPoint, textureTarget, static_cast<GLuint>(texture->getGLName()),
         static_cast<GLint>(attachment.Level));
}

// The flag arrives in resolveImpl() as discard: attachments are given up only when it is set.
void CCommonGLDriver::CTextureRenderTarget::unbind(bool poppedWindowTarget, IRenderTarget* next, u32) {
  resolveImpl(poppedWindowTarget, next);
}

void CCommonGLDriver::CTextureRenderTarget::resolveImpl(bool discard, const IRenderTarget* next) {
  CCommonGLDriver& driver = *mGLDriver;
  // A capturing analyzer reads the target's final image and goes back to
  // the screen's frame buffer.
  if (driver.isGPUAnalyzerCapturing()) driver.getGPUAnalyzer()->beginFrameBuffer(debugger::CGPUAnalyzer::SFrameDesc(), 2);
  if (driver.queryFeature(EVDF_FRAMEBUFFER_OBJECT)) {
    if (driver.queryExtension(EGLF_INVALIDATE_FRAMEBUFFER)) discardAttachments(discard, next);
    return;
  }
  // Without frame-buffer objects the target was drawn in the window: its
  // pixels are copied into the texture.
  const SAttachment& color = mSlots[SLOT_COLOR0];
  // The copy below reads colour pixels of the window, so it can fill one colour texture and
  // nothing else.
  const bool single = mColorAttachmentCount == 1 && color.Kind == SAttachment::EK_TEXTURE && color.Texture &&
                      mSlots[SLOT_DEPTH].isEmpty() && mSlots[SLOT_STENCIL].isEmpty();
  TBX_ASSERT_MSG(single, "without frame-buffer objects a target has exactly one colour texture");
  if (!single || color.Texture->getType() != ETT_2D) return;
  const u32 unit = lastTextureUnit(driver);
  driver.setTexture(unit, color.Texture.get(), ETT_2D);
  // glCopyTexSubImage2D writes to the texture bound on the active unit, so the unit has to be
  // selected as well as the texture set on it.
  driver.setActiveTexture(unit);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, color.Texture->getWidth(), color.Texture->getHeight());
  assertGLContext();
}

// Tells OpenGL which attachments need not be kept, which can save memory traffic on tile-based
// GPUs. The target must still be the read frame buffer when this is called.
void CCommonGLDriver::CTextureRenderTarget::discardAttachments(bool discard, const IRenderTarget* next) {
  CCommonGLDriver& driver = *mGLDriver;
  // The cast gives null both for no next target and for one that is not a frame-buffer target; the
  // depth and stencil rule below tells the two apart by next itself.
  const auto* nextTarget = dynamic_cast<const IFramebufferRenderTarget*>(next);
  const auto sharedWithNext = [&](const SAttachment& slot) {
    if (!nextTarget) return false;
    for (u32 i = 0; i < nextTarget->getColorAttachmentCount(); ++i)
      if (const SAttachment* other = nextTarget->getAttachment(EAT_COLOR, i); other && sameAttachment(slot, *other))
        return true;
    for (E_ATTACHMENT_TYPE type : {EAT_DEPTH, EAT_STENCIL})
      if (const SAttachment* other = nextTarget->getAttachment(type); other && sameAttachment(slot, *other))
        return true;
    return false;
  };
  // Nothing is given up in this case. A marker is recorded if depth or stencil was written or a
  // slot is discardable.
  if (!discard) {
    bool any = driver.mDepthWritten || driver.mStencilWritten;
    for (const SAttachment& slot : mSlots) any = any || (!slot.isEmpty() && slot.Discardable);
    if (any) recordMarker("[Orvane] perf warning: push-draw-push pattern, missing discard buffer opportunity");
    return;
  }
  GLenum list[SLOT_COUNT];
  GLsizei count = 0;
  for (u32 i = 0; i < mColorAttachmentCount; ++i) {
    const SAttachment& slot = mSlots[SLOT_COLOR0 + i];
    // A colour attachment that the next target also uses is kept, because its contents are still
    // wanted there.
    if (!slot.isEmpty() && slot.Discardable && !sharedWithNext(slot)) list[count++] = GL_COLOR_ATTACHMENT0 + i;
  }
  // Depth or stencil goes when next is null or exactly one of the two
  // targets has one.
  const auto oneSided = [&](E_ATTACHMENT_TYPE type, const SAttachment& slot) {
    if (!nextTarget) return next == nullptr || !slot.isEmpty();
    // With depth in this target and in the next, both sides are false and the depth is kept. If
    // the next one has none, false differs from true and it is discarded.
    return slot.isEmpty() != (nextTarget->hasAttachment(type) == 0);
  };
  const SAttachment& depth = mSlots[SLOT_DEPTH];
  // Depth that was not written counts like a discardable one. The list cannot overflow: it has a
  // place for each colour slot and one each for depth and stencil.
  if (!depth.isEmpty() && (depth.Discardable || !driver.mDepthWritten) && oneSided(EAT_DEPTH, depth)) {
    recordMarker("[Orvane] discard depth");
    list[count++] = GL_DEPTH_ATTACHMENT;
  }
  const SAttachment& stencil = mSlots[SLOT_STENCIL];
  if (!stencil.isEmpty() && (stencil.Discardable || !driver.mStencilWritten) && oneSided(EAT_STENCIL, stencil)) {
    recordMarker("[Orvane] discard stencil");
    list[count++] = GL_STENCIL_ATTACHMENT;
  }
  // bind() used GL_FRAMEBUFFER, which sets the read binding too, so this reaches the target being
  // left.
  if (count) callGL(driver.getFunctions().pGlInvalidateFramebuffer, GLenum(GL_READ_FRAMEBUFFER), count, list);
}

// ---- the multisampled target ----

CCommonGLDriver::CMultisampleRenderTarget::CMultisampleRenderTarget(CCommonGLDriver* driver, E_MULTISAMPLING_MODE mode)
    : CTextureRenderTarget(driver, mode) {
  TBX_ASSERT_MSG(mode <= EMM_16X, "multisampling mode %u out of range", u32(mode));
  TBX_ASSERT_MSG(getSamples() >= 2, "a multisampled target with fewer than 2 samples");
}

CCommonGLDriver::CMultisampleRenderTarget::~CMultisampleRenderTarget() {
  // The name is 0 if no resolve ever took place, and is then skipped. The base destructor releases
  // mFramebuffer.
  releaseFramebuffers(&mResolveFramebuffer, 1);
  // The cached buffers give their storage back as they go.
}

u32 CCommonGLDriver::CMultisampleRenderTarget::getSamples() const {
  // The mode's sample count is capped by the driver: 16 requested with a maximum of 8 gives 8.
  // Adding 0u makes the second argument unsigned, so that std::min sees one type.
  return std::min(getMultisamplingSamples(getMultisamplingMode()), mGLDriver->getDriverCaps().maxSamples + 0u);
}

void CCommonGLDriver::CMultisampleRenderTarget::bind() {
  const debugger::SScopedEvent event(debugger::EDE_BIND_RENDER_TARGET);
  CCommonGLDriver& driver = *mGLDriver;
  if (mRebind) mNeedsAttach = true;
  const bool capture = driver.getOption(EVDO_ANALYZER_CAPTURE);
  // The setting of the last bind is remembered, and a change marks the attachments for rebuilding.
  if (capture != mCaptureOption) {
    mCaptureOption = capture;
    mNeedsAttach = true;
  }
  if (bindsPlain()) {
    bindPlain();
    return;
  }
  driver.setViewportImpl(getViewport());
  driver.setScissor(getScissorTest(), getScissor());
  TBX_ASSERT_MSG(getSamples() >= 2, "a multisampled target with fewer than 2 samples");
  const bool attach = needsAttach();
  // buildFrameBuffer() clears mNeedsAttach, so the resolve frame buffer needs a flag of its own to
  // learn at resolve time that the slots have changed.
  if (attach) mResolveNeedsAttach = true;
  // GL_FRAMEBUFFER sets both the draw and the read binding. resolveImpl() replaces the draw one
  // alone, which leaves this frame buffer as the source of the blit.
  mFramebuffer = buildFrameBuffer(GL_FRAMEBUFFER, mFramebuffer, driver.getMSAANeedsResolve() ? 1 : 0, attach);
  flipFrontFace();
}

void CCommonGLDriver::CMultisampleRenderTarget::attachImpl(GLenum target, GLenum attachmentPoint,
                                                            SAttachment& attachment, u32 flags) {
  if (bindsPlain()) {
    CTextureRenderTarget::attachImpl(target, attachmentPoint, attachment, flags);
    return;
  }
  CCommonGLDriver& driver = *mGLDriver;
  const CCommonGLFunctionPointerSet& gl = driver.getFunctions();
  // While the resolve frame buffer is built, slots to be kept get their own single-sampled object,
  // which receives the resolved pixels.
  if (flags & ATTACH_RESOLVE_FRAMEBUFFER) {
    if (!attachment.Discardable) {
      CTextureRenderTarget::attachImpl(target, attachmentPoint, attachment, flags);
      return;
    }
    auto* buffer = dynamic_cast<CRenderBuffer*>(attachment.RenderBuffer.get());
    TBX_ASSERT_MSG(buffer, "a discardable attachment that is not a render buffer");
    // Its contents never leave the multisampled storage: it gets no
    // single-sampled storage at all.
    if (buffer && buffer->getGLName() != CRenderBuffer::NO_STORAGE) buffer->releaseStorage(CRenderBuffer::NO_STORAGE);
    return;
  }
  // Without a later resolve a texture is attached directly with a sample count, and OpenGL
  // resolves into it by itself. Render buffers, and textures that are resolved later, go on to the
  // cached multisampled buffers below.
  if (!(flags & ATTACH_RESOLVED_LATER) && attachment.Kind == SAttachment::EK_TEXTURE) {
    auto* texture = dynamic_cast<CTexture*>(attachment.Texture.get());
    if (!texture || texture->getType() == ETT_3D) return;
    const u32 type = texture->getType();
    if (!texture->getGLName() || !(texture->getFlags() & ETF_BOUND) || texture->getDirtyFlags())
      driver.setTexture(lastTextureUnit(driver), texture, type);
    const GLenum textureTarget =
        type == ETT_CUBE_MAP ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + attachment.Face) : getGLTextureTarget(type);
    callGL(gl.pGlFramebufferTexture2DMultisample, target, attachmentPoint, textureTarget,
           static_cast<GLuint>(texture->getGLName()), static_cast<GLint>(attachment.Level),
           static_cast<GLsizei>(getSamples()));
    return;
  }
  const u8 format = attachment.getPixelFormat();
  // A packed depth-stencil format is held once, in the depth slot.
  u32 slot = SLOT_DEPTH;
  // For a packed format the stencil call lands in the depth slot and finds the buffer made by the
  // depth call, so one storage is attached at both points. A stencil-only format gets the stencil
  // slot.
  if (attachmentPoint == GL_STENCIL_ATTACHMENT && !hasDepthAndStencil(format))
    slot = SLOT_STENCIL;
  else if (attachmentPoint >= GL_COLOR_ATTACHMENT0 && attachmentPoint < GL_COLOR_ATTACHMENT0 + MAX_COLOR_ATTACHMENTS)
    slot = SLOT_COLOR0 + (attachmentPoint - GL_COLOR_ATTACHMENT0);
  CGLRenderBufferPtr& cached = mCached[slot];
  // The cached buffer is kept across binds and replaced when the format or the target's size
  // changes. Dropping the old one releases its storage.
  if (!cached || cached->getPixelFormat() != format || cached->getSize() != getSize()) {
    // The format first asked for is passed on, so that the requested-bytes counter stays right
    // where a substitute is used.
    const u8 requested = attachment.Kind == SAttachment::EK_RENDER_BUFFER
                             ? static_cast<CRenderBuffer*>(attachment.RenderBuffer.get())->getRequestedFormat()
                             : format;
    cached = new CRenderBuffer(&driver, format, requested, getSize(), getSamples());
  }
  cached->createGLRenderBuffer();
  callGL(gl.pGlFramebufferRenderbuffer, target, attachmentPoint, GLenum(GL_RENDERBUFFER),
         static_cast<GLuint>(cached->getGLName()));
}

// Three ways lead out of a multisampled target: nothing to copy where OpenGL resolves by itself, a
// blit, or the resolve call of the APPLE extension. In the last two the draw binding moves to the
// resolve frame buffer first.
void CCommonGLDriver::CMultisampleRenderTarget::resolveImpl(bool discard, const IRenderTarget* next) {
  if (bindsPlain()) {
    CTextureRenderTarget::resolveImpl(discard, next);
    return;
  }
  CCommonGLDriver& driver = *mGLDriver;
  const CCommonGLFunctionPointerSet& gl = driver.getFunctions();
  const bool invalidate = driver.queryExtension(EGLF_INVALIDATE_FRAMEBUFFER);
  if (!driver.queryExtension(EGLEXT_APPLE_framebuffer_multisample)) {
    if (!driver.getMSAANeedsResolve()) {
      if (invalidate) discardAttachments(discard, next);
      return;
    }
    TBX_ASSERT_MSG(driver.queryExtension(EGLEXT_EXT_framebuffer_blit) ||
                       driver.queryExtension(EGLEXT_NV_framebuffer_blit) ||
                       driver.queryExtension(EGLEXT_ANGLE_framebuffer_blit) || driver.getGLVersion() >= 300,
                   "something is wrong, MSAA with resolve must support framebuffer blitting");
    // Binding for drawing alone keeps the multisampled frame buffer as the read one. It is built
    // on the first resolve and after each rebuild of the main frame buffer; otherwise it is just
    // bound.
    mResolveFramebuffer = buildFrameBuffer(GL_DRAW_FRAMEBUFFER, mResolveFramebuffer,
                                           (driver.getMSAANeedsResolve() ? 1u : 0u) | ATTACH_RESOLVE_FRAMEBUFFER,
                                           mResolveNeedsAttach || mResolveFramebuffer == 0);
    mResolveNeedsAttach = false;
    GLbitfield mask = 0;
    GLenum list[SLOT_COUNT];
    GLsizei count = 0;
    const SAttachment& color = mSlots[SLOT_COLOR0];
    // One mask bit covers all colour attachments, so the first slot decides for the whole set.
    if (mColorAttachmentCount > 0 && !color.Discardable) {
      mask |= GL_COLOR_BUFFER_BIT;
      for (u32 i = 0; i < mColorAttachmentCount; ++i) list[count++] = GL_COLOR_ATTACHMENT0 + i;
    }
    // A discardable depth or stencil is left out of the mask, as attachImpl() gave the resolve
    // frame buffer nothing to receive it.
    if (!mSlots[SLOT_DEPTH].isEmpty() && !mSlots[SLOT_DEPTH].Discardable) {
      mask |= GL_DEPTH_BUFFER_BIT;
      list[count++] = GL_DEPTH_ATTACHMENT;
    }
    if (!mSlots[SLOT_STENCIL].isEmpty() && !mSlots[SLOT_STENCIL].Discardable) {
      mask |= GL_STENCIL_BUFFER_BIT;
      list[count++] = GL_STENCIL_ATTACHMENT;
    }
    const GLint width = getSize().Width, height = getSize().Height;
    // A scissor test the target left on would cut the blit: the whole target
    // is resolved, and the test is on again afterwards as the driver knows it.
    const bool scissored = driver.getShadowScissorEnable();
    // The test is switched directly in OpenGL, so the driver's shadow state does not change and
    // matches again after glEnable.
    if (scissored) glDisable(GL_SCISSOR_TEST);
    // Source and destination rectangles are equal, as a multisampled blit does not scale.
    // GL_NEAREST is the one filter allowed once depth or stencil is in the mask.
    callGL(gl.pGlBlitFramebuffer, 0, 0, width, height, 0, 0, width, height, mask, GLenum(GL_NEAREST));
    if (scissored) glEnable(GL_SCISSOR_TEST);
    if (invalidate) {
      // What was resolved, and every discardable attachment, need not stay
      // in the multisampled storage.
      for (u32 slot : {SLOT_DEPTH, SLOT_STENCIL}) {
        const GLenum point = slot == SLOT_DEPTH ? GL_DEPTH_ATTACHMENT : GL_STENCIL_ATTACHMENT;
        // Depth and stencil enter the list once each, either above as resolved or here as
        // discardable, so SLOT_COUNT places are enough.
        if (!mSlots[slot].isEmpty() && mSlots[slot].Discardable) list[count++] = point;
      }
      // This has to follow the blit, which reads these attachments. The read binding still names
      // the multisampled frame buffer at this point.
      if (count) callGL(gl.pGlInvalidateFramebuffer, GLenum(GL_READ_FRAMEBUFFER), count, list);
      gl.bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
      assertGLContext();
    }
    return;
  }
  TBX_ASSERT_MSG(driver.getMSAANeedsResolve(), "MSAA Apple code logic error!!");
  mResolveFramebuffer = buildFrameBuffer(GL_DRAW_FRAMEBUFFER, mResolveFramebuffer, 1u | ATTACH_RESOLVE_FRAMEBUFFER,
                                         mResolveNeedsAttach || mResolveFramebuffer == 0);
  mResolveNeedsAttach = false;
  // The call takes no arguments: it resolves from the read frame buffer into the draw one, so both
  // bindings must be in place before it.
  callGL(gl.pGlResolveMultisampleFramebufferAPPLE);
  if (invalidate) {
    // After the resolve the multisampled contents are no longer needed, so colour, depth and
    // stencil are given up without looking at the slots.
    static constexpr GLenum ALL[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    callGL(gl.pGlInvalidateFramebuffer, GLenum(GL_READ_FRAMEBUFFER), GLsizei(3), ALL);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    assertGLContext();
  }
}

}  // namespace orvane::video
