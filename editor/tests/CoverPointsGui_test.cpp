// Cover points, an irradiance volume and navigation data in the running main
// window over the harbour sample: a "CoverPoint" placed from the "Game
// Objects" pane with the "Insert Object Template" tool, given three points
// through Object Properties' element commands, shows three red arcs with
// their labels until its viewport's "Show Covers" is clicked off, and Undo
// takes the last point away; an "IrradianceVolume" shows its cyan box; a
// navigation mesh generated from the quay and a navigation space show.
// Screenshots: coverPointsLabelled.png, irradianceVolume.png,
// navigationMeshWithLinks.png, navigationSpace.png.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>
#include <wx/aui/auibar.h>
#include <wx/propgrid/manager.h>

#include "Components/ArrayProperties.h"
#include "GameObjects/ComponentTemplate.h"
#include "LevelManager/BuiltinObjects/CoverObject.h"
#include "LevelManager/BuiltinObjects/IrradianceVolumeObject.h"
#include "LevelManager/BuiltinObjects/NavMeshObject.h"
#include "LevelManager/BuiltinObjects/NavSpaceObject.h"
#include "LevelManager/SelectionManager.h"
#include "LevelWindow/CanvasDraws.h"
#include "MainWindow/ObjectPropertiesGrid.h"
#include "MainWindow/ObjectPropertiesWindow.h"
#include "ObjectExplorer/GameObjectsTree.h"
#include "orvane/scene/CTextSceneNode.h"
#include "sampleViewFixture.h"

namespace cover_points_gui {

using lanthorn::test::Rgb;
using orvane::core::vector3df;

constexpr int kUndoCommand = 6017;
constexpr int kInsertObjectTemplateTool = 6088;

class CoverPointsGui : public lanthorn::test::sample_view::CSampleViewFixture {
 protected:
  CObjectPropertiesGridManager* Properties() const {
    return mWindow->GetObjectProperties()->GetGridManager();
  }
  wxPGProperty* Row(const wxString& name) const {
    CObjectPropertiesGrid* page = Properties()->GetCurrentGrid();
    return page != nullptr ? page->GetPropertyByName(name) : nullptr;
  }
  // An edit committed in the row, as the grid commits what a user typed.
  void Edit(const wxString& name, const wxVariant& value) {
    ASSERT_TRUE(PumpUntil([&] { return Row(name) != nullptr; })) << name;
    ASSERT_TRUE(Properties()->GetGrid()->ChangePropertyValue(Row(name), value)) << name;
    wxTheApp->Yield(true);
  }
  // The element menu's command on the element row, as the menu sends it.
  void ElementCommand(const wxString& element, int id) {
    ASSERT_TRUE(PumpUntil([&] { return Row(element) != nullptr; })) << element;
    Properties()->SelectPage(Properties()->GetCurrentGrid());
    ASSERT_TRUE(Properties()->SelectProperty(element)) << element;
    wxCommandEvent command(wxEVT_MENU, id);
    Properties()->GetEventHandler()->ProcessEvent(command);
    wxTheApp->Yield(true);
  }
  // The template chosen in the "Game Objects" pane, then the tool armed
  // from the camera tool bar, and a click where the point shows.
  CLevelObject* Insert(const char* templateName, const vector3df& at) {
    GameObjectsTree* tree = mWindow->GetGameObjTree();
    EXPECT_NE(tree, nullptr);
    if (tree == nullptr) return nullptr;
    const wxTreeItemId item = tree->FindItem(tree->GetRootItem(), templateName);
    EXPECT_TRUE(item.IsOk()) << templateName;
    if (!item.IsOk()) return nullptr;
    tree->SelectItem(item);
    wxTheApp->Yield(true);
    mWindow->GetCameraToolsBar()->ToggleTool(kInsertObjectTemplateTool, true);
    wxCommandEvent tool(wxEVT_TOOL, kInsertObjectTemplateTool);
    tool.SetInt(1);
    mWindow->GetEventHandler()->ProcessEvent(tool);
    EXPECT_TRUE(mWorld.mSettings.IsInsertObjectTemplate());
    Draw(3);
    LeftClick(ScreenOf(at));
    mWindow->GetCameraToolsBar()->ToggleTool(kInsertObjectTemplateTool, false);
    wxCommandEvent off(wxEVT_TOOL, kInsertObjectTemplateTool);
    off.SetInt(0);
    mWindow->GetEventHandler()->ProcessEvent(off);
    CLevelObject* inserted = CSelectionManager::GetSingleton()->GetFirstSelected();
    EXPECT_NE(inserted, nullptr) << mWorld.Entries();
    if (inserted != nullptr) EXPECT_EQ(inserted->GetTemplate()->GetName(), templateName);
    return inserted;
  }
  // The viewport drawn afresh and read back.
  std::vector<Rgb> Shown(int viewport) {
    // The frame step draws every viewport whose picture is out of date.
    CLevelCanvas* canvas = mWindow->GetLevelWindow(viewport)->GetCanvas();
    const int before = CountCanvasDraws(canvas);
    canvas->RequestDraw();
    EXPECT_TRUE(DrawUntil([&] { return CountCanvasDraws(canvas) > before; })) << "viewport " << viewport;
    return lanthorn::test::sample_view::CanvasPixels(canvas);
  }
  // Pixels of the colour test within `radius` of where the point shows in
  // the viewport.
  int CountNear(int viewport, const std::vector<Rgb>& pixels, const vector3df& point, int radius,
                const std::function<bool(const Rgb&)>& test) {
    CLevelWindow* window = mWindow->GetLevelWindow(viewport);
    orvane::core::vector2df screen;
    EXPECT_TRUE(ProjectToScreen(point, screen, window->GetCamera()));
    const wxSize size = window->GetCanvas()->GetClientSize();
    int count = 0;
    for (int y = static_cast<int>(screen.Y) - radius; y <= static_cast<int>(screen.Y) + radius; ++y)
      for (int x = static_cast<int>(screen.X) - radius; x <= static_cast<int>(screen.X) + radius; ++x)
        if (x >= 0 && y >= 0 && x < size.x && y < size.y &&
            test(pixels[static_cast<size_t>(y) * static_cast<size_t>(size.x) + static_cast<size_t>(x)]))
          ++count;
    return count;
  }
  static bool Red(const Rgb& c) { return c.r > 150 && c.g < 90 && c.b < 90; }
  static bool Cyan(const Rgb& c) { return c.g > 150 && c.b > 150 && c.r < 90; }

  // The colour's pixels near each point in the viewport drawn afresh.
  std::vector<int> CountsNow(int viewport, const std::vector<vector3df>& points, int radius,
                             const std::function<bool(const Rgb&)>& test) {
    const std::vector<Rgb> pixels = Shown(viewport);
    std::vector<int> counts;
    for (const vector3df& point : points) counts.push_back(CountNear(viewport, pixels, point, radius, test));
    return counts;
  }
  // The viewport drawn and read again until the points show (or no longer
  // show) at least `least` pixels of the colour each; the counts of the
  // last reading.
  std::vector<int> WaitForColour(int viewport, const std::vector<vector3df>& points, int radius,
                                 const std::function<bool(const Rgb&)>& test, int least, bool shown) {
    std::vector<int> counts;
    const auto done = [&] {
      counts = CountsNow(viewport, points, radius, test);
      for (int count : counts)
        if (shown ? count < least : count > 0) return false;
      return true;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) wxTheApp->Yield(true);
    return counts;
  }
};

TEST_F(CoverPointsGui, ThreeLabelledCoversShowUntilTheirViewportHidesThemAndUndoTakesTheLastAway) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  // The labels are what this test reads: the device's own GUI, with its
  // built-in font.
  mDevice.SetGUIEnvironment(nullptr);
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(DrawLaidOut(3));

  CLevelObject* cover = Insert("CoverPoint", vector3df(0.0f, 0.0f, 100.0f));
  ASSERT_NE(cover, nullptr);
  auto* part = dynamic_cast<CCoverObject*>(cover->GetBuiltinObject("BuiltinCover"));
  ASSERT_NE(part, nullptr);
  EXPECT_TRUE(part->GetCoverNodes().empty());
  // A cover point is a few centimetres across: scaled up to the quay's
  // size, and stood on the middle of the quay's top.
  for (const char* axis : {"x", "y", "z"}) Edit(wxString("Base.Scale.") + axis, wxVariant(1000.0));
  Edit("Base.Position.x", wxVariant(0.0));
  Edit("Base.Position.y", wxVariant(0.0));
  Edit("Base.Position.z", wxVariant(100.0));

  // The first point from the array's size, the second inserted after it by
  // the element menu's command, both moved apart along X, then the third
  // from the size again: element commands make no undo step of their own,
  // a size does.
  Edit("BuiltinCover.CoverPoints", wxVariant(1L));
  ASSERT_EQ(part->GetCoverNodes().size(), 1u);
  const auto element = [this](unsigned i) { return Row("BuiltinCover.CoverPoints")->Item(i)->GetName(); };
  ElementCommand(element(0), CGridProperties::kIdInsert);
  ASSERT_EQ(part->GetCoverNodes().size(), 2u) << mWorld.Entries();
  Edit(element(0) + ".Position.x", wxVariant(-0.5));
  Edit(element(1) + ".Position.x", wxVariant(0.5));
  Edit("BuiltinCover.CoverPoints", wxVariant(3L));
  ASSERT_EQ(part->GetCoverNodes().size(), 3u) << mWorld.Entries();
  const float kX[3] = {-500.0f, 500.0f, 0.0f};
  for (size_t i = 0; i < 3; ++i) {
    CCoverSceneNode* node = part->GetCoverNodes()[i];
    EXPECT_FLOAT_EQ(node->getPosition().X * 1000.0f, kX[i]) << i;
    const orvane::scene::CTextSceneNode* label = nullptr;
    for (const orvane::scene::ISceneNode& child : node->getChildren())
      if (const auto* text = dynamic_cast<const orvane::scene::CTextSceneNode*>(&child)) label = text;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::wstring(label->getText().c_str()), std::to_wstring(i));
    EXPECT_NE(label->getFont(), nullptr) << "the GUI's built-in font";
  }

  // Each arc is a red fan 150 wide from its point, from +Y turning towards
  // -X; its label is red digits 300 above the point.
  const vector3df at = cover->GetPosition();
  // The perspective camera in front of the quay, above it: the level's
  // overlay labels keep to the top of the view.
  Camera()->setPosition(at + vector3df(0.0f, -1400.0f, 1100.0f));
  Camera()->setTarget(at + vector3df(0.0f, 0.0f, 250.0f));
  const auto arc = [&](size_t i) { return at + vector3df(kX[i] - 57.0f, 48.0f, 25.0f); };
  const auto label = [&](size_t i) { return at + vector3df(kX[i], 0.0f, 300.0f); };
  const std::vector<vector3df> arcs = {arc(0), arc(1), arc(2)};
  const std::vector<vector3df> labels = {label(0), label(1), label(2)};
  for (int count : WaitForColour(0, arcs, 4, Red, 10, true)) EXPECT_GE(count, 10) << "an arc";
  const std::vector<int> withLabels = WaitForColour(0, labels, 8, Red, 3, true);
  SaveScreenshot(mWindow, "coverPointsLabelled.png");
  // The red there is the digits': it goes with their text.
  const auto labelNode = [&](size_t i) -> orvane::scene::CTextSceneNode* {
    for (orvane::scene::ISceneNode& child : part->GetCoverNodes()[i]->getChildren())
      if (auto* text = dynamic_cast<orvane::scene::CTextSceneNode*>(&child)) return text;
    return nullptr;
  };
  // The next draw shows the texts as they are set; other red near a label
  // (an arc's edge) stays.
  for (size_t i = 0; i < 3; ++i) labelNode(i)->setText(L"");
  const std::vector<int> withoutLabels = CountsNow(0, labels, 8, Red);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_GE(withLabels[i] - withoutLabels[i], 3) << "label " << i;
    labelNode(i)->setText(std::to_wstring(i).c_str());
  }
  const std::vector<int> topArcs = WaitForColour(3, arcs, 4, Red, 10, true);
  for (int count : topArcs) EXPECT_GE(count, 10) << "another viewport shows them";

  // "Show Covers" off on the perspective viewport's tool bar.
  CLevelWindow* perspective = mWindow->GetLevelWindow(0);
  wxToolBar* tools = perspective->GetToolBar();
  const int showCovers = perspective->GetBaseId() + CLevelWindow::kIdShowCovers;
  ASSERT_TRUE(tools->GetToolState(showCovers));
  tools->ToggleTool(showCovers, false);
  wxCommandEvent click(wxEVT_TOOL, showCovers);
  click.SetEventObject(tools);
  click.SetInt(0);
  tools->ProcessWindowEvent(click);
  EXPECT_FALSE(perspective->GetCanvas()->GetShowCovers());
  for (int count : WaitForColour(0, arcs, 4, Red, 0, false)) EXPECT_EQ(count, 0) << "an arc";
  for (int count : WaitForColour(0, labels, 8, Red, 0, false)) EXPECT_EQ(count, 0) << "a label";
  SaveScreenshot(mWindow, "coverPointsHiddenInPerspective.png");
  EXPECT_EQ(WaitForColour(3, arcs, 4, Red, 10, true), topArcs) << "still shown in the other viewport";
  EXPECT_TRUE(CCoverSceneNode::ShowCovers) << "the switch is the viewport's for its own draw";

  // Ctrl+Z's command takes the last point and its node away.
  CCoverSceneNodePtr last(part->GetCoverNodes()[2]);
  wxCommandEvent undo(wxEVT_MENU, kUndoCommand);
  mWindow->GetEventHandler()->ProcessEvent(undo);
  wxTheApp->Yield(true);
  auto* again = dynamic_cast<CCoverObject*>(cover->GetBuiltinObject("BuiltinCover"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetCoverNodes().size(), 2u) << mWorld.Entries();
  EXPECT_EQ(last->getParent(), nullptr);

  // Saved while open.
  ASSERT_TRUE(mWorld.mLevel.Save(false)) << mWorld.Entries();
  const std::string saved = lanthorn::test::ReadAll(mFolder.path() / "harbour" / "levels" / "harbour_day.lv");
  EXPECT_NE(saved.find("CoverPoints"), std::string::npos);
}

TEST_F(CoverPointsGui, AnIrradianceVolumeShowsItsCyanBox) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(DrawLaidOut(3));
  CLevelObject* volume = Insert("IrradianceVolume", vector3df(0.0f, 0.0f, 100.0f));
  ASSERT_NE(volume, nullptr);
  Edit("Base.Position.x", wxVariant(0.0));
  Edit("Base.Position.y", wxVariant(0.0));
  Edit("Base.Position.z", wxVariant(300.0));
  for (const char* axis : {"x", "y", "z"}) Edit(wxString("Base.Scale.") + axis, wxVariant(50.0));
  Edit("BuiltinIrradianceVolume.Size.x", wxVariant(4.0));
  Edit("BuiltinIrradianceVolume.Size.y", wxVariant(2.0));
  Edit("BuiltinIrradianceVolume.Size.z", wxVariant(6.0));
  auto* part = dynamic_cast<CIrradianceVolumeObject*>(volume->GetBuiltinObject("BuiltinIrradianceVolume"));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->GetVolumeNode()->getBoundingBox(), orvane::core::aabbox3df(-2, -1, -3, 2, 1, 3));
  // Its corners, 100 x 50 x 150 from the centre.
  const vector3df at = volume->GetPosition();
  const std::vector<Rgb> pixels = Shown(0);
  int corners = 0;
  for (float x : {-100.0f, 100.0f})
    for (float y : {-50.0f, 50.0f})
      for (float z : {-150.0f, 150.0f})
        corners += CountNear(0, pixels, at + vector3df(x, y, z), 3, Cyan) > 0 ? 1 : 0;
  EXPECT_GE(corners, 6) << "the box's corners in cyan lines (some may hide behind the quay)";
  SaveScreenshot(mWindow, "irradianceVolume.png");
}

// The solution's library has no navigation templates: the test's own, made
// as a library loads them, with the editor's built-in components.
CGameObjectTemplate* AddNavigationTemplate(CGameObjectsManager& library, const char* name,
                                           const wchar_t* component) {
  auto* tmpl = new CGameObjectTemplate(name, "");
  static std::vector<std::unique_ptr<CComponentTemplate>> components;
  components.push_back(std::make_unique<CComponentTemplate>(component, true));
  tmpl->AddComponentEntry(components.back().get());
  library.AddTemplate(tmpl);
  return tmpl;
}

TEST_F(CoverPointsGui, ANavigationMeshFromTheQuayAndANavigationSpaceShow) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(DrawLaidOut(3));

  // The quay's walkable floor lies 5 below its top: the quay is hidden to
  // see it, as its check box in Level Objects hides it.
  CLevelObject* quay = mWorld.mLevel.GetObjectById(1001);
  ASSERT_NE(quay, nullptr);
  CGameObjectTemplate* walkway = AddNavigationTemplate(mWorld.mObjects, "Walkway", BUILTIN_NAV_MESH);
  CBaseProperty* meshFile = CreateProperty("meshFile", "string", "", "", "", "", "");
  meshFile->SetComponentName(BUILTIN_NAV_MESH);
  meshFile->SetValueString(wxString::FromUTF8(
      (mFolder.path() / "harbour" / "content" / "common" / "meshes" / "quay.bdae").string()));
  walkway->AddProperty(meshFile);
  CLevelObject* floor = mWorld.mLevel.CreateObject(mWorld.mLevel.GetRoot(), walkway);
  ASSERT_NE(floor, nullptr);
  auto* nav = dynamic_cast<CNavMeshObject*>(floor->GetBuiltinObject(BUILTIN_NAV_MESH));
  ASSERT_NE(nav, nullptr);
  ASSERT_FALSE(nav->GetCells().empty()) << mWorld.Entries();
  quay->GetSceneNode()->setVisible(false);

  // The floor's grey fill with its edges in blue, in the top viewport.
  const auto blue = [](const Rgb& c) { return c.b > 150 && c.r < 90 && c.g < 90; };
  const std::vector<vector3df> corners = {vector3df(-800, -400, 95), vector3df(800, 400, 95)};
  for (int count : WaitForColour(3, corners, 4, blue, 3, true))
    EXPECT_GE(count, 3) << "a corner of the floor";
  const auto grey = [](const Rgb& c) {
    return std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 12 && c.r > 60;
  };
  for (int count : WaitForColour(3, {vector3df(-300, 200, 95)}, 3, grey, 20, true))
    EXPECT_GE(count, 20) << "the fill";
  SaveScreenshot(mWindow, "navigationMeshWithLinks.png");
  floor->GetSceneNode()->setVisible(false);
  quay->GetSceneNode()->setVisible(true);

  // A navigation space of 4 x 2 x 1 cells of 200 over the quay, read as a
  // level file gives it: the cells' markers in their colours inside a dark
  // red lattice.
  CGameObjectTemplate* airspace = AddNavigationTemplate(mWorld.mObjects, "Airspace", BUILTIN_NAV_SPACE);
  CLevelObject* air = mWorld.mLevel.CreateObject(mWorld.mLevel.GetRoot(), airspace);
  ASSERT_NE(air, nullptr);
  auto* space = dynamic_cast<CNavSpaceObject*>(air->GetBuiltinObject(BUILTIN_NAV_SPACE));
  ASSERT_NE(space, nullptr);
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(
      "<navspace_data><pos_offs>-400 -200 100</pos_offs><grid_size>4 2 1</grid_size><grid_div>200</grid_div>"
      "<grid_data><r>0124</r><r>5612</r></grid_data><space_portals_map count=\"0\"></space_portals_map>"
      "</navspace_data>"));
  ASSERT_TRUE(space->ReadNavSpaceData(document.first_child())) << mWorld.Entries();
  const auto darkRed = [](const Rgb& c) { return c.r > 40 && c.r < 110 && c.g < 30 && c.b < 30; };
  const auto marker = [](const Rgb& c) { return c.r > 100 && c.g < 30 && c.b < 30; };
  // A lattice corner on the quay's near edge, and the markers of cells
  // (2, 0) and (3, 1), both of code 2.
  for (int count : WaitForColour(0, {vector3df(-400, -200, 100)}, 4, darkRed, 2, true))
    EXPECT_GE(count, 2) << "the lattice";
  for (int count :
       WaitForColour(0, {vector3df(100, -100, 200), vector3df(300, 100, 200)}, 2, marker, 2, true))
    EXPECT_GE(count, 2) << "a marker";
  SaveScreenshot(mWindow, "navigationSpace.png");
}

}  // namespace cover_points_gui
