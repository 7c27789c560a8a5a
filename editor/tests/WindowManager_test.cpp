// The built editor under the window managers users run: each test starts an X
// server and a window manager of its own, opens the sample level with "-l",
// reads the perspective viewport back from the display (the level is drawn,
// not only the clear colour), leaves a screenshot (PPM) and closes the editor
// with a terminate request.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "buildPaths.h"
#include "childProcess.h"
#include "platform/files.h"
#include "renderDeviceWindow.h"
#include "testSupport.h"
// Last: it brings X11's headers.
#include "privateDisplay.h"

namespace fs = std::filesystem;

namespace {

using lanthorn::test::ChildProcess;
using lanthorn::test::kGenerousWait;
using lanthorn::test::private_display::CPrivateDisplay;
using lanthorn::test::private_display::FindNamed;
using lanthorn::test::private_display::FindPerspectiveCanvas;
using lanthorn::test::private_display::ReadWindowPixels;
using lanthorn::test::private_display::SCanvasWindow;
using lanthorn::test::private_display::SWindowPixels;
using lanthorn::test::private_display::WaitFor;
using lanthorn::test::private_display::WritePixelsPicture;

// The share of the pixels in each of the colours.
std::vector<double> ColourShares(const SWindowPixels& pixels, const std::vector<unsigned long>& colours) {
  std::vector<double> shares(colours.size(), 0.0);
  if (pixels.rgb.empty()) return shares;
  for (const uint32_t pixel : pixels.rgb)
    for (size_t i = 0; i < colours.size(); ++i) shares[i] += pixel == colours[i] ? 1.0 : 0.0;
  for (double& share : shares) share /= static_cast<double>(pixels.rgb.size());
  return shares;
}

class WindowManager : public ::testing::TestWithParam<const char*> {};

TEST_P(WindowManager, PerspectiveViewDrawsTheSampleLevel) {
  const std::string manager = std::string("/usr/bin/") + GetParam();
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  if (!fs::exists(manager)) GTEST_SKIP() << manager << " is not installed";

  lanthorn::test::ScopedTempDir folder("lanthorn-window-manager");
  CPrivateDisplay screen(folder.path(), manager, "1280x900x24");
  ASSERT_TRUE(screen.Started()) << GetParam() << ": " << screen.Problem();
  Display* display = screen.Connection();
  const std::string name = screen.Name();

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
    perspective = FindPerspectiveCanvas(display, frame);
    if (!perspective) return false;
    shares = ColourShares(ReadWindowPixels(display, perspective->id), stone);
    return shares[0] > 0.01 && shares[1] > 0.01;
  });
  EXPECT_TRUE(drawn) << (perspective ? "" : "no viewports found ") << "stone shares "
                     << (shares.empty() ? 0.0 : shares[0]) << ", " << (shares.empty() ? 0.0 : shares[1])
                     << "\n"
                     << editor.Stdout();

  const fs::path shots = fs::path(platform::files::GetExecutableFolder()) / "screenshots";
  fs::create_directories(shots);
  WritePixelsPicture(ReadWindowPixels(display, frame),
                     shots / (std::string("WindowManager.") + GetParam() + ".ppm"));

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
