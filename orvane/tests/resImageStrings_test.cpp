// Resource images whose string area is kept apart: the area read into its own
// buffer, texts interned and reached through one arena copy each, the data
// shifted by what was read aside (also inside a shared image that an ordinary
// one points into), and the refusal of areas and texts that do not fit.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bdaeWriter.h"
#include "colladaTestSupport.h"
#include "orvane/core/SSharedString.h"
#include "resFile.h"
#include "resImageTestSupport.h"

namespace {

using namespace orvane;
using orvane::test::Put32;
using orvane::test::StringSource;
namespace bdae = lanthorn::test::bdae;
namespace format = bdae::format;

// Hands a fixed shared image to the relocation.
class FixedLinker : public res::linker {
 public:
  explicit FixedLinker(const res::fileData* shared) : mShared(shared) {}
  const res::fileData* link(const char* name) override {
    names.emplace_back(name);
    return mShared;
  }
  std::vector<std::string> names;

 private:
  const res::fileData* mShared;
};

class ScopedKeepStringsApart {
 public:
  explicit ScopedKeepStringsApart(bool keep) : mBefore(res::keepStringsApart()) { res::setKeepStringsApart(keep); }
  ~ScopedKeepStringsApart() { res::setKeepStringsApart(mBefore); }

 private:
  bool mBefore;
};

uint32_t Get32(const std::string& bytes, size_t at) {
  uint32_t value;
  std::memcpy(&value, &bytes[at], 4);
  return value;
}

// Header, table, strings, then the data: two geometries whose id and name
// fields lie 4 bytes apart, the second name an equal text stored a second
// time; a marked block and pointer fields to place by hand.
struct SDocument {
  std::string bytes;
  bdae::Written written;
  bdae::Place geometries, marker, pointers;
  uint32_t stringStart = 0, stringEnd = 0;

  uint32_t at(bdae::Place place) const { return written.offsetOf(place); }
};

constexpr uint32_t kHandPlaced = 3;

SDocument StringsDocument(uint32_t base = 0) {
  SDocument out;
  bdae::DocumentWriter doc("0,0,0,911", base);
  doc.image().setStringsFirst(true);
  out.geometries = doc.library(format::kRootGeometries, 2, format::kGeometrySize);
  doc.geometry(out.geometries, "geometry-a", "Shared Name", -1);
  doc.geometry(out.geometries.at(format::kGeometrySize), "geometry-b", "Shared NamX", -1);
  out.marker = doc.image().block(16);
  doc.image().bytes(out.marker.block) = "MARK-0123456789A";
  out.pointers = doc.image().block(8 * kHandPlaced);
  for (uint32_t i = 0; i < kHandPlaced; ++i) doc.image().pointer(out.pointers.at(8 * i), out.marker);
  out.bytes = doc.finish(&out.written);
  // "Shared NamX" (the fifth text) becomes a second copy of "Shared Name".
  out.bytes[out.written.texts[4] + 10] = 'e';
  out.stringStart = Get32(out.bytes, 32) - base;
  out.stringEnd = Get32(out.bytes, 40) - base;
  return out;
}

std::string ImageBytes(const res::fileData& data) {
  return std::string(reinterpret_cast<const char*>(data.image()), data.imageSize());
}

// The address a relocated field leads to.
const u8* Target(const u8* field) { return res::arena::instance().address(res::read32(field)); }

TEST(ResourceImageStrings, TheWriterLaysTheStringAreaOutRightAfterTheTable) {
  const SDocument doc = StringsDocument();
  EXPECT_EQ(doc.stringStart, doc.written.tableEnd);
  EXPECT_EQ(doc.written.texts[0], doc.written.tableEnd + 4);
  EXPECT_EQ(doc.stringEnd, doc.written.root);
}

TEST(ResourceImageStrings, AreReadAsideAndEqualTextsEndAtOneInternedText) {
  const SDocument doc = StringsDocument();
  ScopedKeepStringsApart apart(true);
  StringSource source(doc.bytes);
  res::fileData data;
  ASSERT_FALSE(data.read(source, nullptr));
  ASSERT_TRUE(data.valid());

  const uint32_t table = 8 * doc.written.relocationCount;
  const uint32_t strings = doc.stringEnd - doc.stringStart;
  std::vector<uint32_t> large;
  for (uint32_t size : source.reads)
    if (size > 4) large.push_back(size);
  EXPECT_EQ(large, (std::vector<uint32_t>{64, table, strings, doc.written.fileSize - doc.stringEnd}));
  EXPECT_EQ(data.imageSize(), doc.written.fileSize - table - strings);
  EXPECT_EQ(data.cutSize(), table + strings);

  const u8* first = data.image() + 64 + (doc.at(doc.geometries) - doc.stringEnd);
  const u8* second = first + format::kGeometrySize;
  const res::span spans[] = {data.imageSpan(), data.textSpan()};
  const res::view view(spans, 2);
  EXPECT_STREQ(view.text(first), "geometry-a");
  EXPECT_STREQ(view.text(second), "geometry-b");
  ASSERT_STREQ(view.text(first + 4), "Shared Name");
  EXPECT_EQ(Target(first + 4), Target(second + 4));
  EXPECT_EQ(res::read32(Target(first + 4) - 4), 11u);  // the copy keeps its length in front
  EXPECT_TRUE(data.textSpan().holds(Target(first + 4), 12));

  // One kept string for each distinct text: the version, two ids, the name.
  const core::SSharedString name = core::SSharedString::find("Shared Name");
  ASSERT_FALSE(name.isNull());
  EXPECT_EQ(data.keptStrings().size(), 4u);
  EXPECT_EQ(std::count(data.keptStrings().begin(), data.keptStrings().end(), name), 1);

  // Read with the strings in the image, the two entries stay two texts.
  ScopedKeepStringsApart inImage(false);
  StringSource again(doc.bytes);
  res::fileData whole;
  ASSERT_FALSE(whole.read(again, nullptr));
  const u8* wholeFirst = whole.image() + 64 + (doc.at(doc.geometries) - doc.written.tableEnd);
  EXPECT_NE(Target(wholeFirst + 4), Target(wholeFirst + format::kGeometrySize + 4));
  EXPECT_TRUE(whole.keptStrings().empty());
  EXPECT_EQ(whole.textSpan().begin, nullptr);
}

TEST(ResourceImageStrings, OnlyTheLowWordsOfPointerFieldsChange) {
  const SDocument doc = StringsDocument();
  ScopedKeepStringsApart apart(true);
  StringSource source(doc.bytes);
  res::fileData data;
  ASSERT_FALSE(data.read(source, nullptr));

  // The image is the header and the data after the string area; the words
  // after relocated fields (a name's id lies 4 bytes before it) are as filed.
  std::string expected = doc.bytes.substr(0, 64) + doc.bytes.substr(doc.stringEnd);
  const std::string loaded = ImageBytes(data);
  std::vector<uint32_t> lowWords{24, 32, 40};
  for (uint32_t field : doc.written.pointerFields) lowWords.push_back(64 + field - doc.stringEnd);
  for (uint32_t at : lowWords) std::memcpy(&expected[at], &loaded[at], 4);
  expected[7] = static_cast<char>(static_cast<uint8_t>(expected[7]) | 0x80);
  EXPECT_EQ(loaded, expected);
}

// Where a stored value leads, with the string area in the image or apart.
class WhereValuesLead : public testing::TestWithParam<bool> {};

TEST_P(WhereValuesLead, ToTheByteTheWriterMeant) {
  SDocument doc = StringsDocument();
  const uint32_t p = doc.at(doc.pointers);
  Put32(doc.bytes, p, 12);                        // a header byte
  Put32(doc.bytes, p + 8, doc.written.tableEnd);  // the table end: not a text
  ScopedKeepStringsApart apart(GetParam());
  StringSource source(doc.bytes);
  res::fileData data;
  ASSERT_FALSE(data.read(source, nullptr));
  const uint32_t dataStart = GetParam() ? doc.stringEnd : doc.written.tableEnd;
  const u8* fields = data.image() + 64 + (p - dataStart);

  EXPECT_EQ(Target(fields), data.image() + 12);
  EXPECT_EQ(Target(fields + 8), data.image() + 64);
  ASSERT_EQ(Target(fields + 16), data.image() + 64 + (doc.at(doc.marker) - dataStart));
  EXPECT_EQ(std::memcmp(Target(fields + 16), "MARK", 4), 0);
  // The header's string-area field holds the table end too.
  EXPECT_EQ(Target(data.image() + 32), data.image() + 64);
  EXPECT_EQ(Target(data.image() + 40), data.image() + 64 + (doc.written.root - dataStart));
}

INSTANTIATE_TEST_SUITE_P(Strings, WhereValuesLead, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "KeptApart" : "InTheImage";
                         });

TEST(ResourceImageStrings, Bit31ValuesLeadIntoTheSharedImageReadFirst) {
  ScopedKeepStringsApart apart(true);
  const SDocument shared = StringsDocument(format::kSharedBase);
  StringSource sharedSource(shared.bytes);
  res::fileData sharedData;
  ASSERT_FALSE(sharedData.read(sharedSource, nullptr));
  ASSERT_TRUE(sharedData.isShared());
  const std::string sharedBefore = ImageBytes(sharedData);

  // The main image: one field into the shared marker, and one entry that
  // lists a field of the shared image (its field is the shared image's own).
  bdae::DocumentWriter main;
  main.image().setStringsFirst(true);
  main.image().setLinkedName("shared.bdae");
  const bdae::Place field = main.image().block(16);
  main.image().pointerToShared(field, shared.at(shared.marker));
  main.image().pointer(field.at(8), field);
  bdae::Written written;
  std::string file = main.finish(&written);
  Put32(file, written.entry(written.relocationCount - 1), format::kSharedBase + shared.at(shared.pointers));

  StringSource source(file);
  FixedLinker linker(&sharedData);
  res::fileData data;
  ASSERT_FALSE(data.read(source, &linker)) << res::describe(data.lastStatus());
  EXPECT_EQ(linker.names, std::vector<std::string>{"shared.bdae"});
  const uint32_t mainStringEnd = Get32(file, 40);
  const u8* inMain = data.image() + 64 + (written.offsetOf(field) - mainStringEnd);
  const u8* target = Target(inMain);
  EXPECT_EQ(target, sharedData.image() + 64 + (shared.at(shared.marker) - shared.stringEnd));
  EXPECT_EQ(std::memcmp(target, "MARK", 4), 0);
  EXPECT_EQ(ImageBytes(sharedData), sharedBefore);
  EXPECT_EQ(res::read32(inMain + 8), written.offsetOf(field));  // its entry went elsewhere
}

TEST(ResourceImageStrings, Bit31ValuesIntoTheSharedStringAreaAreRefused) {
  ScopedKeepStringsApart apart(true);
  const SDocument shared = StringsDocument(format::kSharedBase);
  StringSource sharedSource(shared.bytes);
  res::fileData sharedData;
  ASSERT_FALSE(sharedData.read(sharedSource, nullptr));

  bdae::DocumentWriter main;
  main.image().setLinkedName("shared.bdae");
  main.image().pointerToShared(main.image().block(8), shared.written.texts[2]);
  StringSource source(main.finish());
  FixedLinker linker(&sharedData);
  res::fileData data;
  EXPECT_TRUE(data.read(source, &linker));
  EXPECT_EQ(data.lastStatus(), res::status::badTarget);
}

class KeptApartFiles : public orvane::test::ColladaTest {};

TEST_F(KeptApartFiles, AreReadThroughTheManagerAndTheirTextsThroughTheFilesView) {
  ScopedKeepStringsApart apart(true);
  const SDocument doc = StringsDocument();
  const std::string path = Write("strings.bdae", doc.bytes);
  collada::CResFilePtr file = mManager->load(path.c_str(), 0);
  ASSERT_TRUE(file);
  const u8* first = file->getData().image() + 64 + (doc.at(doc.geometries) - doc.stringEnd);
  const res::view view = file->getView();
  EXPECT_STREQ(view.text(file->getData().image() + 64 + (doc.written.root - doc.stringEnd)), "0,0,0,911");
  EXPECT_STREQ(view.text(first), "geometry-a");
  EXPECT_STREQ(view.text(first + 4), "Shared Name");
}

TEST_F(KeptApartFiles, ThatDoNotFitAreReportedByTheManager) {
  ScopedKeepStringsApart apart(true);
  SDocument doc = StringsDocument();
  Put32(doc.bytes, doc.written.texts[2] - 4, 0x7FFFFFF0u);
  const std::string path = Write("spoilt.bdae", doc.bytes);
  EXPECT_FALSE(mManager->load(path.c_str(), 0));
  EXPECT_EQ(mLog.count("Cannot load \"" + path + "\": a text runs past its string area", ELL_ERROR), 1);
}

// One hostile change to a document read with its strings apart.
struct HostileCase {
  const char* name;
  void (*spoil)(SDocument& doc);
  res::status expected;
};

class HostileStringAreas : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileStringAreas, AreRefusedAndLeaveNothing) {
  SDocument doc = StringsDocument();
  GetParam().spoil(doc);
  ScopedKeepStringsApart apart(true);
  StringSource source(doc.bytes);
  res::fileData data;
  EXPECT_TRUE(data.read(source, nullptr));
  EXPECT_FALSE(data.valid());
  EXPECT_EQ(data.lastStatus(), GetParam().expected);
  EXPECT_EQ(data.image(), nullptr);
  EXPECT_EQ(data.textSpan().begin, nullptr);
  EXPECT_TRUE(data.keptStrings().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Strings, HostileStringAreas,
    testing::Values(
        HostileCase{"WrongMagic", [](SDocument& d) { d.bytes[3] = 'Z'; }, res::status::notResource},
        HostileCase{"TextLongerThanTheArea",
                    [](SDocument& d) { Put32(d.bytes, d.written.texts[4] - 4, d.stringEnd); },
                    res::status::badString},
        HostileCase{"TextRunningOneBytePastTheArea",
                    [](SDocument& d) {
                      const uint32_t first = d.written.texts.back();
                      Put32(d.bytes, first - 4, d.stringEnd - first + 1);
                    },
                    res::status::badString},
        HostileCase{"ValueBeforeTheFirstLengthWord",
                    [](SDocument& d) { Put32(d.bytes, d.at(d.pointers), d.written.tableEnd + 2); },
                    res::status::badString},
        HostileCase{"EntryInTheStringArea",
                    [](SDocument& d) {
                      Put32(d.bytes, d.written.entry(d.written.relocationCount - 1), d.written.texts[1]);
                    },
                    res::status::badEntry},
        HostileCase{"AreaEndingBeforeItBegins", [](SDocument& d) { Put32(d.bytes, 32, d.stringEnd + 8); },
                    res::status::badHeader},
        HostileCase{"AreaPastTheFile", [](SDocument& d) { Put32(d.bytes, 32, d.stringEnd - d.written.fileSize); },
                    res::status::badHeader},
        HostileCase{"AreaWithoutATable", [](SDocument& d) { Put32(d.bytes, 16, 0); }, res::status::badHeader}),
    [](const testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

}  // namespace
