// Binary effects files: the bytes an export writes, the emitter record in
// each of its layouts with the values older layouts lack, the axis and unit
// conversions of the record, and imports that refuse damaged files whole.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IO/MemoryStream.h"
#include "LogManager/LogManager.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/CPSEffect.h"
#include "ParticlesSystem/EffectsManager.h"
#include "effectsFilesFixture.h"
#include "effectsFixtureProject.h"
#include "emitterTestSupport.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "testSupport.h"
#include "buildPaths.h"

namespace effects_binary_test {

using cindel::CEmitterInstance;
using cindel::CPSAnim_Color;
using cindel::CPSAnim_Size;
using cindel::CEmitterInstancePtr;
using orvane::core::vector3df;
using Bytes = std::vector<unsigned char>;
using effects_fixture_project::RichEffect;

// Low byte first whatever the host's own byte order, so expected bytes match on each machine:
// 0x00020015 becomes 15 00 02 00.
void PutInt(Bytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Copies the bit pattern instead of converting the value, so the bytes are exact: 1.0f becomes 00
// 00 80 3F.
void PutFloat(Bytes& out, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  PutInt(out, bits);
}

// Adds the characters alone, with neither a length nor a closing zero. A caller that wants the
// length prefix of the file format puts it first with PutInt.
void PutText(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// There is no range check: the caller must know that at + 3 lies inside the bytes. The value is
// put together unsigned, because a byte of 0x80 or more shifted by 24 does not fit a signed int;
// FF FF FF FF comes back as -1.
int32_t IntAt(const Bytes& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
  return static_cast<int32_t>(value);
}

// How often the sequence occurs in the bytes.
int Occurrences(const Bytes& bytes, const Bytes& sequence) {
  int found = 0;
  // Steps by single bytes, because one-byte flags in a record leave later ints and floats at odd
  // places; overlapping hits count separately. Adding to i instead of subtracting the lengths
  // avoids unsigned wrap-around when the sequence is longer than the bytes.
  for (size_t i = 0; i + sequence.size() <= bytes.size(); ++i)
    if (std::equal(sequence.begin(), sequence.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i))) ++found;
  return found;
}

// Neighbouring values searched as one run check their order as well as their bits.
Bytes FloatsOf(std::initializer_list<float> values) {
  Bytes out;
  for (float v : values) PutFloat(out, v);
  return out;
}

Bytes IntsOf(std::initializer_list<int32_t> values) {
  Bytes out;
  for (int32_t v : values) PutInt(out, static_cast<uint32_t>(v));
  return out;
}

// Copies the contents out, so the result outlives the stream; RecordOf and VersionRecord return it
// from a local one.
Bytes StreamBytes(const CMemoryStream& stream) {
  return Bytes(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
}

// One emitter's record in a stream of its own, its string table appended.
Bytes RecordOf(const CEmitterInstancePtr& emitter) {
  // A nine-byte table header comes first, so the record starts at byte 9 and the int at byte 4
  // says where the string table begins. EndStringTable must follow serialize, since the table lies
  // behind the record whose strings it holds.
  CMemoryStream stream(1024);
  stream.BeginStringTable(false);
  emitter->serialize(stream);
  stream.EndStringTable();
  return StreamBytes(stream);
}

// A stream over the bytes with its table loaded, positioned on the payload.
std::unique_ptr<CMemoryStream> TableStream(const Bytes& bytes) {
  auto stream = std::make_unique<CMemoryStream>(static_cast<int>(bytes.size()));
  stream->Write(bytes.data(), static_cast<int>(bytes.size()));
  // Writing leaves the position behind the last byte; reading the table has to start at the
  // header.
  stream->Seek(0);
  // An ASSERT would not compile here, as it returns without a value. With EXPECT the test is
  // marked as failed and the caller still gets a stream to dereference.
  EXPECT_TRUE(stream->ReadStringTable());
  return stream;
}

// gtest builds a new fixture, and with it a new manager and parent node, for each test. Tests that
// set no options count on the manager's starting ones: Z up, no conversion to centimetres and the
// current layout 0x00020015.
class EffectsBinaryTest : public effects_files_test::CEffectsFilesFixture {
 protected:
  EffectsBinaryTest() : CEffectsFilesFixture("lanthorn-effects-binary") {
    m_manager.SetSceneManager(new orvane::scene::CSceneManager(nullptr, nullptr, m_fileSystem.get()));
  }
  std::string Write(const Bytes& bytes, const char* name = "effects.bin") { return WriteFile(bytes, name); }
  // Borrows the pointers, so the effects must outlive the view. ExportImage and Export take such a
  // view, while Import fills a vector that owns its effects.
  static std::vector<const CPSEffect*> View(const std::vector<std::unique_ptr<CPSEffect>>& effects) {
    std::vector<const CPSEffect*> view;
    for (const auto& effect : effects) view.push_back(effect.get());
    return view;
  }

  // Members are destroyed in reverse order, so this handle is released after m_manager, whose
  // scene manager was given the raw pointer.
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> m_fileSystem{new orvane::io::CTbxFileSystem()};
  CEffectsManagerCQE m_manager;
  // Imported emitters are hung under this node, so its child list shows whether a refused file
  // left any behind.
  orvane::scene::CEmptySceneNodePtr m_parent{new orvane::scene::CEmptySceneNode()};
};

// ---- the file ----

TEST_F(EffectsBinaryTest, EmptyProjectIs29Bytes) {
  // Three header words: version 0x00020015, flags 0x100 and zero effects. Then comes the body size
  // 0x0D: 4 bytes of tag, 4 of table offset, 1 flag byte and 4 of string count make 13, and 12 + 4
  // + 13 = 29.
  Bytes expected;
  for (int b : {0x15, 0x00, 0x02, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x00})
    expected.push_back(static_cast<unsigned char>(b));
  PutText(expected, "TCID");
  // The table offset is 9 because the payload is empty and the table follows its own header
  // directly. The last four bytes are the table's count of zero strings.
  for (int b : {0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}) expected.push_back(static_cast<unsigned char>(b));
  EXPECT_EQ(CEffectsManager::ExportImage({}, ""), expected);
}

struct SFlagsCase {
  bool zUp;
  bool exportCm;
  // Z up contributes 0x100 and centimetres 0x001, so both together give 0x101 and neither gives 0.
  uint32_t flags;
};

class EffectsBinaryFlags : public EffectsBinaryTest, public testing::WithParamInterface<SFlagsCase> {};

TEST_P(EffectsBinaryFlags, WordFollowsTheExportSettings) {
  // ExportImage is called through the class and gets no settings, so those put on the manager have
  // to reach it by themselves. They must be set before the export.
  m_manager.ZUp = GetParam().zUp;
  m_manager.ExportCm = GetParam().exportCm;
  const Bytes image = CEffectsManager::ExportImage({}, "");
  EXPECT_EQ(static_cast<uint32_t>(IntAt(image, 4)), GetParam().flags);
}

INSTANTIATE_TEST_SUITE_P(Settings, EffectsBinaryFlags,
                         testing::Values(SFlagsCase{true, false, 0x100}, SFlagsCase{true, true, 0x101},
                                         SFlagsCase{false, false, 0}));

TEST_F(EffectsBinaryTest, DirectoryEntryAndBodyNameIndexAndBodySize) {
  CPSEffect effect(wxString("abc"));
  const Bytes image = CEffectsManager::ExportImage({&effect}, "");
  // The entry is the name's length, its characters and a 9, which is also the place in the body
  // where the effect's name index is read below. That makes 4 + 3 + 4 = 11 bytes.
  Bytes entry;
  PutInt(entry, 3);
  PutText(entry, "abc");
  PutInt(entry, 9);
  // Stops the test here if the image is too short, because the comparison below would read past
  // its end.
  ASSERT_GT(image.size(), 12 + entry.size());
  EXPECT_TRUE(std::equal(entry.begin(), entry.end(), image.begin() + 12));
  // The body starts after the 12-byte header, the 11-byte entry and the 4-byte size: 12 + 11 + 4 =
  // 27.
  const size_t body = 12 + entry.size() + 4;
  const int32_t bodySize = IntAt(image, body - 4);
  EXPECT_EQ(static_cast<size_t>(bodySize), image.size() - body);
  // The offset counts from the start of the body, not of the file. It is 17 here: 9 bytes of table
  // header plus 8 of payload.
  const int32_t table = IntAt(image, body + 4);
  // The body: the index of "abc" (the table's first string) and no emitters.
  EXPECT_EQ(IntAt(image, body + 9), 0);
  EXPECT_EQ(IntAt(image, body + 13), 0);
  EXPECT_EQ(table, 17);
  EXPECT_EQ(IntAt(image, body + static_cast<size_t>(table)), 1);
  // After the payload come the string count (4) and the one string as length and characters (4 +
  // 3), so the body has 17 + 4 + 7 = 28 bytes.
  EXPECT_EQ(bodySize, table + 4 + (4 + 3));
}

TEST_F(EffectsBinaryTest, PathSharedByTwoEffectsIsStoredOnce) {
  std::vector<std::unique_ptr<CPSEffect>> effects;
  for (const char* name : {"Fire", "Smoke"}) {
    effects.push_back(std::make_unique<CPSEffect>(wxString(name)));
    CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
    // The mesh path is expected in the record of a type 6 emitter; EmptyPathsStoreNoStrings uses
    // the same type for its empty mesh path.
    emitter->ParticlesType = 6;
    emitter->setMeshFile("meshes/spark.bdae");
    effects.back()->AddEmitter(emitter);
  }
  const Bytes image = CEffectsManager::ExportImage(View(effects), "");
  Bytes stored;
  // The length prefix makes the pattern a whole table entry. A second copy of the path, one per
  // effect, would raise the count to 2.
  PutInt(stored, 17);
  PutText(stored, "meshes/spark.bdae");
  EXPECT_EQ(Occurrences(image, stored), 1);
}


TEST_F(EffectsBinaryTest, ExportThenImportGivesTheSameEffectsInOrderHidden) {
  std::vector<std::unique_ptr<CPSEffect>> effects;
  // The third effect, without emitters, checks that an empty one keeps its place in the order and
  // does not upset the reading of its neighbours.
  effects.push_back(RichEffect("Fire", 0));
  effects.push_back(RichEffect("Smoke", 2));
  effects.push_back(std::make_unique<CPSEffect>(wxString("Empty")));
  const std::string path = (m_folder.path() / "out.bin").string();
  ASSERT_TRUE(CEffectsManager::Export(path, View(effects), ""));

  std::vector<std::unique_ptr<CPSEffect>> read;
  ASSERT_EQ(m_manager.Import(path, m_parent, read), 0);
  // An ASSERT, because the loop indexes both vectors with the same i and the checks after it use
  // the first two effects.
  ASSERT_EQ(read.size(), 3u);
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i]->GetName(), effects[i]->GetName());
    ASSERT_EQ(read[i]->GetEmitters().size(), effects[i]->GetEmitters().size());
    for (const CEmitterInstancePtr& emitter : read[i]->GetEmitters()) {
      // Import hides what it reads. CPSEffect::Deserialize alone leaves the emitters visible, as
      // DeserializeReplacesTheEmittersUnderTheSameParent expects.
      EXPECT_FALSE(emitter->isVisible());
      EXPECT_EQ(emitter->getParent(), m_parent.get());
    }
  }
  const CEmitterInstancePtr& first = read[0]->GetEmitters()[0];
  EXPECT_EQ(std::string(first->getName()), "Fire0");
  EXPECT_EQ(first->getSoundCount(), 2);
  EXPECT_EQ(first->getSoundName(1), "crackle");
  EXPECT_EQ(first->getForceFields().size(), 4u);
  EXPECT_EQ(first->getMinStartColor(), orvane::video::SColor(10, 20, 30, 40));
  EXPECT_TRUE(first->getAnchorBottomMiddle());
  EXPECT_EQ(read[1]->GetEmitters()[0]->getShape()->getType(), 2);
  // Every stored value came back: writing the read effects again gives the
  // same file (the fields' life windows are whole percents, so the fixture
  // uses windows that are).
  EXPECT_EQ(CEffectsManager::ExportImage(View(read), ""), CEffectsManager::ExportImage(View(effects), ""));
}

// Two effects using every shape, field kind, track and sound, exported with
// the default axes, byte for byte as checked in.
TEST_F(EffectsBinaryTest, FixtureProjectExportsToTheCheckedInFile) {
  std::vector<std::unique_ptr<CPSEffect>> effects;
  effects.push_back(RichEffect("Fire", 0));
  effects.push_back(RichEffect("Smoke", 2));
  // A round trip cannot notice a writer and a reader that change in the same way; stored bytes
  // can. A deliberate change of the layout therefore needs a new fixture.bin.
  const std::filesystem::path golden =
      std::filesystem::path(LANTHORN_CMAKE_MODULES).parent_path() / "editor/tests/data/effects/fixture.bin";
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in.good()) << golden;
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  const Bytes stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(CEffectsManager::ExportImage(View(effects), ""), stored);

  std::vector<std::unique_ptr<CPSEffect>> read;
  // Reads the stored file itself, not a fresh export, so the reader is held to the same bytes as
  // the writer.
  ASSERT_EQ(m_manager.Import(golden.string(), m_parent, read), 0);
  EXPECT_EQ(CEffectsManager::ExportImage(View(read), ""), stored);
}

TEST_F(EffectsBinaryTest, ExportToAnUnwritablePlaceIsLoggedAndKeepsNothing) {
  // The folder "missing" does not exist, so the file cannot be created. Export has to report that
  // and must not create the folder to get round it.
  const std::string path = (m_folder.path() / "missing" / "out.bin").string();
  EXPECT_FALSE(CEffectsManager::Export(path, {}, ""));
  EXPECT_TRUE(LoggedError("Serialize: Cannot create file \"" + wxString::FromUTF8(path) + "\""));
  EXPECT_FALSE(std::filesystem::exists(path));
}

struct SVersionRefusedCase {
  uint32_t version;
};

class EffectsBinaryVersionRefused : public EffectsBinaryTest, public testing::WithParamInterface<uint32_t> {};

TEST_P(EffectsBinaryVersionRefused, LogsMismatchAndAnswersMinusOne) {
  Bytes image = CEffectsManager::ExportImage({}, "");
  // Overwrites the version, the first word of the file, low byte first. The rest stays a valid
  // empty export, so the version alone causes the refusal.
  for (int i = 0; i < 4; ++i) image[static_cast<size_t>(i)] = static_cast<unsigned char>(GetParam() >> (8 * i));
  std::vector<std::unique_ptr<CPSEffect>> read;
  EXPECT_EQ(m_manager.Import(Write(image), m_parent, read), -1);
  EXPECT_TRUE(LoggedError("Effects Manager Deserialize: Version mismatch."));
  EXPECT_TRUE(read.empty());
}

// The two neighbours of the readable range: EffectsBinaryLayout reads 0x00020006 to 0x00020015.
INSTANTIATE_TEST_SUITE_P(Versions, EffectsBinaryVersionRefused, testing::Values(0x00020005u, 0x00020016u));

// Names outside seven-bit ASCII travel as their UTF-8 bytes.
TEST_F(EffectsBinaryTest, NamesTravelAsUtf8) {
  std::vector<std::unique_ptr<CPSEffect>> effects;
  // Eight characters in eleven bytes: the two outside ASCII take two and three bytes. A length
  // counted in characters would cut the name short.
  effects.push_back(std::make_unique<CPSEffect>(wxString::FromUTF8("Flamme\xC3\xA9\xE2\x82\xAC")));
  const std::string path = Write(CEffectsManager::ExportImage(View(effects), ""));
  std::vector<std::unique_ptr<CPSEffect>> read;
  ASSERT_EQ(m_manager.Import(path, m_parent, read), 0);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]->GetName(), "Flamme\xC3\xA9\xE2\x82\xAC");
  // After the import the manager answers with the same bytes, not just the effects handed to the
  // caller.
  EXPECT_EQ(m_manager.GetEffectNames()[0], "Flamme\xC3\xA9\xE2\x82\xAC");
}

// ---- effect bodies ----

TEST_F(EffectsBinaryTest, EffectWithoutEmittersIsItsNameAndCountZero) {
  CPSEffect effect(wxString("Empty"));
  CMemoryStream out(64);
  out.BeginStringTable(false);
  effect.Serialize(out);
  // Measured before EndStringTable, which appends the table: 9 bytes of table header, then the
  // name index and the emitter count with 4 each.
  EXPECT_EQ(out.GetPosition(), 9 + 8);
  out.EndStringTable();
  const Bytes bytes = StreamBytes(out);
  EXPECT_EQ(IntAt(bytes, 9), 0);
  EXPECT_EQ(IntAt(bytes, 13), 0);
  EXPECT_EQ(TableStream(bytes)->GetNarrowString(0), "Empty");
}

TEST_F(EffectsBinaryTest, DeserializeReplacesTheEmittersUnderTheSameParent) {
  std::unique_ptr<CPSEffect> source = RichEffect("Fire", 0);
  CMemoryStream out(1024);
  out.BeginStringTable(false);
  source->Serialize(out);
  out.EndStringTable();

  CPSEffect effect(wxString("Old"));
  effect.SetParent(m_parent);
  // This handle keeps the old emitter alive after the effect drops it, so its parent can still be
  // checked.
  CEmitterInstancePtr old = emitter_test_support::MakeEditorEmitter();
  effect.AddEmitter(old);
  ASSERT_EQ(old->getParent(), m_parent.get());
  // The temporary stream lives until the end of the full expression, long enough for the read; the
  // effect must not keep a reference to it.
  ASSERT_TRUE(effect.Deserialize(*TableStream(StreamBytes(out))));
  EXPECT_EQ(old->getParent(), nullptr);
  EXPECT_EQ(effect.GetParent(), m_parent);
  EXPECT_EQ(effect.GetName(), "Fire");
  ASSERT_EQ(effect.GetEmitters().size(), 5u);
  for (const CEmitterInstancePtr& emitter : effect.GetEmitters()) {
    EXPECT_EQ(emitter->getParent(), m_parent.get());
    EXPECT_TRUE(emitter->isVisible());
  }
  // Five children, not six: the old emitter has left the node's list as well as the effect's.
  EXPECT_EQ(m_parent->getChildren().size(), 5u);
}

// ---- damaged bodies: refused whole, the held version back ----

struct SDamageCase {
  // Used as the test's name suffix, so labels must be unique and hold letters, digits or
  // underscores.
  const char* label;
  // Changes the image of one effect with one plain emitter.
  void (*spoil)(Bytes& image, size_t recordStart);
};

class EffectsBinaryDamaged : public EffectsBinaryTest, public testing::WithParamInterface<SDamageCase> {};

TEST_P(EffectsBinaryDamaged, RefusesTheFileWhole) {
  std::vector<std::unique_ptr<CPSEffect>> effects;
  effects.push_back(std::make_unique<CPSEffect>(wxString("abc")));
  effects[0]->AddEmitter(emitter_test_support::MakeEditorEmitter());
  Bytes image = CEffectsManager::ExportImage(View(effects), "");
  // Header 12, entry 11, size 4, table header 9, name and count 8.
  GetParam().spoil(image, 12 + 11 + 4 + 9 + 8);
  // Differs from the 0x00020015 in the file, so a refused import that leaves the file's version in
  // the manager shows up below.
  m_manager.SetVersion(0x00020010);
  std::vector<std::unique_ptr<CPSEffect>> read;
  // The result vector does not start empty, so the check below also proves that a refusal clears
  // what the caller passed in.
  read.push_back(std::make_unique<CPSEffect>(wxString("old")));
  EXPECT_EQ(m_manager.Import(Write(image), m_parent, read), -1);
  EXPECT_TRUE(read.empty());
  EXPECT_EQ(m_manager.GetVersion(), 0x00020010);
  // Emitters read before the damage was met must not stay attached to the parent.
  EXPECT_TRUE(m_parent->getChildren().empty());
}

// The plain emitter's record from its start: name, database, type,
// technique, parameter count, coded RTT, shape kind (at 24).
constexpr size_t kShapeKindAt = 24;

INSTANTIATE_TEST_SUITE_P(
    Records, EffectsBinaryDamaged,
    testing::Values(
        SDamageCase{"EmitterCountPastTheData",
                    [](Bytes& image, size_t at) { image[at - 4] = 0x7F; }},
        SDamageCase{"ParameterCountPastTheData",
                    [](Bytes& image, size_t at) { image[at + 16 + 3] = 0x10; }},
        SDamageCase{"ShapeKindFive", [](Bytes& image, size_t at) { image[at + kShapeKindAt] = 5; }},
        SDamageCase{"ShapeKindNegative",
                    [](Bytes& image, size_t at) {
                      // All four bytes at 0xFF read back as -1. A check of the upper bound alone
                      // would let it through.
                      for (size_t i = 0; i < 4; ++i) image[at + kShapeKindAt + i] = 0xFF;
                    }},
        SDamageCase{"RecordCutShort",
                    [](Bytes& image, size_t at) {
                      // Moves the table to the middle of the record.
                      const int32_t cut = static_cast<int32_t>(at + 40 - (12 + 11 + 4));
                      const size_t bodyAt = 12 + 11 + 4;
                      // The table must be copied before resize drops it and before its offset is
                      // overwritten.
                      Bytes table(image.begin() + static_cast<std::ptrdiff_t>(bodyAt + IntAt(image, bodyAt + 4)),
                                  image.end());
                      image.resize(bodyAt + static_cast<size_t>(cut));
                      image.insert(image.end(), table.begin(), table.end());
                      // Table offset and body size are both brought in line with the shorter body,
                      // so the string table still loads and the only thing wrong is a record that
                      // ends too early.
                      for (int i = 0; i < 4; ++i) image[bodyAt + 4 + i] = static_cast<unsigned char>(cut >> (8 * i));
                      const int32_t size = static_cast<int32_t>(image.size() - bodyAt);
                      for (int i = 0; i < 4; ++i) image[bodyAt - 4 + i] = static_cast<unsigned char>(size >> (8 * i));
                    }}),
    [](const auto& info) { return std::string(info.param.label); });

// A value that is not finite anywhere in a record refuses the file: in the
// fixed fields, in the texture-coordinate sets and atlas rectangles and in
// track keys, among the first four floats of a run and after them.
struct SNotFiniteCase {
  const char* label;
  void (*spoil)(CEmitterInstance& emitter);
};

class EffectsBinaryNotFinite : public EffectsBinaryTest, public testing::WithParamInterface<SNotFiniteCase> {};

TEST_P(EffectsBinaryNotFinite, RefusesTheFileWhole) {
  std::vector<std::unique_ptr<CPSEffect>> effects;
  effects.push_back(std::make_unique<CPSEffect>(wxString("abc")));
  CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  // The bad value goes in through the ordinary setters and the ordinary export, so the remaining
  // bytes are valid and the refusal comes from the value.
  GetParam().spoil(*emitter);
  effects[0]->AddEmitter(emitter);
  const std::string path = Write(CEffectsManager::ExportImage(View(effects), ""));
  std::vector<std::unique_ptr<CPSEffect>> read;
  EXPECT_EQ(m_manager.Import(path, m_parent, read), -1);
  EXPECT_TRUE(read.empty());
  EXPECT_TRUE(m_parent->getChildren().empty());
}

// Scaling to centimetres or turning a sign leaves both constants not finite, so the axis and unit
// conversions cannot hide them.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Records, EffectsBinaryNotFinite,
    testing::Values(
        SNotFiniteCase{"DirectionNaN",
                       [](CEmitterInstance& e) { e.setDirection(vector3df(0.0f, kNaN, 0.0f)); }},
        SNotFiniteCase{"HeightInfinite", [](CEmitterInstance& e) { e.setParticleHeight(-kInfinity); }},
        SNotFiniteCase{"InitialRotationNaN", [](CEmitterInstance& e) { e.setInitialRotationZ(kNaN); }},
        SNotFiniteCase{"LastOfThreeSetsLeftYInfinite",
                       [](CEmitterInstance& e) {
                         // Three sets make index 2 valid and the last, which a check of the first
                         // set alone would miss.
                         e.setTextureCoordinatesSets(3);
                         e.setUVSet(2, 0.0f, kInfinity, 1.0f, 1.0f, 1.0f, 0.0f);
                       }},
        SNotFiniteCase{"SetThirdValueYNaN",
                       [](CEmitterInstance& e) { e.setUVSet(0, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, kNaN); }},
        SNotFiniteCase{"AtlasRectangleNaN",
                       [](CEmitterInstance& e) {
                         e.setAnimationRegion(0, orvane::core::rectf(0.0f, 0.0f, kNaN, 1.0f));
                       }},
        SNotFiniteCase{"ColourKeyRedNaN",
                       [](CEmitterInstance& e) {
                         // The track needs its key count before key 2, the last of three, can be
                         // filled.
                         CPSAnim_Color* colours = e.createColorAnim();
                         colours->setNumKeyFrames(3);
                         colours->setKeyFrame(2, 0.5f, kNaN, 0.0f, 0.0f, 1.0f);
                       }},
        SNotFiniteCase{"ColourKeyAlphaNaN",
                       [](CEmitterInstance& e) {
                         CPSAnim_Color* colours = e.createColorAnim();
                         colours->setNumKeyFrames(3);
                         // Alpha is the last value of the last key, so a check that stops one
                         // float early would miss it.
                         colours->setKeyFrame(2, 0.5f, 0.0f, 0.0f, 0.0f, kNaN);
                       }},
        SNotFiniteCase{"SizeKeyTimeInfinite",
                       [](CEmitterInstance& e) {
                         CPSAnim_Size* sizes = e.createSizeAnim();
                         sizes->setNumKeyFrames(3);
                         // Here the key's time is bad and its sizes are fine; the time has to be
                         // checked too.
                         sizes->setKeyFrame(2, kInfinity, 1.0f, 1.0f);
                       }}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- record details ----

TEST_F(EffectsBinaryTest, DirectionAndAnglesFollowTheAxes) {
  // serialize and deserialize take no settings, so the record follows those on the manager, which
  // must be set before each call.
  m_manager.ZUp = false;
  m_manager.ExportCm = true;
  CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  emitter->setDirection(vector3df(1, 2, 3));
  emitter->setMaxAngleDegXY(11);
  emitter->setMaxAngleDegYZ(22);
  emitter->setMaxAngleDegXZ(33);
  emitter->setParticleWidth(2.0f);
  const Bytes record = RecordOf(emitter);
  // With Y up the file holds (X, Z, -Y) in centimetres: (1, 2, 3) becomes (100, 300, -200).
  EXPECT_EQ(Occurrences(record, FloatsOf({100.0f, 300.0f, -200.0f})), 1);
  // Exchanging Y and Z turns the XY plane into XZ and leaves YZ in place, so the first and last
  // angles trade places.
  EXPECT_EQ(Occurrences(record, IntsOf({33, 22, 11})), 1);
  EXPECT_EQ(Occurrences(record, FloatsOf({200.0f})), 1);

  // A bare record has no file header to name its axes and unit, so the reading side is told here.
  // Reading must undo both conversions.
  m_manager.FileZUp = false;
  m_manager.FileInCm = true;
  CEmitterInstancePtr read = emitter_test_support::MakeEditorEmitter();
  ASSERT_TRUE(read->deserialize(*TableStream(record)));
  // Compared with a tolerance, because multiplying by 100 and scaling back can round.
  EXPECT_NEAR(read->getDirection().X, 1.0f, 1e-5f);
  EXPECT_NEAR(read->getDirection().Y, 2.0f, 1e-5f);
  EXPECT_NEAR(read->getDirection().Z, 3.0f, 1e-5f);
  EXPECT_NEAR(read->getParticleWidth(), 2.0f, 1e-5f);
  EXPECT_EQ(read->getMaxAngleDegXY(), 11);
  EXPECT_EQ(read->getMaxAngleDegYZ(), 22);
  EXPECT_EQ(read->getMaxAngleDegXZ(), 33);
}

TEST_F(EffectsBinaryTest, ZUpKeepsAnglesXYYZXZ) {
  CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  emitter->setMaxAngleDegXY(11);
  emitter->setMaxAngleDegYZ(22);
  emitter->setMaxAngleDegXZ(33);
  emitter->setDirection(vector3df(1, 2, 3));
  const Bytes record = RecordOf(emitter);
  EXPECT_EQ(Occurrences(record, IntsOf({11, 22, 33})), 1);
  EXPECT_EQ(Occurrences(record, FloatsOf({1.0f, 2.0f, 3.0f})), 1);
}

TEST_F(EffectsBinaryTest, AnimatedTilesStoreTheFirstCellInEverySet) {
  CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  emitter->setTextureCoordinatesSets(3);
  // None of these four values is an edge of the first cell, so a set written with its own
  // coordinates would lower the count below 3.
  for (int i = 0; i < 3; ++i) emitter->setUVSet(i, 0.1f, 0.9f, 0.7f, 0.3f, 0.0f, 0.0f);
  emitter->setTextureAnimationTiles(4, 2);
  emitter->setHasTextureAnimation(true);
  const Bytes record = RecordOf(emitter);
  // UVLeftX 0, UVLeftY 1/2, UVRightX 1/4, UVRightY 0.
  EXPECT_EQ(Occurrences(record, FloatsOf({0.0f, 0.5f, 0.25f, 0.0f})), 3);
}

TEST_F(EffectsBinaryTest, EmptyPathsStoreNoStrings) {
  CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  emitter->ParticlesType = 6;
  const Bytes record = RecordOf(emitter);
  // The table right after the record holds nothing: every empty string
  // (name, database, type, technique, attached node, mesh) is the index -1.
  const int32_t table = IntAt(record, 4);
  EXPECT_EQ(IntAt(record, static_cast<size_t>(table)), 0);
  // The table is its four-byte count and nothing else, so the record ends right after it.
  EXPECT_EQ(static_cast<size_t>(table) + 4, record.size());
  // Byte 9 is the first int after the table header, the index of the name.
  EXPECT_EQ(IntAt(record, 9), -1);
}

// ---- one record per layout version, written by hand ----

struct SRecordValues {
  // Any value but 0 makes the reader use the full texture, whatever the sets hold; see
  // CodedRTTParamsReadsTheFullTexture.
  int32_t codedRTT = 0;
  bool global = true;
  bool animated = true;
  // Written from 0x0002000C on; older layouts have exactly one set and no count. A negative value
  // is written as the count with no sets behind it.
  int32_t sets = 2;
};

// A record of one point emitter in the layout of the version.
Bytes VersionRecord(int32_t version, const SRecordValues& values) {
  // Each branch mirrors a layout change and the order of the writes is the format itself: moving a
  // line shifts all later fields. The reader takes the layout from the manager's version, so
  // callers must keep the two equal.
  CMemoryStream out(1024);
  out.BeginStringTable(false);
  out.WriteString(std::string("Spark"));
  out.WriteString(std::string());
  out.WriteString(std::string());
  // Layouts 0x0002000F to 0x00020012 hold the technique as a number, later ones as a name and
  // earlier ones not at all.
  if (version >= 0x0002000F && version <= 0x00020012) out.WriteInt(3);
  if (version >= 0x00020013) out.WriteString(std::string("NoSuchTechnique"));
  if (version >= 0x00020009) {
    // No parameters, then the coded RTT value. Layouts before 0x00020009 have one texture file
    // name in place of both.
    out.WriteInt(0);
    out.WriteInt(values.codedRTT);
  } else {
    out.WriteString(std::string("old.tga"));
  }
  // Shape kind 0, the point, whose own data must follow at once.
  out.WriteInt(0);
  cindel::CEmitter_Point(vector3df(0, 0, 0)).serialize(out);
  if (version >= 0x0002000D) out.WriteString(std::string());
  out.WriteBool(values.global);
  for (float v : {0.0f, 0.0f, 1.0f}) out.WriteFloat(v);
  // The second value is the lowest particle rate, read back as 4. The last three are the XY, YZ
  // and XZ angles, so XZ reads back as 3.
  for (int32_t v : {5, 4, 8, -1, -1, -1, -1, 0, 1, 2, 3}) out.WriteInt(v);
  out.WriteBool(false);
  out.WriteBool(false);
  out.WriteUChar(1);
  out.WriteInt(1);
  out.WriteFloat(1.0f);
  out.WriteFloat(1.0f);
  for (float v : {0.0f, 0.0f, 0.0f}) out.WriteFloat(v);
  out.WriteInt(0);
  out.WriteUInt(0xFFFFFFFFu);
  // The upper start colour, alpha in the high byte: read back as SColor(255, 0, 0, 0).
  out.WriteUInt(0xFF000000u);
  for (int32_t v : {1000, 2000, 0, 0}) out.WriteInt(v);
  if (version >= 0x0002000A) {
    out.WriteBool(values.animated);
    // Four columns and two rows, so one cell is 1/4 wide and 1/2 high.
    out.WriteUChar(4);
    out.WriteUChar(2);
    out.WriteInt(800);
  }
  const int32_t sets = version >= 0x0002000C ? values.sets : 1;
  if (version >= 0x0002000C) out.WriteInt(sets);
  for (int32_t i = 0; i < sets; ++i) {
    for (float v : {0.1f, 0.9f, 0.7f, 0.3f, 0.0f, 0.0f}) out.WriteFloat(v);
    // From this layout on each set is followed by its atlas rectangle, inside the loop, not after
    // all the sets.
    if (version >= 0x00020015)
      for (float v : {0.5f, 1.0f, 1.0f, 0.5f, 0.0f, 0.0f}) out.WriteFloat(v);
  }
  out.WriteBool(true);
  out.WriteInt(0);
  out.WriteString(std::string());
  if (version >= 0x00020010) {
    out.WriteInt(1);
    out.WriteString(std::string("whoosh"));
    for (int32_t v : {12, 100, 200}) out.WriteInt(v);
    out.WriteBool(true);
  }
  out.WriteBool(false);
  out.WriteBool(false);
  out.WriteBool(false);
  out.WriteInt(0);
  if (version >= 0x00020012) {
    cindel::CPSAnim_CSInfluences influences;
    // Differs from both values the reader fills in for older layouts, 0 for global emitters and 1
    // for others, so 0.25 can come from the record alone.
    influences.setLocalWeight(0, 0, 0.25f);
    influences.serialize(out);
  }
  out.EndStringTable();
  return StreamBytes(out);
}

// An effect body whose second emitter is refused before its shape: the read
// stops there, both emitters stay in the effect, the first with the shape its
// record names and the second with the box around the origin new emitters have.
TEST_F(EffectsBinaryTest, AnEmitterRefusedBeforeItsShapeKeepsTheNewEmittersBox) {
  CMemoryStream out(1024);
  out.BeginStringTable(false);
  out.WriteString(std::string("Fx"));
  // Promises two emitters. The first is written by the real serialize, the second by hand and just
  // up to its coded RTT value.
  out.WriteInt(2);
  CEmitterInstancePtr sphere = emitter_test_support::MakeEditorEmitter();
  sphere->setShape(cindel::CreateEmitterShape(cindel::EST_SPHERE));
  sphere->serialize(out);
  out.WriteString(std::string("Cut"));  // name
  out.WriteString(std::string());       // material file
  out.WriteString(std::string());       // material type
  out.WriteString(std::string());       // technique
  out.WriteInt(0x7FFFFFFF);             // parameters: far more than the data
  out.WriteInt(0);
  out.EndStringTable();

  CPSEffect effect(wxString("Old"));
  // The effect keeps what it read up to the failure, while Import hands back an empty vector for a
  // damaged file. A caller of Deserialize has to deal with the partial effect itself.
  EXPECT_FALSE(effect.Deserialize(*TableStream(StreamBytes(out))));
  ASSERT_EQ(effect.GetEmitters().size(), 2u);
  ASSERT_NE(effect.GetEmitters()[0]->getShape(), nullptr);
  EXPECT_EQ(effect.GetEmitters()[0]->getShape()->getType(), cindel::EST_SPHERE);
  cindel::IEmitterShape* shape = effect.GetEmitters()[1]->getShape();
  // A refused emitter still has a shape, so code that walks the effect's emitters can use it
  // without a null check.
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->getType(), cindel::EST_BOX);
  auto* box = dynamic_cast<cindel::CEmitter_Box*>(shape);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->getBox(), orvane::core::aabbox3df(vector3df(0, 0, 0)));
}

class EffectsBinaryLayout : public EffectsBinaryTest, public testing::WithParamInterface<int32_t> {};

TEST_P(EffectsBinaryLayout, ReadsWithTheAbsentFieldsDefaults) {
  const int32_t version = GetParam();
  // The record does not say which layout it has; the manager's version decides, so it must be set
  // before deserialize.
  m_manager.SetVersion(version);
  const Bytes record = VersionRecord(version, SRecordValues());
  std::unique_ptr<CMemoryStream> in = TableStream(record);
  CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  ASSERT_TRUE(emitter->deserialize(*in));
  // The whole record and nothing more was read.
  EXPECT_EQ(in->GetPosition(), IntAt(record, 4));
  EXPECT_EQ(std::string(emitter->getName()), "Spark");
  EXPECT_EQ(emitter->getShape()->getType(), 0);
  EXPECT_EQ(emitter->getMinParticlesPerSecond(), 4u);
  EXPECT_EQ(emitter->getMaxAngleDegXZ(), 3);
  EXPECT_EQ(emitter->getMaxStartColor(), orvane::video::SColor(255, 0, 0, 0));
  // The same for all layouts: the number 3, the unknown name and the absent field each end as
  // technique 0.
  EXPECT_EQ(emitter->getMaterialTechnique(), 0);

  const bool animated = version >= 0x0002000A;
  EXPECT_EQ(emitter->getHasTextureAnimation(), animated);
  EXPECT_EQ(emitter->getTextureCoordinatesSets(), version >= 0x0002000C ? 2 : 1);
  EXPECT_EQ(emitter->getSoundCount(), version >= 0x00020010 ? 1 : 0);
  // Influences: the record's from 0x00020012, else 0 for global particles.
  EXPECT_FLOAT_EQ(emitter->getCSInfluences()->getLocalWeight(0, 0), version >= 0x00020012 ? 0.25f : 0.0f);
  float uv[6];
  emitter->getUVSet(0, uv);
  if (!animated) {
    // Without animation the set keeps the coordinates stored in the record.
    EXPECT_FLOAT_EQ(uv[0], 0.1f);
    EXPECT_FLOAT_EQ(uv[1], 0.9f);
  } else if (version < 0x00020015) {
    // The first cell of the full texture: (0, 1/2)-(1/4, 0).
    EXPECT_FLOAT_EQ(uv[0], 0.0f);
    EXPECT_FLOAT_EQ(uv[1], 0.5f);
    EXPECT_FLOAT_EQ(uv[2], 0.25f);
    EXPECT_FLOAT_EQ(uv[3], 0.0f);
  } else {
    // The first cell of the atlas rectangle (0.5, 1)-(1, 0.5).
    EXPECT_FLOAT_EQ(uv[0], 0.5f);
    EXPECT_FLOAT_EQ(uv[3], 0.5f);
    // The rectangle is 0.5 wide and 0.5 high, so the cell's right edge is 0.5 + 0.125 = 0.625 and
    // its left Y is 0.5 + 0.25 = 0.75. The set's own 0.1 to 0.9 are not used.
    EXPECT_FLOAT_EQ(uv[2], 0.5f + 0.5f / 4.0f);
    EXPECT_FLOAT_EQ(uv[1], 0.5f + 0.5f / 2.0f);
  }
}

// Range leaves out its end, so the last layout tested is 0x00020015.
INSTANTIATE_TEST_SUITE_P(Versions, EffectsBinaryLayout, testing::Range(0x00020006, 0x00020016));

TEST_F(EffectsBinaryTest, CodedRTTParamsReadsTheFullTexture) {
  SRecordValues values;
  values.codedRTT = 7;
  // Turned off so that the tile grid cannot be what replaces the stored coordinates.
  values.animated = false;
  // No SetVersion is needed, as a new manager already reads this layout.
  const Bytes record = VersionRecord(0x00020015, values);
  CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  ASSERT_TRUE(emitter->deserialize(*TableStream(record)));
  EXPECT_EQ(emitter->getCodedRTTParams(), 7);
  for (int set = 0; set < 2; ++set) {
    float uv[6];
    emitter->getUVSet(set, uv);
    EXPECT_FLOAT_EQ(uv[0], 0.0f);
    EXPECT_FLOAT_EQ(uv[1], 1.0f);
    EXPECT_FLOAT_EQ(uv[2], 1.0f);
    EXPECT_FLOAT_EQ(uv[3], 0.0f);
  }
}

TEST_F(EffectsBinaryTest, Version0x00020011GivesGlobalEmittersInfluencesZero) {
  // The last layout without stored influences, so the reader has to derive them from the global
  // flag: 0 for global particles, 1 for others.
  m_manager.SetVersion(0x00020011);
  for (bool global : {true, false}) {
    SRecordValues values;
    values.global = global;
    CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
    ASSERT_TRUE(emitter->deserialize(*TableStream(VersionRecord(0x00020011, values))));
    for (int channel = 0; channel < 3; ++channel)
      EXPECT_FLOAT_EQ(emitter->getCSInfluences()->getLocalWeight(channel, 0), global ? 0.0f : 1.0f) << global;
  }
}

struct SSetCountCase {
  int32_t sets;
  bool accepted;
};

class EffectsBinarySetCount : public EffectsBinaryTest, public testing::WithParamInterface<SSetCountCase> {};

TEST_P(EffectsBinarySetCount, MoreThanSixteenRefuses) {
  SRecordValues values;
  // VersionRecord writes as many full sets as it counts, so 17 is refused for the limit and not
  // for missing data. With -1 it writes none, and the count itself must be refused.
  values.sets = GetParam().sets;
  CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  EXPECT_EQ(emitter->deserialize(*TableStream(VersionRecord(0x00020015, values))), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Counts, EffectsBinarySetCount,
                         testing::Values(SSetCountCase{16, true}, SSetCountCase{17, false}, SSetCountCase{-1, false}));

TEST_F(EffectsBinaryTest, ZeroTilesActAsOne) {
  // The last layout without atlas rectangles, so cells are measured on the full texture.
  m_manager.SetVersion(0x00020014);
  Bytes record = VersionRecord(0x00020014, SRecordValues());
  // The tile bytes follow the "animated" flag 1 and precede the length 800.
  Bytes pattern{1, 4, 2};
  PutInt(pattern, 800);
  // Searches for the whole seven-byte run, because a lone 4 or 2 could belong to another field. If
  // it were not found, the tiles would stay 4 by 2 and the checks below would fail.
  for (size_t i = 0; i + pattern.size() <= record.size(); ++i) {
    if (std::equal(pattern.begin(), pattern.end(), record.begin() + static_cast<std::ptrdiff_t>(i))) {
      record[i + 1] = 0;
      record[i + 2] = 0;
      break;
    }
  }
  CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  ASSERT_TRUE(emitter->deserialize(*TableStream(record)));
  float uv[6];
  emitter->getUVSet(0, uv);
  // One tile covers the full texture, so both edges are 1 instead of 1/2 and 1/4. Dividing by the
  // stored zero would give no usable cell.
  EXPECT_FLOAT_EQ(uv[1], 1.0f);
  EXPECT_FLOAT_EQ(uv[2], 1.0f);
}

}  // namespace effects_binary_test
