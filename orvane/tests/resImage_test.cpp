// Resource-file images: the writer's bytes against the format's tables, the
// three large reads, relocation into the arena (fields 4 bytes apart, the
// table end, offsets into the shared file), and the refusal of images whose
// sizes, entries or targets do not fit.
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "colladaTestSupport.h"
#include "orvane/collada/CResFile.h"
#include "resFile.h"
#include "resImageTestSupport.h"

namespace {

using namespace orvane;
using namespace orvane::test;
namespace format = lanthorn::test::bdae::format;

// The image address of a file offset in the data area.
const u8* InImage(const res::fileData& data, const bdae::Written& written, uint32_t fileOffset) {
  return data.image() + format::kHeaderSize + (fileOffset - written.tableEnd);
}

TEST(ResourceImageWriter, AMinimalDocumentHasTheBytesTheFormatDescribes) {
  const std::string bytes = bdae::DocumentWriter().finish();

  // Header (64 bytes), four relocation entries (the table pointer, the string
  // area, the document root and the root's version text), the empty name
  // record, the version string and the 268-byte root at an 8-byte boundary.
  std::string expected(388, '\0');
  std::memcpy(&expected[0], "BRES", 4);
  Put32(expected, 8, 64);    // tableOffset: the table follows the header
  Put32(expected, 12, 388);  // fileSize
  Put32(expected, 16, 4);    // relocationCount
  Put32(expected, 20, 0);    // baseOffset: an ordinary file
  Put32(expected, 24, 64);   // table pointer
  Put32(expected, 32, 100);  // string area
  Put32(expected, 40, 120);  // document root
  Put32(expected, 48, 96);   // linked file name record: an empty one
  Put32(expected, 56, 0);    // dynamicSize
  Put32(expected, 64, 24);   // entry 0: the table pointer field
  Put32(expected, 72, 32);
  Put32(expected, 80, 40);
  Put32(expected, 88, 120);  // the root's version field
  Put32(expected, 96, 0);    // name record length 0: no linked file
  Put32(expected, 100, 9);   // string: length, characters, zero
  std::memcpy(&expected[104], "0,0,0,911", 9);
  Put32(expected, 120, 104);  // version: the string's first character
  EXPECT_EQ(bytes, expected);
}

TEST(ResourceImage, IsReadInThreeLargeReadsAndKeepsEveryByteButTheRelocatedLowWords) {
  bdae::DocumentWriter doc;
  const bdae::Place geometries = doc.library(format::kRootGeometries, 2, format::kGeometrySize);
  doc.geometry(geometries, "geometry-a", "Geometry A", -1);
  doc.geometry(geometries.at(format::kGeometrySize), "geometry-b", "Geometry B", -1);
  bdae::Written written;
  const std::string file = doc.finish(&written);

  StringSource source(file);
  res::fileData data;
  ASSERT_FALSE(data.read(source, nullptr));
  ASSERT_TRUE(data.valid());
  std::vector<uint32_t> large;
  for (uint32_t size : source.reads)
    if (size > 4) large.push_back(size);  // the name record's length is read aside
  const uint32_t table = 8 * written.relocationCount;
  EXPECT_EQ(large, (std::vector<uint32_t>{64, table, written.fileSize - written.tableEnd}));
  EXPECT_EQ(data.imageSize(), written.fileSize - table);

  // The image is the file without its table; only the flags and the low words
  // of the relocated fields differ.
  std::string image = file.substr(0, 64) + file.substr(written.tableEnd);
  std::vector<uint32_t> lowWords{24, 32, 40};
  for (uint32_t field : written.pointerFields) lowWords.push_back(64 + field - written.tableEnd);
  const std::string loaded(reinterpret_cast<const char*>(data.image()), data.imageSize());
  for (uint32_t at : lowWords) std::memcpy(&image[at], &loaded[at], 4);
  EXPECT_EQ(static_cast<uint8_t>(loaded[7]), 0x80);  // relocated
  image[7] = loaded[7];
  EXPECT_EQ(loaded, image);
}

TEST(ResourceImage, TextFieldsFourBytesApartBothResolve) {
  bdae::DocumentWriter doc;
  const bdae::Place geometry = doc.library(format::kRootGeometries, 1, format::kGeometrySize);
  doc.geometry(geometry, "geometry-id", "Geometry Name", -1);
  bdae::Written written;
  StringSource source(doc.finish(&written));
  res::fileData data;
  ASSERT_FALSE(data.read(source, nullptr));
  const res::span image = data.imageSpan();
  const res::view view(&image, 1);
  const u8* entry = InImage(data, written, written.offsetOf(geometry));
  ASSERT_NE(view.text(entry + 0), nullptr);
  ASSERT_NE(view.text(entry + 4), nullptr);
  EXPECT_STREQ(view.text(entry + 0), "geometry-id");
  EXPECT_STREQ(view.text(entry + 4), "Geometry Name");
}

TEST(ResourceImage, AnOffsetEqualToTheTableEndAddressesTheFirstDataByte) {
  bdae::DocumentWriter doc;
  const bdae::Place block = doc.image().block(16);
  doc.image().pointer(block, block);
  bdae::Written written;
  std::string file = doc.finish(&written);
  Put32(file, written.offsetOf(block), written.tableEnd);
  StringSource source(file);
  res::fileData data;
  ASSERT_FALSE(data.read(source, nullptr));
  const u8* field = InImage(data, written, written.offsetOf(block));
  EXPECT_EQ(res::arena::instance().address(res::read32(field)), data.image() + 64);
}

TEST(ResourceImage, AnImageAlreadyMarkedRelocatedIsTakenAsItIs) {
  bdae::DocumentWriter doc;
  const bdae::Place entry = doc.library(format::kRootImages, 1, format::kImageSize);
  doc.imageEntry(entry, "image-id", "textures/stone.tga");
  bdae::Written written;
  std::string file = doc.finish(&written);
  file[7] = static_cast<char>(0x80);
  StringSource source(file);
  res::fileData data;
  ASSERT_FALSE(data.read(source, nullptr));
  const std::string loaded(reinterpret_cast<const char*>(data.image()), data.imageSize());
  EXPECT_EQ(loaded, file.substr(0, 64) + file.substr(written.tableEnd));
}

TEST(ResourceImage, AnImageWithoutRelocationsIsTheWholeFileUpToItsDynamicArea) {
  // A header without entries, 16 bytes of data and 8 bytes of dynamic area.
  std::string file(64 + 16 + 8, '\0');
  std::memcpy(&file[0], "BRES", 4);
  Put32(file, 8, 64);
  Put32(file, 12, static_cast<uint32_t>(file.size()));
  Put32(file, 16, 0);
  Put32(file, 48, 64);  // an empty name record
  Put32(file, 56, 8);
  for (size_t i = 68; i < 80; ++i) file[i] = static_cast<char>(i);
  StringSource source(file);
  res::fileData data;
  ASSERT_FALSE(data.read(source, nullptr));
  EXPECT_EQ(data.imageSize(), 80u);
  EXPECT_EQ(data.dynamicStart(), 80u);
  // Only marked: without a table nothing else changes.
  std::string expected = file.substr(0, 80);
  expected[7] = static_cast<char>(0x80);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.image()), data.imageSize()), expected);
}

TEST(ResourceImage, RelocatingALoadedImageAgainChangesNothing) {
  bdae::DocumentWriter doc;
  const bdae::Place geometry = doc.library(format::kRootGeometries, 1, format::kGeometrySize);
  doc.geometry(geometry, "geometry-id", "Geometry Name", -1);
  StringSource source(doc.finish());
  res::fileData data;
  ASSERT_FALSE(data.read(source, nullptr));
  const std::string once(reinterpret_cast<const char*>(data.image()), data.imageSize());
  EXPECT_EQ(data.relocate(), 0);
  EXPECT_TRUE(data.valid());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.image()), data.imageSize()), once);
}

// A main document linked to a shared one, its offsets with bit 31 set
// resolving into the shared file's image.
class LinkedDocuments : public ColladaTest {};

TEST_F(LinkedDocuments, OffsetsWithBit31ResolveIntoTheLinkedSharedFile) {
  bdae::DocumentWriter shared("0,0,0,911", format::kSharedBase);
  const bdae::Place effects = shared.library(format::kRootEffects, 2, format::kEffectSize);
  shared.effect(effects, "shared-first");
  shared.effect(effects.at(format::kEffectSize), "shared-effect");
  bdae::Written sharedWritten;
  Write("shared.bdae", shared.finish(&sharedWritten));

  bdae::DocumentWriter main;
  main.image().setLinkedName("shared.bdae");
  const bdae::Place field = main.image().block(8);
  main.image().pointerToShared(field, sharedWritten.offsetOf(effects.at(format::kEffectSize)));
  bdae::Written mainWritten;
  const std::string mainPath = Write("main.bdae", main.finish(&mainWritten));

  // The linked name is relative: it is found from the working directory.
  lanthorn::test::ScopedWorkingDirectory here(mDir.path());
  collada::CResFilePtr file = mManager->load(mainPath.c_str(), 0);
  ASSERT_TRUE(file);
  collada::CResFilePtr linked = mManager->find(Path("shared.bdae").c_str());
  ASSERT_TRUE(linked);
  ASSERT_EQ(file->getDependencies().size(), 1u);
  EXPECT_EQ(file->getDependencies()[0], linked);

  const u8* inMain = InImage(file->getData(), mainWritten, mainWritten.offsetOf(field));
  const u8* target = res::arena::instance().address(res::read32(inMain));
  EXPECT_EQ(target, InImage(linked->getData(), sharedWritten, sharedWritten.offsetOf(effects.at(format::kEffectSize))));
  EXPECT_STREQ(file->getView().text(target), "shared-effect");

  // The shared file stays while the main file needs it, also through unloadAll.
  linked = nullptr;
  EXPECT_EQ(mManager->unloadAll(), 0);
  EXPECT_TRUE(mManager->find(Path("shared.bdae").c_str()));
  EXPECT_EQ(mManager->unload(mainPath.c_str(), true), 1);
  EXPECT_STREQ(file->getView().text(target), "shared-effect");
  file = nullptr;
  EXPECT_FALSE(mManager->find(Path("shared.bdae").c_str()));
}

TEST_F(LinkedDocuments, Bit31OffsetsWithoutALinkedFileAreRefused) {
  bdae::DocumentWriter main;
  const bdae::Place field = main.image().block(8);
  main.image().pointerToShared(field, 200);
  const std::string path = Write("alone.bdae", main.finish());
  EXPECT_FALSE(mManager->load(path.c_str(), 0));
  EXPECT_EQ(mLog.count("Cannot load \"" + path + "\": a pointer leads outside its image", ELL_ERROR), 1);
}

// One hostile change to a valid document and the reason it is refused.
struct HostileCase {
  const char* name;
  void (*spoil)(std::string& file, const bdae::Written& written);
  res::status expected;
};

class HostileImages : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileImages, AreRefusedWithoutReadingOrWritingOutsideTheImage) {
  bdae::DocumentWriter doc;
  const bdae::Place geometry = doc.library(format::kRootGeometries, 1, format::kGeometrySize);
  doc.geometry(geometry, "geometry-id", "Geometry Name", doc.rawChunk(std::string(32, 'v'), false));
  bdae::Written written;
  std::string file = doc.finish(&written);
  GetParam().spoil(file, written);
  StringSource source(file);
  res::fileData data;
  EXPECT_TRUE(data.read(source, nullptr));
  EXPECT_FALSE(data.valid());
  EXPECT_EQ(data.lastStatus(), GetParam().expected);
  EXPECT_EQ(data.image(), nullptr);
}

// The last entry addresses the geometry's name field (the last pointer field).
uint32_t LastEntry(const bdae::Written& w) { return w.entry(w.relocationCount - 1); }

INSTANTIATE_TEST_SUITE_P(
    Image, HostileImages,
    testing::Values(
        HostileCase{"WrongMagic", [](std::string& f, const bdae::Written&) { f[0] = 'X'; },
                    res::status::notResource},
        HostileCase{"HeaderCut", [](std::string& f, const bdae::Written&) { f.resize(40); },
                    res::status::shortRead},
        HostileCase{"TableNotAfterTheHeader", [](std::string& f, const bdae::Written&) { Put32(f, 8, 72); },
                    res::status::badHeader},
        HostileCase{"RelocationCountPastTheFile",
                    [](std::string& f, const bdae::Written&) { Put32(f, 16, 0x20000000); }, res::status::badHeader},
        HostileCase{"TableAndDynamicAreaOverlap",
                    [](std::string& f, const bdae::Written& w) { Put32(f, 56, w.fileSize - 100); },
                    res::status::badHeader},
        HostileCase{"FileSizeBeyondTheDocument",
                    [](std::string& f, const bdae::Written& w) { Put32(f, 12, w.fileSize + 1); },
                    res::status::badHeader},
        HostileCase{"DocumentCutInTheData", [](std::string& f, const bdae::Written& w) { f.resize(w.tableEnd + 40); },
                    res::status::badHeader},
        HostileCase{"NameRecordLongerThan256",
                    [](std::string& f, const bdae::Written& w) { Put32(f, w.nameRecord, 300); },
                    res::status::badLinkedName},
        HostileCase{"NameRecordUnterminated",
                    [](std::string& f, const bdae::Written& w) {
                      // The version's string record read as a name record:
                      // length 9, and no zero among its first 9 bytes.
                      Put32(f, 48, w.texts[0] - 4);
                    },
                    res::status::badLinkedName},
        HostileCase{"NameRecordOutsideTheFile", [](std::string& f, const bdae::Written& w) { Put32(f, 48, w.fileSize); },
                    res::status::badLinkedName},
        HostileCase{"EntryPastTheImage",
                    [](std::string& f, const bdae::Written& w) { Put32(f, LastEntry(w), w.fileSize + 16); },
                    res::status::badEntry},
        HostileCase{"EntryInTheDynamicArea",
                    [](std::string& f, const bdae::Written& w) { Put32(f, LastEntry(w), w.dynamicStart); },
                    res::status::badEntry},
        HostileCase{"EntryOnTheLastBytesOfTheImage",
                    [](std::string& f, const bdae::Written& w) { Put32(f, LastEntry(w), w.dynamicStart - 5); },
                    res::status::badEntry},
        HostileCase{"EntryInsideTheTable",
                    [](std::string& f, const bdae::Written& w) { Put32(f, LastEntry(w), 64 + 8); },
                    res::status::badEntry},
        // In the header only the table pointer, the string area and the
        // document root are pointer fields; the magic, the flags and the
        // sizes are not.
        HostileCase{"EntryOnTheMagicAndFlags",
                    [](std::string& f, const bdae::Written& w) { Put32(f, LastEntry(w), 3); },
                    res::status::badEntry},
        HostileCase{"EntryOnTheTableOffset",
                    [](std::string& f, const bdae::Written& w) { Put32(f, LastEntry(w), 8); },
                    res::status::badEntry},
        HostileCase{"EntryOnTheLinkedNamePosition",
                    [](std::string& f, const bdae::Written& w) { Put32(f, LastEntry(w), 48); },
                    res::status::badEntry},
        HostileCase{"EntryAcrossTheHeaderEnd",
                    [](std::string& f, const bdae::Written& w) { Put32(f, LastEntry(w), 60); },
                    res::status::badEntry},
        HostileCase{"TargetPastTheFile",
                    [](std::string& f, const bdae::Written& w) {
                      Put32(f, w.pointerFields.back(), w.fileSize + 100);
                    },
                    res::status::badTarget},
        HostileCase{"TargetInTheDynamicArea",
                    [](std::string& f, const bdae::Written& w) { Put32(f, w.pointerFields.back(), w.dynamicStart); },
                    res::status::badTarget},
        HostileCase{"TargetInTheShared",
                    [](std::string& f, const bdae::Written& w) {
                      Put32(f, w.pointerFields.back(), format::kSharedBase + 200);
                    },
                    res::status::badTarget}),
    [](const testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

TEST(ResourceImage, EveryCutOfADocumentIsRefused) {
  bdae::DocumentWriter doc;
  const bdae::Place geometry = doc.library(format::kRootGeometries, 1, format::kGeometrySize);
  doc.geometry(geometry, "geometry-id", "Geometry Name", -1);
  const std::string file = doc.finish();
  for (size_t size = 0; size < file.size(); ++size) {
    StringSource source(file.substr(0, size));
    res::fileData data;
    EXPECT_TRUE(data.read(source, nullptr)) << size;
  }
}

class ResourceArena : public ColladaTest {};

TEST_F(ResourceArena, AFullArenaFailsTheLoadWithALogLine) {
  bdae::DocumentWriter doc;
  const std::string path = Write("big.bdae", doc.finish());
  res::arena& arena = res::arena::instance();
  // Leave less room than the image needs.
  std::vector<u8*> taken{arena.allocate(arena.largestFree() - 256)};
  ASSERT_NE(taken[0], nullptr);
  while (u8* more = arena.allocate(64)) taken.push_back(more);  // whatever fragments remain
  EXPECT_FALSE(mManager->load(path.c_str(), 0));
  EXPECT_EQ(mLog.count("Cannot load \"" + path + "\": the resource arena has no room for its image", ELL_ERROR), 1);
  for (u8* block : taken) arena.release(block);
}

TEST(ResourceArenaBlocks, OffsetZeroIsNeverHandedOutAndFreedRangesMerge) {
  res::arena arena(size_t{16} << 20);
  ASSERT_GT(arena.capacity(), 0u);
  const size_t largest = arena.largestFree();
  u8* a = arena.allocate(100);
  u8* b = arena.allocate(5000);
  u8* c = arena.allocate(1);
  ASSERT_TRUE(a && b && c);
  EXPECT_NE(arena.offsetOf(a), 0u);
  EXPECT_EQ(arena.offsetOf(a) % 16, 0u);
  EXPECT_EQ(arena.address(arena.offsetOf(b)), b);
  EXPECT_EQ(arena.address(0), nullptr);
  std::memset(b, 7, 5000);
  arena.release(b + 100);  // any address inside the block
  arena.release(a);
  arena.release(c);
  EXPECT_EQ(arena.used(), 0u);
  EXPECT_EQ(arena.largestFree(), largest);
  EXPECT_EQ(arena.allocate(largest + 1), nullptr);
}

TEST(ResourceArenaBlocks, FreeMemoryBeyond64MiBIsGivenBack) {
  res::arena arena(size_t{512} << 20);
  std::vector<u8*> blocks;
  for (int i = 0; i < 160; ++i) {
    blocks.push_back(arena.allocate(size_t{1} << 20));
    ASSERT_NE(blocks.back(), nullptr);
  }
  EXPECT_GE(arena.held(), size_t{160} << 20);
  for (size_t i = 0; i < 20; ++i) arena.release(blocks[i]);
  EXPECT_GE(arena.held(), size_t{160} << 20);  // 20 MiB free are kept
  for (size_t i = 20; i < blocks.size(); ++i) arena.release(blocks[i]);
  // Only what lies beyond 64 MiB is given back.
  EXPECT_LE(arena.held(), (size_t{64} << 20) + (size_t{2} << 20));
  EXPECT_GE(arena.held(), size_t{64} << 20);
  // Given back, not taken away: the pages serve new blocks.
  u8* again = arena.allocate(size_t{100} << 20);
  ASSERT_NE(again, nullptr);
  again[(size_t{100} << 20) - 1] = 1;
  EXPECT_GE(arena.held(), size_t{100} << 20);
}

}  // namespace
