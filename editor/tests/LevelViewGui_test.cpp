// The level viewports of the running main window with the sample level
// (harbour_day) opened through the File menu: the translation gizmo drawn at
// the selection and dragged by its X arrow with the mouse, and the pictures
// of the four viewports kept in step with the level and the screen, read
// back from the display. Nothing here knows where the sample's objects
// stand: they are found by their template and projected through the
// viewport's own camera.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include "Camera/EditorCamera.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/Controls/ControlAlign.h"
#include "LevelWindow/Controls/ControlRotate.h"
#include "LevelWindow/Controls/ControlScale.h"
#include "LevelWindow/Controls/ControlTranslation.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "MainWindow/EditorProperties.h"
#include "ObjectExplorer/ObjectsExplorerTree.h"
#include "ToolWindows/AlignTool_Window.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Utils/Utils.h"
#include "WxEx/wxFourWaySplitter.h"
#include "mainWindowFixture.h"
#include "overlayLabels.h"
#include "orvane/gui/IGUIEditBox.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/video/IBuffer.h"
#include "renderDeviceWindow.h"
#include "tbx/debugger/common.h"
#include "video/CCommonGLBuffer.h"
#include "video/CCommonGLDriver.h"
// The framework's debugger and stand-in desktop programs, as the tbx tests
// use them.
#include "../../tbx/tests/debuggerClient.h"
#include "../../tbx/tests/fakeDebuggerTools.h"
// Last: it brings in the X headers.
#include "canvasPixel.h"
#include "buildPaths.h"

namespace fs = std::filesystem;
using lanthorn::test::Rgb;
using lanthorn::test::ScriptedDialogs;
using orvane::core::vector2df;
using orvane::core::vector3df;

namespace {

// The sample solution copied into the test's folder, the engine's files and
// the editor's gizmo models where the render device mounts them, and the
// main window shown at the size of the display with its viewports on screen
// and the sample level opened through File > Open.
class LevelViewGui : public lanthorn::test::MainWindowFixture {
 protected:
  void SetUp() override {
    if (!MakeWindow()) return;
    fs::copy(fs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples", mDir.path() / "harbour",
             fs::copy_options::recursive);
    lanthorn::test::StageEngineFiles(mDir.path());
    lanthorn::test::StageEditorData(mDir.path());
    fs::current_path(mDir.path());
    mDevice = std::make_unique<CMainOrvaneDevice>(1, mArgv);
    // The whole window on the screen, whatever the display's size: the
    // viewports are read back from the screen.
    const wxSize display = wxGetDisplaySize();
    mWindow->SetSize(0, 0, display.x, display.y);
    mWindow->Show();
    ASSERT_TRUE(PumpUntil([this] { return ViewportsOnScreen(); }));
    ASSERT_EQ(mWindow->InitViewports(), 0) << Entries();
  }
  void TearDown() override {
    mLabelsLeftOut.reset();
    // The level's objects go while the canvases' context lives, the windows
    // before the engine device.
    mSelection.ClearSelection();
    mLevel.ClearLevel();
    delete mWindow;
    mWindow = nullptr;
    YieldToToolkit();
    mDevice.reset();
  }

  // The overlay's frame rate and draw counts change from one draw to the
  // next: tests that compare pictures of two draws leave the labels out.
  void LeaveLabelsOut() { mLabelsLeftOut = std::make_unique<lanthorn::test::SLabelsLeftOut>(*mDevice); }

  CLevelWindow* Viewport(int i) const { return mWindow->GetLevelWindow(i); }
  CLevelCanvas* Canvas(int i) const { return Viewport(i)->GetCanvas(); }

  // A menu or tool command of the main window, as a click on it sends it.
  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(mWindow);
    mWindow->ProcessWindowEvent(event);
  }
  void OpenSampleLevel(ScriptedDialogs& dialogs) {
    ASSERT_TRUE(mSolution.Open(wxString::FromUTF8((mDir.path() / "harbour" / "harbour.lvs").string()))) << Entries();
    dialogs.paths = {LevelFile().string()};
    Command(MainWindow::ID_OPEN_LEVEL);
    ASSERT_FALSE(mLevel.GetObjects().empty()) << Entries();
    // With what ./run.sh gives the editor, the sample opens without an error.
    EXPECT_EQ(ErrorEntries(), "");
  }
  fs::path LevelFile() const { return mDir.path() / "harbour" / "levels" / "harbour_day.lv"; }

  // The editor's idle step for this window: the render device's run, then
  // the frame step.
  void IdleStep() {
    mDevice->Run();
    mWindow->UpdateFrame();
  }
  // Idle steps as the editor's main loop makes them, until no viewport waits
  // for a picture and the engine's loads have landed.
  void Settle() {
    ASSERT_TRUE(PumpUntil([this] {
      IdleStep();
      return !mWindow->NeedsAnotherFrame() && !mWindow->IsFrameClockRunning();
    })) << "a viewport still waits for a picture: " << mWindow->NeedsAnotherFrame()
        << "; the frame clock runs: " << mWindow->IsFrameClockRunning();
  }

  // The first object made from the template, or null.
  CLevelObject* FindByTemplate(const char* name) const {
    for (const auto& entry : mLevel.GetObjects())
      if (entry.second && entry.second->GetTemplateName() == name) return entry.second;
    return nullptr;
  }

  // Where a world point shows on the viewport's canvas, through its camera.
  wxPoint ScreenOf(int viewport, const vector3df& point) {
    CLevelCanvas* canvas = Canvas(viewport);
    const wxSize client = canvas->GetClientSize();
    mDevice->GetVideoDriver()->onResize(orvane::core::dimension2d<orvane::s32>(client.x, client.y));
    canvas->GetCamera()->updateViewAndFrustum();
    vector2df screen;
    EXPECT_TRUE(ProjectToScreen(point, screen, canvas->GetCamera()));
    return wxPoint(static_cast<int>(std::lround(screen.X)), static_cast<int>(std::lround(screen.Y)));
  }
  // The mouse through the display, at a client point of a canvas; done
  // once the canvas had the motion and drew what it changed.
  // The display server makes a motion only where the pointer moves, and
  // sends it to the window under the pointer then: a pointer already at the
  // point makes none, and a canvas that moved or was covered meanwhile (a
  // window manager placing the frame, a window closing over it) has none.
  // Once the server has the pointer at the point and the events it sent
  // before saying so have been handled, a canvas without the motion will
  // not get it: the pointer goes a pixel aside and back again, from where
  // the canvas is now.
  void MoveMouse(int viewport, wxPoint at) {
    CLevelCanvas* canvas = Canvas(viewport);
    mInput.motion = wxDefaultPosition;
    mInput.motionWindow = nullptr;
    const auto arrived = [&] { return mInput.motion == at && mInput.motionWindow == canvas; };
    wxPoint sent = canvas->ClientToScreen(at);
    if (wxGetMousePosition() == sent) mMouse.MouseMove(sent + wxPoint(1, 0));
    mMouse.MouseMove(sent);
    bool seenThere = false;
    const bool done = PumpUntil([&] {
      IdleStep();
      if (arrived()) return true;
      const wxPoint target = canvas->ClientToScreen(at);
      const bool there = wxGetMousePosition() == target;
      // On its way (the server has not made the moves yet): wait. Seen
      // there for the first time: a round of the event loop handles what
      // the server sent before. Seen there before: the motion is lost.
      if (target == sent && (!there || !seenThere)) {
        seenThere = there;
        return false;
      }
      if (there) mMouse.MouseMove(target + wxPoint(1, 0));
      mMouse.MouseMove(target);
      sent = target;
      seenThere = false;
      return false;
    });
    EXPECT_TRUE(done) << "the canvas had no motion at " << at.x << "," << at.y << "; the last motion was at "
                      << mInput.motion.x << "," << mInput.motion.y << " in "
                      << (mInput.motionWindow == nullptr ? "no window"
                          : mInput.motionWindow == canvas ? "the canvas"
                                                          : "another window")
                      << "; the window under the point: "
                      << (wxFindWindowAtPoint(canvas->ClientToScreen(at)) == canvas ? "the canvas" : "another")
                      << "; the mouse captured by " << (wxWindow::GetCapture() == nullptr ? "none"
                                                        : wxWindow::GetCapture() == canvas ? "the canvas"
                                                                                          : "another window");
    Settle();
  }
  // A press or release of the left button, done once the canvas had it.
  void LeftButton(bool down) {
    mInput.buttons = 0;
    if (down)
      mMouse.MouseDown();
    else
      mMouse.MouseUp();
    EXPECT_TRUE(PumpUntil([&] {
      IdleStep();
      return mInput.buttons > 0;
    }));
    Settle();
  }

  // What input reached the program's windows.
  struct SInputSeen : wxEventFilter {
    SInputSeen() { wxEvtHandler::AddFilter(this); }
    ~SInputSeen() override { wxEvtHandler::RemoveFilter(this); }
    SInputSeen(const SInputSeen&) = delete;
    SInputSeen& operator=(const SInputSeen&) = delete;
    int FilterEvent(wxEvent& event) override {
      const wxEventType type = event.GetEventType();
      if (type == wxEVT_MOTION) {
        motion = static_cast<wxMouseEvent&>(event).GetPosition();
        motionWindow = event.GetEventObject();
      }
      buttons += type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_UP;
      keyUps += type == wxEVT_KEY_UP;
      return Event_Skip;
    }
    wxPoint motion = wxDefaultPosition;
    wxObject* motionWindow = nullptr;
    int buttons = 0;
    int keyUps = 0;
  } mInput;

  char mArg0[9] = "lanthorn";
  char* mArgv[2] = {mArg0, nullptr};
  std::unique_ptr<CMainOrvaneDevice> mDevice;
  wxUIActionSimulator mMouse;

  std::unique_ptr<lanthorn::test::SLabelsLeftOut> mLabelsLeftOut;
};

// The colour kinds the gizmo draws in.
bool IsRed(const Rgb& c) { return c.r > 200 && c.g < 70 && c.b < 70; }
bool IsGreen(const Rgb& c) { return c.r < 70 && c.g > 200 && c.b < 70; }
bool IsBlue(const Rgb& c) { return c.r < 70 && c.g < 70 && c.b > 200; }

// Whether a pixel of the kind lies within two pixels of the point.
bool ColourNear(const lanthorn::test::CanvasImage& image, wxPoint at, bool (*kind)(const Rgb&)) {
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (kind(image.At(at.x + dx, at.y + dy))) return true;
  return false;
}

TEST_F(LevelViewGui, TheMoveToolsGizmoDragsTheCrateAlongXAsOneUndoStep) {
  if (IsSkipped() || HasFatalFailure()) return;
  ScriptedDialogs dialogs;
  OpenSampleLevel(dialogs);
  CLevelObject* crate = FindByTemplate("Crate");
  ASSERT_NE(crate, nullptr) << "the sample level has no crate";
  Settle();

  // The first viewport looks at the crate, which is clicked there; then the
  // move tool is taken.
  const vector3df start = crate->GetPosition();
  orvane::core::aabbox3df box;
  crate->GetBoundingBox(box);
  Viewport(0)->CenterCameraOn(start, 3.0f * box.getExtent().getLength());
  Settle();
  MoveMouse(0, ScreenOf(0, start));
  LeftButton(true);
  LeftButton(false);
  if (!crate->IsSelected()) {
    // Another object in front of the crate took the click (the level may
    // hold the crate inside a larger object): the crate alone is selected
    // as the objects explorer selects it.
    mSelection.ClearSelection();
    mLevel.SelectObject(crate);
  }
  ASSERT_TRUE(crate->IsSelected());
  ASSERT_EQ(wxWindow::FindFocus(), Canvas(0));
  mInput.keyUps = 0;
  mMouse.Char('w');
  EXPECT_TRUE(PumpUntil([&] {
    IdleStep();
    return mInput.keyUps > 0;
  }));
  // Where the key does not reach the tool from a focused canvas, the tool
  // bar's Translation tool is taken.
  if (mSettings.GetTransformMode() != 2) Command(6060);
  ASSERT_EQ(mSettings.GetTransformMode(), 2);
  ASSERT_NE(mWindow->GetTranslationControl(), nullptr) << "the main window made no translation gizmo";

  // The gizmo stands at the selection centre; its arrows are 100 screen-size
  // units long. With the mouse away from it, its three arrows show in their
  // colours along their projected lines.
  const vector3df centre = mWindow->GetTranslationControl()->GetPosition();
  Canvas(0)->GetCamera()->refreshAbsoluteTransformation();
  const float scale = Canvas(0)->GetCamera()->getAbsolutePosition().getDistanceFrom(centre) * 0.002f;
  const wxPoint origin = ScreenOf(0, centre);
  wxPoint ends[3];
  const vector3df axes[3] = {vector3df(1, 0, 0), vector3df(0, 1, 0), vector3df(0, 0, 1)};
  for (int axis = 0; axis < 3; ++axis) ends[axis] = ScreenOf(0, centre + axes[axis] * (100.0f * scale));
  MoveMouse(0, wxPoint(5, Canvas(0)->GetClientSize().y - 5));
  const lanthorn::test::CanvasImage before(Canvas(0));
  bool (*const kinds[3])(const Rgb&) = {&IsRed, &IsGreen, &IsBlue};
  const char* const names[3] = {"X", "Y", "Z"};
  for (int axis = 0; axis < 3; ++axis) {
    const wxPoint end = ends[axis];
    int found = 0;
    for (const float t : {0.5f, 0.6f, 0.7f, 0.8f})
      found += ColourNear(before, wxPoint(origin.x + static_cast<int>((end.x - origin.x) * t),
                                          origin.y + static_cast<int>((end.y - origin.y) * t)),
                          kinds[axis]);
    EXPECT_GE(found, 3) << "the " << names[axis] << " arrow from " << origin.x << "," << origin.y << " to "
                        << end.x << "," << end.y;
  }

  // A drag of 50 pixels from the middle of the X arrow outwards.
  const wxPoint grab((origin.x + ends[0].x) / 2, (origin.y + ends[0].y) / 2);
  const double length = std::hypot(ends[0].x - origin.x, ends[0].y - origin.y);
  ASSERT_GT(length, 10.0) << "the X arrow points at the camera";
  const wxPoint drop(grab.x + static_cast<int>(std::lround(50.0 * (ends[0].x - origin.x) / length)),
                     grab.y + static_cast<int>(std::lround(50.0 * (ends[0].y - origin.y) / length)));
  MoveMouse(0, grab);
  EXPECT_TRUE(mWindow->GetTranslationControl()->IsPartHighlighted(CControlTranslation::kAxisX));
  LeftButton(true);
  for (int step = 1; step <= 5; ++step)
    MoveMouse(0, wxPoint(grab.x + (drop.x - grab.x) * step / 5, grab.y + (drop.y - grab.y) * step / 5));
  LeftButton(false);
  SaveScreenshot(mWindow, "LevelViewGui.GizmoDrag.png");

  const vector3df moved = crate->GetPosition();
  EXPECT_GT(moved.X, start.X);
  EXPECT_EQ(moved.Y, start.Y);
  EXPECT_EQ(moved.Z, start.Z);
  // One undo step takes the whole drag back; redo brings it again.
  Command(6017);
  EXPECT_EQ(crate->GetPosition(), start);
  Command(6018);
  EXPECT_EQ(crate->GetPosition(), moved);

  // Saved and opened again, the crate is where the drag left it.
  Command(MainWindow::ID_SAVE_LEVEL);
  dialogs.answer = platform::dialogs::Answer::No;
  dialogs.paths = {LevelFile().string()};
  Command(MainWindow::ID_OPEN_LEVEL);
  CLevelObject* reloaded = FindByTemplate("Crate");
  ASSERT_NE(reloaded, nullptr) << Entries();
  EXPECT_NEAR(reloaded->GetPosition().X, moved.X, 0.001f);
  EXPECT_NEAR(reloaded->GetPosition().Y, start.Y, 0.001f);
  EXPECT_NEAR(reloaded->GetPosition().Z, start.Z, 0.001f);
}

using lanthorn::test::Differing;

// The share of a picture that is pure blue.
double BlueShare(const lanthorn::test::CanvasImage& image) {
  int blue = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) blue += IsBlue(image.At(x, y));
  return image.width * image.height > 0 ? static_cast<double>(blue) / (image.width * image.height) : 1.0;
}

// The viewports draw the level as soon as it changes, whichever has the
// focus: the Front, Left and Top views show the sample level, and after
// File > New they show the empty level again, with no click into them.
// A click on an object in a viewport selects its item, alone, in the "Level
// Objects" tree, its ancestors expanded and the item scrolled into view.
TEST_F(LevelViewGui, AClickInAViewportSelectsAndShowsTheObjectsItemInTheTree) {
  if (IsSkipped() || HasFatalFailure()) return;
  ScriptedDialogs dialogs;
  OpenSampleLevel(dialogs);
  ObjectsExplorerTree* tree = mLevel.GetObjectsExplorer();
  ASSERT_NE(tree, nullptr);
  Settle();
  const auto clickOn = [&](const char* templateName) -> CLevelObject* {
    CLevelObject* target = FindByTemplate(templateName);
    EXPECT_NE(target, nullptr) << "the sample level has no " << templateName;
    if (target == nullptr) return nullptr;
    orvane::core::aabbox3df box;
    target->GetBoundingBox(box);
    Viewport(0)->CenterCameraOn(target->GetPosition(), 3.0f * box.getExtent().getLength());
    Settle();
    MoveMouse(0, ScreenOf(0, target->GetPosition()));
    LeftButton(true);
    LeftButton(false);
    // Whatever the click picked (an object in front of the target may take
    // it), the tree follows the editor's selection.
    EXPECT_EQ(mSelection.GetSelectionCount(), 1);
    return mSelection.GetFirstSelected();
  };
  const auto expectShown = [&](const CLevelObject* object) {
    ASSERT_NE(object, nullptr);
    const wxTreeItemId item = tree->FindItemByObject(tree->GetRootItem(), object);
    ASSERT_TRUE(item.IsOk());
    EXPECT_TRUE(PumpUntil([&] { return !tree->IsFrozen(); }));
    wxArrayTreeItemIds selected;
    ASSERT_EQ(tree->GetSelections(selected), 1u);
    EXPECT_EQ(selected[0], item);
    EXPECT_TRUE(tree->IsVisible(item));
    wxRect rect;
    ASSERT_TRUE(tree->GetBoundingRect(item, rect, true));
    EXPECT_GE(rect.GetTop(), 0);
    EXPECT_LT(rect.GetBottom(), tree->GetClientSize().y);
  };
  expectShown(clickOn("Crate"));
  SaveScreenshot(mWindow, "LevelViewGui.SelectedInTheTree.png");
}

TEST_F(LevelViewGui, TheOrthographicViewsFollowTheLevelWithoutAClick) {
  if (IsSkipped() || HasFatalFailure()) return;
  LeaveLabelsOut();
  Settle();
  const char* const labels[4] = {"Perspective", "Front", "Left", "Top"};
  std::vector<lanthorn::test::CanvasImage> empty;
  for (int i = 0; i < 4; ++i) {
    empty.emplace_back(Canvas(i));
    SCOPED_TRACE(labels[i]);
    EXPECT_STREQ(CEditorCamera::GetModeLabel(Canvas(i)->GetCameraMode()), labels[i]);
    // Without a level a view shows the grid on the background, not a
    // picture covered by its orientation tripod.
    EXPECT_LT(BlueShare(empty.back()), 0.05);
  }
  SaveScreenshot(mWindow, "LevelViewGui.NoLevel.png");

  ScriptedDialogs dialogs;
  OpenSampleLevel(dialogs);
  Settle();
  SaveScreenshot(mWindow, "LevelViewGui.SampleLevel.png");
  std::vector<lanthorn::test::CanvasImage> level;
  for (int i = 0; i < 4; ++i) level.emplace_back(Canvas(i));
  for (int i = 1; i < 4; ++i) {
    SCOPED_TRACE(labels[i]);
    EXPECT_GT(Differing(level[i], empty[i]), level[i].width * level[i].height / 100);
  }

  // After File > New each view shows what a fresh draw of the empty level
  // shows, not the sample level any more.
  dialogs.answer = platform::dialogs::Answer::No;
  Command(MainWindow::ID_NEW_LEVEL);
  // Only the new level's root is left, which the objects tree shows.
  for (const auto& entry : mLevel.GetObjects()) ASSERT_EQ(entry.second, mLevel.GetRoot());
  Settle();
  for (int i = 1; i < 4; ++i) {
    SCOPED_TRACE(labels[i]);
    const lanthorn::test::CanvasImage cleared(Canvas(i));
    EXPECT_GT(Differing(cleared, level[i]), cleared.width * cleared.height / 100);
    Canvas(i)->RequestDraw();
    Settle();
    EXPECT_EQ(Differing(lanthorn::test::CanvasImage(Canvas(i)), cleared), 0);
  }
}

// ---- meshes in buffer objects ----

// The buffer uploads the driver makes, per OpenGL buffer name, through its
// own entry points.
struct SBufferUploads {
  struct SCounts {
    int whole = 0;  // glBufferData
    int ranges = 0;  // glBufferSubData
    std::vector<std::pair<GLintptr, GLsizeiptr>> rangesSent;
  };
  static inline std::map<GLuint, SCounts> sByName;
  static inline PFNGLBUFFERDATAPROC sRealData = nullptr;
  static inline PFNGLBUFFERSUBDATAPROC sRealSubData = nullptr;

  static GLuint BoundTo(GLenum target) {
    GLint name = 0;
    glGetIntegerv(target == GL_ELEMENT_ARRAY_BUFFER ? GL_ELEMENT_ARRAY_BUFFER_BINDING : GL_ARRAY_BUFFER_BINDING,
                  &name);
    return static_cast<GLuint>(name);
  }
  static void APIENTRY Data(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    ++sByName[BoundTo(target)].whole;
    sRealData(target, size, data, usage);
  }
  static void APIENTRY SubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    SCounts& counts = sByName[BoundTo(target)];
    ++counts.ranges;
    counts.rangesSent.emplace_back(offset, size);
    sRealSubData(target, offset, size, data);
  }

  explicit SBufferUploads(orvane::video::CCommonGLDriver& driver)
      : mFunctions(const_cast<orvane::video::CCommonGLFunctionPointerSet&>(driver.getFunctions())) {
    sByName.clear();
    sRealData = mFunctions.pGlBufferData;
    sRealSubData = mFunctions.pGlBufferSubData;
    mFunctions.pGlBufferData = &Data;
    mFunctions.pGlBufferSubData = &SubData;
  }
  ~SBufferUploads() {
    mFunctions.pGlBufferData = sRealData;
    mFunctions.pGlBufferSubData = sRealSubData;
  }
  SBufferUploads(const SBufferUploads&) = delete;
  SBufferUploads& operator=(const SBufferUploads&) = delete;

  orvane::video::CCommonGLFunctionPointerSet& mFunctions;
};

// The vertex and index buffers of the mesh nodes under a node.
void CollectMeshBuffers(orvane::scene::ISceneNode* node, std::vector<orvane::video::IBufferPtr>& out) {
  if (node == nullptr) return;
  if (auto* meshNode = dynamic_cast<orvane::scene::IMeshSceneNode*>(node); meshNode && meshNode->getMesh()) {
    orvane::scene::IMesh* mesh = meshNode->getMesh();
    for (orvane::u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
      const orvane::scene::CMeshBuffer* buffer = mesh->getMeshBuffer(i);
      if (buffer == nullptr) continue;
      const orvane::video::IBufferPtr& indices = buffer->getPrimitiveStream().getIndexBuffer();
      if (indices && std::find(out.begin(), out.end(), indices) == out.end()) out.push_back(indices);
      const orvane::video::CVertexStreamsPtr& streams = buffer->getVertexStreams();
      for (orvane::u32 s = 0; streams && s < streams->getStreamCount(); ++s) {
        const orvane::video::IBufferPtr& vertices = streams->getStream(s).Buffer;
        if (vertices && std::find(out.begin(), out.end(), vertices) == out.end()) out.push_back(vertices);
      }
    }
  }
  for (orvane::scene::ISceneNode& child : node->getChildren()) CollectMeshBuffers(&child, out);
}

orvane::u32 GLNameOf(const orvane::video::IBufferPtr& buffer) {
  return static_cast<orvane::video::CCommonGLDriver::CBuffer*>(buffer.get())->getGLName(0);
}

// The meshes a level's objects show live in static OpenGL buffer objects:
// each is uploaded whole once, at its first draw; further draws upload
// nothing, a write into the mesh sends exactly the written range at the next
// draw, and the picture stays as it was; the same after File > New and the
// level opened again.
TEST_F(LevelViewGui, MeshesLiveInBufferObjectsUploadedOnceAndAgainOnlyWhenChanged) {
  if (IsSkipped() || HasFatalFailure()) return;
  LeaveLabelsOut();
  auto* driver = dynamic_cast<orvane::video::CCommonGLDriver*>(mDevice->GetVideoDriver());
  ASSERT_NE(driver, nullptr);
  SBufferUploads uploads(*driver);
  ScriptedDialogs dialogs;
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening == 0 ? "first opening" : "opened again");
    SBufferUploads::sByName.clear();
    OpenSampleLevel(dialogs);
    CLevelObject* crate = FindByTemplate("Crate");
    ASSERT_NE(crate, nullptr);
    // The crate fills the first viewport, so that its meshes are drawn.
    orvane::core::aabbox3df box;
    crate->GetBoundingBox(box);
    Viewport(0)->CenterCameraOn(crate->GetPosition(), 3.0f * box.getExtent().getLength());
    Settle();
    std::vector<orvane::video::IBufferPtr> buffers;
    CollectMeshBuffers(crate->GetSceneNode(), buffers);
    ASSERT_FALSE(buffers.empty()) << "the crate shows no mesh";
    const auto expectUploadedOnce = [&](const char* when) {
      SCOPED_TRACE(when);
      for (const orvane::video::IBufferPtr& buffer : buffers) {
        EXPECT_EQ(buffer->getUsage() & orvane::video::EBU_KIND_MASK, orvane::video::EBU_STATIC);
        ASSERT_TRUE(buffer->isBound()) << "no buffer object";
        const orvane::u32 name = GLNameOf(buffer);
        ASSERT_NE(name, 0u);
        // Opened again, a buffer object kept since the first opening is not
        // sent again; a new one is sent once.
        if (opening == 0)
          EXPECT_EQ(SBufferUploads::sByName[name].whole, 1) << "buffer " << name;
        else
          EXPECT_LE(SBufferUploads::sByName[name].whole, 1) << "buffer " << name;
        EXPECT_EQ(SBufferUploads::sByName[name].ranges, 0) << "buffer " << name;
      }
    };
    expectUploadedOnce("after the first draw");
    const lanthorn::test::CanvasImage before(Canvas(0));
    for (int i = 0; i < 2; ++i) {
      Canvas(0)->RequestDraw();
      Settle();
    }
    expectUploadedOnce("after two more draws");

    // A write into the first vertex buffer: bytes 16 to 79 written again.
    orvane::video::IBufferPtr vertices;
    for (const orvane::video::IBufferPtr& buffer : buffers)
      if (buffer->getType() == orvane::video::EBK_VERTEX_DATA && buffer->getSize() >= 80) vertices = buffer;
    ASSERT_TRUE(vertices);
    {
      const std::vector<orvane::u8> bytes(static_cast<const orvane::u8*>(vertices->getData()) + 16,
                                          static_cast<const orvane::u8*>(vertices->getData()) + 80);
      void* written = vertices->map(orvane::video::EBA_WRITE, 16, 64, 0);
      ASSERT_NE(written, nullptr);
      std::memcpy(written, bytes.data(), bytes.size());
      vertices->unmap();
    }
    Canvas(0)->RequestDraw();
    Settle();
    Canvas(0)->RequestDraw();
    Settle();
    const SBufferUploads::SCounts& changed = SBufferUploads::sByName[GLNameOf(vertices)];
    EXPECT_LE(changed.whole, 1);
    ASSERT_EQ(changed.ranges, 1);
    EXPECT_EQ(changed.rangesSent[0], std::make_pair(GLintptr(16), GLsizeiptr(64)));
    EXPECT_EQ(Differing(lanthorn::test::CanvasImage(Canvas(0)), before), 0);
    if (opening == 0) SaveScreenshot(mWindow, "LevelViewGui.MeshesInBufferObjects.png");

    dialogs.answer = platform::dialogs::Answer::No;
    Command(MainWindow::ID_NEW_LEVEL);
    Settle();
  }
}

// A window that covered the viewports, and a new size of the main window,
// leave no stale picture: the uncovered and the resized views draw again.
TEST_F(LevelViewGui, UncoveredAndResizedViewsDrawAgain) {
  if (IsSkipped() || HasFatalFailure()) return;
  LeaveLabelsOut();
  ScriptedDialogs dialogs;
  OpenSampleLevel(dialogs);
  // The first viewport has the focus, so the cameras have taken their
  // places (they animate only then).
  Canvas(0)->SetFocus();
  ASSERT_TRUE(PumpUntil([this] {
    IdleStep();
    return wxWindow::FindFocus() == Canvas(0);
  }));
  Settle();
  std::vector<lanthorn::test::CanvasImage> shown;
  for (int i = 0; i < 4; ++i) shown.emplace_back(Canvas(i));

  // A dialog over the whole splitter, painted in one colour, then closed.
  wxWindow* splitter = mWindow->GetSplitter();
  wxDialog* cover = new wxDialog(mWindow, wxID_ANY, "Cover", splitter->GetScreenPosition(), splitter->GetSize(),
                                 wxBORDER_NONE);
  cover->SetBackgroundColour(wxColour(255, 0, 255));
  cover->Show();
  ASSERT_TRUE(PumpUntil([&] {
    IdleStep();
    return lanthorn::test::CanvasImage(Canvas(3)).At(5, 5) == (Rgb{255, 0, 255});
  })) << "the cover did not show over the viewports";
  cover->Destroy();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(PumpUntil([&] {
      IdleStep();
      return Differing(lanthorn::test::CanvasImage(Canvas(i)), shown[i]) == 0;
    })) << "the view keeps the cover's remnant";
  }

  // A smaller main window: each view shows what a fresh draw at its new
  // size shows.
  const wxSize display = wxGetDisplaySize();
  mWindow->SetSize(display.x - 200, display.y - 100);
  Settle();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const lanthorn::test::CanvasImage resized(Canvas(i));
    EXPECT_EQ(resized.width, Canvas(i)->GetClientSize().x);
    Canvas(i)->RequestDraw();
    Settle();
    EXPECT_EQ(Differing(lanthorn::test::CanvasImage(Canvas(i)), resized), 0);
  }
  SaveScreenshot(mWindow, "LevelViewGui.Resized.png");
}

// The overlay's labels are written in the engine GUI's skin font: the
// running editor's device made the environment, whose built-in font draws
// the "Window size" line green over a black shadow at the viewport's upper
// left.
TEST_F(LevelViewGui, TheOverlayLabelsDrawInTheSkinsFont) {
  ScriptedDialogs dialogs;
  OpenSampleLevel(dialogs);
  Settle();
  orvane::gui::IGUIEnvironment* gui = mDevice->GetGUIEnvironment();
  ASSERT_NE(gui, nullptr);
  EXPECT_EQ(gui, mDevice->GetDevice()->getGUIEnvironment());
  const orvane::gui::IGUIFontPtr font = gui->getSkin()->getFont(orvane::gui::EGDF_MENU);
  ASSERT_TRUE(font);
  EXPECT_EQ(font, gui->getBuiltInFont());
  // "Window size:" begins the line written at (10, 10), the text itself one
  // pixel up and left of its shadow.
  const orvane::core::dimension2d<orvane::u32> extent = font->getDimension(L"Window size:");
  ASSERT_GT(extent.Width, 20u);
  Canvas(0)->RequestDraw();
  Settle();
  const lanthorn::test::CanvasImage image(Canvas(0));
  int green = 0, shadow = 0;
  for (int y = 9; y < 10 + static_cast<int>(extent.Height); ++y)
    for (int x = 9; x < 10 + static_cast<int>(extent.Width); ++x) {
      if (image.At(x, y) != Rgb{0, 255, 0}) continue;
      ++green;
      if (image.At(x + 1, y + 1) == Rgb{0, 0, 0}) ++shadow;
    }
  EXPECT_GT(green, 30) << "the label's glyphs";
  EXPECT_GT(shadow, 5) << "the shadow below and right of them";
  SaveScreenshot(mWindow, "LevelViewGui.OverlayLabels.png");
}

// The engine GUI's copy reaches the desktop: in the running editor the
// toolkit's clipboard stands behind the platform clipboard, so an engine edit
// box's Ctrl+C is read back through wxTheClipboard.
TEST_F(LevelViewGui, AnEngineEditBoxCopiesItsSelectionToTheDesktopClipboard) {
  ScriptedDialogs dialogs;
  OpenSampleLevel(dialogs);
  Settle();
  orvane::gui::IGUIEnvironment* gui = mDevice->GetGUIEnvironment();
  ASSERT_NE(gui, nullptr);
  orvane::gui::IGUIEditBoxPtr box = gui->addEditBox(L"", orvane::core::rect<orvane::s32>(20, 40, 220, 64));
  ASSERT_TRUE(box);
  // Keys as the device hands them on (Control is bit 0, Shift bit 2), given
  // to the box itself: the clipboard is what is tried here.
  const auto key = [&box](int code, wchar_t c, int modifiers) {
    tbx::KeyboardEvent event(tbx::IET_KEY_PRESSED);
    event.mKeyCode = code;
    event.mChar = static_cast<uint16_t>(c);
    event.mModifiers = modifiers;
    return box->OnEvent(event);
  };
  for (const wchar_t c : {L'a', L'b', L'c'}) EXPECT_TRUE(key(0, c, 0));
  EXPECT_TRUE(key(39, 0, 4));
  EXPECT_TRUE(key(12, 0, 1));
  EXPECT_STREQ(box->getText(), L"abc");
  ASSERT_TRUE(wxTheClipboard->Open());
  wxTextDataObject copied;
  EXPECT_TRUE(wxTheClipboard->GetData(copied));
  wxTheClipboard->Close();
  EXPECT_EQ(copied.GetText(), "c");
  box->remove();
}

// Labels of a test frame, two of them overlapping: the later one is written
// over the earlier.
struct SFrameLabel {
  const char* text;
  int x, y;
};
constexpr SFrameLabel kFrameLabels[] = {
    {"Window size:  640 x  480", 10, 10}, {"Overlapping 0123456789", 14, 14}, {"Sel. objects 7", 200, 120}};

void LabelsOneByOne(wxGLCanvas* canvas) {
  for (const SFrameLabel& label : kFrameLabels)
    static_cast<CLevelCanvas*>(canvas)->DrawText(label.text, label.x, label.y);
}

void LabelsInOnePass(wxGLCanvas* canvas) {
  CLevelCanvas* level = static_cast<CLevelCanvas*>(canvas);
  for (const SFrameLabel& label : kFrameLabels) level->QueueLabel(label.text, label.x, label.y);
  level->DrawLabels();
}

// Labels written together in one 2D pass show the very pixels of the same
// labels written each in a pass of its own, over the sample level's scene.
TEST_F(LevelViewGui, LabelsInOnePassShowThePixelsOfAPassEach) {
  ScriptedDialogs dialogs;
  OpenSampleLevel(dialogs);
  Settle();
  CLevelCanvas* canvas = Canvas(0);
  const orvane::video::SColor clear(255, 40, 60, 80);
  const auto picture = [&](CMainOrvaneDevice::DrawHook labels) {
    mDevice->Draw(canvas, nullptr, nullptr, labels, clear);
    canvas->SwapBuffers();
    return lanthorn::test::CanvasImage(canvas);
  };
  const lanthorn::test::CanvasImage apart = picture(&LabelsOneByOne);
  const lanthorn::test::CanvasImage together = picture(&LabelsInOnePass);
  SaveScreenshot(mWindow, "LevelViewGui.LabelsInOnePass.png");
  ASSERT_GT(apart.width, 0);
  ASSERT_EQ(together.width, apart.width);
  ASSERT_EQ(together.height, apart.height);
  EXPECT_EQ(Differing(apart, together), 0);
  // The labels are there: green glyphs on the scene.
  int green = 0;
  for (int y = 0; y < together.height; ++y)
    for (int x = 0; x < together.width; ++x) green += together.At(x, y) == Rgb{0, 255, 0};
  EXPECT_GT(green, 100);
}

TEST_F(LevelViewGui, F1OnAViewportStartsTheDesktopDebugger) {
  if (IsSkipped() || HasFatalFailure()) return;
  tbx_test::FakeDebuggerTools tools;
  tbx::debugger::SetToolsPath(tools.Path().c_str());
  // The program's debugger listens on a free loopback port.
  tbx_test::DebuggerSockets sockets;
  ScriptedDialogs dialogs;
  OpenSampleLevel(dialogs);
  Settle();
  Canvas(0)->SetFocus();
  ASSERT_TRUE(PumpUntil([this] {
    IdleStep();
    return wxWindow::FindFocus() == Canvas(0);
  }));
  mMouse.Char(WXK_F1);
  EXPECT_TRUE(PumpUntil([&] {
    IdleStep();
    return !tools.Lines().empty();
  }));
  EXPECT_EQ(tools.Lines(),
            std::vector<std::string>{"tbxDebugger -connect 127.0.0.1 " + std::to_string(sockets->GetPort())});
  SaveScreenshot(mWindow, "LevelViewGui.DebuggerLaunched.png");
  tbx::debugger::SetToolsPath("");
}

// The rotation, scale and align tools in the running main window, over the
// sample level's crate and barrel selected together: each tool's gizmo
// drawn at the selection centre, dragged with the mouse in the first
// viewport, and the drag undone in one step.
class GizmoToolsGui : public LevelViewGui {
 protected:
  // The sample level with its crate and barrel selected, both in view of
  // the first viewport.
  void SelectCrateAndBarrel() {
    ScriptedDialogs dialogs;
    OpenSampleLevel(dialogs);
    mCrate = FindByTemplate("Crate");
    mBarrel = FindByTemplate("Barrel");
    ASSERT_NE(mCrate, nullptr) << "the sample level has no crate";
    ASSERT_NE(mBarrel, nullptr) << "the sample level has no barrel";
    Settle();
    orvane::core::aabbox3df crateBox;
    orvane::core::aabbox3df barrelBox;
    mCrate->GetBoundingBox(crateBox);
    mBarrel->GetBoundingBox(barrelBox);
    const vector3df middle = (mCrate->GetPosition() + mBarrel->GetPosition()) * 0.5f;
    Viewport(0)->CenterCameraOn(middle, 2.0f * (mCrate->GetPosition().getDistanceFrom(mBarrel->GetPosition()) +
                                                crateBox.getExtent().getLength() +
                                                barrelBox.getExtent().getLength()));
    mSelection.ClearSelection();
    mSelection.Select(mCrate);
    mSelection.Select(mBarrel);
    ASSERT_EQ(mSelection.GetSelectionCount(), 2);
    // The first viewport is the one the frame step draws.
    Canvas(0)->SetFocus();
    Settle();
    mStart[0] = {mCrate->GetPosition(), mCrate->GetRotation(), mCrate->GetScale()};
    mStart[1] = {mBarrel->GetPosition(), mBarrel->GetRotation(), mBarrel->GetScale()};
  }
  // The tool by its tool bar command; the mode it sets.
  void TakeTool(int command, int mode) {
    Command(command);
    ASSERT_EQ(mSettings.GetTransformMode(), mode);
    ASSERT_NE(mWindow->GetActiveControl(), nullptr);
    ASSERT_TRUE(mWindow->GetActiveControl()->IsVisible());
    Settle();
  }
  // The screen-size scale of the active gizmo in the first viewport.
  float GizmoScale(const vector3df& centre) {
    Canvas(0)->GetCamera()->refreshAbsoluteTransformation();
    return Canvas(0)->GetCamera()->getAbsolutePosition().getDistanceFrom(centre) * 0.002f;
  }
  vector3df Eye() {
    Canvas(0)->GetCamera()->refreshAbsoluteTransformation();
    return Canvas(0)->GetCamera()->getAbsolutePosition();
  }
  // A world axis turned to the first viewport's camera, as the scale
  // gizmo draws its arrows there.
  vector3df AxisTowardsEye(int axis, const vector3df& centre) {
    vector3df direction(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f);
    return direction.dotProduct(Eye() - centre) < 0.0f ? -direction : direction;
  }
  // The axes, most clearly turned to or from the first viewport's camera
  // first: the scale gizmo's arrows then point unambiguously.
  std::vector<int> AxesByClearness(const vector3df& centre) {
    vector3df view = Eye() - centre;
    view.normalize();
    std::vector<int> order = {0, 1, 2};
    const float cosines[3] = {std::fabs(view.X), std::fabs(view.Y), std::fabs(view.Z)};
    std::sort(order.begin(), order.end(), [&](int a, int b) { return cosines[a] > cosines[b]; });
    return order;
  }
  // The unit screen direction of a world direction at a point.
  orvane::core::vector2df ScreenDirection(const vector3df& at, const vector3df& direction) {
    const wxPoint a = ScreenOf(0, at);
    const wxPoint b = ScreenOf(0, at + direction);
    orvane::core::vector2df d(static_cast<float>(b.x - a.x), static_cast<float>(b.y - a.y));
    return d.normalize();
  }
  // A left-button drag in the first viewport from the point by `pixels`
  // along the direction, in five mouse steps.
  void DragFrom(wxPoint from, const orvane::core::vector2df& direction, float pixels) {
    LeftButton(true);
    for (int step = 1; step <= 5; ++step)
      MoveMouse(0, wxPoint(from.x + static_cast<int>(std::lround(direction.X * pixels * step / 5)),
                           from.y + static_cast<int>(std::lround(direction.Y * pixels * step / 5))));
    LeftButton(false);
  }
  // One undo step puts both objects back as they were.
  void ExpectUndoRestoresBoth() {
    Command(6017);
    const CLevelObject* objects[2] = {mCrate, mBarrel};
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(objects[i]->GetPosition(), mStart[i].position) << i;
      EXPECT_EQ(objects[i]->GetRotation(), mStart[i].rotation) << i;
      EXPECT_EQ(objects[i]->GetScale(), mStart[i].scale) << i;
    }
  }
  // The mouse away from the gizmo, and the first viewport read back.
  lanthorn::test::CanvasImage Picture() {
    MoveMouse(0, wxPoint(5, Canvas(0)->GetClientSize().y - 5));
    return lanthorn::test::CanvasImage(Canvas(0));
  }

  struct SPlacement {
    vector3df position;
    orvane::core::quaternion rotation;
    vector3df scale;
  };
  CLevelObject* mCrate = nullptr;
  CLevelObject* mBarrel = nullptr;
  SPlacement mStart[2];
};

// The XY angle from a to b about the centre.
float TurnAbout(const vector3df& centre, const vector3df& a, const vector3df& b) {
  const vector3df u = a - centre;
  const vector3df v = b - centre;
  return std::atan2(u.X * v.Y - u.Y * v.X, u.X * v.X + u.Y * v.Y);
}

TEST_F(GizmoToolsGui, TheRotationToolsZRingTurnsBothObjectsAboutTheirCentre) {
  if (IsSkipped() || HasFatalFailure()) return;
  SelectCrateAndBarrel();
  if (HasFatalFailure()) return;
  // The rotation tool by its key on the focused viewport, else by its tool.
  MoveMouse(0, ScreenOf(0, mSelection.GetSelectionCentre()) + wxPoint(0, 0));
  Canvas(0)->SetFocus();
  mInput.keyUps = 0;
  mMouse.Char('e');
  EXPECT_TRUE(PumpUntil([&] {
    IdleStep();
    return mInput.keyUps > 0;
  }));
  if (mSettings.GetTransformMode() != 3) Command(6061);
  ASSERT_EQ(mSettings.GetTransformMode(), 3);
  CControlRotate* rotate = mWindow->GetRotateControl();
  ASSERT_NE(rotate, nullptr);
  ASSERT_TRUE(rotate->IsVisible());
  EXPECT_TRUE(mWindow->GetTranslationControl() == nullptr || !mWindow->GetTranslationControl()->IsVisible());
  const vector3df centre = rotate->GetPosition();
  EXPECT_EQ(centre, mSelection.GetSelectionCentre());

  // A point of the Z ring on its near half, midway between the X and Y
  // rings' crossings.
  const float r = 100.0f * GizmoScale(centre);
  const vector3df toEye = Eye() - centre;
  vector3df diagonal(toEye.X >= 0 ? 1.0f : -1.0f, toEye.Y >= 0 ? 1.0f : -1.0f, 0.0f);
  diagonal.normalize();
  const vector3df onRing = centre + diagonal * r;
  const lanthorn::test::CanvasImage before = Picture();
  EXPECT_TRUE(ColourNear(before, ScreenOf(0, onRing), &IsBlue)) << "the blue ring at the selection";

  const wxPoint grab = ScreenOf(0, onRing);
  MoveMouse(0, grab);
  ASSERT_TRUE(rotate->IsRingPicked(2));
  EXPECT_FALSE(rotate->IsRingPicked(0));
  EXPECT_FALSE(rotate->IsRingPicked(1));
  // Along the ring's tangent there: (centre - point) x Z turns positively.
  const vector3df tangent = (centre - onRing).crossProduct(vector3df(0, 0, 1));
  DragFrom(grab, ScreenDirection(onRing, tangent * 0.3f), 60.0f);
  SaveScreenshot(mWindow, "LevelViewGui.RotateGizmo.png");

  // 60 pixels: 0.6 radian about Z through the centre (the screen direction
  // is measured in whole pixels).
  const float crateTurn = TurnAbout(centre, mStart[0].position, mCrate->GetPosition());
  const float barrelTurn = TurnAbout(centre, mStart[1].position, mBarrel->GetPosition());
  EXPECT_NEAR(crateTurn, 0.6f, 0.1f);
  EXPECT_NEAR(barrelTurn, crateTurn, 1e-3f);
  EXPECT_NEAR(mCrate->GetPosition().Z, mStart[0].position.Z, 1e-2f);
  orvane::core::quaternion undoStart = mStart[0].rotation;
  undoStart.makeInverse();
  const vector3df up = mCrate->GetRotation() * (undoStart * vector3df(0, 0, 1));
  EXPECT_TRUE(up.equals(vector3df(0, 0, 1), 1e-3f));
  ExpectUndoRestoresBoth();
}

TEST_F(GizmoToolsGui, TheUniformScaleToolsArrowEnlargesBothObjectsOnEveryAxis) {
  if (IsSkipped() || HasFatalFailure()) return;
  SelectCrateAndBarrel();
  if (HasFatalFailure()) return;
  TakeTool(6062, 4);
  CControlScale* scale = mWindow->GetUniformScaleControl();
  ASSERT_TRUE(scale->IsVisible());
  const vector3df centre = scale->GetPosition();
  const float s = GizmoScale(centre);
  const lanthorn::test::CanvasImage before = Picture();
  // The drawn arrows point to the camera's side; of the axes clearly on
  // one side, the one longer on screen.
  const int picked = AxesByClearness(centre)[1];
  const vector3df xAxis = AxisTowardsEye(picked, centre);
  const vector3df xEnd = centre + xAxis * (100.0f * s);
  const wxPoint origin = ScreenOf(0, centre);
  const wxPoint tip = ScreenOf(0, xEnd);
  int red = 0;
  for (const float t : {0.5f, 0.6f, 0.7f, 0.8f})
    red += ColourNear(before,
                      wxPoint(origin.x + static_cast<int>((tip.x - origin.x) * t),
                              origin.y + static_cast<int>((tip.y - origin.y) * t)),
                      picked == 0 ? &IsRed : (picked == 1 ? &IsGreen : &IsBlue));
  EXPECT_GE(red, 3) << "the arrow from " << origin.x << "," << origin.y << " to " << tip.x << "," << tip.y;

  const vector3df grabPoint = centre + xAxis * (70.0f * s);
  const wxPoint grab = ScreenOf(0, grabPoint);
  MoveMouse(0, grab);
  // Any part highlights the whole uniform gizmo.
  ASSERT_TRUE(scale->IsPicked(0) && scale->IsPicked(1) && scale->IsPicked(2));
  DragFrom(grab, ScreenDirection(grabPoint, xAxis * (30.0f * s)), 40.0f);
  SaveScreenshot(mWindow, "LevelViewGui.UniformScaleGizmo.png");

  // About 40 pixels along the arrow: a factor near 1.4 on all three axes
  // (the screen direction is measured in whole pixels).
  const float factor = mCrate->GetScale().X / mStart[0].scale.X;
  EXPECT_NEAR(factor, 1.4f, 0.08f);
  EXPECT_NEAR(mCrate->GetScale().Y / mStart[0].scale.Y, factor, 1e-3f);
  EXPECT_NEAR(mCrate->GetScale().Z / mStart[0].scale.Z, factor, 1e-3f);
  EXPECT_NEAR(mBarrel->GetScale().Z / mStart[1].scale.Z, factor, 1e-3f);
  // In world space the distances from the centre grow by the factor too.
  EXPECT_NEAR(mCrate->GetPosition().getDistanceFrom(centre) / mStart[0].position.getDistanceFrom(centre), factor,
              1e-2f);
  ExpectUndoRestoresBoth();
}

TEST_F(GizmoToolsGui, TheNonUniformScaleToolsArrowScalesItsAxisOnlyInLocalSpace) {
  if (IsSkipped() || HasFatalFailure()) return;
  SelectCrateAndBarrel();
  if (HasFatalFailure()) return;
  // "Local" in the reference-space choice: each object scales about its
  // own origin along its own axes.
  wxCommandEvent local(wxEVT_CHOICE, 6065);
  local.SetInt(1);
  local.SetEventObject(mWindow);
  mWindow->ProcessWindowEvent(local);
  ASSERT_TRUE(mSettings.IsLocalCoordinates());
  TakeTool(6063, 5);
  CControlScale* scale = mWindow->GetNonUniformScaleControl();
  ASSERT_FALSE(scale->IsUniform());
  ASSERT_TRUE(scale->HasTransform());
  const vector3df centre = scale->GetPosition();
  const float s = GizmoScale(centre);
  SaveScreenshot(mWindow, "LevelViewGui.NonUniformScaleGizmo.png");
  // Of the axes clearly on one side of the camera, the one longer on
  // screen.
  const int picked = AxesByClearness(centre)[1];
  const vector3df axis = AxisTowardsEye(picked, centre);
  const vector3df grabPoint = centre + axis * (70.0f * s);
  const wxPoint grab = ScreenOf(0, grabPoint);
  MoveMouse(0, grab);
  for (int other = 0; other < 3; ++other) ASSERT_EQ(scale->IsPicked(other), other == picked) << other;
  DragFrom(grab, ScreenDirection(grabPoint, axis * (30.0f * s)), 40.0f);

  const auto component = [](const vector3df& v, int i) { return i == 0 ? v.X : (i == 1 ? v.Y : v.Z); };
  for (int other = 0; other < 3; ++other) {
    const float factor = component(mCrate->GetScale(), other) / component(mStart[0].scale, other);
    if (other == picked)
      EXPECT_NEAR(factor, 1.4f, 0.08f);
    else
      EXPECT_EQ(factor, 1.0f) << other;
    EXPECT_NEAR(component(mBarrel->GetScale(), other) / component(mStart[1].scale, other),
                component(mCrate->GetScale(), other) / component(mStart[0].scale, other), 1e-5f);
  }
  // Each object about its own origin: neither moves.
  EXPECT_EQ(mCrate->GetPosition(), mStart[0].position);
  EXPECT_EQ(mBarrel->GetPosition(), mStart[1].position);
  ExpectUndoRestoresBoth();
}

// The controls of a kind in a window, in the order they were made.
template <class T>
std::vector<T*> ControlsOf(wxWindow* window) {
  std::vector<T*> controls;
  for (wxWindow* child : window->GetChildren())
    if (T* control = dynamic_cast<T*>(child)) controls.push_back(control);
  return controls;
}
// A control used as the user uses it: its value set, then its event sent.
void SendControlEvent(wxWindow* control, wxEventType type, int value = 0) {
  wxCommandEvent event(type, control->GetId());
  event.SetInt(value);
  event.SetEventObject(control);
  control->GetEventHandler()->ProcessEvent(event);
}

TEST_F(GizmoToolsGui, TheAlignToolsArrowSetsTheDistanceThatApplyPutsTheSourceAt) {
  if (IsSkipped() || HasFatalFailure()) return;
  SelectCrateAndBarrel();
  if (HasFatalFailure()) return;
  Command(6064);
  CAlignTool_Window* tool = mWindow->GetAlignToolWindow();
  ASSERT_NE(tool, nullptr);
  ASSERT_TRUE(tool->IsShown());
  // Out of the first viewport's way.
  const wxSize display = wxGetDisplaySize();
  tool->Move(display.x - tool->GetSize().x, display.y - tool->GetSize().y);

  // The barrel as the source and the crate as the target, each through its
  // "Use Selection" button.
  std::vector<wxButton*> useSelection;
  wxButton* apply = nullptr;
  for (wxButton* button : ControlsOf<wxButton>(tool)) {
    if (button->GetLabel() == "Use Selection") useSelection.push_back(button);
    if (button->GetLabel() == "Apply") apply = button;
  }
  ASSERT_EQ(useSelection.size(), 2u);
  ASSERT_NE(apply, nullptr);
  mSelection.ClearSelection();
  mSelection.Select(mBarrel);
  SendControlEvent(useSelection[0], wxEVT_BUTTON);
  mSelection.ClearSelection();
  mSelection.Select(mCrate);
  SendControlEvent(useSelection[1], wxEVT_BUTTON);
  ASSERT_EQ(tool->GetSourceCount(), 1);
  ASSERT_EQ(tool->GetTarget(), mCrate);

  // Of the crate's axes, the one most square to the view is the plane's
  // normal: its arrow is the longest on screen.
  const vector3df toEye = Eye() - mCrate->GetPosition();
  int normalAxis = 0;
  float leastCosine = 2.0f;
  for (int axis = 0; axis < 3; ++axis) {
    vector3df direction(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f);
    direction = mCrate->GetRotation() * direction;
    const float cosine = std::fabs(direction.dotProduct(toEye)) / toEye.getLength();
    if (cosine < leastCosine) {
      leastCosine = cosine;
      normalAxis = axis;
    }
  }
  // The axis entries come in pairs, the positive axis first.
  wxChoice* targetAxis = ControlsOf<wxChoice>(tool).at(4);
  targetAxis->SetSelection(2 * normalAxis);
  SendControlEvent(targetAxis, wxEVT_CHOICE, 2 * normalAxis);

  // "Edit": the crate alone selected, and the align gizmo on its plane.
  std::vector<wxToggleButton*> toggles = ControlsOf<wxToggleButton>(tool);
  ASSERT_FALSE(toggles.empty());
  ASSERT_EQ(toggles[0]->GetLabel(), "Edit");
  toggles[0]->SetValue(true);
  SendControlEvent(toggles[0], wxEVT_TOGGLEBUTTON, 1);
  ASSERT_EQ(mSettings.GetTransformMode(), 6);
  EXPECT_EQ(mSelection.GetSelectionCount(), 1);
  EXPECT_EQ(mSelection.GetFirstSelected(), mCrate);
  CControlAlign* align = mWindow->GetAlignControl();
  ASSERT_NE(align, nullptr);
  ASSERT_EQ(align->GetAlignTool(), static_cast<IAlignTool*>(tool));
  ASSERT_EQ(mWindow->GetActiveControl(), align);
  ASSERT_TRUE(align->IsVisible());
  Settle();
  ASSERT_TRUE(align->PlaceOnTarget());
  const vector3df centre = mCrate->GetPosition();
  const vector3df normal = align->GetAxis(2);
  EXPECT_TRUE(align->GetPosition().equals(centre, 1e-3f));
  EXPECT_TRUE(normal.equals(mCrate->GetRotation() *
                                vector3df(normalAxis == 0 ? 1.0f : 0.0f, normalAxis == 1 ? 1.0f : 0.0f,
                                          normalAxis == 2 ? 1.0f : 0.0f),
                            1e-4f));

  // The normal's arrow is drawn in blue from the crate.
  const float s = GizmoScale(centre);
  const lanthorn::test::CanvasImage before = Picture();
  const wxPoint origin = ScreenOf(0, centre);
  const wxPoint tip = ScreenOf(0, centre + normal * (CControlAlign::kAxisLength * s));
  int blue = 0;
  for (const float t : {0.5f, 0.6f, 0.7f, 0.8f})
    blue += ColourNear(before,
                       wxPoint(origin.x + static_cast<int>((tip.x - origin.x) * t),
                               origin.y + static_cast<int>((tip.y - origin.y) * t)),
                       &IsBlue);
  EXPECT_GE(blue, 3) << "the arrow from " << origin.x << "," << origin.y << " to " << tip.x << "," << tip.y;

  // A 40-pixel drag along the arrow: the distance is the way the gizmo went
  // along the normal, and nothing moves yet.
  const vector3df grabPoint = centre + normal * (70.0f * s);
  const wxPoint grab = ScreenOf(0, grabPoint);
  MoveMouse(0, grab);
  ASSERT_TRUE(align->IsPartHovered(CControlAlign::kAxisZ));
  const wxPoint far = ScreenOf(0, grabPoint + normal * (30.0f * s));
  const float pixelsPerUnit = std::hypot(static_cast<float>(far.x - grab.x), static_cast<float>(far.y - grab.y)) /
                              (30.0f * s);
  DragFrom(grab, ScreenDirection(grabPoint, normal * (30.0f * s)), 40.0f);
  SaveScreenshot(mWindow, "LevelViewGui.AlignGizmo.png");
  const float distance = tool->GetDistance();
  EXPECT_NEAR(distance, 40.0f / pixelsPerUnit, 0.15f * 40.0f / pixelsPerUnit);
  EXPECT_NEAR((align->GetPosition() - centre).dotProduct(normal), distance, 1e-3f * (1.0f + distance));
  EXPECT_EQ(mBarrel->GetPosition(), mStart[1].position);

  // "Apply": the barrel on the plane at that distance, moved along the
  // normal only; one undo step puts it back.
  SendControlEvent(apply, wxEVT_BUTTON);
  const vector3df moved = mBarrel->GetPosition() - mStart[1].position;
  EXPECT_NEAR((mBarrel->GetPosition() - centre).dotProduct(normal), distance, 1e-3f * (1.0f + distance));
  EXPECT_TRUE(moved.crossProduct(normal).equals(vector3df(0, 0, 0), 1e-3f * (1.0f + moved.getLength())));
  EXPECT_EQ(mCrate->GetPosition(), mStart[0].position);
  ExpectUndoRestoresBoth();
}

}  // namespace
