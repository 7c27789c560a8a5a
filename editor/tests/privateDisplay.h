// An X server and a window manager of a test's own, for tests that run the
// built editor as a user does, and what such a test reads back from the
// windows the editor shows there: a window found by its title, the
// viewports' canvases, a window's pixels (saved as a PPM picture).
// Files including this header compile on their own: X11's macros come with it.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "childProcess.h"
#include "testSupport.h"

// The X headers come last: their macros clash with GoogleTest's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lanthorn::test::private_display {

// Polls the condition every 20 ms until it holds or the generous wait is over.
template <typename Condition>
bool WaitFor(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + kGenerousWait;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A program the test started, asked to end when the test is over (the child
// process is killed should it not end).
struct SStarted {
  SStarted(const std::string& program, const std::vector<std::string>& args,
           const std::filesystem::path& folder,
           const std::map<std::string, std::optional<std::string>>& environment)
      : process(program, args, folder, environment) {}
  ~SStarted() {
    process.Signal(SIGTERM);
    process.Wait(std::chrono::seconds(10));
  }
  SStarted(const SStarted&) = delete;
  SStarted& operator=(const SStarted&) = delete;
  ChildProcess process;
};

// The test's own connection outlives windows that come and go while it
// walks them: its errors are ignored, not fatal, while the handler is set.
inline int IgnoreXError(Display*, XErrorEvent*) { return 0; }
struct SNotedErrors {
  SNotedErrors() : previous(XSetErrorHandler(&IgnoreXError)) {}
  ~SNotedErrors() { XSetErrorHandler(previous); }
  SNotedErrors(const SNotedErrors&) = delete;
  SNotedErrors& operator=(const SNotedErrors&) = delete;
  XErrorHandler previous;
};

// Whether a window manager has taken the screen: it names its check window
// on the root window, and that window names itself. The probe only reads
// properties; selecting the root's redirect mask to see whether it is taken
// would, for that moment, be a window manager itself, and one starting just
// then would give up.
inline bool HasWindowManager(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  auto checkWindow = [&](Window window) -> Window {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window found = 0;
    if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1)
      found = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return found;
  };
  const Window named = checkWindow(DefaultRootWindow(display));
  XSync(display, False);
  return named != 0 && checkWindow(named) == named;
}

// The server on a free display it picks itself (it writes the number once
// it listens), the test's connection to it and the window manager on it.
// Started() tells whether all three are up; Problem() says what failed.
class CPrivateDisplay {
 public:
  CPrivateDisplay(const std::filesystem::path& folder, const std::string& windowManager,
                  const std::string& screen)
      : m_server("/usr/bin/Xvfb", {"-displayfd", "1", "-noreset", "-screen", "0", screen, "-nolisten", "tcp"},
                 Folder(folder / "server"), {}) {
    if (!m_server.process.Started()) {
      m_problem = "Xvfb did not start";
      return;
    }
    std::string number;
    if (!WaitFor([&] {
          const std::string out = m_server.process.Stdout();
          if (out.find('\n') == std::string::npos) return false;
          number = out.substr(0, out.find('\n'));
          return true;
        })) {
      m_problem = "Xvfb named no display: " + m_server.process.Stderr();
      return;
    }
    m_name = ":" + number;
    m_display = XOpenDisplay(m_name.c_str());
    if (m_display == nullptr) {
      m_problem = "no connection to " + m_name;
      return;
    }
    m_manager.emplace(windowManager, std::vector<std::string>{}, Folder(folder / "manager"),
                      std::map<std::string, std::optional<std::string>>{{"DISPLAY", m_name}});
    WaitFor([&] {
      return HasWindowManager(m_display) || m_manager->process.Wait(std::chrono::milliseconds(0)).has_value();
    });
    if (!HasWindowManager(m_display))
      m_problem = windowManager + " did not take the screen:\n" + m_manager->process.Stdout() +
                  m_manager->process.Stderr();
  }
  ~CPrivateDisplay() {
    m_manager.reset();
    if (m_display != nullptr) XCloseDisplay(m_display);
  }
  CPrivateDisplay(const CPrivateDisplay&) = delete;
  CPrivateDisplay& operator=(const CPrivateDisplay&) = delete;

  bool Started() const { return m_problem.empty(); }
  const std::string& Problem() const { return m_problem; }
  const std::string& Name() const { return m_name; }
  Display* Connection() const { return m_display; }

 private:
  static std::filesystem::path Folder(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    return folder;
  }

  SNotedErrors m_noted;
  SStarted m_server;
  std::string m_name;
  Display* m_display = nullptr;
  std::optional<SStarted> m_manager;
  std::string m_problem;
};

// The window with that name below `window`, or 0.
inline Window FindNamed(Display* display, Window window, const std::string& name) {
  char* title = nullptr;
  if (XFetchName(display, window, &title) && title) {
    const bool same = name == title;
    XFree(title);
    if (same) return window;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) found = FindNamed(display, children[i], name);
  if (children) XFree(children);
  return found;
}

// The viewable window with that name, or 0.
inline Window FindShown(Display* display, const std::string& name) {
  const Window window = FindNamed(display, DefaultRootWindow(display), name);
  XWindowAttributes attributes;
  return window != 0 && XGetWindowAttributes(display, window, &attributes) &&
                 attributes.map_state == IsViewable
             ? window
             : 0;
}

struct SCanvasWindow {
  Window id;
  int x, y, width, height;  // on the root window
};

// The viewable windows without children below `window` that are at least
// 100 x 100: the viewports' canvases, the only native windows of that size
// inside the frame.
inline void FindCanvases(Display* display, Window window, std::vector<SCanvasWindow>& found) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return;
  for (unsigned i = 0; i < count; ++i) FindCanvases(display, children[i], found);
  if (children) XFree(children);
  XWindowAttributes attributes;
  if (count != 0 || !XGetWindowAttributes(display, window, &attributes)) return;
  if (attributes.map_state != IsViewable || attributes.width < 100 || attributes.height < 100) return;
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
  found.push_back({window, x, y, attributes.width, attributes.height});
}

// The top left of the canvases below `window` (the perspective viewport's),
// once there are at least four.
inline std::optional<SCanvasWindow> FindPerspectiveCanvas(Display* display, Window window) {
  std::vector<SCanvasWindow> canvases;
  FindCanvases(display, window, canvases);
  if (canvases.size() < 4) return std::nullopt;
  SCanvasWindow perspective = canvases.front();
  for (const SCanvasWindow& canvas : canvases)
    if (canvas.y < perspective.y || (canvas.y == perspective.y && canvas.x < perspective.x))
      perspective = canvas;
  return perspective;
}

// A window's pixels as 0xRRGGBB, row after row; empty when the window is gone.
struct SWindowPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;
  uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

inline SWindowPixels ReadWindowPixels(Display* display, Window window) {
  SWindowPixels pixels;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return pixels;
  XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) return pixels;
  pixels.width = attributes.width;
  pixels.height = attributes.height;
  pixels.rgb.reserve(static_cast<size_t>(pixels.width) * pixels.height);
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x)
      pixels.rgb.push_back(static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
  XDestroyImage(image);
  return pixels;
}

// The pixels as a binary PPM picture.
inline void WritePixelsPicture(const SWindowPixels& pixels, const std::filesystem::path& picture) {
  std::string ppm = "P6\n" + std::to_string(pixels.width) + " " + std::to_string(pixels.height) + "\n255\n";
  ppm.reserve(ppm.size() + pixels.rgb.size() * 3);
  for (const uint32_t pixel : pixels.rgb)
    ppm += {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)};
  WriteAll(picture, ppm);
}

}  // namespace lanthorn::test::private_display
