// The animation-selector library window in the built editor over the harbour
// sample, on an X server and under openbox of the test's own, driven with
// xdotool as a user drives it: the tool bar's "States Editor" tool opens the
// library editors frame on its states page with the library canvas; the
// level is saved while the frame is open, the frame is closed (answering the
// save question No) and the tool opens it again. Pictures of each step are
// left in screenshots/ beside the test program.
//
// Where a label shows is found by its letters: the label is shown by the
// toolkit in a window of this process (same toolkit, theme and fonts) and
// its dark pixels are looked for in the editor's window.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include "Utils/BitmapResources.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "renderDeviceWindow.h"
#include "wxGuiTest.h"
// Last: it brings X11's headers.
#include "editorRunFixture.h"

namespace fs = std::filesystem;

namespace asl_library_window_run_gui_test {

using lanthorn::test::kGenerousWait;
using lanthorn::test::private_display::FindCanvases;
using lanthorn::test::private_display::FindShown;
using lanthorn::test::private_display::ReadWindowPixels;
using lanthorn::test::private_display::SCanvasWindow;
using lanthorn::test::private_display::SWindowPixels;
using lanthorn::test::private_display::WaitFor;

using lanthorn::test::editor_run::CEditorRunFixture;
using lanthorn::test::editor_run::kImport;
using lanthorn::test::editor_run::kXdotool;
constexpr char kMainTitle[] = "Z.O.V.U. 2 - Level Editor - 0.3.3 rev. 2065 - opened level: harbour_day";

// The dark pixels ("ink") of a label, cut to where they are.
struct SInk {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> ink;
  int count = 0;
  bool At(int x, int y) const { return ink[static_cast<size_t>(y) * width + x] != 0; }
};

// Runs the toolkit's events until the condition holds, for up to 10 s.
template <typename Condition>
bool PumpLabelUntil(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    wxTheApp->Yield(true);
  }
  return true;
}

bool IsInk(uint32_t rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return r * 299 + g * 587 + b * 114 < 110 * 1000;
}

// The label as the toolkit shows it here, in the default font (bold when
// asked), dark on white.
SInk InkOf(const wxString& text, bool bold) {
  SInk result;
  auto* frame = new wxFrame(nullptr, wxID_ANY, "label", wxPoint(0, 0), wxSize(400, 60));
  // On a panel: a frame's only child would fill it.
  auto* panel = new wxPanel(frame);
  panel->SetBackgroundColour(*wxWHITE);
  auto* label = new wxStaticText(panel, wxID_ANY, text, wxPoint(10, 10));
  wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  if (bold) font.MakeBold();
  label->SetFont(font);
  label->SetForegroundColour(*wxBLACK);
  frame->Show();
  Display* display = wxGetX11Display();
  SWindowPixels pixels, previous;
  // Shown and drawn: two reads alike, with dark letters on white.
  const bool shown = PumpLabelUntil([&] {
    if (!label->IsShownOnScreen()) return false;
    const wxPoint origin = label->ClientToScreen(wxPoint(-2, -2));
    const wxSize size = label->GetSize() + wxSize(4, 4);
    previous = pixels;
    XSync(display, False);
    XImage* image = XGetImage(display, DefaultRootWindow(display), origin.x, origin.y, size.x, size.y, AllPlanes,
                              ZPixmap);
    if (image == nullptr) return false;
    pixels.width = size.x;
    pixels.height = size.y;
    pixels.rgb.clear();
    for (int y = 0; y < size.y; ++y)
      for (int x = 0; x < size.x; ++x) pixels.rgb.push_back(static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
    XDestroyImage(image);
    return pixels.rgb == previous.rgb && std::any_of(pixels.rgb.begin(), pixels.rgb.end(), IsInk) &&
           std::count(pixels.rgb.begin(), pixels.rgb.end(), 0xFFFFFFu) * 2 > static_cast<long>(pixels.rgb.size());
  });
  frame->Destroy();
  wxTheApp->Yield(true);
  if (!shown) return result;
  int left = pixels.width, right = -1, top = pixels.height, bottom = -1;
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x)
      if (IsInk(pixels.At(x, y))) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  result.width = right - left + 1;
  result.height = bottom - top + 1;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      const bool ink = IsInk(pixels.At(x, y));
      result.ink.push_back(ink ? 1 : 0);
      result.count += ink ? 1 : 0;
    }
  return result;
}

// The centre of the first place in `area` of the window's pixels where the
// label's letters show: nearly every dark pixel of the label has a dark
// pixel at most one pixel away, and the place is about as dark as the label.
std::optional<wxPoint> FindInk(const SWindowPixels& pixels, const SInk& label, const wxRect& area) {
  if (label.count == 0 || pixels.rgb.empty()) return std::nullopt;
  std::vector<uint8_t> dark(pixels.rgb.size());
  for (size_t i = 0; i < dark.size(); ++i) dark[i] = IsInk(pixels.rgb[i]) ? 1 : 0;
  const auto darkNear = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px >= 0 && py >= 0 && px < pixels.width && py < pixels.height &&
            dark[static_cast<size_t>(py) * pixels.width + px])
          return true;
      }
    return false;
  };
  // The label's pixels that lie apart from its letters: the place must be
  // light there.
  std::vector<uint8_t> apart(label.ink.size(), 1);
  for (int y = 0; y < label.height; ++y)
    for (int x = 0; x < label.width; ++x)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int lx = x + dx, ly = y + dy;
          if (lx >= 0 && ly >= 0 && lx < label.width && ly < label.height && label.At(lx, ly))
            apart[static_cast<size_t>(y) * label.width + x] = 0;
        }
  const wxRect inside = area.Intersect(wxRect(0, 0, pixels.width, pixels.height));
  const int misses = label.count / 10;
  for (int top = inside.y; top + label.height <= inside.GetBottom() + 1; ++top)
    for (int left = inside.x; left + label.width <= inside.GetRight() + 1; ++left) {
      int missed = 0;
      for (int y = 0; y < label.height && missed <= misses; ++y)
        for (int x = 0; x < label.width && missed <= misses; ++x)
          if (label.At(x, y) && !darkNear(left + x, top + y)) ++missed;
      if (missed > misses) continue;
      int stray = 0;
      for (int y = 0; y < label.height && stray <= misses; ++y)
        for (int x = 0; x < label.width && stray <= misses; ++x)
          if (apart[static_cast<size_t>(y) * label.width + x] &&
              dark[static_cast<size_t>(top + y) * pixels.width + left + x])
            ++stray;
      if (stray > misses) continue;
      int darkCount = 0;
      for (int y = 0; y < label.height; ++y)
        for (int x = 0; x < label.width; ++x) darkCount += dark[static_cast<size_t>(top + y) * pixels.width + left + x];
      if (darkCount * 10 > label.count * 14 || darkCount * 10 < label.count * 7) continue;
      return wxPoint(left + label.width / 2, top + label.height / 2);
    }
  return std::nullopt;
}

class AslLibraryWindowRunGui : public CEditorRunFixture {
 protected:
  AslLibraryWindowRunGui() : CEditorRunFixture("lanthorn-asl-library-run") {}

  // Clicks the tool bar's "States Editor" tool of the main window.
  bool ClickStatesTool(Window mainWindow) { return ClickTool(mainWindow, GetBitmapResource("states")); }
  // The client window (the one the window manager manages, which carries
  // WM_STATE) that holds `window`, or 0 for the window manager's own windows.
  Window ClientOf(Window window) {
    Display* display = mScreen->Connection();
    const Atom state = XInternAtom(display, "WM_STATE", False);
    for (Window w = window; w != 0 && w != DefaultRootWindow(display);) {
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display, w, state, 0, 2, False, AnyPropertyType, &type, &format, &items, &after,
                             &data) == Success) {
        if (data) XFree(data);
        if (type != None) return w;
      }
      Window root = 0, parent = 0, *children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(display, w, &root, &parent, &children, &count)) return 0;
      if (children) XFree(children);
      w = parent;
    }
    return 0;
  }
  // The largest canvas of a client window other than the main window, and
  // that client window.
  bool FindFrame(Window mainWindow, Window& frame, SCanvasWindow& canvas) {
    Display* display = mScreen->Connection();
    return WaitFor([&] {
      std::vector<SCanvasWindow> all;
      FindCanvases(display, DefaultRootWindow(display), all);
      bool found = false;
      for (const SCanvasWindow& c : all) {
        const Window client = ClientOf(c.id);
        if (client == 0 || client == mainWindow) continue;
        if (!found || c.width * c.height > canvas.width * canvas.height) {
          frame = client;
          canvas = c;
          found = true;
        }
      }
      return found;
    });
  }
  // The library canvas again (the frame's largest canvas), on the root.
  std::optional<SCanvasWindow> Canvas(Window frame) {
    std::vector<SCanvasWindow> canvases;
    FindCanvases(mScreen->Connection(), frame, canvases);
    std::optional<SCanvasWindow> largest;
    for (const SCanvasWindow& c : canvases)
      if (!largest || c.width * c.height > largest->width * largest->height) largest = c;
    return largest;
  }
  // Where the frame shows the label, in the frame's pixels, once it does.
  std::optional<wxPoint> WaitForLabel(Window frame, const wxString& text, bool bold, const wxRect& area) {
    const SInk ink = InkOf(text, bold);
    EXPECT_GT(ink.count, 0) << "the label \"" << text << "\" shows nothing here";
    std::optional<wxPoint> at;
    SWindowPixels pixels;
    WaitFor([&] {
      pixels = ReadWindowPixels(mScreen->Connection(), frame);
      at = FindInk(pixels, ink, area);
      return at.has_value();
    });
    if (!at) {
      // What was looked for and where, beside the screenshots.
      const fs::path shots = fs::path(platform::files::GetExecutableFolder()) / "screenshots";
      fs::create_directories(shots);
      const std::string name = "AslLibraryWindowRunGui.missing." + std::string(text.utf8_string());
      lanthorn::test::private_display::WritePixelsPicture(pixels, shots / (name + ".ppm"));
      SWindowPixels label;
      label.width = ink.width;
      label.height = ink.height;
      for (const uint8_t dark : ink.ink) label.rgb.push_back(dark ? 0 : 0xFFFFFF);
      lanthorn::test::private_display::WritePixelsPicture(label, shots / (name + ".label.ppm"));
    }
    return at;
  }
};

TEST_F(AslLibraryWindowRunGui, TheStatesEditorToolOpensTheFrameOnItsStatesPageWhichClosesAndOpensAgain) {
  if (const std::string missing = MissingForRun(); !missing.empty()) GTEST_SKIP() << missing;
  ASSERT_TRUE(StartWindows());
  const Window mainWindow = StartEditorOnSample(kMainTitle);
  ASSERT_NE(mainWindow, 0u);
  Display* display = mScreen->Connection();

  // Opened by the tool, on the states page.
  ASSERT_TRUE(ClickStatesTool(mainWindow)) << "the tool bar shows no \"States Editor\" tool";
  Window frame = 0;
  SCanvasWindow canvas{};
  if (!FindFrame(mainWindow, frame, canvas)) {
    Shoot(DefaultRootWindow(display), "AslLibraryWindowRunGui.noFrame.png");
    std::vector<SCanvasWindow> all, main;
    FindCanvases(display, DefaultRootWindow(display), all);
    FindCanvases(display, mainWindow, main);
    std::string seen;
    for (const SCanvasWindow& c : all)
      seen += std::to_string(c.id) + " " + std::to_string(c.width) + "x" + std::to_string(c.height) + "; ";
    seen += "| main: ";
    for (const SCanvasWindow& c : main) seen += std::to_string(c.id) + "; ";
    FAIL() << "no library editors frame showed: " << seen << "\n" << mEditor->Stdout();
  }
  ASSERT_TRUE(PlaceMainWindow(frame, 1400, 1000));
  const wxRect tabs(0, 0, 1400, 60);
  Shoot(frame, "AslLibraryWindowRunGui.opened.png");
  ASSERT_TRUE(WaitForLabel(frame, "States Window", true, tabs).has_value()) << "the frame is not on its states page";

  // The level saved with Ctrl+S while the frame is open; the frame stays.
  ASSERT_TRUE(Keys(mainWindow, {"ctrl+s"}));
  EXPECT_TRUE(WaitFor([&] { return mEditor->Stdout().find("SAVE : Saved") != std::string::npos; }))
      << mEditor->Stdout();
  EXPECT_TRUE(Canvas(frame).has_value());

  // Closed: the save question answered No; the tool opens it again.
  ASSERT_TRUE(Keys(frame, {"alt+F4"}));
  const Window question = WaitForWindow("V.R.E.L");
  ASSERT_NE(question, 0u) << "no save question\n" << mEditor->Stdout();
  Shoot(question, "AslLibraryWindowRunGui.question.png");
  ASSERT_TRUE(Keys(question, {"alt+n"}));
  EXPECT_TRUE(WaitFor([&] { return FindShown(display, "V.R.E.L") == 0 && !Canvas(frame).has_value(); }))
      << "the frame stayed";
  ASSERT_TRUE(ClickStatesTool(mainWindow));
  ASSERT_TRUE(FindFrame(mainWindow, frame, canvas)) << "the tool opened no frame again\n" << mEditor->Stdout();
  EXPECT_TRUE(WaitForLabel(frame, "States Window", true, wxRect(0, 0, 1900, 80)).has_value());
  Shoot(frame, "AslLibraryWindowRunGui.openedAgain.png");
  // Closed again before the editor ends (an open frame would ask again).
  ASSERT_TRUE(Keys(frame, {"alt+F4"}));
  const Window again = WaitForWindow("V.R.E.L");
  ASSERT_NE(again, 0u) << "no save question";
  ASSERT_TRUE(Keys(again, {"alt+n"}));
  EXPECT_TRUE(WaitFor([&] { return FindShown(display, "V.R.E.L") == 0 && !Canvas(frame).has_value(); }));

  mEditor->Signal(SIGTERM);
  EXPECT_EQ(mEditor->Wait(kGenerousWait), 0) << mEditor->Stderr();
  EXPECT_EQ(mEditor->Stderr().find("X Window System error"), std::string::npos) << mEditor->Stderr();
  StopWindows();
}

}  // namespace asl_library_window_run_gui_test
