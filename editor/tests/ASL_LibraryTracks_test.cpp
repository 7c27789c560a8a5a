// The timeline model of the animation-selector library manager: the tracks of
// the selected animation, one list a track type ("Effect", "Sound" without a
// list, "SlowMotion" holding one track at most), their rows and names, and
// the events with their times, the commits and the preview they restart.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LevelManager/Animation/AnimEvent.h"
#include "aslLibraryFixture.h"

namespace lanthorn::test::asl {
namespace {

// Track types are passed as plain indices. FindTrackType("SlowMotion") has to answer 2, so these
// constants must keep the order of the manager's type list, which holds three types.
constexpr int kEffect = 0;
constexpr int kSound = 1;
constexpr int kSlowMotion = 2;

// Each test gets a library built and opened in SetUp, with no animation selected yet. A test calls
// SelectAnimationOf before it works on tracks, because without an animation AddTrack answers -1
// and adds nothing.
class AslLibraryTracks : public CAslLibraryFixture {
 protected:
  void SetUp() override {
    BuildLibrary();
    Open();
  }
  // The first animation of a state of a set, selected.
  void SelectAnimationOf(const wxString& set, const wxString& state) {
    // The state goes first, since index 0 on the next line is the first animation of whichever
    // state is selected.
    m_manager->SelectStateByName(set, state);
    m_manager->SelectAnimation(0);
  }
  // The track list of a type of the first animation of state 0 of a
  // template, as the game-objects library holds it.
  CArrayProperty* LibraryTracks(CGameObjectTemplate* tmpl, const char* list) {
    // Walks States[0], Anims[0] and then the list on the template itself and never asks the
    // manager, so a change seen through it has been committed. The template must have a state 0
    // with an animation 0.
    CArrayProperty* anims =
        Prop(tmpl->FindProperty("States", "ASel")->AsArrayProperty(), 0, "Anims")->AsArrayProperty();
    return Prop(anims, 0, list)->AsArrayProperty();
  }
  wxString AddTrack(int type, int expectedRow) {
    wxString name;
    // The expectation is not fatal, so the generated name is returned even when the row differs,
    // and the caller can still check it.
    EXPECT_EQ(m_manager->AddTrack(type, name), expectedRow) << name;
    return name;
  }
};

TEST_F(AslLibraryTracks, SelectingAnAnimationBindsItsFirstListAndLeavesTheTrackUnselected) {
  SelectAnimationOf("SetA", "A1");
  // Fatal, because the next line dereferences the list.
  ASSERT_NE(m_manager->GetBoundTrackList(), nullptr);
  EXPECT_EQ(m_manager->GetBoundTrackList()->GetName(), "Tracks_Effect");
  EXPECT_EQ(m_manager->GetSelectedTrack(), -1);
  EXPECT_EQ(m_manager->GetSelectedTrackType(), -1);
  EXPECT_EQ(m_manager->GetSelectedTypeTrackCount(), 0);
  AddTrack(kEffect, 0);
  // The selected type is still -1, yet the count goes from 0 to 1: it follows the bound list,
  // Tracks_Effect, and not a track selection.
  EXPECT_EQ(m_manager->GetSelectedTypeTrackCount(), 1);
  EXPECT_EQ(m_manager->GetTrackTypes().GetValueCount(), 3);
  EXPECT_EQ(m_manager->GetSubTrackTypes(), nullptr);
  EXPECT_EQ(m_manager->FindTrackType("SlowMotion"), kSlowMotion);
  EXPECT_EQ(m_manager->FindTrackType("Music"), -1);
}

TEST_F(AslLibraryTracks, WithoutAnAnimationTheOperationsAnswerTheirNeutralValues) {
  m_manager->SelectStateByName("SetA", "A1");
  // Starts filled, so that the check for an empty name after GetTrackName cannot pass on a string
  // nobody touched.
  wxString name = "stale";
  EXPECT_EQ(m_manager->AddTrack(kEffect, name), -1);
  // Counting tracks answers 0 without an animation, where counting events answers -1. A caller has
  // to tell the two apart.
  EXPECT_EQ(m_manager->GetTrackCount(kEffect, true), 0);
  m_manager->GetTrackName(0, kEffect, name);
  EXPECT_TRUE(name.empty());
  EXPECT_EQ(m_manager->GetSelectedTypeTrackKind(0), -1);
  EXPECT_EQ(m_manager->GetEventCount(0, kEffect, -1, -1), -1);
  EXPECT_EQ(m_manager->GetTrackEventStart(0, kEffect, -1, -1, 0), -1);
  EXPECT_EQ(m_manager->AddEvent(0, 10), -1);
  EXPECT_EQ(m_manager->AddSubTrack(0, 0, 0, name), -1);
  EXPECT_FALSE(m_manager->MakeSubTrackName(0, 0, 0, 0, name));
  EXPECT_EQ(m_manager->GetSelectedParentTrack(), -1);
  EXPECT_EQ(m_manager->GetSelectedSubTrackType(), -1);
  // These last two calls have no result to check. They only have to return when there is no
  // animation to work on.
  m_manager->SetUpdateDelay(50);
  m_manager->SynchronizeTracks();
}

TEST_F(AslLibraryTracks, NewTracksAreNamedByTheirTypeMadeUniqueCommittedAndAnswerTheirRow) {
  SelectAnimationOf("SetA", "A1");
  // The first track takes the bare type name. Later ones get a number that starts at 0, so the
  // second track is "Effect0" and the third "Effect1".
  EXPECT_EQ(AddTrack(kEffect, 0), "Effect");
  EXPECT_EQ(AddTrack(kEffect, 1), "Effect0");
  EXPECT_EQ(AddTrack(kEffect, 2), "Effect1");
  // The type without a list counts nothing: the slow-motion track follows
  // the three effects.
  EXPECT_EQ(AddTrack(kSlowMotion, 3), "SlowMotion");
  wxString name = "stale";
  // "Sound" has no list in the library, so there is nowhere to put the track: the answer is -1 and
  // its count stays 0.
  EXPECT_EQ(m_manager->AddTrack(kSound, name), -1);
  EXPECT_EQ(m_manager->GetTrackCount(kEffect, false), 3);
  EXPECT_EQ(m_manager->GetTrackCount(kSound, false), 0);
  m_manager->GetTrackName(2, kEffect, name);
  EXPECT_EQ(name, "Effect1");
  // The selection did not change.
  EXPECT_EQ(m_manager->GetSelectedTrack(), -1);
  // Committed into SetA's template.
  EXPECT_EQ(LibraryTracks(m_setA, "Tracks_Effect")->GetElementCount(), 3);
  EXPECT_EQ(Text(LibraryTracks(m_setA, "Tracks_Effect"), 1, "TrackName"), "Effect0");
  EXPECT_EQ(LibraryTracks(m_setA, "Tracks_SlowMotion")->GetElementCount(), 1);

  // -7 is neither an index nor the "none" value, so the -1 expected in parent and subType must
  // have been written by the call.
  int type = -7;
  int parent = -7;
  int subType = -7;
  // The answer is the index within the track's own type. This track is 0 here although AddTrack
  // gave its row as 3, behind the three effects.
  EXPECT_EQ(m_manager->FindTrackByName("SlowMotion", type, parent, subType), 0);
  EXPECT_EQ(type, kSlowMotion);
  EXPECT_EQ(parent, -1);
  EXPECT_EQ(subType, -1);
  // The 0 answered here is not the index of the track, which is 1 as the next line shows.
  EXPECT_EQ(m_manager->SelectTrackByName("Effect0", false), 0);
  EXPECT_EQ(m_manager->GetSelectedTrack(), 1);
  EXPECT_EQ(m_manager->GetSelectedTrackType(), kEffect);
  EXPECT_EQ(m_manager->GetSelectedTrackRow(), 1);
  m_manager->GetSelectedTrackName(name);
  EXPECT_EQ(name, "Effect0");
  EXPECT_EQ(m_manager->GetSelectedTypeTrackKind(1), 0);
  // A miss kept leaves the selection; a miss not kept clears it.
  EXPECT_EQ(m_manager->SelectTrackByName("Nothing", true), 1);
  EXPECT_EQ(m_manager->GetSelectedTrack(), 1);
  m_manager->SelectTrackByName("Nothing", false);
  EXPECT_EQ(m_manager->GetSelectedTrack(), -1);
  EXPECT_EQ(m_manager->GetSelectedTrackType(), -1);
}

TEST_F(AslLibraryTracks, ASingularityListTakesOneTrackAndAMissingListAny) {
  SelectAnimationOf("SetA", "A1");
  EXPECT_TRUE(m_manager->CanAddTrack(kSlowMotion));
  AddTrack(kSlowMotion, 0);
  EXPECT_FALSE(m_manager->CanAddTrack(kSlowMotion));
  EXPECT_TRUE(m_manager->CanAddTrack(kEffect));
  // CanAddTrack only looks at the limit of one track. For "Sound" it says yes, although AddTrack
  // then answers -1 for want of a list.
  EXPECT_TRUE(m_manager->CanAddTrack(kSound));
}

TEST_F(AslLibraryTracks, DeletingTheSelectedTrackCommitsAndKeepsTheSelectionIndices) {
  SelectAnimationOf("SetA", "A1");
  AddTrack(kEffect, 0);
  AddTrack(kEffect, 1);
  m_manager->SetSelectedTrack(0, kEffect, -1, -1);
  m_manager->DeleteSelectedTrack();
  // The index stays 0 and now means the track that moved up, the former track 1 named "Effect0".
  // Code that held on to the old track has to read it again.
  EXPECT_EQ(m_manager->GetSelectedTrack(), 0);
  EXPECT_EQ(m_manager->GetSelectedTrackType(), kEffect);
  EXPECT_EQ(m_manager->GetTrackCount(kEffect, false), 1);
  EXPECT_EQ(LibraryTracks(m_setA, "Tracks_Effect")->GetElementCount(), 1);
  EXPECT_EQ(Text(LibraryTracks(m_setA, "Tracks_Effect"), 0, "TrackName"), "Effect0");
}

TEST_F(AslLibraryTracks, EventsAreAddedWithTheirTimesCommittedAndDeleted) {
  SelectAnimationOf("SetA", "A1");
  AddTrack(kEffect, 0);
  m_manager->SetSelectedTrack(0, kEffect, -1, -1);
  ASSERT_NE(m_manager->GetSelectedTrackEvents(), nullptr);
  // AddEvent works on the selected track and answers the new event's index, so the two calls give
  // 0 and 1.
  EXPECT_EQ(m_manager->AddEvent(100, 300), 0);
  EXPECT_EQ(m_manager->AddEvent(400, 650), 1);
  EXPECT_EQ(m_manager->GetSelectedTrackEventCount(), 2);
  EXPECT_EQ(m_manager->GetEventCount(0, kEffect, -1, -1), 2);
  EXPECT_EQ(m_manager->GetSelectedTrackEventStart(1), 400);
  EXPECT_EQ(m_manager->GetSelectedTrackEventEnd(1), 650);
  EXPECT_EQ(m_manager->GetTrackEventStart(0, kEffect, -1, -1, 0), 100);
  EXPECT_EQ(m_manager->GetTrackEventEnd(0, kEffect, -1, -1, 0), 300);
  EXPECT_EQ(m_manager->GetTrackEvents(0, kEffect, -1, -1), m_manager->GetSelectedTrackEvents());
  // Held through all the edits below, so the test relies on commits changing this array in place
  // and not replacing it.
  CArrayProperty* stored = Prop(LibraryTracks(m_setA, "Tracks_Effect"), 0, "Events")->AsArrayProperty();
  ASSERT_EQ(stored->GetElementCount(), 2);
  EXPECT_EQ(Text(stored, 1, "Start"), "400");
  EXPECT_EQ(Text(stored, 1, "End"), "650");

  // No commit call follows: the setters write through to the library, where the new times are read
  // at once.
  m_manager->SetSelectedTrackEventStart(0, 120);
  m_manager->SetSelectedTrackEventEnd(0, 280);
  EXPECT_EQ(Text(stored, 0, "Start"), "120");
  EXPECT_EQ(Text(stored, 0, "End"), "280");

  EXPECT_EQ(m_manager->SelectEvent(0), 0);
  EXPECT_EQ(m_manager->GetSelectedEvent(), 0);
  m_manager->DeleteSelectedEvent();
  // Unlike a deleted track, a deleted event leaves nothing selected, and the event that started at
  // 400 moves down to index 0.
  EXPECT_EQ(m_manager->GetSelectedEvent(), -1);
  ASSERT_EQ(stored->GetElementCount(), 1);
  EXPECT_EQ(Text(stored, 0, "Start"), "400");
  m_manager->DeleteSelectedTrackEvents();
  EXPECT_EQ(m_manager->GetSelectedTrackEventCount(), 0);
  EXPECT_EQ(stored->GetElementCount(), 0);
}

TEST_F(AslLibraryTracks, AFloatStartIsWrittenButReadsAsNone) {
  SelectAnimationOf("SetA", "A1");
  AddTrack(kSlowMotion, 0);
  m_manager->SetSelectedTrack(0, kSlowMotion, -1, -1);
  EXPECT_EQ(m_manager->AddEvent(100, 300), 0);
  // The start of a slow-motion event is held as a float, and all three ways of reading it answer
  // -1, while the end of the same event reads back as 300.
  EXPECT_EQ(m_manager->GetSelectedTrackEventStart(0), -1);
  EXPECT_EQ(m_manager->GetTrackEventStart(0, kSlowMotion, -1, -1, 0), -1);
  EXPECT_EQ(m_manager->GetEventStart(0, m_manager->GetSelectedTrackEvents()), -1);
  EXPECT_EQ(m_manager->GetSelectedTrackEventEnd(0), 300);
  CArrayProperty* stored = Prop(LibraryTracks(m_setA, "Tracks_SlowMotion"), 0, "Events")->AsArrayProperty();
  // The value itself was stored: the property is a float and holds 100, so the -1 above comes from
  // reading and not from writing.
  ASSERT_NE(Prop(stored, 0, "Start")->AsFloat(), nullptr);
  EXPECT_FLOAT_EQ(Prop(stored, 0, "Start")->AsFloat()->GetValue(), 100.0f);
}

TEST_F(AslLibraryTracks, TheEndOfAnEventNeedsABoundListWhereItsStartDoesNot) {
  SelectAnimationOf("SetA", "A1");
  AddTrack(kEffect, 0);
  m_manager->SetSelectedTrack(0, kEffect, -1, -1);
  m_manager->AddEvent(100, 300);
  // Selecting a track of the type without a list binds none.
  m_manager->SetSelectedTrack(0, kSound, -1, -1);
  EXPECT_EQ(m_manager->GetBoundTrackList(), nullptr);
  // Both calls name track 0 of "Effect" outright and its event is still there. Only the end also
  // depends on the bound list, which is now null, hence 100 and -1.
  EXPECT_EQ(m_manager->GetTrackEventStart(0, kEffect, -1, -1, 0), 100);
  EXPECT_EQ(m_manager->GetTrackEventEnd(0, kEffect, -1, -1, 0), -1);
}

// Mended: the preview reads a listed set from the game-objects library, so a
// deletion is committed before the preview is rebuilt.
TEST_F(AslLibraryTracks, DeletedEffectEventsRestartThePreviewWithoutThemAndOtherTracksLeaveIt) {
  // Selecting the state previews its set: SetA's events as they were (none).
  SelectAnimationOf("SetA", "A1");
  // Counts in the preview's events and not in the library, which shows whether the preview was
  // rebuilt. The set is looked up on each call, since a rebuild may add or drop it.
  const auto count = [this](int kind) {
    CAnimEventSet* set = m_events.Find("SetA");
    // A set without events is not kept.
    return set != nullptr ? static_cast<int>(set->GetKindList(kind)->size()) : 0;
  };
  ASSERT_EQ(count(IAnimEvent::KIND_SLOW_MOTION), 0);
  AddTrack(kSlowMotion, 0);
  m_manager->SetSelectedTrack(0, kSlowMotion, -1, -1);
  m_manager->AddEvent(10, 20);
  m_manager->AddEvent(30, 40);
  m_manager->SelectEvent(0);
  m_manager->DeleteSelectedEvent();
  // The library now holds one slow-motion event, but the preview still shows none: neither adding
  // nor deleting on this track restarts it.
  EXPECT_EQ(count(IAnimEvent::KIND_SLOW_MOTION), 0);

  AddTrack(kEffect, 0);
  m_manager->SetSelectedTrack(0, kEffect, -1, -1);
  m_manager->AddEvent(100, 300);
  m_manager->AddEvent(400, 650);
  // Adding effect events does not restart the preview either, so the two new ones are not in it
  // yet.
  EXPECT_EQ(count(IAnimEvent::KIND_EFFECT), 0);
  m_manager->SelectEvent(0);
  m_manager->DeleteSelectedEvent();
  // Rebuilt from the library with the deletion: one effect, and the
  // slow-motion event left.
  EXPECT_EQ(count(IAnimEvent::KIND_EFFECT), 1);
  EXPECT_EQ(count(IAnimEvent::KIND_SLOW_MOTION), 1);
  // Clearing the whole track restarts the preview as well, which takes the count from 1 to 0.
  m_manager->DeleteSelectedTrackEvents();
  EXPECT_EQ(count(IAnimEvent::KIND_EFFECT), 0);
}

TEST_F(AslLibraryTracks, FiveHundredEventsOnATrackAreAddedAndRead) {
  SelectAnimationOf("", "Idle");
  AddTrack(kEffect, 0);
  m_manager->SetSelectedTrack(0, kEffect, -1, -1);
  // Event i runs from i * 10 to i * 10 + 5, so the last one, 499, spans 4990 to 4995. The fatal
  // check ends the loop at the first wrong index.
  for (int i = 0; i < 500; ++i) ASSERT_EQ(m_manager->AddEvent(i * 10, i * 10 + 5), i);
  EXPECT_EQ(m_manager->GetSelectedTrackEventCount(), 500);
  EXPECT_EQ(m_manager->GetSelectedTrackEventStart(499), 4990);
  EXPECT_EQ(m_manager->GetSelectedTrackEventEnd(499), 4995);
  // 500 is one past the last event and answers -1.
  EXPECT_EQ(m_manager->GetSelectedTrackEventStart(500), -1);
}

}  // namespace
}  // namespace lanthorn::test::asl
