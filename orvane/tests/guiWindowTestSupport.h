// The GUI's window tests: a real window of the engine device under openbox,
// framework input sent through the event manager, and each frame drawn,
// read back and saved as a screenshot.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "buildPaths.h"
#include "glIsolatedRun.h"
#include "glWindowSupport.h"
#include "logCapture.h"
#include "orvane/gui/GUIEvent.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/io/IFileSystem.h"
#include "testSupport.h"

// The helpers here carry one GUI test from window to pixels. runOnManagedWindow starts openbox,
// opens the window world and hands the test body the world, its driver and its GUI environment.
// The body sends mouse and key events through the shared event manager, can count the GUI events
// that come back with a CGuiEventLog, and draws frames with drawControlsFrame. rgbAt and drawnIn
// then check the returned pixels; they rely on the same fixed frame size and clear colour as the
// drawing.
extern char** environ;

namespace orvane::gui::test {

using video::SColor;
using video::test::CGLWindowWorld;
using WindowRect = core::rect<s32>;

constexpr s32 kControlsWidth = 640, kControlsHeight = 480;
inline const SColor CONTROLS_CLEAR(255, 40, 50, 60);

// Openbox on the test's display for the life of the object, started with a
// home of its own; the windows go unmanaged where it is not installed.
class CControlsOpenbox {
 public:
  // Blocks until openbox has run its start-up command, which creates the file `ready`, or until 60
  // seconds have passed.
  explicit CControlsOpenbox(const std::filesystem::path& folder) {
    if (!std::filesystem::exists("/usr/bin/openbox")) return;
    std::filesystem::create_directories(folder);
    const std::string ready = (folder / "ready").string();
    const std::string startup = "/usr/bin/touch '" + ready + "'";
    std::vector<std::string> environment;
    // The inherited values are dropped, not just followed by new ones, because a program that
    // finds a name twice may take the first.
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0) environment.push_back(*e);
    environment.push_back("HOME=" + folder.string());
    environment.push_back("XDG_CONFIG_HOME=" + folder.string());
    std::vector<char*> envp;
    // Pointers are taken once the vector is complete, since a later push_back could move the
    // strings and leave them dangling.
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = "/usr/bin/openbox", replace = "--replace", noSession = "--sm-disable", start = "--startup";
    char* argv[] = {program.data(), replace.data(), noSession.data(), start.data(), const_cast<char*>(startup.c_str()),
                    nullptr};
    // posix_spawn returns an error number, and after a failure the pid is unspecified, so it is
    // set back to 0 to keep the destructor from signalling some other process.
    if (posix_spawn(&mPid, argv[0], nullptr, nullptr, argv, envp.data()) != 0) {
      mPid = 0;
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(ready) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    mReady = std::filesystem::exists(ready);
  }
  ~CControlsOpenbox() {
    if (mPid <= 0) return;
    // Waiting after the signal reaps the child, so no zombie stays behind.
    kill(mPid, SIGTERM);
    int status = 0;
    waitpid(mPid, &status, 0);
  }
  CControlsOpenbox(const CControlsOpenbox&) = delete;
  CControlsOpenbox& operator=(const CControlsOpenbox&) = delete;

  // True also where openbox is missing or could not be spawned; false means that it was spawned
  // but never became ready.
  bool started() const { return mPid <= 0 || mReady; }

 private:
  pid_t mPid = 0;
  bool mReady = false;
};

// The kinds of the GUI events that reach the application's receivers.
class CGuiEventLog : public tbx::EventReceiver {
 public:
  CGuiEventLog() {
    // The first GUI event registers the type.
    const GUIEvent registration;
    (void)registration;
    SetEnabled(true);
    tbx::GetEventManager()->AddEventReceiver(this, 100, {getGUIEventType()});
  }
  ~CGuiEventLog() override { tbx::GetEventManager()->RemoveEventReceiver(this); }
  bool OnEvent(const tbx::CoreEvent& event) override {
    if (s32(event.mType) == getGUIEventType()) Kinds.push_back(static_cast<const GUIEvent&>(event).Kind);
    return false;
  }
  int count(s32 kind) const { return static_cast<int>(std::count(Kinds.begin(), Kinds.end(), kind)); }
  std::vector<s32> Kinds;
};

inline void sendMouse(u16 type, s32 x, s32 y) {
  tbx::MouseEvent event(type);
  event.mButton = type == tbx::IET_MOUSE_MOVED ? -1 : 0;
  event.mPosition.x = static_cast<s16>(x);
  event.mPosition.y = static_cast<s16>(y);
  tbx::GetEventManager()->SendEvent(event);
}

inline void sendKey(u16 type, s32 key) {
  tbx::KeyboardEvent event(type);
  event.mKeyCode = key;
  tbx::GetEventManager()->SendEvent(event);
}

// The character travels in mChar with key code 0 and is cut to 16 bits.
inline void sendControlsCharacter(wchar_t c) {
  tbx::KeyboardEvent event(tbx::IET_KEY_PRESSED);
  event.mKeyCode = 0;
  event.mChar = static_cast<u16>(c);
  tbx::GetEventManager()->SendEvent(event);
}

// Draws the environment on a cleared frame and reads it back, top row first.
inline std::vector<u32> drawControlsFrame(video::COpenGLDriver& driver, IGUIEnvironment* environment, const std::string& screenshot) {
  // If the scene cannot begin, this fill is returned. rgbAt reads it as 0xEFBEAD, which differs
  // from the clear colour 0x28323C.
  std::vector<u32> pixels(kControlsWidth * kControlsHeight, 0xDEADBEEF);
  if (!driver.beginScene(0)) return pixels;
  driver.setClearColor(CONTROLS_CLEAR);
  driver.clearBuffers(video::ECB_COLOR | video::ECB_DEPTH);
  driver.begin2D();
  environment->drawAll();
  driver.end2D();
  driver.readPixels(WindowRect(0, 0, kControlsWidth, kControlsHeight), video::EPF_R8G8B8A8, kControlsWidth * 4, 0, 1, pixels.data());
  std::printf("screenshot: %s\n", video::test::saveScreenshot(screenshot, kControlsWidth, kControlsHeight).c_str());
  driver.endScene();
  return pixels;
}

// The pixel as 0xRRGGBB: the read-back bytes run red, green, blue, alpha.
inline u32 rgbAt(const std::vector<u32>& pixels, s32 x, s32 y) {
  // On a little-endian machine the clear colour's bytes 40, 50, 60, 255 load as 0xFF3C3228 and
  // come out as 0x28323C. The position is not checked and must lie inside the frame.
  const u32 p = pixels[y * kControlsWidth + x];
  return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

inline u32 rgbOf(SColor c) { return (c.getRed() << 16) | (c.getGreen() << 8) | c.getBlue(); }

// Pixels of the rectangle that are not the clear colour.
inline int drawnIn(const std::vector<u32>& pixels, const WindowRect& r) {
  // The right and bottom edges are excluded, so an empty rectangle counts 0.
  int drawn = 0;
  for (s32 y = r.UpperLeftCorner.Y; y < r.LowerRightCorner.Y; ++y)
    for (s32 x = r.UpperLeftCorner.X; x < r.LowerRightCorner.X; ++x)
      if (rgbAt(pixels, x, y) != (rgbOf(CONTROLS_CLEAR))) ++drawn;
  return drawn;
}

// The locals are destroyed in reverse order: the window goes before openbox is stopped, and the
// home folder goes last. A failed ASSERT leaves just the lambda, so the body is then not run.
template <typename Body>
void runOnManagedWindow(Body body) {
  video::test::RunIsolated([&] {
    lanthorn::test::ScopedTempDir home("lanthorn-gui-openbox");
    CControlsOpenbox openbox(home.path());
    ASSERT_TRUE(openbox.started()) << "openbox never ran its start-up command";
    orvane::test::LogCapture log;
    CGLWindowWorld world(kControlsWidth, kControlsHeight);
    video::COpenGLDriver* driver = world.driver();
    ASSERT_NE(driver, nullptr) << "no OpenGL driver on the window";
    ASSERT_TRUE(world.device()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    IGUIEnvironment* environment = world.device()->getGUIEnvironment();
    ASSERT_NE(environment, nullptr);
    body(world, *driver, environment);
  });
}

}  // namespace orvane::gui::test
