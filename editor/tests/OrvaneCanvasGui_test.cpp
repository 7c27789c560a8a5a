// The canvas base on a display: wx mouse events as framework events, drawing
// switched by the rendering flag, the aspect and the tripod's corner after a
// resize, drawing only into a window of the canvas's size; and the level
// windows: activation by the presses that reach them, and Maximize in the
// four-way splitter.
#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/sizer.h>
#include <wx/time.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "Camera/EditorCamera.h"
#include "LevelWindow/CanvasDraws.h"
#include "LevelWindow/Controls/ControlCanvas.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "LevelWindow/OrvaneCanvas.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindowServices.h"
#include "Utils/Utils.h"
#include "WxEx/wxFourWaySplitter.h"
#include "platform/glCanvas.h"
#include "renderDeviceWindow.h"
#include "tbx/core/event.h"
#include "wxGuiTest.h"

// Its X headers come last: their macros clash with GoogleTest's names.
#include "canvasPixel.h"

namespace {

using lanthorn::test::PixelAt;
using orvane::core::vector2df;

// A canvas that keeps the framework events the base hands it; Init makes an
// editor camera.
class CRecordingCanvas : public COrvaneCanvas {
 public:
  struct SMove {
    tbx::MouseEvent event;
    bool leftWindow;
  };
  using COrvaneCanvas::COrvaneCanvas;
  void Init(int cameraMode) override {
    camera = new CEditorCamera();
    camera->SetMode(cameraMode);
    m_camera = camera.get();
  }
  CCameraProperties* GetCameraProperties() override { return nullptr; }
  void OnCanvasMouseEvent(const tbx::MouseEvent& event) override { events.push_back(event); }
  void OnCanvasMouseMove(const tbx::MouseEvent& event, bool leftWindow) override {
    moves.push_back({event, leftWindow});
  }
  boost::intrusive_ptr<CEditorCamera> camera;
  std::vector<tbx::MouseEvent> events;
  std::vector<SMove> moves;
};

// Sends a mouse event to the window as the toolkit would; answers whether
// the handlers left it skipped.
bool Send(wxWindow* window, wxEventType type, int x = 0, int y = 0, int wheel = 0) {
  wxMouseEvent event(type);
  event.SetEventObject(window);
  event.m_x = x;
  event.m_y = y;
  event.m_wheelRotation = wheel;
  event.m_wheelDelta = 120;
  window->GetEventHandler()->ProcessEvent(event);
  return event.GetSkipped();
}

// Waits (up to 10 s) until the window is on screen or painted.
void WaitFor(const std::function<bool()>& done) {
  const wxLongLong deadline = wxGetLocalTimeMillis() + 10000;
  while (!done() && wxGetLocalTimeMillis() < deadline) {
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
}

class OrvaneCanvasGui : public WxGuiTest {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    m_log.EnableConsole(false);
    m_frame = new wxFrame(nullptr, wxID_ANY, "canvas", wxDefaultPosition, wxSize(480, 360));
    m_canvas = new CRecordingCanvas(m_frame, 0, wxID_ANY, wxDefaultPosition, wxSize(400, 300));
  }
  void TearDown() override {
    if (m_frame) m_frame->Destroy();
    if (wxTheApp) wxTheApp->Yield(true);
    delete m_device;
    StopWindows();
  }

  // The frame on screen and the engine device made on the canvas, in a
  // working folder with the engine's files; then the tripod and the camera.
  void ShowWithDevice() {
    m_folder.emplace("lanthorn-canvas");
    m_cwd.emplace(m_folder->path());
    lanthorn::test::StageEngineFiles(m_folder->path());
    m_device = new CMainOrvaneDevice(1, m_argv);
    m_frame->Show();
    WaitFor([this] { return m_canvas->IsShownOnScreen() && m_canvas->GetXWindow() != 0; });
    ASSERT_EQ(m_device->CreateDevice(m_canvas), 0);
    m_canvas->CreateControlCanvas();
    m_canvas->Init(CEditorCamera::kPerspective);
    // The first paint shows the window has been exposed.
    CPaintFilter watch(m_canvas);
    m_canvas->Refresh();
    WaitFor([&watch] { return watch.painted; });
  }

  CLogManager m_log;
  std::optional<lanthorn::test::ScopedTempDir> m_folder;
  std::optional<lanthorn::test::ScopedWorkingDirectory> m_cwd;
  char m_name[9] = "lanthorn";
  char* m_argv[2] = {m_name, nullptr};
  CMainOrvaneDevice* m_device = nullptr;
  wxFrame* m_frame = nullptr;
  CRecordingCanvas* m_canvas = nullptr;
};

TEST_F(OrvaneCanvasGui, MouseEventsBecomeFrameworkEvents) {
  struct SCase {
    const char* name;
    wxEventType type;
    int wheel;
    bool built;
    int frameworkType;
    int button;
    float wheelValue;
    bool skipped;
  };
  const SCase cases[] = {
      {"left double click", wxEVT_LEFT_DCLICK, 0, false, 0, 0, 0.0f, true},
      {"left press", wxEVT_LEFT_DOWN, 0, true, 200, 0, 0.0f, true},
      {"middle press", wxEVT_MIDDLE_DOWN, 0, true, 200, 2, 0.0f, true},
      {"right press", wxEVT_RIGHT_DOWN, 0, true, 200, 1, 0.0f, true},
      {"left release", wxEVT_LEFT_UP, 0, true, 201, 0, 0.0f, false},
      {"middle release", wxEVT_MIDDLE_UP, 0, true, 201, 2, 0.0f, false},
      {"right release", wxEVT_RIGHT_UP, 0, true, 201, 1, 0.0f, false},
      {"motion", wxEVT_MOTION, 0, true, 202, -1, 0.0f, false},
      {"one notch", wxEVT_MOUSEWHEEL, 120, true, 203, -1, 1.0f, false},
      {"two notches back", wxEVT_MOUSEWHEEL, -240, true, 203, -1, -2.0f, false},
      {"right double click", wxEVT_RIGHT_DCLICK, 0, false, 0, 0, 0.0f, false},
  };
  for (const SCase& c : cases) {
    m_canvas->events.clear();
    EXPECT_EQ(Send(m_canvas, c.type, 37, 21, c.wheel), c.skipped) << c.name;
    EXPECT_TRUE(m_canvas->moves.empty()) << c.name;
    if (!c.built) {
      EXPECT_TRUE(m_canvas->events.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(m_canvas->events.size(), 1u) << c.name;
    const tbx::MouseEvent& e = m_canvas->events[0];
    EXPECT_EQ(e.mType, c.frameworkType) << c.name;
    EXPECT_EQ(e.mButton, c.button) << c.name;
    EXPECT_EQ(e.mWheelDelta, c.wheelValue) << c.name;
    EXPECT_EQ(e.mPosition.x, 37) << c.name;
    EXPECT_EQ(e.mPosition.y, 21) << c.name;
  }

  // Entering and leaving reach OnCanvasMouseMove only.
  m_canvas->events.clear();
  EXPECT_TRUE(Send(m_canvas, wxEVT_ENTER_WINDOW, 5, 6));
  EXPECT_TRUE(Send(m_canvas, wxEVT_LEAVE_WINDOW, -3, 400));
  EXPECT_TRUE(m_canvas->events.empty());
  ASSERT_EQ(m_canvas->moves.size(), 2u);
  EXPECT_FALSE(m_canvas->moves[0].leftWindow);
  EXPECT_TRUE(m_canvas->moves[1].leftWindow);
  EXPECT_EQ(m_canvas->moves[1].event.mButton, -1);
  EXPECT_EQ(m_canvas->moves[1].event.mPosition.x, -3);
  EXPECT_EQ(m_canvas->moves[1].event.mPosition.y, 400);
}

TEST_F(OrvaneCanvasGui, AClickLeavesTheMovedFlagClearAndMotionSetsAllThree) {
  Send(m_canvas, wxEVT_LEFT_DOWN, 12, 34);
  EXPECT_TRUE(m_canvas->IsLeftHeld());
  EXPECT_EQ(m_canvas->GetPressPosition(), (orvane::core::vector2di(12, 34)));
  Send(m_canvas, wxEVT_LEFT_UP, 12, 34);
  EXPECT_FALSE(m_canvas->HasLeftMoved());
  EXPECT_FALSE(m_canvas->IsLeftHeld());

  Send(m_canvas, wxEVT_LEFT_DOWN, 12, 34);
  Send(m_canvas, wxEVT_MOTION, 13, 34);
  Send(m_canvas, wxEVT_LEFT_UP, 13, 34);
  EXPECT_TRUE(m_canvas->HasLeftMoved());
  // Motion sets the flags of the buttons not pressed as well.
  EXPECT_TRUE(m_canvas->HasRightMoved());
  EXPECT_TRUE(m_canvas->HasMiddleMoved());
  Send(m_canvas, wxEVT_RIGHT_DOWN);
  EXPECT_FALSE(m_canvas->HasRightMoved());
  EXPECT_TRUE(m_canvas->HasMiddleMoved());
}

TEST_F(OrvaneCanvasGui, WithDrawingOffAPaintNeitherClearsNorSwaps) {
  ShowWithDevice();
  const lanthorn::test::Rgb grey{80, 80, 80};
  const lanthorn::test::Rgb red{255, 0, 0};
  // Something else on the canvas (the context is current on it since the
  // device was made).
  const auto paintRed = [this] { lanthorn::test::ClearCurrentToRed(m_canvas); };
  paintRed();
  EXPECT_EQ(PixelAt(m_canvas, 200, 150), red);
  // The frame step's path: no paint event, so no paint DC (the toolkit
  // would assert on one).
  m_canvas->RenderIfEnabled();
  EXPECT_EQ(PixelAt(m_canvas, 200, 150), grey);

  // Paints with drawing off and on.
  paintRed();
  for (const bool enabled : {false, true}) {
    COrvaneCanvas::SetRenderingEnabled(enabled);
    CPaintFilter watch(m_canvas);
    m_canvas->Refresh();
    m_canvas->Update();
    WaitFor([&watch] { return watch.painted; });
    EXPECT_TRUE(watch.painted) << enabled;
    EXPECT_EQ(PixelAt(m_canvas, 200, 150), enabled ? grey : red) << enabled;
  }
  COrvaneCanvas::SetRenderingEnabled(true);
  SaveScreenshot(m_frame, "OrvaneCanvasGui.Paint.png");
}

TEST_F(OrvaneCanvasGui, AResizeSetsTheAspectAndPutsTheTripodInTheCorner) {
  ShowWithDevice();
  ASSERT_NE(m_canvas->GetControlCanvas(), nullptr);
  const struct {
    int width;
    int height;
  } sizes[] = {{400, 300}, {320, 320}, {460, 200}};
  for (const auto& size : sizes) {
    m_canvas->SetSize(size.width, size.height);
    wxSizeEvent event(wxSize(size.width, size.height));
    m_canvas->GetEventHandler()->ProcessEvent(event);
    EXPECT_FLOAT_EQ(m_canvas->GetCamera()->getAspectRatio(),
                    static_cast<float>(size.width) / static_cast<float>(size.height));
    vector2df screen;
    ASSERT_TRUE(ProjectToScreen(m_canvas->GetControlCanvas()->GetPosition(), screen, m_canvas->GetCamera()));
    EXPECT_NEAR(screen.X, size.width - 50, 1.0) << size.width << "x" << size.height;
    EXPECT_NEAR(screen.Y, 60, 1.0) << size.width << "x" << size.height;
  }
  // A collapsed canvas keeps the aspect it had.
  const float aspect = m_canvas->GetCamera()->getAspectRatio();
  wxSizeEvent collapsed(wxSize(300, 0));
  m_canvas->GetEventHandler()->ProcessEvent(collapsed);
  EXPECT_EQ(m_canvas->GetCamera()->getAspectRatio(), aspect);
}

// The toolkit gives the canvas a new size before the display server resizes
// its window: a picture made in between would land in the old pixels, with a
// band along its top. The canvas draws only into a window of its size, also
// when it comes back to a size it had and when it changed size without
// drawing in between.
TEST_F(OrvaneCanvasGui, ACanvasDrawsOnlyIntoAWindowOfItsSizeAfterEachResize) {
  ShowWithDevice();
  const lanthorn::test::Rgb grey{80, 80, 80};
  const auto serverSize = [this] {
    int width = 0, height = 0;
    return platform::gl::GetDrawableSize(m_canvas, width, height) ? wxSize(width, height) : wxSize();
  };
  // Something else on the canvas, which a band would show.
  const auto paintRed = [this] { lanthorn::test::ClearCurrentToRed(m_canvas); };
  // A draw asked for at once, as the frame step does; whenever it drew, the
  // server had the window at the canvas's size.
  const auto drawNow = [&](const char* when) {
    const int before = CountCanvasDraws(m_canvas);
    m_canvas->RequestDraw();
    m_canvas->RenderIfEnabled();
    const bool drew = CountCanvasDraws(m_canvas) > before;
    if (drew) EXPECT_EQ(serverSize(), m_canvas->GetClientSize()) << when;
    return drew;
  };
  WaitFor([&] { return serverSize() == m_canvas->GetClientSize(); });
  ASSERT_TRUE(drawNow("at the first size"));
  const struct {
    wxSize size;
    // Whether the canvas is asked to draw at the size, at once and once the
    // window has it.
    bool drawn;
  } steps[] = {
      {{320, 240}, true},   // smaller
      {{400, 300}, false},  // back to the first size, never drawn there
      {{320, 240}, true},   // back to the size drawn last
      {{440, 330}, true},   // larger
      {{320, 240}, true},
  };
  for (const auto& step : steps) {
    paintRed();
    // Not even the paints of the resize draw at a size never drawn.
    COrvaneCanvas::SetRenderingEnabled(step.drawn);
    m_canvas->SetSize(step.size);
    if (step.drawn) drawNow("right after the new size");
    WaitFor([&] { return serverSize() == step.size && m_canvas->GetClientSize() == step.size; });
    COrvaneCanvas::SetRenderingEnabled(true);
    ASSERT_EQ(serverSize(), step.size);
    if (!step.drawn) continue;
    EXPECT_TRUE(drawNow("once the window has the size")) << step.size.x << "x" << step.size.y;
    // The whole window shows the new picture: its corners away from the
    // tripod are the clear colour.
    for (const wxPoint at : {wxPoint(1, 1), wxPoint(1, step.size.y - 2), wxPoint(step.size.x - 2, step.size.y - 2)})
      EXPECT_EQ(PixelAt(m_canvas, at.x, at.y), grey) << step.size.x << "x" << step.size.y << " at " << at.x << ","
                                                     << at.y;
  }
  SaveScreenshot(m_frame, "OrvaneCanvasGui.Resize.png");
}

// ---- Level windows ----

class LevelWindowGui : public WxGuiTest {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    m_log.EnableConsole(false);
    m_settings.SetActiveColor(wxColour(200, 40, 40));
    m_settings.SetInactiveColor(wxColour(40, 40, 200));
    m_frame = new wxFrame(nullptr, wxID_ANY, "level windows", wxDefaultPosition, wxSize(800, 600));
    m_splitter = new wxFourWaySplitter(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "splitter");
    for (int i = 0; i < CLevelWindow::kViewportCount; ++i) {
      SViewSettings view;
      view.CameraType = i;
      m_windows[i] =
          new CLevelWindow(m_splitter, CLevelWindow::kFirstBaseId + i * CLevelWindow::kBaseIdStep, view);
      m_splitter->SetWindow(i, m_windows[i]);
    }
  }
  void TearDown() override {
    if (m_frame) m_frame->Destroy();
    if (wxTheApp) wxTheApp->Yield(true);
    StopWindows();
  }
  bool HasActiveColour(const CLevelWindow* window) {
    return window->GetBackgroundColour() == m_settings.GetActiveColor();
  }

  CLogManager m_log;
  CEditorProperties m_settings;
  CMainWindowServices m_main;
  wxFrame* m_frame = nullptr;
  wxFourWaySplitter* m_splitter = nullptr;
  CLevelWindow* m_windows[CLevelWindow::kViewportCount] = {};
};

TEST_F(LevelWindowGui, PressesThatReachTheWindowActivateItAndSwapTheColours) {
  ASSERT_EQ(CLevelWindow::GetActive(), m_windows[0]);
  EXPECT_TRUE(HasActiveColour(m_windows[0]));
  EXPECT_FALSE(HasActiveColour(m_windows[1]));

  // A press the canvas keeps (the level canvas keeps the middle button's)
  // never reaches the window.
  const auto keep = [](wxMouseEvent&) {};
  wxWindow* canvas = m_windows[1]->GetCanvas();
  canvas->Bind(wxEVT_MIDDLE_DOWN, keep);
  Send(canvas, wxEVT_MIDDLE_DOWN);
  canvas->Unbind(wxEVT_MIDDLE_DOWN, keep);
  EXPECT_EQ(CLevelWindow::GetActive(), m_windows[0]);
  EXPECT_EQ(m_main.GetFovControlUpdateCount(), 0);

  // The left and right presses the canvas skips pass the container.
  const struct {
    wxEventType type;
    int window;
  } presses[] = {{wxEVT_LEFT_DOWN, 1}, {wxEVT_RIGHT_DOWN, 2}, {wxEVT_LEFT_DOWN, 0}};
  int updates = 0;
  int previous = 0;
  for (const auto& press : presses) {
    Send(m_windows[press.window]->GetCanvas(), press.type, 10, 10);
    EXPECT_EQ(CLevelWindow::GetActive(), m_windows[press.window]);
    EXPECT_TRUE(HasActiveColour(m_windows[press.window]));
    EXPECT_FALSE(HasActiveColour(m_windows[previous]));
    EXPECT_EQ(m_main.GetFovControlUpdateCount(), ++updates);
    previous = press.window;
  }
  // The camera type's name shows in each tool bar.
  wxWindow* label =
      m_windows[3]->GetToolBar()->FindControl(m_windows[3]->GetBaseId() + CLevelWindow::kIdCameraTypeLabel);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetLabel(), "Left");
  SaveScreenshot(m_frame, "LevelWindowGui.Activation.png");
}

TEST_F(LevelWindowGui, MaximizeTogglesThePaneAndTheBitmap) {
  CLevelWindow* third = m_windows[2];
  const auto maximize = [third] {
    wxCommandEvent event(wxEVT_TOOL, third->GetBaseId() + CLevelWindow::kIdMaximize);
    event.SetEventObject(third->GetToolBar());
    third->GetEventHandler()->ProcessEvent(event);
  };
  maximize();
  EXPECT_EQ(m_splitter->GetExpanded(), 2);
  EXPECT_FALSE(third->IsMaximizeBitmapShown());
  EXPECT_EQ(CLevelWindow::GetActive(), third);
  SaveScreenshot(m_frame, "LevelWindowGui.Maximized.png");

  maximize();
  EXPECT_EQ(m_splitter->GetExpanded(), -1);
  EXPECT_TRUE(third->IsMaximizeBitmapShown());
  EXPECT_EQ(CLevelWindow::GetActive(), third);
}

}  // namespace
