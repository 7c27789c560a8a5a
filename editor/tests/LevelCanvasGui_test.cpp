// The level canvas of the active level window: clicks, drags and keys as the
// canvas receives them, its pick and context menus (kept by a recording
// presenter), the link commands and the overlay's texts (kept by the
// recording font).
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include "Camera/LevelCamera.h"
#include "LevelWindow/Controls/ControlCanvas.h"
#include "LevelWindow/Controls/ControlTransformation.h"
#include "LevelWindow/LevelCanvas.h"
#include "MainWindow/CameraProperties.h"
#include "Utils/Utils.h"
#include "levelViewFixture.h"
#include "testLevelWindow.h"
#include "wxGuiTest.h"
#include "tbx/core/event.h"
#include "tbx/debugger/common.h"
// The framework's log, its debugger and stand-in desktop programs, as the tbx
// tests use them.
#include "../../tbx/tests/debuggerClient.h"
#include "../../tbx/tests/fakeDebuggerTools.h"
#include "../../tbx/tests/recordingLogOutput.h"

using orvane::core::vector2df;
using orvane::core::vector3df;

namespace lanthorn::test {
namespace {

// One item of a menu the canvas showed; a submenu keeps its items.
struct SShownItem {
  int id;
  std::string text;
  wxItemKind kind;
  bool checked;
  bool enabled;
  std::vector<SShownItem> submenu;
};

std::vector<SShownItem> ItemsOf(const wxMenu& menu) {
  std::vector<SShownItem> items;
  for (const wxMenuItem* item : menu.GetMenuItems()) {
    SShownItem shown{item->GetId(), item->GetItemLabel().ToStdString(), item->GetKind(),
                     item->IsCheckable() && item->IsChecked(), item->IsEnabled(), {}};
    if (item->IsSubMenu()) shown.submenu = ItemsOf(*item->GetSubMenu());
    items.push_back(shown);
  }
  return items;
}

// The ids and texts of a menu, separators as "-".
std::vector<std::string> Texts(const std::vector<SShownItem>& items) {
  std::vector<std::string> texts;
  for (const SShownItem& item : items)
    texts.push_back(item.kind == wxITEM_SEPARATOR ? "-" : std::to_string(item.id) + " " + item.text);
  return texts;
}

// A level camera that keeps the events it is given and, unless it forwards
// them to the level camera's own handling, never moves.
class CRecordingCamera : public CLevelCamera {
 public:
  bool OnEvent(const tbx::CoreEvent& event) override {
    types.push_back(event.mType);
    if (event.mType == tbx::IET_KEY_PRESSED || event.mType == tbx::IET_KEY_RELEASED)
      keys.push_back(static_cast<const tbx::KeyboardEvent&>(event).mKeyCode);
    else
      buttons.push_back(static_cast<const tbx::MouseEvent&>(event).mButton);
    return forward ? CLevelCamera::OnEvent(event) : true;
  }
  bool forward = false;
  std::vector<int> buttons;
  std::vector<int> types;
  std::vector<int> keys;
};

// Gives the canvas a camera without its Init (which would make its own).
struct CCanvasCameraAccess : CLevelCanvas {
  static void Set(CLevelCanvas* canvas, CEditorCamera* camera) { canvas->*(&CCanvasCameraAccess::m_camera) = camera; }
};

// Gives the driver a last frame with the counters: primitives, the draw calls
// of the kinds 1, 2, 4 and 8, bindings.
struct CFrameStatisticsAccess : orvane::video::IVideoDriver {
  static void SetLastFrame(orvane::video::IVideoDriver& driver, const orvane::u32 (&counters)[6]) {
    driver.beginScene(0);
    orvane::video::SFrameStatistics& statistics = (driver.*(&CFrameStatisticsAccess::getFrameStatistics))();
    for (int i = 0; i < 6; ++i) statistics.Counters[i] = counters[i];
    driver.endScene();
  }
};

class LevelCanvasGui : public CLevelViewFixture {
 protected:
  struct SShownMenu {
    int x;
    int y;
    std::vector<SShownItem> items;
  };

  void SetUp() override {
    CLevelViewFixture::SetUp();
    if (IsSkipped()) return;
    mCanvas = mWindow->GetCanvas();
    // The colour material of the level manager's link drawing.
    const orvane::video::CMaterialPtr links = orvane::test::makeTestMaterial(
        mDraw.get(),
        orvane::video::getBuiltinMaterialRendererName(orvane::video::EBMR_UNLIT_NON_TEXTURED_BLEND_MATERIAL_COLOR),
        orvane::test::ETestMaterialKind::BLENDED);
    mDraw->getMaterialRendererManager()->setBuiltinMaterialRenderer(
        orvane::video::EBMR_UNLIT_NON_TEXTURED_BLEND_MATERIAL_COLOR, links->getMaterialRenderer());
    // Scheme 0 (not a flying one), right clicks that do not select.
    mSettings.GetCameraProperties(0)->SetScheme(0);
    mSettings.SetRightClickSelect(false);
    CLevelCanvas::SetMenuPresenter([this](CLevelCanvas&, wxMenu& menu, int x, int y) {
      mMenus.push_back({x, y, ItemsOf(menu)});
    });
    // The canvas looks along +Y from y = -100 at its client size.
    mCamera = new CRecordingCamera();
    mCamera->setUpVector(vector3df(0.0f, 0.0f, 1.0f));
    mCamera->setPosition(vector3df(0.0f, -100.0f, 0.0f));
    mCamera->setTarget(vector3df(0.0f, 0.0f, 0.0f));
    m_scene->getRootSceneNode()->addChild(mCamera.get());
    m_scene->setActiveCamera(mCamera.get());
    FitCamera();
    CCanvasCameraAccess::Set(mCanvas, mCamera.get());
  }
  // The camera's aspect and the projections follow the canvas's size.
  void FitCamera() {
    const wxSize client = mCanvas->GetClientSize();
    mWidth = client.x > 0 ? client.x : 1;
    mHeight = client.y > 0 ? client.y : 1;
    mCamera->setAspectRatio(static_cast<float>(mWidth) / static_cast<float>(mHeight));
    mCamera->refreshAbsoluteTransformation();
    mCamera->updateViewAndFrustum();
  }
  // Shows the level window's frame at 640 x 480 and waits until the canvas
  // is on screen; the camera then fits the canvas's real size. Answers the
  // frame, or null when the window has none.
  wxTopLevelWindow* ShowOnScreen() {
    wxTopLevelWindow* frame = wxDynamicCast(wxGetTopLevelParent(mWindow), wxTopLevelWindow);
    if (frame == nullptr) return nullptr;
    frame->SetSize(640, 480);
    frame->Show();
    const wxLongLong shown = wxGetLocalTimeMillis() + 10000;
    while (!mCanvas->IsShownOnScreen() && wxGetLocalTimeMillis() < shown) {
      wxTheApp->Yield(true);
      wxMilliSleep(5);
    }
    FitCamera();
    return frame;
  }
  void TearDown() override {
    CLevelCanvas::SetMenuPresenter(nullptr);
    if (mCanvas) CCanvasCameraAccess::Set(mCanvas, nullptr);
  }

  // Where the object's position shows on the canvas.
  wxPoint ScreenOf(const CLevelObject* object) {
    mDraw->onResize(orvane::core::dimension2d<orvane::s32>(mWidth, mHeight));
    vector2df screen;
    EXPECT_TRUE(ProjectToScreen(object->GetPosition(), screen, mCamera.get()));
    return wxPoint(static_cast<int>(screen.X), static_cast<int>(screen.Y));
  }

  void Mouse(wxEventType type, wxPoint at) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetEventObject(mCanvas);
    mCanvas->OnMouseEvent(event);
  }
  void Click(wxPoint at, bool right = false) {
    Mouse(right ? wxEVT_RIGHT_DOWN : wxEVT_LEFT_DOWN, at);
    Mouse(right ? wxEVT_RIGHT_UP : wxEVT_LEFT_UP, at);
  }
  void Key(bool down, int code) {
    wxKeyEvent event(down ? wxEVT_KEY_DOWN : wxEVT_KEY_UP);
    event.m_keyCode = code;
    event.SetEventObject(mCanvas);
    if (down)
      mCanvas->OnKeyDown(event);
    else
      mCanvas->OnKeyUp(event);
  }
  // The candidate markers of the frame before a click in pick-list mode.
  void Markers(bool box, wxPoint press, wxPoint cursor) {
    mDraw->onResize(orvane::core::dimension2d<orvane::s32>(mWidth, mHeight));
    mLevel.DrawObjectMarkers(box, press.x, press.y, cursor.x, cursor.y);
  }

  // A placed template whose link properties hold the values.
  CGameObjectTemplate* LinkTemplate(const char* name, std::initializer_list<const char*> links) {
    CGameObjectTemplate* tmpl = AddPlacedTemplate(name, "");
    int n = 0;
    for (const char* value : links)
      tmpl->AddProperty(Make(("Link" + std::to_string(n++)).c_str(), "object", value, "LINK_SELECTION"));
    return tmpl;
  }
  wxString ValueOf(CLevelObject* object, const char* property) {
    wxString text;
    object->GetTemplate()->FindProperty(property, "")->GetValueString(text);
    return text;
  }

  CLevelCanvas* mCanvas = nullptr;
  boost::intrusive_ptr<CRecordingCamera> mCamera;
  int mWidth = 1;
  int mHeight = 1;
  std::vector<SShownMenu> mMenus;
};

TEST_F(LevelCanvasGui, AClickSelectsAndWithCtrlToggles) {
  CLevelObject* a = AddBox(vector3df(0.0f, 0.0f, 0.0f));
  CLevelObject* b = AddBox(vector3df(30.0f, 0.0f, 0.0f));
  Click(ScreenOf(a));
  EXPECT_EQ(SelectedIds(), Ids({a}));
  Key(true, WXK_CONTROL);
  Click(ScreenOf(b));
  EXPECT_EQ(SelectedIds(), Ids({a, b}));
  Click(ScreenOf(a));
  EXPECT_EQ(SelectedIds(), Ids({b}));
  Key(false, WXK_CONTROL);
  Click(ScreenOf(a));
  EXPECT_EQ(SelectedIds(), Ids({a}));
  EXPECT_TRUE(mMenus.empty());
}

TEST_F(LevelCanvasGui, AfterAOnePixelDragOnlyTheCameraMoves) {
  CLevelObject* a = AddBox(vector3df(0.0f, 0.0f, 0.0f));
  const wxPoint at = ScreenOf(a);
  mCamera->types.clear();
  Mouse(wxEVT_LEFT_DOWN, at);
  Mouse(wxEVT_MOTION, at + wxPoint(1, 0));
  Mouse(wxEVT_LEFT_UP, at + wxPoint(1, 0));
  EXPECT_TRUE(SelectedIds().empty());
  EXPECT_EQ(mCamera->types, (std::vector<int>{tbx::IET_MOUSE_BTN_DOWN, tbx::IET_MOUSE_MOVED, tbx::IET_MOUSE_BTN_UP}));
  // The same after a right drag: no context menu.
  mSelection.Select(a);
  Mouse(wxEVT_RIGHT_DOWN, at);
  Mouse(wxEVT_MOTION, at + wxPoint(0, 1));
  Mouse(wxEVT_RIGHT_UP, at + wxPoint(0, 1));
  EXPECT_TRUE(mMenus.empty());
}

// Shift held: the candidates under the cursor (or in the dragged box) of the
// last frame's markers.
struct SShiftCase {
  const char* name;
  std::vector<vector3df> objects;
  bool drag;
  size_t menuItems;   // 0: no pick menu
  size_t toggled;     // objects selected afterwards
};

class LevelCanvasShiftGui : public LevelCanvasGui, public ::testing::WithParamInterface<SShiftCase> {};

TEST_P(LevelCanvasShiftGui, PicksFromTheMarkers) {
  const SShiftCase& test = GetParam();
  std::vector<CLevelObject*> objects;
  for (const vector3df& position : test.objects) objects.push_back(AddBox(position, 2.0f));
  const wxPoint first = ScreenOf(objects.front());
  const wxPoint last = ScreenOf(objects.back());
  const wxPoint press = test.drag ? first - wxPoint(10, 10) : first;
  const wxPoint release = test.drag ? last + wxPoint(10, 10) : first;
  Key(true, WXK_SHIFT);
  Mouse(wxEVT_LEFT_DOWN, press);
  Markers(test.drag, press, release);
  if (test.drag) Mouse(wxEVT_MOTION, release);
  Mouse(wxEVT_LEFT_UP, release);
  ASSERT_EQ(mMenus.size(), test.menuItems ? 1u : 0u);
  if (test.menuItems) {
    EXPECT_EQ(mMenus[0].items.size(), test.menuItems);
    EXPECT_EQ(mMenus[0].x, release.x);
    // Showing the menu ends the Shift part of pick-list mode.
    EXPECT_FALSE(mCanvas->IsShiftDown());
  }
  EXPECT_EQ(SelectedIds().size(), test.toggled);
  Key(false, WXK_SHIFT);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelCanvasShiftGui,
    ::testing::Values(
        SShiftCase{"TwoCandidatesOpenThePickMenu", {{0, 0, 0}, {0, 50, 0}}, false, 2, 0},
        SShiftCase{"OneCandidateIsToggled", {{0, 0, 0}}, false, 0, 1},
        SShiftCase{"ABoxDragTogglesEveryCandidate", {{-20, 0, 0}, {0, 0, 0}, {20, 0, 0}}, true, 0, 3}),
    [](const ::testing::TestParamInfo<SShiftCase>& info) { return std::string(info.param.name); });

TEST_F(LevelCanvasGui, WithAHeldAChosenCandidateReplacesTheSelection) {
  CLevelObject* a = AddBox(vector3df(0.0f, 0.0f, 0.0f), 2.0f);
  CLevelObject* b = AddBox(vector3df(30.0f, 0.0f, 0.0f), 2.0f);
  mSelection.Select(b);
  Key(true, 'A');
  EXPECT_TRUE(mCanvas->IsAHeld());
  Mouse(wxEVT_LEFT_DOWN, ScreenOf(a));
  Markers(false, ScreenOf(a), ScreenOf(a));
  Mouse(wxEVT_LEFT_UP, ScreenOf(a));
  EXPECT_EQ(SelectedIds(), Ids({a}));
  Key(false, 'A');
  EXPECT_FALSE(mCanvas->IsAHeld());
}

TEST_F(LevelCanvasGui, PickItemsKeepTheirIdsAcrossSkippedCandidates) {
  CLevelObject* objects[] = {AddBox(vector3df(0, 0, 0), 2.0f), AddBox(vector3df(0, 30, 0), 2.0f),
                             AddBox(vector3df(0, 60, 0), 2.0f)};
  const wxPoint at = ScreenOf(objects[0]);
  Key(true, WXK_SHIFT);
  Mouse(wxEVT_LEFT_DOWN, at);
  Markers(false, at, at);
  ASSERT_EQ(mLevel.GetPickCandidates().size(), 3u);
  // Frozen after the frame that listed it: it is skipped, its id stays unused.
  objects[1]->SetFrozen(true);
  Mouse(wxEVT_LEFT_UP, at);
  ASSERT_EQ(mMenus.size(), 1u);
  std::vector<int> ids;
  for (const SShownItem& item : mMenus[0].items) ids.push_back(item.id);
  EXPECT_EQ(ids, (std::vector<int>{8125, 8127}));
  EXPECT_EQ(mMenus[0].items[1].kind, wxITEM_CHECK);
  wxCommandEvent choose(wxEVT_MENU, 8127);
  mCanvas->OnMenuSelectObject(choose);
  EXPECT_EQ(SelectedIds(), Ids({objects[2]}));
  Key(false, WXK_SHIFT);
}

// The right-click menu of the one selected object, by what its template has.
TEST_F(LevelCanvasGui, ARightClickOnOneSelectedObjectOpensItsContextMenu) {
  CGameObjectTemplate* links = LinkTemplate("Linked", {"-1", "17", "23"});
  CGameObjectTemplate* freeOnly = LinkTemplate("Free", {"-1", "-1"});
  CGameObjectTemplate* allSet = LinkTemplate("AllSet", {"5"});
  CGameObjectTemplate* spawner = AddPlacedTemplate("Spawner", "");
  spawner->AddProperty(Make("OnSpawn", "script", "", ""));
  AddComponent(spawner, "SpawnManager", false);
  CGameObjectTemplate* plain = AddPlacedTemplate("Plain", "");
  // Twelve set links, then a free one: eleven are listed, the free one
  // after them still offers "Add link...".
  CGameObjectTemplate* twelve = LinkTemplate(
      "Twelve", {"100", "101", "102", "103", "104", "105", "106", "107", "108", "109", "110", "111", "-1"});
  struct Case {
    CGameObjectTemplate* tmpl;
    std::vector<std::string> menu;
    std::vector<std::string> removeLink;
  } cases[] = {
      {links, {"8102 Add link...", "0 &Remove Link", "8124 Remove All Links"}, {"8113 \"Link1\" - 17", "8114 \"Link2\" - 23"}},
      {freeOnly, {"8102 Add link..."}, {}},
      {allSet, {"0 &Remove Link", "8124 Remove All Links"}, {"8113 \"Link0\" - 5"}},
      {spawner, {"8226 Edit script...", "-", "8228 Open Spawn Manager"}, {}},
      {plain, {}, {}},
      {twelve,
       {"8102 Add link...", "0 &Remove Link", "8124 Remove All Links"},
       {"8113 \"Link0\" - 100", "8114 \"Link1\" - 101", "8115 \"Link2\" - 102", "8116 \"Link3\" - 103",
        "8117 \"Link4\" - 104", "8118 \"Link5\" - 105", "8119 \"Link6\" - 106", "8120 \"Link7\" - 107",
        "8121 \"Link8\" - 108", "8122 \"Link9\" - 109", "8123 \"Link10\" - 110"}},
  };
  for (const Case& test : cases) {
    CLevelObject* object = AddBox(vector3df(0.0f, 0.0f, 0.0f), 10.0f, nullptr, test.tmpl);
    mSelection.ClearSelection();
    mSelection.Select(object);
    mMenus.clear();
    Click(ScreenOf(object), true);
    ASSERT_EQ(mMenus.size(), 1u) << test.tmpl->GetName();
    std::vector<std::string> texts = Texts(mMenus[0].items);
    // A submenu has no fixed id: show it as 0.
    for (size_t i = 0; i < texts.size(); ++i)
      if (!mMenus[0].items[i].submenu.empty()) texts[i] = "0 " + mMenus[0].items[i].text;
    EXPECT_EQ(texts, test.menu) << test.tmpl->GetName();
    std::vector<std::string> removeLink;
    for (const SShownItem& item : mMenus[0].items)
      if (!item.submenu.empty()) removeLink = Texts(item.submenu);
    EXPECT_EQ(removeLink, test.removeLink) << test.tmpl->GetName();
    EXPECT_EQ(mLevel.GetLinkObject(), object);
    mLevel.DeleteObject(object);
  }
}

// A right click on a: whether the context menu opens, by the selection
// before it and "RightClickSelect" (which selects under the cursor first).
TEST_F(LevelCanvasGui, TheContextMenuNeedsExactlyOneSelectedObject) {
  CLevelObject* a = AddBox(vector3df(0.0f, 0.0f, 0.0f));
  CLevelObject* b = AddBox(vector3df(30.0f, 0.0f, 0.0f));
  const struct {
    const char* name;
    std::vector<CLevelObject*> selected;
    bool rightClickSelect;
    bool menu;
    std::vector<int> selectedAfter;
  } cases[] = {
      {"NoSelection", {}, false, false, {}},
      {"TwoSelected", {a, b}, false, false, Ids({a, b})},
      {"OneSelected", {b}, false, true, Ids({b})},
      {"TwoSelectedWithRightClickSelect", {a, b}, true, true, Ids({a})},
  };
  for (const auto& test : cases) {
    mSelection.ClearSelection();
    for (CLevelObject* object : test.selected) mSelection.Select(object);
    mSettings.SetRightClickSelect(test.rightClickSelect);
    mLevel.SetLinkObject(nullptr);
    mMenus.clear();
    Click(ScreenOf(a), true);
    EXPECT_EQ(mMenus.size(), test.menu ? 1u : 0u) << test.name;
    EXPECT_EQ(SelectedIds(), test.selectedAfter) << test.name;
    // The menu is the one selected object's.
    if (test.menu) {
      EXPECT_EQ(mLevel.GetLinkObject(), mSelection.GetFirstSelected()) << test.name;
    }
  }
}

TEST_F(LevelCanvasGui, RemovingALinkClearsOnlyThatLinkAndTellsTheOtherInspectors) {
  CLevelObject* object = AddBox(vector3df(0.0f, 0.0f, 0.0f), 10.0f, nullptr, LinkTemplate("Linked", {"-1", "17", "23"}));
  mSelection.Select(object);
  Click(ScreenOf(object), true);
  CRecordingInspector inspector;
  wxCommandEvent second(wxEVT_MENU, 8114);
  mCanvas->OnMenuRemoveLink(second);
  EXPECT_EQ(ValueOf(object, "Link1"), "17");
  EXPECT_EQ(ValueOf(object, "Link2"), "-1");
  ASSERT_EQ(inspector.changes.size(), 1u);
  EXPECT_EQ(inspector.changes[0].sender, mCanvas);

  wxCommandEvent all(wxEVT_MENU, 8124);
  mCanvas->OnMenuRemoveAllLinks(all);
  for (const char* name : {"Link0", "Link1", "Link2"}) EXPECT_EQ(ValueOf(object, name), "-1") << name;
}

TEST_F(LevelCanvasGui, CtrlTwoListsTheSetLinksAndShowsNothingWithoutThem) {
  CLevelObject* object = AddBox(vector3df(0.0f, 0.0f, 0.0f), 10.0f, nullptr, LinkTemplate("Linked", {"-1", "-1"}));
  mSelection.Select(object);
  Key(true, WXK_CONTROL);
  Key(true, '2');
  EXPECT_TRUE(mMenus.empty());
  mLevel.DeleteObject(object);

  object = AddBox(vector3df(0.0f, 0.0f, 0.0f), 10.0f, nullptr, LinkTemplate("Set", {"-1", "17"}));
  mSelection.Select(object);
  Key(true, '2');
  Key(false, WXK_CONTROL);
  ASSERT_EQ(mMenus.size(), 1u);
  const std::vector<SShownItem>& items = mMenus[0].items;
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].text, "Remove links for " + object->GetName().ToStdString());
  EXPECT_FALSE(items[0].enabled);
  EXPECT_EQ(Texts(items), (std::vector<std::string>{Texts(items)[0], "-", "8113 \"Link1\" - 17", "-",
                                                     "8124 Remove All Links"}));
}

TEST_F(LevelCanvasGui, CtrlOneFillsTheFreeLinksInTurnAndTogglesLinkMode) {
  CLevelObject* source = AddBox(vector3df(0.0f, 0.0f, 0.0f), 10.0f, nullptr, LinkTemplate("Linked", {"-1", "-1"}));
  CLevelObject* target = AddBox(vector3df(30.0f, 0.0f, 0.0f), 10.0f);
  mSelection.Select(source);
  Key(true, WXK_CONTROL);
  Key(true, '1');
  Key(false, WXK_CONTROL);
  ASSERT_TRUE(mLevel.IsLinkMode());
  EXPECT_EQ(mMain.GetStatusField(0), "ADD LINK MODE");
  // A click in link mode fills the first free link and keeps the selection.
  Click(ScreenOf(target));
  EXPECT_EQ(ValueOf(source, "Link0"), wxString::Format("%d", target->GetId()));
  EXPECT_EQ(SelectedIds(), Ids({source}));
  EXPECT_TRUE(mLevel.IsLinkMode());
  Key(true, WXK_CONTROL);
  Key(true, '1');
  Key(false, WXK_CONTROL);
  EXPECT_FALSE(mLevel.IsLinkMode());
}

TEST_F(LevelCanvasGui, TheOverlayWritesItsLinesWithAShadow) {
  CRecordingFont font;
  m_device.SetGUIEnvironment(font.Environment());
  // Known values: a 320 x 200 canvas, the camera's aspect 1.6, the tripod
  // at (1.5, -2, 3) and the driver's last frame.
  mCanvas->SetSize(320, 200);
  mCamera->setAspectRatio(1.6f);
  // The level window makes the tripod with the engine device; here by hand.
  if (mCanvas->GetControlCanvas() == nullptr) mCanvas->CreateControlCanvas();
  ASSERT_NE(mCanvas->GetControlCanvas(), nullptr);
  mCanvas->GetControlCanvas()->SetPosition(vector3df(1.5f, -2.0f, 3.0f));
  // 1234 primitives; draw calls 1, 2, 30 and 40 of the kinds 1, 2, 4 and 8;
  // 56 bindings.
  CFrameStatisticsAccess::SetLastFrame(*mDraw, {1234, 1, 2, 30, 40, 56});
  CLevelObject* a = AddBox(vector3df(0.0f, 0.0f, 0.0f), 1.0f);
  CLevelObject* b = AddBox(vector3df(3.0f, 4.0f, 0.0f), 1.0f);
  mSelection.Select(a);
  mSelection.Select(b);
  mCanvas->DrawOverlay();

  std::vector<std::wstring> texts;
  for (size_t i = 0; i + 1 < font.Draws.size(); i += 2) {
    const CRecordingFont::SDraw& shadow = font.Draws[i];
    const CRecordingFont::SDraw& text = font.Draws[i + 1];
    EXPECT_EQ(shadow.text, text.text);
    EXPECT_EQ(shadow.color, orvane::video::SColor(255, 0, 0, 0));
    EXPECT_EQ(text.color, orvane::video::SColor(255, 0, 255, 0));
    EXPECT_EQ(text.area.UpperLeftCorner.X, shadow.area.UpperLeftCorner.X - 1);
    EXPECT_EQ(text.area.UpperLeftCorner.Y, shadow.area.UpperLeftCorner.Y - 1);
    texts.push_back(text.text);
  }
  // The camera stands where the fixture put it: at (0, -100, 0), looking
  // at the origin.
  const std::wstring expected[] = {
      L"Control 1.500000 -2.000000 3.000000",
      L"Camera Position 0.000000 -100.000000 0.000000",
      L"Camera Target 0.000000 0.000000 0.000000",
      L"      5.00",
      L"Window size:  320 x  200\taspect ratio 1.6",
      L"Fps:",
      L"Sel. objects 2",
  };
  // The rate is the engine counter's own: the line is "Fps:", the rate's
  // digits, then the counts.
  ASSERT_EQ(texts.size(), std::size(expected));
  const std::wstring counts = L" Tri 1234 Draw calls 70 Draw calls 2D 3 Bindings 56";
  std::wstring& frame = texts[5];
  ASSERT_GT(frame.size(), 4 + counts.size());
  const std::wstring rate = frame.substr(4, frame.size() - 4 - counts.size());
  EXPECT_EQ(rate.find_first_not_of(L"0123456789"), std::wstring::npos);
  EXPECT_EQ(frame.substr(frame.size() - counts.size()), counts);
  frame.resize(4);
  EXPECT_EQ(texts, std::vector<std::wstring>(std::begin(expected), std::end(expected)));
  // Shadows at the lines' places.
  const int lines[][2] = {{10, 60}, {10, 80}, {10, 100}, {10, 10}, {10, 25}, {10, 40}};
  const size_t order[] = {0, 2, 4, 8, 10, 12};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(font.Draws[order[i]].area.UpperLeftCorner.X, lines[i][0]);
    EXPECT_EQ(font.Draws[order[i]].area.UpperLeftCorner.Y, lines[i][1]);
  }
  m_device.SetGUIEnvironment(nullptr);
}

// Each status line shows the values of its own frame: a line whose values
// changed since the overlay before shows the new ones, the others read as
// they did.
TEST_F(LevelCanvasGui, TheStatusLinesShowTheValuesOfTheirOwnFrame) {
  mCanvas->SetSize(320, 200);
  mCamera->setAspectRatio(1.6f);
  if (mCanvas->GetControlCanvas() == nullptr) mCanvas->CreateControlCanvas();
  ASSERT_NE(mCanvas->GetControlCanvas(), nullptr);
  mCanvas->GetControlCanvas()->SetPosition(vector3df(0.0f, 0.0f, 0.0f));
  CLevelObject* a = AddBox(vector3df(0.0f, 0.0f, 0.0f), 1.0f);
  // The lines in their order: control, camera position, camera target,
  // window size, the driver's counts, the selection.
  const auto overlay = [&] {
    CRecordingFont font;
    m_device.SetGUIEnvironment(font.Environment());
    mCanvas->DrawOverlay();
    m_device.SetGUIEnvironment(nullptr);
    std::vector<std::wstring> texts;
    for (size_t i = 1; i < font.Draws.size(); i += 2) texts.push_back(font.Draws[i].text);
    return texts;
  };
  const std::vector<std::wstring> before = overlay();
  ASSERT_EQ(before.size(), 6u);
  EXPECT_EQ(before[0], L"Control 0.000000 0.000000 0.000000");
  EXPECT_EQ(before[5], L"Sel. objects 0");

  struct SCase {
    const char* name;
    std::function<void()> change;
    size_t line;
    std::wstring text;
  };
  const SCase cases[] = {
      {"the tripod moved", [&] { mCanvas->GetControlCanvas()->SetPosition(vector3df(2.5f, 0.0f, -1.0f)); }, 0,
       L"Control 2.500000 0.000000 -1.000000"},
      // Equal to 0 as a number, yet printed apart.
      {"the tripod moved to -0", [&] { mCanvas->GetControlCanvas()->SetPosition(vector3df(2.5f, -0.0f, -1.0f)); }, 0,
       L"Control 2.500000 -0.000000 -1.000000"},
      {"the camera moved", [&] { mCamera->setPosition(vector3df(0.0f, -50.0f, 4.0f)); }, 1,
       L"Camera Position 0.000000 -50.000000 4.000000"},
      {"the camera turned", [&] { mCamera->setTarget(vector3df(1.0f, 0.0f, 0.0f)); }, 2,
       L"Camera Target 1.000000 0.000000 0.000000"},
      {"the canvas grew", [&] { mCanvas->SetSize(400, 200); }, 3, L"Window size:  400 x  200\taspect ratio 1.6"},
      {"an object selected", [&] { mSelection.Select(a); }, 5, L"Sel. objects 1"},
      {"the selection cleared", [&] { mSelection.ClearSelection(); }, 5, L"Sel. objects 0"},
  };
  std::vector<std::wstring> previous = before;
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    const std::vector<std::wstring> after = overlay();
    ASSERT_EQ(after.size(), previous.size());
    for (size_t line = 0; line < after.size(); ++line) {
      // The driver's line carries the rate, which may change of itself.
      if (line == 4) continue;
      EXPECT_EQ(after[line], line == c.line ? c.text : previous[line]) << line;
    }
    previous = after;
  }
}

// The overlay's labels go to the driver together: one 2D pass holds every
// label written with nothing else drawn between them, in their order. A
// distance line between two selected objects closes the pass of the labels
// before it, so it is still drawn over them, and its length label opens the
// last pass with the lines after it.
TEST_F(LevelCanvasGui, TheOverlayWritesConsecutiveLabelsInOneTwoDPass) {
  struct Case {
    const char* name;
    int selected;
    int passes;
    // The pass (counted from the overlay's first) and the 3D lines drawn
    // before each label, in the labels' order.
    std::vector<std::pair<int, int>> labels;
  } cases[] = {
      {"nothing selected", 0, 1, {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}},
      {"two objects selected", 2, 2, {{1, 0}, {1, 0}, {1, 0}, {2, 1}, {2, 1}, {2, 1}, {2, 1}}},
  };
  CLevelObject* a = AddBox(vector3df(0.0f, 0.0f, 0.0f), 1.0f);
  CLevelObject* b = AddBox(vector3df(3.0f, 4.0f, 0.0f), 1.0f);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    mSelection.ClearSelection();
    if (test.selected == 2) {
      mSelection.Select(a);
      mSelection.Select(b);
    }
    CRecordingFont font(mDraw.get());
    m_device.SetGUIEnvironment(font.Environment());
    const int passesBefore = mDraw->Passes;
    const int linesBefore = mDraw->Lines3D;
    mCanvas->DrawOverlay();
    m_device.SetGUIEnvironment(nullptr);
    EXPECT_EQ(mDraw->Passes - passesBefore, test.passes);
    EXPECT_EQ(mDraw->ClosedPasses, mDraw->Passes);
    ASSERT_EQ(font.Draws.size(), 2 * test.labels.size());
    for (size_t i = 0; i < font.Draws.size(); ++i) {
      const CRecordingFont::SDraw& draw = font.Draws[i];
      SCOPED_TRACE(i);
      EXPECT_TRUE(draw.in2D);
      EXPECT_EQ(draw.pass - passesBefore, test.labels[i / 2].first);
      EXPECT_EQ(draw.lines3D - linesBefore, test.labels[i / 2].second);
    }
  }
}

// DrawText writes the labels queued before its own in its one pass, in
// order, and leaves the queue empty.
TEST_F(LevelCanvasGui, DrawTextWritesTheQueuedLabelsFirstInItsPass) {
  CRecordingFont font(mDraw.get());
  m_device.SetGUIEnvironment(font.Environment());
  const int passesBefore = mDraw->Passes;
  mCanvas->QueueLabel("first", 1, 2);
  mCanvas->QueueLabel("second", 3, 4);
  EXPECT_TRUE(font.Draws.empty());
  mCanvas->DrawText("third", 5, 6);
  mCanvas->DrawLabels();
  m_device.SetGUIEnvironment(nullptr);
  // The empty queue still opens and closes its pass.
  EXPECT_EQ(mDraw->Passes - passesBefore, 2);
  EXPECT_EQ(mDraw->ClosedPasses, mDraw->Passes);
  const struct {
    const wchar_t* text;
    int x, y;
  } expected[] = {{L"first", 1, 2}, {L"second", 3, 4}, {L"third", 5, 6}};
  ASSERT_EQ(font.Draws.size(), 2 * std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const CRecordingFont::SDraw& shadow = font.Draws[2 * i];
    const CRecordingFont::SDraw& text = font.Draws[2 * i + 1];
    EXPECT_EQ(shadow.text, expected[i].text);
    EXPECT_EQ(text.text, expected[i].text);
    EXPECT_EQ(shadow.area.UpperLeftCorner, orvane::core::position2d<orvane::s32>(expected[i].x, expected[i].y));
    EXPECT_EQ(text.area.UpperLeftCorner,
              orvane::core::position2d<orvane::s32>(expected[i].x - 1, expected[i].y - 1));
    EXPECT_EQ(shadow.color, orvane::video::SColor(255, 0, 0, 0));
    EXPECT_EQ(text.color, orvane::video::SColor(255, 0, 255, 0));
    EXPECT_EQ(text.pass - passesBefore, 1);
  }
}

TEST_F(LevelCanvasGui, WithoutASelectionTheOverlayCountsNone) {
  CRecordingFont font;
  m_device.SetGUIEnvironment(font.Environment());
  mCanvas->DrawOverlay();
  ASSERT_FALSE(font.Draws.empty());
  EXPECT_EQ(font.Draws.back().text, L"Sel. objects 0");
  m_device.SetGUIEnvironment(nullptr);
}

TEST_F(LevelCanvasGui, GeometryAndTerrainEditingLeaveClicksAlone) {
  CLevelObject* a = AddBox(vector3df(0.0f, 0.0f, 0.0f));
  for (int mode : {2, 3}) {
    mSettings.SetEditMode(mode);
    mCamera->types.clear();
    Click(ScreenOf(a));
    Click(ScreenOf(a), true);
    EXPECT_TRUE(SelectedIds().empty()) << mode;
    EXPECT_TRUE(mCamera->types.empty()) << mode;
  }
  mSettings.SetEditMode(1);
}

TEST_F(LevelCanvasGui, TheGizmoFollowsTheSelectionAndThePositionAndRotationOfObjects) {
  CLevelObject* a = AddBox(vector3df(0.0f, 0.0f, 0.0f));
  ShowTranslationGizmo(a);
  mCanvas->SetControlsInterface(&mMain);
  IControlTransformation* gizmo = mMain.GetActiveControl();
  ASSERT_NE(gizmo, nullptr);
  const vector3df away(999.0f, 999.0f, 999.0f);
  struct Case {
    const char* property;  // null: the selection changed
    bool follows;
  } cases[] = {{nullptr, true}, {"Position", true}, {"Rotation", true}, {"Scale", false}};
  for (const Case& test : cases) {
    gizmo->SetPosition(away);
    if (test.property)
      mSelection.NotifyPropertyChanged(a, a->GetTemplate()->FindProperty(test.property, ""), nullptr);
    else
      mSelection.NotifySelectionChanged();
    EXPECT_EQ(gizmo->GetPosition() != away, test.follows) << (test.property ? test.property : "selection");
  }
  mCanvas->SetControlsInterface(nullptr);
}

TEST_F(LevelCanvasGui, F1StartsTheDesktopDebugger) {
  tbx_test::FakeDebuggerTools tools;
  tbx::debugger::SetToolsPath(tools.Path().c_str());
  {
    tbx_test::DebuggerSockets sockets;
    Key(true, WXK_F1);
    Key(false, WXK_F1);
    EXPECT_EQ(tools.WaitLines(1),
              std::vector<std::string>{"tbxDebugger -connect 127.0.0.1 " + std::to_string(sockets->GetPort())});
  }
  tbx::debugger::SetToolsPath("");
}

TEST_F(LevelCanvasGui, LeavingTheCanvasReleasesEveryButton) {
  mCamera->types.clear();
  Mouse(wxEVT_LEAVE_WINDOW, wxPoint(-3, 20));
  EXPECT_EQ(mCamera->types, (std::vector<int>{tbx::IET_MOUSE_BTN_UP, tbx::IET_MOUSE_BTN_UP, tbx::IET_MOUSE_BTN_UP}));
  EXPECT_EQ(mCamera->buttons, (std::vector<int>{0, 1, 2}));
  // Entering does nothing.
  mCamera->types.clear();
  Mouse(wxEVT_ENTER_WINDOW, wxPoint(3, 20));
  EXPECT_TRUE(mCamera->types.empty());
}

// Presses on the canvas of a second, inactive level window, as the toolkit
// delivers them (through the canvas container to the window).
TEST_F(LevelCanvasGui, AMiddlePressDoesNotActivateAViewportLeftAndRightPressesDo) {
  CTestLevelWindow other(CLevelWindow::kFirstBaseId + CLevelWindow::kBaseIdStep);
  ASSERT_TRUE(other.IsOk());
  const struct {
    const char* name;
    wxEventType type;
    bool activates;
  } cases[] = {{"middle", wxEVT_MIDDLE_DOWN, false}, {"left", wxEVT_LEFT_DOWN, true}, {"right", wxEVT_RIGHT_DOWN, true}};
  for (const auto& test : cases) {
    mWindow->Activate();
    ASSERT_EQ(CLevelWindow::GetActive(), mWindow);
    wxMouseEvent press(test.type);
    press.SetPosition(wxPoint(10, 10));
    press.SetEventObject(other->GetCanvas());
    other->GetCanvas()->ProcessWindowEvent(press);
    if (!test.activates) {
      EXPECT_FALSE(press.GetSkipped()) << test.name;
    }
    EXPECT_EQ(CLevelWindow::GetActive(), test.activates ? other.Get() : mWindow) << test.name;
    // The colours of the active and the inactive viewport swap with it.
    EXPECT_EQ(other->GetBackgroundColour() == mSettings.GetActiveColor(), test.activates) << test.name;
    EXPECT_EQ(mWindow->GetBackgroundColour() == mSettings.GetActiveColor(), !test.activates) << test.name;
  }
  mWindow->Activate();
}

// A drag of the camera that leaves the canvas: the cursor comes back in at
// the opposite edge as far as it went out, and the camera keeps its button.
TEST_F(LevelCanvasGui, LeavingTheCanvasWhileDraggingTheCameraWrapsTheCursor) {
  wxTopLevelWindow* frame = ShowOnScreen();
  ASSERT_NE(frame, nullptr);
  // The pointer goes back where it was: left over a later test's window it
  // would send that window enter and leave events.
  const wxPoint pointer = wxGetMousePosition();
  mCamera->SetControlScheme(0);
  mCamera->forward = true;
  // The camera's button numbers (0 left, 1 middle, 2 right) as presses.
  const wxEventType presses[] = {wxEVT_LEFT_DOWN, wxEVT_MIDDLE_DOWN, wxEVT_RIGHT_DOWN};
  ASSERT_GE(mCamera->GetFirstButton(), 0);
  const wxEventType press = presses[mCamera->GetFirstButton()];
  const wxSize size = mCanvas->GetSize();
  const struct {
    wxPoint leave;
    wxPoint wrapped;
  } cases[] = {{{-3, 20}, {size.x - 3, 20}}, {{size.x + 2, 20}, {2, 20}}};
  for (const auto& test : cases) {
    Mouse(press, wxPoint(30, 20));
    ASSERT_TRUE(mCamera->IsMouseButtonDown(mCamera->GetFirstButton()));
    // A motion toward the edge the camera has not yet taken up.
    Mouse(wxEVT_MOTION, wxPoint(10, 20));
    const vector3df position = mCamera->getPosition();
    mCamera->types.clear();
    Mouse(wxEVT_LEAVE_WINDOW, test.leave);
    EXPECT_EQ(wxGetMousePosition(), mCanvas->ClientToScreen(test.wrapped)) << test.leave.x;
    EXPECT_TRUE(mCamera->types.empty()) << test.leave.x;
    EXPECT_TRUE(mCamera->IsMouseButtonDown(mCamera->GetFirstButton())) << test.leave.x;
    // The wrap moved the camera's cursor and its previous place alike.
    mCamera->Update(16);
    EXPECT_EQ(mCamera->getPosition(), position) << test.leave.x;
    Mouse(press == wxEVT_LEFT_DOWN ? wxEVT_LEFT_UP : press == wxEVT_MIDDLE_DOWN ? wxEVT_MIDDLE_UP : wxEVT_RIGHT_UP,
          test.wrapped);
  }
  mCamera->forward = false;
  const wxPoint back = mCanvas->ScreenToClient(pointer);
  mCanvas->WarpPointer(back.x, back.y);
  frame->Hide();
}

TEST_F(LevelCanvasGui, TheFlyingSchemesSendTheLettersToTheCamera) {
  CCameraProperties* level = mSettings.GetCameraProperties(0);
  ASSERT_NE(level, nullptr);
  level->SetScheme(4);
  for (int code : {'A', 'D', 'E', 'Q', 'S', 'W'}) Key(true, code);
  for (int code : {'a', 'w'}) Key(false, code);
  EXPECT_EQ(mCamera->keys, (std::vector<int>{10, 13, 14, 26, 28, 32, 10, 32}));
  EXPECT_FALSE(mCanvas->IsAHeld());
  level->SetScheme(0);
  mCamera->keys.clear();
  Key(true, 'W');
  Key(true, 'A');
  EXPECT_TRUE(mCamera->keys.empty());
  EXPECT_TRUE(mCanvas->IsAHeld());
  Key(false, 'A');
}


// A left click on the box a by the insertion tools: what the click made (the
// template of the new object), or, when it made nothing, the selection.
struct SInsertClickCase {
  const char* name;
  bool insertTemplate;        // the "Insert Object Template" tool
  const char* chosenTemplate;  // selected in the game-objects window; null none
  bool insertClone;           // the "Insert Object Clone" tool
  bool bSelected;             // the box b is selected before the click
  const char* made;           // null: nothing made
  bool selectsA;              // nothing made: the click selected a
};

void PrintTo(const SInsertClickCase& test, std::ostream* out) { *out << test.name; }

class LevelCanvasInsertGui : public LevelCanvasGui, public ::testing::WithParamInterface<SInsertClickCase> {};

TEST_P(LevelCanvasInsertGui, ALeftClickInsertsByTheTools) {
  const SInsertClickCase& test = GetParam();
  AddPlacedTemplate("Barrel", "");
  CLevelObject* a = AddBox(vector3df(0.0f, 0.0f, 0.0f));
  CLevelObject* b = AddBox(vector3df(30.0f, 0.0f, 0.0f));
  if (test.chosenTemplate) {
    ASSERT_TRUE(mObjects.SelectTemplateByName(test.chosenTemplate));
  }
  mSettings.SetInsertObjectTemplate(test.insertTemplate);
  mSettings.SetInsertObjectClone(test.insertClone);
  if (test.bSelected) mSelection.Select(b);
  const size_t before = mRoot->GetChildren().size();
  Click(ScreenOf(a));
  if (test.made) {
    ASSERT_EQ(mRoot->GetChildren().size(), before + 1);
    CLevelObject* made = mRoot->GetChildren().back();
    EXPECT_EQ(made->GetTemplate()->GetName().ToStdString(), test.made);
    // The new object is the selection.
    EXPECT_EQ(SelectedIds(), Ids({made}));
  } else {
    EXPECT_EQ(mRoot->GetChildren().size(), before);
    EXPECT_EQ(SelectedIds(), test.selectsA ? Ids({a}) : Ids({b}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelCanvasInsertGui,
    ::testing::Values(SInsertClickCase{"TheTemplateToolInsertsTheChosenTemplate", true, "Barrel", false, false,
                                       "Barrel", false},
                      SInsertClickCase{"TheTemplateToolComesBeforeTheCloneTool", true, "Barrel", true, true, "Barrel",
                                       false},
                      SInsertClickCase{"WithoutAChosenTemplateTheCloneToolDuplicates", true, nullptr, true, true,
                                       "Crate", false},
                      SInsertClickCase{"AChosenTemplateWithTheToolOffSelects", false, "Barrel", false, false, nullptr,
                                       true},
                      SInsertClickCase{"TheCloneToolWithoutASelectionSelects", false, nullptr, true, false, nullptr,
                                       true}),
    [](const ::testing::TestParamInfo<SInsertClickCase>& info) { return std::string(info.param.name); });

TEST_F(LevelCanvasGui, InLinkModeAClickFillsTheLinkEvenWithTheTemplateTool) {
  AddPlacedTemplate("Barrel", "");
  CLevelObject* source = AddBox(vector3df(30.0f, 0.0f, 0.0f), 10.0f, nullptr, LinkTemplate("Linked", {"-1", "-1"}));
  CLevelObject* target = AddBox(vector3df(0.0f, 0.0f, 0.0f));
  ASSERT_TRUE(mObjects.SelectTemplateByName("Barrel"));
  mSettings.SetInsertObjectTemplate(true);
  mSelection.Select(source);
  mCanvas->OnLinkHotkey(0);
  ASSERT_TRUE(mLevel.IsLinkMode());
  const size_t before = mRoot->GetChildren().size();
  Click(ScreenOf(target));
  EXPECT_EQ(mRoot->GetChildren().size(), before);
  EXPECT_EQ(ValueOf(source, "Link0"), wxString::Format("%d", target->GetId()));
  mLevel.SetAddLinkMode(false);
}

// The insert preview as the mouse moves over the canvas: the template it
// shows, or none. Each case starts from a preview of "Old".
TEST_F(LevelCanvasGui, TheInsertPreviewFollowsTheTools) {
  // The preview is remade when the template's id changes: distinct ids.
  CGameObjectTemplate* old = AddPlacedTemplate("Old", "");
  old->SetId(1);
  AddPlacedTemplate("Barrel", "")->SetId(2);
  BoxTemplate()->SetId(3);
  CLevelObject* b = AddBox(vector3df(30.0f, 0.0f, 0.0f));
  const struct {
    const char* name;
    bool insertPreview;
    bool insertTemplate;
    const char* chosenTemplate;
    bool insertClone;
    bool bSelected;
    const char* shown;  // null: no preview
  } cases[] = {
      // A choice cannot be taken back: the cases without one come first.
      {"TheCloneToolShowsTheFirstSelectedObjectsTemplate", true, true, nullptr, true, true, "Crate"},
      {"TheCloneToolWithoutASelectionClears", true, true, nullptr, true, false, nullptr},
      {"TheTemplateToolShowsTheChosenTemplate", true, true, "Barrel", false, false, "Barrel"},
      {"TheTemplateToolComesBeforeTheCloneTool", true, true, "Barrel", true, true, "Barrel"},
      {"NoToolClears", true, false, "Barrel", false, true, nullptr},
      {"WithoutInsertPreviewNothingChanges", false, true, "Barrel", false, false, "Old"},
  };
  for (const auto& test : cases) {
    if (test.chosenTemplate) {
      ASSERT_TRUE(mObjects.SelectTemplateByName(test.chosenTemplate)) << test.name;
    }
    ASSERT_EQ(mObjects.HasSelectedTemplate(), test.chosenTemplate != nullptr) << test.name;
    mSettings.SetInsertPreview(test.insertPreview);
    mSettings.SetInsertObjectTemplate(test.insertTemplate);
    mSettings.SetInsertObjectClone(test.insertClone);
    mSelection.ClearSelection();
    if (test.bSelected) mSelection.Select(b);
    mLevel.UpdateInsertPreview(10, 10, old, false, false);
    Mouse(wxEVT_MOTION, wxPoint(20, 20));
    CLevelObject* preview = mLevel.GetInsertPreview();
    if (test.shown) {
      ASSERT_NE(preview, nullptr) << test.name;
      EXPECT_EQ(preview->GetTemplate()->GetName(), test.shown) << test.name;
    } else {
      EXPECT_EQ(preview, nullptr) << test.name;
    }
  }
}

// Shift and a digit hold the template of the settings' number-key slot (the
// digit less one) until the digit is released; Ctrl and Alt come first.
TEST_F(LevelCanvasGui, ShiftAndADigitHoldTheQuickTemplate) {
  const int barrel = 7;
  AddPlacedTemplate("Barrel", "")->SetId(barrel);
  mSettings.SetSelectionMapEntry(2, "Barrel");
  mSettings.SetSelectionMapEntry(4, "Gone");
  const struct {
    const char* name;
    int modifier;  // 0: Shift alone
    int digit;
    int before;
    int held;
  } cases[] = {
      {"ThreeHoldsSlotTwo", 0, '3', -1, barrel},
      {"AnEmptySlotKeepsTheHeldId", 0, '2', 3, 3},
      {"ANameTheLibraryLacksKeepsTheHeldId", 0, '5', 3, 3},
      {"CtrlComesFirst", WXK_CONTROL, '3', -1, -1},
      {"AltComesFirst", WXK_ALT, '3', -1, -1},
  };
  for (const auto& test : cases) {
    mSettings.SetPickedTemplate(test.before);
    Key(true, WXK_SHIFT);
    if (test.modifier) Key(true, test.modifier);
    Key(true, test.digit);
    EXPECT_EQ(mSettings.GetPickedTemplate(), test.held) << test.name;
    Key(false, test.digit);
    EXPECT_EQ(mSettings.GetPickedTemplate(), -1) << test.name;
    if (test.modifier) Key(false, test.modifier);
    Key(false, WXK_SHIFT);
  }
  // The first and the last digit (slots 0 and 8); a digit released after
  // Shift leaves the held id.
  const int lamp = 11;
  const int fence = 19;
  AddPlacedTemplate("Lamp", "")->SetId(lamp);
  AddPlacedTemplate("Fence", "")->SetId(fence);
  mSettings.SetSelectionMapEntry(0, "Lamp");
  mSettings.SetSelectionMapEntry(8, "Fence");
  const struct {
    int digit;
    int held;
  } ends[] = {{'1', lamp}, {'9', fence}};
  for (const auto& test : ends) {
    mSettings.SetPickedTemplate(-1);
    Key(true, WXK_SHIFT);
    Key(true, test.digit);
    Key(false, WXK_SHIFT);
    EXPECT_EQ(mSettings.GetPickedTemplate(), test.held) << static_cast<char>(test.digit);
    Key(false, test.digit);
    EXPECT_EQ(mSettings.GetPickedTemplate(), test.held) << static_cast<char>(test.digit);
  }
}

// Link mode with one free link and a box drag over two targets: the first
// candidate fills the link, which ends link mode; the second is then an
// ordinary pick and joins the selection.
TEST_F(LevelCanvasGui, ABoxDragInLinkModeStaysALinkPick) {
  CLevelObject* source = AddBox(vector3df(0.0f, 90.0f, 40.0f), 2.0f, nullptr, LinkTemplate("One", {"-1"}));
  CLevelObject* targets[] = {AddBox(vector3df(-20.0f, 0.0f, 0.0f), 2.0f), AddBox(vector3df(20.0f, 0.0f, 0.0f), 2.0f)};
  mSelection.Select(source);
  mCanvas->OnLinkHotkey(0);
  ASSERT_TRUE(mLevel.IsLinkMode());
  const wxPoint press = ScreenOf(targets[0]) - wxPoint(10, 10);
  const wxPoint release = ScreenOf(targets[1]) + wxPoint(10, 10);
  Key(true, WXK_SHIFT);
  Mouse(wxEVT_LEFT_DOWN, press);
  Markers(true, press, release);
  Mouse(wxEVT_MOTION, release);
  // The candidates come in the order the targets were placed.
  ASSERT_EQ(mLevel.GetPickCandidates(), Ids({targets[0], targets[1]}));
  Mouse(wxEVT_LEFT_UP, release);
  Key(false, WXK_SHIFT);
  EXPECT_EQ(ValueOf(source, "Link0"), wxString::Format("%d", targets[0]->GetId()));
  EXPECT_FALSE(mLevel.IsLinkMode());
  EXPECT_EQ(SelectedIds(), Ids({source, targets[1]}));
  EXPECT_TRUE(mMenus.empty());
}

// Two candidates under the cursor, both frozen after the frame that listed
// them: no menu pops up, and the pick list still holds both.
TEST_F(LevelCanvasGui, APickMenuWithNothingToListIsNotShown) {
  CLevelObject* objects[] = {AddBox(vector3df(0, 0, 0), 2.0f), AddBox(vector3df(0, 30, 0), 2.0f)};
  const wxPoint at = ScreenOf(objects[0]);
  Key(true, WXK_SHIFT);
  Mouse(wxEVT_LEFT_DOWN, at);
  Markers(false, at, at);
  ASSERT_EQ(mLevel.GetPickCandidates(), Ids({objects[0], objects[1]}));
  for (CLevelObject* object : objects) object->SetFrozen(true);
  Mouse(wxEVT_LEFT_UP, at);
  Key(false, WXK_SHIFT);
  EXPECT_TRUE(mMenus.empty());
  EXPECT_EQ(mCanvas->GetPickList(), Ids({objects[0], objects[1]}));
  EXPECT_TRUE(SelectedIds().empty());
}

}  // namespace
}  // namespace lanthorn::test

namespace lanthorn::test {
namespace {

// The pick menu and the context menu popped up for real over the shown
// window; each is saved as a screenshot, then closed with Escape.
TEST_F(LevelCanvasGui, ThePickAndContextMenusPopUpOverTheCanvas) {
  wxTopLevelWindow* frame = ShowOnScreen();
  ASSERT_NE(frame, nullptr);
  std::string shot;
  int popups = 0;
  CLevelCanvas::SetMenuPresenter([&](CLevelCanvas& canvas, wxMenu& menu, int x, int y) {
    mMenus.push_back({x, y, ItemsOf(menu)});
    ++popups;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      SaveScreenshot(frame, shot, false);
      wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    timer.StartOnce(300);
    canvas.PopupMenu(&menu, x, y);
  });

  CLevelObject* near = AddBox(vector3df(0.0f, 0.0f, 0.0f), 10.0f, nullptr, LinkTemplate("Waypoint", {"-1", "17", "23"}));
  CLevelObject* far = AddBox(vector3df(0.0f, 60.0f, 0.0f), 10.0f);
  const wxPoint at = ScreenOf(near);
  shot = "LevelCanvasGui.PickMenu.png";
  Key(true, WXK_SHIFT);
  Mouse(wxEVT_LEFT_DOWN, at);
  Markers(false, at, at);
  Mouse(wxEVT_LEFT_UP, at);
  Key(false, WXK_SHIFT);
  ASSERT_EQ(popups, 1);
  EXPECT_EQ(mMenus.back().items.size(), 2u);

  shot = "LevelCanvasGui.ContextMenu.png";
  mSelection.Select(near);
  Click(at, true);
  EXPECT_EQ(popups, 2);
  EXPECT_EQ(mMenus.back().items.size(), 3u);
  (void)far;
  frame->Hide();
}

}  // namespace
}  // namespace lanthorn::test
