// On-demand records and dynamic chunks: raw and zlib chunks, their
// relocation, handles, preloading by load flags, embedded animation data, and
// the refusal of chunks that do not fit.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "colladaTestSupport.h"
#include "orvane/collada/CColladaOnDemandReader.h"
#include "orvane/io/CTbxReadFile.h"
#include "resOnDemand.h"

namespace {

using namespace orvane;
using namespace orvane::test;
namespace format = lanthorn::test::bdae::format;

// Forwards to a reader and records the size of every read.
class CountingReader : public res::chunkSource {
 public:
  // Keeps only a reference, so the wrapped reader must outlive this one.
  explicit CountingReader(res::chunkSource& inner) : mInner(inner) {}
  int64_t read(u32 size, u32 position, void* buffer) override {
    // Recorded before the call is forwarded, so a read that fails or comes up short is listed too,
    // with the size asked for.
    reads.push_back(size);
    return mInner.read(size, position, buffer);
  }
  // Forwarded without being recorded: a bounds check must not show up among the reads the tests
  // compare.
  bool holdsChunk(u32 position, u32 size) const override { return mInner.holdsChunk(position, size); }
  const char* name() const override { return mInner.name(); }

  std::vector<u32> reads;

 private:
  res::chunkSource& mInner;
};

class OnDemandChunks : public ColladaTest {
 protected:
  // Writes the document to disk, then loads it through the manager. It leaves the path in mPath,
  // which Reader() and the expected log lines use, so a second call redirects both. The check is
  // an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value; on
  // failure the caller gets an empty pointer.
  collada::CResFilePtr Load(const SChunkDocument& doc, u32 flags = 0, const std::string& name = "chunks.bdae") {
    mPath = Write(name, doc.bytes);
    collada::CResFilePtr file = mManager->load(mPath.c_str(), flags);
    EXPECT_TRUE(file);
    return file;
  }
  // Opens the file at mPath anew, so Load() has to come first and the reader sees the file as it
  // is on disk now, not as it was when loaded.
  collada::CColladaOnDemandReader Reader(const collada::CResFilePtr& file) {
    return collada::CColladaOnDemandReader(file, io::createReadFile(mPath.c_str()));
  }
  std::string mPath;
};

TEST_F(OnDemandChunks, ARawChunkLoadsWithOneReadOfItsSize) {
  const SChunkDocument doc = ChunkDocument(false);
  collada::CResFilePtr file = Load(doc);
  const SChunkRecords records = RecordsOf(file);
  // With load flags 0 the record is present but nothing is attached to it yet.
  EXPECT_EQ(res::data(records.mesh), nullptr);
  collada::CColladaOnDemandReader reader = Reader(file);
  CountingReader counting(reader);
  // The third argument is the mark the record keeps; the 0 given here is what res::mark() answers
  // below.
  const u8* mesh = res::load(records.mesh, counting, 0, res::onDemandTraits<collada::SMesh>::type);
  ASSERT_NE(mesh, nullptr);
  const bdae::Written::Chunk& chunk = doc.written.chunks[doc.meshChunk];
  // The list must hold exactly one entry, so splitting the load into several reads would fail here
  // even if the data were right.
  EXPECT_EQ(counting.reads, std::vector<u32>{chunk.size});
  EXPECT_EQ(res::data(records.mesh), mesh);
  EXPECT_EQ(res::mark(records.mesh), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(mesh), chunk.size), doc.bytes.substr(chunk.position, chunk.size));
}

TEST_F(OnDemandChunks, AZlibChunkIsInflatedThenRelocated) {
  const SChunkDocument doc = ChunkDocument(true);
  collada::CResFilePtr file = Load(doc);
  const SChunkRecords records = RecordsOf(file);
  collada::CColladaOnDemandReader reader = Reader(file);
  CountingReader counting(reader);
  const u8* skin = res::load(records.skin, counting, 1, res::onDemandTraits<collada::SSkin>::type);
  ASSERT_NE(skin, nullptr);
  const bdae::Written::Chunk& chunk = doc.written.chunks[doc.skinChunk];
  EXPECT_TRUE(chunk.zlib);
  // The one read covers the compressed bytes as stored in the file; chunk.size is the length after
  // inflation.
  EXPECT_EQ(counting.reads, std::vector<u32>{chunk.stored});
  EXPECT_EQ(res::mark(records.skin), 1);
  // The payload without its one relocation entry; its source field resolves
  // to the text inside the chunk.
  const res::span loaded = res::dataSpan(records.skin);
  // A relocation entry takes 8 bytes and is not part of the attached data: a chunk that inflates
  // to 200 bytes with one entry would leave a span of 192.
  EXPECT_EQ(loaded.size(), chunk.size - 8u);
  // This view knows only the chunk's own span, so a source field that led into the file's image
  // would not resolve.
  const res::view within(&loaded, 1);
  ASSERT_NE(within.text(skin + collada::SSkin::kSource), nullptr);
  EXPECT_STREQ(within.text(skin + collada::SSkin::kSource), "#geometry-a");
}

TEST_F(OnDemandChunks, LoadingAnAttachedRecordAgainAnswersNullAndChangesNothing) {
  collada::CResFilePtr file = Load(ChunkDocument(false));
  const SChunkRecords records = RecordsOf(file);
  collada::CColladaOnDemandReader reader = Reader(file);
  const u8* first = res::load(records.morph, reader, 0, res::onDemandTraits<collada::SMorph>::type);
  ASSERT_NE(first, nullptr);
  // Wrapped only after the first load, so its list shows just what the second attempt reads.
  CountingReader counting(reader);
  // Asks for mark 1 where the first load set 0; the mark still being 0 afterwards shows that the
  // refused call did not touch the record.
  EXPECT_EQ(res::load(records.morph, counting, 1, res::onDemandTraits<collada::SMorph>::type), nullptr);
  EXPECT_TRUE(counting.reads.empty());
  EXPECT_EQ(res::data(records.morph), first);
  EXPECT_EQ(res::mark(records.morph), 0);
}

TEST_F(OnDemandChunks, TheLastHandleFreesTheDataAndANewHandleLoadsItAgain) {
  collada::CResFilePtr file = Load(ChunkDocument(true));
  const SChunkRecords records = RecordsOf(file);
  collada::CColladaOnDemandReader reader = Reader(file);
  // Taken after the file is loaded, so the image is already counted and the later comparisons
  // concern the chunk alone.
  const size_t used = res::arena::instance().used();
  {
    res::onDemandPointer<collada::SMesh> first(records.mesh, reader, 0);
    ASSERT_NE(first.get(), nullptr);
    EXPECT_GT(res::arena::instance().used(), used);
    // Copying a handle adds a reference to the same record and loads nothing new, hence a count of
    // 2.
    res::onDemandPointer<collada::SMesh> second(first);
    EXPECT_EQ(res::referenceCount(records.mesh), 2);
    // Gives up one of two references; the data has to stay for the other handle.
    first.reset();
    EXPECT_NE(second.get(), nullptr);
  }
  // The closing brace destroyed the second handle, the last one, and that is what freed the data.
  EXPECT_EQ(res::referenceCount(records.mesh), 0);
  EXPECT_EQ(res::data(records.mesh), nullptr);
  EXPECT_EQ(res::arena::instance().used(), used);
  res::onDemandPointer<collada::SMesh> again(records.mesh, reader, 0);
  EXPECT_NE(again.get(), nullptr);
}

TEST_F(OnDemandChunks, AHandleWithoutARecordAssertsAndAnswersNull) {
  // Has to exist before get() is called, since it is what catches the assertion so that it can be
  // counted.
  AssertRecorder asserts;
  res::onDemandPointer<collada::SMesh> none;
  EXPECT_EQ(none.get(), nullptr);
  EXPECT_EQ(asserts.count("res::onDemandPointer::get(): not properly set up"), 1);
}

TEST_F(OnDemandChunks, EmbeddedAnimationDataIsAttachedWithMark1) {
  bdae::DocumentWriter doc;
  doc.channels({"channel-a", "channel-b"});
  doc.clipTableEmbedded({0, 10}, {"first clip data", "second clip"});
  const std::string path = Write("embedded.bdae", doc.finish());
  collada::CResFilePtr file = mManager->load(path.c_str(), 0);
  ASSERT_TRUE(file);
  const SChunkRecords records = RecordsOf(file);
  const char* expected[] = {"first clip data", "second clip"};
  for (int i = 0; i < 2; ++i) {
    // No reader or handle has been made and the load flags are 0, so this data can only have been
    // attached while the file itself was loaded.
    const res::span data = res::dataSpan(records.clips[i]);
    ASSERT_NE(data.begin, nullptr) << i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.begin), data.size()), expected[i]);
    EXPECT_EQ(res::mark(records.clips[i]), 1);
    EXPECT_TRUE(file->getView().holds(data.begin, data.size()));  // in the image itself
  }
  // Embedded data is never freed by its handles.
  res::onDemandPointer<collada::SAnimationData>(records.clips[0]).reset();
  EXPECT_NE(res::data(records.clips[0]), nullptr);
}

// A set of load flags and the records that must be attached after loading with it. The two Blocks
// members speak of records nested inside the mesh and skin chunks, so they are looked at only when
// the chunk around them is expected.
struct PreloadCase {
  const char* name;
  u32 flags;
  bool clips, mesh, meshBlocks, skin, skinBlocks, morph;
};

class PreloadFlags : public OnDemandChunks, public testing::WithParamInterface<PreloadCase> {};

TEST_P(PreloadFlags, LoadExactlyTheirRecords) {
  const PreloadCase& c = GetParam();
  // Uses the compressed document, so preloading has to inflate the chunks as well as read them.
  collada::CResFilePtr file = Load(ChunkDocument(true), c.flags);
  const SChunkRecords records = RecordsOf(file);
  // Comparing with the expected bool checks both directions: a record attached without its flag
  // fails just like one that is missing.
  EXPECT_EQ(res::data(records.clips[0]) != nullptr, c.clips);
  EXPECT_EQ(res::data(records.clips[1]) != nullptr, c.clips);
  if (c.clips) {
    EXPECT_EQ(res::mark(records.clips[0]), 1);
  }
  // An ASSERT, because the block below follows the pointer whenever c.mesh is set.
  ASSERT_EQ(res::data(records.mesh) != nullptr, c.mesh);
  if (c.mesh) {
    u8* mesh = res::data(records.mesh);
    EXPECT_EQ(res::mark(records.mesh), 0);
    // This record lies inside the mesh's own chunk, so it can be reached only through the attached
    // mesh data.
    EXPECT_EQ(res::data(mesh + collada::SMesh::kVertexData) != nullptr, c.meshBlocks);
    const res::span chunk = res::dataSpan(records.mesh);
    const res::view within(&chunk, 1);
    const res::array groups = within.arrayOf(mesh + collada::SMesh::kGroups, collada::SPrimitiveGroup::kSize);
    // The loop below addresses two groups by index, so a wrong count has to end the test here.
    ASSERT_EQ(groups.count, 2u);
    for (u32 g = 0; g < 2; ++g) {
      const u8* index = groups.at(g, collada::SPrimitiveGroup::kSize) + collada::SPrimitiveGroup::kIndexData;
      EXPECT_EQ(res::data(index) != nullptr, c.meshBlocks) << g;
      if (c.meshBlocks) {
        // The nested index data carries mark 1, although the mesh chunk that contains its record
        // carries mark 0.
        EXPECT_EQ(res::mark(index), 1);
      }
    }
  }
  ASSERT_EQ(res::data(records.skin) != nullptr, c.skin);
  if (c.skin) {
    u8* skin = res::data(records.skin);
    EXPECT_EQ(res::data(skin + collada::SSkin::kSkinningData) != nullptr, c.skinBlocks);
    EXPECT_EQ(res::data(skin + collada::SSkin::kSecondBlock) != nullptr, c.skinBlocks);
  }
  EXPECT_EQ(res::data(records.morph) != nullptr, c.morph);
}

// Each flag is a single bit and they combine: 0x02 + 0x04 + 0x08 + 0x10 = 0x1e, the Everything
// case. Bits added to the preload flags need a case of their own and a new value there.
INSTANTIATE_TEST_SUITE_P(Manager, PreloadFlags,
                         testing::Values(PreloadCase{"None", 0x00, false, false, false, false, false, false},
                                         PreloadCase{"Animations", 0x02, true, false, false, false, false, false},
                                         PreloadCase{"Meshes", 0x04, false, true, true, false, false, false},
                                         PreloadCase{"Skins", 0x08, false, false, false, true, true, false},
                                         PreloadCase{"Morphs", 0x10, false, false, false, false, false, true},
                                         PreloadCase{"Everything", 0x1e, true, true, true, true, true, true}),
                         [](const testing::TestParamInfo<PreloadCase>& info) { return info.param.name; });

TEST_F(OnDemandChunks, UnloadingTheFileFreesEveryLoadedChunk) {
  // Measured before the file is loaded, so the image as well as all its chunks must be gone at the
  // end.
  const size_t used = res::arena::instance().used();
  collada::CResFilePtr file = Load(ChunkDocument(true), 0x1e);
  EXPECT_GT(res::arena::instance().used(), used);
  // The test's own reference has to go first; unloadAll() leaves a file that is still referenced
  // and would not count it.
  file = nullptr;
  EXPECT_EQ(mManager->unloadAll(), 1);
  EXPECT_EQ(res::arena::instance().used(), used);
}

// Overwrites four bytes in place in the machine's byte order. The string never grows, so at + 4
// must not exceed its size.
void Put32(std::string& bytes, size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }

// A chunk spoiled in the file or in its record, and the refusal it gets.
struct RefusedCase {
  const char* name;
  bool zlib;
  // Changes the file before it is loaded.
  void (*spoilFile)(std::string& bytes, const SChunkDocument& doc);
  // Changes the skin's record after the file is loaded.
  void (*spoilRecord)(u8* record, const SChunkDocument& doc);
  // The text expected after the colon of the log line; it has to match to the letter.
  const char* reason;
};

class RefusedChunks : public OnDemandChunks, public testing::WithParamInterface<RefusedCase> {};

// Spoiling has two stages, and a null function skips one. File changes must precede Load(), which
// writes the bytes to disk; record changes must follow it, as they go into the loaded image.
// Loading with flags 0 succeeds either way, because the chunk is examined only by res::load().
TEST_P(RefusedChunks, AreNotAttachedAndAreLogged) {
  const RefusedCase& c = GetParam();
  SChunkDocument doc = ChunkDocument(c.zlib);
  if (c.spoilFile) c.spoilFile(doc.bytes, doc);
  collada::CResFilePtr file = Load(doc);
  const SChunkRecords records = RecordsOf(file);
  if (c.spoilRecord) c.spoilRecord(records.skin, doc);
  collada::CColladaOnDemandReader reader = Reader(file);
  // Taken before the refused load: a block allocated on the way to the refusal, for example to
  // inflate into, must have been returned.
  const size_t used = res::arena::instance().used();
  EXPECT_EQ(res::load(records.skin, reader, 0, res::onDemandTraits<collada::SSkin>::type), nullptr);
  EXPECT_EQ(res::data(records.skin), nullptr);
  EXPECT_EQ(res::arena::instance().used(), used);
  // Read back from the record instead of taken from the document, since some cases change the
  // position and the log names the changed one.
  const u32 position = res::read32(records.skin + res::ondemand::kPosition);
  EXPECT_EQ(mLog.count("Refused the dynamic chunk at " + std::to_string(position) + " of \"" + mPath +
                           "\": " + c.reason,
                       ELL_ERROR),
            1);
}

constexpr const char* kOutside = "it lies outside the dynamic area";
constexpr const char* kBadPointer = "a relocation entry or pointer lies outside it";

// The record cases write at fixed places: the relocation count at 4, the position at 8 and the
// size at 16. As a signed 16-bit number 0xFFFF is -1, while 0x7000 is 28672 entries, or 229376
// bytes at 8 bytes each, far more than the chunk holds. The size 0xFFFFFFF0 would wrap to a small
// end if added to the position in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Chunks, RefusedChunks,
    testing::Values(
        RefusedCase{"NegativeRelocationCount", false, nullptr,
                    [](u8* record, const SChunkDocument&) { res::write32(record + 4, 0xFFFF); },
                    "its relocation count does not fit its size"},
        RefusedCase{"RelocationsLargerThanTheChunk", false, nullptr,
                    [](u8* record, const SChunkDocument&) { res::write32(record + 4, 0x7000); },
                    "its relocation count does not fit its size"},
        RefusedCase{"BeforeTheDynamicArea", false, nullptr,
                    [](u8* record, const SChunkDocument& doc) {
                      // Eight bytes early, the chunk starts within the file but in the part that
                      // belongs to the image.
                      res::write32(record + 8, doc.written.dynamicStart - 8);
                    },
                    kOutside},
        RefusedCase{"PastTheEndOfTheFile", false, nullptr,
                    [](u8* record, const SChunkDocument& doc) { res::write32(record + 8, doc.written.fileSize - 4); },
                    kOutside},
        RefusedCase{"SizeWrappingPastFourGigabytes", false, nullptr,
                    [](u8* record, const SChunkDocument&) { res::write32(record + 16, 0xFFFFFFF0u); }, kOutside},
        RefusedCase{"EntryOutsideThePayload", false,
                    [](std::string& bytes, const SChunkDocument& doc) {
                      // A chunk begins with its relocation entries, so the word at its position is
                      // the first entry.
                      Put32(bytes, doc.written.chunks[doc.skinChunk].position, 5000);
                    },
                    nullptr, kBadPointer},
        RefusedCase{"EntryOnTheLastBytesOfThePayload", false,
                    [](std::string& bytes, const SChunkDocument& doc) {
                      const bdae::Written::Chunk& chunk = doc.written.chunks[doc.skinChunk];
                      // A near miss, unlike the 5000 above: for a chunk of 100 bytes the entry
                      // becomes 96, just four bytes before the end.
                      Put32(bytes, chunk.position, chunk.size - 4);
                    },
                    nullptr, kBadPointer},
        RefusedCase{"PointerOutsideThePayload", false,
                    [](std::string& bytes, const SChunkDocument& doc) {
                      // The source field, 72 bytes into the payload behind one entry.
                      Put32(bytes, doc.written.chunks[doc.skinChunk].position + 8 + 72, 4000);
                    },
                    nullptr, kBadPointer},
        RefusedCase{"CorruptZlibStream", true,
                    [](std::string& bytes, const SChunkDocument& doc) {
                      const bdae::Written::Chunk& chunk = doc.written.chunks[doc.skinChunk];
                      // Starts at 2 to leave the two-byte zlib header intact, so the stream is
                      // still recognised and fails in its body. XOR with a nonzero value changes
                      // every byte it touches, including the checksum at the end.
                      for (u32 i = 2; i < chunk.stored; ++i) bytes[chunk.position + i] ^= 0x5A;
                    },
                    nullptr, "it does not inflate to its size"},
        RefusedCase{"InflatesToAnotherSize", true, nullptr,
                    [](u8* record, const SChunkDocument& doc) {
                      // The stream itself stays intact; only the record now claims 16 bytes more
                      // than it yields.
                      res::write32(record + 16, doc.written.chunks[doc.skinChunk].size + 16);
                    },
                    "it does not inflate to its size"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

TEST_F(OnDemandChunks, AChunkCutFromTheFileAfterLoadingIsRefused) {
  const SChunkDocument doc = ChunkDocument(false);
  collada::CResFilePtr file = Load(doc);
  const SChunkRecords records = RecordsOf(file);
  // Cut after the manager has loaded the whole file and before the reader opens it. The record
  // still fits the dynamic area known from loading, so the expected reason is the short read and
  // not kOutside.
  std::filesystem::resize_file(mPath, doc.written.chunks[doc.skinChunk].position + 4);
  collada::CColladaOnDemandReader reader = Reader(file);
  EXPECT_EQ(res::load(records.skin, reader, 0, res::onDemandTraits<collada::SSkin>::type), nullptr);
  EXPECT_EQ(mLog.count("Refused the dynamic chunk at " + std::to_string(doc.written.chunks[doc.skinChunk].position) +
                           " of \"" + mPath + "\": the file ends inside it",
                       ELL_ERROR),
            1);
}

TEST_F(OnDemandChunks, ChunksOfAnArchivedDocumentAreReadInPlaceInTheArchive) {
  const SChunkDocument doc = ChunkDocument(true);
  const std::string path = Write("archived.bdae", bdae::Archive(doc.bytes));
  // The flags make the manager read the chunks itself. The document's bytes are the same as
  // outside an archive, so the positions in its records count from the document's start and have
  // to be shifted by its place in the archive.
  collada::CResFilePtr file = mManager->load(path.c_str(), 0x1e);
  ASSERT_TRUE(file);
  EXPECT_GT(file->getInnerPosition(), 0u);
  EXPECT_EQ(file->getInnerSize(), doc.bytes.size());
  const SChunkRecords records = RecordsOf(file);
  const res::span vertices = res::dataSpan(res::data(records.mesh) + collada::SMesh::kVertexData);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(vertices.begin), vertices.size()), std::string(96, 'v'));
  const res::span second = res::dataSpan(res::data(records.skin) + collada::SSkin::kSecondBlock);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(second.begin), second.size()), std::string(8, 't'));
}

// Detaching hands the loaded block over instead of freeing it, and only from
// the last handle; the record then reads as unloaded and loads again.
TEST_F(OnDemandChunks, TheLastHandleDetachingHandsTheBlockOverAndTheRecordReadsUnloaded) {
  collada::CResFilePtr file = Load(ChunkDocument(false));
  u8* clip = RecordsOf(file).clips[0];
  collada::CColladaOnDemandReader reader = Reader(file);
  const size_t used = res::arena::instance().used();

  // This handle loads the chunk, with mark 1; the next one is given no reader and relies on the
  // data already being attached, so their order matters.
  res::onDemandPointer<collada::SAnimationData> first(clip, reader, 1);
  res::onDemandPointer<collada::SAnimationData> second(clip);
  const u8* loaded = res::data(clip);
  ASSERT_NE(loaded, nullptr);
  // One of two handles: it gives up its reference but gets no block, because the other still uses
  // the data.
  EXPECT_EQ(first.detach(), nullptr);
  EXPECT_EQ(res::data(clip), loaded);
  // Now the last reference, so ownership of the block passes to the caller and the record forgets
  // it.
  u8* block = second.detach();
  EXPECT_EQ(block, loaded);
  EXPECT_EQ(res::data(clip), nullptr);
  EXPECT_EQ(res::referenceCount(clip), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), 20), std::string(20, 'a'));
  // Nothing else frees a detached block; without this call the arena's use would stay above the
  // starting value.
  res::freeDetached(block);
  EXPECT_EQ(res::arena::instance().used(), used);

  res::onDemandPointer<collada::SAnimationData> again(clip, reader, 1);
  EXPECT_NE(again.get(), nullptr);
}

// Words some other write left in a record's data field (the file letting
// another record's fields overlap it): none reads as attached data, the chunk
// loads over them, and its last handle frees only that chunk.
TEST_F(OnDemandChunks, ADataWordTheLoaderDidNotWriteReadsAsUnloaded) {
  collada::CResFilePtr file = Load(ChunkDocument(false));
  u8* mesh = RecordsOf(file).mesh;
  collada::CColladaOnDemandReader reader = Reader(file);
  const u8* image = reinterpret_cast<const u8*>(file->getRoot());
  // A real arena offset with a live block behind it, so checking that the word leads to allocated
  // memory is not enough to reject it.
  const u64 imageOffset = res::arena::instance().offsetOf(image);
  struct SCase {
    const char* name;
    u64 word;
  };
  // In the last word the shift binds before the OR: an image offset of 0x1000 gives
  // 0xFFFFFFFF00001000, whose low half alone is still a valid offset.
  const SCase cases[] = {{"SmallOffset", 0xFF},
                         {"OffsetOfTheImage", imageOffset},
                         {"OffsetWithAnyHighWord", imageOffset | u64{0xFFFFFFFF} << 32}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t used = res::arena::instance().used();
    res::write64(mesh + res::ondemand::kData, c.word);
    // With the owned byte set as well, the record looks as if it held a block to be freed, yet it
    // must read as unloaded.
    mesh[res::ondemand::kOwned] = 1;
    EXPECT_EQ(res::data(mesh), nullptr);
    EXPECT_EQ(res::dataSpan(mesh).size(), 0u);
    {
      res::onDemandPointer<collada::SMesh> handle(mesh, reader, 0);
      ASSERT_NE(handle.get(), nullptr);
      EXPECT_EQ(res::data(mesh), reinterpret_cast<const u8*>(handle.get()));
    }
    EXPECT_EQ(res::data(mesh), nullptr);
    // Equality matters in both directions: a higher value means the chunk was left behind, a lower
    // one that the block named by the stray word, such as the image, was released.
    EXPECT_EQ(res::arena::instance().used(), used);
  }
}

}  // namespace

