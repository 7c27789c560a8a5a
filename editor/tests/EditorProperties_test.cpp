// The editor settings object: its defaults, its single instance, camera
// records, number-key map and tool toggles.
#include "MainWindow/EditorProperties.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "MainWindow/CameraProperties.h"
#include "ParticleSystem_CQE/EffectsConfig.h"
#include "testSupport.h"

namespace {

// Gives a test a temporary folder of its own as current directory before any settings object is
// made, so the directories that a new CEditorProperties takes up are known and don't depend on
// where the test program was started.
class EditorProperties : public ::testing::Test {
 protected:
  // Has to stand before m_cwd, which is initialised from its path. Members go in reverse order, so
  // the working directory scope ends while the folder's own object still exists.
  lanthorn::test::ScopedTempDir m_folder{"lanthorn-settings"};
  lanthorn::test::ScopedWorkingDirectory m_cwd{m_folder.path()};
};

// Pins the values a settings object has straight after construction, with nothing loaded or set. A
// default changed on purpose has to be changed here too.
TEST_F(EditorProperties, FreshInstanceHasTheDocumentedDefaults) {
  CEditorProperties settings;
  EXPECT_EQ(settings.GetVersionMajor(), 0);
  EXPECT_EQ(settings.GetVersionMinor(), 10);
  EXPECT_EQ(settings.GetEditMode(), 1);
  EXPECT_EQ(settings.GetTransformMode(), 1);
  EXPECT_TRUE(settings.IsAutoSave());
  EXPECT_EQ(settings.GetAutoSaveInterval(), 180);
  // The four view windows start with different camera types, 0, 1, 3 and 5. The numbers are not
  // consecutive, so the type can't be worked out from the window's position.
  EXPECT_EQ(settings.GetFirstWindow().CameraType, 0);
  EXPECT_EQ(settings.GetSecondWindow().CameraType, 1);
  EXPECT_EQ(settings.GetThirdWindow().CameraType, 3);
  EXPECT_EQ(settings.GetFourthWindow().CameraType, 5);
  EXPECT_TRUE(settings.GetFirstWindow().ShowGrid);
  EXPECT_FALSE(settings.GetFirstWindow().ShowNavmesh);
  EXPECT_FALSE(settings.GetFirstWindow().ShowOccluder);
  EXPECT_EQ(settings.GetLastDevice(), "localhost");
  EXPECT_EQ(settings.GetCollisionDisplayType(), "Normal");
  EXPECT_EQ(settings.GetGeometryDisplayType(), "Normal");
  EXPECT_EQ(settings.GetNavmeshDisplayType(), "Normal");
  EXPECT_EQ(settings.GetMainWindowSize(), wxSize(1024, 768));
  EXPECT_EQ(settings.GetMainWindowPosition(), wxDefaultPosition);
  EXPECT_EQ(settings.GetCINEDWindowSize(), wxSize(1024, 250));
  EXPECT_EQ(settings.GetSpawnManagerWindowSize(), wxSize(800, 300));
  EXPECT_EQ(settings.GetActiveColor(), wxColour(240, 240, 10));
  EXPECT_EQ(settings.GetTerrainHighColor(), wxColour(128, 128, 128));
  EXPECT_EQ(settings.GetMaximizedWindow(), -1);
  EXPECT_FLOAT_EQ(settings.GetUnit(), 50.0f);
  EXPECT_FLOAT_EQ(settings.GetEditorCameraPosX(), 0.0f);
  EXPECT_FLOAT_EQ(settings.GetEditorCameraPosY(), 2400.0f);
  EXPECT_FLOAT_EQ(settings.GetEditorCameraPosZ(), 1200.0f);
  EXPECT_FLOAT_EQ(settings.GetGOLCameraPos().X, 100.0f);
  EXPECT_EQ(settings.GetPickedTemplate(), -1);
  EXPECT_EQ(settings.GetIdRangeMin(), 0);
  EXPECT_EQ(settings.GetConfiguredIdMax(), 0);

  // The fixture changed the current directory before the settings were made, so both directories
  // must name the temporary folder. The path is converted from UTF-8 for the comparison with
  // wxString.
  const wxString here = wxString::FromUTF8(std::filesystem::current_path().string());
  EXPECT_EQ(settings.GetApplicationDirectory(), here);
  EXPECT_EQ(settings.GetWorkingDirectory(), here);
}

// The constructor publishes the instance and the destructor withdraws it, for the settings and for
// the effects configuration they hold. Both globals have to be null at the start, so a settings
// object left alive by another test in the same process would make this one fail.
TEST_F(EditorProperties, PublishesItselfForItsLifetime) {
  EXPECT_EQ(CEditorProperties::GetSingleton(), nullptr);
  EXPECT_EQ(GetEffectsConfig(), nullptr);
  {
    // The inner block ends the object's life before the last two checks, which then see both
    // globals null again instead of pointing at a destroyed object.
    CEditorProperties settings;
    EXPECT_EQ(CEditorProperties::GetSingleton(), &settings);
    ASSERT_NE(GetEffectsConfig(), nullptr);
    EXPECT_EQ(GetEffectsConfig(), settings.GetEffectsConfig());
  }
  EXPECT_EQ(CEditorProperties::GetSingleton(), nullptr);
  EXPECT_EQ(GetEffectsConfig(), nullptr);
}

TEST_F(EditorProperties, HoldsThreeNamedCameraRecordsAndNullPastThem) {
  CEditorProperties settings;
  const char* names[] = {"CameraLevel", "CameraCindels", "CameraGOL"};
  // Indices 0 to 2 are the valid ones. Index 3, the first past the end, answers null, so a caller
  // that counts upwards can stop there.
  for (unsigned i = 0; i < 3; ++i) {
    ASSERT_NE(settings.GetCameraProperties(i), nullptr);
    EXPECT_EQ(settings.GetCameraProperties(i)->GetName(), names[i]);
    EXPECT_EQ(settings.GetCameraProperties(i)->GetScheme(), 6);
  }
  EXPECT_EQ(settings.GetCameraProperties(3), nullptr);
}

// The fractional part is dropped, not rounded: 59.9 gives 59 where rounding would give 60, and
// 120.7 gives 120.
TEST_F(EditorProperties, LevelCameraFovIsTruncated) {
  CEditorProperties settings;
  EXPECT_EQ(settings.GetLevelCameraFov(), 90);
  EXPECT_EQ(settings.GetLevelCameraFovMin(), 0);
  EXPECT_EQ(settings.GetLevelCameraFovMax(), 180);
  // The arguments are the value, the minimum and the maximum, in that order, as the three getters
  // below show. Record 0 is the one that the level camera getters read.
  settings.GetCameraProperties(0)->GetFov().Set(59.9f, 10.5f, 120.7f);
  EXPECT_EQ(settings.GetLevelCameraFov(), 59);
  EXPECT_EQ(settings.GetLevelCameraFovMin(), 10);
  EXPECT_EQ(settings.GetLevelCameraFovMax(), 120);
}

TEST_F(EditorProperties, SelectionMapKeepsTheLastNamePerKey) {
  CEditorProperties settings;
  // A key without an entry answers an empty name, before the first entry is set and, for key 5
  // below, also while another key has one.
  EXPECT_TRUE(settings.GetSelectionMapEntry(4).empty());
  settings.SetSelectionMapEntry(4, "Barrel");
  settings.SetSelectionMapEntry(4, "Crate");
  EXPECT_EQ(settings.GetSelectionMapEntry(4), "Crate");
  EXPECT_TRUE(settings.GetSelectionMapEntry(5).empty());
}

// A toggle inverts its flag, so the first call on new settings turns it on and the second turns it
// off again. Calling it twice for one user action would therefore have no effect.
TEST_F(EditorProperties, InsertToolTogglesRestoreAfterTwoCalls) {
  CEditorProperties settings;
  settings.ToggleInsertObjectTemplate();
  EXPECT_TRUE(settings.IsInsertObjectTemplate());
  settings.ToggleInsertObjectTemplate();
  EXPECT_FALSE(settings.IsInsertObjectTemplate());
  settings.ToggleInsertObjectClone();
  EXPECT_TRUE(settings.IsInsertObjectClone());
  settings.ToggleInsertObjectClone();
  EXPECT_FALSE(settings.IsInsertObjectClone());
}

TEST_F(EditorProperties, ReferenceGettersChangeTheStoredValue) {
  CEditorProperties settings;
  // These getters hand out references to the stored members, so assigning to the call's result is
  // the setter. Returning them by value would lose the change.
  settings.GetGridSize() = 250;
  settings.GetWorkingDirectory() = "/data/levels";
  settings.GetThirdWindow().ShowOccluder = true;
  EXPECT_EQ(settings.GetGridSize(), 250);
  EXPECT_EQ(settings.GetWorkingDirectory(), "/data/levels");
  EXPECT_TRUE(settings.GetThirdWindow().ShowOccluder);
}

}  // namespace
