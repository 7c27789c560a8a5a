// Loading the driver's entry points group by group with their fallback names,
// trusting a name only with the version or extension that provides it, and
// the wrappers that call through the pointers.
#include "CCommonGLFunctionPointerSet.h"

#include <cstring>
#include <initializer_list>

#include "tbx/core/assert.h"

namespace orvane::video {

namespace {

// Marks an unused extension slot in the table. provides tests for it before asking the extension
// set, so the value is never looked up as an extension.
constexpr u16 NO_EXTENSION = 0xFFFF;

// An entry point and what provides it: a desktop and a GL ES version
// (major x 100 + minor, 0 = never) and up to two extensions.
struct SProvider {
  // The exact, case-sensitive name, suffix included. Names with and without a suffix have rows of
  // their own, because different extensions provide them.
  const char* Name;
  // For example, 150 stands for 1.5 and 430 for 4.3. A row with 0 in both version columns, as the
  // suffixed names have, can be satisfied only through its extensions.
  u16 Desktop;
  u16 ES;
  // Either extension is enough by itself; they are alternatives, not joint conditions. A row that
  // leaves them out relies on the version alone.
  u16 Extension = NO_EXTENSION;
  u16 OtherExtension = NO_EXTENSION;
};

// A name must have a row here before loadTrustedEntryPoint will resolve it; without one it asserts
// and returns null. So a new get call in load needs a new row as well. The rows for programs,
// shaders and uniforms are not used by load and answer direct calls of loadTrustedEntryPoint. An
// extension belongs in a row only if it defines the function under exactly that name.
constexpr SProvider PROVIDERS[] = {
    // buffers
    {"glGenBuffers", 150, 200},
    {"glDeleteBuffers", 150, 200},
    {"glBindBuffer", 150, 200},
    {"glBindBufferBase", 300, 300, EGLEXT_ARB_uniform_buffer_object},
    {"glBufferData", 150, 200},
    {"glBufferSubData", 150, 200},
    {"glMapBuffer", 150, 0},
    {"glUnmapBuffer", 150, 300},
    {"glGetBufferPointerv", 150, 300},
    {"glMapBufferRange", 300, 300, EGLEXT_ARB_map_buffer_range},
    {"glFlushMappedBufferRange", 300, 300, EGLEXT_ARB_map_buffer_range},
    // frame-buffer objects
    {"glBindFramebuffer", 300, 200, EGLEXT_ARB_framebuffer_object},
    {"glDeleteFramebuffers", 300, 200, EGLEXT_ARB_framebuffer_object},
    {"glGenFramebuffers", 300, 200, EGLEXT_ARB_framebuffer_object},
    {"glCheckFramebufferStatus", 300, 200, EGLEXT_ARB_framebuffer_object},
    {"glFramebufferTexture2D", 300, 200, EGLEXT_ARB_framebuffer_object},
    {"glBindRenderbuffer", 300, 200, EGLEXT_ARB_framebuffer_object},
    {"glDeleteRenderbuffers", 300, 200, EGLEXT_ARB_framebuffer_object},
    {"glGenRenderbuffers", 300, 200, EGLEXT_ARB_framebuffer_object},
    {"glRenderbufferStorage", 300, 200, EGLEXT_ARB_framebuffer_object},
    {"glFramebufferRenderbuffer", 300, 200, EGLEXT_ARB_framebuffer_object},
    {"glGenerateMipmap", 300, 200, EGLEXT_ARB_framebuffer_object},
    {"glBindFramebufferEXT", 0, 0, EGLEXT_EXT_framebuffer_object},
    {"glDeleteFramebuffersEXT", 0, 0, EGLEXT_EXT_framebuffer_object},
    {"glGenFramebuffersEXT", 0, 0, EGLEXT_EXT_framebuffer_object},
    {"glCheckFramebufferStatusEXT", 0, 0, EGLEXT_EXT_framebuffer_object},
    {"glFramebufferTexture2DEXT", 0, 0, EGLEXT_EXT_framebuffer_object},
    {"glBindRenderbufferEXT", 0, 0, EGLEXT_EXT_framebuffer_object},
    {"glDeleteRenderbuffersEXT", 0, 0, EGLEXT_EXT_framebuffer_object},
    {"glGenRenderbuffersEXT", 0, 0, EGLEXT_EXT_framebuffer_object},
    {"glRenderbufferStorageEXT", 0, 0, EGLEXT_EXT_framebuffer_object},
    {"glFramebufferRenderbufferEXT", 0, 0, EGLEXT_EXT_framebuffer_object},
    {"glGenerateMipmapEXT", 0, 0, EGLEXT_EXT_framebuffer_object},
    // multisampling
    {"glRenderbufferStorageMultisample", 300, 300, EGLEXT_ARB_framebuffer_object},
    {"glRenderbufferStorageMultisampleEXT", 0, 0, EGLEXT_EXT_framebuffer_multisample,
     EGLEXT_EXT_multisampled_render_to_texture},
    {"glRenderbufferStorageMultisampleIMG", 0, 0, EGLEXT_IMG_multisampled_render_to_texture},
    {"glRenderbufferStorageMultisampleAPPLE", 0, 0, EGLEXT_APPLE_framebuffer_multisample},
    {"glRenderbufferStorageMultisampleNV", 0, 0, EGLEXT_NV_framebuffer_multisample},
    {"glRenderbufferStorageMultisampleANGLE", 0, 0, EGLEXT_ANGLE_framebuffer_multisample},
    {"glResolveMultisampleFramebufferAPPLE", 0, 0, EGLEXT_APPLE_framebuffer_multisample},
    {"glFramebufferTexture2DMultisampleEXT", 0, 0, EGLEXT_EXT_multisampled_render_to_texture},
    {"glFramebufferTexture2DMultisampleIMG", 0, 0, EGLEXT_IMG_multisampled_render_to_texture},
    // blit and invalidate
    {"glBlitFramebuffer", 300, 300, EGLEXT_ARB_framebuffer_object},
    {"glBlitFramebufferEXT", 0, 0, EGLEXT_EXT_framebuffer_blit},
    {"glBlitFramebufferNV", 0, 0, EGLEXT_NV_framebuffer_blit},
    {"glBlitFramebufferANGLE", 0, 0, EGLEXT_ANGLE_framebuffer_blit},
    {"glInvalidateFramebuffer", 430, 300, EGLEXT_ARB_invalidate_subdata},
    {"glDiscardFramebufferEXT", 0, 0, EGLEXT_EXT_discard_framebuffer},
    // blending, stencil, coverage, texturing
    {"glBlendEquation", 140, 200},
    {"glBlendColor", 140, 200},
    {"glBlendEquationSeparate", 200, 200},
    {"glBlendFuncSeparate", 140, 200},
    {"glStencilFuncSeparate", 200, 200},
    {"glStencilOpSeparate", 200, 200},
    {"glStencilMaskSeparate", 200, 200},
    {"glSampleCoverage", 130, 100},
    {"glActiveTexture", 130, 100},
    {"glCompressedTexImage2D", 130, 100},
    {"glCompressedTexSubImage2D", 130, 100},
    {"glTexImage3D", 120, 300},
    {"glTexSubImage3D", 120, 300},
    {"glCompressedTexImage3D", 130, 300},
    {"glCompressedTexSubImage3D", 130, 300},
    {"glDrawBuffers", 200, 300},
    {"glTexStorage1D", 420, 0, EGLEXT_ARB_texture_storage},
    {"glTexStorage2D", 420, 300, EGLEXT_ARB_texture_storage},
    {"glTexStorage3D", 420, 300, EGLEXT_ARB_texture_storage},
    {"glTexStorage2DEXT", 0, 0, EGLEXT_EXT_texture_storage},
    {"glTexStorage3DEXT", 0, 0, EGLEXT_EXT_texture_storage},
    // queries
    {"glGenQueries", 150, 300},
    {"glDeleteQueries", 150, 300},
    {"glBeginQuery", 150, 300},
    {"glEndQuery", 150, 300},
    {"glGetQueryObjectuiv", 150, 300},
    // sync objects and fences
    {"glFenceSync", 320, 300, EGLEXT_ARB_sync},
    {"glDeleteSync", 320, 300, EGLEXT_ARB_sync},
    {"glClientWaitSync", 320, 300, EGLEXT_ARB_sync},
    {"glGetSynciv", 320, 300, EGLEXT_ARB_sync},
    {"glFenceSyncAPPLE", 0, 0, EGLEXT_APPLE_sync},
    {"glDeleteSyncAPPLE", 0, 0, EGLEXT_APPLE_sync},
    {"glClientWaitSyncAPPLE", 0, 0, EGLEXT_APPLE_sync},
    {"glGetSyncivAPPLE", 0, 0, EGLEXT_APPLE_sync},
    {"glGenFencesNV", 0, 0, EGLEXT_NV_fence},
    {"glDeleteFencesNV", 0, 0, EGLEXT_NV_fence},
    {"glSetFenceNV", 0, 0, EGLEXT_NV_fence},
    {"glTestFenceNV", 0, 0, EGLEXT_NV_fence},
    {"glFinishFenceNV", 0, 0, EGLEXT_NV_fence},
    {"glGenFencesAPPLE", 0, 0, EGLEXT_APPLE_fence},
    {"glDeleteFencesAPPLE", 0, 0, EGLEXT_APPLE_fence},
    {"glSetFenceAPPLE", 0, 0, EGLEXT_APPLE_fence},
    {"glTestFenceAPPLE", 0, 0, EGLEXT_APPLE_fence},
    {"glFinishFenceAPPLE", 0, 0, EGLEXT_APPLE_fence},
    // transform feedback
    {"glBeginTransformFeedback", 300, 300},
    {"glEndTransformFeedback", 300, 300},
    {"glGenTransformFeedbacks", 400, 300, EGLEXT_ARB_transform_feedback2},
    {"glDeleteTransformFeedbacks", 400, 300, EGLEXT_ARB_transform_feedback2},
    {"glBindTransformFeedback", 400, 300, EGLEXT_ARB_transform_feedback2},
    // The fixed-function alpha test: desktop contexts only.
    {"glAlphaFunc", 100, 0},
    // instancing
    {"glDrawArraysInstanced", 310, 300},
    {"glDrawElementsInstanced", 310, 300},
    {"glDrawArraysInstancedARB", 0, 0, EGLEXT_ARB_draw_instanced},
    {"glDrawElementsInstancedARB", 0, 0, EGLEXT_ARB_draw_instanced},
    {"glDrawArraysInstancedEXT", 0, 0, EGLEXT_EXT_draw_instanced, EGLEXT_EXT_instanced_arrays},
    {"glDrawElementsInstancedEXT", 0, 0, EGLEXT_EXT_draw_instanced, EGLEXT_EXT_instanced_arrays},
    {"glDrawArraysInstancedNV", 0, 0, EGLEXT_NV_draw_instanced},
    {"glDrawElementsInstancedNV", 0, 0, EGLEXT_NV_draw_instanced},
    {"glVertexAttribDivisor", 330, 300},
    {"glVertexAttribDivisorARB", 0, 0, EGLEXT_ARB_instanced_arrays},
    {"glVertexAttribDivisorEXT", 0, 0, EGLEXT_EXT_instanced_arrays},
    {"glVertexAttribDivisorNV", 0, 0, EGLEXT_NV_instanced_arrays},
    // programs and shaders; no context has an entry point named glBindProgram
    {"glBindProgram", 0, 0},
    {"glCreateProgram", 200, 200},
    {"glDeleteProgram", 200, 200},
    {"glAttachShader", 200, 200},
    {"glDetachShader", 200, 200},
    {"glLinkProgram", 200, 200},
    {"glUseProgram", 200, 200},
    {"glGetProgramiv", 200, 200},
    {"glGetProgramInfoLog", 200, 200},
    {"glCreateShader", 200, 200},
    {"glDeleteShader", 200, 200},
    {"glShaderSource", 200, 200},
    {"glCompileShader", 200, 200},
    {"glGetShaderiv", 200, 200},
    {"glGetShaderInfoLog", 200, 200},
    {"glGetShaderSource", 200, 200},
    {"glVertexAttribPointer", 200, 200},
    {"glEnableVertexAttribArray", 200, 200},
    {"glDisableVertexAttribArray", 200, 200},
    {"glVertexAttrib2f", 200, 200},
    {"glVertexAttrib3f", 200, 200},
    {"glVertexAttrib4f", 200, 200},
    {"glBindAttribLocation", 200, 200},
    {"glGetUniformLocation", 200, 200},
    {"glUniform1iv", 200, 200},
    {"glUniform1i", 200, 200},
    {"glUniform2iv", 200, 200},
    {"glUniform3iv", 200, 200},
    {"glUniform4iv", 200, 200},
    {"glUniform1fv", 200, 200},
    {"glUniform1f", 200, 200},
    {"glUniform2fv", 200, 200},
    {"glUniform3fv", 200, 200},
    {"glUniform3f", 200, 200},
    {"glUniform4fv", 200, 200},
    {"glUniform4f", 200, 200},
    {"glUniformMatrix2fv", 200, 200},
    {"glUniformMatrix3fv", 200, 200},
    {"glUniformMatrix4fv", 200, 200},
    {"glGetActiveAttrib", 200, 200},
    {"glGetAttribLocation", 200, 200},
    {"glGetActiveUniform", 200, 200},
    {"glTransformFeedbackVaryings", 300, 300},
};

// A linear search by string comparison, acceptable because load runs its lookups once per set. The
// first matching row wins, so a second row for the same name would have no effect.
const SProvider* findProvider(const char* name) {
  for (const SProvider& provider : PROVIDERS)
    if (std::strcmp(provider.Name, name) == 0) return &provider;
  return nullptr;
}

// Decides from the context's facts alone whether an entry point may be used, without asking
// OpenGL. The version is tried first and the extensions after it.
bool provides(const SProvider& provider, const SGLContextFacts& facts) {
  const u16 version = isGLESFamily(facts.DriverType) ? provider.ES : provider.Desktop;
  // The test for 0 is needed because every version is at least 0, so "never" would otherwise read
  // as "always". On a desktop context at 210, glMapBufferRange fails here, since 210 is below 300,
  // but is still accepted below if ARB_map_buffer_range is reported.
  if (version != 0 && facts.GLVersion >= version) return true;
  const CGLExtensionSet* extensions = facts.Extensions;
  // Facts without an extension set are allowed; then the version alone decides.
  if (!extensions) return false;
  return (provider.Extension != NO_EXTENSION && extensions->hasExtension(provider.Extension)) ||
         (provider.OtherExtension != NO_EXTENSION && extensions->hasExtension(provider.OtherExtension));
}

// Turns the untyped address into the member's own function pointer type. Nothing checks that the
// signature matches, so each assign must pair a member with a name that takes the same arguments.
// A null address gives a null member, which the wrappers test for.
template <typename Pointer>
void assign(Pointer& member, void* address) {
  member = reinterpret_cast<Pointer>(address);
}

// Runs a call through a pointer that must be set; a missing pointer is the
// caller's mistake, reported once per wrapper and skipped.
#define ORVANE_GL_CALL(pointer, ...)                                 \
  do {                                                               \
    TBX_ASSERT_MSG(pointer, "%s is not loaded", #pointer);           \
    if (pointer) pointer(__VA_ARGS__);                               \
  } while (0)

}  // namespace

// The lookup behind every pointer that load fills. A platform's lookup may return an address for a
// function the context does not support, as glXGetProcAddress can, so a non-null address proves
// nothing. The table is therefore asked first, and the source is queried only for names the
// context provides.
void* loadTrustedEntryPoint(const char* name, const SGLContextFacts& facts, IGLInfoSource& source) {
  if (!name) return nullptr;
  const SProvider* provider = findProvider(name);
  // A name without a row is a programming mistake and asserts. A name whose row the context does
  // not satisfy is normal and quietly gives null.
  TBX_ASSERT_MSG(provider, "no provider is known for the entry point %s", name);
  if (!provider || !provides(*provider, facts)) return nullptr;
  return source.getProcAddress(name);
}

void CCommonGLFunctionPointerSet::load(const SGLContextFacts& facts, IGLInfoSource& source) {
  // Runs once per object. A second call returns at once even with other facts, so pointers are not
  // mixed from two contexts.
  if (mLoaded) return;
  mLoaded = true;
  // An empty set stands in when the facts carry none, so the extension tests below need no null
  // check. It must outlive the reference made on the next line, which is why it is a local of the
  // whole method.
  const CGLExtensionSet none;
  const CGLExtensionSet& extensions = facts.Extensions ? *facts.Extensions : none;
  const u32 type = facts.DriverType;
  const u32 v = facts.GLVersion;
  // Returns null for a name the context does not provide, and assign stores that null. Code that
  // uses a pointer directly must test it first, as canCaptureFeedback does.
  const auto get = [&](const char* name) { return loadTrustedEntryPoint(name, facts, source); };
  // The first of several names that resolves.
  const auto first = [&](std::initializer_list<const char*> names) -> void* {
    // The order of the list is the order of preference, so the core name comes first and extension
    // names follow. One member can serve them all because the listed functions take the same
    // arguments.
    for (const char* name : names)
      if (void* address = get(name)) return address;
    return nullptr;
  };

  // 1. buffers
  assign(pGlGenBuffers, get("glGenBuffers"));
  // This call goes through the table like the others, so on a context below the row's version the
  // member becomes null rather than a doubtful address.
  assign(pGlDeleteBuffers, get("glDeleteBuffers"));
  assign(pGlBindBuffer, get("glBindBuffer"));
  assign(pGlBindBufferBase, get("glBindBufferBase"));
  assign(pGlBufferData, get("glBufferData"));
  assign(pGlBufferSubData, get("glBufferSubData"));
  // The table gives this name no GL ES version and no extension, so a GL ES context gets null here
  // and has to map through glMapBufferRange instead.
  assign(pGlMapBuffer, get("glMapBuffer"));
  assign(pGlUnmapBuffer, get("glUnmapBuffer"));
  assign(pGlGetBufferPointerv, get("glGetBufferPointerv"));
  assign(pGlMapBufferRange, get("glMapBufferRange"));
  assign(pGlFlushMappedBufferRange, get("glFlushMappedBufferRange"));

  // 2. frame-buffer objects: the core names from GL 3.0 and on GL ES 2,
  // the EXT names before.
  const bool coreFramebuffers = (type & 8) != 0 || ((type & 0x1F5) != 0 && v > 299);
  // One suffix is chosen for the whole group, so framebuffer and renderbuffer functions are not
  // mixed between the core and the EXT interface. A type within 0x1F5 at version 210 gets "EXT",
  // and at 300 it gets the plain names. Type bit 8 gets the plain names at any version.
  const char* const suffix = coreFramebuffers ? "" : "EXT";
  // Large enough for the names built in it: the longest, glFramebufferRenderbuffer with EXT, needs
  // 25 + 3 characters and the terminator, 29 in all. A longer name added later must still fit,
  // because strcpy and strcat do not check.
  char name[64];
  // Builds the full name in the shared buffer and resolves it before returning, so the next call
  // may overwrite the buffer.
  const auto named = [&](const char* base) {
    std::strcpy(name, base);
    std::strcat(name, suffix);
    return get(name);
  };
  assign(pGlBindFramebuffer, named("glBindFramebuffer"));
  assign(pGlDeleteFramebuffers, named("glDeleteFramebuffers"));
  assign(pGlGenFramebuffers, named("glGenFramebuffers"));
  assign(pGlCheckFramebufferStatus, named("glCheckFramebufferStatus"));
  assign(pGlFramebufferTexture2D, named("glFramebufferTexture2D"));
  assign(pGlBindRenderbuffer, named("glBindRenderbuffer"));
  assign(pGlDeleteRenderbuffers, named("glDeleteRenderbuffers"));
  assign(pGlGenRenderbuffers, named("glGenRenderbuffers"));
  assign(pGlRenderbufferStorage, named("glRenderbufferStorage"));
  assign(pGlFramebufferRenderbuffer, named("glFramebufferRenderbuffer"));
  assign(pGlGenerateMipmap, named("glGenerateMipmap"));

  // 3. multisampling
  assign(pGlRenderbufferStorageMultisample,
         first({"glRenderbufferStorageMultisample", "glRenderbufferStorageMultisampleEXT",
                "glRenderbufferStorageMultisampleIMG", "glRenderbufferStorageMultisampleAPPLE",
                "glRenderbufferStorageMultisampleNV", "glRenderbufferStorageMultisampleANGLE"}));
  // Kept under its own suffix, with no other name to fall back on, because this resolve function
  // belongs to the APPLE extension alone. It stays null elsewhere.
  assign(pGlResolveMultisampleFramebufferAPPLE, get("glResolveMultisampleFramebufferAPPLE"));
  assign(pGlFramebufferTexture2DMultisample,
         first({"glFramebufferTexture2DMultisampleEXT", "glFramebufferTexture2DMultisampleIMG"}));

  // 4. blit, 5. invalidate
  assign(pGlBlitFramebuffer, first({"glBlitFramebuffer", "glBlitFramebufferEXT", "glBlitFramebufferNV",
                                    "glBlitFramebufferANGLE"}));
  // The two functions take the same arguments, a target, a count and a list of attachments, so the
  // older EXT function can stand in for the core one.
  assign(pGlInvalidateFramebuffer, first({"glInvalidateFramebuffer", "glDiscardFramebufferEXT"}));

  // 6. blending, stencil, coverage, texturing
  assign(pGlBlendEquation, get("glBlendEquation"));
  assign(pGlBlendColor, get("glBlendColor"));
  assign(pGlBlendEquationSeparate, get("glBlendEquationSeparate"));
  assign(pGlBlendFuncSeparate, get("glBlendFuncSeparate"));
  assign(pGlStencilFuncSeparate, get("glStencilFuncSeparate"));
  assign(pGlStencilOpSeparate, get("glStencilOpSeparate"));
  assign(pGlStencilMaskSeparate, get("glStencilMaskSeparate"));
  assign(pGlSampleCoverage, get("glSampleCoverage"));
  assign(pGlActiveTexture, get("glActiveTexture"));
  assign(pGlCompressedTexImage2D, get("glCompressedTexImage2D"));
  assign(pGlCompressedTexSubImage2D, get("glCompressedTexSubImage2D"));
  assign(pGlTexImage3D, get("glTexImage3D"));
  assign(pGlTexSubImage3D, get("glTexSubImage3D"));
  assign(pGlCompressedTexImage3D, get("glCompressedTexImage3D"));
  assign(pGlCompressedTexSubImage3D, get("glCompressedTexSubImage3D"));
  assign(pGlDrawBuffers, get("glDrawBuffers"));
  assign(pGlTexStorage1D, get("glTexStorage1D"));
  // The core and EXT functions have the same signature. The 1D form above has no such fallback,
  // because the table knows no EXT name for it.
  assign(pGlTexStorage2D, first({"glTexStorage2D", "glTexStorage2DEXT"}));
  assign(pGlTexStorage3D, first({"glTexStorage3D", "glTexStorage3DEXT"}));

  // 7. queries
  assign(pGlGenQueries, get("glGenQueries"));
  assign(pGlDeleteQueries, get("glDeleteQueries"));
  assign(pGlBeginQuery, get("glBeginQuery"));
  assign(pGlEndQuery, get("glEndQuery"));
  assign(pGlGetQueryObjectuiv, get("glGetQueryObjectuiv"));

  // 8. sync objects, else fences
  if (((type & 0x1FF) && v >= 320) || ((type & 0x0A) && v >= 300) || extensions.hasExtension(EGLEXT_ARB_sync)) {
    // The condition picks a whole family at once, so the four pointers come from the same
    // interface and a sync object is never passed to a function of another one. At version 300 a
    // type within 0x0A qualifies by version, while a type within 0x1F5 needs 320 or ARB_sync. get
    // still checks each name against the table.
    assign(pGlFenceSync, get("glFenceSync"));
    assign(pGlDeleteSync, get("glDeleteSync"));
    assign(pGlClientWaitSync, get("glClientWaitSync"));
    assign(pGlGetSynciv, get("glGetSynciv"));
  } else if (extensions.hasExtension(EGLEXT_APPLE_sync)) {
    // The APPLE functions go into the same members as the core ones, so the wrappers need not know
    // which were loaded.
    assign(pGlFenceSync, get("glFenceSyncAPPLE"));
    assign(pGlDeleteSync, get("glDeleteSyncAPPLE"));
    assign(pGlClientWaitSync, get("glClientWaitSyncAPPLE"));
    assign(pGlGetSynciv, get("glGetSyncivAPPLE"));
  }
  // Not an alternative to the sync objects above: both kinds may end up loaded. fenceSync and the
  // other two wrappers then prefer the sync objects, and fences serve where there are none.
  if (extensions.hasExtension(EGLEXT_NV_fence)) {
    assign(pGlGenFences, get("glGenFencesNV"));
    assign(pGlDeleteFences, get("glDeleteFencesNV"));
    // Setting a fence has one member per vendor because the signatures differ: the NV function
    // takes a condition besides the fence, the APPLE one takes the fence alone. The other four
    // fence functions agree and share their members.
    assign(pGlSetFenceNV, get("glSetFenceNV"));
    assign(pGlTestFence, get("glTestFenceNV"));
    assign(pGlFinishFence, get("glFinishFenceNV"));
  } else if (extensions.hasExtension(EGLEXT_APPLE_fence)) {
    assign(pGlGenFences, get("glGenFencesAPPLE"));
    assign(pGlDeleteFences, get("glDeleteFencesAPPLE"));
    // Since NV and APPLE are branches of one if, at most one of the two set functions is loaded
    // here.
    assign(pGlSetFenceAPPLE, get("glSetFenceAPPLE"));
    assign(pGlTestFence, get("glTestFenceAPPLE"));
    assign(pGlFinishFence, get("glFinishFenceAPPLE"));
  }

  // 9. transform feedback: begin and end from 3.0, the objects from 4.0
  if ((type & 0x1F5) && v >= 300) {
    // The type bits exclude 0x0A, so drivers of those types do not load feedback here, although
    // the table lists a GL ES version for it.
    assign(pGlBeginTransformFeedback, get("glBeginTransformFeedback"));
    assign(pGlEndTransformFeedback, get("glEndTransformFeedback"));
    // Narrower than the table: a 3.3 context does not get here even if it reports
    // ARB_transform_feedback2. It has begin and end but no feedback objects, and
    // canCaptureFeedback then answers no.
    if (v >= 400) {
      assign(pGlGenTransformFeedbacks, get("glGenTransformFeedbacks"));
      assign(pGlDeleteTransformFeedbacks, get("glDeleteTransformFeedbacks"));
      assign(pGlBindTransformFeedback, get("glBindTransformFeedback"));
    }
  }

  // 10. alpha function
  assign(pGlAlphaFunc, get("glAlphaFunc"));

  // 11. instanced drawing: a pair is chosen by its arrays entry point, and
  // its elements entry point then taken under the same suffix.
  for (const char* pairSuffix : {"", "ARB", "EXT", "NV"}) {
    // Reuses the buffer of the framebuffer names, which is finished with by now. The loop goes
    // from the core name to the vendor ones and stops at the first that resolves.
    std::strcpy(name, "glDrawArraysInstanced");
    std::strcat(name, pairSuffix);
    if (void* arrays = get(name)) {
      // On a desktop context at 300 with ARB_draw_instanced, the plain name fails because it needs
      // 310. The ARB name resolves, and glDrawElementsInstancedARB is then taken to go with it.
      assign(pGlDrawArraysInstanced, arrays);
      std::strcpy(name, "glDrawElementsInstanced");
      std::strcat(name, pairSuffix);
      // Not searched further if this one is missing: the loop ends either way, so both functions
      // come from the same interface or the second stays null.
      assign(pGlDrawElementsInstanced, get(name));
      break;
    }
  }
}

// The wrappers from here on pass their arguments through unchanged. A pointer that was not loaded
// asserts and the call is dropped, so the OpenGL state simply stays as it was. Callers that can do
// without a function should test its pointer first.
void CCommonGLFunctionPointerSet::blendEquation(GLenum mode) const { ORVANE_GL_CALL(pGlBlendEquation, mode); }

void CCommonGLFunctionPointerSet::blendColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) const {
  ORVANE_GL_CALL(pGlBlendColor, red, green, blue, alpha);
}

void CCommonGLFunctionPointerSet::blendEquationSeparate(GLenum rgb, GLenum alpha) const {
  ORVANE_GL_CALL(pGlBlendEquationSeparate, rgb, alpha);
}

void CCommonGLFunctionPointerSet::blendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha,
                                                    GLenum dstAlpha) const {
  ORVANE_GL_CALL(pGlBlendFuncSeparate, srcRGB, dstRGB, srcAlpha, dstAlpha);
}

void CCommonGLFunctionPointerSet::sampleCoverage(GLfloat value, GLboolean invert) const {
  ORVANE_GL_CALL(pGlSampleCoverage, value, invert);
}

// unit is the OpenGL enumerant, such as GL_TEXTURE0 + 2, and not the plain index 2.
void CCommonGLFunctionPointerSet::activeTexture(GLenum unit) const { ORVANE_GL_CALL(pGlActiveTexture, unit); }

// The table provides the function for desktop contexts alone, so on GL ES this asserts and does
// nothing. Callers must know that the context has the fixed-function alpha test.
void CCommonGLFunctionPointerSet::alphaFunc(GLenum func, GLfloat ref) const {
  ORVANE_GL_CALL(pGlAlphaFunc, func, ref);
}

void CCommonGLFunctionPointerSet::bindBuffer(GLenum target, GLuint buffer) const {
  ORVANE_GL_CALL(pGlBindBuffer, target, buffer);
}

// May call the EXT function on an older context, depending on the suffix chosen in load. A
// framebuffer of 0 binds the default one.
void CCommonGLFunctionPointerSet::bindFramebuffer(GLenum target, GLuint framebuffer) const {
  ORVANE_GL_CALL(pGlBindFramebuffer, target, framebuffer);
}

void CCommonGLFunctionPointerSet::drawArraysInstanced(GLenum mode, GLint first, GLsizei count,
                                                      GLsizei instances) const {
  // Loaded separately from the elements form, so one being present does not promise the other.
  // drawPrimitives comes here for two or more instances.
  TBX_ASSERT(this->pGlDrawArraysInstanced);
  if (pGlDrawArraysInstanced) pGlDrawArraysInstanced(mode, first, count, instances);
}

void CCommonGLFunctionPointerSet::drawElementsInstanced(GLenum mode, GLsizei count, GLenum type,
                                                        const void* indices, GLsizei instances) const {
  // indices is an address in client memory or, with an index buffer bound, a byte offset into it
  // that is carried in a pointer. It is passed on as it is.
  TBX_ASSERT(this->pGlDrawElementsInstanced);
  if (pGlDrawElementsInstanced) pGlDrawElementsInstanced(mode, count, type, indices, instances);
}

// An id of 0 goes back to the default feedback object, which is how disarmFeedback releases its
// own.
void CCommonGLFunctionPointerSet::bindTransformFeedback(GLenum target, GLuint id) const {
  ORVANE_GL_CALL(pGlBindTransformFeedback, target, id);
}

// Must be matched by endTransformFeedback, and the program must not change in between.
// primitiveMode is GL_POINTS, GL_LINES or GL_TRIANGLES.
void CCommonGLFunctionPointerSet::beginTransformFeedback(GLenum primitiveMode) const {
  ORVANE_GL_CALL(pGlBeginTransformFeedback, primitiveMode);
}

void CCommonGLFunctionPointerSet::endTransformFeedback() const { ORVANE_GL_CALL(pGlEndTransformFeedback); }

// Puts a marker into the command stream and returns a handle to it: the sync object's address
// where sync objects are loaded, otherwise a fence's name. The handle does not record its kind.
// clientWaitSync and deleteFence tell it from the loaded pointers, so a handle must go back to the
// same function set. 0 means that nothing was created.
u64 CCommonGLFunctionPointerSet::fenceSync(GLenum condition, GLbitfield flags) const {
  if (pGlFenceSync) return reinterpret_cast<u64>(pGlFenceSync(condition, flags));
  TBX_ASSERT_MSG(pGlGenFences, "neither sync objects nor fences are loaded");
  if (!pGlGenFences) return 0;
  // condition and flags matter to sync objects only. A fence is generated and then set at once by
  // whichever vendor function was loaded, and its 32-bit name is widened to the handle.
  GLuint fence = 0;
  pGlGenFences(1, &fence);
  if (pGlSetFenceNV)
    pGlSetFenceNV(fence, GL_ALL_COMPLETED_NV);
  else if (pGlSetFenceAPPLE)
    pGlSetFenceAPPLE(fence);
  return fence;
}

GLenum CCommonGLFunctionPointerSet::clientWaitSync(u64 handle, GLbitfield flags, u64 timeoutNanoseconds) const {
  // Sync objects get the flags and the timeout as given, and the result is OpenGL's own status.
  if (pGlClientWaitSync) return pGlClientWaitSync(reinterpret_cast<GLsync>(handle), flags, timeoutNanoseconds);
  const auto fence = static_cast<GLuint>(handle);
  // The fence functions know no timeout, so any value but 0 waits until the fence has completed,
  // however long that takes: 1 nanosecond blocks just like a second. The result is then always
  // GL_CONDITION_SATISFIED.
  if (timeoutNanoseconds != 0) {
    ORVANE_GL_CALL(pGlFinishFence, fence);
    return GL_CONDITION_SATISFIED;
  }
  TBX_ASSERT_MSG(pGlTestFence, "pGlTestFence is not loaded");
  // With a timeout of 0 the fence is polled without blocking. Both outcomes are expressed in the
  // sync objects' terms, so callers need not know which kind is in use.
  return pGlTestFence && pGlTestFence(fence) ? GL_CONDITION_SATISFIED : GL_TIMEOUT_EXPIRED;
}

void CCommonGLFunctionPointerSet::deleteFence(u64 handle) const {
  // Tests the same pointer as fenceSync, so the handle is treated as the kind it was created as.
  if (pGlFenceSync) {
    ORVANE_GL_CALL(pGlDeleteSync, reinterpret_cast<GLsync>(handle));
    return;
  }
  // The delete function takes a count and an array, so the name is copied to a local whose address
  // serves as an array of one. The cast loses nothing, because the handle was widened from a
  // 32-bit name.
  const auto fence = static_cast<GLuint>(handle);
  ORVANE_GL_CALL(pGlDeleteFences, 1, &fence);
}

}  // namespace orvane::video
