// The sample level's cinematic, opened as the editor opens it: the harbour
// cinematic object over the ship and its lantern, with its tracks and events.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CinematicEditor/CINED_Manager.h"
#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "LevelManager/LevelObject.h"
#include "Solution/Solution.h"
#include "buildPaths.h"
#include "levelObjectFixture.h"
#include "messageBoxes.h"
#include "testSupport.h"

namespace lanthorn::test {
namespace {

namespace fs = std::filesystem;

// Two parent_path() steps drop the last two folders of the data directory: /a/b/c becomes /a, so
// the samples are looked up in /a/samples. A trailing slash on the macro would use up one of the
// steps.
const fs::path kCinematicSamples = fs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples";

class CinematicSample : public LevelObjectFixture {
 protected:
  CinematicSample() {
    // The library is read from the samples in place, while the level is opened from a copy in the
    // temporary folder, so changes to the level's files stay out of the source tree.
    SLibraryFiles files;
    files.builtinFolder = wxString::FromUTF8(kCinematicSamples.string());
    mObjects.SetLibraryFiles(files);
    fs::copy(kCinematicSamples, mDir.path() / "harbour", fs::copy_options::recursive);
  }
  // A failed ASSERT leaves the test body before its own DestroySingleton(), so the call is
  // repeated here. It runs before the members and the base fixture's level are destroyed.
  ~CinematicSample() override { CCINED_Manager::DestroySingleton(); }

  ScopedWorkingDirectory mCwd{fs::current_path()};
  ScopedTempDir mDir{"lanthorn-cinematic-sample"};
  CSolution mSolution;
};

TEST_F(CinematicSample, TheHarbourCinematicOpensWithItsThreeTracksAndTheirEvents) {
  mLevel.SetLevelPath(wxString::FromUTF8((mDir.path() / "harbour" / "levels" / "harbour_day.lv").string()));
  ASSERT_TRUE(mLevel.Load(false)) << Entries();
  CLevelObject* cinematic = mLevel.GetObjectById(1020);
  ASSERT_NE(cinematic, nullptr);
  EXPECT_TRUE(cinematic->HasCinematic());
  ASSERT_EQ(cinematic->GetChildren().size(), 2u);
  // Loading may log too; clearing here makes the counts below cover only the opening of the
  // cinematic.
  mLog.Clear();

  ScopedMessageBoxes boxes;
  CCINED_Manager* manager = CCINED_Manager::CreateSingleton(nullptr);
  // OpenLevelCinematic() takes no argument: the link object tells it which cinematic to open, so
  // it has to be set first.
  mLevel.SetLinkObject(cinematic);
  manager->OpenLevelCinematic();
  ASSERT_EQ(manager->GetCinematicObject(), cinematic);
  EXPECT_TRUE(boxes.Requests().empty());
  EXPECT_EQ(ErrorCount(), 0u) << Entries();
  EXPECT_EQ(CountLogEntries(mLog, SLogEntry::KIND_WARNING), 0) << Entries();

  EXPECT_EQ(manager->GetTrackTypes().GetValues(),
            (std::vector<wxString>{wxT("AnimatedObject"), wxT("Camera"), wxT("Effect")}));
  EXPECT_EQ(manager->GetLength(), 6000);
  EXPECT_EQ(manager->GetSpeed(), 1.0f);
  EXPECT_TRUE(manager->IsPaused());
  // The cinematic object sails the ship and its lantern along the quay, the
  // ship rolls, and the camera follows on a curve.
  const std::vector<std::pair<wxString, int>> rows = {
      {wxT("1020"), 0}, {wxT(" + 1020 Position"), 1}, {wxT("1021"), 2}, {wxT(" + 1021 Rotation"), 3}, {wxT("Arrival"), 4}};
  for (const auto& [name, row] : rows) {
    EXPECT_GE(manager->SelectTrackByName(name, false), 0) << name;
    EXPECT_EQ(manager->GetSelectedTrackRow(), row) << name;
  }
  // Four tracks of type 0 and one of type 1 make up the five rows selected above.
  EXPECT_EQ(manager->GetTrackCount(0, true), 4);
  EXPECT_EQ(manager->GetTrackCount(1, true), 1);
  EXPECT_EQ(manager->GetTrackCount(2, true), 0);
  EXPECT_EQ(manager->GetEventCount(0, 0, 0, 0), 3);
  EXPECT_EQ(manager->GetEventCount(0, 0, 1, 1), 5);
  EXPECT_EQ(manager->GetEventCount(0, 1, -1, -1), 3);
  const CArrayProperty* camera = manager->GetTrackEvents(0, 1, -1, -1);
  EXPECT_EQ(manager->GetEventStart(1, camera), 3000);
  EXPECT_EQ(manager->GetEventEnd(1, camera), 6000);
  orvane::core::vector3df position;
  ASSERT_TRUE(manager->GetEventVector(1, camera, wxT("CameraPosition"), position));
  EXPECT_EQ(position, orvane::core::vector3df(0, -1400, 600));
  const CArrayProperty* keys = manager->GetTrackEvents(0, 0, 0, 0);
  // The vector still holds the camera's position, so the return value is asserted: a failed read
  // must not go on to compare the old value.
  ASSERT_TRUE(manager->GetEventVector(0, keys, wxT("KeyFramePosition"), position));
  EXPECT_EQ(position, orvane::core::vector3df(-600, 0, 0));
  EXPECT_EQ(manager->GetTrackedObjectCount(), 2);
  EXPECT_NE(manager->FindTrackedObject(1020), nullptr);
  EXPECT_NE(manager->FindTrackedObject(1021), nullptr);
  EXPECT_EQ(manager->GetObjectCount(), 3);

  // Paused, a frame shows the cinematic at its time, 0; playing, 1500 ms on
  // it is halfway to the quay's middle.
  manager->Advance(1500);
  // The key is an offset from the rest position: (-600, 0, 0) added to (0, -700, 0) gives (-600,
  // -700, 0).
  EXPECT_EQ(cinematic->GetPosition(), orvane::core::vector3df(-600, -700, 0));
  manager->SetPaused(false);
  manager->Advance(1500);
  EXPECT_EQ(cinematic->GetPosition(), orvane::core::vector3df(-300, -700, 0));
  EXPECT_EQ(mLevel.GetObjectById(1021)->GetPosition(), orvane::core::vector3df(-300, -700, 0));
  EXPECT_EQ(mLevel.GetObjectById(1022)->GetPosition(), orvane::core::vector3df(-300, -700, 230));
  CCINED_Manager::DestroySingleton();
  // Destroying the manager puts the objects back at the rest position that the key offsets were
  // added to.
  EXPECT_EQ(cinematic->GetPosition(), orvane::core::vector3df(0, -700, 0));
  EXPECT_EQ(mLevel.GetObjectById(1022)->GetPosition(), orvane::core::vector3df(0, -700, 230));
}

}  // namespace
}  // namespace lanthorn::test
