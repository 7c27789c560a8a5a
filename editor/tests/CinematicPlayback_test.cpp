// Cinematic playback: the time's advance and loop, the animations that
// events name, the position, rotation and scale keys, the camera path and
// the keys recorded back from edits of the objects and of the camera.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Camera/EditorCamera.h"
#include "CinematicEditor/CINED_Manager.h"
#include "Components/PropertiesContainer.h"
#include "LevelManager/BuiltinObjects/Effect.h"
#include "cinematicFixture.h"
#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "orvane/collada/ITimelineController.h"
#include "orvane/core/matrix4.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CEmptySceneNode.h"

namespace lanthorn::test::cinematic_playback {

using orvane::core::quaternion;
using orvane::core::vector3df;

// Drives the cinematic manager through time, keys, camera paths and recording, and checks the
// resulting transforms against values worked out by hand. Tests first write tracks and keys as
// text properties on the cinematic object, then open the manager, set the cursor in the recording
// hooks and run one frame. That frame reads the cursor back from the hooks and poses the child
// object or the editor camera. Because the manager is a singleton bound to one opened cinematic,
// base transforms have to be set before opening. Recording runs the other way: an edit of the
// object or camera ends up in the selected key.
struct SKey {
  int start;
  const char* value;
};

// Expected rotations are built through a matrix, so tests can state them in the same degrees that
// the rotation keys hold as text.
quaternion FromDegrees(const vector3df& degrees) {
  orvane::core::matrix4 matrix;
  matrix.setRotationDegrees(degrees);
  return quaternion(matrix);
}

// Compares axis by axis. A NaN on either side makes its comparison false, so a broken transform
// fails the check instead of slipping through.
bool Near(const vector3df& a, const vector3df& b, float tolerance = 1e-3f) {
  return std::fabs(a.X - b.X) <= tolerance && std::fabs(a.Y - b.Y) <= tolerance && std::fabs(a.Z - b.Z) <= tolerance;
}

// The same rotation, whichever sign the quaternion has.
bool SameRotation(const quaternion& a, const quaternion& b) {
  // For unit quaternions the dot product is the cosine of half the angle between them. It is 1 for
  // equal ones and -1 for q against -q, which turn alike, hence the inner fabs.
  const float dot = a.X * b.X + a.Y * b.Y + a.Z * b.Z + a.W * b.W;
  return std::fabs(std::fabs(dot) - 1.0f) < 1e-4f;
}

// Counts the property notifications of the level.
struct SNotifications : CLevelObjectInspector {
  // A test that adds this inspector only after its set-up counts just what happens from then on.
  int count = 0;
  void OnPropertyChanged(CLevelObject*, CBaseProperty*, const void*) override { ++count; }
};

// The cinematic object "Door" (100) over "Hinge" (12), which is not
// animated, with window hooks that keep the time.
class CinematicPlayback : public CinematicFixture {
 protected:
  // The door stands at x 100 so that camera keys, which are relative to it, differ from world
  // positions: a key at x 500 must put the camera at x 600. The hinge is the door's child and is
  // the object most tests animate.
  CinematicPlayback() {
    m_door = AddObject(nullptr, AddTemplate("Director", true), 100, "Door");
    m_door->SetPosition(vector3df(100, 0, 0), false, false);
    m_hinge = AddObject(m_door, AddTemplate("Prop", false), 12, "Hinge");
    m_hooks.camera = &m_camera;
  }
  // The inspector is a member of this class while the selection belongs to the base fixture and
  // outlives it, so it has to be taken out here. This also runs for tests that did not add it.
  ~CinematicPlayback() override { m_selection.RemoveInspector(&m_notifications); }

  // The door's "AnimatedObject" tracks, one for each id.
  CArrayProperty* ObjectTracks(const std::vector<int>& ids) {
    // Each track gets the id both as its reference and as its name, so id 12 gives a track that
    // can be looked up as "12".
    CArrayProperty* tracks = Sized(Tracks(m_door, "AnimatedObject"), static_cast<int>(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) {
      Put(tracks, static_cast<int>(i), "ReferenceId", DecimalText(ids[i]));
      Put(tracks, static_cast<int>(i), "TrackName", DecimalText(ids[i]));
    }
    return tracks;
  }
  // Sub-track `index` of the kind ("Position", "Rotation", "Scale") of track
  // `track`, the kind's list holding `count` sub-tracks, with the keys (each
  // 100 ms long).
  static CArrayProperty* SubTrack(CArrayProperty* tracks, int track, const char* kind, int count, int index,
                                  const std::vector<SKey>& keys) {
    const std::string list = std::string("Tracks_") + kind;
    CArrayProperty* subTracks = Inner(tracks, track, list.c_str());
    // Resizes only when the count differs, so filling index 1 in a second call keeps what an
    // earlier call put into index 0. Both calls must therefore pass the same count.
    if (subTracks->GetElementCount() != count) Sized(subTracks, count);
    // Builds names such as " + 12 Position0". SelectKey looks sub-tracks up by exactly this text,
    // so the two formats must change together.
    Put(subTracks, index, "TrackName", wxString::Format(wxT(" + %s %s%d"), Text(tracks, track, "ReferenceId"), kind, index));
    CArrayProperty* events = Inner(subTracks, index, "TrackEvents", static_cast<int>(keys.size()));
    // The value property is named after the kind: "Position" gives "KeyPosition", "Scale" gives
    // "KeyScale".
    const std::string key = std::string("Key") + kind;
    for (size_t k = 0; k < keys.size(); ++k) {
      Put(events, static_cast<int>(k), "Start", DecimalText(keys[k].start));
      Put(events, static_cast<int>(k), "End", DecimalText(keys[k].start + 100));
      Put(events, static_cast<int>(k), key.c_str(), wxString::FromUTF8(keys[k].value));
    }
    // The returned key list is the live one, which lets a test go on editing keys after the
    // manager is open.
    return events;
  }
  // Camera track 0 with the trajectory and keys (position x from the list,
  // y -1000, targets at the origin), each 100 ms long.
  CArrayProperty* CameraKeys(const char* trajectory, const std::vector<SKey>& keys) {
    // One camera track is enough, since it is the first one that the camera follows.
    CArrayProperty* tracks = Sized(Tracks(m_door, "Camera"), 1);
    Put(tracks, 0, "TrackName", "Main");
    Put(tracks, 0, "TrajectoryType", trajectory);
    CArrayProperty* events = Inner(tracks, 0, "TrackEvents", static_cast<int>(keys.size()));
    for (size_t k = 0; k < keys.size(); ++k) {
      Put(events, static_cast<int>(k), "Start", DecimalText(keys[k].start));
      Put(events, static_cast<int>(k), "End", DecimalText(keys[k].start + 100));
      Put(events, static_cast<int>(k), "CameraPosition", wxString::FromUTF8(keys[k].value));
      // The target is relative to the cinematic object too, so the origin here means (100, 0, 0)
      // in the world.
      Put(events, static_cast<int>(k), "CameraTarget", "0, 0, 0");
    }
    return events;
  }

  // The length is set after opening, so the value given here is the one in force for the test.
  CCINED_Manager* OpenWithLength(int length) {
    CCINED_Manager* manager = Open(m_door, &m_hooks);
    manager->SetLength(length);
    return manager;
  }
  // Shows the cinematic at the time: the cursor is put there and a paused
  // frame evaluates it.
  void ShowAt(CCINED_Manager* manager, int time) {
    // The pause stays on afterwards. A test that wants the time to run must call SetPaused(false)
    // itself before the next Advance.
    manager->SetPaused(true);
    m_hooks.SetTime(time);
    manager->Advance(0);
  }
  // The hinge's offset from its base.
  vector3df Offset(CCINED_Manager* manager) { return manager->FindTrackedObject(12)->GetPositionOffset(); }

  CLevelObject* m_door = nullptr;
  CLevelObject* m_hinge = nullptr;
  CEditorCamera m_camera;
  SRecordingHooks m_hooks;
  // Not registered by the fixture; a test adds it to the selection when it wants to count.
  SNotifications m_notifications;
};

// ---- Time ----

struct STimeCase {
  const char* name;
  float speed;
  int length;
  int from;
  int elapsed;
  bool paused;
  bool busy;
  int expected;
};

// Each row gives a start time and a frame's elapsed milliseconds, and expects the cursor after
// that single frame.
class CinematicTime : public CinematicPlayback, public ::testing::WithParamInterface<STimeCase> {};

// The step is elapsed times speed, cut to whole milliseconds: 33 * 1.5 = 49.5 gives 49. With a
// length the sum wraps at both ends: 10 - 33 = -23 becomes 977 of 1000, and 990 + 33 = 1023
// becomes 23.
TEST_P(CinematicTime, TheTimeAdvancesBySpeedAndLoopsOverTheLength) {
  const STimeCase& c = GetParam();
  ObjectTracks({12});
  // As a level file may hold it.
  m_door->GetTemplate()->FindProperty(wxT("Speed"), wxT("Cinematic"))->AsFloat()->SetValue(c.speed);
  CCINED_Manager* manager = OpenWithLength(c.length);
  // Pause and busy are separate reasons for the time to stand still, and the table has one row for
  // each.
  manager->SetPaused(c.paused);
  m_hooks.busy = c.busy;
  m_hooks.SetTime(c.from);
  manager->Advance(c.elapsed);
  EXPECT_EQ(m_hooks.GetTime(), c.expected);
  // The time applied to the objects has to match the cursor, including in the rows where the time
  // did not move.
  EXPECT_EQ(manager->GetLastAppliedTime(), c.expected);
}

// The long stalls need a wrap whose cost does not grow with the number of loops: 2000000003 ms on
// a length of 7 is over 285 million rounds and ends at 1. That sum still fits a 32-bit int. For
// the last three speeds no usable step exists, so the cursor stays at 400 whether or not there is
// a length to wrap by.
INSTANTIATE_TEST_SUITE_P(
    Table, CinematicTime,
    ::testing::Values(STimeCase{"OneAndAHalf", 1.5f, 5000, 0, 33, false, false, 49},
                      STimeCase{"BackwardsOverTheStart", -1.0f, 1000, 10, 33, false, false, 977},
                      STimeCase{"ForwardsOverTheEnd", 1.0f, 1000, 990, 33, false, false, 23},
                      STimeCase{"NoLengthNeverWraps", 1.0f, 0, 990, 33, false, false, 1023},
                      STimeCase{"NoLengthBackwardsGoesBelowZero", -1.0f, 0, 10, 33, false, false, -23},
                      STimeCase{"Paused", 1.0f, 1000, 400, 33, true, false, 400},
                      STimeCase{"TimelineBusy", 1.0f, 1000, 400, 33, false, true, 400},
                      // A long stall on a very short cinematic.
                      STimeCase{"MinutesOnALengthOfOne", 1.0f, 1, 0, 600000, false, false, 0},
                      STimeCase{"MinutesOnAShortCinematic", 1.0f, 7, 3, 2000000000, false, false, (3 + 2000000000) % 7},
                      // Speeds that would leave the 32-bit times, or are no number.
                      STimeCase{"HugeSpeed", 1e30f, 0, 400, 33, false, false, 400},
                      STimeCase{"NotANumber", std::numeric_limits<float>::quiet_NaN(), 1000, 400, 33, false, false, 400},
                      STimeCase{"Infinite", std::numeric_limits<float>::infinity(), 1000, 400, 33, false, false, 400}),
    [](const ::testing::TestParamInfo<STimeCase>& info) { return std::string(info.param.name); });

// Relies on a freshly opened cinematic being paused, as nothing here pauses it. The 33 ms handed
// to each frame must be ignored: at 500 of 1000 ms the key value is 10 * 0.5 = 5.
TEST_F(CinematicPlayback, APausedCinematicIsShownAtTheCursorEveryFrame) {
  CArrayProperty* tracks = ObjectTracks({12});
  SubTrack(tracks, 0, "Position", 1, 0, {{0, "0, 0, 0"}, {1000, "10, 0, 0"}});
  CCINED_Manager* manager = OpenWithLength(5000);
  m_hooks.SetTime(500);
  manager->Advance(33);
  EXPECT_EQ(m_hooks.GetTime(), 500);
  EXPECT_TRUE(Near(Offset(manager), vector3df(5, 0, 0)));
  // Dragging the cursor scrubs.
  m_hooks.SetTime(800);
  manager->Advance(33);
  EXPECT_TRUE(Near(Offset(manager), vector3df(8, 0, 0)));
}

// ---- Events ----

TEST_F(CinematicPlayback, TheEventAtATimeIsTheLatestReachedFinishedByEndRunningByStart) {
  CArrayProperty* tracks = ObjectTracks({12});
  CArrayProperty* events = Inner(tracks, 0, "TrackEvents", 4);
  // The ranges overlap on purpose and are not sorted by start, so neither list order nor start
  // order alone gives the right event.
  const std::vector<std::pair<int, int>> ranges = {{0, 1000}, {500, 3000}, {2000, 2100}, {500, 2100}};
  for (size_t e = 0; e < ranges.size(); ++e) {
    Put(events, static_cast<int>(e), "Start", DecimalText(ranges[e].first));
    Put(events, static_cast<int>(e), "End", DecimalText(ranges[e].second));
  }
  CCINED_Manager* manager = OpenWithLength(5000);
  const int type = manager->GetAnimatedObjectType();
  struct SCase {
    int time;
    int event;
  };
  // At 600 all of 0, 1 and 3 run; 1 and 3 share the latest start, the later
  // index wins. At 1500 event 0 has ended at 1000, 1 and 3 run from 500. At
  // 2500 event 2 has ended at 2100, as has 3: the later wins.
  for (const SCase& c : {SCase{-5, -1}, SCase{0, 0}, SCase{600, 3}, SCase{1500, 0}, SCase{2050, 2}, SCase{2500, 3}})
    EXPECT_EQ(manager->FindEventAt(0, type, -1, -1, c.time), c.event) << c.time;
  // The first event is the one with the smallest start. On a tie the lower index wins, the
  // opposite of FindEventAt: with event 0 moved to 500 it ties with 1 and 3 and still comes first.
  EXPECT_EQ(manager->FindFirstEvent(0, type, -1, -1), 0);
  Put(events, 0, "Start", "500");
  EXPECT_EQ(manager->FindFirstEvent(0, type, -1, -1), 0);
  // One millisecond later event 0 drops out of the tie, and of 1 and 3, both at 500, the lower
  // index is returned.
  Put(events, 0, "Start", "501");
  EXPECT_EQ(manager->FindFirstEvent(0, type, -1, -1), 1);
  // An empty list has no event to return, so both lookups answer -1.
  Sized(events, 0);
  EXPECT_EQ(manager->FindFirstEvent(0, type, -1, -1), -1);
  EXPECT_EQ(manager->FindEventAt(0, type, -1, -1, 100), -1);
}

class CinematicAnimationEvents : public CinematicPlayback {
 protected:
  // The object starts on "Idle" while its one event names "Long", so a clip index of 1 proves that
  // the event chose the animation.
  CinematicAnimationEvents() {
    m_walker = AddObject(m_door, AddTemplate("Walker", false, "Idle", "Idle;Long"), 50, "Walker");
    Animate(m_walker, Clips());
    CArrayProperty* tracks = ObjectTracks({50});
    CArrayProperty* events = Inner(tracks, 0, "TrackEvents", 1);
    Put(events, 0, "Start", "1000");
    Put(events, 0, "End", "3000");
    Put(events, 0, "AnimationName", "Long");
    Put(events, 0, "AnimationSpeed", "1");
    Put(events, 0, "AnimationOffset", "200");
  }
  // "Idle" (0..1000) and "Long" (1000..11000): no time of the tests wraps.
  static const orvane::test::CClipImage& Clips() {
    // The order matters, since the tests expect "Long" as clip index 1. Its 10000 ms are far more
    // than the 2000 ms the event runs, which keeps looping from disturbing the expected times.
    static const orvane::test::CClipImage image({{"Idle", 0.0f, 1000.0f, 0.0f}, {"Long", 1000.0f, 11000.0f, 0.0f}});
    return image;
  }
  CLevelObject* m_walker = nullptr;
};

// Inside the event the elapsed time is cursor minus start plus offset: 2500 - 1000 + 200 = 1700.
// Before the start it stays at the offset, 200. After the end it is held at 2000, which is 3000 -
// 1000 with no offset added.
TEST_F(CinematicAnimationEvents, TheEventsAnimationPlaysFromItsOffsetAndHoldsItsEnd) {
  CCINED_Manager* manager = OpenWithLength(5000);
  IAnimatedObject* player = m_walker->GetAnimatedObject();
  ASSERT_NE(player, nullptr);
  // The times go back and forth, so a frame that merely added to the previous state would give
  // wrong values.
  for (const auto& [time, elapsed] : std::vector<std::pair<int, int>>{{2500, 1700}, {500, 200}, {3500, 2000}}) {
    ShowAt(manager, time);
    EXPECT_EQ(player->GetCurrentClip(), 1) << time;
    EXPECT_TRUE(player->IsLooping()) << time;
    EXPECT_EQ(player->GetElapsed(), elapsed) << time;
  }
}

TEST_F(CinematicAnimationEvents, TheOtherAnimatedPartsOfTheObjectTakeTheTime) {
  // A part below the walker's node with a timeline of its own.
  orvane::scene::ISceneNodePtr part(new orvane::scene::CEmptySceneNode(-1, m_walker->GetSceneNode()));
  orvane::collada::CSceneNodeAnimatorSetPtr animator = orvane::test::NamedClipsAnimator(Clips());
  part->addAnimator(animator);
  const orvane::collada::ITimelineControllerPtr& timeline = animator->getTimelineController();
  // 7 serves as a marker: no frame here would set it, so finding it again later means that the
  // frame left the timeline alone.
  timeline->setTime(7.0f);
  CCINED_Manager* manager = OpenWithLength(5000);
  // The first frame after opening counts from -1.
  ShowAt(manager, 500);
  EXPECT_EQ(timeline->getCurrentTime(), 500.0f);
  // The marker is put back and the same time shown again. The applied time does not change between
  // the two frames, so the timeline must not be written.
  timeline->setTime(7.0f);
  ShowAt(manager, 500);
  EXPECT_EQ(timeline->getCurrentTime(), 7.0f);
  // The time is set outright, not added as a step: 7 plus the 400 ms since the last frame would
  // give 407.
  ShowAt(manager, 900);
  EXPECT_EQ(timeline->getCurrentTime(), 900.0f);
  // The player's own animator is the walker's, not handed the time.
  EXPECT_NE(m_walker->GetAnimatedObject()->GetAnimator(), animator.get());
}

// An attached effect that keeps the steps it is advanced by.
class CSteppedEffect : public CEffectAttached {
 public:
  // The list is held by reference and must stay alive for as long as the effect can be updated.
  CSteppedEffect(int ownerId, std::vector<int>& steps) : CEffectAttached(ownerId), m_steps(steps) {}
  bool Update(int elapsed) override {
    m_steps.push_back(elapsed);
    return true;
  }

 private:
  std::vector<int>& m_steps;
};

TEST_F(CinematicPlayback, AnObjectWithoutAPlayerAdvancesItsEffectsByTheTimeSinceTheLastFrame) {
  // The path under test is the one for objects without a player, so the test stops here if the
  // hinge should ever get one.
  ASSERT_EQ(m_hinge->GetAnimatedObject(), nullptr);
  ObjectTracks({12});
  CCINED_Manager* manager = OpenWithLength(5000);
  std::vector<int> steps;
  m_hinge->AddAttachedEffect(new CSteppedEffect(m_hinge->GetId(), steps));
  // The last applied time is -1 after opening; each frame then steps by the
  // time from the frame before, scrubbing backwards too.
  for (int time : {500, 800, 800, 200}) ShowAt(manager, time);
  // The steps are 500 - (-1) = 501, 800 - 500 = 300, 0 for the repeated time and 200 - 800 = -600.
  // A step of 0 is still passed on, and a negative one is not clamped.
  EXPECT_EQ(steps, (std::vector<int>{501, 300, 0, -600}));
  steps.clear();
  manager->SetPaused(false);
  // Playing on from 200 moves the cursor to 233, and the effect gets the same 33 ms.
  manager->Advance(33);
  EXPECT_EQ(steps, std::vector<int>{33});
}

// ---- Keys ----

TEST_F(CinematicPlayback, PositionKeysAreBlendedOverTheSubTracksFromTheBase) {
  // The base is set before opening. Offsets of all sub-tracks are summed, divided by their number
  // and added to it: at 500 ms (5 + 0) / 2 = 2.5, so x is 1 + 2.5 = 3.5.
  m_hinge->SetPosition(vector3df(1, 2, 3), false, false);
  CArrayProperty* tracks = ObjectTracks({12});
  SubTrack(tracks, 0, "Position", 2, 0, {{0, "0, 0, 0"}, {1000, "10, 0, 0"}});
  CCINED_Manager* manager = OpenWithLength(200000);
  struct SCase {
    int time;
    vector3df position;
  };
  // The second sub-track has no keys and still counts in the divisor.
  for (const SCase& c : {SCase{500, vector3df(3.5f, 2, 3)}, SCase{1000, vector3df(6, 2, 3)},
                         SCase{4000, vector3df(6, 2, 3)}}) {
    ShowAt(manager, c.time);
    EXPECT_TRUE(Near(m_hinge->GetPosition(), c.position)) << c.time;
  }
}

TEST_F(CinematicPlayback, AFirstKeyIsReachedFromZeroAtTimeZeroAndTheLastHolds) {
  CArrayProperty* tracks = ObjectTracks({12});
  SubTrack(tracks, 0, "Position", 1, 0, {{1000, "10, 0, 0"}, {150000, "20, 0, 0"}});
  CCINED_Manager* manager = OpenWithLength(200000);
  struct SCase {
    int time;
    float x;
  };
  // Keys past 100 s are reached like any other.
  for (const SCase& c : {SCase{250, 2.5f}, SCase{1000, 10}, SCase{75500, 15}, SCase{150000, 20}, SCase{190000, 20}}) {
    ShowAt(manager, c.time);
    EXPECT_TRUE(Near(Offset(manager), vector3df(c.x, 0, 0))) << c.time;
  }
}

TEST_F(CinematicPlayback, AKeyWhoseStartSitsElsewhereAmongItsPropertiesIsStillFound) {
  CArrayProperty* tracks = ObjectTracks({12});
  CArrayProperty* events =
      SubTrack(tracks, 0, "Position", 1, 0, {{0, "0, 0, 0"}, {1000, "10, 0, 0"}, {2000, "20, 0, 0"}});
  // The middle key holds its start last; the keys around it hold it first.
  CPropertiesContainer* middle = events->GetElement(1);
  CBaseProperty* start = middle->FindPropertyByName(wxT("Start"));
  // The same property object is put back below, so removing it from the container must leave it
  // alive.
  ASSERT_TRUE(start && middle->RemoveProperty(start));
  middle->AddProperty(start);
  ASSERT_EQ(middle->GetProperties().back(), start);
  CCINED_Manager* manager = OpenWithLength(200000);
  struct SCase {
    int time;
    float x;
  };
  // 500 and 1500 lie on either side of the moved start and need it as the end of one span and the
  // beginning of the next. 2500 lies past the last key and holds 20.
  for (const SCase& c : {SCase{500, 5}, SCase{1000, 10}, SCase{1500, 15}, SCase{2500, 20}}) {
    ShowAt(manager, c.time);
    EXPECT_TRUE(Near(Offset(manager), vector3df(c.x, 0, 0))) << c.time;
  }
}

// A frame evaluates the keys as they are after any edit between frames,
// however the keys were changed.
TEST_F(CinematicPlayback, KeysEditedBetweenFramesPlaceTheNextFrame) {
  struct SCase {
    const char* edit;
    // Gets both the object tracks and the key list, because one of the edits adds a sub-track and
    // not a key.
    std::function<void(CArrayProperty* tracks, CArrayProperty* events)> change;
    float x;
  };
  // Found by name and not by position, as the order of a key's properties is not fixed.
  const auto start = [](CArrayProperty* events, int key) {
    return events->GetElement(key)->FindPropertyByName(wxT("Start"));
  };
  const auto value = [](CArrayProperty* events, int key) {
    return events->GetElement(key)->FindPropertyByName(wxT("KeyPosition"));
  };
  // At 500 ms, between keys 0 (0 ms, x 0) and 1 (1000 ms, x 10), key 2 at
  // 2000 ms (x 40): x 5 before any edit.
  const std::vector<SCase> cases = {
      {"value set", [&](CArrayProperty*, CArrayProperty* e) { value(e, 1)->AsVector3d()->SetValue(vector3df(30, 0, 0)); },
       15},
      {"value typed", [&](CArrayProperty*, CArrayProperty* e) { ASSERT_TRUE(value(e, 0)->SetValueString("4, 0, 0")); },
       7},
      {"start set", [&](CArrayProperty*, CArrayProperty* e) { start(e, 1)->AsInt()->SetValue(500); }, 10},
      {"key removed", [&](CArrayProperty*, CArrayProperty* e) { e->RemoveElement(1); }, 10},
      {"key added",
       [&](CArrayProperty*, CArrayProperty* e) {
         // The new key has index 3, the last in the list, but its time of 250 puts it between keys
         // 0 and 1. Blending must go by time: from 20 at 250 to 10 at 1000, a third of the way at
         // 500, gives 50 / 3.
         e->AddElement();
         // A failed ASSERT leaves only this function, not the test, so the frame after it would
         // still be checked.
         ASSERT_TRUE(start(e, 3)->SetValueString("250"));
         ASSERT_TRUE(value(e, 3)->SetValueString("20, 0, 0"));
       },
       50.0f / 3},
      {"sub-track added", [&](CArrayProperty* t, CArrayProperty*) { Sized(Inner(t, 0, "Tracks_Position"), 2); }, 2.5f},
  };
  for (const SCase& c : cases) {
    // A base of zero makes the position equal to the offset. It has to be reset before the next
    // opening takes it as the base.
    m_hinge->SetPosition(vector3df(), false, false);
    CArrayProperty* tracks = ObjectTracks({12});
    CArrayProperty* events =
        SubTrack(tracks, 0, "Position", 1, 0, {{0, "0, 0, 0"}, {1000, "10, 0, 0"}, {2000, "40, 0, 0"}});
    CCINED_Manager* manager = OpenWithLength(200000);
    ShowAt(manager, 500);
    // This first frame is part of the test: the keys have been evaluated once before the edit, so
    // values kept from that frame would show up as the old 5.
    ASSERT_TRUE(Near(Offset(manager), vector3df(5, 0, 0))) << c.edit;
    c.change(tracks, events);
    ShowAt(manager, 500);
    EXPECT_TRUE(Near(m_hinge->GetPosition(), vector3df(c.x, 0, 0))) << c.edit;
    // Ends this case's cinematic so that the next one opens from fresh tracks and not with this
    // case's state.
    CCINED_Manager::DestroySingleton();
  }
}

// Rotations are composed, not averaged. The empty second sub-track leaves the turn at 45 degrees,
// where a division by two as for positions would give 22.5.
TEST_F(CinematicPlayback, RotationKeysAreSlerpedAndComposedBeforeTheBase) {
  const quaternion base = FromDegrees(vector3df(0, 30, 0));
  m_hinge->SetRotation(base, false, false);
  CArrayProperty* tracks = ObjectTracks({12});
  SubTrack(tracks, 0, "Rotation", 2, 0, {{0, "0, 0, 0"}, {1000, "0, 0, 90"}});
  CCINED_Manager* manager = OpenWithLength(5000);
  ShowAt(manager, 500);
  EXPECT_TRUE(SameRotation(m_hinge->GetRotation(), FromDegrees(vector3df(0, 0, 45)) * base));
  // A second sub-track turns after the first.
  SubTrack(tracks, 0, "Rotation", 2, 1, {{0, "90, 0, 0"}});
  ShowAt(manager, 500);
  const quaternion first = FromDegrees(vector3df(0, 0, 45));
  const quaternion second = FromDegrees(vector3df(90, 0, 0));
  EXPECT_TRUE(SameRotation(m_hinge->GetRotation(), (second * first) * base));
  // Turns about different axes do not commute, so this line fails if the sub-tracks are ever
  // multiplied in the opposite order.
  EXPECT_FALSE(SameRotation(m_hinge->GetRotation(), (first * second) * base));
}

// Each sub-track is a factor on the base, with no divisor: at 2000 y is 2 * 1 * 5 = 10. At 500 the
// second one is halfway from 1 to 5, so y is 2 * 3 = 6, while the first already holds its key at
// 0.
TEST_F(CinematicPlayback, ScaleKeysMultiplyIntoTheBaseScale) {
  m_hinge->SetScale(vector3df(2, 2, 2), false, false);
  CArrayProperty* tracks = ObjectTracks({12});
  SubTrack(tracks, 0, "Scale", 2, 0, {{0, "2, 1, 1"}});
  SubTrack(tracks, 0, "Scale", 2, 1, {{1000, "1, 5, 1"}});
  CCINED_Manager* manager = OpenWithLength(5000);
  ShowAt(manager, 2000);
  EXPECT_TRUE(Near(m_hinge->GetScale(), vector3df(4, 10, 2)));
  // The second sub-track starts from (1, 1, 1) at 0.
  ShowAt(manager, 500);
  EXPECT_TRUE(Near(m_hinge->GetScale(), vector3df(4, 6, 2)));
}

TEST_F(CinematicPlayback, PlaybackRecordsNoUndoAndSendsNoNotification) {
  CArrayProperty* tracks = ObjectTracks({12});
  SubTrack(tracks, 0, "Position", 1, 0, {{0, "0, 0, 0"}, {1000, "10, 0, 0"}});
  SubTrack(tracks, 0, "Rotation", 1, 0, {{0, "0, 0, 0"}, {1000, "0, 0, 90"}});
  SubTrack(tracks, 0, "Scale", 1, 0, {{0, "1, 1, 1"}, {1000, "3, 3, 3"}});
  CCINED_Manager* manager = OpenWithLength(5000);
  // The set-up may have left undo records or notifications behind. Clearing the undo and adding
  // the inspector only now leaves just what playback itself causes.
  m_undo.Reset();
  m_selection.AddInspector(&m_notifications);
  manager->SetPaused(false);
  for (int frame = 0; frame < 10; ++frame) manager->Advance(33);
  // Ten frames of 33 ms make 330 ms, so x is 3.3. Without this check the zero counts below would
  // also pass if nothing had moved.
  EXPECT_TRUE(Near(Offset(manager), vector3df(3.3f, 0, 0)));
  EXPECT_EQ(m_notifications.count, 0);
  EXPECT_FALSE(m_undo.Undo());
  // Playback must leave recording switched on, or the user's next edit could no longer be undone.
  EXPECT_TRUE(m_undo.CanRecord());
}

TEST_F(CinematicPlayback, BadKeysLeaveFiniteTransforms) {
  m_hinge->SetPosition(vector3df(1, 2, 3), false, false);
  CArrayProperty* tracks = ObjectTracks({12});
  CArrayProperty* positions = SubTrack(tracks, 0, "Position", 1, 0, {{0, "0, 0, 0"}, {1000, "1, 0, 0"}});
  CArrayProperty* rotations = SubTrack(tracks, 0, "Rotation", 1, 0, {{0, "0, 0, 0"}, {1000, "0, 0, 90"}});
  // Both scale keys start at 500, which leaves a span of 0 ms between them, and blending must not
  // divide by it.
  CArrayProperty* scales = SubTrack(tracks, 0, "Scale", 1, 0, {{500, "2, 2, 2"}, {500, "4, 4, 4"}});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Set on the value directly and not as text, so that the NaN reaches playback whatever the text
  // parser would do with it.
  positions->GetElement(1)->FindPropertyByName(wxT("KeyPosition"))->AsVector3d()->SetValue(vector3df(nan, 0, 0));
  rotations->GetElement(1)->FindPropertyByName(wxT("KeyRotation"))->AsVector3d()->SetValue(vector3df(inf, 0, 0));
  // An event that ends before it starts.
  Put(scales, 1, "End", "-100");
  CCINED_Manager* manager = OpenWithLength(5000);
  // Covers the approach to a bad key, its exact time and the hold after it, since each takes the
  // key's value in a different way.
  for (int time : {0, 250, 500, 750, 1000, 3000}) {
    ShowAt(manager, time);
    const vector3df& p = m_hinge->GetPosition();
    const vector3df& s = m_hinge->GetScale();
    const quaternion& r = m_hinge->GetRotation();
    EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z)) << time;
    EXPECT_TRUE(std::isfinite(s.X) && std::isfinite(s.Y) && std::isfinite(s.Z)) << time;
    EXPECT_TRUE(std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Z) && std::isfinite(r.W)) << time;
  }
  // Two keys at one time: the first of them.
  ShowAt(manager, 500);
  EXPECT_TRUE(Near(m_hinge->GetScale(), vector3df(2, 2, 2)));
}

// ---- Camera ----

TEST_F(CinematicPlayback, ACameraNodeOfTheCinematicDrivesTheEditorCamera) {
  orvane::scene::ISceneNodePtr node(new orvane::scene::CEmptySceneNode(-1, m_scene->getRootSceneNode()));
  m_door->SetSceneNode(node.get());
  auto* lens = new orvane::scene::CCameraSceneNode(-1, vector3df(10, 20, 30));
  orvane::scene::ISceneNodePtr camera(lens);
  node->addChild(lens);
  lens->setTarget(vector3df(10, 0, 0));
  lens->setUpVector(vector3df(0, 0, 1));
  lens->setFOV(0.7f);
  // These keys would put the camera at (600, -1000, 0) at 500 ms. They are there to show that the
  // camera node wins over the camera track.
  CameraKeys("Linear", {{0, "0, -1000, 0"}, {1000, "1000, -1000, 0"}});
  CCINED_Manager* manager = OpenWithLength(5000);
  ASSERT_EQ(manager->GetCameraNode(), camera.get());
  manager->SetCinematicCamera(true);
  ShowAt(manager, 500);
  EXPECT_FLOAT_EQ(m_camera.getFOV(), 0.7f);
  // The node hangs below the cinematic object's node, so its absolute position is compared and not
  // the local one it was created with.
  EXPECT_TRUE(Near(m_camera.getPosition(), camera->getAbsolutePosition()));
  EXPECT_TRUE(Near(m_camera.getTarget(), vector3df(10, 0, 0)));
  EXPECT_TRUE(Near(m_camera.getUpVector(), vector3df(0, 0, 1)));
}

struct SCameraCase {
  const char* name;
  const char* trajectory;
  std::vector<SKey> keys;
  int time;
  // Relative to the cinematic object; the test adds the door's place.
  vector3df position;
};

class CinematicCameraPath : public CinematicPlayback, public ::testing::WithParamInterface<SCameraCase> {};

// Without a camera node the keys decide. Position and target are both shifted by the door's place.
TEST_P(CinematicCameraPath, TheCameraFollowsTheFirstCameraTrackFromTheCinematicObject) {
  const SCameraCase& c = GetParam();
  CameraKeys(c.trajectory, c.keys);
  CCINED_Manager* manager = OpenWithLength(10000);
  ASSERT_EQ(manager->GetCameraNode(), nullptr);
  manager->SetCinematicCamera(true);
  ShowAt(manager, c.time);
  // The door stands at (100, 0, 0).
  EXPECT_TRUE(Near(m_camera.getPosition(), c.position + vector3df(100, 0, 0))) << m_camera.getPosition().X << ", "
                                                                                  << m_camera.getPosition().Y;
  EXPECT_TRUE(Near(m_camera.getTarget(), vector3df(100, 0, 0)));
}

// Quadratic keys (0, -1000), (1000, -1000), (1000, 0): at s = 0.25 the
// weights are 0.5625, 0.375 and 0.0625.
const std::vector<SKey> kCurve = {{0, "0, -1000, 0"}, {1000, "1000, -1000, 0"}, {2000, "1000, 0, 0"}};
// The same path one second later. The curve parameter must count from the first key: (1500 - 1000)
// / 2000 is again 0.25 and gives the same point as kCurve at 500.
const std::vector<SKey> kCurveLater = {{1000, "0, -1000, 0"}, {2000, "1000, -1000, 0"}, {3000, "1000, 0, 0"}};

// Camera paths treat the time before the first key differently from object keys: the line is
// continued backwards, so y stays -1000, where a run up from zero would start at y 0. On its
// middle key the curve must hit the key itself, (1000, -1000), although a plain quadratic at s =
// 0.5 gives (750, -750).
INSTANTIATE_TEST_SUITE_P(
    Table, CinematicCameraPath,
    ::testing::Values(
        SCameraCase{"LinearHalfway", "Linear", {{0, "0, -1000, 0"}, {1000, "1000, -1000, 0"}}, 500, vector3df(500, -1000, 0)},
        SCameraCase{"LinearBeforeTheFirstKeyExtrapolates",
                    "Linear",
                    {{1000, "1000, -1000, 0"}, {2000, "2000, -1000, 0"}},
                    0,
                    vector3df(0, -1000, 0)},
        SCameraCase{"CurveAtAQuarter", "Curve", kCurve, 500, vector3df(437.5f, -937.5f, 0)},
        SCameraCase{"CurveShiftedByASecond", "Curve", kCurveLater, 1500, vector3df(437.5f, -937.5f, 0)},
        SCameraCase{"CurveOnItsMiddleKey", "Curve", kCurve, 1000, vector3df(1000, -1000, 0)},
        // The cubic curve through four keys 1000 ms apart at s = 1/6: the
        // weights are 125, 75, 15 and 1 in 216.
        SCameraCase{"CubicAtASixth",
                    "Cubic",
                    {{0, "0, -1000, 0"}, {1000, "0, -500, 0"}, {2000, "1000, -500, 0"}, {3000, "1000, -1000, 0"}},
                    500,
                    vector3df(16000.0f / 216, -171000.0f / 216, 0)}),
    [](const ::testing::TestParamInfo<SCameraCase>& info) { return std::string(info.param.name); });

// Outside cinematic camera mode the view belongs to the user and must survive a frame unchanged.
TEST_F(CinematicPlayback, TheCameraIsDrivenOnlyInCinematicCameraModeAndNeverOntoItsTarget) {
  CArrayProperty* keys = CameraKeys("Linear", {{0, "0, -1000, 0"}, {1000, "1000, -1000, 0"}});
  m_camera.setPosition(vector3df(1, 2, 3));
  m_camera.setTarget(vector3df(4, 5, 6));
  CCINED_Manager* manager = OpenWithLength(5000);
  ShowAt(manager, 500);
  EXPECT_EQ(m_camera.getPosition(), vector3df(1, 2, 3));
  manager->SetCinematicCamera(true);
  ShowAt(manager, 500);
  EXPECT_TRUE(Near(m_camera.getPosition(), vector3df(600, -1000, 0)));
  // A key whose position is its target keeps the previous view.
  Put(keys, 0, "CameraPosition", "0, 0, 0");
  Put(keys, 1, "CameraPosition", "0, 0, 0");
  // With usable keys x would have moved on to 800 by now. The keys instead put the camera on its
  // own target, which leaves no direction to look in, so the whole frame is dropped and the view
  // from 500 ms stays.
  ShowAt(manager, 700);
  EXPECT_TRUE(Near(m_camera.getPosition(), vector3df(600, -1000, 0)));
  EXPECT_TRUE(Near(m_camera.getTarget(), vector3df(100, 0, 0)));
}

// ---- Recording ----

class CinematicRecording : public CinematicPlayback {
 protected:
  // Runs before each test and moves the hinge before opening, so (1, 2, 3) and (2, 0, 2) become
  // the bases that recorded keys are measured from. The zero in the scale is deliberate. Each key
  // is stretched from 100 ms to 1000..2000 to give the cursor room inside it.
  void SetUp() override {
    m_hinge->SetPosition(vector3df(1, 2, 3), false, false);
    m_hinge->SetScale(vector3df(2, 0, 2), false, false);
    CArrayProperty* tracks = ObjectTracks({12});
    m_positions = SubTrack(tracks, 0, "Position", 1, 0, {{1000, "0, 0, 0"}});
    Put(m_positions, 0, "End", "2000");
    m_rotations = SubTrack(tracks, 0, "Rotation", 1, 0, {{1000, "0, 0, 0"}});
    Put(m_rotations, 0, "End", "2000");
    m_scales = SubTrack(tracks, 0, "Scale", 1, 0, {{1000, "1, 1, 1"}});
    Put(m_scales, 0, "End", "2000");
    m_manager = OpenWithLength(5000);
  }
  // Selects the first key of the hinge's sub-track of that kind, cursor at
  // the time.
  void SelectKey(const char* kind, int time) {
    // The track has to be selected first, since the event index refers to the selected track.
    m_manager->SelectTrackByName(wxString::Format(wxT(" + 12 %s0"), kind), false);
    m_manager->SelectEvent(0);
    m_hooks.SetTime(time);
  }
  CArrayProperty* m_positions = nullptr;
  CArrayProperty* m_rotations = nullptr;
  CArrayProperty* m_scales = nullptr;
  CCINED_Manager* m_manager = nullptr;
};

// With key editing off, an edit at (5, 5, 5) changes where the object stands and not how it moves.
// The key's offset of 1 is then added to the new base, which gives x 6.
TEST_F(CinematicRecording, WithoutEditingKeysAnEditMovesTheBaseAndTheKeysStay) {
  SelectKey("Position", 1500);
  m_hinge->SetPosition(vector3df(5, 5, 5), true, true);
  EXPECT_EQ(Vector(m_positions, 0, "KeyPosition"), vector3df(0, 0, 0));
  EXPECT_EQ(m_manager->FindTrackedObject(12)->GetBasePosition(), vector3df(5, 5, 5));
  Put(m_positions, 0, "KeyPosition", "1, 0, 0");
  ShowAt(m_manager, 1500);
  EXPECT_EQ(m_hinge->GetPosition(), vector3df(6, 5, 5));
}

TEST_F(CinematicRecording, EditsInsideTheSelectedKeyAreWrittenIntoIt) {
  m_manager->SetEditKeyFrames(true);
  SelectKey("Position", 1500);
  // The key gets the difference to the base, (4, 2, 3) - (1, 2, 3) = (3, 0, 0), and the base
  // itself must not move.
  m_hinge->SetPosition(vector3df(4, 2, 3), true, true);
  EXPECT_TRUE(Near(Vector(m_positions, 0, "KeyPosition"), vector3df(3, 0, 0)));
  EXPECT_EQ(m_manager->FindTrackedObject(12)->GetBasePosition(), vector3df(1, 2, 3));

  // The cursor stands exactly on the key's start, which still counts as inside.
  SelectKey("Rotation", 1000);
  m_hinge->SetRotation(FromDegrees(vector3df(0, 0, 30)), true, true);
  EXPECT_TRUE(Near(Vector(m_rotations, 0, "KeyRotation"), vector3df(0, 0, 30)));

  // An axis whose base is 0 records 1, never an infinity.
  SelectKey("Scale", 1999);
  // Scale is recorded as a quotient: 3 / 2 = 1.5 and 1 / 2 = 0.5, while y would be 7 / 0. The
  // cursor at 1999 is on the last millisecond that belongs to the key.
  m_hinge->SetScale(vector3df(3, 7, 1), true, true);
  EXPECT_TRUE(Near(Vector(m_scales, 0, "KeyScale"), vector3df(1.5f, 1, 0.5f)));
}

TEST_F(CinematicRecording, OutsideTheKeyOrOnAnotherTrackNothingIsRecorded) {
  m_manager->SetEditKeyFrames(true);
  // One millisecond before the start and the end itself. A key covers its start but not its end,
  // so both are outside.
  for (int time : {999, 2000}) {
    SelectKey("Position", time);
    m_hinge->SetPosition(vector3df(9, 9, 9), true, true);
    EXPECT_EQ(Vector(m_positions, 0, "KeyPosition"), vector3df(0, 0, 0)) << time;
  }
  // The door's own track is selected: the hinge's edit is not its.
  m_manager->SelectTrackByName(wxT("100"), false);
  m_hooks.SetTime(1500);
  m_hinge->SetPosition(vector3df(8, 8, 8), true, true);
  EXPECT_EQ(Vector(m_positions, 0, "KeyPosition"), vector3df(0, 0, 0));
  // Scale records nothing without a selected event, even forced.
  SelectKey("Scale", 1500);
  // Clears the event selection while the track stays selected, which leaves no key to write to.
  m_manager->SelectEvent(-1);
  m_hinge->SetScale(vector3df(4, 4, 4), false, false);
  m_manager->OnObjectScaled(m_hinge, true);
  EXPECT_EQ(Vector(m_scales, 0, "KeyScale"), vector3df(1, 1, 1));
}

// Adding a key records at once, though the cursor at 4000 is outside both the old and the new key.
// The value is the offset from the base, 13 - 3 = 10 in z. The move before it is made without the
// flags that real edits pass.
TEST_F(CinematicRecording, ANewKeyTakesTheObjectsStateWhereverTheCursorIs) {
  m_manager->SetEditKeyFrames(true);
  SelectKey("Position", 4000);
  m_hinge->SetPosition(vector3df(1, 2, 13), false, false);
  const int added = m_manager->AddEvent(3000, 3500);
  ASSERT_EQ(added, 1);
  EXPECT_TRUE(Near(Vector(m_positions, 1, "KeyPosition"), vector3df(0, 0, 10)));
  EXPECT_EQ(Vector(m_positions, 0, "KeyPosition"), vector3df(0, 0, 0));
}

TEST_F(CinematicRecording, NothingIsRecordedWhileClosingOrApplyingKeys) {
  m_manager->SetEditKeyFrames(true);
  SelectKey("Position", 1500);
  Put(m_positions, 0, "KeyPosition", "2, 0, 0");
  // Playback's own moves are no edit.
  ShowAt(m_manager, 1500);
  EXPECT_EQ(Vector(m_positions, 0, "KeyPosition"), vector3df(2, 0, 0));
  // Closing puts the hinge back from (3, 2, 3) to its base. If that move were recorded like an
  // edit, the key would be overwritten with (0, 0, 0). m_manager must not be used after this line.
  CCINED_Manager::DestroySingleton();
  EXPECT_EQ(m_hinge->GetPosition(), vector3df(1, 2, 3));
  EXPECT_EQ(Vector(m_positions, 0, "KeyPosition"), vector3df(2, 0, 0));
}

TEST_F(CinematicPlayback, TheSelectedCameraKeyFollowsTheEditorCameraInsideItsTime) {
  CArrayProperty* keys = CameraKeys("Linear", {{0, "0, -1000, 0"}, {1000, "1000, -1000, 0"}});
  // Stretches the first key to 0..1000, so that 500 is inside it and 1000 is the first time
  // outside.
  Put(keys, 0, "End", "1000");
  CCINED_Manager* manager = OpenWithLength(5000);
  manager->SetSelectedTrack(0, manager->GetCameraType(), -1, -1);
  manager->SelectEvent(0);
  // Cinematic camera mode is left off, so the track does not move the camera and the values set
  // here are still in place when the frame runs.
  m_camera.setPosition(vector3df(150, 10, 20));
  m_camera.setTarget(vector3df(100, 50, 0));
  ShowAt(manager, 500);
  // Off: nothing is written.
  EXPECT_EQ(Vector(keys, 0, "CameraPosition"), vector3df(0, -1000, 0));
  manager->SetEditKeyFrames(true);
  ShowAt(manager, 500);
  // Written relative to the door: 150 - 100 = 50 in x, and likewise the target, (100, 50, 0)
  // becoming (0, 50, 0).
  EXPECT_EQ(Vector(keys, 0, "CameraPosition"), vector3df(50, 10, 20));
  EXPECT_EQ(Vector(keys, 0, "CameraTarget"), vector3df(0, 50, 0));
  m_camera.setPosition(vector3df(100, 0, 0));
  // At the key's end nothing is written any more, or the position would now read (0, 0, 0).
  ShowAt(manager, 1000);
  EXPECT_EQ(Vector(keys, 0, "CameraPosition"), vector3df(50, 10, 20));
  // A camera event added takes the camera where it is.
  m_camera.setPosition(vector3df(130, 0, 0));
  m_camera.setTarget(vector3df(100, 0, 0));
  // Key editing is switched off to show that a new camera event is filled from the camera
  // regardless: 130 - 100 = 30.
  manager->SetEditKeyFrames(false);
  EXPECT_EQ(manager->AddEvent(1500, 1600), 2);
  EXPECT_EQ(Vector(keys, 2, "CameraPosition"), vector3df(30, 0, 0));
}

}  // namespace lanthorn::test::cinematic_playback
