// Placing new objects in the running main window over the harbour sample:
// with the "Insert Object Template" tool, a click on the quay, which has its
// model as collision model, puts the chosen template's new object on the
// quay's walking surface, as Object Properties shows and the saved level
// keeps. The view after the insertion goes to
// screenshots/barrelInsertedOnTheQuay.png.
#include <chrono>
#include <functional>
#include <string>

#include <wx/propgrid/manager.h>

#include "LevelManager/SelectionManager.h"
#include "MainWindow/ObjectPropertiesGrid.h"
#include "MainWindow/ObjectPropertiesWindow.h"
#include "sampleViewFixture.h"

namespace placing_gui {

using orvane::core::vector3df;

constexpr int kPlacingQuayId = 1001;

class PlacingGui : public lanthorn::test::sample_view::CSampleViewFixture {
 protected:
  CObjectPropertiesGridManager* Properties() const { return mWindow->GetObjectProperties()->GetGridManager(); }
  // The row's text on the current page of Object Properties.
  wxString Row(const wxString& name) const {
    CObjectPropertiesGrid* page = Properties()->GetCurrentGrid();
    wxPGProperty* row = page != nullptr ? page->GetPropertyByName(name) : nullptr;
    return row != nullptr ? row->GetValueAsString() : wxString("<no row " + name + ">");
  }
};

TEST_F(PlacingGui, AClickOnTheQuayInsertsTheBarrelOnItsWalkingSurface) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  CLevelObject* quay = mWorld.mLevel.GetObjectById(kPlacingQuayId);
  ASSERT_NE(quay, nullptr);

  // The quay gets its own model as collision model in Object Properties.
  CSelectionManager::GetSingleton()->Select(quay);
  ASSERT_TRUE(PumpUntil([&] { return Row("Collision.CollisionMesh") == ""; })) << Row("Collision.CollisionMesh");
  CObjectPropertiesGrid* page = Properties()->GetCurrentGrid();
  ASSERT_TRUE(Properties()->GetGrid()->ChangePropertyValue(page->GetPropertyByName("Collision.CollisionMesh"),
                                                           wxVariant("meshes\\quay.bdae")));
  ASSERT_EQ(quay->GetCollisionCount(), 1) << mWorld.Entries();
  ASSERT_GT(quay->GetTriangleCount(), 0);
  CSelectionManager::GetSingleton()->ClearSelection();

  ASSERT_TRUE(mWorld.mObjects.SelectTemplateByName("Barrel"));
  mWorld.mSettings.SetInsertObjectTemplate(true);
  Draw(3);
  // The middle of the quay's top face: nothing stands there.
  const wxPoint onTop = ScreenOf(vector3df(0.0f, 0.0f, 100.0f));
  LeftClick(onTop);
  mWorld.mSettings.SetInsertObjectTemplate(false);
  // The new object is the selection.
  CLevelObject* barrel = CSelectionManager::GetSingleton()->GetFirstSelected();
  ASSERT_NE(barrel, nullptr) << mWorld.Entries();
  ASSERT_NE(barrel->GetTemplate(), nullptr);
  ASSERT_EQ(barrel->GetTemplate()->GetName(), "Barrel");
  EXPECT_NE(barrel->GetId(), 1004) << "the sample's own barrel";

  // Object Properties shows the new barrel standing on the quay.
  EXPECT_TRUE(PumpUntil([&] { return Row("Base.Position.z") == "100"; })) << Row("Base.Position.z");
  EXPECT_NEAR(barrel->GetPosition().Z, 100.0f, 0.01f);
  EXPECT_NEAR(barrel->GetPosition().X, 0.0f, 20.0f);
  EXPECT_NEAR(barrel->GetPosition().Y, 0.0f, 20.0f);
  Perspective()->RequestDraw();
  Draw(3);
  SaveScreenshot(mWindow, "barrelInsertedOnTheQuay.png");

  // Saved while open, the level keeps it there.
  ASSERT_TRUE(mWorld.mLevel.Save(false)) << mWorld.Entries();
  const std::string saved =
      lanthorn::test::ReadAll(mFolder.path() / "harbour" / "levels" / "harbour_day.lv");
  const std::string id = "<p name=\"Id\" value=\"" + std::to_string(barrel->GetId()) + "\" />";
  const size_t at = saved.find(id);
  ASSERT_NE(at, std::string::npos) << saved;
  const size_t position = saved.find("<p name=\"Position\" value=\"", at);
  ASSERT_NE(position, std::string::npos);
  const std::string value = saved.substr(position, saved.find("/>", position) - position);
  EXPECT_NE(value.find(", 100.000\""), std::string::npos) << value;
}

}  // namespace placing_gui
