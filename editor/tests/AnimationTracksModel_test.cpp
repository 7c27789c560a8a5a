// The timeline model contract as the control relies on it, shown on the
// table-backed test model.
#include <memory>

#include <gtest/gtest.h>

#include "animationTracksTestModel.h"

namespace animation_tracks_model_test {

using animation_tracks_test::CTableTracksModel;

// Builds the fixture the tests share: four rows in the order Cam, Hero, Hero's Rotation sub-track,
// Music, numbered 0 to 3. The caller owns the returned pointer, so each test puts it straight into
// a unique_ptr.
CTableTracksModel* MakeModel() {
  auto* model = new CTableTracksModel({"Camera", "AnimatedObject", "Sound"}, "AnimatedObject", {"Position", "Rotation"});
  model->PutTrack(0, "Cam");
  model->PutTrack(1, "Hero");
  // Attached to Hero, which is track 0 of type 1, with sub-type 1 (Rotation). The leading " + " is
  // part of the name, so a lookup has to include it.
  model->PutSubTrack(1, 0, 1, " + Hero Rotation");
  model->PutTrack(2, "Music");
  return model;
}

TEST(AnimationTracksModel, NothingSelectedAnswersNone) {
  std::unique_ptr<CTableTracksModel> model(MakeModel());
  EXPECT_EQ(model->GetSelectedTrack(), -1);
  EXPECT_EQ(model->GetSelectedTrackType(), -1);
  EXPECT_EQ(model->GetSelectedParentTrack(), -1);
  EXPECT_EQ(model->GetSelectedSubTrackType(), -1);
  EXPECT_EQ(model->GetSelectedEvent(), -1);
  EXPECT_EQ(model->GetSelectedTrackRow(), -1);
  EXPECT_EQ(model->GetSelectedTrackEventCount(), 0);
  EXPECT_EQ(model->AddEvent(0, 10), -1);
  // With no selection both deletes must simply return.
  model->DeleteSelectedEvent();
  model->DeleteSelectedTrackEvents();
  // Still 0, so the refused AddEvent did not fall back to the first track.
  EXPECT_EQ(model->GetEventCount(0, 0, -1, -1), 0);
}

TEST(AnimationTracksModel, SelectionAddressesOfParentAndSubTrack) {
  std::unique_ptr<CTableTracksModel> model(MakeModel());
  struct Case {
    const char* name;
    int index, type, parent, subType, row;
  };
  // The index counts within a type while the row counts across the whole list: Music is index 0 of
  // type 2 but row 3. Hero and its sub-track share index, type and parent, so only subType and row
  // tell them apart.
  const Case cases[] = {{"Cam", 0, 0, -1, -1, 0}, {"Hero", 0, 1, 0, -1, 1}, {" + Hero Rotation", 0, 1, 0, 1, 2},
                        {"Music", 0, 2, -1, -1, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(model->SelectTrackByName(c.name, false), c.index) << c.name;
    EXPECT_EQ(model->GetSelectedTrackType(), c.type) << c.name;
    EXPECT_EQ(model->GetSelectedParentTrack(), c.parent) << c.name;
    EXPECT_EQ(model->GetSelectedSubTrackType(), c.subType) << c.name;
    EXPECT_EQ(model->GetSelectedTrackRow(), c.row) << c.name;
  }
}

TEST(AnimationTracksModel, EqualNamesSelectTheFirstRowAndMissesKeepOrClear) {
  std::unique_ptr<CTableTracksModel> model(MakeModel());
  model->PutTrack(2, "Cam");
  EXPECT_EQ(model->SelectTrackByName("Cam", false), 0);
  EXPECT_EQ(model->GetSelectedTrackType(), 0);
  // Passing true keeps the earlier selection on a miss, though the call still returns -1; false
  // clears it.
  EXPECT_EQ(model->SelectTrackByName("nobody", true), -1);
  EXPECT_EQ(model->GetSelectedTrackRow(), 0);
  model->SelectTrackByName("nobody", false);
  EXPECT_EQ(model->GetSelectedTrackRow(), -1);
  EXPECT_EQ(model->GetSelectedTrackType(), -1);
}

TEST(AnimationTracksModel, OrderedModelKeepsTheMovedEventSelected) {
  std::unique_ptr<CTableTracksModel> model(MakeModel());
  model->keepOrdered = true;
  model->SelectTrackByName("Music", false);
  EXPECT_EQ(model->AddEvent(100, 200), 0);
  EXPECT_EQ(model->AddEvent(300, 400), 1);
  EXPECT_EQ(model->AddEvent(500, 600), 2);
  model->SelectEvent(2);
  // Moving the start from 500 to 50 puts this event ahead of 100 and 300, so its index goes from 2
  // to 0. An index held from before the call now names another event, hence the fresh
  // GetSelectedEvent below.
  model->SetSelectedTrackEventStart(2, 50);
  EXPECT_EQ(model->GetSelectedEvent(), 0);
  EXPECT_EQ(model->GetSelectedTrackEventStart(model->GetSelectedEvent()), 50);
  EXPECT_EQ(model->GetSelectedTrackEventEnd(model->GetSelectedEvent()), 600);
  EXPECT_EQ(model->GetSelectedTrackEventStart(1), 100);
}

TEST(AnimationTracksModel, AnswersOutOfRangeWithNothing) {
  std::unique_ptr<CTableTracksModel> model(MakeModel());
  // Filled beforehand, so an empty result proves that the call cleared it.
  wxString name = "x";
  model->GetTrackName(7, 0, name);
  EXPECT_TRUE(name.empty());
  EXPECT_EQ(model->GetTrackEvents(0, 9, -1, -1), nullptr);
  EXPECT_EQ(model->GetTrackEvents(3, 1, 0, 1), nullptr);
  EXPECT_EQ(model->GetEventStart(0, nullptr), -1);
  EXPECT_EQ(model->SetSelectedTrack(5, 0, -1, -1), -1);
  EXPECT_EQ(model->GetSelectedTrackRow(), -1);
}

}  // namespace animation_tracks_model_test
