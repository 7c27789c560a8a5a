// Reading back what a GL canvas shows on the X display, and putting another
// colour there, for tests that check whether something drew on it.
#pragma once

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

// Fills the canvas with red through the engine device's context and shows
// it; the clear colour the engine's driver keeps is put back.
inline void PaintRed(wxGLCanvas* canvas) {
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  if (device == nullptr) return;
  // Drawing makes the shared context current on the canvas.
  device->Draw(canvas, nullptr, nullptr, nullptr, orvane::video::SColor(255, 255, 0, 0));
  GLfloat kept[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, kept);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(kept[0], kept[1], kept[2], kept[3]);
  canvas->SwapBuffers();
}

}  // namespace lanthorn::test
