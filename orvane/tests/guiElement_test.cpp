// The GUI element base: tree and ownership, placement with alignment and size
// limits, clipping, hit testing, tab order, texts and attributes; the GUI
// event record and the skin vocabulary.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "attributesTestSupport.h"
#include "orvane/gui/GUIEvent.h"
#include "orvane/gui/GUIVocabulary.h"
#include "orvane/gui/IGUIElement.h"
#include "orvane/io/CAttributes.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CXMLAttributesReader.h"
#include "orvane/io/CXMLAttributesWriter.h"
#include "orvane/io/CXMLWriter.h"
#include "tbx/app/globals.h"
#include "tbx/core/event.h"

namespace orvane::gui {
namespace {

using core::rect;
using Rect = rect<s32>;

// The update runs before the element is handed out, so a test may compare absolute and clipping
// rectangles at once. The default of 200 x 100 matters to the hit tests, where a point such as
// (150, 90) must lie in the root and outside its children.
IGUIElementPtr makeRoot(const Rect& r = Rect(0, 0, 200, 100)) {
  IGUIElementPtr root(new IGUIElement(EGUIET_ELEMENT, nullptr, nullptr, 0, r));
  root->updateAbsoluteRect();
  return root;
}

// Constructing with a parent already links the element into the parent's list, so the returned
// pointer is a second reference. A caller may drop it, and the child lives on through the parent's
// entry.
IGUIElementPtr makeChild(const IGUIElementPtr& parent, const Rect& r, s32 id = -1) {
  return new IGUIElement(EGUIET_ELEMENT, nullptr, parent.get(), id, r);
}

// ---- GUI event and vocabulary ----

TEST(GUIEvent, TheFirstRecordRegistersTheTypeAndLaterOnesReuseIt) {
  // The globals must be set before the first record is made, because the event type is registered
  // with their event manager. They are a local here, so the pointer is taken back at the end of
  // the test.
  tbx::Globals globals;
  tbx::SetGlobals(&globals);
  tbx::EventManager* events = tbx::GetEventManager();
  ASSERT_NE(events, nullptr);
  const GUIEvent first;
  // Counted between the two records: the first has already registered its type, so an unchanged
  // count later proves that the second one added nothing.
  const int types = events->GetUserEventTypeCount();
  const GUIEvent second;
  EXPECT_GE(first.mType, 1000);
  EXPECT_EQ(getGUIEventType(), first.mType);
  EXPECT_EQ(events->GetUserEventType("orvane::GUIEvent"), first.mType);
  // The size registered with the manager and the size of the record are held to the same 16 bytes,
  // so a field added to the record shows up in both checks.
  EXPECT_EQ(events->GetEventSize(first.mType), 16u);
  EXPECT_EQ(second.mType, first.mType);
  EXPECT_EQ(events->GetUserEventTypeCount(), types) << "the second record registers nothing";
  EXPECT_EQ(first.mFlags, 0);
  EXPECT_EQ(first.getCaller(), nullptr);
  EXPECT_EQ(first.getElement(), nullptr);
  EXPECT_EQ(first.Kind, -1);
  EXPECT_EQ(sizeof(GUIEvent), 16u);
  tbx::SetGlobals(nullptr);
}

TEST(GUIEvent, ElementsTravelAsHandlesThatDieWithTheirElement) {
  tbx::Globals globals;
  tbx::SetGlobals(&globals);
  IGUIElementPtr root = makeRoot();
  IGUIElementPtr child = makeChild(root, Rect(0, 0, 10, 10));
  GUIEvent event;
  event.setCaller(child.get());
  event.setElement(root.get());
  event.Kind = EGEK_BUTTON_CLICKED;
  EXPECT_EQ(event.getCaller(), child.get());
  EXPECT_EQ(event.getElement(), root.get());
  // Two references hold the child, the parent's entry and the local pointer. Removing it drops the
  // first and clearing the pointer drops the second; only then is it destroyed and its handle
  // dead.
  child->remove();
  child = nullptr;
  EXPECT_EQ(event.getCaller(), nullptr) << "a destroyed element's handle resolves to null";
  // A new element may take the freed slot; the old handle still names nothing.
  IGUIElementPtr other = makeChild(root, Rect(0, 0, 10, 10));
  EXPECT_EQ(event.getCaller(), nullptr);
  EXPECT_EQ(event.getElement(), root.get());
  tbx::SetGlobals(nullptr);
}

TEST(GUIEvent, AnElementWithoutParentAnswersFalse) {
  IGUIElementPtr root = makeRoot();
  // The base hands an event it does not handle to its parent. With no parent the climb ends here,
  // and the answer is false.
  EXPECT_FALSE(root->OnEvent(tbx::CoreEvent(tbx::IET_MOUSE_MOVED)));
}

TEST(SkinVocabulary, TablesEndWithANullEntryAfterTheirLastName) {
  // Count leaves out the closing null. With 23 icon names, "directory" stands at index 22 and the
  // null at index 23.
  struct SCase {
    const char* const* Table;
    size_t Count;
    const char* Last;
  };
  const SCase cases[] = {{getSkinTypeNames(), 3, "burning"},
                         {getSkinColorNames(), 21, "IconHighlight"},
                         {getSkinSizeNames(), 10, "TextDistanceY"},
                         {getSkinTextNames(), 8, "WindowButtonRestore"},
                         {getSkinIconNames(), 23, "directory"}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.Last);
    EXPECT_STREQ(c.Table[c.Count - 1], c.Last);
    // Reads one entry past the last name, which is valid only because the closing null belongs to
    // the table. A loop without a count relies on it to stop.
    EXPECT_EQ(c.Table[c.Count], nullptr);
  }
  // Names in the middle of a table are checked too, because two swapped entries would leave both
  // the count and the last name as they were.
  EXPECT_STREQ(getSkinTypeNames()[0], "windowsClassic");
  EXPECT_STREQ(getSkinColorNames()[17], "Window");
  EXPECT_STREQ(getSkinIconNames()[4], "windowResize");
  // 255 names no skin type: the table stops at 3.
  EXPECT_EQ(EGST_UNKNOWN, 255);
}

// ---- placement ----

TEST(GUIElement, AChildIsTheLastChildMovedByTheParentsCornerAndClipped) {
  IGUIElementPtr root = makeRoot(Rect(0, 0, 300, 300));
  IGUIElementPtr parent = makeChild(root, Rect(10, 20, 110, 120));
  IGUIElementPtr first = makeChild(parent, Rect(0, 0, 5, 5));
  IGUIElementPtr child = makeChild(parent, Rect(5, 5, 50, 200));
  EXPECT_EQ(parent->getChildren().back(), child);
  EXPECT_EQ(child->getParent(), parent.get());
  EXPECT_EQ(child->getReferenceCount(), 2) << "the parent's entry and this pointer";
  // The parent's corner (10, 20) is added to both corners: 5 + 10 = 15 and 5 + 20 = 25, then 50 +
  // 10 = 60 and 200 + 20 = 220. The child may reach past its parent.
  EXPECT_EQ(child->getAbsoluteRect(), Rect(15, 25, 60, 220));
  // Only the clipping rectangle is cut to the parent, whose bottom edge lies at 120; the absolute
  // rectangle keeps its 220.
  EXPECT_EQ(child->getAbsoluteClippingRect(), Rect(15, 25, 60, 120));
  // Alignment applies from the next update on, from the parent's change since
  // construction.
  child->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
  EXPECT_EQ(child->getAbsoluteRect(), Rect(15, 25, 60, 220));
  parent->setRelativeRect(Rect(10, 20, 120, 120));
  // The parent grew from 100 to 110 in width and kept its height. Left and right follow its right
  // edge, so 5 becomes 15 and 50 becomes 60, while top and bottom follow its upper edge and stay.
  EXPECT_EQ(child->getRelativeRect(), Rect(15, 5, 60, 200));
}

// A maximum of 0 leaves that axis without a limit. Name becomes part of the test's name, so it may
// hold only letters, digits and underscores.
struct SLimitCase {
  const char* Name;
  core::dimension2d<s32> Min, Max;
  Rect Desired, Expected;
};

class GUIElementLimits : public ::testing::TestWithParam<SLimitCase> {};

TEST_P(GUIElementLimits, SizeLimitsAndRepairShapeTheRelativeRectangle) {
  const SLimitCase& c = GetParam();
  IGUIElementPtr root = makeRoot(Rect(0, 0, 1000, 1000));
  IGUIElementPtr e = makeChild(root, Rect(0, 0, 10, 10));
  // Both limits are in place before the rectangle is set, so the one call to setRelativeRect has
  // to apply them and the repair together.
  e->setMinSize(c.Min);
  e->setMaxSize(c.Max);
  e->setRelativeRect(c.Desired);
  EXPECT_EQ(e->getRelativeRect(), c.Expected);
  // The request is kept as it was given, even where the result was limited: a desired width of 150
  // under a maximum of 100 still reads 150 here, while the relative rectangle has 100.
  EXPECT_EQ(e->getDesiredRect(), c.Desired);
}

// The maximum is tested against the requested width, and the minimum is not capped afterwards.
// With a minimum of 120 and a maximum of 100, a width of 150 becomes 100, yet a width of 50
// becomes 120. A reversed rectangle has a negative width: -10 is below a minimum of 1, so the
// right edge becomes left + 1, or 31. With a minimum of -100 nothing is raised, and the crossed
// edges are swapped instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, GUIElementLimits,
    ::testing::Values(
        SLimitCase{"ZeroWidthBecomesOne", {1, 1}, {0, 0}, Rect(10, 10, 10, 20), Rect(10, 10, 11, 20)},
        SLimitCase{"ReversedGetsTheMinimumWidth", {1, 1}, {0, 0}, Rect(30, 10, 20, 20), Rect(30, 10, 31, 20)},
        SLimitCase{
            "ReversedWithoutMinimumSwaps", {-100, -100}, {0, 0}, Rect(30, 40, 20, 20), Rect(20, 20, 30, 40)},
        SLimitCase{"MaxWidthLeavesHeightFree", {1, 1}, {100, 0}, Rect(0, 0, 150, 300), Rect(0, 0, 100, 300)},
        SLimitCase{"MaxWinsOverMin", {120, 1}, {100, 0}, Rect(0, 0, 150, 10), Rect(0, 0, 100, 10)},
        SLimitCase{"MinRaisesBelowMax", {120, 1}, {100, 0}, Rect(0, 0, 50, 10), Rect(0, 0, 120, 10)}),
    [](const ::testing::TestParamInfo<SLimitCase>& info) { return std::string(info.param.Name); });

TEST(GUIElement, ScaleEdgesKeepTheirFractionsOfTheParent) {
  IGUIElementPtr root = makeRoot(Rect(0, 0, 1000, 1000));
  IGUIElementPtr parent = makeChild(root, Rect(0, 0, 200, 100));
  IGUIElementPtr child = makeChild(parent, Rect(0, 0, 1, 1));
  child->setAlignment(EGUIA_SCALE, EGUIA_SCALE, EGUIA_SCALE, EGUIA_SCALE);
  // Set after the alignment, so these are the edges whose fractions count. Under a parent of 200 x
  // 100 they are 0.1 and 0.5 on both axes; at 400 x 300 that gives 40 and 200 across, 30 and 150
  // down.
  child->setRelativeRect(Rect(20, 10, 100, 50));
  parent->setRelativeRect(Rect(0, 0, 400, 300));
  EXPECT_EQ(child->getRelativeRect(), Rect(40, 30, 200, 150));
}

TEST(GUIElement, AScaleEdgeUnderAParentWithoutSizeStoresFractionZero) {
  IGUIElementPtr root = makeRoot(Rect(0, 0, 1000, 1000));
  IGUIElementPtr parent = makeChild(root, Rect(0, 0, 0, 0));
  // A minimum of 1 would widen the parent to one pixel and the case would test nothing. The
  // assertion below makes sure that its width really is 0.
  parent->setMinSize({0, 0});
  parent->setRelativeRect(Rect(0, 0, 0, 0));
  ASSERT_EQ(parent->getAbsoluteRect().getWidth(), 0);
  IGUIElementPtr child = makeChild(parent, Rect(0, 0, 1, 1));
  child->setAlignment(EGUIA_SCALE, EGUIA_UPPERLEFT, EGUIA_SCALE, EGUIA_UPPERLEFT);
  // A fraction of 30 / 0 cannot be formed, so 0 is stored in its place. The edge then stays at 0
  // when the parent gets a size, and its old position of 30 is not restored.
  child->setRelativeRect(Rect(30, 20, 60, 40));
  parent->setRelativeRect(Rect(0, 0, 200, 100));
  // Only the left and top edges are set to scale here, so only that corner is compared.
  EXPECT_EQ(child->getRelativeRect().UpperLeftCorner, core::position2d<s32>(0, 0));
}

TEST(GUIElement, ACentredEdgeMovesByHalfTheChangeTruncated) {
  IGUIElementPtr root = makeRoot(Rect(0, 0, 1000, 1000));
  IGUIElementPtr parent = makeChild(root, Rect(0, 0, 200, 100));
  IGUIElementPtr child = makeChild(parent, Rect(50, 10, 150, 90));
  child->setAlignment(EGUIA_CENTER, EGUIA_CENTER, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
  // The width changes by -5, and half of it is cut towards zero to -2, not rounded down to -3. So
  // 50 becomes 48 and 150 becomes 148, and the child keeps its width of 100.
  parent->setRelativeRect(Rect(0, 0, 195, 100));
  EXPECT_EQ(child->getRelativeRect(), Rect(48, 10, 148, 90));
}

TEST(GUIElement, ClippingFollowsNoClipAndIgnoreAllClipping) {
  struct SCase {
    const char* Name;
    bool NoClip, IgnoreAll;
    Rect Clip;
  };
  // The child covers 50 to 110 on both axes. The parent ends at 60, the root at 200 across and 100
  // down. Cutting by the parent gives (60, 60), by the root (110, 100), and by nothing (110, 110).
  const SCase cases[] = {{"clipped by the parent", false, false, Rect(50, 50, 60, 60)},
                         {"clipped by the root", true, false, Rect(50, 50, 110, 100)},
                         {"not clipped", false, true, Rect(50, 50, 110, 110)}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case builds a new tree, so no flag of an earlier case can act on a later one.
    IGUIElementPtr root = makeRoot(Rect(0, 0, 200, 100));
    IGUIElementPtr parent = makeChild(root, Rect(10, 10, 60, 60));
    IGUIElementPtr child = makeChild(parent, Rect(40, 40, 100, 100));
    child->setNotClipped(c.NoClip);
    child->setIgnoreAllClipping(c.IgnoreAll);
    // Recomputes the whole tree with both flags set, so the expected clip does not rest on what
    // either setter does by itself.
    root->updateAbsoluteRect();
    EXPECT_EQ(child->getAbsoluteRect(), Rect(50, 50, 110, 110));
    EXPECT_EQ(child->getAbsoluteClippingRect(), c.Clip);
  }
}

TEST(GUIElement, PointsOnTheRightAndBottomEdgesAreInside) {
  IGUIElementPtr root = makeRoot(Rect(10, 20, 60, 80));
  // Both ends count, so a rectangle from 10 to 60 is 50 wide but holds 51 columns of points, and
  // two elements sharing an edge both contain the points on it.
  EXPECT_TRUE(root->isPointInside({60, 80}));
  EXPECT_TRUE(root->isPointInside({10, 20}));
  EXPECT_FALSE(root->isPointInside({61, 80}));
  EXPECT_FALSE(root->isPointInside({60, 81}));
  EXPECT_FALSE(root->isPointInside({9, 50}));
}

// ---- tree ----

TEST(GUIElement, FindElementAtTakesTheTopVisibleElement) {
  IGUIElementPtr root = makeRoot();
  IGUIElementPtr lower = makeChild(root, Rect(0, 0, 50, 50), 1);
  IGUIElementPtr upper = makeChild(root, Rect(20, 20, 70, 70), 2);
  // On the screen this one covers 20 to 30 on both axes, since its rectangle is relative to the
  // upper element.
  IGUIElementPtr inner = makeChild(upper, Rect(0, 0, 10, 10), 3);
  // The point lies in both siblings. The later child is in front, so it wins over the one added
  // before it.
  EXPECT_EQ(root->findElementAt({40, 40}), upper);
  EXPECT_EQ(root->findElementAt({30, 30}), inner) << "the right and bottom edges belong to the element";
  EXPECT_EQ(root->findElementAt({10, 10}), lower);
  // Where no child is hit, the element the search started from is the answer, not null.
  EXPECT_EQ(root->findElementAt({150, 90}), root);
  upper->setVisible(false);
  EXPECT_EQ(root->findElementAt({40, 40}), lower);
  EXPECT_EQ(root->findElementAt({25, 25}), lower) << "nothing under an invisible element is hit";
  EXPECT_EQ(root->findElementAt({60, 60}), root);
}

TEST(GUIElement, AddChildMovesAnElementBetweenParentsKeepingItsCount) {
  IGUIElementPtr root = makeRoot();
  IGUIElementPtr a = makeChild(root, Rect(0, 0, 50, 50));
  IGUIElementPtr b = makeChild(root, Rect(50, 0, 100, 50));
  IGUIElementPtr child = makeChild(a, Rect(0, 0, 10, 10));
  const s32 count = child->getReferenceCount();
  // The new parent's reference takes the place of the old one's, so the count ends at the 2 it
  // began with, one list entry and the local pointer.
  b->addChild(child);
  EXPECT_TRUE(a->getChildren().empty());
  ASSERT_EQ(b->getChildren().size(), 1u);
  EXPECT_EQ(child->getParent(), b.get());
  EXPECT_EQ(child->getReferenceCount(), count);
}

TEST(GUIElement, AddChildRefusesTheElementItselfAndItsAncestors) {
  IGUIElementPtr root = makeRoot();
  IGUIElementPtr a = makeChild(root, Rect(0, 0, 50, 50));
  IGUIElementPtr b = makeChild(a, Rect(0, 0, 10, 10));
  // The three refused calls report nothing; only the unchanged tree shows it. Accepting any of
  // them would close a loop of parents and children.
  b->addChild(b);
  b->addChild(a);
  b->addChild(root);
  EXPECT_TRUE(b->getChildren().empty());
  EXPECT_EQ(a->getParent(), root.get());
  EXPECT_EQ(root->getParent(), nullptr);
  root->updateAbsoluteRect();  // would recurse forever through a cycle
  EXPECT_TRUE(root->isAncestorOf(b.get()));
  EXPECT_FALSE(b->isAncestorOf(root.get()));
}

TEST(GUIElement, BringToFrontMovesOnlyChildren) {
  IGUIElementPtr root = makeRoot();
  IGUIElementPtr a = makeChild(root, Rect(0, 0, 50, 50));
  IGUIElementPtr b = makeChild(root, Rect(0, 0, 50, 50));
  IGUIElementPtr stranger = makeRoot();
  // An element of another tree is refused, and the order of the children stays as it was.
  EXPECT_FALSE(root->bringToFront(stranger));
  EXPECT_EQ(root->getChildren().back(), b);
  EXPECT_TRUE(root->bringToFront(a));
  EXPECT_EQ(root->getChildren().back(), a);
  // The child was moved within the list; a second entry for it would make this 3.
  EXPECT_EQ(root->getChildren().size(), 2u);
}

TEST(GUIElement, FindChildByIdSearchesDepthFirst) {
  IGUIElementPtr root = makeRoot();
  IGUIElementPtr a = makeChild(root, Rect(0, 0, 50, 50), 1);
  IGUIElementPtr deep = makeChild(a, Rect(0, 0, 5, 5), 7);
  IGUIElementPtr b = makeChild(root, Rect(0, 0, 50, 50), 7);
  // Without the flag only direct children are compared, so the match inside the first child is
  // passed over.
  EXPECT_EQ(root->findChildById(7), b);
  // With the flag a child's whole subtree is searched before its next sibling, so the deeper match
  // comes before the later direct child.
  EXPECT_EQ(root->findChildById(7, true), deep);
  EXPECT_EQ(root->findChildById(8, true), nullptr);
}

// A kind that removes itself when it gets an event, and then still reads its
// own fields.
class CSelfRemover : public IGUIElement {
 public:
  // The flag belongs to the caller, since the destructor writes to it and the test reads it after
  // the element is gone.
  CSelfRemover(IGUIElement* parent, bool* destroyed)
      : IGUIElement(EGUIET_WINDOW, nullptr, parent, 5, Rect(0, 0, 10, 10)), mDestroyed(destroyed) {}
  ~CSelfRemover() override { *mDestroyed = true; }
  bool OnEvent(const tbx::CoreEvent&) override {
    // Holds one more reference until the function returns. Without it, remove() could drop the
    // last one and the reads below would touch a destroyed object.
    SKeepAlive keep(this);
    remove();
    AliveAfterRemove = !*mDestroyed;
    // The result is computed before the guard is destroyed, so reading the id is still within the
    // element's life.
    return getID() == 5;
  }
  // Static, because the test reads it when no element is left to ask.
  static inline bool AliveAfterRemove = false;

 private:
  bool* mDestroyed;
};

TEST(GUIElement, AKindThatRemovesItselfLivesUntilItsEventReturns) {
  IGUIElementPtr root = makeRoot();
  bool destroyed = false;
  // A raw pointer on purpose: the parent's entry is the only reference, so remove() would destroy
  // the element at once without its guard. It must not be used after the event call.
  IGUIElement* window = new CSelfRemover(root.get(), &destroyed);
  EXPECT_TRUE(window->OnEvent(tbx::CoreEvent(tbx::IET_MOUSE_BTN_UP)));
  EXPECT_TRUE(CSelfRemover::AliveAfterRemove);
  EXPECT_TRUE(destroyed) << "the guard drops the last reference when the call returns";
  EXPECT_TRUE(root->getChildren().empty());
}

// ---- tab order ----

IGUIElementPtr tabStop(const IGUIElementPtr& parent, s32 order) {
  IGUIElementPtr e = makeChild(parent, Rect(0, 0, 5, 5));
  e->setTabStop(true);
  // The order is set last because -1 is resolved at this call, by looking at the tab group above
  // the element. The element must already hang in its tree.
  e->setTabOrder(order);
  return e;
}

TEST(GUIElement, SetTabOrderMinusOneTakesTheNextFreeNumberOfTheGroup) {
  IGUIElementPtr root = makeRoot();
  IGUIElementPtr group = makeChild(root, Rect(0, 0, 100, 100));
  group->setTabGroup(true);
  tabStop(group, 3);
  tabStop(group, 5);
  // The highest order in the group is 5, so the new element gets 6; the unused 4 between the
  // others is not filled.
  EXPECT_EQ(tabStop(group, -1)->getTabOrder(), 6);

  IGUIElementPtr empty = makeChild(root, Rect(0, 0, 100, 100));
  empty->setTabGroup(true);
  EXPECT_EQ(tabStop(empty, -1)->getTabOrder(), 1) << "the element counts itself with order 0";

  IGUIElementPtr loose = makeRoot();
  EXPECT_EQ(tabStop(loose, -1)->getTabOrder(), 0) << "no tab group above the element";
}

TEST(GUIElement, AReversedSearchFromMinusOneLeavesTheHighestOrderInFirst) {
  IGUIElementPtr root = makeRoot();
  IGUIElementPtr a = tabStop(root, 2);
  IGUIElementPtr b = tabStop(root, 9);
  IGUIElementPtr c = tabStop(root, 4);
  IGUIElementPtr group = makeChild(root, Rect(0, 0, 5, 5));
  group->setTabGroup(true);
  IGUIElementPtr hidden = tabStop(group, 20);
  // Both are results the search fills in. They are cleared before each further search, so no
  // candidate carries over from the last one.
  IGUIElementPtr first, closest;
  // False means that no exact neighbour was found, and the caller has to choose from the two
  // results. Order 20 is higher than 9 but sits inside a tab group of its own, so it does not
  // count.
  EXPECT_FALSE(root->findNextTabStop(-1, true, false, first, closest));
  EXPECT_EQ(first, b) << "the group's descendants are not visited";
  // Forward from 2 finds 3 nowhere; the closest above is 4.
  first = closest = nullptr;
  EXPECT_FALSE(root->findNextTabStop(2, false, false, first, closest));
  EXPECT_EQ(closest, c);
  EXPECT_EQ(first, a);
  // An exact match ends the search.
  first = closest = nullptr;
  // Forwards from 8 the search wants 9, which exists, so it answers true and names that element as
  // the closest.
  EXPECT_TRUE(root->findNextTabStop(8, false, false, first, closest));
  EXPECT_EQ(closest, b);
}

// ---- texts, names and attributes ----

TEST(GUIElement, NarrowTextIsSignExtendedToSixteenBits) {
  IGUIElementPtr e = makeRoot();
  e->setText(core::stringc("\x41\xE9"));
  const std::wstring text = e->getText();
  ASSERT_EQ(text.size(), 2u);
  EXPECT_EQ(static_cast<u32>(text[0]), 0x0041u);
  // The byte 0xE9 is negative as a signed char, -23, and widening keeps the sign: 0xFFE9, not
  // 0x00E9. Only bytes up to 0x7F come through with their value unchanged.
  EXPECT_EQ(static_cast<u32>(text[1]), 0xFFE9u);
}

TEST(GUIElement, TypeNamesComeFromTheTableAndUnknownCodesAreUnknown) {
  // 22 is the first code past the table of 22 names, and 254 lies far beyond it. Such codes must
  // give a name and not read outside the table.
  const std::pair<s32, const char*> cases[] = {{EGUIET_BUTTON, "button"}, {EGUIET_STATIC_TEXT, "staticText"},
                                               {EGUIET_WINDOW, "window"}, {22, "unknown"},
                                               {254, "unknown"},          {EGUIET_ELEMENT, "unknown"}};
  for (const auto& [type, name] : cases) {
    IGUIElementPtr e(new IGUIElement(type, nullptr, nullptr, 0, Rect()));
    EXPECT_STREQ(e->getTypeName(), name) << type;
  }
}

TEST(GUIElement, AlignmentNamesAreFourWithAClosingNull) {
  // Alignments are stored in attribute files under these names, so a changed name no longer
  // matches files already written.
  const char* const* names = getAlignmentNameTable();
  EXPECT_STREQ(names[0], "upperLeft");
  EXPECT_STREQ(names[1], "lowerRight");
  EXPECT_STREQ(names[2], "center");
  EXPECT_STREQ(names[3], "scale");
  EXPECT_EQ(names[4], nullptr);
}

std::string writeXml(io::CAttributes& attributes) {
  // This pointer keeps the file alive beside the writer, so its bytes can still be read after the
  // writing.
  const boost::intrusive_ptr<io::test::MemoryWriteFile> file = new io::test::MemoryWriteFile();
  io::CXMLAttributesWriter writer(new io::CXMLWriter(file, false), true);
  EXPECT_TRUE(writer.write(&attributes));
  return file->bytes();
}

bool readXml(const std::string& bytes, io::CAttributes& attributes) {
  // A heap copy that is handed to the memory file with the final true, so nothing here frees it.
  // It also leaves the caller's string untouched.
  auto* memory = new u8[bytes.size()];
  std::memcpy(memory, bytes.data(), bytes.size());
  io::CXMLAttributesReader reader(io::createWideXMLReader(io::createMemoryReadFile(
                                      memory, static_cast<u32>(bytes.size()), "gui.xml", true)),
                                  false);
  return reader.read(&attributes);
}

TEST(GUIElement, TheBaseAttributesAreWrittenInOrderAndReadBackThroughXml) {
  IGUIElementPtr root = makeRoot(Rect(0, 0, 400, 400));
  IGUIElementPtr e = makeChild(root, Rect(10, 20, 110, 70), 42);
  e->setName("panel");
  e->setText(L"Caption");
  e->setMinSize({5, 6});
  e->setMaxSize({300, 0});
  e->setNotClipped(true);
  // The arguments are left, right, top and bottom. Four different values make a mix-up of any two
  // edges visible.
  e->setAlignment(EGUIA_LOWERRIGHT, EGUIA_SCALE, EGUIA_CENTER, EGUIA_UPPERLEFT);
  e->setEnabled(false);
  e->setTabStop(true);
  e->setTabGroup(true);
  e->setTabOrder(7);
  io::CAttributes written;
  e->serializeAttributes(&written);
  const char* names[] = {"Id",       "Name",        "Caption",           "Rect",      "MinSize",
                         "MaxSize",  "NoClip",      "IgnoreAllClipping", "LeftAlign", "RightAlign",
                         "TopAlign", "BottomAlign", "Visible",           "Enabled",   "TabStop",
                         "TabGroup", "TabOrder"};
  // Asserted before the loop, since the loop reads the names by position and needs at least that
  // many attributes.
  ASSERT_EQ(written.getAttributeCount(), std::size(names));
  for (s32 i = 0; i < static_cast<s32>(std::size(names)); ++i)
    EXPECT_STREQ(written.getAttributeName(i), names[i]);
  EXPECT_STREQ(written.getAttributeAsEnumeration("LeftAlign"), "lowerRight");
  EXPECT_STREQ(written.getAttributeAsEnumeration("RightAlign"), "scale");
  EXPECT_STREQ(written.getAttributeAsEnumeration("TopAlign"), "center");
  EXPECT_STREQ(written.getAttributeAsEnumeration("BottomAlign"), "upperLeft");

  io::CAttributes read;
  // Goes through real XML text, not straight from one attribute set to the other, so the
  // conversion of each value to text and back is tested too.
  ASSERT_TRUE(readXml(writeXml(written), read));
  // Starts with another id and another rectangle, so equal values below must come from the
  // attributes.
  IGUIElementPtr copy = makeChild(root, Rect(0, 0, 1, 1));
  copy->deserializeAttributes(&read);
  EXPECT_EQ(copy->getID(), 42);
  EXPECT_STREQ(copy->getName(), "panel");
  EXPECT_EQ(std::wstring(copy->getText()), L"Caption");
  // The desired rectangle is compared because the relative one also depends on size limits and
  // alignment.
  EXPECT_EQ(copy->getDesiredRect(), Rect(10, 20, 110, 70));
  EXPECT_EQ(copy->getMinSize(), core::dimension2d<s32>(5, 6));
  EXPECT_EQ(copy->getMaxSize(), core::dimension2d<s32>(300, 0));
  EXPECT_TRUE(copy->isNotClipped());
  EXPECT_FALSE(copy->isIgnoringAllClipping());
  EXPECT_EQ(copy->getAlignLeft(), EGUIA_LOWERRIGHT);
  EXPECT_EQ(copy->getAlignRight(), EGUIA_SCALE);
  EXPECT_EQ(copy->getAlignTop(), EGUIA_CENTER);
  EXPECT_EQ(copy->getAlignBottom(), EGUIA_UPPERLEFT);
  EXPECT_TRUE(copy->isVisible());
  EXPECT_FALSE(copy->isEnabled());
  EXPECT_TRUE(copy->isTabStop());
  EXPECT_TRUE(copy->isTabGroup());
  EXPECT_EQ(copy->getTabOrder(), 7);
}

TEST(GUIElement, MissingAttributesReadAsInvisibleWithTheSmallestMinimum) {
  IGUIElementPtr e = makeRoot();
  io::CAttributes attributes;
  attributes.addRect("Rect", Rect(1, 2, 30, 40));
  e->deserializeAttributes(&attributes);
  // An absent flag reads as false, not as the element's present value. A set that lacks Visible
  // and Enabled therefore hides and disables the element.
  EXPECT_FALSE(e->isVisible());
  EXPECT_FALSE(e->isEnabled());
  // An absent minimum ends up as 1 x 1 and not 0 x 0, so the element cannot shrink to nothing.
  EXPECT_EQ(e->getMinSize(), core::dimension2d<s32>(1, 1));
  EXPECT_EQ(e->getRelativeRect(), Rect(1, 2, 30, 40));
  EXPECT_EQ(static_cast<s32>(e->getAlignLeft()), -1) << "an absent alignment moves no edge";
}

}  // namespace
}  // namespace orvane::gui
