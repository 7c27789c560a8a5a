// The OpenGL entry points beyond OpenGL 1.1 that the driver calls through
// pointers, fetched once at start-up under their core, ARB, EXT and vendor
// names, and the wrappers that call through them.
#pragma once

#include "glContext.h"
#include "glExtensions.h"
#include "openGL.h"

namespace orvane::video {

// What decides whether an entry point can be trusted: the context's family,
// version and extensions.
struct SGLContextFacts {
  u32 DriverType = 0;
  u32 GLVersion = 0;
  const CGLExtensionSet* Extensions = nullptr;
};

// The address of an entry point, only when the context's version or one of
// its extensions provides that very name: GLX hands out addresses for names
// a context does not have (Mesa for any name at all), so an address alone
// proves nothing. Null for names the driver does not know.
void* loadTrustedEntryPoint(const char* name, const SGLContextFacts& facts, IGLInfoSource& source);

// Entry points without a prototype in the desktop headers.
using PFNGLALPHAFUNCPROC = void(APIENTRYP)(GLenum func, GLfloat ref);
using PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC = void(APIENTRYP)();
using PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEPROC = void(APIENTRYP)(GLenum target, GLenum attachment,
                                                                 GLenum textarget, GLuint texture, GLint level,
                                                                 GLsizei samples);

class CCommonGLFunctionPointerSet {
 public:
  // Fills every group once (later calls change nothing); an entry point that
  // does not resolve, or is not trusted, stays null.
  void load(const SGLContextFacts& facts, IGLInfoSource& source);

  // ---- wrappers: each checks its pointer and skips a call through null ----
  void blendEquation(GLenum mode) const;
  void blendColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) const;
  void blendEquationSeparate(GLenum rgb, GLenum alpha) const;
  void blendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha) const;
  void sampleCoverage(GLfloat value, GLboolean invert) const;
  void activeTexture(GLenum unit) const;
  void alphaFunc(GLenum func, GLfloat ref) const;
  void bindBuffer(GLenum target, GLuint buffer) const;
  void bindFramebuffer(GLenum target, GLuint framebuffer) const;
  void drawArraysInstanced(GLenum mode, GLint first, GLsizei count, GLsizei instances) const;
  void drawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* indices,
                             GLsizei instances) const;
  void bindTransformFeedback(GLenum target, GLuint id) const;
  void beginTransformFeedback(GLenum primitiveMode) const;
  void endTransformFeedback() const;
  // Sync objects where the context has them, else NV or APPLE fences: the
  // handle is a sync object or a fence name.
  u64 fenceSync(GLenum condition, GLbitfield flags) const;
  // GL_CONDITION_SATISFIED, GL_TIMEOUT_EXPIRED (or another wait status of
  // sync objects). With fences a timeout other than 0 blocks until done.
  GLenum clientWaitSync(u64 handle, GLbitfield flags, u64 timeoutNanoseconds) const;
  void deleteFence(u64 handle) const;

  // 1. buffers
  PFNGLGENBUFFERSPROC pGlGenBuffers = nullptr;
  PFNGLDELETEBUFFERSPROC pGlDeleteBuffers = nullptr;
  PFNGLBINDBUFFERPROC pGlBindBuffer = nullptr;
  PFNGLBINDBUFFERBASEPROC pGlBindBufferBase = nullptr;
  PFNGLBUFFERDATAPROC pGlBufferData = nullptr;
  PFNGLBUFFERSUBDATAPROC pGlBufferSubData = nullptr;
  PFNGLMAPBUFFERPROC pGlMapBuffer = nullptr;
  PFNGLUNMAPBUFFERPROC pGlUnmapBuffer = nullptr;
  PFNGLGETBUFFERPOINTERVPROC pGlGetBufferPointerv = nullptr;
  PFNGLMAPBUFFERRANGEPROC pGlMapBufferRange = nullptr;
  PFNGLFLUSHMAPPEDBUFFERRANGEPROC pGlFlushMappedBufferRange = nullptr;
  // 2. frame-buffer objects (core or EXT names)
  PFNGLBINDFRAMEBUFFERPROC pGlBindFramebuffer = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC pGlDeleteFramebuffers = nullptr;
  PFNGLGENFRAMEBUFFERSPROC pGlGenFramebuffers = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC pGlCheckFramebufferStatus = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC pGlFramebufferTexture2D = nullptr;
  PFNGLBINDRENDERBUFFERPROC pGlBindRenderbuffer = nullptr;
  PFNGLDELETERENDERBUFFERSPROC pGlDeleteRenderbuffers = nullptr;
  PFNGLGENRENDERBUFFERSPROC pGlGenRenderbuffers = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC pGlRenderbufferStorage = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC pGlFramebufferRenderbuffer = nullptr;
  PFNGLGENERATEMIPMAPPROC pGlGenerateMipmap = nullptr;
  // 3. multisampling
  PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC pGlRenderbufferStorageMultisample = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEPROC pGlFramebufferTexture2DMultisample = nullptr;
  PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC pGlResolveMultisampleFramebufferAPPLE = nullptr;
  // 4. blit
  PFNGLBLITFRAMEBUFFERPROC pGlBlitFramebuffer = nullptr;
  // 5. invalidate (or discard, which takes the same arguments)
  PFNGLINVALIDATEFRAMEBUFFERPROC pGlInvalidateFramebuffer = nullptr;
  // 6. blending, stencil, coverage, texturing
  PFNGLBLENDEQUATIONPROC pGlBlendEquation = nullptr;
  PFNGLBLENDCOLORPROC pGlBlendColor = nullptr;
  PFNGLBLENDEQUATIONSEPARATEPROC pGlBlendEquationSeparate = nullptr;
  PFNGLBLENDFUNCSEPARATEPROC pGlBlendFuncSeparate = nullptr;
  PFNGLSTENCILFUNCSEPARATEPROC pGlStencilFuncSeparate = nullptr;
  PFNGLSTENCILOPSEPARATEPROC pGlStencilOpSeparate = nullptr;
  PFNGLSTENCILMASKSEPARATEPROC pGlStencilMaskSeparate = nullptr;
  PFNGLSAMPLECOVERAGEPROC pGlSampleCoverage = nullptr;
  PFNGLACTIVETEXTUREPROC pGlActiveTexture = nullptr;
  PFNGLCOMPRESSEDTEXIMAGE2DPROC pGlCompressedTexImage2D = nullptr;
  PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC pGlCompressedTexSubImage2D = nullptr;
  PFNGLTEXIMAGE3DPROC pGlTexImage3D = nullptr;
  PFNGLTEXSUBIMAGE3DPROC pGlTexSubImage3D = nullptr;
  PFNGLCOMPRESSEDTEXIMAGE3DPROC pGlCompressedTexImage3D = nullptr;
  PFNGLCOMPRESSEDTEXSUBIMAGE3DPROC pGlCompressedTexSubImage3D = nullptr;
  PFNGLDRAWBUFFERSPROC pGlDrawBuffers = nullptr;
  PFNGLTEXSTORAGE1DPROC pGlTexStorage1D = nullptr;
  PFNGLTEXSTORAGE2DPROC pGlTexStorage2D = nullptr;
  PFNGLTEXSTORAGE3DPROC pGlTexStorage3D = nullptr;
  // 7. queries
  PFNGLGENQUERIESPROC pGlGenQueries = nullptr;
  PFNGLDELETEQUERIESPROC pGlDeleteQueries = nullptr;
  PFNGLBEGINQUERYPROC pGlBeginQuery = nullptr;
  PFNGLENDQUERYPROC pGlEndQuery = nullptr;
  PFNGLGETQUERYOBJECTUIVPROC pGlGetQueryObjectuiv = nullptr;
  // 8. sync objects (core or APPLE names), then the NV or APPLE fences
  PFNGLFENCESYNCPROC pGlFenceSync = nullptr;
  void* pGlFenceSyncReserved = nullptr;  // never loaded
  PFNGLDELETESYNCPROC pGlDeleteSync = nullptr;
  PFNGLCLIENTWAITSYNCPROC pGlClientWaitSync = nullptr;
  PFNGLGETSYNCIVPROC pGlGetSynciv = nullptr;
  PFNGLGENFENCESNVPROC pGlGenFences = nullptr;
  PFNGLDELETEFENCESNVPROC pGlDeleteFences = nullptr;
  PFNGLSETFENCENVPROC pGlSetFenceNV = nullptr;
  PFNGLSETFENCEAPPLEPROC pGlSetFenceAPPLE = nullptr;
  PFNGLTESTFENCENVPROC pGlTestFence = nullptr;
  PFNGLFINISHFENCENVPROC pGlFinishFence = nullptr;
  // 9. transform feedback
  PFNGLGENTRANSFORMFEEDBACKSPROC pGlGenTransformFeedbacks = nullptr;
  PFNGLDELETETRANSFORMFEEDBACKSPROC pGlDeleteTransformFeedbacks = nullptr;
  PFNGLBINDTRANSFORMFEEDBACKPROC pGlBindTransformFeedback = nullptr;
  PFNGLBEGINTRANSFORMFEEDBACKPROC pGlBeginTransformFeedback = nullptr;
  PFNGLENDTRANSFORMFEEDBACKPROC pGlEndTransformFeedback = nullptr;
  // 10. alpha function
  PFNGLALPHAFUNCPROC pGlAlphaFunc = nullptr;
  // 11. instanced drawing
  PFNGLDRAWARRAYSINSTANCEDPROC pGlDrawArraysInstanced = nullptr;
  PFNGLDRAWELEMENTSINSTANCEDPROC pGlDrawElementsInstanced = nullptr;

 private:
  bool mLoaded = false;
};

}  // namespace orvane::video
