// The shared OpenGL driver: start-up on the current context, the feature bits
// and limits it derives, and the parts of the driver base that do not reach
// OpenGL yet. Textures and buffers live in CCommonGLTexture.cpp and
// CCommonGLBuffer.cpp, draws and clears in CCommonGLDriverDraw.cpp.
#include "CCommonGLDriver.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "orvane/collada/IParameterSet.h"
#include "orvane/debugger/CDebugger.h"
#include "orvane/debugger/CGPUAnalyzer.h"
#include "orvane/debugger/viewOptions.h"
#include "orvane/os.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CNullDriver.h"
#include "tbx/app/app.h"
#include "tbx/core/assert.h"
#include "tbx/core/thread.h"

namespace orvane::video {

namespace {

// Driver-type masks of the start-up decisions.
constexpr u32 TYPES_DESKTOP_AND_MORE = 0x1F5;
// Bits 0 to 8, the GLES bits included, so a test against this mask alone does not shut GLES out:
// 0x1FF & 0x0A is still 0x0A. Feature rows that treat GLES differently test its own mask as well.
constexpr u32 TYPES_ALL_SINGLE_BITS = 0x1FF;
// Bits 1 and 3. Taking them out of 0x1FF leaves 0x1F5, so the desktop mask and this one never
// overlap.
constexpr u32 TYPES_GLES_FAMILY = 0x0A;

// The constants from here on are feature numbers as setFeature and queryFeature take them, not
// masks to be or-ed together.
constexpr u32 RENDERER_POWERVR_FEATURE = 32;
constexpr u32 SRGB_TEXTURE_FEATURE = 24;
constexpr u32 FRAMEBUFFER_OBJECT_FEATURE = EVDF_FRAMEBUFFER_OBJECT;
constexpr u32 MULTISAMPLE_FEATURE = EVDF_RENDER_TARGET_MULTISAMPLING;

// Cuts an OpenGL answer to the eight bits that the u8 capability fields hold: 8 stays 8, and a
// negative answer of -1 becomes 255.
u32 lowByte(s32 value) { return static_cast<u32>(value) & 0xFF; }
// A negative answer counts as 0. A plain cast would turn -1 into 4294967295, which would then pass
// for a huge limit.
u32 nonNegative(s32 value) { return value > 0 ? static_cast<u32>(value) : 0u; }

}  // namespace

// ---- the window's render target ----

CCommonGLDriver::CScreenRenderTarget::CScreenRenderTarget(CCommonGLDriver* driver,
                                                          const core::dimension2d<s32>& size, u32 framebuffer)
    : IRenderTarget(driver, size, EMM_NONE), mGLDriver(driver), mFramebuffer(framebuffer) {
  // The framebuffer feature must be known by now, which is why initDriver creates the window
  // target after discoverCapabilities. A name of 0 asks the application for its default
  // framebuffer; with no application the name stays 0, OpenGL's own window framebuffer.
  if (mFramebuffer == 0 && driver->queryFeature(FRAMEBUFFER_OBJECT_FEATURE))
    if (tbx::App* app = tbx::GetApp()) mFramebuffer = app->GetDefaultFrameBuffer(0);
}

// The viewport and scissor calls below convert their rectangles for the driver's current render
// target, so this target has to be the current one before it is bound. The rectangle tag makes
// both go out again after a texture target, even when the numbers are equal.
void CCommonGLDriver::CScreenRenderTarget::bind() {
  CCommonGLDriver& driver = *mGLDriver;
  if (driver.queryFeature(FRAMEBUFFER_OBJECT_FEATURE)) {
    driver.getFunctions().bindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    assertGLContext();
  } else {
    // A texture target drawn in the window leaves its pixels there.
    driver.clearBuffers(ECB_COLOR | ECB_DEPTH | ECB_STENCIL);
  }
  driver.setViewportImpl(getViewport());
  driver.setScissor(getScissorTest(), getScissor());
  // Drawing into the window uses the unflipped winding, so a flip still in force from an earlier
  // target is taken back here.
  if (driver.mFlipFrontFace) driver.setFrontFaceFlip(false);
}

// ---- construction ----

CCommonGLDriver::CCommonGLDriver(IDevice* device, IGLInfoSource* info, ICodeShaderManager* shaders)
    : IVideoDriver(makeNullShaderDriverParameters(device, this, shaders)),
      mInfo(info ? info : &getCurrentContextInfo()) {}

// Objects that others made on this driver go first, while mFunctions and the rest of the members
// still exist to delete them with.
CCommonGLDriver::~CCommonGLDriver() {
  // The debugger's textures and target on this driver are OpenGL objects
  // too.
  if (debugger::CDebugger* debugger = debugger::CDebugger::getInstance()) debugger->releaseDriverObjects(this);
  // The analyzer's queries, buffers and feedback object are this driver's
  // OpenGL objects: they go while it is whole.
  if (debugger::CGPUAnalyzer* analyzer = findGPUAnalyzer()) {
    // The name is read before the analyzer lets go of its objects. The feedback object itself is
    // deleted below, through this driver's function pointer.
    GLuint feedback = analyzer->getTransformFeedbackObject();
    analyzer->releaseDriverObjects();
    // The entry point is null where transform feedback objects were not loaded, and without a
    // current context there is nothing a delete call could act on.
    if (feedback != 0 && mFunctions.pGlDeleteTransformFeedbacks && hasCurrentGLContext()) {
      mFunctions.pGlDeleteTransformFeedbacks(1, &feedback);
      assertGLContext();
    }
  }
  detachRenderBuffers();
}

// The answer borrows a pointer to the driver's extension set, so it must not outlive the driver.
// The version and the extensions have to be filled in first; discoverCapabilities does both before
// it hands the facts to the function loader.
SGLContextFacts CCommonGLDriver::getContextFacts() const {
  SGLContextFacts facts;
  facts.DriverType = getDriverType();
  facts.GLVersion = mGLVersion;
  facts.Extensions = &mExtensions;
  return facts;
}

const SGLFormatRecord& CCommonGLDriver::getFormatRecord(u32 format) const {
  // Being static, the fallback record can be returned by reference like a table entry. After the
  // assertion, an unknown format gets this default record instead of a read past the table.
  static const SGLFormatRecord UNUSABLE;
  TBX_ASSERT_MSG(format < EPF_UNKNOWN, "pixel format %u out of range", format);
  return format < EPF_UNKNOWN ? mFormatTable[format] : UNUSABLE;
}

// ---- start-up ----

bool CCommonGLDriver::init() {
  tbx::App* app = tbx::GetApp();
  void* window = app ? app->GetNativeWindow().window0 : nullptr;
  // The context comes first because every later step queries or calls OpenGL. Without an
  // application the window handle is null and the screen size stays 0 by 0.
  if (!initContext(window)) return false;
  core::dimension2d<s32> size(0, 0);
  if (app) {
    const tbx::CreationSettings& settings = app->GetCreationSettings();
    // One missing or negative side discards both: a width of 1280 with an unset height takes width
    // and height from the client area, so the two never come from different sources.
    const bool unset = settings.width == tbx::CreationSettings::kUnset ||
                       settings.height == tbx::CreationSettings::kUnset || settings.width < 0 ||
                       settings.height < 0;
    if (unset)
      app->GetClientSize(0, size.Width, size.Height);
    else
      size = core::dimension2d<s32>(settings.width, settings.height);
  }
  return initDriver(size);
}

// The order of the steps matters. The extensions need the version, the function pointers need
// both, the features need the texture unit count, and the attachment limit, format table and sRGB
// bit build on the features or extensions. A failed shading language check returns before any of
// these are filled in.
bool CCommonGLDriver::discoverCapabilities() {
  IGLInfoSource& info = getInfo();
  // Start again from the defaults, so that a limit that is not queried below keeps its default
  // rather than a value from an earlier run.
  mCaps = SDriverCaps();
  mGLVersion = parseGLVersion(info.getString(GL_VERSION));
  if (!checkShadingLanguage()) return false;
  os::logf(ELL_INFORMATION, "    OpenGL driver version is 2.0 or better.");

  const u32 type = getDriverType();
  mExtensions.initExtensions(info.getString(GL_EXTENSIONS), mGLVersion, isGLESFamily(type));
  if (mExtensions.hasExtension(EGLEXT_EXT_texture_filter_anisotropic))
    mMaxAnisotropy = info.getFloat(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT);
  mFunctions.load(getContextFacts(), info);

  // The count is capped at the driver's own slots, whatever the hardware offers, and
  // setActiveTexture checks unit numbers against the capped value.
  mCaps.maxTextureUnits = std::min(nonNegative(info.getInteger(GL_MAX_TEXTURE_IMAGE_UNITS)), TEXTURE_UNIT_SLOTS);
  const u32 textureSize = nonNegative(info.getInteger(GL_MAX_TEXTURE_SIZE));
  mCaps.maxTextureSize = core::dimension2d<u32>(textureSize, textureSize);

  mCaps.stencilBits = static_cast<u8>(lowByte(info.getInteger(GL_STENCIL_BITS)));
  // Reads maxTextureUnits from just above and decides the framebuffer feature that the next step
  // asks for.
  computeFeatures(type);

  // The limit is queried only where framebuffer objects exist. The clamp turns an answer of 0 into
  // 1 and an answer of 8 into 4.
  if (queryFeature(FRAMEBUFFER_OBJECT_FEATURE))
    mCaps.maxColorAttachments =
        static_cast<u8>(std::clamp(lowByte(info.getInteger(GL_MAX_COLOR_ATTACHMENTS)), 1u, 4u));

  buildPixelFormatTable(mFormatTable, type, mGLVersion, mExtensions);
  // The feature is on only if the table stores the sRGB format as itself; a record that falls back
  // to another storage format turns it off.
  setFeature(SRGB_TEXTURE_FEATURE, mFormatTable[EPF_R8G8B8A8_SRGB].StorageFormat == EPF_R8G8B8A8_SRGB);

  logDriverInformation();

  mCaps.maxLights = getLightCount();
  // At most 8 lights are dynamic: a light count of 16 gives 8, a light count of 4 gives 4.
  mCaps.maxDynamicLights = std::min<u16>(mCaps.maxLights, 8);
  mCaps.fboTextureUnits =
      queryFeature(FRAMEBUFFER_OBJECT_FEATURE) ? static_cast<u8>(mCaps.maxTextureUnits & 0xFF) : 0;
  return true;
}

// Turns the context's type, version and extensions into feature bits. Versions are compared as
// three-digit numbers, so OpenGL 3.3 is 330. The capabilities must already hold the texture unit
// count, and this method adds the sample limit to them.
void CCommonGLDriver::computeFeatures(u32 type) {
  IGLInfoSource& info = getInfo();
  const u32 v = mGLVersion;
  const auto has = [this](u32 flag) { return mExtensions.hasExtension(flag); };
  // Rows that only set their bits leave them as they were when their
  // condition fails; the others write them either way.
  const auto setBits = [this](std::initializer_list<u32> bits, bool condition) {
    if (condition)
      for (u32 bit : bits) setFeature(bit, true);
  };
  const bool desktopFrom300 = (type & TYPES_DESKTOP_AND_MORE) && v >= 300;
  const bool notGLES = (type & TYPES_GLES_FAMILY) == 0;
  // GLES needs a test of its own because its numbers run differently: GLES 3.0 compares as 300 and
  // would fail the 310, 320 and 330 thresholds below, although it has sync objects and instancing.
  const bool gles3 = (type & TYPES_GLES_FAMILY) && v >= 300;

  setBits({0, 1, 3, 6, 11, 15, 20, 25, 29, 31}, true);
  setBits({2}, mCaps.maxTextureUnits >= 2);
  setBits({5}, has(EGLEXT_EXT_texture3D) || has(EGLEXT_OES_texture_3D));
  setBits({7}, has(EGLEXT_ARB_texture_rectangle) || has(EGLEXT_NV_texture_rectangle));
  setBits({12, 13, 19}, has(EGLEXT_ARB_texture_non_power_of_two) || has(EGLEXT_APPLE_texture_2D_limited_npot));
  setBits({18}, has(EGLEXT_EXT_texture_filter_anisotropic));
  setBits({21}, has(EGLEXT_OES_depth_texture) || has(EGLEXT_ARB_depth_texture));
  setBits({22}, desktopFrom300 || has(EGLEXT_EXT_gpu_shader4) || has(EGLEXT_OES_depth_texture_cube_map));
  setBits({23}, desktopFrom300 || has(EGLEXT_OES_texture_float) || has(EGLEXT_OES_texture_half_float) ||
                    has(EGLEXT_ARB_texture_float));
  // The framebuffer bit raised here reaches far: it decides how the window target binds, whether
  // the attachment limit is queried and whether fboTextureUnits is more than 0.
  setBits({26, 27, 28, FRAMEBUFFER_OBJECT_FEATURE},
          has(EGLEXT_EXT_framebuffer_object) || has(EGLEXT_ARB_framebuffer_object) ||
              has(EGLEXT_OES_framebuffer_object));
  setBits({33, 34, 36, 38, 39, 40, 41, 42, 43, 44, 45, 46}, true);
  // The product reaches 1 only when both counts are non-zero: 5 coverage samples times 4 samples
  // is 20 and sets the bit, 5 times 0 is 0 and clears it.
  if (has(EGLEXT_NV_coverage_sample))
    setFeature(47, info.getInteger(GL_COVERAGE_SAMPLES_NV) * info.getInteger(GL_SAMPLES) >= 1);
  // GL_MAX_SAMPLES is queried only when an extension or version 3.0 vouches for multisampling.
  // Otherwise maxSamples, the feature bit and the resolve flag keep the values they had.
  if (has(EGLEXT_APPLE_framebuffer_multisample) || has(EGLEXT_ANGLE_framebuffer_multisample) ||
      has(EGLEXT_EXT_multisampled_render_to_texture) || has(EGLEXT_IMG_multisampled_render_to_texture) ||
      has(EGLEXT_EXT_framebuffer_multisample) || has(EGLEXT_NV_framebuffer_multisample) || v >= 300) {
    const s32 samples = info.getInteger(GL_MAX_SAMPLES);
    mCaps.maxSamples = static_cast<u8>(lowByte(samples));
    // One sample per pixel is ordinary rendering, so the feature starts at 2.
    setFeature(MULTISAMPLE_FEATURE, samples >= 2);
    // Without rendering straight into multisampled textures, multisampled
    // targets are resolved into their textures.
    if (!has(EGLEXT_EXT_multisampled_render_to_texture) && !has(EGLEXT_IMG_multisampled_render_to_texture))
      mMSAANeedsResolve = 1;
  }
  setBits({51}, true);
  const bool occlusionQuery = has(EGLEXT_ARB_occlusion_query);
  const bool occlusionQueryBoolean = has(EGLEXT_EXT_occlusion_query_boolean);
  const bool from330 = notGLES && v >= 330;
  setBits({53}, occlusionQuery);
  setBits({55}, occlusionQueryBoolean);
  setBits({56, 57, 58}, from330);
  // The general query bit is on if any of the three sources is there, while bits 53 and 55 to 58
  // above record which source it was.
  setFeature(52, occlusionQuery || occlusionQueryBoolean || from330);
  // The later tests win. With ARB_occlusion_query but without ARB_occlusion_query2, a 2.1 context
  // gets bits 52 and 53 and not 54; at desktop 3.3 the last test turns 54 on whatever the
  // extensions say.
  bool anySamplesPassed = occlusionQueryBoolean;
  if (occlusionQuery) anySamplesPassed = has(EGLEXT_ARB_occlusion_query2);
  if (from330) anySamplesPassed = true;
  setFeature(54, anySamplesPassed);
  setFeature(59, ((type & TYPES_ALL_SINGLE_BITS) && v >= 320) || gles3 || has(EGLEXT_ARB_sync) ||
                     has(EGLEXT_APPLE_sync) || has(EGLEXT_OES_EGL_sync) || has(EGLEXT_NV_fence) ||
                     has(EGLEXT_APPLE_fence));
  // Transform feedback objects are core from OpenGL 4.0, hence 400 here, where the instancing rows
  // below accept 310 and 330.
  setFeature(TRANSFORM_FEEDBACK_FEATURE, (type & TYPES_ALL_SINGLE_BITS) && v >= 400);
  setFeature(EVDF_DRAW_INSTANCED, ((type & TYPES_ALL_SINGLE_BITS) && v >= 310) || gles3 ||
                                      has(EGLEXT_ARB_draw_instanced) || has(EGLEXT_EXT_draw_instanced) ||
                                      has(EGLEXT_NV_draw_instanced));
  setFeature(EVDF_DRAW_INSTANCED_ARRAYS, ((type & TYPES_ALL_SINGLE_BITS) && v >= 330) || gles3 ||
                                             has(EGLEXT_ARB_instanced_arrays) || has(EGLEXT_EXT_instanced_arrays) ||
                                             has(EGLEXT_NV_instanced_arrays));
}

// More than logging: it also hands the strings to setDriverStrings and may clear a feature, so
// start-up cannot skip it when the log is not wanted.
void CCommonGLDriver::logDriverInformation() {
  IGLInfoSource& info = getInfo();
  os::logf(ELL_INFORMATION, "Driver informations:");
  const char* version = info.getString(GL_VERSION);
  std::string driver = version ? version : "";
  // A version string such as "3.3.0" is logged as "OpenGL 3.3.0", while one that already says
  // "OpenGL ES 3.0" stays as it is. A missing string leaves just the prefix.
  if (driver.find("OpenGL ") == std::string::npos) driver.insert(0, "OpenGL ");
  os::logf(ELL_INFORMATION, "    Driver : %s", driver.c_str());
  const char* renderer = info.getString(GL_RENDERER);
  if (renderer) os::logf(ELL_INFORMATION, "    Renderer : %s", renderer);
  const char* vendor = info.getString(GL_VENDOR);
  if (vendor) os::logf(ELL_INFORMATION, "    Vendor  %s", vendor);
  setDriverStrings(vendor, renderer, driver.c_str());
  if (renderer && std::strstr(renderer, "PowerVR")) setFeature(RENDERER_POWERVR_FEATURE, false);
}

// Finds the capabilities, creates the window target and hands both to the base, then sets the
// first OpenGL state. A failure in discovery or in the base returns false before any of the later
// steps run.
bool CCommonGLDriver::initDriver(const core::dimension2d<s32>& screenSize) {
  if (!discoverCapabilities()) return false;

  // The smart pointer holds the target, so it is released again if initialize fails. The
  // framebuffer argument 0 lets the constructor ask the application for the name.
  IRenderTargetPtr windowTarget = new CScreenRenderTarget(this, screenSize, 0);
  setScreenSize(screenSize);
  setRenderTargetLimits(mCaps.maxColorAttachments, mCaps.maxSamples);
  if (!initialize(windowTarget, mCaps)) return false;

  // Rows read back from OpenGL are packed without padding. With the default alignment of 4, a row
  // of five three-byte pixels would take 16 bytes instead of 15.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  assertGLContext();

  mMaxVertexAttributes = loadProgramFunctions();

  setMode2D(2);
  restoreShadowState();

  clearBuffers(ECB_COLOR);
  storeDetectedFeatures();
  // The interface's own buffers (debug drawing, temporary buffers, the batch
  // ring) are made through this driver once it can make buffers.
  if (!getPositionBuffer()) createDebugDrawResources();
  // Named parameter sets can be made once a driver runs.
  collada::CParameterSetRegistry::getInstance().init(10240, 100);
  return true;
}

// ---- render state ----

namespace {

// The position in each of these tables is the value stored in the state: a DepthFunc of 3 sends
// GL_LEQUAL. Reordering a table changes the meaning of every state that holds such a value.
constexpr GLenum COMPARE_FUNCS[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
constexpr GLenum BLEND_FACTORS[] = {GL_ZERO,
                                    GL_ONE,
                                    GL_SRC_COLOR,
                                    GL_ONE_MINUS_SRC_COLOR,
                                    GL_SRC_ALPHA,
                                    GL_ONE_MINUS_SRC_ALPHA,
                                    GL_DST_COLOR,
                                    GL_ONE_MINUS_DST_COLOR,
                                    GL_DST_ALPHA,
                                    GL_ONE_MINUS_DST_ALPHA,
                                    GL_CONSTANT_COLOR,
                                    GL_ONE_MINUS_CONSTANT_COLOR,
                                    GL_CONSTANT_ALPHA,
                                    GL_ONE_MINUS_CONSTANT_ALPHA,
                                    GL_SRC_ALPHA_SATURATE};
constexpr GLenum BLEND_EQUATIONS[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
constexpr GLenum CULL_FACES[] = {GL_BACK, GL_FRONT, GL_FRONT_AND_BACK};
constexpr GLenum POLYGON_MODES[] = {GL_FILL, GL_LINE, GL_POINT};
// Each wrapping form follows its clamping form, so 3 and 4 are the increments and 5 and 6 the
// decrements.
constexpr GLenum STENCIL_OPS[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_INCR_WRAP, GL_DECR, GL_DECR_WRAP, GL_INVERT};
// Indexed like mBoundBuffers. applyShadowState walks both up to BUFFER_TARGET_COUNT, so a new
// target needs its entry here at the same position.
constexpr GLenum BUFFER_TARGETS[] = {GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER, GL_PIXEL_PACK_BUFFER,
                                     GL_PIXEL_UNPACK_BUFFER};

// A field out of a table's range (a value no render state should hold) is
// sent as the table's first entry rather than read past the table.
template <size_t N>
GLenum lookup(const GLenum (&table)[N], u32 value) {
  // N is deduced from the table passed in, so the check follows a table that grows. A compare
  // function of 9 asserts and then sends GL_NEVER.
  TBX_ASSERT_MSG(value < N, "render-state value %u out of range", value);
  return value < N ? table[value] : table[0];
}

GLenum compareFunc(u32 value) { return lookup(COMPARE_FUNCS, value); }
GLenum blendFactor(u32 value) { return lookup(BLEND_FACTORS, value); }
GLenum blendEquation(u32 value) { return lookup(BLEND_EQUATIONS, value); }
GLenum stencilOp(u32 value) { return lookup(STENCIL_OPS, value); }

// The single-precision 1/255 every colour byte is scaled by.
constexpr f32 BYTE_SCALE = 1.0f / 255.0f;

// Sends the switch without looking at the shadow or updating it. Callers compare first where they
// want to save the call, and record the new value themselves.
void enable(GLenum capability, bool on) {
  if (on)
    glEnable(capability);
  else
    glDisable(capability);
  assertGLContext();
}

// Stencil write mask (bits 0-7), clear stencil (8-15), colour masks (16-19)
// and dither (20) of the frame-buffer state's first word.
u32 stencilWriteMask(const SFramebufferState& f) { return f.StencilAndColorMasks & 0xFF; }
// A word of 0x000F00FF gives 15, all four channels writable, and a stencil write mask of 0xFF.
// Within the four bits, 1 is red, 2 green, 4 blue and 8 alpha.
u32 colorMaskBits(const SFramebufferState& f) { return (f.StencilAndColorMasks >> 16) & 0xF; }
bool ditherOn(const SFramebufferState& f) { return (f.StencilAndColorMasks >> 20) & 1u; }

}  // namespace

// Sends the differences between the requested state and the shadow, group by group, then stores
// what OpenGL now holds. This is right only while every other change to the same OpenGL state also
// goes through the shadow; after a change from outside, applyShadowState has to bring the two
// together again.
void CCommonGLDriver::applyRenderState(const SRenderState& requested) {
  // The override bits count as part of the state sent: the shadow keeps
  // what OpenGL was given.
  const u8 overrideBits = getRenderStateOverride();
  SRenderState overridden;
  if (overrideBits != ERSO_NONE) overridden = withRenderStateOverride(requested, overrideBits);
  // Without an override the request is used in place; the adjusted copy is filled only when an
  // override bit is set.
  const SRenderState& r = overrideBits != ERSO_NONE ? overridden : requested;
  SRenderState& s = mShadowRenderState;
  const CCommonGLFunctionPointerSet& gl = mFunctions;

  // The shadow holds what OpenGL holds, the values of switched-off groups
  // too (they keep what was last sent): a value is sent only when it
  // differs, a group switched back on sends only what changed meanwhile.
  SRenderState held = r;
  if (r.BlendEnable) {
    if (!s.BlendEnable) enable(GL_BLEND, true);
    // Colour and alpha equations travel in one call, so a change in either sends both. The factors
    // below work the same way.
    if (r.BlendEquationRGB != s.BlendEquationRGB || r.BlendEquationAlpha != s.BlendEquationAlpha) {
      gl.blendEquationSeparate(blendEquation(r.BlendEquationRGB), blendEquation(r.BlendEquationAlpha));
      assertGLContext();
    }
    if (r.BlendFactorSrcRGB != s.BlendFactorSrcRGB || r.BlendFactorDestRGB != s.BlendFactorDestRGB ||
        r.BlendFactorSrcAlpha != s.BlendFactorSrcAlpha || r.BlendFactorDestAlpha != s.BlendFactorDestAlpha) {
      gl.blendFuncSeparate(blendFactor(r.BlendFactorSrcRGB), blendFactor(r.BlendFactorDestRGB),
                           blendFactor(r.BlendFactorSrcAlpha), blendFactor(r.BlendFactorDestAlpha));
      assertGLContext();
    }
    if (r.BlendColor != s.BlendColor) {
      gl.blendColor(f32(r.BlendColor.getRed()) * BYTE_SCALE, f32(r.BlendColor.getGreen()) * BYTE_SCALE,
                    f32(r.BlendColor.getBlue()) * BYTE_SCALE, f32(r.BlendColor.getAlpha()) * BYTE_SCALE);
      assertGLContext();
    }
  } else {
    if (s.BlendEnable) enable(GL_BLEND, false);
    // Suppose OpenGL holds source factor 4 and blending goes off with a request of 1. The shadow
    // keeps 4, so turning blending on again with 1 sees the difference and sends it. Recording 1
    // here would lose that call and leave OpenGL blending with 4.
    held.BlendEquationRGB = s.BlendEquationRGB;
    held.BlendEquationAlpha = s.BlendEquationAlpha;
    held.BlendFactorSrcRGB = s.BlendFactorSrcRGB;
    held.BlendFactorDestRGB = s.BlendFactorDestRGB;
    held.BlendFactorSrcAlpha = s.BlendFactorSrcAlpha;
    held.BlendFactorDestAlpha = s.BlendFactorDestAlpha;
    held.BlendColor = s.BlendColor;
  }

  if (r.CullFaceEnable) {
    if (!s.CullFaceEnable) enable(GL_CULL_FACE, true);
    if (r.CullFace != s.CullFace) {
      glCullFace(lookup(CULL_FACES, r.CullFace));
      assertGLContext();
    }
  } else {
    if (s.CullFaceEnable) enable(GL_CULL_FACE, false);
    held.CullFace = s.CullFace;
  }

  // The depth mask is never sent while the depth test is off.
  if (r.DepthTestEnable) {
    if (!s.DepthTestEnable) enable(GL_DEPTH_TEST, true);
    if (r.DepthFunc != s.DepthFunc) {
      glDepthFunc(compareFunc(r.DepthFunc));
      assertGLContext();
    }
    if (r.DepthMask != s.DepthMask) {
      glDepthMask(r.DepthMask ? GL_TRUE : GL_FALSE);
      assertGLContext();
    }
  } else {
    if (s.DepthTestEnable) enable(GL_DEPTH_TEST, false);
    // OpenGL writes no depth from draws while the test is off, so function and mask can wait. A
    // depth clear still obeys the mask OpenGL holds, which is the old one kept here.
    held.DepthFunc = s.DepthFunc;
    held.DepthMask = s.DepthMask;
  }

  // Fill, line and point offsets have separate switches but share one factor and one units value,
  // so these are sent as soon as any of the three is on.
  const bool offsetRequested = r.PolygonOffsetFillEnable || r.PolygonOffsetLineEnable || r.PolygonOffsetPointEnable;
  if (r.PolygonOffsetFillEnable != s.PolygonOffsetFillEnable)
    enable(GL_POLYGON_OFFSET_FILL, r.PolygonOffsetFillEnable);
  if (r.PolygonOffsetLineEnable != s.PolygonOffsetLineEnable)
    enable(GL_POLYGON_OFFSET_LINE, r.PolygonOffsetLineEnable);
  if (r.PolygonOffsetPointEnable != s.PolygonOffsetPointEnable)
    enable(GL_POLYGON_OFFSET_POINT, r.PolygonOffsetPointEnable);
  if (offsetRequested) {
    if (r.PolygonOffsetFactor != s.PolygonOffsetFactor || r.PolygonOffsetUnits != s.PolygonOffsetUnits) {
      glPolygonOffset(r.PolygonOffsetFactor, r.PolygonOffsetUnits);
      assertGLContext();
    }
  } else {
    held.PolygonOffsetFactor = s.PolygonOffsetFactor;
    held.PolygonOffsetUnits = s.PolygonOffsetUnits;
  }

  if (r.SampleCoverageEnable) {
    if (!s.SampleCoverageEnable) enable(GL_SAMPLE_COVERAGE, true);
    if (r.SampleCoverageValue != s.SampleCoverageValue || r.SampleCoverageInvert != s.SampleCoverageInvert) {
      gl.sampleCoverage(r.SampleCoverageValue, r.SampleCoverageInvert ? GL_TRUE : GL_FALSE);
      assertGLContext();
    }
  } else {
    if (s.SampleCoverageEnable) enable(GL_SAMPLE_COVERAGE, false);
    held.SampleCoverageValue = s.SampleCoverageValue;
    held.SampleCoverageInvert = s.SampleCoverageInvert;
  }

  // Function, reference and mask form one OpenGL call and the three operations another, so a
  // change to an operation does not resend the comparison. The stencil write mask is not part of
  // this group; applyFrameBufferState sends it.
  if (r.StencilTestEnable) {
    if (!s.StencilTestEnable) enable(GL_STENCIL_TEST, true);
    if (r.StencilFunc != s.StencilFunc || r.StencilFuncRef != s.StencilFuncRef ||
        r.StencilFuncMask != s.StencilFuncMask) {
      glStencilFunc(compareFunc(r.StencilFunc), static_cast<GLint>(r.StencilFuncRef), r.StencilFuncMask);
      assertGLContext();
    }
    if (r.StencilOpFail != s.StencilOpFail || r.StencilOpZFail != s.StencilOpZFail ||
        r.StencilOpZPass != s.StencilOpZPass) {
      glStencilOp(stencilOp(r.StencilOpFail), stencilOp(r.StencilOpZFail), stencilOp(r.StencilOpZPass));
      assertGLContext();
    }
  } else {
    if (s.StencilTestEnable) enable(GL_STENCIL_TEST, false);
    held.StencilFunc = s.StencilFunc;
    held.StencilFuncRef = s.StencilFuncRef;
    held.StencilFuncMask = s.StencilFuncMask;
    held.StencilOpFail = s.StencilOpFail;
    held.StencilOpZFail = s.StencilOpZFail;
    held.StencilOpZPass = s.StencilOpZPass;
  }

  // Whether the test is on and which function it uses come from the current program, and only the
  // reference comes from the render state. With no program bound, nothing is sent.
  if (queryFeature(38))
    if (const IShader* program = getCurrentProgram()) applyAlphaTest(program, r.AlphaRef);
  if (r.FrontFace != s.FrontFace) {
    // The flip inverts the requested winding: a FrontFace of 0 sends GL_CCW normally and GL_CW
    // while flipped, and a FrontFace of 1 the reverse. The comparison above looks at the requested
    // value alone.
    glFrontFace((r.FrontFace ^ (mFlipFrontFace ? 1u : 0u)) ? GL_CW : GL_CCW);
    assertGLContext();
  }
  if (r.LineWidth != s.LineWidth) {
    glLineWidth(r.LineWidth);
    assertGLContext();
  }
  if (r.PointSize != s.PointSize) {
    glPointSize(r.PointSize);
    assertGLContext();
  }
  if (r.PolygonModeFront != s.PolygonModeFront) {
    glPolygonMode(GL_FRONT, lookup(POLYGON_MODES, r.PolygonModeFront));
    assertGLContext();
  }
  if (r.PolygonModeBack != s.PolygonModeBack) {
    glPolygonMode(GL_BACK, lookup(POLYGON_MODES, r.PolygonModeBack));
    assertGLContext();
  }
  if (r.SampleAlphaToCoverageEnable != s.SampleAlphaToCoverageEnable)
    enable(GL_SAMPLE_ALPHA_TO_COVERAGE, r.SampleAlphaToCoverageEnable);

  // Groups that are on contribute the requested values and groups that are off the kept ones, so
  // the shadow again matches OpenGL. Storing the request itself would break that.
  s = held;
  clearRenderStateDirty();
}

// Nothing in this state is held back by a switch, so each differing value is sent at once and the
// shadow can simply become the request.
void CCommonGLDriver::applyFrameBufferState(const SFramebufferState& f) {
  SFramebufferState& s = mShadowFramebufferState;
  if (f.DepthRangeNear != s.DepthRangeNear || f.DepthRangeFar != s.DepthRangeFar) {
    glDepthRange(f.DepthRangeNear, f.DepthRangeFar);
    assertGLContext();
  }
  // The packed word is compared field by field. Going from 0x000F00FF to 0x000700FF leaves the
  // stencil mask alone and sends only glColorMask, with alpha writing off.
  if (stencilWriteMask(f) != stencilWriteMask(s)) {
    glStencilMask(stencilWriteMask(f));
    assertGLContext();
  }
  const u32 colorMask = colorMaskBits(f);
  if (colorMask != colorMaskBits(s)) {
    glColorMask((colorMask & 1) ? GL_TRUE : GL_FALSE, (colorMask & 2) ? GL_TRUE : GL_FALSE,
                (colorMask & 4) ? GL_TRUE : GL_FALSE, (colorMask & 8) ? GL_TRUE : GL_FALSE);
    assertGLContext();
  }
  // Colours are compared as stored bytes and scaled only when sent: 255 becomes 1.0 and 51 becomes
  // 0.2.
  if (f.ClearColor != s.ClearColor) {
    glClearColor(f32(f.ClearColor.getRed()) * BYTE_SCALE, f32(f.ClearColor.getGreen()) * BYTE_SCALE,
                 f32(f.ClearColor.getBlue()) * BYTE_SCALE, f32(f.ClearColor.getAlpha()) * BYTE_SCALE);
    assertGLContext();
  }
  if (f.ClearDepth != s.ClearDepth) {
    glClearDepth(f.ClearDepth);
    assertGLContext();
  }
  if (ditherOn(f) != ditherOn(s)) enable(GL_DITHER, ditherOn(f));
  if (f.getClearStencil() != s.getClearStencil()) {
    glClearStencil(f.getClearStencil());
    assertGLContext();
  }
  s = f;
  clearFramebufferStateDirty();
}

// Keeps a shadow of its own, apart from the render state, because the program has a say in it. A
// null program changes nothing; a program without an alpha test turns the test off.
void CCommonGLDriver::applyAlphaTest(const IShader* program, f32 alphaRef) {
  if (!program) return;
  if (program->hasAlphaTest()) {
    const u8 func = program->getAlphaFunc();
    if (!mShadowAlphaTestEnable) {
      enable(GL_ALPHA_TEST, true);
      mShadowAlphaTestEnable = true;
    }
    // Function and reference stay in the shadow while the test is off, so switching between
    // programs with and without the test resends them only when they differ.
    if (func != mShadowAlphaFunc || alphaRef != mShadowAlphaRef) {
      mFunctions.alphaFunc(compareFunc(func), alphaRef);
      assertGLContext();
      mShadowAlphaFunc = func;
      mShadowAlphaRef = alphaRef;
    }
  } else if (mShadowAlphaTestEnable) {
    enable(GL_ALPHA_TEST, false);
    mShadowAlphaTestEnable = false;
  }
}

// Adapts a projection to the current target: a vertical mirror while the front face is flipped,
// then the window's rotation. The mirror reverses the winding of every triangle, which is what the
// flipped glFrontFace value makes up for, so the two must change together.
core::matrix4 CCommonGLDriver::compensateProjection(const core::matrix4& projection) const {
  core::matrix4 m = projection;
  if (mFlipFrontFace)
    for (u32 row = 0; row < 4; ++row) m[4 * row + 1] = -m[4 * row + 1];
  const IRenderTarget* target = getCurrentRenderTarget();
  // Only the window is turned. The mask keeps the orientation within the four entries of the
  // tables below.
  const u32 quarterTurns = target && target == getWindowTarget() ? target->getOrientation() & 3u : 0u;
  if (quarterTurns == 0) return m;
  // Clip-space x and y turned by quarter turns: (x, y) -> (c x - s y, s x + c y).
  static constexpr f32 COS[4] = {1.0f, 0.0f, -1.0f, 0.0f};
  static constexpr f32 SIN[4] = {0.0f, 1.0f, 0.0f, -1.0f};
  // For one quarter turn c is 0 and s is 1, so (x, y) becomes (-y, x); for two turns c is -1 and s
  // is 0, which gives (-x, -y).
  const f32 c = COS[quarterTurns];
  const f32 s = SIN[quarterTurns];
  for (u32 row = 0; row < 4; ++row) {
    // Both values are copied first, because the new x is written before the new y is computed from
    // the old x.
    const f32 x = m[4 * row];
    const f32 y = m[4 * row + 1];
    m[4 * row] = c * x - s * y;
    m[4 * row + 1] = s * x + c * y;
  }
  return m;
}

// The tag says how a rectangle was converted: 0x100 for the unturned window, 0x101 after a quarter
// turn, 0 for any other target. A turned window therefore resends its rectangles, while two
// texture targets with equal rectangles share the same OpenGL values.
s32 CCommonGLDriver::getRectangleTag() const {
  const IRenderTarget* target = getCurrentRenderTarget();
  // Never 0 for the window, so that the same rectangle on another target is
  // sent again.
  return target && target == getWindowTarget() ? 0x100 | target->getOrientation() : 0;
}

// Converts a rectangle counted from the top left into x, y, width and height for glViewport and
// glScissor. When it answers false, out has not been written and must not be used.
bool CCommonGLDriver::toWindowRect(const core::rect<s32>& area, bool allowEmpty, s32 (&out)[4],
                                   bool forceFlip) const {
  // Sides and places in 64 bits: a rectangle from a caller may span more
  // than s32 holds.
  const auto fits = [](s64 value) { return value >= INT32_MIN && value <= INT32_MAX; };
  // Corners at -2000000000 and 2000000000 lie 4000000000 apart, more than s32 holds. The 64-bit
  // difference is exact, and the range test below refuses it.
  s64 width = s64(area.LowerRightCorner.X) - area.UpperLeftCorner.X;
  s64 height = s64(area.LowerRightCorner.Y) - area.UpperLeftCorner.Y;
  if (!allowEmpty && (width <= 0 || height <= 0)) return false;
  if (!fits(width) || !fits(height)) return false;
  const IRenderTarget* target = getCurrentRenderTarget();
  // Having no target at all counts as being off the window.
  if (!target || target != getWindowTarget()) {
    // Reached with a negative side only when empty rectangles are allowed. OpenGL rejects negative
    // sizes, so such a side becomes 0.
    width = std::max<s64>(width, 0);
    height = std::max<s64>(height, 0);
    s64 y = area.UpperLeftCorner.Y;
    // On a target 256 high, a rectangle from y 10 to y 60 is 50 high and starts at 256 - 50 - 10 =
    // 196 from the bottom. Without forceFlip the y goes out unchanged.
    if (forceFlip && target) y = s64(target->getSize().Height) - height - area.UpperLeftCorner.Y;
    if (!fits(y)) return false;
    out[0] = area.UpperLeftCorner.X;
    out[1] = static_cast<s32>(y);
    out[2] = static_cast<s32>(width);
    out[3] = static_cast<s32>(height);
    return true;
  }
  // The window: turned and placed as the surface is, y counted from the bottom.
  s32 x0 = area.UpperLeftCorner.X, y0 = area.UpperLeftCorner.Y;
  s32 x1 = area.LowerRightCorner.X, y1 = area.LowerRightCorner.Y;
  // The corners are converted in place, each on its own. After a turn they may no longer be the
  // upper left and lower right ones, so the smaller and larger values are sorted out below.
  toSurface(x0, y0);
  toSurface(x1, y1);
  const s32 left = std::min(x0, x1);
  const s32 top = std::min(y0, y1);
  width = s64(std::max(x0, x1)) - left;
  height = s64(std::max(y0, y1)) - top;
  const core::dimension2d<s32>& size = target->getSize();
  const core::dimension2d<s32>& margins = target->getSurfaceMargins();
  // After an odd number of quarter turns the surface's height is the target's width, so the width
  // and its margin are the ones that count.
  const s64 windowHeight =
      (target->getOrientation() & 1) ? s64(size.Width) + margins.Width : s64(size.Height) + margins.Height;
  // With a surface 720 high, a rectangle 100 high that starts 20 from the top gets y = 720 - 100 -
  // 20 = 600.
  const s64 y = windowHeight - height - top;
  if (!fits(width) || !fits(height) || !fits(y)) return false;
  out[0] = left;
  out[1] = static_cast<s32>(y);
  out[2] = static_cast<s32>(width);
  out[3] = static_cast<s32>(height);
  return true;
}

void CCommonGLDriver::setViewportImpl(const core::rect<s32>& requested) {
  const IRenderTarget* target = getCurrentRenderTarget();
  TBX_ASSERT_MSG(target, "a viewport without a render target");
  TBX_ASSERT_MSG(!target || target->getViewport() == requested, "the viewport is not the render target's");
  core::rect<s32> area = requested;
  // The debugger option shrinks the viewport to one pixel at its upper left corner. This happens
  // before the comparison with the shadow, so switching the option on or off takes effect at the
  // next call.
  const u8* options = debugger::getViewOptions();
  if (options && options[debugger::VIEW_OPTION_ONE_PIXEL_VIEWPORT])
    area.LowerRightCorner = core::position2d<s32>(area.UpperLeftCorner.X + 1, area.UpperLeftCorner.Y + 1);
  const s32 tag = getRectangleTag();
  if (tag == mShadowViewportTag && area == mShadowViewport) return;
  s32 window[4];
  // An empty or unrepresentable viewport is dropped. The shadow is not touched either, so it still
  // describes what OpenGL holds.
  if (!toWindowRect(area, false, window)) return;
  glViewport(window[0], window[1], window[2], window[3]);
  assertGLContext();
  // The shadow keeps the rectangle as it was before conversion, together with the tag, so a
  // repeated call can return without converting anything.
  mShadowViewport = area;
  mShadowViewportTag = tag;
}

void CCommonGLDriver::setScissor(bool enableTest, const core::rect<s32>& area) {
  if (!enableTest) {
    // Switching the test off leaves the shadow rectangle alone, since OpenGL keeps its scissor box
    // as well.
    if (mShadowScissorEnable) {
      enable(GL_SCISSOR_TEST, false);
      mShadowScissorEnable = false;
    }
    return;
  }
  const bool wasOn = mShadowScissorEnable;
  if (!wasOn) {
    enable(GL_SCISSOR_TEST, true);
    mShadowScissorEnable = true;
  }
  const s32 tag = getRectangleTag();
  // The early return needs the test to have been on already. When it has just been switched on,
  // the rectangle is sent even if it equals the shadow.
  if (wasOn && tag == mShadowScissorTag && area == mShadowScissorRect) return;
  s32 window[4];
  if (!toWindowRect(area, false, window)) return;
  glScissor(window[0], window[1], window[2], window[3]);
  assertGLContext();
  mShadowScissorRect = area;
  mShadowScissorTag = tag;
}

// Keeps mActiveTextureUnit equal to OpenGL's active unit, so asking for the same unit twice costs
// no call. The main thread rule protects this plain, unsynchronised field.
void CCommonGLDriver::setActiveTexture(u32 unit) {
  TBX_ASSERT_MSG(tbx::IsMainThread(), "texture units are changed on the main thread only");
  TBX_ASSERT_MSG(unit < mCaps.maxTextureUnits, "texture unit %u of %u", unit, mCaps.maxTextureUnits);
  if (unit == mActiveTextureUnit) return;
  // OpenGL numbers its texture unit constants consecutively from GL_TEXTURE0, so unit 3 is
  // GL_TEXTURE0 + 3.
  mFunctions.activeTexture(GL_TEXTURE0 + unit);
  mActiveTextureUnit = unit;
  assertGLContext();
}

// Sends the shadow without comparing, so that OpenGL matches it again whatever OpenGL held before.
// Values of groups that are switched off go out too, because applyRenderState counts on the shadow
// being true for them as well.
void CCommonGLDriver::applyShadowState() {
  const SRenderState& s = mShadowRenderState;
  const SFramebufferState& b = mShadowFramebufferState;
  const CCommonGLFunctionPointerSet& gl = mFunctions;

  enable(GL_BLEND, s.BlendEnable);
  if (queryFeature(38)) {
    enable(GL_ALPHA_TEST, mShadowAlphaTestEnable);
    gl.alphaFunc(compareFunc(mShadowAlphaFunc), mShadowAlphaRef);
    assertGLContext();
  }
  const bool separate = queryFeature(34);
  if (queryFeature(33)) {
    // Without separate blending one equation serves both colour and alpha, and the colour's is
    // taken.
    if (separate)
      gl.blendEquationSeparate(blendEquation(s.BlendEquationRGB), blendEquation(s.BlendEquationAlpha));
    else
      gl.blendEquation(blendEquation(s.BlendEquationRGB));
    assertGLContext();
  }
  if (separate) {
    gl.blendFuncSeparate(blendFactor(s.BlendFactorSrcRGB), blendFactor(s.BlendFactorDestRGB),
                         blendFactor(s.BlendFactorSrcAlpha), blendFactor(s.BlendFactorDestAlpha));
  } else {
    // One factor pair only: the colour's. An alpha factor of its own cannot
    // be expressed without separate blending.
    glBlendFunc(blendFactor(s.BlendFactorSrcRGB), blendFactor(s.BlendFactorDestRGB));
  }
  assertGLContext();
  // The constant colour is shadowed too, so it is sent with the rest.
  gl.blendColor(f32(s.BlendColor.getRed()) * BYTE_SCALE, f32(s.BlendColor.getGreen()) * BYTE_SCALE,
                f32(s.BlendColor.getBlue()) * BYTE_SCALE, f32(s.BlendColor.getAlpha()) * BYTE_SCALE);
  assertGLContext();

  const u32 colorMask = colorMaskBits(b);
  glColorMask((colorMask & 1) ? GL_TRUE : GL_FALSE, (colorMask & 2) ? GL_TRUE : GL_FALSE,
              (colorMask & 4) ? GL_TRUE : GL_FALSE, (colorMask & 8) ? GL_TRUE : GL_FALSE);
  assertGLContext();
  glClearColor(f32(b.ClearColor.getRed()) * BYTE_SCALE, f32(b.ClearColor.getGreen()) * BYTE_SCALE,
               f32(b.ClearColor.getBlue()) * BYTE_SCALE, f32(b.ClearColor.getAlpha()) * BYTE_SCALE);
  assertGLContext();

  enable(GL_CULL_FACE, s.CullFaceEnable);
  glCullFace(lookup(CULL_FACES, s.CullFace));
  assertGLContext();
  // The flip has to be worked in here just as applyRenderState does it, since the shadow stores
  // the requested winding without the flip.
  glFrontFace((s.FrontFace ^ (mFlipFrontFace ? 1u : 0u)) ? GL_CW : GL_CCW);
  assertGLContext();

  enable(GL_DEPTH_TEST, s.DepthTestEnable);
  glDepthFunc(compareFunc(s.DepthFunc));
  assertGLContext();
  // Sent even while the depth test is off, unlike in applyRenderState: here the point is that the
  // shadow's mask and OpenGL's agree.
  glDepthMask(s.DepthMask ? GL_TRUE : GL_FALSE);
  assertGLContext();
  glClearDepth(b.ClearDepth);
  assertGLContext();
  glDepthRange(b.DepthRangeNear, b.DepthRangeFar);
  assertGLContext();

  enable(GL_DITHER, ditherOn(b));

  glLineWidth(s.LineWidth);
  assertGLContext();
  glPointSize(s.PointSize);
  assertGLContext();
  glPolygonMode(GL_FRONT, lookup(POLYGON_MODES, s.PolygonModeFront));
  assertGLContext();
  glPolygonMode(GL_BACK, lookup(POLYGON_MODES, s.PolygonModeBack));
  assertGLContext();

  enable(GL_POLYGON_OFFSET_FILL, s.PolygonOffsetFillEnable);
  enable(GL_POLYGON_OFFSET_LINE, s.PolygonOffsetLineEnable);
  enable(GL_POLYGON_OFFSET_POINT, s.PolygonOffsetPointEnable);
  glPolygonOffset(s.PolygonOffsetFactor, s.PolygonOffsetUnits);
  assertGLContext();

  enable(GL_SAMPLE_ALPHA_TO_COVERAGE, s.SampleAlphaToCoverageEnable);
  enable(GL_SAMPLE_COVERAGE, s.SampleCoverageEnable);
  gl.sampleCoverage(s.SampleCoverageValue, s.SampleCoverageInvert ? GL_TRUE : GL_FALSE);
  assertGLContext();

  enable(GL_SCISSOR_TEST, mShadowScissorEnable);
  s32 window[4];
  // Empty rectangles are allowed here, because the shadow may hold one, and the box is sent even
  // with the test off. A rectangle that cannot be expressed is skipped.
  if (toWindowRect(mShadowScissorRect, true, window)) {
    glScissor(window[0], window[1], window[2], window[3]);
    assertGLContext();
  }

  enable(GL_STENCIL_TEST, s.StencilTestEnable);
  glStencilFunc(compareFunc(s.StencilFunc), static_cast<GLint>(s.StencilFuncRef), s.StencilFuncMask);
  assertGLContext();
  glStencilOp(stencilOp(s.StencilOpFail), stencilOp(s.StencilOpZFail), stencilOp(s.StencilOpZPass));
  assertGLContext();
  glStencilMask(stencilWriteMask(b));
  assertGLContext();
  glClearStencil(b.getClearStencil());
  assertGLContext();

  // The active unit goes out without the shortcut in setActiveTexture, which would return early
  // because the shadow already holds this unit.
  gl.activeTexture(GL_TEXTURE0 + mActiveTextureUnit);
  assertGLContext();
  // Texture bindings are not resent. Their records are cleared, so none of them claims a texture
  // that OpenGL may no longer have bound. The qualified name picks this class's version even if a
  // derived class has its own.
  CCommonGLDriver::afterTextureReplacement();
  for (u32 target = 0; target < BUFFER_TARGET_COUNT; ++target) {
    // A recorded name of 0 is sent like any other and unbinds the target, so no foreign buffer
    // stays bound there.
    gl.bindBuffer(BUFFER_TARGETS[target], mBoundBuffers[target].load(std::memory_order_relaxed));
    assertGLContext();
  }
}

// Reads and logs the pending errors and answers whether there were any. Reading an error clears it
// in OpenGL, so a second call right afterwards reports only newer ones.
bool CCommonGLDriver::reportGLErrors() {
  assertGLContext();
  // OpenGL keeps one flag per kind of error; a broken context that never
  // answers GL_NO_ERROR must not keep the loop going.
  constexpr u32 MOST_ERRORS = 64;
  bool any = false;
  for (u32 i = 0; i < MOST_ERRORS; ++i) {
    // Asked through the info source, the same object that answers the start-up queries, rather
    // than by calling OpenGL directly.
    const u32 error = getInfo().getError();
    if (error == GL_NO_ERROR) break;
    any = true;
    switch (error) {
      case GL_INVALID_ENUM:
        os::log("GL_INVALID_ENUM", ELL_ERROR);
        break;
      case GL_INVALID_VALUE:
        os::log("GL_INVALID_VALUE", ELL_ERROR);
        break;
      case GL_INVALID_OPERATION:
        os::log("GL_INVALID_OPERATION", ELL_ERROR);
        break;
      case GL_STACK_OVERFLOW:
        os::log("GL_STACK_OVERFLOW", ELL_ERROR);
        break;
      case GL_STACK_UNDERFLOW:
        os::log("GL_STACK_UNDERFLOW", ELL_ERROR);
        break;
      case GL_OUT_OF_MEMORY:
        os::log("GL_OUT_OF_MEMORY", ELL_ERROR);
        break;
      case GL_INVALID_FRAMEBUFFER_OPERATION:
        os::log("GL_INVALID_FRAMEBUFFER_OPERATION", ELL_ERROR);
        break;
      default:
        os::logf(ELL_ERROR, "GL Unknown error 0x%x", error);
        break;
    }
  }
  return any;
}

// ---- window targets and texture replacement ----

bool CCommonGLDriver::createWindowRenderTarget(IRenderTargetPtr& out, void*) {
  // The size of 0 by 0 is a start value, and the framebuffer name 0 makes the constructor ask the
  // application. The second argument is ignored and creation always reports success.
  out = new CScreenRenderTarget(this, core::dimension2d<s32>(0, 0), 0);
  return true;
}

// Forgets which texture each unit holds without unbinding anything in OpenGL. A stale record could
// match a texture that is no longer bound, and a null one cannot. The stores are relaxed, so they
// order no other memory between threads.
void CCommonGLDriver::afterTextureReplacement() {
  for (auto& units : mBoundTextures)
    for (std::atomic<const ITexture*>& texture : units) texture.store(nullptr, std::memory_order_relaxed);
}

}  // namespace orvane::video
