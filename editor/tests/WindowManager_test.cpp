// The built editor under the window managers users run: each test starts an X
// server and a window manager of its own, opens the sample level with "-l",
// reads the perspective viewport back from the display (the level is drawn,
// not only the clear colour), leaves a screenshot (PPM) and closes the editor
// with a terminate request.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "childProcess.h"
#include "platform/files.h"
#include "renderDeviceWindow.h"
#include "testSupport.h"

// The X headers come last: their macros clash with GoogleTest's names.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include "buildPaths.h"

namespace fs = std::filesystem;

namespace {

using lanthorn::test::ChildProcess;
using lanthorn::test::kGenerousWait;
using Clock = std::chrono::steady_clock;

// Polls the condition every 20 ms until it holds or the generous wait is over.
template <typename Condition>
bool WaitFor(Condition condition) {
  const auto deadline = Clock::now() + kGenerousWait;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A program the test started, asked to end when the test is over (the child
// process is killed should it not end).
struct SStarted {
  SStarted(const std::string& program, const std::vector<std::string>& args, const fs::path& folder,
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
int IgnoreError(Display*, XErrorEvent*) { return 0; }
struct SNotedErrors {
  SNotedErrors() : previous(XSetErrorHandler(&IgnoreError)) {}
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
bool HasWindowManager(Display* display) {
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

// The window with that name below `window`, or 0.
Window FindNamed(Display* display, Window window, const std::string& name) {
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

struct SCanvasWindow {
  Window id;
  int x, y, width, height;  // on the root window
};

// The viewable windows without children below `window` that are at least
// 100 x 100: the viewports' canvases, the only native windows of that size
// inside the frame.
void FindCanvases(Display* display, Window window, std::vector<SCanvasWindow>& found) {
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

// The share of a window's pixels in each of the colours, and the window's
// pixels saved as a PPM picture when a file is named.
std::vector<double> ColourShares(Display* display, Window window, const std::vector<unsigned long>& colours,
                                 const fs::path& picture = {}) {
  std::vector<double> shares(colours.size(), 0.0);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return shares;
  XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) return shares;
  std::string ppm =
      "P6\n" + std::to_string(attributes.width) + " " + std::to_string(attributes.height) + "\n255\n";
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFF;
      for (size_t i = 0; i < colours.size(); ++i) shares[i] += pixel == colours[i] ? 1.0 : 0.0;
      ppm += {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)};
    }
  }
  XDestroyImage(image);
  for (double& share : shares) share /= static_cast<double>(attributes.width) * attributes.height;
  if (!picture.empty()) lanthorn::test::WriteAll(picture, ppm);
  return shares;
}

class WindowManager : public ::testing::TestWithParam<const char*> {};

TEST_P(WindowManager, PerspectiveViewDrawsTheSampleLevel) {
  const std::string manager = std::string("/usr/bin/") + GetParam();
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  if (!fs::exists(manager)) GTEST_SKIP() << manager << " is not installed";

  lanthorn::test::ScopedTempDir folder("lanthorn-window-manager");
  for (const char* part : {"server", "manager"}) fs::create_directories(folder.path() / part);

  // The server picks a free display and writes its number once it listens.
  SStarted server("/usr/bin/Xvfb", {"-displayfd", "1", "-screen", "0", "1280x900x24", "-nolisten", "tcp"},
                  folder.path() / "server", {});
  ASSERT_TRUE(server.process.Started());
  std::string number;
  ASSERT_TRUE(WaitFor([&] {
    const std::string out = server.process.Stdout();
    if (out.find('\n') == std::string::npos) return false;
    number = out.substr(0, out.find('\n'));
    return true;
  })) << server.process.Stderr();
  const std::string name = ":" + number;
  SNotedErrors noted;
  Display* display = XOpenDisplay(name.c_str());
  ASSERT_NE(display, nullptr) << name;

  SStarted windowManager(manager, {}, folder.path() / "manager", {{"DISPLAY", name}});
  ASSERT_TRUE(WaitFor([&] {
    return HasWindowManager(display) || windowManager.process.Wait(std::chrono::milliseconds(0)).has_value();
  }));
  ASSERT_TRUE(HasWindowManager(display)) << GetParam() << " did not take the screen:\n"
                                         << windowManager.process.Stdout() << windowManager.process.Stderr();

  const fs::path level = lanthorn::test::StageSampleFolder(folder.path());
  auto environment = lanthorn::test::SanitizerEnvironment(folder.path());
  environment["XDG_CONFIG_HOME"] = folder.path().string();
  environment["DISPLAY"] = name;
  ChildProcess editor(lanthorn::test::PlaceEditor(folder.path()), {"-l", level.string()}, folder.path(), environment);
  ASSERT_TRUE(editor.Started());

  const std::string title = "Z.O.V.U. 2 - Level Editor - 0.3.3 rev. 2065 - opened level: harbour_day";
  Window frame = 0;
  ASSERT_TRUE(WaitFor([&] {
    frame = FindNamed(display, DefaultRootWindow(display), title);
    return frame != 0 || editor.Wait(std::chrono::milliseconds(0));
  }));
  ASSERT_NE(frame, 0u) << editor.Stdout() << editor.Stderr();

  // The first viewport, top left, looks through the perspective camera at
  // the quay, whose stone texture is a checker of (150, 150, 140) and
  // (120, 120, 112): both show once the level is drawn.
  const std::vector<unsigned long> stone = {0x96968C, 0x787870};
  std::optional<SCanvasWindow> perspective;
  std::vector<double> shares;
  const bool drawn = WaitFor([&] {
    std::vector<SCanvasWindow> canvases;
    FindCanvases(display, frame, canvases);
    if (canvases.size() < 4) return false;
    perspective = canvases.front();
    for (const SCanvasWindow& canvas : canvases)
      if (canvas.y < perspective->y || (canvas.y == perspective->y && canvas.x < perspective->x))
        perspective = canvas;
    shares = ColourShares(display, perspective->id, stone);
    return shares[0] > 0.01 && shares[1] > 0.01;
  });
  EXPECT_TRUE(drawn) << (perspective ? "" : "no viewports found ") << "stone shares "
                     << (shares.empty() ? 0.0 : shares[0]) << ", " << (shares.empty() ? 0.0 : shares[1])
                     << "\n"
                     << editor.Stdout();

  const fs::path shots = fs::path(platform::files::GetExecutableFolder()) / "screenshots";
  fs::create_directories(shots);
  ColourShares(display, frame, {}, shots / (std::string("WindowManager.") + GetParam() + ".ppm"));
  XCloseDisplay(display);

  // A terminate request closes the editor cleanly: the GL objects are
  // released with a live drawable current, and nothing was reported.
  editor.Signal(SIGTERM);
  EXPECT_EQ(editor.Wait(kGenerousWait), 0) << editor.Stderr();
  for (const char* fault : {"The render device cannot be created", "Cannot load mesh"})
    EXPECT_EQ(editor.Stdout().find(fault), std::string::npos) << editor.Stdout();
  EXPECT_EQ(editor.Stderr().find("X Window System error"), std::string::npos) << editor.Stderr();
}

INSTANTIATE_TEST_SUITE_P(UsersWindowManagers, WindowManager,
                         ::testing::Values("openbox", "matchbox-window-manager"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "openbox" ? "Openbox" : "Matchbox";
                         });

}  // namespace
