// The main window's "Curve Editor" pane: its canvas counts whole time units
// from the start, and with the harbour sample level open it shows the curves
// of the object selected in the level object tree, the next selection taking
// their place; a right click on a key opens the key editor beside it and its
// out button the tangent type popup. Screenshots of the window with the pane
// showing a selected object's two curves over the grid, then with the key
// editor and then the tangent popup open, go to screenshots/
// CurveEditorPaneGui.png, CurveEditorKeyPopupGui.png and
// CurveEditorTangentPopupGui.png beside the test binary.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "CurveEditor/CurveEditorFrame.h"
#include "CurveEditor/CurveEditorToolsPanel.h"
#include "CurveEditor/CurveTrack.h"
#include "CurveEditor/KeyEditorPopup.h"
#include "CurveEditor/TangentTypePopup.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/LevelWindow.h"
#include "MainWindow/MainWindow.h"
#include "ObjectExplorer/ObjectsExplorerTree.h"
#include "mainWindowFixture.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "renderDeviceWindow.h"
#include "testSupport.h"
#include "wxGuiTest.h"
#include "buildPaths.h"

namespace curve_editor_pane_gui_test {

namespace tfs = std::filesystem;

class CurveEditorPaneGui : public lanthorn::test::MainWindowFixture {};

TEST_F(CurveEditorPaneGui, CanvasStartsAtOneFrameASecondWithItsGridBuilt) {
  if (!MakeWindow()) return;
  CurveEditorFrame* pane = mWindow->GetCurveEditor();
  ASSERT_NE(pane, nullptr);
  CurveEditorCanvas* canvas = pane->GetCanvas();
  EXPECT_EQ(canvas->m_fps, 1.0f);
  ASSERT_FALSE(canvas->m_verticalLines.empty());
  // The default view (times -1 .. 2) at one frame a unit: a line at every
  // unit from -2 to 3, only 0 labelled.
  std::vector<float> xs;
  std::vector<std::string> labels;
  for (const GridLine& line : canvas->m_verticalLines) {
    xs.push_back(line.x0);
    if (!line.label.empty()) labels.push_back(line.label.ToStdString());
  }
  EXPECT_EQ(xs, (std::vector<float>{-2, -1, 0, 1, 2, 3}));
  EXPECT_EQ(labels, std::vector<std::string>{"0"});
  EXPECT_FALSE(canvas->m_horizontalLines.empty());
  EXPECT_TRUE(pane->GetCurves().empty());
}

// The sample level's ids used here.
enum : int {
  kQuay = 1001,
  kGuard = 1006,
  kMerchant = 1007,
};

struct SEngineDevice : lanthorn::test::SStagedEngineDevice {
  SEngineDevice() : SStagedEngineDevice("lanthorn-curve-pane") {}
};

// The sample, copied, with a second curve "FadeOut" in the behaviour
// component; the guard's falls from 1 to 0 in the level, the others keep the
// property's default.
class CurveEditorSampleGui : private SEngineDevice, public lanthorn::test::MainWindowFixture {
 protected:
  void TearDown() override {
    delete mWindow;
    mWindow = nullptr;
    if (wxTheApp) wxTheApp->Yield(true);
    mLevel.ClearLevel();
    platform::dialogs::SetInteractive(false);
  }

  static void InsertBefore(const tfs::path& file, const std::string& before, const std::string& text) {
    std::string content = lanthorn::test::ReadAll(file);
    const size_t at = content.find(before);
    ASSERT_NE(at, std::string::npos) << before << " in " << file;
    content.insert(at, text);
    lanthorn::test::WriteAll(file, content);
  }

  // The main window on screen with the sample level open, its tool pictures
  // taken from the build's engine folder; false when the test cannot go on.
  bool OpenSample() {
    EXPECT_EQ(platform::registry::SetString("Software\\Hollenby\\Lanthorn", "Path", LANTHORN_ENGINE_FOLDER),
              platform::registry::Status::kOk);
    const tfs::path copy = mDir.path() / "harbour";
    tfs::copy(tfs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples", copy,
              tfs::copy_options::recursive);
    InsertBefore(copy / "libraries" / "harbour_components.xml", "<property type=\"vector2d\" name=\"UVOffset\"",
                 "<property type=\"curve\" name=\"FadeOut\" value=\"\" />\n\t\t");
    // The guard's properties come first in the level.
    InsertBefore(copy / "levels" / "harbour_day.lv", "<p name=\"UVOffset\"",
                 "<p name=\"FadeOut\" value=\"3\">\n"
                 "<color value=\"0 128 255\" />\n<visible value=\"true\" />\n<keys count=\"3\">\n"
                 "<key time=\"0.000000\" value=\"1.000000\">\n"
                 "<tangent x=\"-0.5000000\" y=\"0.000000\" type=\"2\" dir=\"left\" />\n"
                 "<tangent x=\"0.5000000\" y=\"0.000000\" type=\"2\" dir=\"right\" />\n</key>\n"
                 "<key time=\"1.000000\" value=\"0.800000\">\n"
                 "<tangent x=\"-0.5000000\" y=\"0.000000\" type=\"2\" dir=\"left\" />\n"
                 "<tangent x=\"0.5000000\" y=\"0.000000\" type=\"2\" dir=\"right\" />\n</key>\n"
                 "<key time=\"2.000000\" value=\"0.000000\">\n"
                 "<tangent x=\"-0.5000000\" y=\"0.000000\" type=\"2\" dir=\"left\" />\n"
                 "<tangent x=\"0.5000000\" y=\"0.000000\" type=\"2\" dir=\"right\" />\n</key>\n"
                 "</keys>\n</p>\n");
    if (HasFailure() || !MakeWindow()) return false;
    mWindow->Show();
    EXPECT_TRUE(PumpUntil([this] { return mWindow->GetLevelWindow(3)->IsShownOnScreen(); }));
    // The viewports may not start here (no OpenGL); the pane does not need them.
    mWindow->InitViewports();
    {
      lanthorn::test::ScriptedDialogs dialogs;
      dialogs.answer = platform::dialogs::Answer::No;
      dialogs.paths = {(copy / "levels" / "harbour_day.lv").string()};
      wxCommandEvent open;
      mWindow->OnOpenLevel(open);
    }
    EXPECT_EQ(mLevel.GetLevelFileName(), "harbour_day.lv") << LevelObjectFixture::Entries();
    mTree = mLevel.GetObjectsExplorer();
    mPane = mWindow->GetCurveEditor();
    EXPECT_TRUE(mTree != nullptr && mPane != nullptr);
    if (HasFailure()) return false;
    EXPECT_TRUE(PumpUntil([this] { return mTree->IsShownOnScreen() && mPane->GetCanvas()->IsShownOnScreen(); }));
    return !HasFailure();
  }

  // The object alone selected, as a click on its label in the level object tree does.
  void Select(int id) {
    mSelection.ClearSelection();
    mSelection.Select(mLevel.GetObjectById(id));
    ASSERT_TRUE(PumpUntil([&] {
      return mSelection.GetSelectionCount() == 1 && mSelection.GetSelection().front().object == mLevel.GetObjectById(id);
    })) << id;
  }

  // The tracks of the object's two curve properties, in the component's order.
  std::vector<CurveTrack*> CurvesOf(int id) const {
    std::vector<CurveTrack*> tracks;
    CLevelObject* object = mLevel.GetObjectById(id);
    for (const char* name : {"FadeIn", "FadeOut"}) {
      CBaseProperty* property =
          object && object->GetTemplate() ? object->GetTemplate()->FindProperty(name, "Behaviour") : nullptr;
      tracks.push_back(property && property->IsCurveProperty() ? property->AsCurveProperty()->GetTrack() : nullptr);
    }
    return tracks;
  }

  lanthorn::test::ScopedTempDir mConfigDir{"lanthorn-curve-pane-config"};
  lanthorn::test::ScopedEnv mConfig{"XDG_CONFIG_HOME", mConfigDir.path().string().c_str()};
  ObjectsExplorerTree* mTree = nullptr;
  CurveEditorFrame* mPane = nullptr;
};

// Pixels of the image inside the rectangle for which the test holds.
template <typename Test>
int CurvePaneCount(const wxImage& image, const wxRect& area, Test test) {
  int count = 0;
  for (int y = std::max(area.y, 0); y < std::min(area.GetBottom() + 1, image.GetHeight()); ++y)
    for (int x = std::max(area.x, 0); x < std::min(area.GetRight() + 1, image.GetWidth()); ++x)
      if (test(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y))) ++count;
  return count;
}

TEST_F(CurveEditorSampleGui, SelectionShowsTheObjectsCurvesAndTheNextOneReplacesThem) {
  if (!OpenSample()) return;
  CurveEditorCanvas* canvas = mPane->GetCanvas();
  EXPECT_TRUE(canvas->m_tracks.empty());

  struct Step {
    const char* name;
    int id;
    bool curves;
  };
  const Step steps[] = {
      {"the guard", kGuard, true},
      {"the quay, which has no curve", kQuay, false},
      {"the merchant", kMerchant, true},
      {"the guard again", kGuard, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    Select(step.id);
    if (step.curves) {
      const std::vector<CurveTrack*> expected = CurvesOf(step.id);
      ASSERT_EQ(expected.size(), 2u);
      EXPECT_NE(expected[0], nullptr);
      EXPECT_NE(expected[1], nullptr);
      EXPECT_EQ(canvas->m_tracks, expected);
      for (const CurveTrack* track : canvas->m_tracks) EXPECT_EQ(track ? track->m_owner : nullptr, canvas);
    } else {
      EXPECT_TRUE(canvas->m_tracks.empty());
    }
  }
  // The guard's curves: FadeIn rises from 0 to 1 over times 0 .. 2, FadeOut falls from 1 to 0.
  ASSERT_EQ(canvas->m_tracks.size(), 2u);
  EXPECT_EQ(canvas->m_tracks[0]->m_keys.size(), 2u);
  EXPECT_EQ(canvas->m_tracks[1]->m_keys.size(), 3u);

  // The automatic fit: times 0 .. 2 and values 0 .. 1 of both, 1.2 times the half spans.
  CurveEditorToolsPanel* bar = mPane->GetToolsPanel();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->FindById(ID_CURVE_ZOOM_AUTO), nullptr) << "the tool pictures were found";
  wxCommandEvent fit(wxEVT_TOOL, ID_CURVE_ZOOM_AUTO);
  fit.SetEventObject(bar);
  bar->GetEventHandler()->ProcessEvent(fit);
  EXPECT_FLOAT_EQ(canvas->m_viewCenterTime, 1.0f);
  EXPECT_FLOAT_EQ(canvas->m_viewCenterValue, 0.5f);
  EXPECT_FLOAT_EQ(canvas->m_viewHalfTime, 1.2f);
  EXPECT_FLOAT_EQ(canvas->m_viewHalfValue, 0.6f);

  SaveScreenshot(mWindow, "CurveEditorPaneGui.png");
  // On screen: the grid and both curves, seen through the shading (neither
  // track has a range, so the whole plot lies outside it).
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  const wxImage shot((tfs::path(platform::files::GetExecutableFolder()) / "screenshots" / "CurveEditorPaneGui.png")
                         .string(),
                     wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(shot.IsOk());
  const wxPoint origin = canvas->GetScreenPosition() - mWindow->GetScreenRect().GetPosition();
  const wxSize size = canvas->GetClientSize();
  const wxRect plot(origin.x + canvas->GetMarginLeft() + 2, origin.y + 2, size.x - canvas->GetMarginLeft() - 4,
                    size.y - canvas->m_marginBottom - 4);
  ASSERT_GT(plot.width, 20);
  ASSERT_GT(plot.height, 20);
  // (255, 160, 0) and (0, 128, 255) under (99, 70, 70) at alpha 100: about (194, 125, 27) and (39, 105, 182).
  const int orange = CurvePaneCount(shot, plot, [](int r, int g, int b) { return r - b > 100 && g - b > 50; });
  const int blue = CurvePaneCount(shot, plot, [](int r, int, int b) { return b - r > 100; });
  EXPECT_GT(orange, plot.width / 3) << "FadeIn";
  EXPECT_GT(blue, plot.width / 3) << "FadeOut";
  // Grid lines: (171, 171, 171) under the same shading, about (143, 131, 131).
  const int grid = CurvePaneCount(shot, plot, [](int r, int g, int b) {
    return std::abs(r - 143) <= 6 && std::abs(g - 131) <= 6 && std::abs(b - 131) <= 6;
  });
  EXPECT_GT(grid, plot.height) << "grid lines";
}

TEST_F(CurveEditorSampleGui, ARightClickOnAKeyOpensTheKeyEditorBesideItAndANewSelectionEmptiesIt) {
  if (!OpenSample()) return;
  Select(kGuard);
  CurveEditorCanvas* canvas = mPane->GetCanvas();
  ASSERT_EQ(canvas->m_tracks.size(), 2u);
  CurveTrack* fadeOut = canvas->m_tracks[1];
  ASSERT_EQ(fadeOut->m_keys.size(), 3u);
  // Times 0 .. 2 across the pane, so that the key at time 1 lies well inside it.
  canvas->m_viewCenterTime = 1.0f;
  canvas->m_viewCenterValue = 0.5f;
  canvas->SetZoom(1.5f, 1.0f);
  CurveKey* key = fadeOut->m_keys[1];
  const int x = canvas->TimeToPixelX(key->m_time), y = canvas->ValueToPixelY(key->m_value);
  wxMouseEvent right(wxEVT_RIGHT_DOWN);
  right.m_x = x;
  right.m_y = y;
  right.SetEventObject(canvas);
  canvas->GetEventHandler()->ProcessEvent(right);

  KeyEditorPopup* popup = canvas->m_keyEditor;
  ASSERT_TRUE(popup->IsShown());
  EXPECT_EQ(fadeOut->m_selection, std::vector<CurveKey*>{key});
  EXPECT_TRUE(canvas->m_tracks[0]->m_selection.empty());
  // One frame a time unit in the main window.
  EXPECT_EQ(popup->m_timeText->GetValue(), "1.000");
  EXPECT_EQ(popup->m_valueText->GetValue(), "0.800");
  EXPECT_EQ(popup->m_keyNoLabel->GetLabel(), "KeyNo : 1");
  const wxPoint pointer = canvas->ClientToScreen(wxPoint(x, y));
  EXPECT_LE(std::abs(popup->GetScreenPosition().x - pointer.x), 40);
  EXPECT_LE(std::abs(popup->GetScreenPosition().y - pointer.y), 40);
  SaveScreenshot(mWindow, "CurveEditorKeyPopupGui.png", false);

  wxCommandEvent out(wxEVT_BUTTON, popup->m_outTangentTypeButton->GetId());
  out.SetEventObject(popup->m_outTangentTypeButton);
  popup->m_outTangentTypeButton->GetEventHandler()->ProcessEvent(out);
  TangentTypePopup* tangents = popup->m_tangentPopup;
  ASSERT_TRUE(tangents->IsShown());
  // Bezier: the bezier tool lies over the button.
  EXPECT_EQ(tangents->GetPosition(), popup->m_outTangentTypeButton->GetScreenPosition() - wxPoint(0, 78));
  SaveScreenshot(mWindow, "CurveEditorTangentPopupGui.png", false);

  // Another selection: the inspector clears the pane, the popups let go of the keys.
  Select(kQuay);
  EXPECT_TRUE(canvas->m_tracks.empty());
  EXPECT_FALSE(tangents->IsShown());
  EXPECT_TRUE(tangents->m_entries.empty());
  EXPECT_EQ(popup->m_valueText->GetValue(), "");
  EXPECT_FALSE(popup->m_valueText->IsEnabled());
  // The tracks stay with their properties.
  EXPECT_EQ(CurvesOf(kGuard)[1]->m_keys.size(), 3u);
}

}  // namespace curve_editor_pane_gui_test
