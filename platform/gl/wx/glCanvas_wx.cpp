// Canvas surfaces over wxGLCanvas and wxGLContext (GLX on X11).
#include <GL/glx.h>
#include <wx/glcanvas.h>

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

class WxCanvasContext : public CanvasContext {
 public:
  explicit WxCanvasContext(wxGLCanvas* canvas) {
    wxGLContextAttrs attributes;
    attributes.CompatibilityProfile().EndList();
    mContext = new wxGLContext(canvas, nullptr, &attributes);
    if (mContext->IsOK() && mContext->SetCurrent(*canvas)) mNative = glXGetCurrentContext();
    NoteContextChange();
  }
  ~WxCanvasContext() override {
    if (mNative && glXGetCurrentContext() == mNative) MakeCurrent(nullptr, nullptr);
    delete mContext;
  }
  bool IsOK() const { return mNative != nullptr; }
  Context GetNative() const override { return mNative; }
  const wxGLContext& Get() const { return *mContext; }

 private:
  wxGLContext* mContext = nullptr;
  Context mNative = nullptr;
};

class WxCanvasSurface : public CanvasSurface {
 public:
  explicit WxCanvasSurface(wxGLCanvas* canvas) : mCanvas(canvas) {}

  bool HasDrawable() const override { return mCanvas && mCanvas->IsShownOnScreen() && mCanvas->GetXWindow() != 0; }
  bool ChoosePixelFormat(const PixelFormat& format) override {
    return wxGLCanvas::IsDisplaySupported(ToWx(format));
  }
  // An X window's visual is fixed when the window is made: the canvas can
  // take a format only when the display offers one like it.
  bool SetPixelFormat(const PixelFormat& format) override { return ChoosePixelFormat(format); }
  std::unique_ptr<CanvasContext> CreateContext() override {
    auto context = std::make_unique<WxCanvasContext>(mCanvas);
    if (!context->IsOK()) return nullptr;
    return context;
  }
  bool MakeCurrent(const CanvasContext& context) override {
    if (!HasDrawable()) return false;
    const bool current = static_cast<const WxCanvasContext&>(context).Get().SetCurrent(*mCanvas);
    NoteContextChange();
    return current;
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
  wxGLCanvas* mCanvas;
};

}  // namespace

void ToCanvasAttributes(const PixelFormat& format, wxGLAttributes& attributes) { attributes = ToWx(format); }

std::unique_ptr<CanvasSurface> CreateCanvasSurface(wxGLCanvas* canvas) {
  return std::make_unique<WxCanvasSurface>(canvas);
}

}  // namespace platform::gl
