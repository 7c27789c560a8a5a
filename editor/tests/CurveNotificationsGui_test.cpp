// What the window that owns a curve track hears while the track is edited:
// which notifications, in which order, at which moment of the edit, and that
// a veto changes nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "CurveEditor/CurveTrack.h"
#include "CurveEditor/wxCurveEditorEvent.h"
#include "wxGuiTest.h"

namespace {

// One notification as its handler saw it.
struct SHeard {
  // The name comes from the event's wx class info, so a test checks which concrete event class
  // arrived, which the common wxCurveEditorEvent reference in Hear would not show.
  std::string className;
  CurveTrack* track;
  // Null when a notification speaks for the whole selection, as the tangent type pair does; a
  // probe that reads the key has to allow for that.
  CurveKey* key;
  int id;
  // The state of the edit at that moment, as the test's probe reads it.
  std::string probe;
};

// A test builds tracks with Track, sets mProbe if it wants the model read in the middle of an
// edit, runs the edit and then inspects mHeard. No event loop runs in between, so the checks also
// rely on notifications being delivered synchronously, inside the edit call.
class CurveNotificationsGui : public WxGuiTest {
 protected:
  void SetUp() override {
    // Skipping returns from SetUp with mOwner still null. GoogleTest runs TearDown even then,
    // where deleting a null pointer does nothing.
    if (!StartWindows()) GTEST_SKIP() << "no display";
    mOwner = new wxFrame(nullptr, wxID_ANY, "CurveNotificationsGui");
    mOwner->Bind(wxEVT_CURVE_EDITOR_KEY_MOVE, &CurveNotificationsGui::Hear, this);
    mOwner->Bind(wxEVT_CURVE_EDITOR_LEFT_TANGENT_MOVE, &CurveNotificationsGui::Hear, this);
    mOwner->Bind(wxEVT_CURVE_EDITOR_RIGHT_TANGENT_MOVE, &CurveNotificationsGui::Hear, this);
    mOwner->Bind(wxEVT_CURVE_EDITOR_LEFT_TANGENT_TYPE_BEGIN_CHANGE, &CurveNotificationsGui::Hear, this);
    mOwner->Bind(wxEVT_CURVE_EDITOR_LEFT_TANGENT_TYPE_END_CHANGE, &CurveNotificationsGui::Hear, this);
    mOwner->Bind(wxEVT_CURVE_EDITOR_RIGHT_TANGENT_TYPE_BEGIN_CHANGE, &CurveNotificationsGui::Hear, this);
    mOwner->Bind(wxEVT_CURVE_EDITOR_RIGHT_TANGENT_TYPE_END_CHANGE, &CurveNotificationsGui::Hear, this);
    // No test here expects one of these types. They are bound so that a track that did send one
    // would add an entry to mHeard and fail the exact counts and class lists. The tag gives the
    // plain event types the argument type of Hear, so one handler can serve them all.
    for (const wxEventType type : std::initializer_list<wxEventType>{
             wxEVT_CURVE_EDITOR_BEGIN_ADD_KEY, wxEVT_CURVE_EDITOR_END_ADD_KEY,
             wxEVT_CURVE_EDITOR_BEGIN_DEL_KEY, wxEVT_CURVE_EDITOR_END_DEL_KEY,
             wxEVT_CURVE_EDITOR_KEY_MOVE_BEGIN, wxEVT_CURVE_EDITOR_KEY_MOVE_END,
             wxEVT_CURVE_EDITOR_LEFT_TANGENT_MOVE_BEGIN, wxEVT_CURVE_EDITOR_LEFT_TANGENT_MOVE_END,
             wxEVT_CURVE_EDITOR_RIGHT_TANGENT_MOVE_BEGIN, wxEVT_CURVE_EDITOR_RIGHT_TANGENT_MOVE_END,
             wxEVT_CURVE_EDITOR_MODIF_BEGIN, wxEVT_CURVE_EDITOR_MODIF_END})
      mOwner->Bind(wxEventTypeTag<wxCurveEditorEvent>(type), &CurveNotificationsGui::Hear, this);
  }
  void TearDown() override {
    // The bindings point at this fixture, so the frame has to go before the fixture does, and
    // before the window system is stopped. A direct delete takes effect at once, whereas Destroy
    // would leave a top-level window waiting for idle processing.
    delete mOwner;
    StopWindows();
  }

  // Keys at the given times, value = time, bezier, owned by the test window.
  std::unique_ptr<CurveTrack> Track(const std::vector<float>& times, bool owned = true) {
    auto track = std::make_unique<CurveTrack>(0.0f, 0.0f, nullptr);
    for (const float t : times) track->AddKey(new CurveKey(t, t, TANGENT_BEZIER, TANGENT_BEZIER));
    // The owner is set after the keys were added, so building the track leaves nothing in mHeard
    // and tests can count from zero.
    if (owned) track->m_owner = mOwner;
    return track;
  }

  // The probe runs while the edit is still on the stack, so it sees the model half way through.
  // What it returns is stored as text, because the keys and segments it looked at may have changed
  // by the time the test compares.
  void Hear(wxCurveEditorEvent& event) {
    mHeard.push_back({wxString(event.GetClassInfo()->GetClassName()).utf8_string(), event.m_track,
                      event.m_key, event.GetId(), mProbe ? mProbe(event) : std::string()});
    if (mVeto) event.Veto();
  }

  std::vector<std::string> ClassesHeard() const {
    std::vector<std::string> names;
    for (const SHeard& heard : mHeard) names.push_back(heard.className);
    return names;
  }

  wxFrame* mOwner = nullptr;
  std::vector<SHeard> mHeard;
  std::function<std::string(wxCurveEditorEvent&)> mProbe;
  bool mVeto = false;
};

// A segment without an end gives "none" instead of a null access, so probes can pass Next()
// straight in. Two times match as text when their six printed decimals agree.
std::string Time(const CurveKey* key) { return key ? std::to_string(key->m_time) : std::string("none"); }

TEST_F(CurveNotificationsGui, EveryMovedKeyIsHeardBeforeTheFinalUpdate) {
  auto track = Track({0.0f, 1.0f, 3.0f, 7.0f});
  CurveKey* passing = track->m_keys[1];
  CurveKey* last = track->m_keys[3];
  // Filling the list is enough for MoveSelectedKeys; the keys' own m_selected flags are not
  // needed. The times 0, 1, 3, 7 become 0, 3.5, 3, 9.5, so the track has to be sorted again before
  // its segments are right.
  track->m_selection = {passing, last};
  // Where the moved key's segment ends tells whether the track was updated.
  mProbe = [](wxCurveEditorEvent& event) { return Time(event.m_key->m_segment->Next()); };
  track->MoveSelectedKeys(2.5f, 0.0f);
  ASSERT_EQ(mHeard.size(), 2u);
  EXPECT_EQ(ClassesHeard(),
            (std::vector<std::string>{"wxCurveEditorKeyMoveEvent", "wxCurveEditorKeyMoveEvent"}));
  EXPECT_EQ(mHeard[0].key, passing);
  EXPECT_EQ(mHeard[1].key, last);
  for (const SHeard& heard : mHeard) {
    EXPECT_EQ(heard.track, track.get());
    EXPECT_EQ(heard.id, 0);
  }
  // The key that passed the key at 3 still ended there when heard, and ends
  // at the key at 7 (now 9.5) once the edit is done.
  EXPECT_EQ(mHeard[0].probe, Time(track->m_keys[1]));
  EXPECT_EQ(track->m_keys[2], passing);
  EXPECT_EQ(passing->m_segment->Next(), last);
  EXPECT_EQ(last->m_time, 9.5f);

  // A refused move is heard all the same.
  mHeard.clear();
  // The key now stands at 3.5 and would land at 103.5, beyond the last key at 9.5, so the move is
  // refused. Hearing a move therefore does not prove that the key changed.
  track->m_selection = {track->m_keys[2]};
  track->MoveSelectedKeys(100.0f, 0.0f);
  ASSERT_EQ(mHeard.size(), 1u);
  EXPECT_EQ(mHeard[0].key, passing);
}

TEST_F(CurveNotificationsGui, SetKeysAreHeardBeforeTheyAreSortedAgain) {
  auto track = Track({0.0f, 1.0f, 2.0f});
  CurveKey* middle = track->m_keys[1];
  track->m_selection = {middle};
  // The middle key goes from 1 to 5. Before sorting, index 1 still holds it and the probe gives 5;
  // after sorting, index 1 would hold the key at 2.
  mProbe = [&](wxCurveEditorEvent&) { return Time(track->m_keys[1]); };
  track->SetSelectedKeysPosition(5.0f, 3.0f);
  track->SetSelectedKeysValue(4.0f);
  ASSERT_EQ(mHeard.size(), 2u);
  EXPECT_EQ(mHeard[0].className, "wxCurveEditorKeyMoveEvent");
  EXPECT_EQ(mHeard[0].key, middle);
  EXPECT_EQ(mHeard[0].probe, Time(middle));  // still second, at its new time
  EXPECT_EQ(track->m_keys.back(), middle);
  EXPECT_EQ(mHeard[1].key, middle);
}

// Two keys are selected, yet one begin and one end event arrive, both without a key: the pair
// covers the whole selection. The probe joins the first key's left type and the second key's right
// type, so "22" is bezier on both before the change and "00" is step on both after it.
TEST_F(CurveNotificationsGui, SelectedTangentTypesAreAnnouncedByTheRightSidePairOnly) {
  auto track = Track({0.0f, 1.0f, 2.0f});
  track->m_selection = {track->m_keys[0], track->m_keys[1]};
  mProbe = [&](wxCurveEditorEvent&) {
    return std::to_string(track->m_keys[0]->m_left.m_type) + std::to_string(track->m_keys[1]->m_right.m_type);
  };
  track->SetSelectedTangentTypes(TANGENT_STEP);
  EXPECT_EQ(ClassesHeard(), (std::vector<std::string>{"wxCurveEditorRightTangentTypeBeginChangeEvent",
                                                      "wxCurveEditorRightTangentTypeEndChangeEvent"}));
  ASSERT_EQ(mHeard.size(), 2u);
  EXPECT_EQ(mHeard[0].key, nullptr);
  EXPECT_EQ(mHeard[1].key, nullptr);
  EXPECT_EQ(mHeard[0].track, track.get());
  EXPECT_EQ(mHeard[0].probe, "22");
  EXPECT_EQ(mHeard[1].probe, "00");
  // Both sides changed, and the step reached the next key's facing side.
  EXPECT_EQ(track->m_keys[1]->m_left.m_type, TANGENT_STEP);
  EXPECT_EQ(track->m_keys[2]->m_left.m_type, TANGENT_STEP);
}

TEST_F(CurveNotificationsGui, HandleDragsAreHeardAfterTheUpdate) {
  auto track = Track({0.0f, 1.0f});
  // The discretised copy shows whether the track was updated.
  mProbe = [&](wxCurveEditorEvent&) { return std::to_string(track->m_discreteKeys[5]->m_value); };
  // The first key's right handle lies at (0.5, 0), the centre of this rectangle; the second key's
  // left handle lies at (0.5, 1), the centre of the later one. The selection is cleared in between
  // because a drag acts on the first selected key.
  ASSERT_EQ(track->PickInRect(0.4f, -0.1f, 0.6f, 0.1f), HIT_RIGHT_TANGENT);
  track->MoveSelectedTangent(0.25f, 0.5f);
  track->ClearSelection();
  ASSERT_EQ(track->PickInRect(0.4f, 0.9f, 0.6f, 1.1f), HIT_LEFT_TANGENT);
  track->MoveSelectedTangent(-0.25f, 0.0f);
  EXPECT_EQ(ClassesHeard(), (std::vector<std::string>{"wxCurveEditorRightTangentMoveEvent",
                                                      "wxCurveEditorLeftTangentMoveEvent"}));
  ASSERT_EQ(mHeard.size(), 2u);
  EXPECT_EQ(mHeard[0].key, track->m_keys[0]);
  EXPECT_EQ(mHeard[1].key, track->m_keys[1]);
  // The first event's probe cannot be checked this way, since the second drag has reshaped the
  // curve since then.
  EXPECT_EQ(mHeard[1].probe, std::to_string(track->m_discreteKeys[5]->m_value));
}

TEST_F(CurveNotificationsGui, VetoChangesNothing) {
  // Heard in order: one move, the begin and end of the type change, one value change and one
  // handle drag, which makes five. Picking and clearing are silent. The pick must still find the
  // first key's handle at (0.5, 0) after the move, or the fifth event would be missing.
  const auto edit = [](CurveTrack& track) {
    track.m_selection = {track.m_keys[1]};
    track.MoveSelectedKeys(2.5f, 1.0f);
    track.SetSelectedTangentTypes(TANGENT_LINEAR);
    track.SetSelectedKeysValue(2.0f);
    track.ClearSelection();
    track.PickInRect(0.4f, -0.1f, 0.6f, 0.1f);
    track.MoveSelectedTangent(0.25f, 0.5f);
  };
  auto heard = Track({0.0f, 1.0f, 3.0f, 7.0f});
  // Without an owner nothing can be vetoed, so this track is the reference. Both run the same
  // arithmetic, which is why the floats below are compared exactly. It also sends nothing, or the
  // count of five would be exceeded.
  auto alone = Track({0.0f, 1.0f, 3.0f, 7.0f}, false);
  mVeto = true;
  edit(*heard);
  edit(*alone);
  EXPECT_EQ(mHeard.size(), 5u);
  ASSERT_EQ(heard->m_keys.size(), alone->m_keys.size());
  for (size_t i = 0; i < heard->m_keys.size(); ++i) {
    const CurveKey* a = heard->m_keys[i];
    const CurveKey* b = alone->m_keys[i];
    EXPECT_EQ(a->m_time, b->m_time);
    EXPECT_EQ(a->m_value, b->m_value);
    EXPECT_EQ(a->m_left.m_dx, b->m_left.m_dx);
    EXPECT_EQ(a->m_left.m_dy, b->m_left.m_dy);
    EXPECT_EQ(a->m_right.m_dx, b->m_right.m_dx);
    EXPECT_EQ(a->m_right.m_dy, b->m_right.m_dy);
    EXPECT_EQ(a->m_left.m_type, b->m_left.m_type);
    EXPECT_EQ(a->m_right.m_type, b->m_right.m_type);
  }
}

}  // namespace
