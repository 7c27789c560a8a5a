// The GLSL version check and the loading of the programmable pipeline's
// entry points.
#include "CGLSLShaderHandler.h"

#include <type_traits>

#include "orvane/os.h"
#include "tbx/core/assert.h"

namespace orvane::video {

// Checks that a context offers GLSL and fills the table of GL functions that shaders and programs
// are driven through. queryGLSLVersion stores the version as a number, 100 for 1.00, and below
// OpenGL 2.0 returns before touching the stored one. loadProgramFunctions looks up each name and
// keeps the result even when it is null, so code using the table has to test an entry before
// calling it.
bool CGLSLShaderHandler::queryGLSLVersion(u32 glVersion, IGLInfoSource& source) {
  if (glVersion < 200) return false;
  const char* text = source.getString(GL_SHADING_LANGUAGE_VERSION);
  glslVersion = parseGLVersion(text);
  if (glslVersion < 100) return false;
  os::logf(ELL_INFORMATION, "    GLSL version: %s", skipToFirstDigit(text));
  return true;
}

bool CGLSLShaderHandler::loadProgramFunctions(const SGLContextFacts& facts, IGLInfoSource& source) {
  maxVertexAttribs = source.getInteger(GL_MAX_VERTEX_ATTRIBS);
  // The cast takes its target from the member, so the type declared in the header decides the
  // signature. The compiler cannot check that name and member belong together; each pair below
  // must match by hand.
  const auto load = [&](auto& member, const char* name) {
    member = reinterpret_cast<std::remove_reference_t<decltype(member)>>(
        loadTrustedEntryPoint(name, facts, source));
  };
  load(pGlCreateProgram, "glCreateProgram");
  load(pGlDeleteProgram, "glDeleteProgram");
  load(pGlBindProgram, "glBindProgram");
  load(pGlAttachShader, "glAttachShader");
  load(pGlDetachShader, "glDetachShader");
  load(pGlLinkProgram, "glLinkProgram");
  load(pGlUseProgram, "glUseProgram");
  load(pGlGetProgramiv, "glGetProgramiv");
  load(pGlGetProgramInfoLog, "glGetProgramInfoLog");
  load(pGlCreateShader, "glCreateShader");
  load(pGlDeleteShader, "glDeleteShader");
  load(pGlShaderSource, "glShaderSource");
  load(pGlCompileShader, "glCompileShader");
  load(pGlGetShaderiv, "glGetShaderiv");
  load(pGlGetShaderInfoLog, "glGetShaderInfoLog");
  load(pGlGetShaderSource, "glGetShaderSource");
  load(pGlVertexAttribPointer, "glVertexAttribPointer");
  load(pGlEnableVertexAttribArray, "glEnableVertexAttribArray");
  load(pGlDisableVertexAttribArray, "glDisableVertexAttribArray");
  load(pGlVertexAttrib2f, "glVertexAttrib2f");
  load(pGlVertexAttrib3f, "glVertexAttrib3f");
  load(pGlVertexAttrib4f, "glVertexAttrib4f");
  load(pGlBindAttribLocation, "glBindAttribLocation");
  load(pGlGetUniformLocation, "glGetUniformLocation");
  load(pGlUniform1iv, "glUniform1iv");
  load(pGlUniform1i, "glUniform1i");
  load(pGlUniform2iv, "glUniform2iv");
  load(pGlUniform3iv, "glUniform3iv");
  load(pGlUniform4iv, "glUniform4iv");
  load(pGlUniform1fv, "glUniform1fv");
  load(pGlUniform1f, "glUniform1f");
  load(pGlUniform2fv, "glUniform2fv");
  load(pGlUniform3fv, "glUniform3fv");
  load(pGlUniform3f, "glUniform3f");
  load(pGlUniform4fv, "glUniform4fv");
  load(pGlUniform4f, "glUniform4f");
  load(pGlUniformMatrix2fv, "glUniformMatrix2fv");
  load(pGlUniformMatrix3fv, "glUniformMatrix3fv");
  load(pGlUniformMatrix4fv, "glUniformMatrix4fv");
  load(pGlGetActiveAttrib, "glGetActiveAttrib");
  load(pGlGetAttribLocation, "glGetAttribLocation");
  load(pGlGetActiveUniform, "glGetActiveUniform");
  // Core only from OpenGL 3.0 on, so a 2.x context may leave it null.
  load(pGlTransformFeedbackVaryings, "glTransformFeedbackVaryings");
  pGlVertexAttribDivisor = nullptr;
  // The core name is tried first, then the extension names, and the first hit wins. With only the
  // ARB form present, the first pass stores null, the second stores the pointer and the loop ends.
  // Without the break, a later failed lookup would overwrite it with null.
  for (const char* name :
       {"glVertexAttribDivisor", "glVertexAttribDivisorARB", "glVertexAttribDivisorEXT", "glVertexAttribDivisorNV"}) {
    load(pGlVertexAttribDivisor, name);
    if (pGlVertexAttribDivisor) break;
  }
  return true;
}

// A divisor of 0 advances the attribute per vertex, and n advances it once every n instances: with
// 2, instances 0 and 1 share the first element. The pointer is tested again after the assertion so
// that a null one is not called if execution goes on.
void CGLSLShaderHandler::vertexAttribDivisor(GLuint index, GLuint divisor) const {
  TBX_ASSERT_MSG(pGlVertexAttribDivisor, "GL instanced arrays not supported");
  if (pGlVertexAttribDivisor) pGlVertexAttribDivisor(index, divisor);
}

}  // namespace orvane::video
