// Track masks and index lists, and the track applier table's mask of the
// tracks that have an applier and are enabled, its per-track words and its
// refusal of tracks it does not have.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "logCapture.h"
#include "orvane/collada/CAnimationTarget.h"
#include "orvane/collada/CTrackApplierTable.h"
#include "orvane/collada/CTrackMask.h"

namespace {

using namespace orvane;
using namespace orvane::collada;

// Turns a mask into its track indices, lowest first, so that the checks compare plain vectors
// instead of bit patterns. The list is sized from the mask itself, which keeps the two track
// counts equal, and the vector is returned by value because the list dies with the call.
std::vector<u16> Listed(const CTrackMask& mask) {
  CTrackIndexList list(mask.getTrackCount());
  list.fill(mask);
  return list.Indices;
}

TEST(TrackMask, WordsBitsAndLists) {
  // 33 is the smallest count that needs a second word: tracks 0 to 31 fill the first and track 32
  // is bit 0 of the second. A new mask starts with its tracks set.
  CTrackMask mask(33);
  EXPECT_EQ(mask.getWords(), (std::vector<u32>{0xFFFFFFFFu, 0x00000001u}));
  const CTrackMask none(0);
  EXPECT_TRUE(none.isEmpty());
  // A mask of no tracks still keeps one word, hence 4 bytes and not 0.
  EXPECT_EQ(none.getStorageSize(), 4u);
  // Inverting keeps the bits past the tracks clear: a mask of no track is
  // empty.
  mask.invert();
  EXPECT_EQ(mask.getWords(), (std::vector<u32>{0u, 0u}));
  EXPECT_TRUE(Listed(mask).empty());
  EXPECT_TRUE(mask.isEmpty());
  mask.invert();
  EXPECT_EQ(mask.getWords(), (std::vector<u32>{0xFFFFFFFFu, 0x00000001u})) << "exactly the 33 tracks";
  EXPECT_EQ(Listed(mask).size(), 33u);
  CTrackMask empty(0);
  // The 32 bits of the single word all lie past the tracks here, so a plain bitwise inversion
  // would turn the empty mask into a full word.
  empty.invert();
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(empty.getWords().size(), 1u);
  mask.setAll();
  // Tracks 1 and 32 lie in different words, so the intersection has to be right in both. With
  // track 3 missing from the other mask, 30 of the tracks 0 to 31 remain.
  mask.clear(1);
  mask.clear(32);
  CTrackMask other(33);
  other.clear(3);
  EXPECT_TRUE(mask.intersect(other));
  std::vector<u16> expected;
  for (u16 t = 0; t < 32; ++t)
    if (t != 1 && t != 3) expected.push_back(t);
  EXPECT_EQ(Listed(mask), expected);
  const CTrackMask copy(mask);
  EXPECT_EQ(copy.getWords(), mask.getWords());
  // Masks of another count are refused, and nothing changes.
  CTrackMask five(5);
  {
    // Collects the assertion messages so that the refusals can be counted: one from assign and one
    // from intersect. The mask then still holds 0x1F, its own five bits.
    test::AssertCapture asserts;
    EXPECT_FALSE(five.assign(mask));
    EXPECT_FALSE(five.intersect(mask));
    EXPECT_EQ(asserts.count("masks of 5 and 33 tracks"), 2);
  }
  EXPECT_EQ(five.getWords(), (std::vector<u32>{0x1Fu}));
}

// A target of `count` tracks over a set without documents.
CAnimationTargetPtr TargetOfTracks(s32 count) {
  // The track count is set by hand, so both per-track arrays must be given the same length before
  // the target is built over the set.
  CAnimationSetPtr set = new CAnimationSet;
  set->TrackCount = count;
  set->ValueSizes.assign(static_cast<size_t>(count), 4);
  set->TrackTargets.resize(static_cast<size_t>(count));
  return new CAnimationTarget(set);
}

// Builds a mask of exactly the listed tracks. A new mask is full, so it has to be inverted to
// empty before the tracks are set: for 5 tracks and {1, 3} the word goes from 0x1F to 0 to 0xA.
CTrackMaskPtr MaskOf(u32 count, const std::vector<s32>& tracks) {
  CTrackMaskPtr mask = new CTrackMask(count);
  mask->invert();
  for (const s32 t : tracks) mask->set(t);
  return mask;
}

TEST(TrackLists, AllMotionAndSampledTracks) {
  using L = std::vector<u16>;
  struct SCase {
    const char* name;
    std::vector<s32> mask;  // empty: no track mask
    // The expected split: the motion list is what the target's mask shares with the motion state,
    // and the sampled list is the rest of the target's mask. With mask {0, 1}, track 3 is in
    // neither, although the motion state has it.
    L all, motion, sampled;
  };
  // A motion state over tracks {1, 3} of 5.
  const SCase cases[] = {
      {"no mask", {}, {0, 1, 2, 3, 4}, {1, 3}, {0, 2, 4}},
      {"mask {0, 1}", {0, 1}, {0, 1}, {1}, {0}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CAnimationTargetPtr target = TargetOfTracks(5);
    // An empty list leaves the target without a mask, which means all tracks. Passing it through
    // MaskOf would give a mask of no track instead.
    if (!c.mask.empty()) {
      ASSERT_TRUE(target->setMask(MaskOf(5, c.mask)));
    }
    const CTrackMaskPtr motion = MaskOf(5, {1, 3});
    ASSERT_TRUE(target->setMotionState(new CAnimationMotionState(motion)));
    target->refreshTrackLists();
    EXPECT_EQ(target->getAllTracks(), c.all);
    EXPECT_EQ(target->getMotionTracks(), c.motion);
    EXPECT_EQ(target->getSampledTracks(), c.sampled);
    // The target shares this mask through the motion state. Were the lists made by intersecting in
    // place, the second case would leave {1} here.
    EXPECT_EQ(Listed(*motion), (L{1, 3})) << "the motion state's own mask is left as it was";
  }
}

TEST(TrackLists, RebuiltOnlyAfterAChangeAndKeptWithoutMotionState) {
  using L = std::vector<u16>;
  const CAnimationTargetPtr target = TargetOfTracks(5);
  target->refreshTrackLists();
  // The first refresh builds the list of all tracks although nothing was set: a new target counts
  // as changed.
  EXPECT_EQ(target->getRefreshCount(), 1u);
  EXPECT_EQ(target->getAllTracks(), (L{0, 1, 2, 3, 4}));
  EXPECT_TRUE(target->getMotionTracks().empty()) << "no motion state has filled them yet";
  EXPECT_TRUE(target->getSampledTracks().empty());
  target->refreshTrackLists();
  EXPECT_EQ(target->getRefreshCount(), 1u) << "nothing changed";

  ASSERT_TRUE(target->setMotionState(new CAnimationMotionState(MaskOf(5, {1, 3}))));
  target->refreshTrackLists();
  EXPECT_EQ(target->getRefreshCount(), 2u);
  EXPECT_EQ(target->getMotionTracks(), (L{1, 3}));

  // Without a motion state the motion and sampled lists keep what the last
  // motion state made of them; only the list of all tracks follows the mask.
  ASSERT_TRUE(target->setMotionState(nullptr));
  // Two changes come before the next refresh, yet the count rises only from 2 to 3: a refresh
  // rebuilds once for whatever has changed since the last one.
  ASSERT_TRUE(target->setMask(MaskOf(5, {2, 3})));
  target->refreshTrackLists();
  EXPECT_EQ(target->getRefreshCount(), 3u);
  EXPECT_EQ(target->getAllTracks(), (L{2, 3}));
  EXPECT_EQ(target->getMotionTracks(), (L{1, 3}));
  EXPECT_EQ(target->getSampledTracks(), (L{0, 2, 4}));
  target->refreshTrackLists();
  EXPECT_EQ(target->getRefreshCount(), 3u);

  // A motion state of another track count is refused, and changes nothing.
  {
    test::AssertCapture asserts;
    EXPECT_FALSE(target->setMotionState(new CAnimationMotionState(MaskOf(4, {1}))));
    EXPECT_EQ(asserts.count("a motion state of 4 tracks for a target of 5"), 1);
  }
  // A refused motion state must not mark the lists as changed either, or this refresh would bring
  // the count to 4.
  target->refreshTrackLists();
  EXPECT_EQ(target->getRefreshCount(), 3u);
  EXPECT_FALSE(target->getMotionState());
}

// Stands in as an applier whose address is what matters: the checks look at whether a track has
// one, not at its return value.
int Applier(const CTrackHandler*, void*, const STrackTargetBinding*, u8, const void*, void*) { return 1; }

TEST(TrackApplierTable, MaskHoldsTracksWithAnApplierThatAreEnabled) {
  // A target of three tracks over a set without documents.
  CAnimationSetPtr set = new CAnimationSet;
  set->TrackCount = 3;
  set->ValueSizes = {4, 4, 4};
  set->TrackTargets.resize(3);
  for (STrackTarget& t : set->TrackTargets) t.type = 16;
  const CAnimationTargetPtr target = new CAnimationTarget(set);
  int object = 0;
  // Tracks 0, 1 and 2 have the same type, but just track 1 is given the object. The later calls of
  // setAppliersFor must match both, so kind 16 adds track 1 alone.
  target->setTarget(1, &object);
  const CTrackApplierTablePtr table = new CTrackApplierTable(*target);
  EXPECT_TRUE(Listed(*table->getMask()).empty());
  table->setEnabled(0, true);
  EXPECT_TRUE(Listed(*table->getMask()).empty()) << "enabled without an applier";
  // Track 0 enters the mask without being enabled again: the table keeps the enabled state while
  // there is no applier, so the two calls may come in either order.
  table->setApplier(0, &Applier);
  EXPECT_EQ(Listed(*table->getMask()), (std::vector<u16>{0}));
  table->setAppliersFor(*target, &object, 5, &Applier, true);
  EXPECT_EQ(Listed(*table->getMask()), (std::vector<u16>{0})) << "no track of that kind";
  table->setAppliersFor(*target, &object, 16, &Applier, true);
  EXPECT_EQ(Listed(*table->getMask()), (std::vector<u16>{0, 1}));
  // A nonzero mode brings track 1 into the delta mask, while track 0, whose mode was not set,
  // stays out of it.
  table->setMode(1, 3);
  EXPECT_EQ(Listed(*table->getDeltaMask()), (std::vector<u16>{1}));
  table->setAllAppliers(nullptr, false);
  EXPECT_TRUE(Listed(*table->getMask()).empty());
  EXPECT_TRUE(Listed(*table->getDeltaMask()).empty());
}

TEST(TrackApplierTable, TracksOutsideTheTableAreRefusedWithAnErrorLine) {
  CAnimationSetPtr set = new CAnimationSet;
  set->TrackCount = 3;
  set->ValueSizes = {4, 4, 4};
  set->TrackTargets.resize(3);
  const CAnimationTargetPtr target = new CAnimationTarget(set);
  const CTrackApplierTablePtr table = new CTrackApplierTable(*target);
  for (s32 t = 0; t < 3; ++t) EXPECT_EQ(table->getWord(t), 0u) << t;
  // Gives tracks 1 and 2 a known state, which the refused calls below must leave as it is.
  table->setWord(2, 0xABCD);
  EXPECT_EQ(table->getWord(2), 0xABCDu);
  table->setApplier(1, &Applier);
  table->setEnabled(1, true);
  table->setMode(1, 2);
  struct SOperation {
    const char* name;
    std::function<void(s32)> call;
  };
  // The setters carry values unlike the stored ones, mode 1 against 2 and word 7 against 0xABCD,
  // so a write that lands on one of those tracks shows up. The getters answer null or 0 for a
  // track outside the table.
  const std::vector<SOperation> operations = {
      {"setApplier", [&](s32 t) { table->setApplier(t, &Applier); }},
      {"setEnabled", [&](s32 t) { table->setEnabled(t, true); }},
      {"setMode", [&](s32 t) { table->setMode(t, 1); }},
      {"setWord", [&](s32 t) { table->setWord(t, 7); }},
      {"getApplier", [&](s32 t) { EXPECT_EQ(table->getApplier(t), nullptr); }},
      {"getMode", [&](s32 t) { EXPECT_EQ(table->getMode(t), 0); }},
      {"getWord", [&](s32 t) { EXPECT_EQ(table->getWord(t), 0u); }},
  };
  // One below the first track, one past the last, and 65536, which would become track 0 if it were
  // cut to 16 bits before the range check.
  for (const s32 track : {-1, 3, 65536}) {
    for (const SOperation& operation : operations) {
      SCOPED_TRACE(testing::Message() << operation.name << " " << track);
      // A fresh capture for each call, so that the single error line belongs to the operation just
      // made.
      orvane::test::LogCapture log;
      operation.call(track);
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_EQ(log.lines()[0].level, ELL_ERROR);
      EXPECT_NE(log.lines()[0].text.find(operation.name), std::string::npos);
      EXPECT_EQ(Listed(*table->getMask()), (std::vector<u16>{1}));
      EXPECT_EQ(Listed(*table->getDeltaMask()), (std::vector<u16>{1}));
      EXPECT_EQ(table->getWord(2), 0xABCDu);
      EXPECT_EQ(table->getMode(1), 2);
    }
  }
}

}  // namespace
