// The animation-selector library's preview canvas and its pane, each alone
// in a frame over the running main window and the engine device: the camera
// menu built from a library's camera nodes, choosing a camera, the grid
// switch, the camera reset, the keys by control scheme and the pointer wrap
// during a drag.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "Camera/EditorCamera.h"
#include "Library_AnimationSelector/ASL_Canvas.h"
#include "Library_AnimationSelector/ASL_CanvasWindow.h"
#include "MainWindow/CameraProperties.h"
#include "Orvane/CustomSceneManager.h"
#include "Orvane/SceneNodes/GridSceneNode.h"
#include "libraryCanvasKeys.h"
#include "mainWindowFixture.h"
#include "orvane/collada/CColladaCameraSceneNode.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "renderDeviceWindow.h"
#include "tbx/core/event.h"
#include "wxGuiTest.h"

namespace aslcanvas_gui_test {

using orvane::core::vector3df;

// A canvas that notes the keys it hands to its camera.
class CRecordingAslCanvas : public CASL_Canvas {
 public:
  using CASL_Canvas::CASL_Canvas;
  void SendCameraEvent(const tbx::CoreEvent& event) override {
    // The type code is tested before the cast, so only key presses are read as KeyboardEvent;
    // events of other kinds go by unrecorded.
    if (event.mType == tbx::IET_KEY_PRESSED) keys.push_back(static_cast<const tbx::KeyboardEvent&>(event).mKeyCode);
    // The event still goes on to the real handler, so a recording canvas moves its camera as the
    // plain one does.
    CASL_Canvas::SendCameraEvent(event);
  }
  // Codes stand in order of arrival and pile up until a test clears them.
  std::vector<int> keys;
};

// A camera node of another of the camera type codes.
class CTypedCamera : public orvane::scene::CCameraSceneNode {
 public:
  explicit CTypedCamera(orvane::u32 type) : m_type(type) {}
  // The menu orders cameras by this code, so overriding it lets a plain camera node stand in for
  // another camera type.
  orvane::u32 getType() const override { return m_type; }

 private:
  orvane::u32 m_type;
};

struct SAslCanvasEngineDevice : lanthorn::test::SStagedEngineDevice {
  SAslCanvasEngineDevice() : SStagedEngineDevice("lanthorn-asl-canvas") {}
};

// The device is the first base, so it is constructed before the main window fixture and destroyed
// after it. A member would be constructed too late and destroyed too early for that.
class AslCanvasGui : private SAslCanvasEngineDevice, public lanthorn::test::MainWindowFixture {
 protected:
  // This body runs before either base is destroyed. If no frame was made, mFrame is still null and
  // the delete does nothing.
  ~AslCanvasGui() override {
    // Now, while the engine device is there: the canvas releases its scene.
    delete mFrame;
  }
  // Returns false, leaving mFrame null, when the main window with its viewports cannot be shown.
  // The two makers below then return null, and each test leaves early on that.
  bool MakeFrame() {
    if (!ShowWindowWithViewports()) return false;
    mFrame = new wxFrame(nullptr, wxID_ANY, "ASL canvas", wxPoint(40, 40), wxSize(400, 300));
    // The toolkit does not propagate key-down events to parent windows by itself, so a code lands
    // in this list only when the canvas passes the key up.
    mFrame->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& key) { mParentKeys.push_back(key.GetKeyCode()); });
    return true;
  }
  CASL_CanvasWindow* MakePane() {
    if (!MakeFrame()) return nullptr;
    auto* pane = new CASL_CanvasWindow(mFrame, 6801);
    mFrame->Show();
    // A pane that never shows fails the test but is still returned, so the caller's later checks
    // run as well.
    EXPECT_TRUE(PumpUntil([&] { return pane->GetCanvas()->IsShownOnScreen(); }));
    return pane;
  }
  CRecordingAslCanvas* MakeCanvas() {
    if (!MakeFrame()) return nullptr;
    auto* canvas = new CRecordingAslCanvas(mFrame, 6800);
    // Without a pane around it, the canvas has to be given its control canvas and its Init call
    // here, in this order and before the frame is shown.
    canvas->CreateControlCanvas();
    canvas->Init(0);
    mFrame->Show();
    EXPECT_TRUE(PumpUntil([&] { return canvas->IsShownOnScreen(); }));
    return canvas;
  }
  static void Send(wxWindow* target, wxEvent& event) {
    event.SetEventObject(target);
    // ProcessEvent runs the handlers before it returns, so a test can check the result on its next
    // line without pumping the event loop.
    target->GetEventHandler()->ProcessEvent(event);
  }
  // A menu command as a click on the camera menu's item sends it.
  static void Choose(CASL_CanvasWindow* pane, int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    Send(pane, command);
  }
  static void Mouse(wxWindow* target, wxEventType type, int x, int y) {
    wxMouseEvent mouse(type);
    mouse.m_x = x;
    mouse.m_y = y;
    // Only the press carries a held left button. A leave event sent in the middle of a drag says
    // the button is up, so the drag is known only from the earlier press.
    mouse.m_leftDown = type == wxEVT_LEFT_DOWN;
    Send(target, mouse);
  }
  // The camera menu's items: the label, or "-" for a separator, and the id.
  static std::vector<std::pair<std::string, int>> Items(CASL_CanvasWindow* pane) {
    // A missing menu gives an empty list, which fails a comparison with expected items instead of
    // crashing. Separators get id 0 so that their entries compare equal whatever id the toolkit
    // gave them.
    std::vector<std::pair<std::string, int>> items;
    wxMenu* menu = pane->GetCameraMenu();
    if (menu == nullptr) return items;
    for (const wxMenuItem* item : menu->GetMenuItems())
      items.emplace_back(item->IsSeparator() ? std::string("-") : item->GetItemLabelText().utf8_string(),
                         item->IsSeparator() ? 0 : item->GetId());
    return items;
  }
  // A node below the parent; the parent keeps it.
  template <class T>
  static T* Add(orvane::scene::ISceneNode* parent, T* node, const char* name) {
    // The pointer handed back is not an owning one: it is good only as long as the tree that the
    // node was added to.
    node->setName(name);
    parent->addChild(node);
    return node;
  }

  wxFrame* mFrame = nullptr;
  std::vector<int> mParentKeys;
};

TEST_F(AslCanvasGui, TheCameraMenuListsTheLibrarysCamerasByTypeThenNameParentOrNumber) {
  CASL_CanvasWindow* pane = MakePane();
  if (pane == nullptr) return;
  EXPECT_EQ(pane->GetToolBar()->GetName(), "toolbar");
  // Before any library is given, the menu has neither the separator nor the reset entry.
  EXPECT_EQ(Items(pane), (std::vector<std::pair<std::string, int>>{{"Editor Camera", 8240}}));

  // "cam_" nodes first, then "daec", then "daeC", each in tree order.
  boost::intrusive_ptr<orvane::scene::CEmptySceneNode> library(new orvane::scene::CEmptySceneNode());
  // The camera types are added in the reverse of the order expected in the menu, so plain tree
  // order would fail the check.
  Add(library.get(), new CTypedCamera(orvane::scene::MakeNodeType('d', 'a', 'e', 'C')), "");
  Add(library.get(), new CTypedCamera(orvane::collada::ESNT_COLLADA_CAMERA), "collada");
  auto* rig = Add(library.get(), new orvane::scene::CEmptySceneNode(), "rig");
  Add(rig, new orvane::scene::CCameraSceneNode(), "");
  Add(library.get(), new orvane::scene::CCameraSceneNode(), "front");
  auto* unnamed = Add(library.get(), new orvane::scene::CEmptySceneNode(), "");
  Add(unnamed, new orvane::scene::CCameraSceneNode(), "");
  pane->RebuildCameraMenu(library.get());
  // An id is 8240 plus the camera's place in the sorted list, and an unnamed camera takes its
  // parent's name, as with "rig". When the parent has no name either, the place itself is the
  // number: the camera under the unnamed node is third, hence "Camera #3", and the one directly
  // below the library is fifth, hence "Camera #5", although it is only the second to need a
  // number.
  EXPECT_EQ(Items(pane), (std::vector<std::pair<std::string, int>>{{"Editor Camera", 8240},
                                                                  {"rig", 8241},
                                                                  {"front", 8242},
                                                                  {"Camera #3", 8243},
                                                                  {"collada", 8244},
                                                                  {"Camera #5", 8245},
                                                                  {"-", 0},
                                                                  {"Reset Camera", 8239}}));
  // The editor camera has a menu entry but is not counted in this list.
  ASSERT_EQ(pane->GetCameras().size(), 5u);

  // Two unnamed cameras below unnamed parents.
  boost::intrusive_ptr<orvane::scene::CEmptySceneNode> pair(new orvane::scene::CEmptySceneNode());
  for (int i = 0; i < 2; ++i)
    Add(Add(pair.get(), new orvane::scene::CEmptySceneNode(), ""), new orvane::scene::CCameraSceneNode(), "");
  pane->RebuildCameraMenu(pair.get());
  EXPECT_EQ(Items(pane), (std::vector<std::pair<std::string, int>>{{"Editor Camera", 8240},
                                                                  {"Camera #1", 8241},
                                                                  {"Camera #2", 8242},
                                                                  {"-", 0},
                                                                  {"Reset Camera", 8239}}));

  // No node: no cameras in the menu; the list stays.
  pane->RebuildCameraMenu(nullptr);
  // Unlike the menu at the start, a rebuilt one has the separator and the reset entry even with no
  // cameras to list.
  EXPECT_EQ(Items(pane), (std::vector<std::pair<std::string, int>>{
                             {"Editor Camera", 8240}, {"-", 0}, {"Reset Camera", 8239}}));
  EXPECT_EQ(pane->GetCameras().size(), 2u);
  SaveScreenshot(mFrame, "AslCanvasGui_CanvasPane.png");
}

TEST_F(AslCanvasGui, TwoHundredCamerasListOnlyTheHundredTheMenuIdsReach) {
  CASL_CanvasWindow* pane = MakePane();
  if (pane == nullptr) return;
  boost::intrusive_ptr<orvane::scene::CEmptySceneNode> library(new orvane::scene::CEmptySceneNode());
  std::vector<orvane::scene::CCameraSceneNode*> cameras;
  // All the cameras share one type, so the menu keeps them in tree order and entry i of this
  // vector is the camera named "c" plus i.
  for (int i = 0; i < 200; ++i)
    cameras.push_back(Add(library.get(), new orvane::scene::CCameraSceneNode(), ("c" + std::to_string(i)).c_str()));
  pane->RebuildCameraMenu(library.get());
  const auto items = Items(pane);
  // The editor camera, a hundred library cameras, then the separator and the reset entry: 103 in
  // all.
  ASSERT_EQ(items.size(), 1u + 100u + 2u);
  std::vector<int> ids;
  for (const auto& [label, id] : items)
    if (id != 0) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "a menu id is used twice";
  EXPECT_EQ(ids.front(), 8239);
  // The hundredth camera has id 8240 + 100; the reset entry, at 8239, lies just below the range.
  EXPECT_EQ(ids.back(), 8340);
  // Item 0 is the editor camera, so item 100 is the hundredth library camera, counted from c0.
  EXPECT_EQ(items[100].first, "c99");
  // Every listed id is answered: the last one chooses the hundredth camera.
  Choose(pane, 8340);
  EXPECT_EQ(pane->GetCanvas()->GetActiveCamera(), cameras[99]);
}

TEST_F(AslCanvasGui, ChoosingACameraRendersThroughItAndOnlyTheEditorCameraFollowsTheMouse) {
  CASL_CanvasWindow* pane = MakePane();
  if (pane == nullptr) return;
  CASL_Canvas* canvas = pane->GetCanvas();
  CEditorCamera* editor = canvas->GetCamera();
  ASSERT_NE(editor, nullptr);
  boost::intrusive_ptr<orvane::scene::CEmptySceneNode> library(new orvane::scene::CEmptySceneNode());
  auto* first = Add(library.get(), new orvane::scene::CCameraSceneNode(), "first");
  auto* second = Add(library.get(), new orvane::scene::CCameraSceneNode(), "second");
  pane->RebuildCameraMenu(library.get());
  EXPECT_EQ(canvas->GetActiveCamera(), editor);

  Choose(pane, 8242);
  EXPECT_EQ(canvas->GetActiveCamera(), second);
  // The scene manager's active camera is read only after a frame has been drawn with the new
  // choice.
  canvas->Render();
  EXPECT_EQ(canvas->GetSceneManager()->getActiveCamera().get(), second);
  // The mouse reaches no camera while a library camera is active.
  mSettings.SetEditMode(1);
  Mouse(canvas, wxEVT_LEFT_DOWN, 30, 30);
  // Edit mode 1 is the one in which the editor camera does take the press further down, so here it
  // is the active library camera that keeps the press away.
  EXPECT_FALSE(editor->IsMouseButtonDown(0));
  Mouse(canvas, wxEVT_LEFT_UP, 30, 30);

  // Ids past the list change nothing.
  for (const int id : {8243, 8300, 8340}) {
    SCOPED_TRACE(id);
    Choose(pane, id);
    // With two cameras in the list, 8243 is the first id without one and 8340 the last id the menu
    // can use. The choice stays where it was and does not fall back to the editor camera.
    EXPECT_EQ(canvas->GetActiveCamera(), second);
  }
  Choose(pane, 8241);
  EXPECT_EQ(canvas->GetActiveCamera(), first);
  Choose(pane, 8240);
  EXPECT_EQ(canvas->GetActiveCamera(), editor);
  Mouse(canvas, wxEVT_LEFT_DOWN, 30, 30);
  EXPECT_TRUE(editor->IsMouseButtonDown(0));
  // The release must reach the editor camera: the next check expects its button to be up, and a
  // button left down from here would fail it.
  Mouse(canvas, wxEVT_LEFT_UP, 30, 30);
  // In another edit mode the editor camera does not follow either.
  mSettings.SetEditMode(2);
  Mouse(canvas, wxEVT_LEFT_DOWN, 30, 30);
  EXPECT_FALSE(editor->IsMouseButtonDown(0));
  mSettings.SetEditMode(1);
  Mouse(canvas, wxEVT_LEFT_UP, 30, 30);

  // A new library: the editor camera again, at its reset place.
  Choose(pane, 8241);
  // Moved away while a library camera is active, so the position found below can only come from
  // the rebuild, which resets even for the same library.
  editor->setPosition(vector3df(1.0f, 2.0f, 3.0f));
  pane->RebuildCameraMenu(library.get());
  EXPECT_EQ(canvas->GetActiveCamera(), editor);
  EXPECT_EQ(editor->getPosition(), vector3df(100.0f, -100.0f, 100.0f));
  EXPECT_EQ(editor->getTarget(), vector3df(0.0f, 0.0f, 0.0f));
}

TEST_F(AslCanvasGui, ResetCameraAndTheGridSwitch) {
  CASL_CanvasWindow* pane = MakePane();
  if (pane == nullptr) return;
  CEditorCamera* editor = pane->GetCanvas()->GetCamera();
  ASSERT_NE(editor, nullptr);
  editor->setPosition(vector3df(5.0f, 6.0f, 7.0f));
  editor->setTarget(vector3df(1.0f, 1.0f, 1.0f));
  Choose(pane, 8239);
  EXPECT_EQ(editor->getPosition(), vector3df(100.0f, -100.0f, 100.0f));
  EXPECT_EQ(editor->getTarget(), vector3df(0.0f, 0.0f, 0.0f));
  // The next frame, with no frame step between, draws from there.
  pane->Render();
  // The position set on the node is right at once, but the absolute one is checked only after the
  // frame, since that is the one the drawing uses.
  EXPECT_EQ(editor->getAbsolutePosition(), vector3df(100.0f, -100.0f, 100.0f));

  CGridSceneNode* grid = pane->GetGrid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->getParent(), pane->GetCanvas()->GetSceneManager()->getRootSceneNode());
  EXPECT_TRUE(pane->GetToolBar()->GetToolState(CASL_CanvasWindow::ID_SHOW_GRID));
  EXPECT_TRUE(grid->isVisible());
  // The grid starts out shown, so it is switched off first; each pass then makes a real change.
  for (const bool ticked : {false, true}) {
    SCOPED_TRACE(ticked);
    // ToggleTool changes the button's look without sending an event, so the tool event that a
    // click would cause is sent by hand.
    pane->GetToolBar()->ToggleTool(CASL_CanvasWindow::ID_SHOW_GRID, ticked);
    wxCommandEvent tool(wxEVT_TOOL, CASL_CanvasWindow::ID_SHOW_GRID);
    tool.SetInt(ticked ? 1 : 0);
    Send(pane->GetToolBar(), tool);
    EXPECT_EQ(grid->isVisible(), ticked);
    EXPECT_EQ(pane->IsGridShown(), ticked);
  }
}

TEST_F(AslCanvasGui, KeysByControlScheme) {
  CRecordingAslCanvas* canvas = MakeCanvas();
  if (canvas == nullptr) return;
  lanthorn::test::library_canvas_keys::CheckKeysByControlScheme(
      canvas, mSettings.GetCameraProperties(2), canvas->keys, mParentKeys, [&](int code) {
        // The key goes straight to the canvas's handler, so the check does not depend on which
        // window has the focus.
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        Send(canvas, key);
      });
}

TEST_F(AslCanvasGui, TheZKeyFramesThisCanvasOnly) {
  CRecordingAslCanvas* canvas = MakeCanvas();
  if (canvas == nullptr) return;
  CEditorCamera* editor = canvas->GetCamera();
  editor->setPosition(vector3df(100.0f, 0.0f, 0.0f));
  editor->setTarget(vector3df(3.0f, 3.0f, 3.0f));
  // A frame puts the camera where it was set.
  canvas->Render();
  // Forgets whatever came before, so the last check speaks for the Z key alone.
  mParentKeys.clear();
  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.m_keyCode = 'Z';
  Send(canvas, key);
  // No library is open: the camera looks at the origin from the nearest
  // distance along its old line.
  EXPECT_EQ(editor->getTarget(), vector3df(0.0f, 0.0f, 0.0f));
  // The distance to the origin drops from 100 to 5; the tolerance allows for float rounding.
  EXPECT_NEAR(editor->getPosition().getLength(), 5.0f, 1e-3f);
  EXPECT_TRUE(mParentKeys.empty());
}

TEST_F(AslCanvasGui, LeavingDuringADragWrapsThePointerAndTheCameraDoesNotJump) {
  CRecordingAslCanvas* canvas = MakeCanvas();
  if (canvas == nullptr) return;
  mSettings.GetCameraProperties(2)->SetScheme(5);
  mSettings.SetEditMode(1);
  CEditorCamera* camera = canvas->GetCamera();
  Mouse(canvas, wxEVT_LEFT_DOWN, 30, 40);
  ASSERT_TRUE(camera->IsMouseButtonDown(0));
  // Measured, not assumed: the frame's 400 by 300 includes its borders and title, so the client
  // area is smaller.
  const wxSize size = canvas->GetClientSize();
  // A coordinate at or past the far edge has the size taken off, and one at or below 0 has it
  // added. With a width of 380, 387 becomes 7, 380 becomes 0, -6 becomes 374 and 0 becomes 380.
  // The other coordinate stays as it is.
  const struct {
    wxPoint out;
    wxPoint in;
  } cases[] = {{{size.x + 7, 40}, {7, 40}},   {{size.x, 40}, {0, 40}},      {{-6, 40}, {size.x - 6, 40}},
               {{0, 40}, {size.x, 40}},       {{30, size.y + 9}, {30, 9}}, {{30, -3}, {30, size.y - 3}},
               {{30, 0}, {30, size.y}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.out.x << ", " << c.out.y);
    const vector3df position = camera->getPosition();
    const vector3df target = camera->getTarget();
    Mouse(canvas, wxEVT_LEAVE_WINDOW, c.out.x, c.out.y);
    // The pointer position is read in screen coordinates, so the expected point is converted from
    // the canvas's own.
    const wxPoint expected = canvas->ClientToScreen(c.in);
    // The warp may take effect only after a while. Pumping also delivers mouse events it causes,
    // so the camera checks that follow would notice a jump.
    EXPECT_TRUE(PumpUntil([&] { return wxGetMousePosition() == expected; }))
        << wxGetMousePosition().x << ", " << wxGetMousePosition().y;
    // The warp moved the pointer, not the camera.
    EXPECT_EQ(camera->getPosition(), position);
    EXPECT_EQ(camera->getTarget(), target);
    // One press serves all the cases, so the drag has to outlast each wrap for the next case to
    // mean anything.
    EXPECT_TRUE(camera->IsMouseButtonDown(0));
  }
  Mouse(canvas, wxEVT_LEFT_UP, 30, 40);
}

}  // namespace aslcanvas_gui_test
