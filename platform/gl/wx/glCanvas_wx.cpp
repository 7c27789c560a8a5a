// Canvas surfaces over wxGLCanvas, with GLX contexts of the format the
// canvas's window was made with (X11).
#include <GL/glx.h>
#include <wx/glcanvas.h>

#include <vector>

#include "platform/glCanvas.h"

namespace platform::gl {

PixelFormat MakePixelFormat(int colourBits, int depthBits, int stencilBits, bool software) {
  return {kRgba,         1,         kDoubleBuffer, 1, kColourBits, colourBits, kDepthBits, depthBits,
          kStencilBits, stencilBits, kSoftware,    software ? 1 : 0, kEndOfFormat};
}

int GetPixelFormatValue(const PixelFormat& format, int key, int fallback) {
  for (size_t i = 0; i + 1 < format.size() && format[i] != kEndOfFormat; i += 2)
    if (format[i] == key) return format[i + 1];
  return fallback;
}

namespace {

Display* X11Display() { return static_cast<::Display*>(wxGetX11Display()); }

// The list in wx's own terms. Each channel gets its share of the colour
// bits; a software-acceptable format simply asks for no hardware feature.
wxGLAttributes ToWx(const PixelFormat& format) {
  wxGLAttributes attributes;
  attributes.PlatformDefaults();
  if (GetPixelFormatValue(format, kRgba, 1)) attributes.RGBA();
  if (GetPixelFormatValue(format, kDoubleBuffer, 1)) attributes.DoubleBuffer();
  const int channel = GetPixelFormatValue(format, kColourBits, 24) / 3;
  attributes.MinRGBA(channel, channel, channel, 0);
  attributes.Depth(GetPixelFormatValue(format, kDepthBits, 16));
  const int stencil = GetPixelFormatValue(format, kStencilBits, 0);
  if (stencil > 0) attributes.Stencil(stencil);
  attributes.EndList();
  return attributes;
}

// Catches the X errors of the requests made while it lives (a refused
// context or drawable), which would otherwise end the program; a sync on
// entry keeps earlier requests' errors out.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display) : mDisplay(display) {
    XSync(mDisplay, False);
    sCaught = false;
    mPrevious = XSetErrorHandler(&Catch);
  }
  ~XErrorTrap() { XSetErrorHandler(mPrevious); }
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;
  // Whether any request so far raised an error.
  bool Caught() {
    XSync(mDisplay, False);
    return sCaught;
  }

 private:
  static int Catch(Display*, XErrorEvent*) {
    sCaught = true;
    return 0;
  }
  static inline bool sCaught = false;
  Display* mDisplay;
  XErrorHandler mPrevious;
};

int ConfigValue(Display* display, GLXFBConfig config, int attribute) {
  int value = 0;
  glXGetFBConfigAttrib(display, config, attribute, &value);
  return value;
}

// Whether the GLX format meets the list: the same buffers, each at least as
// large as asked.
bool Meets(Display* display, GLXFBConfig config, const PixelFormat& format) {
  if (GetPixelFormatValue(format, kRgba, 1) &&
      !(ConfigValue(display, config, GLX_RENDER_TYPE) & GLX_RGBA_BIT))
    return false;
  if (GetPixelFormatValue(format, kDoubleBuffer, 1) && !ConfigValue(display, config, GLX_DOUBLEBUFFER))
    return false;
  const int channel = GetPixelFormatValue(format, kColourBits, 24) / 3;
  for (const int size : {GLX_RED_SIZE, GLX_GREEN_SIZE, GLX_BLUE_SIZE})
    if (ConfigValue(display, config, size) < channel) return false;
  return ConfigValue(display, config, GLX_DEPTH_SIZE) >= GetPixelFormatValue(format, kDepthBits, 16) &&
         ConfigValue(display, config, GLX_STENCIL_SIZE) >= GetPixelFormatValue(format, kStencilBits, 0);
}

// A GLX context of one format, with the 1 x 1 surface of its own that it is
// made current on when no canvas is to be used.
class GlxCanvasContext : public CanvasContext {
 public:
  GlxCanvasContext(Display* display, GLXFBConfig config) : mDisplay(display), mConfig(config) {
    XErrorTrap trap(mDisplay);
    mContext = glXCreateNewContext(mDisplay, mConfig, GLX_RGBA_TYPE, nullptr, True);
    if (trap.Caught() && mContext) {
      glXDestroyContext(mDisplay, mContext);
      mContext = nullptr;
    }
  }
  ~GlxCanvasContext() override {
    if (mContext && glXGetCurrentContext() == mContext) {
      glXMakeCurrent(mDisplay, None, nullptr);
      NoteContextChange();
    }
    if (mContext) glXDestroyContext(mDisplay, mContext);
    if (mPbuffer) glXDestroyPbuffer(mDisplay, mPbuffer);
    if (mWindow) XDestroyWindow(mDisplay, mWindow);
    if (mColormap) XFreeColormap(mDisplay, mColormap);
  }
  GlxCanvasContext(const GlxCanvasContext&) = delete;
  GlxCanvasContext& operator=(const GlxCanvasContext&) = delete;

  bool IsOK() const { return mContext != nullptr; }
  Context GetNative() const override { return mContext; }

  // Made current on a window's drawable; a window whose format the context
  // cannot draw into is refused.
  bool MakeCurrentOn(GLXDrawable drawable) const {
    if (!mContext || !drawable) return false;
    if (glXGetCurrentContext() == mContext && glXGetCurrentDrawable() == drawable) return true;
    NoteContextChange();
    XErrorTrap trap(mDisplay);
    const bool made = glXMakeCurrent(mDisplay, drawable, mContext) == True;
    return !trap.Caught() && made;
  }

  bool MakeCurrentOffscreen() override {
    if (!mContext) return false;
    if (!mPbuffer && !mWindow) MakeOffscreenSurface();
    return MakeCurrentOn(mPbuffer ? mPbuffer : mWindow);
  }

 private:
  void MakeOffscreenSurface() {
    XErrorTrap trap(mDisplay);
    if (ConfigValue(mDisplay, mConfig, GLX_DRAWABLE_TYPE) & GLX_PBUFFER_BIT) {
      const int size[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None};
      mPbuffer = glXCreatePbuffer(mDisplay, mConfig, size);
      if (!trap.Caught() && mPbuffer) return;
      if (mPbuffer) glXDestroyPbuffer(mDisplay, mPbuffer);
      mPbuffer = 0;
    }
    // A window of the format's visual, never mapped.
    XVisualInfo* visual = glXGetVisualFromFBConfig(mDisplay, mConfig);
    if (!visual) return;
    const Window root = RootWindow(mDisplay, visual->screen);
    XSetWindowAttributes attributes = {};
    mColormap = XCreateColormap(mDisplay, root, visual->visual, AllocNone);
    attributes.colormap = mColormap;
    mWindow = XCreateWindow(mDisplay, root, 0, 0, 1, 1, 0, visual->depth, InputOutput, visual->visual,
                            CWColormap, &attributes);
    XFree(visual);
    if (trap.Caught()) {
      if (mWindow) XDestroyWindow(mDisplay, mWindow);
      mWindow = 0;
    }
  }

  Display* mDisplay;
  GLXFBConfig mConfig;
  GLXContext mContext = nullptr;
  GLXPbuffer mPbuffer = 0;
  Window mWindow = 0;
  Colormap mColormap = 0;
};

class WxCanvasSurface : public CanvasSurface {
 public:
  explicit WxCanvasSurface(wxGLCanvas* canvas) : mCanvas(canvas) {}

  bool HasDrawable() const override { return mCanvas && mCanvas->IsShownOnScreen() && mCanvas->GetXWindow() != 0; }
  bool ChoosePixelFormat(const PixelFormat& format) override {
    return wxGLCanvas::IsDisplaySupported(ToWx(format));
  }
  bool SetPixelFormat(const PixelFormat& format) override {
    mFormatSet = false;
    const GLXFBConfig config = WindowConfig();
    if (!config || !Meets(XDisplay(), config, format)) return false;
    mFormatSet = true;
    return true;
  }
  std::unique_ptr<CanvasContext> CreateContext() override {
    if (!mFormatSet) return nullptr;
    auto context = std::make_unique<GlxCanvasContext>(XDisplay(), WindowConfig());
    if (!context->IsOK()) return nullptr;
    return context;
  }
  bool MakeCurrent(const CanvasContext& context) override {
    if (!HasDrawable()) return false;
    // Every context of this layer is a GlxCanvasContext.
    return static_cast<const GlxCanvasContext&>(context).MakeCurrentOn(mCanvas->GetXWindow());
  }
  bool IsCurrentDrawable() const override {
    return mCanvas && mCanvas->GetXWindow() != 0 && glXGetCurrentContext() != nullptr &&
           glXGetCurrentDrawable() == static_cast<GLXDrawable>(mCanvas->GetXWindow());
  }
  Surface GetSurface() const override {
    Surface surface;
    surface.display = wxGetX11Display();
    surface.drawable = mCanvas ? mCanvas->GetXWindow() : 0;
    return surface;
  }
  void GetSize(int& width, int& height) const override {
    const wxSize size = mCanvas ? mCanvas->GetVirtualSize() : wxSize(0, 0);
    width = size.x;
    height = size.y;
  }

 private:
  static Display* XDisplay() { return static_cast<::Display*>(wxGetX11Display()); }
  // The GLX format the canvas's window was made with.
  GLXFBConfig WindowConfig() const {
    GLXFBConfig* configs = mCanvas ? mCanvas->GetGLXFBConfig() : nullptr;
    return configs ? configs[0] : nullptr;
  }

  wxGLCanvas* mCanvas;
  bool mFormatSet = false;
};

// The connection the exposure watches hear the server on, opened once: a
// client of its own selects the windows' exposure and mapping events, which
// the server sends it beside the toolkit's, and it never takes events from
// the toolkit's queue. Only the GUI thread uses it.
class ExposureListener {
 public:
  static ExposureListener* Get() {
    static ExposureListener* listener = [] {
      Display* toolkit = X11Display();
      Display* own = toolkit ? XOpenDisplay(DisplayString(toolkit)) : nullptr;
      return own ? new ExposureListener(own) : nullptr;
    }();
    return listener;
  }

  // Starts listening to the window; false when the server refuses (the
  // window is gone).
  bool Listen(Window window, bool* exposed) {
    XErrorTrap trap(mDisplay);
    XSelectInput(mDisplay, window, ExposureMask | StructureNotifyMask);
    if (trap.Caught()) return false;
    mWatched.push_back({window, exposed});
    return true;
  }
  void Forget(const bool* exposed) {
    std::erase_if(mWatched, [&](const SWatched& watched) { return watched.exposed == exposed; });
  }
  // Every event the server has sent up to now, noted against its window.
  void Hear() {
    XSync(mDisplay, False);
    while (XPending(mDisplay) > 0) {
      XEvent event;
      XNextEvent(mDisplay, &event);
      const bool lost = event.type == Expose || event.type == MapNotify || event.type == UnmapNotify;
      if (!lost) continue;
      for (const SWatched& watched : mWatched)
        if (watched.window == event.xany.window) *watched.exposed = true;
    }
  }

 private:
  explicit ExposureListener(Display* display) : mDisplay(display) {}
  struct SWatched {
    Window window;
    bool* exposed;
  };
  Display* mDisplay;
  std::vector<SWatched> mWatched;
};

class XExposureWatch : public ExposureWatch {
 public:
  explicit XExposureWatch(ExposureListener& listener) : mListener(listener) {}
  ~XExposureWatch() override { mListener.Forget(&mExposed); }
  XExposureWatch(const XExposureWatch&) = delete;
  XExposureWatch& operator=(const XExposureWatch&) = delete;

  bool Start(Window window) {
    if (!mListener.Listen(window, &mExposed)) return false;
    mExposed = false;
    return true;
  }
  bool WasExposed() override {
    mListener.Hear();
    return mExposed;
  }
  void Restart() override {
    mListener.Hear();
    mExposed = false;
  }

 private:
  ExposureListener& mListener;
  bool mExposed = false;
};

}  // namespace

std::unique_ptr<ExposureWatch> WatchExposures(wxGLCanvas* canvas) {
  ExposureListener* listener = ExposureListener::Get();
  if (canvas == nullptr || listener == nullptr || canvas->GetXWindow() == 0) return nullptr;
  auto watch = std::make_unique<XExposureWatch>(*listener);
  if (!watch->Start(static_cast<Window>(canvas->GetXWindow()))) return nullptr;
  return watch;
}

bool GetDrawableSize(wxGLCanvas* canvas, int& width, int& height) {
  Display* display = X11Display();
  if (canvas == nullptr || display == nullptr || canvas->GetXWindow() == 0) return false;
  XErrorTrap trap(display);
  Window root = 0;
  int x = 0, y = 0;
  unsigned int w = 0, h = 0, border = 0, depth = 0;
  if (!XGetGeometry(display, static_cast<Window>(canvas->GetXWindow()), &root, &x, &y, &w, &h, &border, &depth) ||
      trap.Caught())
    return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

void ToCanvasAttributes(const PixelFormat& format, wxGLAttributes& attributes) { attributes = ToWx(format); }

std::unique_ptr<CanvasSurface> CreateCanvasSurface(wxGLCanvas* canvas) {
  return std::make_unique<WxCanvasSurface>(canvas);
}

}  // namespace platform::gl
