// The game-objects library editor's preview canvas and camera, and its
// animation controller, on a display: the window opened from the main window
// as a user does, with a box template drawn in the preview and an animated
// template played in the controller.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "Components/ScalarProperties.h"
#include "GOLWindow/AnimationControllerPanel.h"
#include "GOLWindow/GOLCanvas.h"
#include "GOLWindow/GOLTree.h"
#include "GOLWindow/GOLWindow.h"
#include "GameObjects/ComponentTemplate.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Animation/AnimEvent.h"
#include "LevelManager/Animation/IAnimatedObject.h"
#include "LevelManager/LevelObject.h"
#include "MainWindow/CameraProperties.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/MultiWindow.h"
#include "ObjectExplorer/GameObjectsTree.h"
#include "Orvane/CustomSceneManager.h"
#include "Orvane/MainOrvaneDevice.h"
#include "bdaeWriter.h"
#include "clipTableImage.h"
#include "libraryCanvasKeys.h"
#include "mainWindowFixture.h"
#include "orvane/scene/CLightSceneNode.h"
#include "renderDeviceWindow.h"
#include "tbx/core/event.h"
#include "wxGuiTest.h"

namespace golcanvas_gui_test {

namespace bdae = lanthorn::test::bdae;
using orvane::core::vector3df;

const orvane::video::SColor kBoxRed(255, 255, 0, 0);
const wchar_t* const kBoxFaceColours[] = {L"FaceTopColor",   L"FaceBottomColor", L"FaceSide1Color",
                                          L"FaceSide2Color", L"FaceSide3Color",  L"FaceSide4Color"};

// A canvas that notes every event it hands to its camera.
class CRecordingGOLCanvas : public CGOLCanvas {
 public:
  using CGOLCanvas::CGOLCanvas;
  void SendCameraEvent(const tbx::CoreEvent& event) override {
    sent.push_back(event.mType);
    if (event.mType == tbx::IET_KEY_PRESSED || event.mType == tbx::IET_KEY_RELEASED)
      keys.push_back(static_cast<const tbx::KeyboardEvent&>(event).mKeyCode);
    if (event.mType == tbx::IET_MOUSE_BTN_UP)
      buttons.push_back(static_cast<const tbx::MouseEvent&>(event).mButton);
    CGOLCanvas::SendCameraEvent(event);
  }
  std::vector<int> sent;
  std::vector<int> keys;
  std::vector<int> buttons;
};

// The engine device with its files, made before the window and gone after.
struct SGOLCanvasEngineDevice : lanthorn::test::SStagedEngineDevice {
  SGOLCanvasEngineDevice() : SStagedEngineDevice("lanthorn-gol-canvas") {}
};

class GOLCanvasGui : private SGOLCanvasEngineDevice, public lanthorn::test::MainWindowFixture {
 protected:
  // The main tree: root / "Props" { "Crate" } / "Walker". "Crate" is a red
  // box at (3, 4, 5); "Walker" a box with an animation file.
  bool MakeLibrary() {
    if (!ShowWindowWithViewports()) return false;
    GameObjectsTree* tree = mObjects.GetGameObjTree();
    if (tree == nullptr) {
      ADD_FAILURE() << "the main window registered no game-objects tree";
      return false;
    }
    CGameObjectTemplate* crate = AddBox("Crate", "3, 4, 5");
    crate->SetId(100);
    CGameObjectTemplate* walker = AddBox("Walker", "0, 0, 0");
    walker->SetId(101);
    const std::string animations = (mDir.path() / "walker.bdae").string();
    bdae::DocumentWriter doc;
    const bdae::Place scenes =
        doc.library(bdae::format::kRootVisualScenes, 1, bdae::format::kVisualSceneSize);
    doc.node(doc.visualScene(scenes, "scene", 1), "box", "box");
    bdae::SceneInstances(doc, {"#scene"});
    EXPECT_TRUE(bdae::WriteFile(animations, doc.finish()));
    walker->AddProperty(Make("AnimFile", "string", animations.c_str(), "SYNC_ANIMFILE"));
    const wxTreeItemId props = tree->AddFolderItem(tree->GetRootItem(), "Props");
    tree->AddTemplateItem(props, "Crate");
    tree->AddTemplateItem(tree->GetRootItem(), "Walker");
    return true;
  }
  CGameObjectTemplate* AddBox(const char* name, const char* position) {
    CGameObjectTemplate* tmpl = AddTemplate(
        name, "", lanthorn::test::PARTS_ID | lanthorn::test::PARTS_GROUP | lanthorn::test::PARTS_TRANSFORM);
    tmpl->FindProperty("Position", "")->SetValueString(position);
    mComponents.push_back(std::make_unique<CComponentTemplate>("BuiltinBox", true));
    tmpl->AddComponentEntry(mComponents.back().get());
    for (const wchar_t* face : kBoxFaceColours) {
      CBaseProperty* colour = Make(wxString(face).utf8_str(), "color", "", "");
      colour->SetComponentName("BuiltinBox");
      tmpl->AddProperty(colour);
      colour->AsColor()->SetValue(kBoxRed);
    }
    return tmpl;
  }
  CGOLWindow* Open() {
    mWindow->OpenLibraryEditor();
    CMultiWindow* frame = mWindow->GetMultiWindow();
    return frame ? frame->GetGolPage() : nullptr;
  }
  static void Select(CGOLWindow* gol, const char* label) {
    GOLTree* tree = gol->GetTree();
    tree->SelectItem(tree->FindItem(tree->GetRootItem(), label));
  }
  static void Send(wxWindow* target, wxEvent& event) {
    event.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(event);
  }
  static void Press(wxWindow* target, int keyCode) {
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = keyCode;
    Send(target, key);
  }
  static void Mouse(wxWindow* target, wxEventType type, int x, int y) {
    wxMouseEvent mouse(type);
    mouse.m_x = x;
    mouse.m_y = y;
    mouse.m_leftDown = type == wxEVT_LEFT_DOWN;
    Send(target, mouse);
  }
  // A framework key event for the camera.
  static void CameraKey(CEditorCamera* camera, int code, bool down) {
    tbx::KeyboardEvent key(down ? tbx::IET_KEY_PRESSED : tbx::IET_KEY_RELEASED);
    key.mKeyCode = code;
    camera->OnEvent(key);
  }
  // The framework key of a modifier's key-state index.
  static int ModifierKey(int index) {
    return index == CEditorCamera::kStateCtrl ? CEditorCamera::kKeyCtrl : CEditorCamera::kKeyAlt;
  }
  // The preview's node gets the clips and the animation is loaded again, as
  // from a file that has them; the controller shows it again.
  IAnimatedObject* Animate(CGOLWindow* gol) {
    CLevelObject* preview = gol->GetPreviewObject();
    if (preview == nullptr || preview->GetSceneNode() == nullptr) return nullptr;
    preview->GetSceneNode()->addAnimator(orvane::test::NamedClipsAnimator(mClips));
    preview->LoadAnimation();
    IAnimatedObject* animated = preview->GetAnimatedObject();
    if (animated == nullptr) return nullptr;
    for (int time : {300, 700}) {
      auto* event = new CEffectEvent;
      event->SetRange(time, time);
      mEvents.AddTrackEvent(event);
    }
    animated->SetEventsTrack(&CLevelObject::FireStateSetEvent, mEvents.BuildTrack(), preview);
    gol->GetAnimationPane()->SetObject(preview);
    return animated;
  }
  static void Choose(AnimationControllerPanel* panel, int index) {
    panel->GetAnimationChoice()->SetSelection(index);
    wxCommandEvent chosen(wxEVT_CHOICE, panel->GetAnimationChoice()->GetId());
    chosen.SetInt(index);
    Send(panel->GetAnimationChoice(), chosen);
  }
  static std::vector<std::string> Listed(const wxListBox* list) {
    std::vector<std::string> items;
    for (unsigned i = 0; i < list->GetCount(); ++i) items.push_back(list->GetString(i).utf8_string());
    return items;
  }

  std::vector<std::unique_ptr<CComponentTemplate>> mComponents;
  orvane::test::CClipImage mClips{
      {{"idle", 0.0f, 1000.0f, 0.0f}, {"run", 1000.0f, 1500.0f, 0.0f}, {"blink", 1500.0f, 1500.0f, 0.0f}}};
  CAnimEventSet mEvents;
};

// ---- canvas ----

TEST_F(GOLCanvasGui, PreviewDrawsTheBoxTemplateOverTheBackgroundSetting) {
  if (!MakeLibrary()) return;
  CGOLWindow* gol = Open();
  ASSERT_NE(gol, nullptr);
  CGOLCanvas* canvas = gol->GetCanvasPane();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(gol->GetLayoutManager().GetPane("Canvas").window, canvas);
  ASSERT_NE(canvas->GetSceneManager(), nullptr);
  EXPECT_NE(canvas->GetSceneManager(), CMainOrvaneDevice::GetSingleton()->GetSceneManager());
  EXPECT_NE(dynamic_cast<CGOLCamera*>(canvas->GetCamera()), nullptr);

  // The one light of the scene.
  orvane::scene::CLightSceneNode* light = canvas->GetMainLight();
  ASSERT_NE(light, nullptr);
  EXPECT_STREQ(light->getName(), "GOLMainLight");
  EXPECT_EQ(light->getParent(), canvas->GetSceneManager()->getRootSceneNode());
  EXPECT_EQ(light->getLight()->Type, orvane::video::ELT_DIRECTIONAL);
  EXPECT_FLOAT_EQ(light->getLight()->Intensity, 1.0f);
  EXPECT_EQ(light->getLight()->DiffuseColor.toSColor(), orvane::video::SColor(255, 255, 255, 255));

  Select(gol, "Crate");
  CLevelObject* preview = gol->GetPreviewObject();
  ASSERT_NE(preview, nullptr);
  ASSERT_NE(preview->GetSceneNode(), nullptr);
  EXPECT_EQ(preview->GetSceneNode()->getSceneManager(), canvas->GetSceneManager());
  // The camera looks at the box from where it was, 5 away.
  EXPECT_EQ(canvas->GetCamera()->getTarget(), vector3df(3.0f, 4.0f, 5.0f));

  CMultiWindow* frame = mWindow->GetMultiWindow();
  frame->Show();
  ASSERT_TRUE(PumpUntil([&] { return canvas->IsShownOnScreen(); }));
  gol->Tick(16);
  SaveScreenshot(frame, "GOLCanvasGui_BoxPreview.png");

  // What the display shows of the canvas: the box in the middle, the
  // background "GolBGColor" (80, 80, 80) around it.
  const std::filesystem::path file = std::filesystem::path(platform::files::GetExecutableFolder()) /
                                     "screenshots" / "GOLCanvasGui_BoxPreview.png";
  const wxImage shot(file.string(), wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(shot.IsOk());
  const wxRect area(canvas->GetScreenPosition() - frame->GetScreenPosition(), canvas->GetClientSize());
  ASSERT_TRUE(wxRect(shot.GetSize()).Contains(area)) << "the canvas lies outside the screenshot";
  const wxPoint middle(area.x + area.width / 2, area.y + area.height / 2);
  EXPECT_GE(shot.GetRed(middle.x, middle.y), 200) << "the box is not drawn in the middle";
  EXPECT_LE(shot.GetGreen(middle.x, middle.y), 60);
  EXPECT_LE(shot.GetBlue(middle.x, middle.y), 60);
  int background = 0;
  for (int y = area.y; y < area.GetBottom(); y += 4)
    for (int x = area.x; x < area.GetRight(); x += 4)
      if (shot.GetRed(x, y) == 80 && shot.GetGreen(x, y) == 80 && shot.GetBlue(x, y) == 80) ++background;
  const int samples = ((area.width + 3) / 4) * ((area.height + 3) / 4);
  EXPECT_GT(background, samples / 5) << "little of the background colour shows";
}

TEST_F(GOLCanvasGui, StoredCameraPositionThatIsNotANumberLeavesTheCameraWhereItWas) {
  if (!ShowWindowWithViewports()) return;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  mSettings.SetGOLCameraPos({nan, 1.0f, 2.0f});
  CGOLWindow* gol = Open();
  ASSERT_NE(gol, nullptr);
  const CEditorCamera* camera = gol->GetCanvasPane()->GetCamera();
  ASSERT_NE(camera, nullptr);
  const vector3df at = camera->getPosition();
  EXPECT_TRUE(std::isfinite(at.X) && std::isfinite(at.Y) && std::isfinite(at.Z));
  // The reset position of the settings.
  EXPECT_EQ(at, vector3df(mSettings.GetGOLEditorCameraPosX(), mSettings.GetGOLEditorCameraPosY(),
                          mSettings.GetGOLEditorCameraPosZ()));
}

TEST_F(GOLCanvasGui, TheMouseMovesTheCameraOnlyInTheSelectionEditMode) {
  if (!MakeLibrary()) return;
  CGOLWindow* gol = Open();
  ASSERT_NE(gol, nullptr);
  CGOLCanvas* canvas = gol->GetCanvasPane();
  CEditorCamera* camera = canvas->GetCamera();
  ASSERT_NE(camera, nullptr);
  const struct {
    int editMode;
    bool follows;
  } cases[] = {{1, true}, {0, false}, {2, false}, {3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.editMode);
    mSettings.SetEditMode(c.editMode);
    Mouse(canvas, wxEVT_LEFT_DOWN, 20, 20);
    EXPECT_EQ(camera->IsMouseButtonDown(0), c.follows);
    Mouse(canvas, wxEVT_LEFT_UP, 20, 20);
    mSettings.SetEditMode(1);
    Mouse(canvas, wxEVT_LEFT_UP, 20, 20);
    EXPECT_FALSE(camera->IsMouseButtonDown(0));
  }
}

TEST_F(GOLCanvasGui, LeavingDuringADragWarpsThePointerToTheOppositeEdgeInsideTheCanvas) {
  if (!MakeLibrary()) return;
  mSettings.GetCameraProperties(2)->SetScheme(5);
  CGOLWindow* gol = Open();
  ASSERT_NE(gol, nullptr);
  mWindow->GetMultiWindow()->Show();
  CGOLCanvas* canvas = gol->GetCanvasPane();
  ASSERT_TRUE(PumpUntil([&] { return canvas->IsShownOnScreen(); }));
  CEditorCamera* camera = canvas->GetCamera();
  mSettings.SetEditMode(1);
  Mouse(canvas, wxEVT_LEFT_DOWN, 30, 40);
  ASSERT_TRUE(camera->IsMouseButtonDown(0));
  const wxSize size = canvas->GetSize();
  const struct {
    wxPoint out;
    wxPoint in;
  } cases[] = {{{size.x + 7, 40}, {7, 40}},
               {{-6, 40}, {size.x - 6, 40}},
               {{30, size.y + 9}, {30, 9}},
               {{30, -3}, {30, size.y - 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.out.x << ", " << c.out.y);
    Mouse(canvas, wxEVT_LEAVE_WINDOW, c.out.x, c.out.y);
    const wxPoint expected = canvas->ClientToScreen(c.in);
    EXPECT_TRUE(PumpUntil([&] { return wxGetMousePosition() == expected; }))
        << wxGetMousePosition().x << ", " << wxGetMousePosition().y;
    // The drag goes on.
    EXPECT_TRUE(camera->IsMouseButtonDown(0));
  }
  Mouse(canvas, wxEVT_LEFT_UP, 30, 40);
}

// A canvas of its own in a frame, as the library editor makes it.
class GOLCanvasAlone : public GOLCanvasGui {
 protected:
  CRecordingGOLCanvas* Make() {
    if (!ShowWindowWithViewports()) return nullptr;
    mFrame = new wxFrame(nullptr, wxID_ANY, "canvas", wxDefaultPosition, wxSize(300, 200));
    mFrame->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& key) { mParentKeys.push_back(key.GetKeyCode()); });
    auto* canvas = new CRecordingGOLCanvas(mFrame);
    canvas->CreateControlCanvas();
    canvas->Init(0);
    return canvas;
  }
  ~GOLCanvasAlone() override {
    if (mFrame) mFrame->Destroy();
  }
  wxFrame* mFrame = nullptr;
  std::vector<int> mParentKeys;
};

TEST_F(GOLCanvasAlone, LeavingWithNoDragButtonHeldReleasesButtonsZeroOneAndTwo) {
  CRecordingGOLCanvas* canvas = Make();
  if (canvas == nullptr) return;
  Mouse(canvas, wxEVT_ENTER_WINDOW, 5, 5);
  EXPECT_TRUE(canvas->sent.empty());
  Mouse(canvas, wxEVT_LEAVE_WINDOW, 400, 5);
  EXPECT_EQ(canvas->sent,
            (std::vector<int>{tbx::IET_MOUSE_BTN_UP, tbx::IET_MOUSE_BTN_UP, tbx::IET_MOUSE_BTN_UP}));
  EXPECT_EQ(canvas->buttons, (std::vector<int>{0, 1, 2}));
}

TEST_F(GOLCanvasAlone, KeysByControlScheme) {
  CRecordingGOLCanvas* canvas = Make();
  if (canvas == nullptr) return;
  lanthorn::test::library_canvas_keys::CheckKeysByControlScheme(canvas, mSettings.GetCameraProperties(2), canvas->keys,
                                                                mParentKeys, [&](int code) { Press(canvas, code); });
}

TEST_F(GOLCanvasAlone, AFrameStepDrawsTheCanvasSceneFromItsCamera) {
  CRecordingGOLCanvas* canvas = Make();
  if (canvas == nullptr) return;
  mFrame->Show();
  ASSERT_TRUE(PumpUntil([&] { return canvas->IsShownOnScreen(); }));
  CCustomSceneManager* scene = canvas->GetSceneManager();
  ASSERT_NE(scene, nullptr);
  scene->setActiveCamera(nullptr);
  canvas->RequestDraw();
  canvas->AnimateAndRender(40);
  EXPECT_EQ(scene->getActiveCamera().get(), canvas->GetCamera());
  EXPECT_FALSE(canvas->IsDrawPending());
}

// ---- camera ----

TEST_F(GOLCanvasGui, CameraAimsAtThePreviewWithTheFirstModifierOnly) {
  if (!MakeLibrary()) return;
  mSettings.GetCameraProperties(2)->SetScheme(2);
  CGOLWindow* gol = Open();
  ASSERT_NE(gol, nullptr);
  CEditorCamera* camera = gol->GetCanvasPane()->GetCamera();
  ASSERT_NE(camera, nullptr);
  EXPECT_TRUE(camera->HasFocusTarget());
  EXPECT_TRUE(camera->OrbitsWithModifier());
  EXPECT_FALSE(CEditorCamera().OrbitsWithModifier());
  EXPECT_FALSE(CEditorCamera().HasFocusTarget());
  const int first = ModifierKey(camera->GetFirstModifier());
  const int second = ModifierKey(camera->GetSecondModifier());
  ASSERT_NE(first, second) << "the scheme needs two modifiers";

  const vector3df elsewhere(7.0f, 7.0f, 7.0f);
  // Without a preview the camera aims at the origin.
  camera->setTarget(elsewhere);
  CameraKey(camera, first, true);
  EXPECT_EQ(camera->getTarget(), vector3df(0.0f, 0.0f, 0.0f));
  CameraKey(camera, first, false);

  Select(gol, "Crate");
  ASSERT_NE(gol->GetPreviewObject(), nullptr);
  const struct {
    bool secondHeld;
    vector3df target;
  } cases[] = {{false, vector3df(3.0f, 4.0f, 5.0f)}, {true, elsewhere}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.secondHeld);
    camera->setTarget(elsewhere);
    if (c.secondHeld) CameraKey(camera, second, true);
    CameraKey(camera, first, true);
    EXPECT_EQ(camera->getTarget(), c.target);
    CameraKey(camera, first, false);
    if (c.secondHeld) CameraKey(camera, second, false);
  }
  // The same through the hook a drag runs.
  camera->setTarget(elsewhere);
  CameraKey(camera, first, true);
  camera->AimAtSelection();
  EXPECT_EQ(camera->getTarget(), vector3df(3.0f, 4.0f, 5.0f));
  CameraKey(camera, first, false);
}

TEST_F(GOLCanvasGui, ZAimsAtThePreviewAndMovesNothingWithoutOne) {
  if (!MakeLibrary()) return;
  CGOLWindow* gol = Open();
  ASSERT_NE(gol, nullptr);
  CGOLCanvas* canvas = gol->GetCanvasPane();
  CEditorCamera* camera = canvas->GetCamera();
  ASSERT_NE(camera, nullptr);
  const vector3df position = camera->getPosition();
  const vector3df target = camera->getTarget();
  Press(canvas, 'Z');
  EXPECT_EQ(camera->getPosition(), position);
  EXPECT_EQ(camera->getTarget(), target);

  Select(gol, "Crate");
  camera->setTarget(vector3df(-1.0f, -1.0f, -1.0f));
  Press(canvas, 'z');
  EXPECT_EQ(camera->getTarget(), vector3df(3.0f, 4.0f, 5.0f));
}

// ---- animation controller ----

TEST_F(GOLCanvasGui, AnimationControllerPlaysTheAnimatedTemplate) {
  if (!MakeLibrary()) return;
  CGOLWindow* gol = Open();
  ASSERT_NE(gol, nullptr);
  AnimationControllerPanel* panel = gol->GetAnimationPane();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(gol->GetLayoutManager().GetPane("Animation Controller").window, panel);
  EXPECT_FALSE(panel->IsEnabled());

  Select(gol, "Walker");
  IAnimatedObject* animated = Animate(gol);
  ASSERT_NE(animated, nullptr);
  EXPECT_TRUE(panel->IsEnabled());
  EXPECT_EQ(panel->GetObject(), gol->GetPreviewObject());
  EXPECT_EQ(panel->GetSpeedText()->GetValue(), "1");
  EXPECT_EQ(panel->GetSpeedSlider()->GetValue(), 100);
  EXPECT_EQ(panel->GetPlayButton()->GetLabel(), "Play");
  std::vector<std::string> choices;
  for (const wxString& name : panel->GetAnimationChoice()->GetStrings())
    choices.push_back(name.utf8_string());
  EXPECT_EQ(choices, (std::vector<std::string>{"idle", "run", "blink"}));

  // Choosing shows the first frame and does not play.
  Choose(panel, 0);
  EXPECT_EQ(animated->GetPlaybackState().clip, 0);
  EXPECT_EQ(panel->GetTimeline()->GetMin(), 0);
  EXPECT_EQ(panel->GetTimeline()->GetMax(), 999);
  EXPECT_EQ(panel->GetTimeline()->GetValue(), 0);
  EXPECT_FALSE(panel->IsPlaying());
  gol->Tick(300);
  EXPECT_EQ(animated->GetPlaybackState().time, 0);

  // Moving the timeline while paused shows that frame.
  panel->GetTimeline()->SetValue(400);
  wxScrollEvent moved(wxEVT_SCROLL_THUMBTRACK, panel->GetTimeline()->GetId(), 400);
  Send(panel->GetTimeline(), moved);
  EXPECT_EQ(animated->GetPlaybackState().time, 400);
  EXPECT_FLOAT_EQ(animated->GetAnimator()->getTimelineController()->getCurrentTime(), 400.0f);

  // Playing wraps the looping clip and lists its events in firing order.
  panel->GetTimeline()->SetValue(0);
  wxScrollEvent rewound(wxEVT_SCROLL_CHANGED, panel->GetTimeline()->GetId(), 0);
  Send(panel->GetTimeline(), rewound);
  wxCommandEvent click(wxEVT_BUTTON, panel->GetPlayButton()->GetId());
  Send(panel->GetPlayButton(), click);
  EXPECT_TRUE(panel->IsPlaying());
  EXPECT_EQ(panel->GetPlayButton()->GetLabel(), "Pause");
  gol->Tick(500);
  EXPECT_EQ(panel->GetTimeline()->GetValue(), 500);
  gol->Tick(700);
  EXPECT_EQ(panel->GetTimeline()->GetValue(), 200);
  EXPECT_EQ(Listed(panel->GetEventList()), (std::vector<std::string>{"0", "1"}));
  mWindow->GetMultiWindow()->Show();
  SaveScreenshot(mWindow->GetMultiWindow(), "GOLCanvasGui_AnimationController.png");

  // Another choice clears the list; a clip of length 0 has frame 0 only
  // (GTK widens an empty slider range by one).
  Choose(panel, 2);
  EXPECT_TRUE(Listed(panel->GetEventList()).empty());
  EXPECT_EQ(panel->GetTimeline()->GetMin(), 0);
  EXPECT_LE(panel->GetTimeline()->GetMax(), 1);
  EXPECT_EQ(panel->GetTimeline()->GetValue(), 0);
  gol->Tick(50);
  Send(panel->GetPlayButton(), click);
  EXPECT_EQ(panel->GetPlayButton()->GetLabel(), "Play");

  // A group disables the panel; the preview stays.
  Select(gol, "Props");
  EXPECT_FALSE(panel->IsEnabled());
  EXPECT_EQ(panel->GetObject(), nullptr);
  EXPECT_NE(gol->GetPreviewObject(), nullptr);
}

TEST_F(GOLCanvasGui, SpeedTextSetsTheSliderAndTheSpeedOnlyForAReadableNumberInRange) {
  if (!MakeLibrary()) return;
  CGOLWindow* gol = Open();
  ASSERT_NE(gol, nullptr);
  Select(gol, "Walker");
  IAnimatedObject* animated = Animate(gol);
  ASSERT_NE(animated, nullptr);
  AnimationControllerPanel* panel = gol->GetAnimationPane();
  Choose(panel, 0);
  const struct {
    const char* text;
    int slider;
    float speed;
  } cases[] = {{"2.5", 250, 2.5f}, {"0.5x", 50, 0.5f}, {"nan", 50, 0.5f},   {"1e40", 50, 0.5f},
               {"abc", 50, 0.5f},  {"-1", 50, 0.5f},   {"10", 1000, 10.0f}, {"", 1000, 10.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    panel->GetSpeedText()->ChangeValue(c.text);
    // The box loses the focus.
    wxFocusEvent left(wxEVT_KILL_FOCUS, panel->GetSpeedText()->GetId());
    Send(panel->GetSpeedText(), left);
    EXPECT_EQ(panel->GetSpeedSlider()->GetValue(), c.slider);
    EXPECT_FLOAT_EQ(animated->GetPlaybackState().speed, c.speed);
  }
  // The slider writes its speed into the text.
  panel->GetSpeedSlider()->SetValue(75);
  wxScrollEvent scrolled(wxEVT_SCROLL_THUMBRELEASE, panel->GetSpeedSlider()->GetId(), 75);
  Send(panel->GetSpeedSlider(), scrolled);
  EXPECT_EQ(panel->GetSpeedText()->GetValue(), "0.75");
  EXPECT_FLOAT_EQ(animated->GetPlaybackState().speed, 0.75f);
}

}  // namespace golcanvas_gui_test
