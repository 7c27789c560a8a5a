// The stream form of level objects: a round trip restores flags, names,
// transform, children and parent by id; records from an older or damaged
// level are refused without touching the object.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "IO/MemoryStream.h"
#include "levelObjectFixture.h"
#include "quietAsserts.h"

namespace {

using lanthorn::test::LevelObjectFixture;
using lanthorn::test::PARTS_ID;
using lanthorn::test::PARTS_TRANSFORM;
using orvane::core::quaternion;
using orvane::core::vector3df;

// Builds a small tree in the level: root, parent, object, then two leaves. mObject sits in the
// middle, so its record has both a parent id and child ids to resolve on reading.
class LevelObjectStreamTest : public LevelObjectFixture {
 protected:
  LevelObjectStreamTest() {
    mCrate = AddTemplate("Crate", "ALLOW_CHILDREN", PARTS_ID | PARTS_TRANSFORM);
    mRoot = mLevel.CreateRoot();
    mParent = mLevel.CreateObject(mRoot, mCrate);
    mObject = mLevel.CreateObject(mParent, mCrate);
    // Creation order matters: the tests expect mObject's list to be exactly mFirst, then mSecond.
    mFirst = mLevel.CreateObject(mObject, mCrate);
    mSecond = mLevel.CreateObject(mObject, mCrate);
  }

  // Copies the bytes out before the local stream ends, so records can be compared, cut or altered
  // later. The result of Serialize is not passed on; the test for a refused write calls Serialize
  // directly.
  static std::vector<unsigned char> Write(const CLevelObject& object) {
    CMemoryStream stream(256);
    object.Serialize(stream);
    return std::vector<unsigned char>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
  }

  // The record is taken by value: the stream reads a private buffer that outlives it, and the
  // caller's bytes stay fit for later comparison.
  static bool Read(CLevelObject& object, std::vector<unsigned char> bytes) {
    CMemoryStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    return object.Deserialize(stream);
  }

  CGameObjectTemplate* mCrate;
  CLevelObject* mRoot;
  CLevelObject* mParent;
  CLevelObject* mObject;
  CLevelObject* mFirst;
  CLevelObject* mSecond;
};

TEST_F(LevelObjectStreamTest, RoundTripRestoresFlagsNamesTransformChildrenAndParent) {
  quaternion turn;
  turn.fromAngleAxis(0.5f, vector3df(0, 0, 1));
  mObject->SetPosition(vector3df(1, 2, 3), true, true);
  mObject->SetScale(vector3df(2, 2, 2), true, true);
  mObject->SetRotation(turn, true, true);
  mObject->SetLayer(3);
  mObject->SetExpanded(true);
  mObject->SetObjectName("Chest", false, false);
  mObject->SetVisible(false, true);

  const std::vector<unsigned char> bytes = Write(*mObject);
  // Built outside the level with id -1, so an id equal to mObject's can only have come from the
  // record.
  CLevelObject copy(-1, mCrate, false, nullptr);
  ASSERT_TRUE(Read(copy, bytes));
  EXPECT_EQ(copy.GetId(), mObject->GetId());
  EXPECT_EQ(copy.GetLayer(), 3);
  EXPECT_TRUE(copy.IsExpanded());
  // Only the plain expanded flag was set above, so this catches the two expansion flags being
  // swapped or merged.
  EXPECT_FALSE(copy.IsExpandedInScripts());
  EXPECT_FALSE(copy.IsVisible());
  EXPECT_FALSE(copy.IsUserVisible());
  EXPECT_FALSE(copy.IsGroup());
  EXPECT_FALSE(copy.IsRoot());
  EXPECT_EQ(copy.GetName(), mObject->GetName());
  EXPECT_EQ(copy.GetObjectName(), "Chest");
  EXPECT_EQ(copy.GetTemplateName(), "Crate");
  EXPECT_EQ(copy.GetTemplateNameProperty()->GetValue(), "Crate");
  EXPECT_TRUE(copy.GetPosition().equals(vector3df(1, 2, 3)));
  EXPECT_TRUE(copy.GetScale().equals(vector3df(2, 2, 2)));
  // Components are compared one by one within 1e-4, so the signs must survive too: a negated
  // quaternion would be the same rotation but fail here.
  EXPECT_NEAR(copy.GetRotation().X, turn.X, 1e-4f);
  EXPECT_NEAR(copy.GetRotation().Y, turn.Y, 1e-4f);
  EXPECT_NEAR(copy.GetRotation().Z, turn.Z, 1e-4f);
  EXPECT_NEAR(copy.GetRotation().W, turn.W, 1e-4f);
  // The link is one way: the copy points at mParent, yet mParent still lists one child, mObject.
  EXPECT_EQ(copy.GetParent(), mParent);
  ASSERT_EQ(copy.GetChildren().size(), 2u);
  EXPECT_EQ(copy.GetChildren().front(), mFirst);
  EXPECT_EQ(copy.GetChildren().back(), mSecond);
  EXPECT_TRUE(mParent->GetChildren().size() == 1u) << "the parent's children are not touched";
  // Comparing whole records also covers written fields that have no getter check above, and the
  // order of the child ids.
  EXPECT_EQ(Write(copy), bytes) << "the copy writes the same record";
  // The listed children are the level's own objects, shared with mObject, so the copy lets go of
  // them before it leaves scope.
  copy.DetachChildren();
}

TEST_F(LevelObjectStreamTest, AChildListedByTheCopyAndItsParentIsFoundAndRemovedInEach) {
  // The copy lists mFirst and mSecond while mObject still does.
  CLevelObject copy(-1, mCrate, false, nullptr);
  ASSERT_TRUE(Read(copy, Write(*mObject)));
  EXPECT_TRUE(copy.HasChild(mFirst));
  EXPECT_TRUE(mObject->HasChild(mFirst));
  EXPECT_TRUE(copy.RemoveChild(mFirst));
  EXPECT_FALSE(copy.HasChild(mFirst));
  // A second removal finds nothing and reports false, so the result tells whether the child was in
  // this list.
  EXPECT_FALSE(copy.RemoveChild(mFirst));
  EXPECT_TRUE(mObject->HasChild(mFirst)) << "the other list keeps its entry";
  EXPECT_TRUE(mObject->RemoveChild(mSecond));
  EXPECT_FALSE(mObject->HasChild(mSecond));
  EXPECT_TRUE(copy.HasChild(mSecond));
  // The list was down to mFirst, and adding appends, which brings back the order mFirst, mSecond.
  // The copy's list, by now only mSecond, must not change.
  mObject->AddChild(mSecond);
  EXPECT_EQ(mObject->GetChildren(), (CLevelObject::ChildList{mFirst, mSecond}));
  EXPECT_EQ(copy.GetChildren(), (CLevelObject::ChildList{mSecond}));
  EXPECT_TRUE(copy.RemoveChild(mSecond));
  EXPECT_TRUE(copy.GetChildren().empty());
  EXPECT_TRUE(mObject->HasChild(mSecond));
  EXPECT_FALSE(copy.RemoveChild(nullptr));
  EXPECT_FALSE(copy.HasChild(nullptr));
}

TEST_F(LevelObjectStreamTest, AnObjectGoingAwayLeavesTheListHoldingItThoughItsParentIsAnother) {
  CLevelObject holder(1900, mCrate, false, nullptr);
  // Allocated with new so that it can be destroyed while holder is still alive and can be
  // inspected.
  auto* loose = new CLevelObject(1901, mCrate, false, nullptr);
  holder.AddChild(loose);
  // Now holder lists the object but its parent is mObject. Destruction therefore cannot find
  // holder by following the parent pointer alone.
  loose->LinkToParent(mObject);
  delete loose;
  EXPECT_TRUE(holder.GetChildren().empty());
  EXPECT_EQ(mObject->GetChildren(), (CLevelObject::ChildList{mFirst, mSecond}));
}

// A restored record's list holds children that their parent's list holds
// too: when such a child is destroyed, every list holding it lets it go,
// however many hold it; a restored list destroyed first leaves nothing
// behind either.
TEST_F(LevelObjectStreamTest, ADestroyedChildLeavesEveryListThatHeldIt) {
  const struct {
    const char* name;
    int copies;          // restored lists holding the parent's children
    bool copiesGoFirst;  // the restored lists are destroyed before the child
  } cases[] = {
      {"one restored list", 1, false},
      {"two restored lists", 2, false},
      {"the restored list is gone already", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both new children are deleted again by the end of the pass, so each row starts with mObject
    // holding just mFirst and mSecond.
    CLevelObject* first = mLevel.CreateObject(mObject, mCrate);
    CLevelObject* second = mLevel.CreateObject(mObject, mCrate);
    std::vector<std::unique_ptr<CLevelObject>> copies;
    for (int i = 0; i < c.copies; ++i) {
      copies.push_back(std::make_unique<CLevelObject>(-1, mCrate, false, nullptr));
      // The record is written after the two creations, so it names four children: mFirst, mSecond,
      // first and second.
      ASSERT_TRUE(Read(*copies.back(), Write(*mObject)));
      ASSERT_TRUE(copies.back()->HasChild(first));
    }
    // With the copies gone, the loops over them below do nothing, and the row rests on mObject's
    // list alone.
    if (c.copiesGoFirst) copies.clear();
    mLevel.DeleteObject(first);
    EXPECT_EQ(mObject->GetChildren(), (CLevelObject::ChildList{mFirst, mSecond, second}));
    // (Lists are compared by address: the destroyed child is not looked at.)
    for (const auto& copy : copies) {
      EXPECT_EQ(copy->GetChildren(), (CLevelObject::ChildList{mFirst, mSecond, second}));
    }
    // Deleting the other child shows that the lists still work after the first removal.
    mLevel.DeleteObject(second);
    EXPECT_EQ(mObject->GetChildren(), (CLevelObject::ChildList{mFirst, mSecond}));
    for (const auto& copy : copies) {
      EXPECT_EQ(copy->GetChildren(), (CLevelObject::ChildList{mFirst, mSecond}));
      copy->DetachChildren();
    }
  }
}

TEST_F(LevelObjectStreamTest, MoreChildrenThanTheCountHoldsAreRefusedWithAnError) {
  // 32,768 children: one more than the record's signed 16-bit count holds.
  CLevelObject crowd(1800, nullptr, false, nullptr);
  // Owns the children, while crowd only lists them. They may all share id -1, since only their
  // number matters here.
  std::vector<std::unique_ptr<CLevelObject>> many;
  for (int i = 0; i < 32767; ++i) {
    many.emplace_back(new CLevelObject(-1, nullptr, false, nullptr));
    crowd.AddChild(many.back().get());
  }
  CMemoryStream fits(1 << 20);
  EXPECT_TRUE(crowd.Serialize(fits)) << "32,767 children still fit";

  many.emplace_back(new CLevelObject(-1, nullptr, false, nullptr));
  crowd.AddChild(many.back().get());
  // Taken just before the refused write, so that exactly one new error can be tied to it.
  const size_t errors = ErrorCount();
  CMemoryStream refused(1 << 20);
  // A count of 32,768 would wrap to -32,768 in 16 signed bits, and a negative count is refused on
  // reading. The check has to come before the first byte is written.
  EXPECT_FALSE(crowd.Serialize(refused));
  EXPECT_EQ(refused.GetSize(), 0) << "nothing is written";
  EXPECT_EQ(ErrorCount(), errors + 1);
  // The vector was declared after crowd and is destroyed before it, so the list is emptied while
  // its entries are still alive.
  crowd.DetachChildren();
}

TEST_F(LevelObjectStreamTest, GroupsWithoutTemplateRoundTrip) {
  CLevelObject group(1500, nullptr, false, nullptr);
  group.LinkToParent(mRoot);
  const std::vector<unsigned char> bytes = Write(group);
  // Made without a template as well. The id inside the expected name shows that the copy gave up
  // -1 for 1500 there too.
  CLevelObject copy(-1, nullptr, false, nullptr);
  ASSERT_TRUE(Read(copy, bytes));
  EXPECT_TRUE(copy.IsGroup());
  EXPECT_EQ(copy.GetTemplate(), nullptr);
  EXPECT_EQ(copy.GetId(), 1500);
  EXPECT_EQ(copy.GetName(), "1500_NewGroup");
  EXPECT_EQ(copy.GetParent(), mRoot);
  EXPECT_EQ(Write(copy), bytes);
}

TEST_F(LevelObjectStreamTest, UnknownChildIdsAreDroppedAndNoParentReadsAsTheRoot) {
  CLevelObject outside(1900, mCrate, false, nullptr);
  // Constructed directly instead of through mLevel, so looking up id 1901 on reading finds
  // nothing, although the object exists.
  CLevelObject stranger(1901, mCrate, false, nullptr);  // not in the level
  outside.AddChild(mFirst);
  outside.AddChild(&stranger);
  outside.SetParent(nullptr);
  const std::vector<unsigned char> bytes = Write(outside);
  CLevelObject copy(-1, mCrate, false, nullptr);
  ASSERT_TRUE(Read(copy, bytes));
  EXPECT_EQ(copy.GetParent(), mRoot);
  ASSERT_EQ(copy.GetChildren().size(), 1u);
  EXPECT_EQ(copy.GetChildren().front(), mFirst);
  copy.DetachChildren();
  outside.DetachChildren();
  // mFirst outlives the local outside, so its parent is set back to mObject and cannot be left
  // pointing at a dead object.
  mFirst->LinkToParent(mObject);
}

TEST_F(LevelObjectStreamTest, RecordsThatWouldMakeACycleOrRepeatAChildAreCut) {
  // A record of the parent naming the object's own parent chain and a child twice.
  CMemoryStream stream(256);
  mObject->Serialize(stream);
  std::vector<unsigned char> bytes(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
  // The child list ends the record: a 16-bit count, then four bytes per id. With two children that
  // is 2 + 8 = 10 bytes, so the count starts ten bytes before the end.
  const size_t childCountAt = bytes.size() - 2 * 4 - 2;
  bytes.resize(childCountAt);
  CMemoryStream tail(64);
  // The count matches the three ids that follow, so the record is well formed and only its meaning
  // is wrong.
  tail.WriteInt16(3);
  tail.WriteInt(mParent->GetId());
  tail.WriteInt(mFirst->GetId());
  tail.WriteInt(mFirst->GetId());
  bytes.insert(bytes.end(), tail.GetBuffer(), tail.GetBuffer() + tail.GetSize());

  CLevelObject copy(-1, mCrate, false, nullptr);
  // Reading succeeds: unusable entries are dropped one by one, unlike a short record, which is
  // refused whole. Of three ids, one remains.
  ASSERT_TRUE(Read(copy, bytes));
  // The copy reads mObject's parent (mParent): it cannot also hold it.
  ASSERT_EQ(copy.GetChildren().size(), 1u);
  EXPECT_EQ(copy.GetChildren().front(), mFirst);
  copy.DetachChildren();
}

TEST_F(LevelObjectStreamTest, EveryShortRecordIsRefusedAndLeavesTheObjectAsItWas) {
  lanthorn::test::QuietAsserts quiet;
  const std::vector<unsigned char> bytes = Write(*mObject);
  CLevelObject target(1999, mCrate, false, nullptr);
  // Gives the target a state of its own, so that a partly applied record would show up in its
  // bytes.
  target.SetPosition(vector3df(4, 4, 4), true, false);
  const std::vector<unsigned char> before = Write(target);
  // Runs from an empty record to one lacking only its last byte. In that last case all but the
  // final child id is readable, so nothing may be applied until the whole record has been read.
  for (size_t length = 0; length < bytes.size(); ++length) {
    std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<long>(length));
    EXPECT_FALSE(Read(target, cut)) << "length " << length;
    // Stops at the first change, since later lengths would be compared against an already altered
    // target.
    ASSERT_EQ(Write(target), before) << "length " << length;
  }
  EXPECT_GT(ErrorCount(), 0u);
}

TEST_F(LevelObjectStreamTest, DamagedRecordsGiveAnErrorNotACrash) {
  lanthorn::test::QuietAsserts quiet;
  const std::vector<unsigned char> bytes = Write(*mObject);
  CLevelObject target(1999, mCrate, false, nullptr);
  const std::vector<unsigned char> before = Write(target);

  // A negative child count.
  std::vector<unsigned char> negative = bytes;
  const size_t childCountAt = negative.size() - 2 * 4 - 2;
  // Two 0xFF bytes make -1 as a signed 16-bit number, whichever byte comes first.
  negative[childCountAt] = 0xFF;
  negative[childCountAt + 1] = 0xFF;
  EXPECT_FALSE(Read(target, negative));
  EXPECT_EQ(Write(target), before);

  // Every single byte flipped in turn: each read either succeeds or refuses.
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::vector<unsigned char> flipped = bytes;
    // XOR with a nonzero value always changes the byte, and bytes itself stays intact for the next
    // pass.
    flipped[i] ^= 0xA5;
    CLevelObject scratch(-1, mCrate, false, nullptr);
    // The result is ignored on purpose: a changed byte may still give a valid record, for instance
    // with another coordinate.
    Read(scratch, flipped);
    scratch.DetachChildren();
  }
  // The loop checks no values; reaching this point without a crash is the result.
  SUCCEED();
}

}  // namespace
