// The current context as an information source, and the context check that
// follows every GL call of the driver.
#include "glContext.h"

#include "openGL.h"
#include "platform/gl.h"
#include "tbx/app/app.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {

class CCurrentContextInfo : public IGLInfoSource {
 public:
  const char* getString(u32 name) override {
    const GLubyte* text = glGetString(name);
    assertGLContext();
    return reinterpret_cast<const char*>(text);
  }
  s32 getInteger(u32 name) override {
    GLint value = 0;
    glGetIntegerv(name, &value);
    assertGLContext();
    return value;
  }
  f32 getFloat(u32 name) override {
    GLfloat value = 0.0f;
    glGetFloatv(name, &value);
    assertGLContext();
    return value;
  }
  void* getProcAddress(const char* name) override { return platform::gl::GetProcAddress(name); }
  u32 getError() override {
    const GLenum error = glGetError();
    assertGLContext();
    return error;
  }
};

}  // namespace

IGLInfoSource& getCurrentContextInfo() {
  static CCurrentContextInfo info;
  return info;
}

bool hasCurrentGLContext() {
  const tbx::App* app = tbx::GetApp();
  return app && app->HasContext();
}

void assertGLContext() {
  // GLX's current-context query costs a system call (glvnd checks for a fork
  // on every entry): a thread's positive answer holds until the GL layer
  // reports a change of contexts.
  thread_local unsigned long verified = 0;
  const unsigned long generation = platform::gl::GetContextGeneration();
  if (verified == generation) return;
  const bool current = hasCurrentGLContext();
  TBX_ASSERT_MSG(current, "no OpenGL context is current on this thread");
  if (current) verified = generation;
}

}  // namespace orvane::video
