// Animation streaming: blocks handed to holders as their time moves, the
// prepared successor of a block in use (looping at the clip's end), block
// lifetimes along a chain, the chunk cache with and without a limit, the
// check of a block's keys, documents not exported for streaming, unloading,
// and two threads playing one file.
#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "colladaTestSupport.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "streamedDocument.h"

namespace {

using namespace orvane;
using namespace orvane::test;
using collada::CAnimationBlock;
using collada::SAnimationBlockHolder;
using collada::SAnimationBlockKey;

// A clip record: start time at 8, end time at 12.
struct SClip {
  explicit SClip(s32 start, s32 end) {
    res::write32(bytes + 8, static_cast<u32>(start));
    res::write32(bytes + 12, static_cast<u32>(end));
  }
  // A key keeps the address of these bytes, so a clip has to outlive the keys made from it.
  alignas(8) u8 bytes[16] = {};
};

class AnimationStreaming : public ColladaTest {
 protected:
  // The database lives on the heap, so the address a key takes of it stays the same when the
  // pointer is moved, and a test can unload the document with reset.
  std::unique_ptr<collada::CColladaDatabase> Open(const SStreamedDocumentOptions& options,
                                                  const std::string& name = "streamed.bdae") {
    const std::string path = Write(name, StreamedDocument(options));
    auto db = std::make_unique<collada::CColladaDatabase>(path.c_str(), 0, nullptr);
    EXPECT_TRUE(db->getResFile());
    return db;
  }
  // The on-demand record of block i of the clip table.
  static u8* BlockRecord(const collada::CColladaDatabase& db, u32 i) {
    const auto* root = reinterpret_cast<const u8*>(db.getCollada());
    const res::view view = db.getView();
    // The root field refers to an array of 40-byte entries: start, end, and the on-demand record
    // from byte 8. The data pointer of that record shows the tests whether a block's keys are
    // loaded.
    const res::array table = view.arrayOf(view.reference(root + collada::SLibraryAnimations::kClipTable, 8), 40);
    return const_cast<u8*>(table.at(i, 40)) + 8;
  }
  SAnimationBlockKey Key(const collada::CColladaDatabase& db, s32 time, const SClip* clip = nullptr) const {
    return {&db, clip ? clip->bytes : nullptr, time};
  }
  void Play(const SAnimationBlockKey& key, SAnimationBlockHolder& holder) { mStreaming->updateHolder(key, holder); }
};

TEST_F(AnimationStreaming, AOneBlockClipIsItsOwnSuccessor) {
  auto db = Open({.blocks = {{0, 999}}});
  SAnimationBlockHolder holder;
  Play(Key(*db, 10), holder);
  ASSERT_NE(holder.block, nullptr);
  EXPECT_EQ(holder.block->getNext(), holder.block);
  EXPECT_EQ(mStreaming->getBlockCount(), 1u) << "no second block";
  // One reference is the holder's, the other the block's own link to itself. Release has to see
  // through that link, or the count would never reach zero.
  EXPECT_EQ(holder.block->getReferenceCount(), 2);
  Play(Key(*db, 999), holder);
  EXPECT_EQ(mStreaming->getBlockCount(), 1u);
  mStreaming->releaseHolder(holder);
  EXPECT_EQ(mStreaming->getBlockCount(), 0u);
  EXPECT_EQ(res::data(BlockRecord(*db, 0)), nullptr) << "the data goes with the block";
}

TEST_F(AnimationStreaming, TimeMovesThroughTheBlocksAtTheirEnds) {
  // Blocks 0-99, 100-199 and 200-299, ends included: time 99 stays in the first and 100 is in the
  // second.
  auto db = Open({.blocks = EvenBlocks(3, 100)});
  SAnimationBlockHolder holder;
  Play(Key(*db, 50), holder);
  CAnimationBlock* first = holder.block;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getStart(), 0);
  EXPECT_EQ(first->getEnd(), 99);
  ASSERT_NE(first->getNext(), nullptr) << "the first user prepares the successor";
  EXPECT_EQ(first->getNext()->getStart(), 100);
  EXPECT_NE(res::data(BlockRecord(*db, 1)), nullptr) << "the successor's keys are loaded ahead";
  Play(Key(*db, 99), holder);
  EXPECT_EQ(holder.block, first) << "the end time is inside the block";
  // Read before time moves on, since the first block is gone after the next call and may not be
  // touched then.
  CAnimationBlock* second = first->getNext();
  Play(Key(*db, 100), holder);
  EXPECT_EQ(holder.block, second);
  EXPECT_EQ(mStreaming->getBlockCount(), 2u) << "the first block went, the third is prepared";
  ASSERT_NE(second->getNext(), nullptr);
  EXPECT_EQ(second->getNext()->getStart(), 200);
  EXPECT_EQ(res::data(BlockRecord(*db, 0)), nullptr);
  mStreaming->releaseHolder(holder);
  EXPECT_EQ(mStreaming->getBlockCount(), 0u);
}

TEST_F(AnimationStreaming, ATimeOutsideTheClipKeepsTheBlock) {
  auto db = Open({.blocks = EvenBlocks(4, 100)});
  const SClip clip(100, 299);
  SAnimationBlockHolder holder;
  Play(Key(*db, 150, &clip), holder);
  CAnimationBlock* block = holder.block;
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->getStart(), 100);
  // 99 and 300 are the nearest times outside the clip. The document has blocks for 50, 99 and 300,
  // so it is the clip's range and not the lack of a block that keeps the holder where it is.
  for (const s32 time : {50, 99, 300, 5000, -20}) {
    Play(Key(*db, time, &clip), holder);
    EXPECT_EQ(holder.block, block) << "time " << time;
  }
  mStreaming->releaseHolder(holder);
}

TEST_F(AnimationStreaming, AtTheClipsEndTheSuccessorCoversItsStart) {
  auto db = Open({.blocks = EvenBlocks(4, 100)});
  const SClip clip(100, 299);
  SAnimationBlockHolder holder;
  // 250 falls in block 200-299, which holds the clip's end at 299. Its successor is thus not the
  // document's next block, 300-399, but 100-199, where the clip starts.
  Play(Key(*db, 250, &clip), holder);
  ASSERT_NE(holder.block, nullptr);
  EXPECT_EQ(holder.block->getStart(), 200);
  CAnimationBlock* next = holder.block->getNext();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->getStart(), 100) << "looping to the clip's start";
  EXPECT_EQ(next->getPrevious(), holder.block);
  Play(Key(*db, 120, &clip), holder);
  EXPECT_EQ(holder.block, next) << "found along the chain";
  mStreaming->releaseHolder(holder);
  EXPECT_EQ(mStreaming->getBlockCount(), 0u);

  // The document's whole range when no clip is given.
  Play(Key(*db, 350), holder);
  ASSERT_NE(holder.block->getNext(), nullptr);
  EXPECT_EQ(holder.block->getNext()->getStart(), 0);
  mStreaming->releaseHolder(holder);
}

TEST_F(AnimationStreaming, ASuccessorOutlivesItsLastUserWhileItsPredecessorPlays) {
  auto db = Open({.blocks = EvenBlocks(4, 100)});
  SAnimationBlockHolder early, late;
  Play(Key(*db, 50), early);
  // The early holder made block 0 and prepared block 1; this one takes that same block 1 and, as
  // its first user, prepares block 2.
  Play(Key(*db, 150), late);
  CAnimationBlock* first = early.block;
  CAnimationBlock* second = late.block;
  ASSERT_EQ(first->getNext(), second);
  EXPECT_EQ(mStreaming->getBlockCount(), 3u) << "the second block prepared the third";
  mStreaming->releaseHolder(late);
  EXPECT_EQ(mStreaming->getBlockCount(), 2u) << "the second stays, its unused successor goes";
  EXPECT_EQ(first->getNext(), second);
  // The reference left is the link from the first block, which keeps the second and its keys alive
  // without a user.
  EXPECT_EQ(second->getReferenceCount(), 1);
  EXPECT_NE(res::data(BlockRecord(*db, 1)), nullptr);
  EXPECT_EQ(res::data(BlockRecord(*db, 2)), nullptr);
  mStreaming->releaseHolder(early);
  EXPECT_EQ(mStreaming->getBlockCount(), 0u) << "the predecessor takes its successor along";
  EXPECT_EQ(res::data(BlockRecord(*db, 0)), nullptr);
  EXPECT_EQ(res::data(BlockRecord(*db, 1)), nullptr);
}

// A block played outside the clip and a block of the clip both reach the
// same block as their successor. The later link holds: dropping the block
// played outside must leave the other block's successor alive and linked
// both ways, and every link answered by its back-link.
TEST_F(AnimationStreaming, ASuccessorReachedFromTwoBlocksStaysWithItsLastPredecessor) {
  struct SCase {
    const char* name;
    bool wholeRange;  // no clip given: the document's whole range is the clip's
    s32 clipStart, clipEnd;
    s32 outsideTime;     // before the clip's start or after its end
    s32 insideTime;      // in the clip's last block
    s32 successorStart;  // the block both reach: the one covering the clip's start
    u32 successorRecord;
  };
  // The blocks are 0-99, 100-199 and 200-299. With the clip 150-250, time 10 lies in the block
  // before it, 250 in its last block, and its start 150 in block 1, which begins at 100. The clip
  // 0-150 has its last block at 100-199 and loops to block 0.
  const SCase cases[] = {
      {"a block before the clip leads into its first block", false, 150, 250, 10, 250, 100, 1},
      {"a block after the clip loops to its first block", false, 0, 150, 250, 150, 0, 0},
      {"a block before the document's whole range leads into its first block", true, 150, 250, -1, 250, 100,
       1},
  };
  // Holds when each neighbour links back. A missing neighbour passes, and so does a block linked
  // to itself.
  const auto linksPaired = [](const CAnimationBlock* block) {
    const CAnimationBlock* next = block->getNext();
    const CAnimationBlock* previous = block->getPrevious();
    return (!next || next == block || next->getPrevious() == block) &&
           (!previous || previous == block || previous->getNext() == block);
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    AssertRecorder asserts;
    SStreamedDocumentOptions options{.blocks = EvenBlocks(3, 100)};
    if (c.wholeRange) options.wholeRange = {c.clipStart, c.clipEnd};
    auto db = Open(options);
    const SClip given(c.clipStart, c.clipEnd);
    const SClip* clip = c.wholeRange ? nullptr : &given;
    SAnimationBlockHolder outside, inside;
    // The order matters: the outside block links to the successor first, then the inside block
    // links to it and becomes its previous. An empty holder does get a block for a time outside
    // the clip, unlike one that already has a block and keeps it.
    Play(Key(*db, c.outsideTime, clip), outside);
    Play(Key(*db, c.insideTime, clip), inside);
    ASSERT_NE(outside.block, nullptr);
    ASSERT_NE(inside.block, nullptr);
    CAnimationBlock* successor = inside.block->getNext();
    ASSERT_NE(successor, nullptr);
    EXPECT_EQ(successor->getStart(), c.successorStart);
    EXPECT_EQ(successor->getPrevious(), inside.block);
    EXPECT_TRUE(linksPaired(outside.block));
    EXPECT_TRUE(linksPaired(inside.block));

    // In a plain chain, releasing the predecessor takes its successor along; here the successor
    // belongs to the inside block by now, so only the outside block may go.
    mStreaming->releaseHolder(outside);
    ASSERT_EQ(mStreaming->getBlockCount(), 2u) << "the block in use and its prepared successor";
    ASSERT_EQ(inside.block->getNext(), successor);
    EXPECT_EQ(successor->getPrevious(), inside.block);
    EXPECT_TRUE(linksPaired(successor));
    EXPECT_NE(res::data(BlockRecord(*db, c.successorRecord)), nullptr) << "the successor keeps its keys";

    // Playing on reaches the successor along the chain.
    Play(Key(*db, std::max(c.successorStart + 1, c.clipStart), clip), inside);
    EXPECT_EQ(inside.block, successor);
    mStreaming->releaseHolder(inside);
    EXPECT_EQ(mStreaming->getBlockCount(), 0u);
    EXPECT_EQ(asserts.texts(), std::vector<std::string>{});
  }
}

TEST_F(AnimationStreaming, WithoutACacheDataGoesWithTheLastBlock) {
  auto db = Open({.blocks = EvenBlocks(3, 100)});
  ASSERT_EQ(mStreaming->getMaxCacheSize(), 0);
  SAnimationBlockHolder a, b;
  Play(Key(*db, 10), a);
  Play(Key(*db, 20), b);
  EXPECT_EQ(a.block, b.block) << "one block for one part of one file";
  EXPECT_EQ(mStreaming->getCachedChunkCount(), 0u);
  // The block is shared, so its keys stay until the second holder lets go; its prepared successor
  // goes then as well.
  mStreaming->releaseHolder(a);
  EXPECT_NE(res::data(BlockRecord(*db, 0)), nullptr);
  mStreaming->releaseHolder(b);
  EXPECT_EQ(mStreaming->getCachedChunkCount(), 0u);
  EXPECT_EQ(res::data(BlockRecord(*db, 0)), nullptr);
  EXPECT_EQ(res::data(BlockRecord(*db, 1)), nullptr);
}

TEST_F(AnimationStreaming, TheCacheEvictsTheOldestUnheldChunksFirst) {
  auto db = Open({.blocks = EvenBlocks(5, 100)});
  // The limit is in bytes, so it is derived from a real chunk's size; the sums below count on
  // these blocks having chunks of equal size.
  const s32 chunk = res::readS32(BlockRecord(*db, 0) + res::ondemand::kSize);
  ASSERT_GT(chunk, 0);
  mStreaming->setMaxCacheSize(2 * chunk);
  SAnimationBlockHolder holder;
  Play(Key(*db, 50), holder);  // blocks 0 and 1, both cached
  EXPECT_EQ(mStreaming->getCachedChunkCount(), 2u);
  EXPECT_EQ(mStreaming->getMemoryUsage(), 2 * chunk);
  // Two chunks fill the limit exactly, and that is not yet an excess.
  EXPECT_EQ(mLog.count("AnimationStreamingManager : Memory usage exceed maximum cache size", ELL_WARNING), 0);

  // Block 2 joins while blocks 0 and 1 are still held: all three stay, over
  // the limit, and the manager says so.
  Play(Key(*db, 150), holder);
  EXPECT_EQ(mStreaming->getCachedChunkCount(), 3u);
  EXPECT_GE(mLog.count("AnimationStreamingManager : Memory usage exceed maximum cache size", ELL_WARNING), 1);
  EXPECT_NE(res::data(BlockRecord(*db, 0)), nullptr) << "block 0's chunk is kept by the cache alone";

  // Block 3 joins: block 0's chunk, the oldest nobody holds, goes first.
  Play(Key(*db, 250), holder);
  EXPECT_EQ(res::data(BlockRecord(*db, 0)), nullptr);
  EXPECT_NE(res::data(BlockRecord(*db, 1)), nullptr);
  // Still one over the limit: chunk 1 was held when chunk 3 came in, so only chunk 0 could go.
  EXPECT_EQ(mStreaming->getCachedChunkCount(), 3u);
  EXPECT_EQ(mStreaming->getMemoryUsage(), 3 * chunk);
  mStreaming->releaseHolder(holder);
  EXPECT_NE(res::data(BlockRecord(*db, 2)), nullptr) << "cached after its block went";
}

TEST_F(AnimationStreaming, UnloadingTheDocumentDropsItsCachedChunks) {
  // A limit of 1 MiB leaves room for each chunk loaded here, so a drop in the count can come from
  // unloading alone.
  mStreaming->setMaxCacheSize(1 << 20);
  auto other = Open({.blocks = EvenBlocks(2, 100)}, "other.bdae");
  auto db = Open({.blocks = EvenBlocks(3, 100)});
  SAnimationBlockHolder holder, otherHolder;
  Play(Key(*db, 50), holder);
  Play(Key(*other, 50), otherHolder);
  mStreaming->releaseHolder(holder);
  mStreaming->releaseHolder(otherHolder);
  // Each file has its block 0 and the prepared block 1 cached: 2 + 2 = 4. The third block of db
  // was not loaded.
  EXPECT_EQ(mStreaming->getCachedChunkCount(), 4u);
  // Copied, as the name is needed after the database is gone.
  const std::string path = db->getFileName();
  db.reset();
  EXPECT_FALSE(mManager->find(path.c_str()));
  EXPECT_EQ(mStreaming->getCachedChunkCount(), 2u) << "the other file's chunks stay";
  const s32 chunk = res::readS32(BlockRecord(*other, 0) + res::ondemand::kSize);
  EXPECT_EQ(mStreaming->getMemoryUsage(), 2 * chunk);
  EXPECT_NE(res::data(BlockRecord(*other, 0)), nullptr);
}

TEST_F(AnimationStreaming, ABlockWhoseKeysDoNotFitHasNoData) {
  auto db = Open({.blocks = EvenBlocks(3, 100), .brokenBlock = 1});
  SAnimationBlockHolder holder;
  Play(Key(*db, 50), holder);
  EXPECT_FALSE(holder.block->getData().size() == 0);
  // The broken block still becomes the holder's block, so time keeps moving through it. It was
  // prepared at 50 and is played at 150, yet the warning comes once.
  Play(Key(*db, 150), holder);
  ASSERT_NE(holder.block, nullptr);
  EXPECT_EQ(holder.block->getStart(), 100);
  EXPECT_TRUE(holder.block->getData().size() == 0);
  EXPECT_EQ(mLog.count("Animation block 100 of \"" + std::string(db->getFileName()) +
                           "\" is not played: its keys do not fit its channels",
                       ELL_WARNING),
            1);
  mStreaming->releaseHolder(holder);
}

TEST_F(AnimationStreaming, ADocumentNotExportedForStreamingIsReported) {
  AssertRecorder asserts;
  auto db = Open({.blocks = EvenBlocks(2, 100), .animationFlags = 0});
  SAnimationBlockHolder holder;
  Play(Key(*db, 50), holder);
  ASSERT_NE(holder.block, nullptr);
  // Lower bounds, as block 0 and its prepared successor are both loaded and each may raise the
  // assert.
  EXPECT_GE(asserts.count("(database.getCollada().libraryAnimations.flags & SLibraryAnimations::EF_DYNAMIC) != 0"), 1);
  EXPECT_GE(asserts.count("animation data on demand pointers when not exported with -stream_animations shouldhave "
                          "been already set up in post load processs"),
            1);
  EXPECT_FALSE(holder.block->getData().size() == 0) << "loading is tried anyway";
  mStreaming->releaseHolder(holder);
}

TEST_F(AnimationStreaming, ADocumentWithoutChannelsHasNoBlocks) {
  bdae::DocumentWriter doc;
  doc.animationFlags(2);
  const std::string path = Write("plain.bdae", doc.finish());
  collada::CColladaDatabase db(path.c_str());
  // Without channels there is nothing to hold keys for, so both ways of asking end in no block
  // rather than an empty one.
  EXPECT_EQ(mStreaming->getBlock(Key(db, 0)), nullptr);
  SAnimationBlockHolder holder;
  Play(Key(db, 0), holder);
  EXPECT_EQ(holder.block, nullptr);
}

// Two threads step holders through one file while a third opens and unloads
// another file, with a cache of two chunks that keeps caching and evicting
// (run under ThreadSanitizer too).
TEST_F(AnimationStreaming, TwoThreadsPlayOneFile) {
  // Twenty blocks of 50 cover 0 to 999, the range the times below are wrapped into, so each time
  // has a block.
  auto db = Open({.blocks = EvenBlocks(20, 50), .zlib = true});
  mStreaming->setMaxCacheSize(2 * res::readS32(BlockRecord(*db, 0) + res::ondemand::kSize));
  const std::string otherPath = Write("other.bdae", StreamedDocument({.blocks = EvenBlocks(4, 50)}));
  // Set by two threads and read after they are joined; atomic, as a plain bool written by both
  // would be a data race.
  std::atomic<bool> failed{false};
  const auto play = [&](s32 offset) {
    SAnimationBlockHolder holder;
    for (int loop = 0; loop < 20; ++loop) {
      // Steps of 17 are shorter than a block of 50, so no block is skipped, and after the last
      // step, 986, the next loop starts over as in looping play.
      for (s32 t = 0; t < 1000; t += 17) {
        const s32 time = (t + offset) % 1000;
        Play(Key(*db, time), holder);
        if (!holder.block || time < holder.block->getStart() || time > holder.block->getEnd()) failed = true;
      }
    }
    mStreaming->releaseHolder(holder);
  };
  std::thread first(play, 0);
  std::thread second(play, 500);
  // The other file's chunks are dropped, as its unloads do, while the first
  // two threads cache and evict theirs.
  std::thread third([&] {
    for (int i = 0; i < 400; ++i) {
      // Ten of the 400 rounds (0, 40 and so on up to 360) open, play and unload the file; the
      // other 390 only drop its data, which keeps the pressure on the manager's shared state.
      if (i % 40 != 0) {
        mStreaming->removeFileData(otherPath);
        continue;
      }
      collada::CColladaDatabase other(otherPath.c_str(), 0, nullptr);
      SAnimationBlockHolder holder;
      Play(Key(other, 20), holder);
      // 120 is in block 100-149, past the prepared 50-99, so this is a jump and not a step along
      // the chain.
      Play(Key(other, 120), holder);
      mStreaming->releaseHolder(holder);
    }
  });
  first.join();
  second.join();
  third.join();
  EXPECT_FALSE(failed.load());
  EXPECT_EQ(mStreaming->getBlockCount(), 0u);
}

}  // namespace
