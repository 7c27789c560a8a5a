// The harbour sample's four viewports in the running main window, driven
// through the display server as a user drives them: wheel notches over the
// top and perspective views, a click that selects in selection mode, a move
// undone with Ctrl+Z, a click in one view while the others' tool bars stay
// drawn, the camera style chosen in Camera Properties. Each leaves a
// screenshot.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainStatusBar.h"
#include "MainWindow/OptionsWindow.h"
#include "MainWindow/PanelSliderCamera.h"
#include "sampleViewFixture.h"

using orvane::core::vector3df;

namespace {

using lanthorn::test::Rgb;
using lanthorn::test::sample_view::CanvasPixels;

// The viewports of the default layout: 0 perspective, 3 top.
constexpr int kPerspectiveView = 0;
constexpr int kTopView = 3;

// The selection mark's opaque yellow lines.
bool IsMarkYellow(const Rgb& c) { return c.r >= 230 && c.g >= 230 && c.b <= 60; }
// The icon picture's magenta.
bool IsIconMagenta(const Rgb& c) { return c.r >= 200 && c.g <= 60 && c.b >= 200; }

// The parts of the camera dialog a user sees: its level page and OK button,
// the page's style choice.
class CSampleCameraDialogParts : public CCameraPropertiesDialog {
 public:
  using CameraPropertiesDlg::m_buttonOk;
  using CameraPropertiesDlg::m_panelLevel;
};
class CSampleCameraPageParts : public CCameraPropertiesPanel {
 public:
  using CPanelCamera::m_choiceCameraStyle;
};

class SampleViewportsGui : public lanthorn::test::sample_view::CSampleViewFixture {
 protected:
  CLevelCanvas* View(int i) const { return mWindow->GetLevelWindow(i)->GetCanvas(); }
  CEditorCamera* ViewCamera(int i) const { return mWindow->GetLevelWindow(i)->GetCamera(); }
  static CSelectionManager& Selection() { return *CSelectionManager::GetSingleton(); }

  // The main window on screen with the sample, every viewport drawn once.
  void OpenAndDraw() {
    OpenTheSample();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(DrawUntil([&] {
      for (int i = 0; i < 4; ++i)
        if (View(i)->IsDrawPending()) return false;
      return true;
    }));
  }

  // Where a point of the level shows in the viewport, through its camera
  // and its canvas's size.
  wxPoint ScreenIn(int view, const vector3df& point) const {
    const CEditorCamera* camera = ViewCamera(view);
    orvane::core::vector4df p(point.X, point.Y, point.Z, 1.0f);
    (camera->getProjectionMatrix() * camera->getViewMatrix()).transformVect(p);
    const wxSize size = View(view)->GetClientSize();
    return wxPoint(static_cast<int>(size.x * 0.5f * (p.X / p.W + 1.0f)),
                   static_cast<int>(size.y * 0.5f * (1.0f - p.Y / p.W)));
  }

  // Magenta pixels of the viewport within the square of the given half side
  // around the point.
  size_t MagentaPixelsAround(int view, wxPoint at, int half) {
    const std::vector<Rgb> pixels = CanvasPixels(View(view));
    const wxSize size = View(view)->GetClientSize();
    size_t count = 0;
    for (int y = std::max(0, at.y - half); y < std::min(size.y, at.y + half); ++y)
      for (int x = std::max(0, at.x - half); x < std::min(size.x, at.x + half); ++x)
        if (IsIconMagenta(pixels[static_cast<size_t>(y) * size.x + x])) ++count;
    return count;
  }

  size_t MarkPixels(int view) {
    const std::vector<Rgb> pixels = CanvasPixels(View(view));
    return static_cast<size_t>(std::count_if(pixels.begin(), pixels.end(), IsMarkYellow));
  }

  // Makes the copy of the sample give each named template an "Icon"
  // component whose "IconTexture" (SYNC_ICON) is an 8 x 8 magenta picture:
  // an uncompressed 24-bit TGA beside the copy's textures.
  void GiveTemplatesTheMagentaIcon(const std::vector<std::string>& templates) {
    const std::filesystem::path copy = mFolder.path() / "harbour";
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = 8;
    tga[14] = 8;
    tga[16] = 24;
    for (int i = 0; i < 64; ++i) tga += std::string("\xFF\x00\xFF", 3);
    const std::filesystem::path icon = copy / "content" / "common" / "textures" / "icon.tga";
    lanthorn::test::WriteAll(icon, tga);
    const std::filesystem::path components = copy / "libraries" / "harbour_components.xml";
    std::string text = lanthorn::test::ReadAll(components);
    const size_t end = text.rfind("</components>");
    ASSERT_NE(end, std::string::npos);
    text.insert(end, "\t<component name=\"Icon\">\n\t\t<property type=\"string\" name=\"IconTexture\" value=\"" +
                         icon.generic_string() + "\" flags=\"SYNC_ICON\" />\n\t</component>\n");
    lanthorn::test::WriteAll(components, text);
    const std::filesystem::path objects = copy / "libraries" / "harbour_objects.xml";
    text = lanthorn::test::ReadAll(objects);
    for (const std::string& name : templates) {
      const size_t at = text.find("<object name=\"" + name + "\"");
      ASSERT_NE(at, std::string::npos) << name;
      const size_t base = text.find("<component name=\"Base\" />", at);
      ASSERT_NE(base, std::string::npos) << name;
      text.insert(base, "<component name=\"Icon\" />");
    }
    lanthorn::test::WriteAll(objects, text);
  }

  // The pointer over the point of the window, through the display server.
  static void PointAt(wxWindow* window, wxPoint at) {
    wxUIActionSimulator().MouseMove(window->ClientToScreen(at));
  }
  // A left click at the point of the window; done once its release came.
  bool ClickAt(wxWindow* window, wxPoint at) {
    CInputFilter input;
    PointAt(window, at);
    wxUIActionSimulator().MouseClick();
    return DrawUntil([&] { return input.buttonUps > 0; });
  }
  // Wheel notches over the middle of the viewport, as the toolkit hands them
  // to the canvas: away from the user (in) or toward the user (out).
  void Wheel(int view, int notches, bool in) {
    const wxSize size = View(view)->GetClientSize();
    for (int i = 0; i < notches; ++i) {
      wxMouseEvent event(wxEVT_MOUSEWHEEL);
      event.SetEventObject(View(view));
      event.m_x = size.x / 2;
      event.m_y = size.y / 2;
      event.m_wheelRotation = in ? 120 : -120;
      event.m_wheelDelta = 120;
      View(view)->GetEventHandler()->ProcessEvent(event);
      Draw(1);
    }
  }
  // A key typed while the viewport's canvas has the keyboard focus.
  bool TypeIn(int view, int key, int modifiers) {
    CInputFilter input;
    View(view)->SetFocus();
    wxUIActionSimulator().Char(key, modifiers);
    return DrawUntil([&] { return input.keyUps > 0; });
  }
};

// One notch scales the top view by a factor a user can frame with, and
// three notches in and three out bring either kind of view, once clicked
// and so active, back to the framing it started from.
TEST_F(SampleViewportsGui, WheelNotchesInAndOutReturnToTheFramingTheyLeft) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  OpenAndDraw();
  ASSERT_FALSE(HasFatalFailure());

  // The wheel reaches the camera of the active viewport only: a click in
  // the top view makes it the active one.
  const wxSize topSize = View(kTopView)->GetClientSize();
  ASSERT_TRUE(ClickAt(View(kTopView), wxPoint(topSize.x / 2, topSize.y / 2)));
  ASSERT_EQ(CLevelWindow::GetActive(), mWindow->GetLevelWindow(kTopView));

  CEditorCamera* top = ViewCamera(kTopView);
  ASSERT_TRUE(top->isOrthogonal());
  const float startHeight = top->GetMagnification();
  const vector3df topPosition = top->getPosition();
  const vector3df topTarget = top->getTarget();
  ASSERT_GT(startHeight, 0.0f);

  Wheel(kTopView, 1, true);
  ASSERT_TRUE(DrawUntil([&] { return top->GetMagnification() != startHeight; }));
  const float ratio = startHeight / top->GetMagnification();
  EXPECT_GE(ratio, 1.1f) << top->GetMagnification();
  EXPECT_LE(ratio, 1.5f) << top->GetMagnification();
  SaveScreenshot(mWindow, "SampleViewportsGui.TopOneNotchIn.png");

  Wheel(kTopView, 2, true);
  Draw(2);
  Wheel(kTopView, 3, false);
  ASSERT_TRUE(DrawUntil([&] { return std::fabs(top->GetMagnification() - startHeight) <= startHeight * 1e-3f; }))
      << top->GetMagnification() << " after three notches in and three out, from " << startHeight;
  EXPECT_LT(topPosition.getDistanceFrom(top->getPosition()), 0.5f);
  EXPECT_LT(topTarget.getDistanceFrom(top->getTarget()), 0.5f);

  const wxSize perspectiveSize = View(kPerspectiveView)->GetClientSize();
  ASSERT_TRUE(ClickAt(View(kPerspectiveView), wxPoint(perspectiveSize.x / 2, perspectiveSize.y / 2)));
  ASSERT_EQ(CLevelWindow::GetActive(), mWindow->GetLevelWindow(kPerspectiveView));
  CEditorCamera* perspective = ViewCamera(kPerspectiveView);
  const vector3df position = perspective->getPosition();
  const vector3df target = perspective->getTarget();
  Wheel(kPerspectiveView, 3, true);
  ASSERT_TRUE(DrawUntil([&] { return perspective->getPosition() != position; }));
  Draw(2);
  Wheel(kPerspectiveView, 3, false);
  EXPECT_TRUE(DrawUntil([&] { return position.getDistanceFrom(perspective->getPosition()) < 0.5f; }))
      << "the perspective camera stands " << position.getDistanceFrom(perspective->getPosition()) << " away";
  EXPECT_LT(target.getDistanceFrom(perspective->getTarget()), 0.5f);
  SaveScreenshot(mWindow, "SampleViewportsGui.WheelBackToTheStart.png");
}

// In selection mode a click on the harbour selects what stands there, and
// its brackets show in the view clicked and in the top view.
TEST_F(SampleViewportsGui, ClickedObjectShowsItsBracketsInSelectionMode) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  OpenAndDraw();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(mWorld.mSettings.GetTransformMode(), 1);
  // A few of the level's own pixels may pass for the mark's yellow.
  const size_t perspectiveBefore = MarkPixels(kPerspectiveView), topBefore = MarkPixels(kTopView);

  ASSERT_TRUE(ClickAt(View(kPerspectiveView), ScreenIn(kPerspectiveView, vector3df(0.0f, 0.0f, 100.0f))));
  ASSERT_EQ(Selection().GetSelectionCount(), 1);
  EXPECT_TRUE(DrawUntil(
      [&] { return MarkPixels(kPerspectiveView) >= perspectiveBefore + 20 && MarkPixels(kTopView) >= topBefore + 20; }))
      << MarkPixels(kPerspectiveView) << " and " << MarkPixels(kTopView) << " mark pixels";
  SaveScreenshot(mWindow, "SampleViewportsGui.SelectionModeBrackets.png");
}

// A move undone with Ctrl+Z: the top view draws the brackets about the
// place the object stands again; Ctrl+Y brings them back to the place it was
// moved to. Where the brackets stand is read as the yellow pixels within the
// object's box, swollen by the pulse, at either place, over what the level
// itself shows there in that yellow.
TEST_F(SampleViewportsGui, TopViewBracketsFollowUndoAndRedo) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  OpenAndDraw();
  ASSERT_FALSE(HasFatalFailure());

  ASSERT_TRUE(ClickAt(View(kPerspectiveView), ScreenIn(kPerspectiveView, vector3df(0.0f, 0.0f, 100.0f))));
  CLevelObject* object = Selection().GetFirstSelected();
  ASSERT_NE(object, nullptr);
  const vector3df start = object->GetPosition();
  const orvane::core::aabbox3df box = Selection().GetSelectionBox();
  const vector3df shift((box.MaxCorner.X - box.MinCorner.X) * 1.5f, 0.0f, 0.0f);
  const vector3df swell = (box.MaxCorner - box.MinCorner) * 0.1f;
  const wxSize size = View(kTopView)->GetClientSize();
  // The top view's yellow pixels within the swollen box moved by the offset.
  const auto yellowAt = [&](const vector3df& offset) {
    const wxPoint a = ScreenIn(kTopView, box.MinCorner - swell + offset);
    const wxPoint b = ScreenIn(kTopView, box.MaxCorner + swell + offset);
    const int x0 = std::max(0, std::min(a.x, b.x)), x1 = std::min(size.x - 1, std::max(a.x, b.x));
    const int y0 = std::max(0, std::min(a.y, b.y)), y1 = std::min(size.y - 1, std::max(a.y, b.y));
    const std::vector<Rgb> pixels = CanvasPixels(View(kTopView));
    size_t count = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) count += IsMarkYellow(pixels[static_cast<size_t>(y) * size.x + x]) ? 1 : 0;
    return count;
  };
  for (const vector3df& corner : {box.MinCorner - swell, box.MaxCorner + swell + shift}) {
    const wxPoint p = ScreenIn(kTopView, corner);
    ASSERT_TRUE(p.x >= 0 && p.x < size.x && p.y >= 0 && p.y < size.y) << p.x << ", " << p.y;
  }
  ASSERT_GT(std::abs(ScreenIn(kTopView, shift).x - ScreenIn(kTopView, vector3df()).x), 30)
      << "the move shows in the top view";

  // What the level shows in the mark's yellow at both places, unselected.
  Selection().ClearSelection();
  ASSERT_TRUE(DrawUntil([&] { return !View(kTopView)->IsDrawPending(); }));
  const size_t oldBase = yellowAt(vector3df()), newBase = yellowAt(shift);
  const auto marksAt = [&](bool moved) {
    const size_t here = yellowAt(moved ? shift : vector3df()), there = yellowAt(moved ? vector3df() : shift);
    return here >= (moved ? newBase : oldBase) + 20 && there < (moved ? oldBase : newBase) + 10;
  };
  Selection().Select(object);
  ASSERT_TRUE(DrawUntil([&] { return marksAt(false); })) << yellowAt(vector3df()) << " over " << oldBase;

  // The move as a gizmo drag ends it: one recorded, committed step.
  object->SetPosition(start + shift, true, true);
  ASSERT_TRUE(DrawUntil([&] { return marksAt(true); })) << yellowAt(shift) << " over " << newBase;

  ASSERT_TRUE(TypeIn(kPerspectiveView, 'Z', wxMOD_CONTROL));
  ASSERT_EQ(object->GetPosition(), start);
  EXPECT_TRUE(DrawUntil([&] { return marksAt(false); }))
      << "after Ctrl+Z: " << yellowAt(vector3df()) << " and " << yellowAt(shift);
  SaveScreenshot(mWindow, "SampleViewportsGui.TopViewAfterUndo.png");

  ASSERT_TRUE(TypeIn(kPerspectiveView, 'Y', wxMOD_CONTROL));
  ASSERT_EQ(object->GetPosition(), start + shift);
  EXPECT_TRUE(DrawUntil([&] { return marksAt(true); }))
      << "after Ctrl+Y: " << yellowAt(vector3df()) << " and " << yellowAt(shift);
  SaveScreenshot(mWindow, "SampleViewportsGui.TopViewAfterRedo.png");
}

// A click in the top view makes it the active viewport; the other three
// keep their tool bars drawn: each still shows its tools' pictures, as it
// did before the click.
TEST_F(SampleViewportsGui, OtherViewportsKeepTheirToolBarsAfterAClickInOneView) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  OpenAndDraw();
  ASSERT_FALSE(HasFatalFailure());

  // The tool bar's pixels that differ clearly from its commonest colour:
  // the tools' pictures, the label and the separators.
  const auto inkOf = [&](int view) {
    wxToolBar* bar = mWindow->GetLevelWindow(view)->GetToolBar();
    const wxRect rect = bar->GetScreenRect();
    Display* display = wxGetX11Display();
    XSync(display, False);
    XImage* image = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, rect.width, rect.height,
                              AllPlanes, ZPixmap);
    if (image == nullptr) return size_t{0};
    std::map<unsigned long, size_t> colours;
    for (int y = 0; y < rect.height; ++y)
      for (int x = 0; x < rect.width; ++x) ++colours[XGetPixel(image, x, y)];
    const unsigned long common =
        std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    const auto channelGap = [](unsigned long a, unsigned long b, int shift) {
      return std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    };
    size_t ink = 0;
    for (const auto& [pixel, count] : colours)
      if (channelGap(pixel, common, 16) + channelGap(pixel, common, 8) + channelGap(pixel, common, 0) > 60) ink += count;
    XDestroyImage(image);
    return ink;
  };
  size_t before[4];
  for (int view = 0; view < 4; ++view) {
    before[view] = inkOf(view);
    EXPECT_GT(before[view], 50u) << "viewport " << view << " before the click";
  }

  // The perspective view was the active one; the click repaints it in the
  // inactive colour and the top view in the active one.
  CPaintFilter repainted(mWindow->GetLevelWindow(kPerspectiveView));
  const wxSize size = View(kTopView)->GetClientSize();
  ASSERT_TRUE(ClickAt(View(kTopView), wxPoint(size.x / 2, size.y / 2)));
  ASSERT_EQ(CLevelWindow::GetActive(), mWindow->GetLevelWindow(kTopView));
  ASSERT_TRUE(DrawUntil([&] { return repainted.painted; }));
  Draw(3);
  for (int view = 0; view < 3; ++view)
    EXPECT_GE(inkOf(view) * 2, before[view]) << "viewport " << view << " after the click in the top view";
  SaveScreenshot(mWindow, "SampleViewportsGui.ToolBarsAfterAClick.png", false);
}

// Camera Properties on the sample with the editor's default settings: the
// level page's "Camera Style" names the style the level cameras use; a style
// chosen there with the keyboard drives the viewports' cameras, and once the
// dialog is closed and opened again the choice shows the one chosen.
TEST_F(SampleViewportsGui, CameraStyleChoiceNamesTheStyleInUseAndKeepsTheOneChosen) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  OpenAndDraw();
  ASSERT_FALSE(HasFatalFailure());
  CCameraProperties& record = *mWorld.mSettings.GetCameraProperties(0);
  ASSERT_EQ(record.GetScheme(), 6) << "the level cameras' default style";

  // The dialog and its page are the editor's own classes, not the parts
  // classes: their controls are reached through the members those name.
  CCameraPropertiesDialog& dialog = *mWindow->GetCameraPropertiesDialog();
  wxButton* ok = dialog.*&CSampleCameraDialogParts::m_buttonOk;
  wxChoice* style = dialog.*&CSampleCameraDialogParts::m_panelLevel->*&CSampleCameraPageParts::m_choiceCameraStyle;
  const auto openDialog = [&] {
    wxWindow* button = mWindow->GetMainStatusBar()->GetCameraSettingsButton();
    ASSERT_TRUE(DrawUntil([&] { return button->IsShownOnScreen(); }));
    ASSERT_TRUE(ClickAt(button, wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2)));
    ASSERT_TRUE(DrawUntil([&] { return dialog.IsShownOnScreen() && style->IsShownOnScreen(); }));
  };

  openDialog();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(style->GetStringSelection(), "Quorl");
  SaveScreenshot(&dialog, "SampleViewportsGui.CameraStyleAsOpened.png");

  // One step up the list, on the keyboard: the style before "Quorl".
  const wxRect area = style->GetScreenRect();
  PointAt(style, wxPoint(area.width / 2, area.height / 2));
  style->SetFocus();
  ASSERT_TRUE(DrawUntil([&] { return wxWindow::FindFocus() == style; }));
  wxUIActionSimulator().Char(WXK_UP);
  ASSERT_TRUE(DrawUntil([&] { return record.GetScheme() != 6; })) << style->GetStringSelection();
  EXPECT_EQ(record.GetScheme(), 5);
  EXPECT_EQ(style->GetStringSelection(), "Drubble");
  for (int view = 0; view < 4; ++view) EXPECT_EQ(ViewCamera(view)->GetControlScheme(), 5u) << "viewport " << view;

  ASSERT_TRUE(ClickAt(ok, wxPoint(ok->GetClientSize().x / 2, ok->GetClientSize().y / 2)));
  ASSERT_TRUE(DrawUntil([&] { return !dialog.IsShown(); }));
  openDialog();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(style->GetStringSelection(), "Drubble");
  EXPECT_EQ(record.GetScheme(), 5);
  SaveScreenshot(&dialog, "SampleViewportsGui.CameraStyleReopened.png");
}

// A copy of the sample whose library gives the crate an "Icon" component: a
// small magenta picture. The level gives the crate its model anew after the
// library's, and the billboard hangs under the model the crate keeps.
TEST_F(SampleViewportsGui, AnIconTemplateKeepsItsBillboardUnderTheModelTheLevelGivesIt) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  GiveTemplatesTheMagentaIcon({"Crate"});
  ASSERT_FALSE(HasFatalFailure());
  OpenAndDraw();
  ASSERT_FALSE(HasFatalFailure());

  // The icon is a billboard: the object's node, or a child of it.
  const auto hasIcon = [](const CLevelObject* object) {
    orvane::scene::ISceneNode* node = object->GetSceneNode();
    if (node == nullptr) return false;
    if (node->getType() == orvane::scene::ESNT_BILLBOARD) return true;
    for (const orvane::scene::ISceneNode& child : node->getChildren())
      if (child.getType() == orvane::scene::ESNT_BILLBOARD) return true;
    return false;
  };
  CLevelObject* crate = mWorld.mLevel.GetObjectById(1003);
  ASSERT_NE(crate, nullptr);
  EXPECT_TRUE(hasIcon(crate)) << mWorld.Entries();

  SaveScreenshot(mWindow, "SampleViewportsGui.CrateIcon.png");
}

// An object whose template has no model but an icon: the lantern. After the
// level loads, the icon's billboard is each lantern's node, at its place (the
// ship's lantern too, on the cinematic's ship), and the perspective view
// shows magenta pixels of the quay lantern's picture around its place, gone
// once its icon is hidden and back when it is shown again; hiding the quay
// lantern's icon leaves the ship lantern's.
TEST_F(SampleViewportsGui, ALanternWithoutAModelGetsItsIconAsItsNode) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  GiveTemplatesTheMagentaIcon({"Lantern"});
  ASSERT_FALSE(HasFatalFailure());
  OpenAndDraw();
  ASSERT_FALSE(HasFatalFailure());

  // The level file's lanterns and their places: the quay's, the baked
  // quay's and the ship's.
  const struct {
    int id;
    vector3df place;
  } kLanterns[] = {{1009, {100.0f, 100.0f, 400.0f}}, {1019, {0.0f, 1350.0f, 400.0f}}, {1022, {0.0f, -700.0f, 230.0f}}};
  for (const auto& expected : kLanterns) {
    CLevelObject* object = mWorld.mLevel.GetObjectById(expected.id);
    ASSERT_NE(object, nullptr) << expected.id;
    orvane::scene::ISceneNode* icon = object->GetSceneNode();
    ASSERT_NE(icon, nullptr) << expected.id << ": " << mWorld.Entries();
    EXPECT_EQ(icon->getType(), orvane::scene::ESNT_BILLBOARD) << expected.id;
    const vector3df place = icon->getAbsolutePosition();
    EXPECT_LT(place.getDistanceFrom(expected.place), 0.01f)
        << expected.id << ": " << place.X << ", " << place.Y << ", " << place.Z;
  }
  CLevelObject* lantern = mWorld.mLevel.GetObjectById(1009);
  orvane::scene::ISceneNode* node = lantern->GetSceneNode();
  orvane::scene::ISceneNode* shipLantern = mWorld.mLevel.GetObjectById(1022)->GetSceneNode();
  const vector3df place = node->getAbsolutePosition();
  SaveScreenshot(mWindow, "SampleViewportsGui.LanternIcon.png");
  // The sample's other lanterns (the baked quay's, the ship's) show the same
  // icon and may stand in the same part of the view: hidden, so that the
  // magenta around this lantern is its own.
  for (const auto& [id, other] : mWorld.mLevel.GetObjects())
    if (other != lantern && other->GetTemplate() && other->GetTemplate()->GetName() == "Lantern" &&
        other->GetSceneNode())
      other->GetSceneNode()->setVisible(false);

  const wxPoint at = ScreenIn(kPerspectiveView, place);
  const wxSize size = View(kPerspectiveView)->GetClientSize();
  ASSERT_TRUE(at.x >= 0 && at.y >= 0 && at.x < size.x && at.y < size.y) << at.x << ", " << at.y;
  const auto redraw = [&] {
    View(kPerspectiveView)->RequestDraw();
    ASSERT_TRUE(DrawUntil([&] { return !View(kPerspectiveView)->IsDrawPending(); }));
  };
  const int half = std::max(size.x, size.y) / 8;
  redraw();
  EXPECT_GT(MagentaPixelsAround(kPerspectiveView, at, half), 20u) << "around " << at.x << ", " << at.y;
  node->setVisible(false);
  redraw();
  EXPECT_EQ(MagentaPixelsAround(kPerspectiveView, at, half), 0u) << "the icon hidden";
  SaveScreenshot(mWindow, "SampleViewportsGui.LanternIconHidden.png");
  node->setVisible(true);
  redraw();
  EXPECT_GT(MagentaPixelsAround(kPerspectiveView, at, half), 20u) << "the icon shown again";

  node->setVisible(false);
  shipLantern->setVisible(true);
  redraw();
  const wxPoint shipAt = ScreenIn(kPerspectiveView, shipLantern->getAbsolutePosition());
  EXPECT_GT(MagentaPixelsAround(kPerspectiveView, shipAt, half), 20u)
      << "the ship's lantern keeps its icon, around " << shipAt.x << ", " << shipAt.y;
  SaveScreenshot(mWindow, "SampleViewportsGui.ShipLanternIcon.png");
}

// The crate in the perspective view turned into lines and back, first by
// the geometry display type chosen in the Options window, then by its own
// "Wireframe" flag: inside the crate's outline the lines leave most pixels
// showing what lies behind it, and the normal display draws the crate as
// before.
TEST_F(SampleViewportsGui, CrateTurnsToLinesByTheDisplayTypeAndByItsWireframeFlag) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  OpenAndDraw();
  ASSERT_FALSE(HasFatalFailure());

  CLevelObject* crate = mWorld.mLevel.GetObjectById(1003);
  ASSERT_NE(crate, nullptr);
  ASSERT_NE(crate->GetSceneNode(), nullptr) << mWorld.Entries();
  // The middle half of the rectangle the crate's nodes cover on screen.
  const wxSize size = View(kPerspectiveView)->GetClientSize();
  wxRect outline;
  std::vector<orvane::scene::ISceneNode*> pending{crate->GetSceneNode()};
  while (!pending.empty()) {
    orvane::scene::ISceneNode* node = pending.back();
    pending.pop_back();
    for (orvane::scene::ISceneNode& child : node->getChildren()) pending.push_back(&child);
    const orvane::core::aabbox3df& box = node->getTransformedBoundingBox();
    if (box.isEmpty()) continue;
    vector3df corners[8];
    box.getEdges(corners);
    for (const vector3df& corner : corners) {
      const wxPoint at = ScreenIn(kPerspectiveView, corner);
      outline = outline.IsEmpty() ? wxRect(at, wxSize(1, 1)) : outline.Union(wxRect(at, wxSize(1, 1)));
    }
  }
  const wxRect inner(outline.x + outline.width / 4, outline.y + outline.height / 4, outline.width / 2,
                     outline.height / 2);
  ASSERT_TRUE(wxRect(size).Contains(inner) && inner.width >= 8 && inner.height >= 8)
      << "crate at " << outline.x << ", " << outline.y << " " << outline.width << " x " << outline.height;

  const auto redraw = [&] {
    View(kPerspectiveView)->RequestDraw();
    ASSERT_TRUE(DrawUntil([&] { return !View(kPerspectiveView)->IsDrawPending(); }));
  };
  const auto innerPixels = [&] {
    const std::vector<Rgb> pixels = CanvasPixels(View(kPerspectiveView));
    std::vector<Rgb> out;
    for (int y = inner.y; y < inner.GetBottom(); ++y)
      for (int x = inner.x; x < inner.GetRight(); ++x) out.push_back(pixels[static_cast<size_t>(y) * size.x + x]);
    return out;
  };
  const auto changedShare = [](const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
    size_t changed = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
      if (std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) + std::abs(a[i].b - b[i].b) > 12) ++changed;
    return a.empty() ? 0.0 : static_cast<double>(changed) / static_cast<double>(a.size());
  };
  redraw();
  const std::vector<Rgb> filled = innerPixels();
  SaveScreenshot(mWindow, "SampleViewportsGui.CrateFilled.png");

  // The geometry display type, chosen in the Options window the Tools menu
  // opens; the window is closed before the view is read, so that it covers
  // none of it.
  COptionsWindow* options = mWindow->GetOptionsWindow();
  ASSERT_NE(options, nullptr);
  const auto openOptions = [&] {
    wxCommandEvent open(wxEVT_MENU, 6048);
    mWindow->GetEventHandler()->ProcessEvent(open);
    ASSERT_TRUE(DrawUntil([&] { return options->IsShownOnScreen(); }));
  };
  const auto closeOptions = [&] {
    options->Hide();
    ASSERT_TRUE(DrawUntil([&] { return !options->IsShownOnScreen(); }));
  };
  openOptions();
  ASSERT_FALSE(HasFatalFailure());
  wxComboBox* geometry = nullptr;
  std::vector<wxWindow*> walk{options};
  wxWindow* label = nullptr;
  while (!walk.empty() && label == nullptr) {
    wxWindow* window = walk.back();
    walk.pop_back();
    if (dynamic_cast<wxStaticText*>(window) && window->GetLabel() == "Geometry display type") label = window;
    for (wxWindow* child : window->GetChildren()) walk.push_back(child);
  }
  ASSERT_NE(label, nullptr);
  for (wxWindow* sibling : label->GetParent()->GetChildren())
    if (auto* combo = dynamic_cast<wxComboBox*>(sibling);
        combo != nullptr && combo->GetContainingSizer() == label->GetContainingSizer())
      geometry = combo;
  ASSERT_NE(geometry, nullptr);
  const auto choose = [&](const char* text) {
    geometry->SetSelection(geometry->FindString(text));
    wxCommandEvent chosen(wxEVT_COMBOBOX, geometry->GetId());
    chosen.SetEventObject(geometry);
    chosen.SetInt(geometry->GetSelection());
    geometry->GetEventHandler()->ProcessEvent(chosen);
  };

  choose("Wireframe");
  closeOptions();
  redraw();
  EXPECT_GT(changedShare(filled, innerPixels()), 0.5) << "display type Wireframe";
  SaveScreenshot(mWindow, "SampleViewportsGui.CrateWireframeDisplay.png");
  openOptions();
  choose("Normal");
  closeOptions();
  redraw();
  EXPECT_LT(changedShare(filled, innerPixels()), 0.02) << "display type Normal again";

  // The crate's own flag, as its property page hands a change to the object.
  CBaseProperty* wireframe = crate->GetTemplate()->FindProperty("Wireframe", "Mesh");
  ASSERT_NE(wireframe, nullptr);
  ASSERT_TRUE(wireframe->IsBool());
  wireframe->AsBool()->SetValue(true);
  crate->ApplyProperty(wireframe);
  redraw();
  EXPECT_GT(changedShare(filled, innerPixels()), 0.5) << "flag set";
  SaveScreenshot(mWindow, "SampleViewportsGui.CrateWireframeFlag.png");
  wireframe->AsBool()->SetValue(false);
  crate->ApplyProperty(wireframe);
  redraw();
  EXPECT_LT(changedShare(filled, innerPixels()), 0.02) << "flag cleared";
}

}  // namespace
