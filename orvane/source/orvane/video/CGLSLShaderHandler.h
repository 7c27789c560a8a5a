// The programmable pipeline's side of a context: its GLSL version and the
// program, shader, vertex-attribute and uniform entry points that GLSL
// programs are built and fed through.
#pragma once

#include "CCommonGLFunctionPointerSet.h"

namespace orvane::video {

class CGLSLShaderHandler {
 public:
  // False, leaving the version as it was, below OpenGL 2.0; otherwise reads
  // GL_SHADING_LANGUAGE_VERSION, stores its number (0 without one) and
  // answers whether it is at least 1.00, logging "    GLSL version: %s".
  bool queryGLSLVersion(u32 glVersion, IGLInfoSource& source);
  void resetGLSLVersion() { glslVersion = 0; }
  // Reads GL_MAX_VERTEX_ATTRIBS and the entry points; always true.
  bool loadProgramFunctions(const SGLContextFacts& facts, IGLInfoSource& source);

  // Reports a missing divisor ("GL instanced arrays not supported").
  void vertexAttribDivisor(GLuint index, GLuint divisor) const;

  u32 glslVersion = 0;
  s32 maxVertexAttribs = 0;
  PFNGLCREATEPROGRAMPROC pGlCreateProgram = nullptr;
  PFNGLDELETEPROGRAMPROC pGlDeleteProgram = nullptr;
  // No context provides this name: it stays null.
  PFNGLBINDPROGRAMARBPROC pGlBindProgram = nullptr;
  PFNGLATTACHSHADERPROC pGlAttachShader = nullptr;
  PFNGLDETACHSHADERPROC pGlDetachShader = nullptr;
  PFNGLLINKPROGRAMPROC pGlLinkProgram = nullptr;
  PFNGLUSEPROGRAMPROC pGlUseProgram = nullptr;
  PFNGLGETPROGRAMIVPROC pGlGetProgramiv = nullptr;
  PFNGLGETPROGRAMINFOLOGPROC pGlGetProgramInfoLog = nullptr;
  PFNGLCREATESHADERPROC pGlCreateShader = nullptr;
  PFNGLDELETESHADERPROC pGlDeleteShader = nullptr;
  PFNGLSHADERSOURCEPROC pGlShaderSource = nullptr;
  PFNGLCOMPILESHADERPROC pGlCompileShader = nullptr;
  PFNGLGETSHADERIVPROC pGlGetShaderiv = nullptr;
  PFNGLGETSHADERINFOLOGPROC pGlGetShaderInfoLog = nullptr;
  PFNGLGETSHADERSOURCEPROC pGlGetShaderSource = nullptr;
  PFNGLVERTEXATTRIBPOINTERPROC pGlVertexAttribPointer = nullptr;
  PFNGLENABLEVERTEXATTRIBARRAYPROC pGlEnableVertexAttribArray = nullptr;
  PFNGLDISABLEVERTEXATTRIBARRAYPROC pGlDisableVertexAttribArray = nullptr;
  PFNGLVERTEXATTRIB2FPROC pGlVertexAttrib2f = nullptr;
  PFNGLVERTEXATTRIB3FPROC pGlVertexAttrib3f = nullptr;
  PFNGLVERTEXATTRIB4FPROC pGlVertexAttrib4f = nullptr;
  PFNGLBINDATTRIBLOCATIONPROC pGlBindAttribLocation = nullptr;
  PFNGLGETUNIFORMLOCATIONPROC pGlGetUniformLocation = nullptr;
  PFNGLUNIFORM1IVPROC pGlUniform1iv = nullptr;
  PFNGLUNIFORM1IPROC pGlUniform1i = nullptr;
  PFNGLUNIFORM2IVPROC pGlUniform2iv = nullptr;
  PFNGLUNIFORM3IVPROC pGlUniform3iv = nullptr;
  PFNGLUNIFORM4IVPROC pGlUniform4iv = nullptr;
  PFNGLUNIFORM1FVPROC pGlUniform1fv = nullptr;
  PFNGLUNIFORM1FPROC pGlUniform1f = nullptr;
  PFNGLUNIFORM2FVPROC pGlUniform2fv = nullptr;
  PFNGLUNIFORM3FVPROC pGlUniform3fv = nullptr;
  PFNGLUNIFORM3FPROC pGlUniform3f = nullptr;
  PFNGLUNIFORM4FVPROC pGlUniform4fv = nullptr;
  PFNGLUNIFORM4FPROC pGlUniform4f = nullptr;
  PFNGLUNIFORMMATRIX2FVPROC pGlUniformMatrix2fv = nullptr;
  PFNGLUNIFORMMATRIX3FVPROC pGlUniformMatrix3fv = nullptr;
  PFNGLUNIFORMMATRIX4FVPROC pGlUniformMatrix4fv = nullptr;
  PFNGLGETACTIVEATTRIBPROC pGlGetActiveAttrib = nullptr;
  PFNGLGETATTRIBLOCATIONPROC pGlGetAttribLocation = nullptr;
  PFNGLGETACTIVEUNIFORMPROC pGlGetActiveUniform = nullptr;
  PFNGLTRANSFORMFEEDBACKVARYINGSPROC pGlTransformFeedbackVaryings = nullptr;
  PFNGLVERTEXATTRIBDIVISORPROC pGlVertexAttribDivisor = nullptr;
};

}  // namespace orvane::video
