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

Context CreateSharedContext(const Surface* surface, Context share, Surface& offscreen) {
  offscreen = Surface();
  if (!surface || !surface->display || !share) return nullptr;
  Display* display = static_cast<Display*>(surface->display);
  int screen = DefaultScreen(display);
  glXQueryContext(display, static_cast<GLXContext>(share), GLX_SCREEN, &screen);
  const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_RED_SIZE, 8,
                            GLX_GREEN_SIZE,    8,               GLX_BLUE_SIZE,   8,            None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(display, screen, attributes, &count);
  if (!configs) return nullptr;
  const GLXFBConfig config = count > 0 ? configs[0] : nullptr;
  XFree(configs);
  if (!config) return nullptr;
  const int size[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None};
  const GLXPbuffer pbuffer = glXCreatePbuffer(display, config, size);
  if (!pbuffer) return nullptr;
  GLXContext context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, static_cast<GLXContext>(share), True);
  if (!context) {
    glXDestroyPbuffer(display, pbuffer);
    return nullptr;
  }
  offscreen.display = display;
  offscreen.drawable = pbuffer;
  return context;
}

void DestroySharedContext(Surface& offscreen, Context context) {
  Display* display = static_cast<Display*>(offscreen.display);
  if (!display) return;
  if (context) glXDestroyContext(display, static_cast<GLXContext>(context));
  if (offscreen.drawable) glXDestroyPbuffer(display, static_cast<GLXPbuffer>(offscreen.drawable));
  offscreen = Surface();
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
