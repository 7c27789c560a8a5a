// GL context queries: releasing with no display at all, and a real context
// when an X display is available.
#include "platform/gl.h"

#include <gtest/gtest.h>
// After GoogleTest: Xlib defines macros (None, Bool, Status) that clash with its names.
#include <GL/glx.h>

namespace pg = platform::gl;

TEST(Gl, ReleasingWithNothingCurrentNeedsNoDisplay) {
  EXPECT_EQ(pg::GetCurrentContext(), nullptr);
  EXPECT_TRUE(pg::MakeCurrent(nullptr, nullptr));
  EXPECT_EQ(pg::GetCurrentContext(), nullptr);
}

TEST(Gl, RefusesContextWithoutSurface) {
  int fake = 0;
  EXPECT_FALSE(pg::MakeCurrent(nullptr, &fake));
  pg::Surface empty;
  EXPECT_FALSE(pg::MakeCurrent(&empty, &fake));
  EXPECT_FALSE(pg::SwapBuffers(nullptr));
  EXPECT_FALSE(pg::SwapBuffers(&empty));
}

TEST(Gl, LooksUpEntryPointsByName) {
  EXPECT_EQ(pg::GetProcAddress(nullptr), nullptr);
  // GLX answers without a context; the address of a core entry point exists.
  EXPECT_NE(pg::GetProcAddress("glCreateProgram"), nullptr);
}

TEST(GlGui, MakesRealContextCurrentAndReleasesIt) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) GTEST_SKIP() << "no X display";
  int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 16, None};
  XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
  if (!visual) {
    XCloseDisplay(display);
    GTEST_SKIP() << "no GLX visual";
  }
  const Window root = RootWindow(display, visual->screen);
  XSetWindowAttributes windowAttributes = {};
  windowAttributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
  const Window window = XCreateWindow(display, root, 0, 0, 64, 64, 0, visual->depth, InputOutput,
                                      visual->visual, CWColormap, &windowAttributes);
  GLXContext context = glXCreateContext(display, visual, nullptr, True);
  ASSERT_NE(context, nullptr);

  const pg::Surface surface{display, window};
  const unsigned long before = pg::GetContextGeneration();
  EXPECT_TRUE(pg::MakeCurrent(&surface, context));
  EXPECT_EQ(pg::GetCurrentContext(), context);
  const unsigned long current = pg::GetContextGeneration();
  EXPECT_NE(current, before);
  EXPECT_TRUE(pg::SwapBuffers(&surface));
  EXPECT_TRUE(pg::MakeCurrent(nullptr, nullptr));  // the current context knows its display
  EXPECT_EQ(pg::GetCurrentContext(), nullptr);
  EXPECT_NE(pg::GetContextGeneration(), current);

  glXDestroyContext(display, context);
  XDestroyWindow(display, window);
  XFreeColormap(display, windowAttributes.colormap);
  XFree(visual);
  XCloseDisplay(display);
}
