// The animation-selector library window in the built editor over the harbour
// sample, on an X server and under openbox of the test's own, driven with
// xdotool as a user drives it: the tool bar's "States Editor" tool opens the
// library editors frame on its states page with the library canvas; the
// level is saved while the frame is open, the frame is closed (answering the
// save question No) and the tool opens it again. On the guard's library, a
// click on a state selects it and fills "State Properties", its animation
// plays on the canvas, a drag turns the view, a click on the timeline's
// event fills "Event Properties" and "Show dummies" draws the dummies'
// boxes. Pictures of each step are left in screenshots/ beside the test
// program.
//
// Where the frame's page tab shows is found by its letters: the label is
// shown by the toolkit in a window of this process (same toolkit, theme and
// fonts) and its dark pixels are looked for in the editor's window. Rows,
// tabs and check boxes of the library window are found from the frame's
// pixels around the canvas instead (SPanes).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/propgrid/propgrid.h>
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
// The timeline fills an event with the first colour, the selected one with
// the second.
constexpr uint32_t kEventColour = 0x505050;
constexpr uint32_t kSelectedEventColour = 0xFF0000;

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

// ---- Where the panes show, read from the frame's pixels ----

// A run of lines (rows or columns) of an area: its first and last line.
struct SRun {
  int first = 0;
  int last = 0;
  int Middle() const { return (first + last) / 2; }
};

// The runs of the area's rows (or columns) that hold a pixel `pick` takes;
// lines no more than `gap` empty lines apart belong to one run.
template <typename Pick>
std::vector<SRun> Runs(const SWindowPixels& pixels, const wxRect& area, bool columns, int gap, Pick pick) {
  const wxRect inside = area.Intersect(wxRect(0, 0, pixels.width, pixels.height));
  std::vector<SRun> runs;
  const int lines = columns ? inside.width : inside.height;
  const int across = columns ? inside.height : inside.width;
  for (int line = 0; line < lines; ++line) {
    bool taken = false;
    for (int i = 0; i < across && !taken; ++i)
      taken = columns ? pick(pixels.At(inside.x + line, inside.y + i)) : pick(pixels.At(inside.x + i, inside.y + line));
    if (!taken) continue;
    const int at = (columns ? inside.x : inside.y) + line;
    if (!runs.empty() && at - runs.back().last <= gap + 1)
      runs.back().last = at;
    else
      runs.push_back({at, at});
  }
  return runs;
}

// The lines of text in the area: runs of rows with dark pixels, letters of
// one line of text apart by less than the space between two lines.
std::vector<SRun> TextLines(const SWindowPixels& pixels, const wxRect& area) {
  return Runs(pixels, area, false, 3, IsInk);
}

// The area's pixels `pick` takes.
template <typename Pick>
int CountIn(const SWindowPixels& pixels, const wxRect& area, Pick pick) {
  const wxRect inside = area.Intersect(wxRect(0, 0, pixels.width, pixels.height));
  int count = 0;
  for (int y = inside.y; y <= inside.GetBottom(); ++y)
    for (int x = inside.x; x <= inside.GetRight(); ++x) count += pick(pixels.At(x, y)) ? 1 : 0;
  return count;
}

// The box around the largest patch of pixels of exactly the colour in the
// area (pixels side by side or one above the other belong to one patch).
std::optional<wxRect> LargestPatch(const SWindowPixels& pixels, const wxRect& area, uint32_t colour) {
  const wxRect inside = area.Intersect(wxRect(0, 0, pixels.width, pixels.height));
  if (inside.IsEmpty()) return std::nullopt;
  std::vector<uint8_t> seen(static_cast<size_t>(inside.width) * inside.height);
  const auto index = [&](int x, int y) { return static_cast<size_t>(y - inside.y) * inside.width + (x - inside.x); };
  std::optional<wxRect> largest;
  int largestCount = 0;
  for (int y = inside.y; y <= inside.GetBottom(); ++y)
    for (int x = inside.x; x <= inside.GetRight(); ++x) {
      if (seen[index(x, y)] || pixels.At(x, y) != colour) continue;
      int count = 0, left = x, right = x, top = y, bottom = y;
      std::vector<std::pair<int, int>> pending{{x, y}};
      seen[index(x, y)] = 1;
      while (!pending.empty()) {
        const auto [px, py] = pending.back();
        pending.pop_back();
        ++count;
        left = std::min(left, px), right = std::max(right, px);
        top = std::min(top, py), bottom = std::max(bottom, py);
        for (const auto& [nx, ny] : {std::pair{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}})
          if (inside.Contains(nx, ny) && !seen[index(nx, ny)] && pixels.At(nx, ny) == colour) {
            seen[index(nx, ny)] = 1;
            pending.emplace_back(nx, ny);
          }
      }
      // Only filled patches: a focused field's ring of the same colour is
      // no selected row.
      const int box = (right - left + 1) * (bottom - top + 1);
      if (count * 2 >= box && count > largestCount) {
        largestCount = count;
        largest = wxRect(wxPoint(left, top), wxPoint(right, bottom));
      }
    }
  return largest;
}

uint32_t RgbOf(const wxColour& colour) {
  return (uint32_t(colour.Red()) << 16) | (uint32_t(colour.Green()) << 8) | colour.Blue();
}

// The colour the toolkit's property grid fills the margin beside its rows
// with: a property window shows it only where it lists properties.
uint32_t PropertyMarginColour() {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "grid");
  auto* grid = new wxPropertyGrid(frame);
  const uint32_t colour = RgbOf(grid->GetMarginColour());
  frame->Destroy();
  wxTheApp->Yield(true);
  return colour;
}

// The library window's panes around the canvas, in the frame's pixels: the
// docking puts the states on the left, the three property windows on the
// right, one above the other, and the notebook below all of them, across
// the whole width; the panes' captions and the canvas's tool bar lie above
// the canvas. The states area keeps off the pane's right and bottom edges,
// where the toolkit shows its scroll bars for a moment.
struct SPanes {
  SPanes(const wxRect& canvasRect, const wxSize& frame) : canvas(canvasRect) {
    const int top = std::max(0, canvas.y - 45);
    states = wxRect(wxPoint(2, std::max(0, canvas.y - 20)), wxPoint(canvas.x - 16, canvas.GetBottom() - 12));
    const int third = (canvas.GetBottom() - top) / 3;
    stateProperties = wxRect(wxPoint(canvas.GetRight() + 6, top), wxPoint(frame.x - 3, top + third));
    animationProperties =
        wxRect(wxPoint(canvas.GetRight() + 6, top + third + 1), wxPoint(frame.x - 3, top + 2 * third));
    eventProperties =
        wxRect(wxPoint(canvas.GetRight() + 6, top + 2 * third + 1), wxPoint(frame.x - 3, canvas.GetBottom()));
    notebook = wxRect(wxPoint(2, canvas.GetBottom() + 4), wxPoint(frame.x - 3, frame.y - 3));
  }
  wxRect canvas, states, stateProperties, animationProperties, eventProperties, notebook;
};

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
  // The library canvas in the frame's pixels once the docking has laid the
  // panes out for the frame's size: the canvas fills what the docked panes
  // leave it, with the states (180 wide) on its left, the property windows
  // (200 wide) on its right and the notebook below, and two looks a moment
  // apart find it at the same place. Until the frame's new size has reached
  // the docking, the canvas keeps the place it had in the old one.
  std::optional<wxRect> SettledCanvas(Window frame, const wxSize& size) {
    Display* display = mScreen->Connection();
    std::optional<wxRect> previous, now;
    const auto laidOut = [&](const wxRect& canvas) {
      const int right = size.x - canvas.GetRight(), below = size.y - canvas.GetBottom();
      return canvas.x >= 150 && canvas.x <= 300 && right >= 170 && right <= 320 && below >= 150 && below <= 450;
    };
    WaitFor([&] {
      previous = now;
      now.reset();
      XWindowAttributes shown{};
      const std::optional<SCanvasWindow> canvas = Canvas(frame);
      int x = 0, y = 0;
      Window child = 0;
      if (!canvas || !XGetWindowAttributes(display, frame, &shown) || shown.width != size.x || shown.height != size.y ||
          !XTranslateCoordinates(display, frame, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return false;
      now = wxRect(canvas->x - x, canvas->y - y, canvas->width, canvas->height);
      return previous == now && laidOut(*now);
    });
    return previous == now && now && laidOut(*now) ? now : std::nullopt;
  }
  // The window's pixels once they keep still, in the area when one is given
  // (a playing preview beside it changes all the time): two reads alike.
  SWindowPixels Still(Window window, std::optional<wxRect> area = std::nullopt) {
    SWindowPixels previous, now;
    const auto alike = [&] {
      if (now.rgb.empty() || now.width != previous.width || now.height != previous.height) return false;
      if (!area) return now.rgb == previous.rgb;
      const wxRect inside = area->Intersect(wxRect(0, 0, now.width, now.height));
      for (int y = inside.y; y <= inside.GetBottom(); ++y)
        if (!std::equal(now.rgb.begin() + y * now.width + inside.x,
                        now.rgb.begin() + y * now.width + inside.GetRight() + 1,
                        previous.rgb.begin() + y * now.width + inside.x))
          return false;
      return true;
    };
    WaitFor([&] {
      previous = std::move(now);
      now = ReadWindowPixels(mScreen->Connection(), window);
      return alike();
    });
    return now;
  }
  // The frame's pixels once `seen` holds for them (the last read when it
  // never did).
  template <typename Seen>
  SWindowPixels WaitToSee(Window frame, Seen seen) {
    SWindowPixels pixels;
    WaitFor([&] {
      pixels = ReadWindowPixels(mScreen->Connection(), frame);
      return !pixels.rgb.empty() && seen(pixels);
    });
    return pixels;
  }
  // Closes the frame as Alt+F4 does, answering its save question No (the
  // question's picture saved as `shot` when one is named); done once both
  // are gone.
  // Under load openbox now and then lets a first Alt+F4 through to the
  // frame's focused control instead of closing the frame (its key binding is
  // in place again a moment later), so the keys are pressed again while no
  // question shows, as a user would. A close request that reaches the frame
  // while its question is up is ignored by the toolkit, so a slow question
  // is asked once.
  void CloseFrameAnsweringNo(Window frame, const std::string& shot = "") {
    Window question = 0;
    const auto deadline = std::chrono::steady_clock::now() + kGenerousWait;
    while (question == 0 && std::chrono::steady_clock::now() < deadline &&
           !mEditor->Wait(std::chrono::milliseconds(0)).has_value()) {
      ASSERT_TRUE(Keys(frame, {"alt+F4"}));
      const auto again = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (question == 0 && std::chrono::steady_clock::now() < again) {
        question = FindShown(mScreen->Connection(), "V.R.E.L");
        if (question == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    ASSERT_NE(question, 0u) << "no save question\n" << mEditor->Stdout();
    if (!shot.empty()) Shoot(question, shot);
    ASSERT_TRUE(Keys(question, {"alt+n"}));
    EXPECT_TRUE(WaitFor([&] { return FindShown(mScreen->Connection(), "V.R.E.L") == 0 && !Canvas(frame).has_value(); }))
        << "the frame stayed";
  }
  // Ends the editor as the system asks it to: it exits cleanly, with no X
  // error on the way.
  void EndEditor() {
    mEditor->Signal(SIGTERM);
    EXPECT_EQ(mEditor->Wait(kGenerousWait), 0) << mEditor->Stderr();
    EXPECT_EQ(mEditor->Stderr().find("X Window System error"), std::string::npos) << mEditor->Stderr();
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
  const Window mainWindow = StartEditorOnSample();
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
  ASSERT_NO_FATAL_FAILURE(CloseFrameAnsweringNo(frame, "AslLibraryWindowRunGui.question.png"));
  ASSERT_TRUE(ClickStatesTool(mainWindow));
  ASSERT_TRUE(FindFrame(mainWindow, frame, canvas)) << "the tool opened no frame again\n" << mEditor->Stdout();
  EXPECT_TRUE(WaitForLabel(frame, "States Window", true, wxRect(0, 0, 1900, 80)).has_value());
  Shoot(frame, "AslLibraryWindowRunGui.openedAgain.png");
  // Closed again before the editor ends (an open frame would ask again).
  ASSERT_NO_FATAL_FAILURE(CloseFrameAnsweringNo(frame));
  EndEditor();
  StopWindows();
}

// The states tree, the animations page and the canvas as a user works them,
// on the library the game-objects page had selected when the editor last
// ran (the guard's, which the settings name). Every place is read from the
// frame's pixels around the library canvas: the selected row in the
// toolkit's selection colour, lines of text as rows of dark pixels, the
// notebook's tabs as runs of dark columns, the timeline's event in its
// colour.
TEST_F(AslLibraryWindowRunGui, AClickedStateFillsItsPropertiesItsAnimationPlaysADragTurnsTheViewAndDummiesShow) {
  if (const std::string missing = MissingForRun(); !missing.empty()) GTEST_SKIP() << missing;
  ASSERT_TRUE(StartWindows());
  const Window mainWindow = StartEditorOnSample("    <GOLWindow Selected=\"GuardStates\" />\n");
  ASSERT_NE(mainWindow, 0u);
  Display* display = mScreen->Connection();
  ASSERT_TRUE(ClickStatesTool(mainWindow)) << "the tool bar shows no \"States Editor\" tool";
  Window frame = 0;
  SCanvasWindow canvas{};
  ASSERT_TRUE(FindFrame(mainWindow, frame, canvas)) << mEditor->Stdout();
  const wxSize frameSize(1400, 1000);
  ASSERT_TRUE(PlaceMainWindow(frame, frameSize.x, frameSize.y));
  const std::optional<wxRect> canvasRect = SettledCanvas(frame, frameSize);
  ASSERT_TRUE(canvasRect.has_value()) << "the panes were not laid out around the canvas";
  canvas = *Canvas(frame);
  const SPanes panes(*canvasRect, frameSize);
  const uint32_t selection = RgbOf(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
  const uint32_t margin = PropertyMarginColour();
  const auto listsProperties = [margin](const SWindowPixels& pixels, const wxRect& pane) {
    return CountIn(pixels, pane, [margin](uint32_t rgb) { return rgb == margin; }) > 0;
  };
  const auto centre = [](const wxRect& r) { return wxPoint(r.x + r.width / 2, r.y + r.height / 2); };
  const auto shotOnFailure = [&](const std::string& step) {
    if (HasFailure()) Shoot(frame, "AslLibraryWindowRunGui.failed." + step + ".png");
  };

  // The library opens with its first state selected; a click on the icon of
  // the tree's root, "States" on the tree's first row, selects the root,
  // which is no state: "State Properties" empties and the preview stops. The
  // click needs no keyboard focus (under load the frame can hand its focus
  // to the search field after a click has reached the tree), and a click on
  // an icon never starts an edit of the label.
  std::optional<wxRect> first;
  WaitToSee(frame, [&](const SWindowPixels& pixels) {
    return (first = LargestPatch(pixels, panes.states, selection)).has_value();
  });
  ASSERT_TRUE(first.has_value()) << "no state is selected in the tree";
  const wxRect aboveFirst(panes.states.x, panes.states.y, panes.states.width,
                          std::max(1, first->y - panes.states.y));
  const std::optional<wxPoint> rootLabel = WaitForLabel(frame, "States", false, aboveFirst);
  ASSERT_TRUE(rootLabel.has_value()) << "the tree's root \"States\" does not show above the selected state";
  const wxPoint rootIcon(rootLabel->x - InkOf("States", false).width / 2 - 10, rootLabel->y);
  std::optional<wxRect> root;
  const auto rootShown = [&](const SWindowPixels& pixels) {
    root = LargestPatch(pixels, panes.states, selection);
    return root && root->GetBottom() < first->y && root->Contains(wxPoint(rootLabel->x, rootLabel->y)) &&
           !listsProperties(pixels, panes.stateProperties);
  };
  SWindowPixels noState;
  bool shown = false;
  const auto deadline = std::chrono::steady_clock::now() + kGenerousWait;
  while (!shown && std::chrono::steady_clock::now() < deadline) {
    ASSERT_TRUE(Click(frame, rootIcon));
    const auto attempt = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!shown && std::chrono::steady_clock::now() < attempt) {
      noState = ReadWindowPixels(mScreen->Connection(), frame);
      shown = !noState.rgb.empty() && rootShown(noState);
      if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ASSERT_TRUE(root && root->GetBottom() < first->y) << "the click did not select the tree's root";
  EXPECT_FALSE(listsProperties(noState, panes.stateProperties)) << "\"State Properties\" shows a state";
  shotOnFailure("root");

  // A drag with the right button turns the editor camera: the still
  // picture changes, and keeps still again once the drag is over.
  const SWindowPixels before = Still(canvas.id);
  const int cx = canvas.width / 2, cy = canvas.height / 2;
  ASSERT_TRUE(MovePointer(canvas.id, wxPoint(cx, cy)));
  ASSERT_TRUE(Xdotool({"mousedown", "3"}));
  for (int step = 1; step <= 6; ++step)
    ASSERT_TRUE(Xdotool({"mousemove", "--sync", "--window", std::to_string(canvas.id), std::to_string(cx + 15 * step),
                         std::to_string(cy + 5 * step)}));
  ASSERT_TRUE(Xdotool({"mouseup", "3"}));
  EXPECT_TRUE(WaitFor([&] { return ReadWindowPixels(display, canvas.id).rgb != before.rgb; }))
      << "the view did not turn";
  EXPECT_NE(Still(canvas.id).rgb, before.rgb) << "the view turned back";
  Shoot(frame, "AslLibraryWindowRunGui.turned.png");
  // The wheel takes the camera back from the guard, so that all of it shows.
  for (int notch = 0; notch < 2; ++notch) ASSERT_TRUE(Xdotool({"click", "5"}));

  // A click on a state, the tree's last row (Idle, the guard's own), selects
  // it and fills "State Properties".
  const SWindowPixels rows = Still(frame);
  const std::vector<SRun> lines = TextLines(rows, panes.states);
  ASSERT_GE(lines.size(), 2u) << "the tree shows no rows";
  const SRun idle = lines.back();
  const std::vector<SRun> letters = Runs(
      rows, wxRect(wxPoint(panes.states.x, idle.first), wxPoint(panes.states.GetRight(), idle.last)), true, 0, IsInk);
  ASSERT_FALSE(letters.empty());
  // The label's last letter: right of the row's icon and lines.
  const wxPoint idleAt(letters.back().last - 2, idle.Middle());
  ASSERT_TRUE(Click(frame, idleAt));
  std::optional<wxRect> picked;
  const SWindowPixels filled = WaitToSee(frame, [&](const SWindowPixels& pixels) {
    picked = LargestPatch(pixels, panes.states, selection);
    return picked && picked->y <= idleAt.y && idleAt.y <= picked->GetBottom() &&
           listsProperties(pixels, panes.stateProperties);
  });
  ASSERT_TRUE(picked && picked->y <= idleAt.y && idleAt.y <= picked->GetBottom()) << "the click selected no state";
  EXPECT_TRUE(listsProperties(filled, panes.stateProperties)) << "\"State Properties\" stayed empty";
  shotOnFailure("state");

  // The state's animation, selected in the list as the page fills: a double
  // click on its row, and the preview plays, each picture another.
  const wxRect list(panes.notebook.GetTopLeft(), wxPoint(panes.notebook.x + 330, panes.notebook.GetBottom()));
  std::optional<wxRect> animation;
  WaitToSee(frame, [&](const SWindowPixels& pixels) {
    animation = LargestPatch(pixels, list, selection);
    return animation && animation->width > 100;
  });
  ASSERT_TRUE(animation && animation->width > 100) << "the animations page lists no selected animation";
  ASSERT_TRUE(Click(frame, centre(*animation), true));
  for (int frameSeen = 0; frameSeen < 3; ++frameSeen) {
    const SWindowPixels shown = ReadWindowPixels(display, canvas.id);
    EXPECT_TRUE(WaitFor([&] { return ReadWindowPixels(display, canvas.id).rgb != shown.rgb; }))
        << "the preview does not play";
  }

  // A click on the animation's event in the timeline fills "Event
  // Properties"; the event shows selected.
  const wxRect timeline(wxPoint(list.GetRight() + 1, panes.notebook.y), panes.notebook.GetBottomRight());
  std::optional<wxRect> event;
  const SWindowPixels noEvent = WaitToSee(frame, [&](const SWindowPixels& pixels) {
    return (event = LargestPatch(pixels, timeline, kEventColour)).has_value();
  });
  ASSERT_TRUE(event.has_value()) << "the timeline shows no event";
  EXPECT_FALSE(listsProperties(noEvent, panes.eventProperties)) << "\"Event Properties\" shows an event";
  ASSERT_TRUE(Click(frame, centre(*event)));
  const SWindowPixels six = WaitToSee(frame, [&](const SWindowPixels& pixels) {
    return LargestPatch(pixels, timeline, kSelectedEventColour).has_value() &&
           listsProperties(pixels, panes.eventProperties);
  });
  EXPECT_TRUE(LargestPatch(six, timeline, kSelectedEventColour).has_value()) << "the event shows no selection";
  for (const wxRect& pane : {panes.stateProperties, panes.animationProperties, panes.eventProperties})
    EXPECT_TRUE(listsProperties(six, pane)) << "a property window shows nothing";
  shotOnFailure("event");
  Shoot(frame, "AslLibraryWindowRunGui.sixPanes.png");

  // The notebook's third tab, "Dummies"; its first line, "Show dummies",
  // ticked: the dummies' boxes show in their colours (the guard's spine
  // red, its arm green), which the picture had none of.
  const wxRect tabRow(panes.notebook.GetTopLeft(),
                      wxPoint(panes.notebook.x + frameSize.x / 2, panes.notebook.GetBottom()));
  const std::vector<SRun> notebookLines = TextLines(six, tabRow);
  ASSERT_FALSE(notebookLines.empty());
  const SRun tabLine = notebookLines.front();
  const std::vector<SRun> tabs =
      Runs(six, wxRect(wxPoint(tabRow.x, tabLine.first), wxPoint(tabRow.GetRight(), tabLine.last)), true, 8, IsInk);
  ASSERT_EQ(tabs.size(), 3u) << "the notebook shows no three tabs";
  ASSERT_TRUE(Click(frame, wxPoint(tabs[2].Middle(), tabLine.Middle())));
  const wxRect page(wxPoint(tabRow.x, tabLine.last + 4), tabRow.GetBottomRight());
  ASSERT_TRUE(WaitFor([&] { return !LargestPatch(ReadWindowPixels(display, frame), *animation, selection); }))
      << "the notebook stayed on its animations page";
  const SWindowPixels dummiesPage = Still(frame, panes.notebook);
  const std::vector<SRun> pageLines = TextLines(dummiesPage, page);
  ASSERT_FALSE(pageLines.empty()) << "the dummies page shows nothing";
  const std::vector<SRun> showLabel =
      Runs(dummiesPage, wxRect(wxPoint(page.x, pageLines[0].first), wxPoint(page.GetRight(), pageLines[0].last)), true,
           8, IsInk);
  ASSERT_FALSE(showLabel.empty());
  const auto red = [](uint32_t rgb) { return rgb == 0xFF0000u; };
  const auto green = [](uint32_t rgb) { return rgb == 0x00FF00u; };
  const SWindowPixels hidden = ReadWindowPixels(display, canvas.id);
  const wxRect whole(0, 0, hidden.width, hidden.height);
  EXPECT_EQ(CountIn(hidden, whole, red), 0);
  EXPECT_EQ(CountIn(hidden, whole, green), 0);
  ASSERT_TRUE(Click(frame, wxPoint(showLabel.front().Middle(), pageLines[0].Middle())));
  EXPECT_TRUE(WaitFor([&] {
    const SWindowPixels shown = ReadWindowPixels(display, canvas.id);
    return CountIn(shown, whole, red) > 0 && CountIn(shown, whole, green) > 0;
  })) << "no dummy boxes in their colours";
  shotOnFailure("dummies");
  Shoot(canvas.id, "AslLibraryWindowRunGui.dummies.png");
  Shoot(frame, "AslLibraryWindowRunGui.dummiesPage.png");

  // Closed with the save question answered No before the editor ends.
  ASSERT_NO_FATAL_FAILURE(CloseFrameAnsweringNo(frame));
  EndEditor();
  StopWindows();
}

}  // namespace asl_library_window_run_gui_test
