// The curve editor's notification classes: their event types, their class
// registration, default construction and clones.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/textctrl.h>

#include "CurveEditor/CurveTrack.h"
#include "CurveEditor/wxCurveEditorEvent.h"

namespace {

// Checks a family of curve editor events through one table that pairs each class name with its
// event type. The three tests walk that table, so a new row is picked up by each of them, though
// the expected count of 19 is written out separately. Row order matters too, because the first
// test compares neighbouring types. The other two tests reach the classes by name through
// wxWidgets' runtime class information and so never name a concrete class.
struct SEventKind {
  const char* className;
  wxEventType type;
};

// The nineteen classes with their types, in the order of the types' table.
std::vector<SEventKind> EventKinds() {
  return {
      {"wxCurveEditorBeginAddKeyEvent", wxEVT_CURVE_EDITOR_BEGIN_ADD_KEY},
      {"wxCurveEditorEndAddKeyEvent", wxEVT_CURVE_EDITOR_END_ADD_KEY},
      {"wxCurveEditorBeginDelKeyEvent", wxEVT_CURVE_EDITOR_BEGIN_DEL_KEY},
      {"wxCurveEditorEndDelKeyEvent", wxEVT_CURVE_EDITOR_END_DEL_KEY},
      {"wxCurveEditorKeyMoveBeginEvent", wxEVT_CURVE_EDITOR_KEY_MOVE_BEGIN},
      {"wxCurveEditorKeyMoveEndEvent", wxEVT_CURVE_EDITOR_KEY_MOVE_END},
      {"wxCurveEditorKeyMoveEvent", wxEVT_CURVE_EDITOR_KEY_MOVE},
      {"wxCurveEditorLeftTangentMoveBeginEvent", wxEVT_CURVE_EDITOR_LEFT_TANGENT_MOVE_BEGIN},
      {"wxCurveEditorLeftTangentMoveEndEvent", wxEVT_CURVE_EDITOR_LEFT_TANGENT_MOVE_END},
      {"wxCurveEditorLeftTangentMoveEvent", wxEVT_CURVE_EDITOR_LEFT_TANGENT_MOVE},
      {"wxCurveEditorLeftTangentTypeBeginChangeEvent", wxEVT_CURVE_EDITOR_LEFT_TANGENT_TYPE_BEGIN_CHANGE},
      {"wxCurveEditorLeftTangentTypeEndChangeEvent", wxEVT_CURVE_EDITOR_LEFT_TANGENT_TYPE_END_CHANGE},
      {"wxCurveEditorRightTangentMoveBeginEvent", wxEVT_CURVE_EDITOR_RIGHT_TANGENT_MOVE_BEGIN},
      {"wxCurveEditorRightTangentMoveEndEvent", wxEVT_CURVE_EDITOR_RIGHT_TANGENT_MOVE_END},
      {"wxCurveEditorRightTangentMoveEvent", wxEVT_CURVE_EDITOR_RIGHT_TANGENT_MOVE},
      {"wxCurveEditorRightTangentTypeBeginChangeEvent", wxEVT_CURVE_EDITOR_RIGHT_TANGENT_TYPE_BEGIN_CHANGE},
      {"wxCurveEditorRightTangentTypeEndChangeEvent", wxEVT_CURVE_EDITOR_RIGHT_TANGENT_TYPE_END_CHANGE},
      {"wxCurveEditorModifBeginEvent", wxEVT_CURVE_EDITOR_MODIF_BEGIN},
      {"wxCurveEditorModifEndEvent", wxEVT_CURVE_EDITOR_MODIF_END},
  };
}

TEST(CurveEditorEvents, NineteenTypesDifferFromOneAnotherAndFromTheToolkits) {
  const std::vector<SEventKind> kinds = EventKinds();
  std::set<wxEventType> types;
  for (const SEventKind& kind : kinds) types.insert(kind.type);
  // A set drops duplicates, so two rows sharing one type would leave 18 entries and fail here,
  // just as a missing row would.
  EXPECT_EQ(types.size(), 19u);
  const wxEventType toolkit[] = {
      wxEVT_NULL,      wxEVT_ANY,          wxEVT_BUTTON,
      wxEVT_CHECKBOX,  wxEVT_TEXT,         wxEVT_TEXT_ENTER,
      wxEVT_SLIDER,    wxEVT_SCROLL_TOP,   wxEVT_SCROLL_CHANGED,
      wxEVT_LEFT_DOWN, wxEVT_MOTION,       wxEVT_SIZE,
      wxEVT_PAINT,     wxEVT_CLOSE_WINDOW, wxEVT_IDLE,
      wxEVT_CHAR_HOOK, wxEVT_THREAD,       wxEVT_ASYNC_METHOD_CALL,
  };
  for (const wxEventType type : toolkit) EXPECT_EQ(types.count(type), 0u) << type;
  // Allocated in table order, after the toolkit's own types.
  for (size_t i = 1; i < kinds.size(); ++i) EXPECT_LT(kinds[i - 1].type, kinds[i].type) << kinds[i].className;
  // Neighbours were just shown to rise, so testing the first type alone places the whole table
  // above this one.
  EXPECT_GT(kinds.front().type, wxEVT_ASYNC_METHOD_CALL);
}

TEST(CurveEditorEvents, ClassesAreRegisteredUnderTheirNamesAndCreateDefaultEvents) {
  const wxClassInfo* base = wxClassInfo::FindClass("wxCurveEditorEvent");
  ASSERT_NE(base, nullptr);
  EXPECT_STREQ(base->GetBaseClassName1(), wxT("wxNotifyEvent"));
  for (const SEventKind& kind : EventKinds()) {
    // A failed ASSERT below leaves the whole test, not just this pass; the trace tells which class
    // stopped it.
    SCOPED_TRACE(kind.className);
    const wxClassInfo* info = wxClassInfo::FindClass(kind.className);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->GetBaseClassName1(), wxT("wxCurveEditorEvent"));
    // CreateObject hands over a new heap object, which the unique_ptr frees at the end of each
    // pass. A null result would pass through the cast and be caught by the assertion after it.
    std::unique_ptr<wxObject> created(info->CreateObject());
    auto* event = dynamic_cast<wxCurveEditorEvent*>(created.get());
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->GetClassInfo(), info);
    // A default-built event carries no usable type, so code that creates one by name has to set
    // the type itself, as the clone test does.
    EXPECT_EQ(event->GetEventType(), wxEVT_NULL);
    EXPECT_EQ(event->GetId(), 0);
    EXPECT_EQ(event->m_track, nullptr);
    EXPECT_EQ(event->m_key, nullptr);
    EXPECT_TRUE(event->IsAllowed());
    EXPECT_TRUE(event->IsCommandEvent());
  }
}

TEST(CurveEditorEvents, CloneKeepsClassTypeIdTrackAndKey) {
  // Track and key are locals declared before the loop, so they outlive the events that are given
  // their addresses.
  CurveTrack track(0.0f, 0.0f, nullptr);
  CurveKey key(1.0f, 2.0f, TANGENT_LINEAR, TANGENT_LINEAR);
  for (const SEventKind& kind : EventKinds()) {
    SCOPED_TRACE(kind.className);
    std::unique_ptr<wxObject> created(wxClassInfo::FindClass(kind.className)->CreateObject());
    auto* event = static_cast<wxCurveEditorEvent*>(created.get());
    event->SetEventType(kind.type);
    // The id must differ from the default of 0, or a clone that lost it would still pass.
    event->SetId(7);
    event->m_track = &track;
    event->m_key = &key;
    std::unique_ptr<wxEvent> clone(event->Clone());
    auto* copy = dynamic_cast<wxCurveEditorEvent*>(clone.get());
    ASSERT_NE(copy, nullptr);
    // The cast alone is not enough: a class that merely inherited Clone from wxCurveEditorEvent
    // would return a base object, which casts fine but reports different class information.
    EXPECT_EQ(copy->GetClassInfo(), event->GetClassInfo());
    EXPECT_EQ(copy->GetEventType(), kind.type);
    EXPECT_EQ(copy->GetId(), 7);
    // Addresses are compared, so a clone must point at the same track and key rather than at
    // duplicates of them.
    EXPECT_EQ(copy->m_track, &track);
    EXPECT_EQ(copy->m_key, &key);
  }
  // The base class has no row in the table, so its clone is checked here, using the constructor
  // that takes a type and an id.
  wxCurveEditorEvent plain(wxEVT_CURVE_EDITOR_KEY_MOVE, 3);
  std::unique_ptr<wxEvent> copy(plain.Clone());
  EXPECT_EQ(copy->GetClassInfo(), wxCLASSINFO(wxCurveEditorEvent));
  EXPECT_EQ(copy->GetId(), 3);
}

}  // namespace
