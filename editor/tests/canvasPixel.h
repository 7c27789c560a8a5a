// Reading back what a GL canvas shows on the X display, and putting another
// colour there, for tests that check whether something drew on it.
#pragma once

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>
#include <wx/glcanvas.h>

#include "Orvane/MainOrvaneDevice.h"
#include "renderDeviceWindow.h"

// The X headers come last: their macros clash with GoogleTest's names.
#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lanthorn::test {

// The colour the display shows at a client pixel of the canvas.
inline Rgb PixelAt(wxGLCanvas* canvas, int x, int y) {
  Display* display = wxGetX11Display();
  XSync(display, False);
  XImage* image = XGetImage(display, canvas->GetXWindow(), x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return {-1, -1, -1};
  const unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
          static_cast<int>(pixel & 0xFF)};
}

// What the display shows where a canvas's client area is, read once from
// the screen (a window over the canvas shows in it). The client area must
// lie wholly on the screen: the X server refuses to read past its edges
// (BadMatch, which would end the program), so a canvas partly off the
// screen is a test failure and an empty picture.
struct CanvasImage {
  explicit CanvasImage(wxGLCanvas* canvas) {
    const wxSize size = canvas->GetClientSize();
    const wxPoint origin = canvas->ClientToScreen(wxPoint(0, 0));
    Display* display = wxGetX11Display();
    const wxRect screen(0, 0, DisplayWidth(display, DefaultScreen(display)),
                        DisplayHeight(display, DefaultScreen(display)));
    if (size.x <= 0 || size.y <= 0 || !screen.Contains(wxRect(origin, size))) {
      ADD_FAILURE() << "the canvas at " << origin.x << "," << origin.y << " (" << size.x << " x " << size.y
                    << ") is not wholly on the " << screen.width << " x " << screen.height << " screen";
      return;
    }
    XSync(display, False);
    XImage* image = XGetImage(display, DefaultRootWindow(display), origin.x, origin.y, size.x, size.y, AllPlanes,
                              ZPixmap);
    if (image == nullptr) return;
    width = size.x;
    height = size.y;
    pixels.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        pixels.push_back({static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                          static_cast<int>(pixel & 0xFF)});
      }
    }
    XDestroyImage(image);
  }
  // (-1, -1, -1) outside the picture.
  Rgb At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
    return pixels[static_cast<size_t>(y) * width + x];
  }

  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
};

// Pixels that differ between two pictures of a canvas.
inline int Differing(const CanvasImage& a, const CanvasImage& b) {
  int count = 0;
  for (int y = 0; y < std::min(a.height, b.height); ++y)
    for (int x = 0; x < std::min(a.width, b.width); ++x) count += !(a.At(x, y) == b.At(x, y));
  return count;
}

// Fills the canvas with red in the context current on it and shows it; the
// clear colour the engine's driver keeps is put back.
inline void ClearCurrentToRed(wxGLCanvas* canvas) {
  GLfloat kept[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, kept);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(kept[0], kept[1], kept[2], kept[3]);
  canvas->SwapBuffers();
}

// Fills the canvas with red through the engine device's context and shows
// it, as above.
inline void PaintRed(wxGLCanvas* canvas) {
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  if (device == nullptr) return;
  // Drawing makes the shared context current on the canvas.
  device->Draw(canvas, nullptr, nullptr, nullptr, orvane::video::SColor(255, 255, 0, 0));
  ClearCurrentToRed(canvas);
}

}  // namespace lanthorn::test
