// Canvas windows that OpenGL draws into and the one context they share: the
// steps of giving a window a pixel format, making the context and making it
// current, each of which can fail on its own. Pixel formats are attribute
// lists, so a caller can try several in turn.
#pragma once

#include <memory>
#include <vector>

#include "platform/gl.h"

class wxGLAttributes;
class wxGLCanvas;

namespace platform::gl {

// Keys of a pixel-format attribute list: pairs of key and value, ended by
// kEndOfFormat.
enum PixelFormatKey : int {
  kEndOfFormat = 0,
  kRgba = 1,          // 1: RGBA colours
  kDoubleBuffer = 2,  // 1: a back buffer
  kColourBits = 3,
  kDepthBits = 4,
  kStencilBits = 5,
  kSoftware = 6,  // 1: the generic software implementation is acceptable
};

using PixelFormat = std::vector<int>;

// RGBA, double-buffered, with the given buffer sizes.
PixelFormat MakePixelFormat(int colourBits, int depthBits, int stencilBits, bool software);
// The value of a key, or `fallback` when the list lacks it.
int GetPixelFormatValue(const PixelFormat& format, int key, int fallback);

// A rendering context made on one canvas and current on any canvas whose
// window has a compatible pixel format.
class CanvasContext {
 public:
  virtual ~CanvasContext() = default;
  // The GLX context, for the framework's window record.
  virtual Context GetNative() const = 0;
  // Makes the context current on a 1 x 1 surface of its own (a pbuffer, or
  // a window never shown where the format has none), which lives as long as
  // the context: for releasing GL objects when no canvas may be left. False
  // when no such surface can be made.
  virtual bool MakeCurrentOffscreen() { return false; }
};

// One canvas window as the render device uses it.
class CanvasSurface {
 public:
  virtual ~CanvasSurface() = default;
  // Whether the window has a drawable to render into (it has been shown).
  virtual bool HasDrawable() const = 0;
  // Whether the display offers a format meeting the list.
  virtual bool ChoosePixelFormat(const PixelFormat& format) = 0;
  // Gives the window the format; false when it cannot have it. An X
  // window's format is fixed when the window is made: it takes the list only
  // when its own format meets it (sizes are minimums).
  virtual bool SetPixelFormat(const PixelFormat& format) = 0;
  // A new context (compatibility profile) with the format SetPixelFormat
  // gave the window; null before that or on failure.
  virtual std::unique_ptr<CanvasContext> CreateContext() = 0;
  virtual bool MakeCurrent(const CanvasContext& context) = 0;
  // Whether this thread's current context draws into the window: a window
  // about to be destroyed must first see the context moved elsewhere, since
  // the driver asks the display about the drawable at its next GL call.
  virtual bool IsCurrentDrawable() const { return false; }
  // The display and drawable, valid once the window has a drawable.
  virtual Surface GetSurface() const = 0;
  virtual void GetSize(int& width, int& height) const = 0;
};

// The format as the attributes a wxGLCanvas is created with: an X window's
// visual is fixed when the window is made, so a canvas that is to share the
// context is made with the context's format.
void ToCanvasAttributes(const PixelFormat& format, wxGLAttributes& attributes);

// The surface of a wxGLCanvas; the canvas must outlive it.
std::unique_ptr<CanvasSurface> CreateCanvasSurface(wxGLCanvas* canvas);

// The size of the canvas's window as the display server has it: the pixels
// OpenGL draws into. The toolkit gives a canvas its new size before it
// resizes the window, so for a moment the two differ. False while the canvas
// has no window on the server.
bool GetDrawableSize(wxGLCanvas* canvas, int& width, int& height);

// Whether the display server has taken a canvas window's pixels away since
// the watch began or last restarted: it exposed the window (uncovered it,
// mapped it again) or unmapped it. A paint request the toolkit makes of its
// own accord (a layout pass that left the window as it was) leaves the
// pixels on screen, and the window still shows what was last presented.
class ExposureWatch {
 public:
  virtual ~ExposureWatch() = default;
  virtual bool WasExposed() = 0;
  // Forgets what came before: called just before a new picture is
  // presented, so that nothing after it is missed.
  virtual void Restart() = 0;
};

// A watch over the canvas's window, told by the server through a connection
// of its own; null while the window has no X window or when the display
// cannot be reached again. The canvas must outlive it.
std::unique_ptr<ExposureWatch> WatchExposures(wxGLCanvas* canvas);

}  // namespace platform::gl
