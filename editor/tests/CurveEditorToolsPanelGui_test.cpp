// The curve editor's tool bar: its tools, pictures and fields, the view fits,
// the discretisation switches, the two number fields, the key commands and
// their notifications, the wheel over the bar, and the engine path read from
// the registry. The bar's pictures come from the build's engine folder.
#include <algorithm>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "CurveEditor/CurveEditorCanvas.h"
#include "CurveEditor/CurveEditorFrame.h"
#include "CurveEditor/CurveEditorToolsPanel.h"
#include "CurveEditor/CurveTrack.h"
#include "CurveEditor/wxCurveEditorEvent.h"
#include "formTable.h"
#include "platform/registry.h"
#include "testSupport.h"
#include "wxGuiTest.h"
#include "buildPaths.h"

namespace curve_editor_tools_panel_test {

namespace fs = std::filesystem;

// These are the picture names without their endings. The plain bar reads name.bmp and the compact
// one name16.bmp, for instance step.bmp and step16.bmp.
const char* const kToolNames[] = {"move",
                                  "add",
                                  "del",
                                  "step",
                                  "linear",
                                  "bezier",
                                  "zoom_h",
                                  "zoom_v",
                                  "zoom_auto",
                                  "show_value",
                                  "discretnonuniform",
                                  "discret"};

// The engine folder of these tests: a copy of the generated one, named in a
// registry of its own; every test puts back its pictures before it starts.
struct ToolsEngineFolder {
  lanthorn::test::ScopedTempDir root{"lanthorn-curve-tools"};
  // The engine folder and the registry's folder lie side by side under one root, so putting the
  // pictures back doesn't touch the registry file.
  fs::path Engine() const { return root.path() / "engine"; }
  fs::path Config() const { return root.path() / "config"; }
  fs::path Pictures() const { return Engine() / "media" / "CurveEditor"; }
  // Files that a test removed are copied in again and existing ones are overwritten. Files added
  // by a test would stay, as nothing is deleted here.
  void Restore() const {
    fs::create_directories(Pictures());
    fs::copy(fs::path(LANTHORN_ENGINE_FOLDER) / "media" / "CurveEditor", Pictures(),
             fs::copy_options::overwrite_existing | fs::copy_options::recursive);
  }
};

const ToolsEngineFolder& EngineFolder() {
  // Made at the first call and kept until the process ends, so the tests share one folder and the
  // path stored in the registry stays valid from one test to the next.
  static const ToolsEngineFolder folder;
  return folder;
}

// The environment is redirected when the fixture is built, then SetUp restores the pictures,
// stores the engine path in the test's own registry and checks that it is read back. Only after
// that may MakeBar run, since the bar looks for its pictures under that path.
class CurveEditorToolsPanelGui : public WxGuiTest {
 protected:
  void SetUp() override {
    // A skip here leaves out the test body, but TearDown still runs, with mFrame null.
    if (!StartWindows()) GTEST_SKIP() << "no display";
    EngineFolder().Restore();
    ASSERT_EQ(platform::registry::SetString("Software\\Hollenby\\Lanthorn", "Path",
                                            EngineFolder().Engine().string()),
              platform::registry::Status::kOk);
    // Tests run before these in the same process may have read another one.
    ASSERT_EQ(GetEnginePath(), EngineFolder().Engine().string());
    mFrame = new wxFrame(nullptr, wxID_ANY, "CurveEditorToolsPanelGui", wxDefaultPosition, wxSize(640, 400));
    auto* panel = new wxPanel(mFrame);
    mCanvas = new CurveEditorCanvas(panel, 1);
    // A fixed size for the canvas keeps the view and its grid from depending on how the window was
    // laid out.
    mCanvas->SetClientSize(325, 251);
  }
  void TearDown() override {
    // The frame takes the panel, the canvas and the bar with it, and deleting null does nothing.
    // The tracks are destroyed later, with the fixture, so the canvas doesn't outlive the tracks
    // it points to.
    delete mFrame;
    StopWindows();
  }

  CurveEditorToolsPanel* MakeBar(int compact = 1) {
    // The bar's parent is the panel, the frame's first child, which makes the bar a sibling of the
    // canvas and leaves its deletion to the panel.
    mBar = new CurveEditorToolsPanel(mFrame->GetChildren().front(), mCanvas, compact);
    return mBar;
  }
  // Clicks a tool as the toolkit does: check tools change state first.
  void Click(int id) {
    const wxToolBarToolBase* tool = mBar->FindById(id);
    // The new state has to be set before the event goes out, as sending an event by hand doesn't
    // switch the tool. Radio tools aren't switched here, so a click on add changes the canvas mode
    // but not the tool's own state.
    if (tool && tool->GetKind() == wxITEM_CHECK) mBar->ToggleTool(id, !mBar->GetToolState(id));
    wxCommandEvent event(wxEVT_TOOL, id);
    event.SetEventObject(mBar);
    mBar->GetEventHandler()->ProcessEvent(event);
  }
  CurveTrack* Track(const std::vector<std::pair<float, float>>& keys) {
    // The fixture owns the tracks and the canvas gets plain pointers. Each track has its own
    // allocation, so its address stays the same while the vector grows. ClearCurves has to come
    // before mTracks.clear().
    mTracks.push_back(std::make_unique<CurveTrack>(0.0f, 0.0f, nullptr));
    for (const auto& [time, value] : keys)
      mTracks.back()->AddKey(new CurveKey(time, value, TANGENT_LINEAR, TANGENT_LINEAR));
    mCanvas->AddCurve(mTracks.back().get());
    return mTracks.back().get();
  }

  // As a member this is set before SetUp runs, so the registry calls there already use the test's
  // own folder and leave the user's settings alone.
  lanthorn::test::ScopedEnv mConfig{"XDG_CONFIG_HOME", EngineFolder().Config().string().c_str()};
  wxFrame* mFrame = nullptr;
  CurveEditorCanvas* mCanvas = nullptr;
  CurveEditorToolsPanel* mBar = nullptr;
  std::vector<std::unique_ptr<CurveTrack>> mTracks;
};

TEST_F(CurveEditorToolsPanelGui, HasTheTwelveToolsInOrderThenTheTwoFields) {
  MakeBar();
  struct Row {
    int id;
    wxItemKind kind;
    const char* shortHelp;
    const char* longHelp;
  };
  // The order on the bar isn't the order of the ids: move comes before add, step before linear,
  // and the non-uniform switch before the uniform one. A separator is marked by the id -1.
  const std::vector<Row> rows = {
      {6001, wxITEM_RADIO, "move", "move keys"},
      {6000, wxITEM_RADIO, "add", "create a animation key"},
      {6002, wxITEM_NORMAL, "delete", "delete keys"},
      {-1, wxITEM_SEPARATOR, "", ""},
      {6004, wxITEM_NORMAL, "step", "set tangents to step"},
      {6003, wxITEM_NORMAL, "linear", "set tangents to linear"},
      {6005, wxITEM_NORMAL, "bezier", "set tangents to bezier"},
      {-1, wxITEM_SEPARATOR, "", ""},
      {6006, wxITEM_NORMAL, "Horizontally zoom", "Horizontally zoom"},
      {6007, wxITEM_NORMAL, "Vertically zoom", "Vertically zoom"},
      {6008, wxITEM_NORMAL, "Auto zoom", "Auto zoom"},
      {-1, wxITEM_SEPARATOR, "", ""},
      {6009, wxITEM_CHECK, "Display Values", "Display Values"},
      {6011, wxITEM_CHECK, "Discretization Non Uniform", "Discretization Non Uniform Preview"},
      {6010, wxITEM_CHECK, "Discretization", "Discretization Preview"},
  };
  // The two labels and two text fields count as tools as well: 15 rows and 4 controls make 19,
  // with the controls at positions 15 to 18.
  ASSERT_EQ(mBar->GetToolsCount(), rows.size() + 4);
  for (size_t i = 0; i < rows.size(); ++i) {
    const wxToolBarToolBase* tool = mBar->GetToolByPos(static_cast<int>(i));
    ASSERT_NE(tool, nullptr) << i;
    if (rows[i].kind == wxITEM_SEPARATOR) {
      EXPECT_TRUE(tool->IsSeparator()) << i;
      continue;
    }
    EXPECT_EQ(tool->GetId(), rows[i].id) << i;
    EXPECT_EQ(tool->GetKind(), rows[i].kind) << i;
    EXPECT_EQ(tool->GetShortHelp(), rows[i].shortHelp) << i;
    EXPECT_EQ(tool->GetLongHelp(), rows[i].longHelp) << i;
    EXPECT_TRUE(tool->GetNormalBitmap().IsOk()) << i;
  }
  EXPECT_EQ(mBar->m_moveTool, mBar->FindById(6001));
  EXPECT_EQ(mBar->m_discretizationTool, mBar->FindById(6010));
  EXPECT_TRUE(mBar->GetToolState(6001));
  EXPECT_FALSE(mBar->GetToolState(6000));
  EXPECT_EQ(mBar->GetName(), "toolbar");
  // The fields follow the tools, as controls of the bar.
  EXPECT_EQ(mBar->GetToolByPos(15)->GetControl(), mBar->m_intervalLabel);
  EXPECT_EQ(mBar->GetToolByPos(18)->GetControl(), mBar->m_fpsText);
  EXPECT_EQ(mBar->m_intervalLabel->GetLabel(), "Interval : ");
  EXPECT_EQ(mBar->m_intervalLabel->GetId(), 6012);
  EXPECT_EQ(mBar->m_intervalText->GetValue(), "0.1");
  EXPECT_EQ(mBar->m_fpsLabel->GetLabel(), "FPS :");
  EXPECT_EQ(mBar->m_fpsText->GetValue(), "30");
  // The initial texts are not applied.
  EXPECT_EQ(mCanvas->m_fps, 30.0f);
}

TEST_F(CurveEditorToolsPanelGui, TakesTheCompactOrPlainPicturesAndLeavesOutToolsWithout) {
  struct Case {
    int compact;
    std::vector<std::string> removed;  // picture files taken away first
    std::vector<int> missing;          // tool ids then left out
  };
  std::vector<std::string> plain, small;
  for (const char* name : kToolNames) {
    plain.push_back(std::string(name) + ".bmp");
    small.push_back(std::string(name) + "16.bmp");
  }
  const std::vector<int> all = {6000, 6001, 6002, 6003, 6004, 6005, 6006, 6007, 6008, 6009, 6010, 6011};
  // Each set is removed in turn for both kinds of bar. With its own pictures gone a bar loses
  // every tool, which shows that it doesn't fall back on the other set.
  const std::vector<Case> cases = {
      {1, plain, {}},
      {0, small, {}},
      {1, small, all},
      {0, plain, all},
      {1, {"step16.bmp", "discret16.bmp"}, {6004, 6010}},
  };
  for (const Case& c : cases) {
    // The pictures removed for the case before are put back first, so each case lacks just its
    // own.
    EngineFolder().Restore();
    for (const std::string& file : c.removed) fs::remove(EngineFolder().Pictures() / file);
    MakeBar(c.compact);
    for (const int id : all) {
      const bool left = std::find(c.missing.begin(), c.missing.end(), id) != c.missing.end();
      EXPECT_EQ(mBar->FindById(id) == nullptr, left) << "compact " << c.compact << " id " << id;
    }
    // The fields are there in any case.
    EXPECT_NE(mBar->FindControl(mBar->m_fpsText->GetId()), nullptr);
    // The tools behind a gap move up. Without step, linear takes position 4, and the non-uniform
    // switch goes from 13 to 12. The separators stay in place.
    if (c.missing.size() == 2) {
      EXPECT_EQ(mBar->m_stepTool, nullptr);
      EXPECT_EQ(mBar->m_discretizationTool, nullptr);
      EXPECT_EQ(mBar->GetToolByPos(4)->GetId(), 6003);
      EXPECT_EQ(mBar->GetToolByPos(12)->GetId(), 6011);
    }
    // The bar is destroyed before the next one is made, so there is one bar on the panel at a
    // time.
    mBar->Destroy();
    mBar = nullptr;
  }
}

TEST_F(CurveEditorToolsPanelGui, FitsTheViewToTheKeys) {
  // The expected centre is the mean of the tracks' centres, with an empty track counting as (0,
  // 0). In the last case the values centre on 0 and 9, giving 4.5 and not the 4 in the middle of
  // the whole range. The half span is half the whole range times 1.2: values from -2 to 10 give 6
  // * 1.2 = 7.2.
  struct Case {
    const char* name;
    std::vector<std::vector<std::pair<float, float>>> tracks;
    int tool;
    // A fit along one axis sets both centres but leaves the other axis's span alone, so the
    // horizontal rows keep 25. A single key has no extent: the one-axis fits then expect 0.07 and
    // the automatic one 1.2. Without a track the centre stays as it was.
    float centreTime, centreValue, halfTime, halfValue;
  };
  // The canvas starts centred on (0.5, 0) with half spans 1.5 and 25.
  const std::vector<Case> cases = {
      {"one key, horizontal", {{{2.0f, 5.0f}}}, 6006, 2.0f, 5.0f, 0.07f, 25.0f},
      {"one key, vertical", {{{2.0f, 5.0f}}}, 6007, 2.0f, 5.0f, 1.5f, 0.07f},
      {"one key, automatic", {{{2.0f, 5.0f}}}, 6008, 2.0f, 5.0f, 1.2f, 1.2f},
      {"no track, automatic", {}, 6008, 0.5f, 0.0f, 1.2f, 1.2f},
      {"no track, horizontal", {}, 6006, 0.5f, 0.0f, 1.2f, 25.0f},
      {"an empty track, automatic", {{}}, 6008, 0.0f, 0.0f, 1.2f, 1.2f},
      {"keys 0 to 2 and an empty track", {{{0.0f, 0.0f}, {2.0f, 4.0f}}, {}}, 6006, 0.5f, 1.0f, 1.2f, 25.0f},
      {"two tracks, automatic",
       {{{0.0f, -2.0f}, {4.0f, 2.0f}}, {{1.0f, 8.0f}, {3.0f, 10.0f}}},
       6008,
       2.0f,
       4.5f,
       2.4f,
       7.2f},
  };
  MakeBar();
  for (const Case& c : cases) {
    mCanvas->ClearCurves();
    mTracks.clear();
    // Each fit changes the view, and some cases expect the old centre or span back, so every case
    // starts from the same one.
    mCanvas->m_viewCenterTime = 0.5f;
    mCanvas->m_viewCenterValue = 0.0f;
    mCanvas->m_viewHalfTime = 1.5f;
    mCanvas->m_viewHalfValue = 25.0f;
    for (const auto& keys : c.tracks) Track(keys);
    Click(c.tool);
    EXPECT_FLOAT_EQ(mCanvas->m_viewCenterTime, c.centreTime) << c.name;
    EXPECT_FLOAT_EQ(mCanvas->m_viewCenterValue, c.centreValue) << c.name;
    EXPECT_FLOAT_EQ(mCanvas->m_viewHalfTime, c.halfTime) << c.name;
    EXPECT_FLOAT_EQ(mCanvas->m_viewHalfValue, c.halfValue) << c.name;
    EXPECT_FALSE(mCanvas->m_verticalLines.empty()) << c.name;
  }
}

TEST_F(CurveEditorToolsPanelGui, FitsNeverStoreNonFiniteSpansFromUnboundedKeys) {
  MakeBar();
  CurveTrack* track = Track({{0.0f, 1.0f}, {1.0f, 2.0f}});
  // The last number is finite, but it is so close to the largest float, about 3.4e38, that the sum
  // of two such numbers overflows.
  const float bad[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::quiet_NaN(), 3e38f};
  for (const float number : bad) {
    // The pointer to member lets the same checks run with the bad number as a value and then as a
    // time.
    for (float CurveKey::*field : {&CurveKey::m_value, &CurveKey::m_time}) {
      SCOPED_TRACE(testing::Message() << number << (field == &CurveKey::m_time ? " time" : " value"));
      // Keys set beside the model's edits, which refuse such numbers.
      track->m_keys.front()->*field = number;
      for (const int tool : {6006, 6007, 6008}) {
        Click(tool);
        EXPECT_TRUE(std::isfinite(mCanvas->m_viewCenterTime)) << tool;
        EXPECT_TRUE(std::isfinite(mCanvas->m_viewCenterValue)) << tool;
        EXPECT_TRUE(std::isfinite(mCanvas->m_viewHalfTime)) << tool;
        EXPECT_TRUE(std::isfinite(mCanvas->m_viewHalfValue)) << tool;
      }
      // Both fields are put back, so that one field at a time is bad. The view isn't reset, and
      // each fit has to cope with what the one before it left.
      track->m_keys.front()->m_time = 0.0f;
      track->m_keys.front()->m_value = 1.0f;
    }
  }
}

TEST_F(CurveEditorToolsPanelGui, DiscretizationToolsExcludeEachOtherAndDisplayValuesSwitches) {
  MakeBar();
  Click(6010);
  EXPECT_TRUE(mCanvas->m_showDiscretization);
  // Both switches drive the same canvas flag, so while one is on, the other is disabled and comes
  // back when the first is switched off.
  EXPECT_FALSE(mBar->GetToolEnabled(6011));
  Click(6010);
  EXPECT_FALSE(mCanvas->m_showDiscretization);
  EXPECT_TRUE(mBar->GetToolEnabled(6011));
  Click(6011);
  EXPECT_TRUE(mCanvas->m_showDiscretization);
  EXPECT_FALSE(mBar->GetToolEnabled(6010));
  Click(6011);
  EXPECT_FALSE(mCanvas->m_showDiscretization);
  EXPECT_TRUE(mBar->GetToolEnabled(6010));
  Click(6009);
  EXPECT_TRUE(mCanvas->m_showValues);
  Click(6009);
  EXPECT_FALSE(mCanvas->m_showValues);
}

TEST_F(CurveEditorToolsPanelGui, TypingAnIntervalAppliesOnlyFinitePositiveNumbersToEveryTrack) {
  MakeBar();
  CurveTrack* first = Track({{0.0f, 0.0f}, {1.0f, 1.0f}});
  CurveTrack* second = Track({{0.0f, 2.0f}, {2.0f, 0.0f}});
  mBar->m_intervalText->Clear();
  // "0" and "0." are on the way to "0.5" and change nothing.
  std::vector<float> seen;
  // Each append sends a text event, so the field goes through 0, then 0. and then 0.5, as it would
  // under a user's typing.
  for (const char* typed : {"0", ".", "5"}) {
    mBar->m_intervalText->AppendText(typed);
    seen.push_back(first->GetDiscretizationStep());
  }
  EXPECT_EQ(seen, (std::vector<float>{0.1f, 0.1f, 0.5f}));
  EXPECT_EQ(second->GetDiscretizationStep(), 0.5f);
  EXPECT_FALSE(first->m_discreteKeys.empty());
  // As floats 1e-60 becomes zero and 1e60 becomes infinite, so both are refused even though they
  // are proper numbers. 0.2x is refused as a whole and not read as 0.2.
  for (const char* bad : {"nan", "inf", "-inf", "-1", "0", "1e-60", "1e60", "abc", "0.2x", ""}) {
    // A good interval goes in first, so a bad text has a known value to leave alone, on both
    // tracks.
    mBar->m_intervalText->SetValue("0.25");
    mBar->m_intervalText->SetValue(bad);
    EXPECT_EQ(first->GetDiscretizationStep(), 0.25f) << bad;
    EXPECT_EQ(second->GetDiscretizationStep(), 0.25f) << bad;
    // A refused text stays in the field. Correcting it would get in the way of a user who is
    // halfway through a number.
    EXPECT_EQ(mBar->m_intervalText->GetValue(), bad);
  }
  // A tiny interval is taken; sampling stays within the model's bounds and ends.
  mBar->m_intervalText->SetValue("1e-30");
  EXPECT_EQ(first->GetDiscretizationStep(), 1e-30f);
  EXPECT_FALSE(first->m_discreteKeys.empty());
}

TEST_F(CurveEditorToolsPanelGui, TypingFpsSetsTheCanvasRateAndRebuildsTheGrid) {
  MakeBar();
  // The default view covers 0.5 plus and minus 1.5, from -1 to 2. The six lines counted below
  // therefore reach one unit past each edge.
  mBar->m_fpsText->SetValue("1");
  EXPECT_EQ(mCanvas->m_fps, 1.0f);
  // At one frame per unit the default view has a line at every unit from -2 to 3.
  EXPECT_EQ(mCanvas->m_verticalLines.size(), 6u);
  for (const char* bad : {"nan", "inf", "-5", "0", "x"}) {
    mBar->m_fpsText->SetValue(bad);
    EXPECT_EQ(mCanvas->m_fps, 1.0f) << bad;
  }
  // At 1e30 frames a unit the grid would need far more lines than could be stored, so the count
  // has to stop near kMaxGridLines. At 1e-30 a single frame is far wider than the view, and the
  // spans still have to stay finite.
  for (const char* extreme : {"1e30", "1e-30"}) {
    mBar->m_fpsText->SetValue(extreme);
    EXPECT_TRUE(std::isfinite(mCanvas->m_fps) && mCanvas->m_fps > 0.0f) << extreme;
    EXPECT_TRUE(std::isfinite(mCanvas->m_viewHalfTime)) << extreme;
    EXPECT_LE(mCanvas->m_verticalLines.size(), static_cast<size_t>(CurveEditorCanvas::kMaxGridLines) + 2)
        << extreme;
  }
}

TEST_F(CurveEditorToolsPanelGui, MoveAndAddToolsSetTheModeAndMoveClearsSelections) {
  MakeBar();
  CurveTrack* first = Track({{0.0f, 0.0f}, {1.0f, 1.0f}});
  CurveTrack* second = Track({{0.0f, 2.0f}});
  Click(6000);
  EXPECT_EQ(mCanvas->m_mode, EDIT_ADD_KEY);
  mCanvas->m_mode = EDIT_SELECT;
  // The arguments are the lowest time and value, then the highest. This rectangle takes in both
  // keys of the first track, and the next one surrounds the key at time 0 and value 2.
  first->SelectInRect(-1.0f, -1.0f, 2.0f, 2.0f);
  second->SelectInRect(-1.0f, 1.0f, 1.0f, 3.0f);
  ASSERT_FALSE(first->m_selection.empty());
  ASSERT_FALSE(second->m_selection.empty());
  Click(6001);
  EXPECT_EQ(mCanvas->m_mode, EDIT_SELECT);
  EXPECT_TRUE(first->m_selection.empty());
  EXPECT_TRUE(second->m_selection.empty());
}

// A canvas that records the notifications it handles, with their track and
// how many keys the track held then.
struct NotificationLog {
  struct Entry {
    wxEventType type;
    CurveTrack* track;
    int keys;
    // Comparing member by member lets a test check the whole list, order included, in one
    // expectation.
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> entries;
  // The handlers keep a pointer to this log, so it must stay where it is for as long as the canvas
  // may send these events.
  void Watch(CurveEditorCanvas* canvas) {
    for (const wxEventType type : std::initializer_list<wxEventType>{
             wxEVT_CURVE_EDITOR_MODIF_BEGIN, wxEVT_CURVE_EDITOR_MODIF_END, wxEVT_CURVE_EDITOR_BEGIN_DEL_KEY,
             wxEVT_CURVE_EDITOR_END_DEL_KEY}) {
      // The type is a run-time value here, and the tag tells Bind which event class goes with it.
      // The handler doesn't skip the event, so it goes no further.
      canvas->Bind(wxEventTypeTag<wxCurveEditorEvent>(type), [this](wxCurveEditorEvent& event) {
        EXPECT_EQ(event.GetId(), 0);
        EXPECT_EQ(event.m_key, nullptr);
        // The key count is taken while the notification is being handled, which shows whether it
        // was sent before or after the change. The track must not be null.
        entries.push_back({event.GetEventType(), event.m_track, event.m_track->GetKeyCount()});
      });
    }
  }
};

TEST_F(CurveEditorToolsPanelGui, DeleteSendsItsNotificationsInOrderAroundEachTrack) {
  MakeBar();
  // First and last keys stay; the middle ones are selected.
  CurveTrack* first = Track({{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 0.0f}});
  CurveTrack* second = Track({{0.0f, 2.0f}, {1.0f, 3.0f}, {3.0f, 2.0f}});
  // Each rectangle surrounds just the middle key of its track, (1, 1) here and (1, 3) in the
  // second.
  first->SelectInRect(0.5f, 0.5f, 1.5f, 1.5f);
  second->SelectInRect(0.5f, 2.5f, 1.5f, 3.5f);
  NotificationLog log;
  log.Watch(mCanvas);
  Click(6002);
  using Entry = NotificationLog::Entry;
  // The counts show the order: 3 at each begin and 2 at each end, so a track's key goes between
  // its own pair. The modif pair surrounds both tracks but names the first, whose count is already
  // 2 at the end.
  EXPECT_EQ(log.entries, (std::vector<Entry>{{wxEVT_CURVE_EDITOR_MODIF_BEGIN, first, 3},
                                             {wxEVT_CURVE_EDITOR_BEGIN_DEL_KEY, first, 3},
                                             {wxEVT_CURVE_EDITOR_END_DEL_KEY, first, 2},
                                             {wxEVT_CURVE_EDITOR_BEGIN_DEL_KEY, second, 3},
                                             {wxEVT_CURVE_EDITOR_END_DEL_KEY, second, 2},
                                             {wxEVT_CURVE_EDITOR_MODIF_END, first, 2}}));
  EXPECT_EQ(first->m_keys.back()->m_time, 2.0f);
  EXPECT_EQ(second->m_keys.back()->m_time, 3.0f);
  EXPECT_TRUE(first->m_selection.empty());
  // With no track nothing is sent.
  mCanvas->ClearCurves();
  log.entries.clear();
  Click(6002);
  EXPECT_TRUE(log.entries.empty());
}

TEST_F(CurveEditorToolsPanelGui, TangentToolsSetSelectedKeysBetweenOneModifPair) {
  struct Case {
    int tool;
    int type;
  };
  MakeBar();
  CurveTrack* first = Track({{0.0f, 0.0f}, {1.0f, 1.0f}});
  CurveTrack* second = Track({{0.0f, 2.0f}});
  NotificationLog log;
  log.Watch(mCanvas);
  // Linear comes last because the keys are made linear. Tried first, it would pass without the
  // tool doing anything.
  for (const Case& c : {Case{6004, TANGENT_STEP}, Case{6005, TANGENT_BEZIER}, Case{6003, TANGENT_LINEAR}}) {
    first->ClearSelection();
    second->ClearSelection();
    first->SelectInRect(0.5f, 0.5f, 1.5f, 1.5f);
    second->SelectInRect(-0.5f, 1.5f, 0.5f, 2.5f);
    log.entries.clear();
    Click(c.tool);
    using Entry = NotificationLog::Entry;
    // The pair names the first track although keys of both change, and its count stays at 2, since
    // no key is added or removed.
    EXPECT_EQ(log.entries, (std::vector<Entry>{{wxEVT_CURVE_EDITOR_MODIF_BEGIN, first, 2},
                                               {wxEVT_CURVE_EDITOR_MODIF_END, first, 2}}))
        << c.tool;
    EXPECT_EQ(first->m_keys.back()->m_left.m_type, c.type) << c.tool;
    EXPECT_EQ(second->m_keys.front()->m_right.m_type, c.type) << c.tool;
  }
  mCanvas->ClearCurves();
  log.entries.clear();
  Click(6004);
  EXPECT_TRUE(log.entries.empty());
}

TEST_F(CurveEditorToolsPanelGui, TheWheelOverTheBarZoomsTheCanvas) {
  MakeBar();
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  // A rotation of -120 with a delta of 120 is one notch back, which widens the view by 1.2: the
  // half spans go from 1.5 to 1.8 and from 25 to 30.
  wheel.m_wheelRotation = -120;
  wheel.m_wheelDelta = 120;
  wheel.SetEventObject(mBar);
  mBar->GetEventHandler()->ProcessEvent(wheel);
  EXPECT_FLOAT_EQ(mCanvas->m_viewHalfTime, 1.5f * 1.2f);
  EXPECT_FLOAT_EQ(mCanvas->m_viewHalfValue, 25.0f * 1.2f);
}

TEST_F(CurveEditorToolsPanelGui, TheEnginePathFollowsTheRegistry) {
  ASSERT_EQ(GetEnginePath(), EngineFolder().Engine().string());
  lanthorn::test::ScopedTempDir other("lanthorn-curve-registry-other");
  const fs::path otherStore = other.path() / "hollenby" / "registry.xml";
  const fs::path store = EngineFolder().Config() / "hollenby" / "registry.xml";
  struct Change {
    const char* what;
    std::function<void()> make;
    std::string expected;
  };
  // The changes build on one another and must run in this order: the second edits the text stored
  // by the first, and the last finds again what the second wrote.
  const Change changes[] = {
      {"a value stored",
       [] {
         ASSERT_EQ(platform::registry::SetString("Software\\Hollenby\\Lanthorn", "Path", "/elsewhere"),
                   platform::registry::Status::kOk);
       },
       "/elsewhere"},
      {"the file rewritten by another program",
       [&] {
         // The new write time is set one second after the old one, so the change shows even where
         // the file clock is too coarse to tell two quick writes apart.
         const auto written = fs::last_write_time(store);
         std::string bytes = lanthorn::test::ReadAll(store);
         // The 10 is the length of the stored path. If the text weren't found, replace would
         // throw, so this step needs the one before it.
         bytes.replace(bytes.find("/elsewhere"), 10, "/by/hand");
         lanthorn::test::WriteAll(store, bytes);
         fs::last_write_time(store, written + std::chrono::seconds(1));
       },
       "/by/hand"},
      {"another configuration folder",
       [&] {
         // From here on the other folder holds the registry. The first file keeps its /by/hand,
         // which the last change reads again by setting the variable back, without storing
         // anything.
         setenv("XDG_CONFIG_HOME", other.path().c_str(), 1);
         ASSERT_EQ(platform::registry::SetString("Software\\Hollenby\\Lanthorn", "Path", "/moved"),
                   platform::registry::Status::kOk);
       },
       "/moved"},
      {"the first configuration folder again",
       [&] { setenv("XDG_CONFIG_HOME", EngineFolder().Config().c_str(), 1); }, "/by/hand"},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make();
    EXPECT_EQ(GetEnginePath(), change.expected);
  }
  // The file in the second folder shows that /moved was written there and not into the fixture's
  // own registry.
  EXPECT_TRUE(fs::exists(otherStore));
  // The fixture's engine path back for the tests after this one.
  ASSERT_EQ(platform::registry::SetString("Software\\Hollenby\\Lanthorn", "Path", EngineFolder().Engine().string()),
            platform::registry::Status::kOk);
}

// Without a change the path read is kept: a missing key is said once.
TEST(CurveEditorEnginePath, IsReadOnceWhileTheRegistryStaysAsItIs) {
  // A new, empty configuration folder has no key yet, and as it differs from the folder of earlier
  // tests, a path kept from them doesn't count.
  lanthorn::test::ScopedTempDir config("lanthorn-curve-registry-kept");
  lanthorn::test::ScopedEnv home("XDG_CONFIG_HOME", config.path().string().c_str());
  testing::internal::CaptureStdout();
  EXPECT_EQ(GetEnginePath(), "");
  EXPECT_EQ(GetEnginePath(), "");
  // The message is printed when the registry is read, so seeing it once after two calls means that
  // the second call used the kept result.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not create the registry key.\n");
  ASSERT_EQ(platform::registry::SetString("Software\\Hollenby\\Lanthorn", "Path", "/opt/orvane"),
            platform::registry::Status::kOk);
  // Storing a value ends the keeping: the next call reads again and finds the new path instead of
  // the empty one.
  EXPECT_EQ(GetEnginePath(), "/opt/orvane");
}

TEST(CurveEditorEnginePath, SaysSoWhenTheKeyIsMissingAndNothingWhenOnlyTheValueIs) {
  lanthorn::test::ScopedTempDir config("lanthorn-curve-registry");
  lanthorn::test::ScopedEnv home("XDG_CONFIG_HOME", config.path().string().c_str());
  testing::internal::CaptureStdout();
  EXPECT_EQ(ReadEnginePathFromRegistry(), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not create the registry key.\n");
  // Storing some other value creates the key, so the next read finds the key without a path in it.
  // The result is still empty, but nothing is printed.
  ASSERT_EQ(platform::registry::SetString("Software\\Hollenby\\Lanthorn", "Other", "x"),
            platform::registry::Status::kOk);
  // Only one capture of the output can be active at a time, so this one starts after the first has
  // been fetched.
  testing::internal::CaptureStdout();
  EXPECT_EQ(ReadEnginePathFromRegistry(), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(CurveEditorToolsPanelGui, ThePaneHasTheBarAboveItsCanvasAndTakesATypedInterval) {
  auto* top = new wxFrame(nullptr, wxID_ANY, "Curve Editor", wxPoint(0, 0), wxSize(900, 420));
  auto* pane = new CurveEditorFrame(top, wxID_ANY);
  CurveTrack* track = Track({{0.0f, -10.0f}, {1.0f, 15.0f}, {2.0f, 5.0f}});
  // Track also adds the new track to the fixture's canvas. It is taken out there, so that the
  // pane's canvas alone shows it.
  mCanvas->ClearCurves();
  pane->AddCurve(track);
  top->Show();
  top->Layout();
  CurveEditorToolsPanel* bar = pane->GetToolsPanel();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->m_canvas, pane->GetCanvas());
  EXPECT_EQ(bar->m_compact, 1);
  EXPECT_NE(bar->FindById(6001), nullptr);
  EXPECT_LE(bar->GetRect().GetBottom(), pane->GetCanvas()->GetPosition().y);

  wxTextCtrl* field = bar->m_intervalText;
  // The simulator sends real input through the window system, so the field has to be on the
  // screen, and further down it has to have the focus, before anything is typed.
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return field->IsShownOnScreen(); }));
  field->ChangeValue("");
  wxUIActionSimulator input;
  const wxRect area = field->GetScreenRect();
  input.MouseMove(area.GetPosition() + wxPoint(area.width / 2, area.height / 2));
  field->SetFocus();
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return wxWindow::FindFocus() == field; }));
  // Runs before the bar's own handler: each text sees what the texts before it left.
  std::vector<std::pair<std::string, float>> seen;
  auto record = [&](wxCommandEvent& event) {
    seen.emplace_back(field->GetValue().ToStdString(), track->GetDiscretizationStep());
    // Without Skip the event would end here and the bar would not get to see the typed text.
    event.Skip();
  };
  field->Bind(wxEVT_TEXT, record);
  input.Text("0.5");
  EXPECT_TRUE(lanthorn::test::PumpUntil([&] { return seen.size() == 3; }));
  // Unbind finds a function object by its identity, so it needs the same variable that was bound.
  // The handler refers to local variables and is taken off before they go.
  field->Unbind(wxEVT_TEXT, record);
  // The last text still sees 0.1, because the recorder runs ahead of the bar. The check after this
  // one sees the 0.5 that the bar then applied.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, float>>{{"0", 0.1f}, {"0.", 0.1f}, {"0.5", 0.1f}}));
  EXPECT_EQ(track->GetDiscretizationStep(), 0.5f);
  SaveScreenshot(top, "CurveEditorToolsPanel.png");
  // The pane and its canvas go while the track still lives, as the fixture destroys its tracks
  // later.
  delete top;
}

}  // namespace curve_editor_tools_panel_test
