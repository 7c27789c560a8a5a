// Context queries, make-current, swap and entry-point look-up over GLX.
#include <GL/glx.h>

#include <atomic>

#include "platform/gl.h"

namespace platform::gl {

namespace {
std::atomic<unsigned long> sGeneration{1};
}  // namespace

unsigned long GetContextGeneration() { return sGeneration.load(std::memory_order_acquire); }

void NoteContextChange() { sGeneration.fetch_add(1, std::memory_order_acq_rel); }

Context GetCurrentContext() { return glXGetCurrentContext(); }

bool MakeCurrent(const Surface* surface, Context context) {
  if (!context) {
    // Releasing needs a display connection; the current context knows its
    // own, so a release works without a surface, and with nothing current
    // there is nothing to do.
    if (!glXGetCurrentContext()) return true;
    Display* display =
        surface && surface->display ? static_cast<Display*>(surface->display) : glXGetCurrentDisplay();
    if (!display) return false;
    NoteContextChange();
    return glXMakeCurrent(display, None, nullptr) == True;
  }
  if (!surface || !surface->display || !surface->drawable) return false;
  NoteContextChange();
  return glXMakeCurrent(static_cast<Display*>(surface->display), static_cast<GLXDrawable>(surface->drawable),
                        static_cast<GLXContext>(context)) == True;
}

bool SwapBuffers(const Surface* surface) {
  if (!surface || !surface->display || !surface->drawable) return false;
  glXSwapBuffers(static_cast<Display*>(surface->display), static_cast<GLXDrawable>(surface->drawable));
  return true;
}

void* GetProcAddress(const char* name) {
  if (!name) return nullptr;
  return reinterpret_cast<void*>(glXGetProcAddress(reinterpret_cast<const GLubyte*>(name)));
}

}  // namespace platform::gl
