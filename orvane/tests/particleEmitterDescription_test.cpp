// An emitter description of a collada archive copied into a particle
// system's parameters, and the seeding of the system's generator.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "colladaTestSupport.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/particlesystem/CColladaParticleSystem.h"
#include "orvane/collada/particlesystem/CParticleSystemManager.h"
#include "orvane/collada/particlesystem/emitterDescription.h"
#include "tbx/core/msRandom.h"

namespace orvane::test::particleEmitterDescriptionTest {

using collada::ps::CColladaParticleSystem;
using collada::ps::CParticleSystemManager;
namespace format = bdae::format;

// The pattern byte at every offset of the description that is not a
// reference: distinct from its neighbours, rarely zero.
u8 patternAt(u32 offset) { return static_cast<u8>(offset * 13 + 7); }

// Creates a particle system through the manager and destroys it at the end of the scope.
// Parameters are reached by number as raw memory, so the caller has to know which type lies behind
// an id: at() gives the address for byte comparisons, value() a typed copy.
struct SOwnedSystem {
  CColladaParticleSystem* system = CParticleSystemManager::getInstance().createParticleSystem();
  ~SOwnedSystem() {
    // The manager lets go of the system before it is deleted, so it is not left with a pointer to
    // freed memory.
    CParticleSystemManager::getInstance().removeParticleSystem(system);
    delete system;
  }
  const u8* at(s32 id) const { return static_cast<const u8*>(system->getParameter(id)); }
  template <typename T>
  T value(s32 id) const {
    T v;
    // Copied rather than cast, since the address is known only as bytes; T has to be trivially
    // copyable.
    std::memcpy(&v, at(id), sizeof(T));
    return v;
  }
};

// What a test varies in the written description. The defaults give a cone (shape kind 5) of system
// type 0 with both referenced blocks present. Without shapeValues or typeData the reference at 68
// or 104 stays zero; brokenReferences overwrites both fields at the end, whatever the other two
// say.
struct SDescriptionFields {
  u8 systemType = 0;
  s32 shapeKind = 5;
  bool shapeValues = true;
  bool typeData = true;
  // Reference fields pointing outside the image.
  bool brokenReferences = false;
};

class ParticleEmitterDescription : public ColladaTest {
 protected:
  // Writes the archive in layers, later writes replacing earlier ones: first the pattern, then the
  // fields that need a certain value, then the referenced blocks. The order matters, as the
  // pattern would wipe out anything put into the entry from byte 16 on before it.
  std::string WriteDescription(const SDescriptionFields& fields) {
    bdae::DocumentWriter doc;
    const bdae::Place entry = doc.library(format::kRootParticleSystems, 1, format::kParticleSystemSize);
    bdae::ImageWriter& image = doc.image();
    // Bytes 0 to 15 are left to the id and the text at 8. Neighbours differ by 13, so a copy from
    // the wrong offset shows. Offset 157 is one that comes out zero: 157 × 13 + 7 = 2048, a
    // multiple of 256.
    for (u32 k = 16; k < format::kParticleSystemSize; ++k) image.put8(entry.at(k), patternAt(k));
    doc.idEntry(entry, "smoke");
    image.text(entry.at(8), "SmokeNode");
    image.put32(entry.at(64), static_cast<u32>(fields.shapeKind));
    image.put8(entry.at(100), fields.systemType);
    // The pattern must not stay in the two reference fields, where it would be taken for a
    // reference; they are zero until a block is attached below.
    image.put32(entry.at(68), 0);
    image.put32(entry.at(104), 0);
    image.put8(entry.at(346), 0xFF);  // -1
    image.put8(entry.at(316), 1);
    image.put8(entry.at(317), 5);  // out of range: 0
    // By the pattern this byte would be 91 and count as true; cleared, it lets parameter 45 show
    // the false side of a flag.
    image.put8(entry.at(420), 0);
    image.put8(entry.at(18), 0);
    image.text(entry.at(368), "smoke text");
    if (fields.shapeValues) {
      const bdae::Place values = image.block(12, 4);
      image.putF32(values, 1.5f);
      image.putF32(values.at(4), 2.5f);
      image.putF32(values.at(8), 3.5f);
      image.reference(entry.at(68), values);
    }
    if (fields.typeData) {
      const bdae::Place data = image.block(28, 4);
      for (u32 k = 0; k < 28; ++k) image.put8(data.at(k), static_cast<u8>(0x40 + k));
      image.put8(data, 2);
      image.put8(data.at(1), 1);
      // Covers the two bytes just written: 0x0102 stores 2 and 1 again, low byte first, while
      // system type 2 gets 7 and 1.
      image.put16(data, fields.systemType == 2 ? 0x0107 : 0x0102);
      image.put8(data.at(2), 1);
      image.put8(data.at(3), 3);
      image.put8(data.at(4), 0);
      // Puts 1, 2, 3 at bytes 4 to 15 and 4, 5, 6 at bytes 16 to 27, filling the block to its end.
      // The float 1 also covers byte 4, whose value stays 0 because the lowest byte of 1.0f is 0.
      for (u32 i = 0; i < 3; ++i) {
        image.putF32(data.at(4 + 4 * i), static_cast<f32>(i + 1));
        image.putF32(data.at(8 + 4 * i + 8), static_cast<f32>(i + 4));
      }
      image.reference(entry.at(104), data);
    }
    bdae::Written written;
    std::string bytes = doc.finish(&written);
    // Patched in the finished bytes, after the writer has filled in its own references; offsetOf()
    // turns the entry's place into its position in the file.
    if (fields.brokenReferences) {
      // Far outside the image, forwards and backwards.
      const u32 at = written.offsetOf(entry);
      const s32 far = 1 << 24;
      std::memcpy(&bytes[at + 68], &far, 4);
      const s32 back = -(1 << 24);
      std::memcpy(&bytes[at + 104], &back, 4);
    }
    return Write("smoke.bdae", bytes);
  }
};

// Copies the default description and compares the listed parameters with the raw entry bytes.
// Fields that are reordered, kept outside the parameters or taken from a referenced block are
// checked one by one after the loop.
TEST_F(ParticleEmitterDescription, EveryParameterTakesItsFieldInItsForm) {
  collada::CColladaDatabase database(WriteDescription({}).c_str());
  const u8* entry = database.findParticleSystem("smoke");
  ASSERT_NE(entry, nullptr);
  SOwnedSystem owned;
  ASSERT_TRUE(collada::ps::copyEmitterDescription(*owned.system, database.getView(), entry));

  // How a field is compared: WORDS as 4 × words raw bytes, FLAG as zero or not, BYTE as an
  // unsigned byte widened to 32 bits, TRI as a signed byte that keeps only -1, 0 and 1.
  enum EForm { WORDS, FLAG, BYTE, TRI };
  struct Row {
    s32 parameter;
    u32 offset;
    EForm form;
    u32 words;
  };
  // Offset 56 stands here twice, because parameters 14 and 15 both take their value from it.
  const Row rows[] = {
      {2, 408, BYTE, 0},  {3, 100, BYTE, 0},  {4, 16, FLAG, 0},   {8, 72, WORDS, 1},  {10, 84, WORDS, 1},
      {12, 76, WORDS, 1}, {13, 80, WORDS, 1}, {14, 56, WORDS, 1}, {15, 56, WORDS, 1}, {16, 108, WORDS, 3},
      {18, 156, BYTE, 0}, {19, 120, WORDS, 3}, {20, 132, WORDS, 3}, {21, 144, WORDS, 3}, {23, 157, BYTE, 0},
      {25, 404, WORDS, 1}, {27, 400, WORDS, 1}, {29, 24, WORDS, 4}, {30, 40, WORDS, 4}, {31, 380, WORDS, 4},
      {33, 396, FLAG, 0}, {34, 344, BYTE, 0}, {35, 345, BYTE, 0}, {36, 346, TRI, 0}, {37, 316, TRI, 0},
      {38, 317, TRI, 0},  {40, 64, WORDS, 1}, {45, 420, FLAG, 0}, {46, 424, FLAG, 0}, {47, 428, WORDS, 6},
      {48, 180, WORDS, 3}, {49, 192, WORDS, 3}, {50, 204, WORDS, 3}, {51, 160, WORDS, 1}, {52, 164, WORDS, 1},
      {53, 168, WORDS, 1}, {54, 172, WORDS, 1}, {56, 176, BYTE, 0}, {57, 216, WORDS, 1}, {58, 220, FLAG, 0},
      {59, 240, WORDS, 1}, {60, 244, WORDS, 1}, {61, 248, WORDS, 1}, {62, 252, WORDS, 1}, {64, 256, BYTE, 0},
      {65, 228, WORDS, 1}, {66, 224, BYTE, 0}, {67, 232, WORDS, 1}, {68, 236, WORDS, 1}, {69, 264, WORDS, 3},
      {70, 276, WORDS, 3}, {71, 288, WORDS, 3}, {72, 261, BYTE, 0}, {73, 225, BYTE, 0}, {74, 300, WORDS, 3},
      {75, 312, FLAG, 0}, {76, 88, WORDS, 1}, {77, 92, WORDS, 1}, {78, 96, WORDS, 1}, {79, 320, WORDS, 1},
      {80, 324, WORDS, 1}, {81, 328, WORDS, 1}, {83, 340, BYTE, 0}, {84, 332, WORDS, 1}, {87, 336, WORDS, 1},
      {98, 348, WORDS, 1}, {99, 352, WORDS, 1}, {100, 356, WORDS, 1}, {101, 360, WORDS, 1}, {102, 412, WORDS, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.parameter);
    const u8* field = entry + row.offset;
    switch (row.form) {
      case WORDS:
        // Compared as bytes, because pattern bytes read as a float could be a NaN, which does not
        // equal itself.
        EXPECT_EQ(std::memcmp(owned.at(row.parameter), field, 4 * row.words), 0);
        break;
      case FLAG:
        // A flag is true exactly when its byte is not 0 (as a bool byte or
        // a 32-bit value).
        EXPECT_EQ(owned.at(row.parameter)[0], field[0] != 0 ? 1 : 0);
        break;
      case BYTE:
        // Widened without a sign: byte 345 holds 140, so parameter 35 is 140 and not -116.
        EXPECT_EQ(owned.value<s32>(row.parameter), static_cast<s32>(field[0]));
        break;
      case TRI: {
        const s32 v = static_cast<s8>(field[0]);
        EXPECT_EQ(owned.value<s32>(row.parameter), v >= -1 && v <= 1 ? v : 0);
        break;
      }
    }
  }
  // Fixed answers for the three TRI fields, so that they do not rest on the loop's own formula:
  // 0xFF is -1, 1 stays 1 and 5 becomes 0.
  EXPECT_EQ(owned.value<s32>(36), -1);
  EXPECT_EQ(owned.value<s32>(37), 1);
  EXPECT_EQ(owned.value<s32>(38), 0);
  EXPECT_EQ(owned.at(45)[0], 0);
  // The colour: the four bytes at 20 in reverse order.
  const u8 colour[4] = {patternAt(23), patternAt(22), patternAt(21), patternAt(20)};
  // The pattern gives 11, 24, 37, 50 at offsets 20 to 23, so the parameter must hold 50, 37, 24,
  // 11.
  EXPECT_EQ(std::memcmp(owned.at(28), colour, 4), 0);
  EXPECT_EQ(owned.system->name, "smoke text");
  // Kept in the system directly.
  EXPECT_EQ(owned.system->emitInLocalSpace, patternAt(101) != 0 ? 1 : 0);
  EXPECT_EQ(owned.system->scaleSizesByWorld, 1);
  EXPECT_EQ(owned.system->scaleVelocitiesByWorld, 0);
  // A cone's values go to 42, 43, 41; system type 0's data to 106 to 109.
  EXPECT_EQ(owned.value<f32>(41), 3.5f);
  EXPECT_EQ(owned.value<f32>(42), 1.5f);
  EXPECT_EQ(owned.value<f32>(43), 2.5f);
  EXPECT_EQ(owned.value<s32>(106), 2);
  EXPECT_EQ(owned.at(107)[0], 1);
  EXPECT_EQ(owned.system->orientationAxis0, core::vector3df(1, 2, 3));
  EXPECT_EQ(owned.system->orientationAxis1, core::vector3df(4, 5, 6));
}

// Writes the same three values for each kind and tells from where they land which of them the kind
// uses. A new system per case keeps the default 2 in the parameters left alone; kind 2, for
// example, puts its second value in 43 and skips 42.
TEST_F(ParticleEmitterDescription, ShapeValuesGoToTheParametersOfTheKind) {
  struct Case {
    s32 kind;
    f32 want[3];  // 41, 42, 43; the default 2 where the kind takes no value
  };
  const Case cases[] = {
      {0, {1.5f, 2.5f, 3.5f}}, {1, {1.5f, 2, 2}}, {2, {1.5f, 2, 2.5f}},    {3, {2, 2, 2}},   {4, {1.5f, 2, 2}},
      {5, {3.5f, 1.5f, 2.5f}}, {6, {1.5f, 2, 2}}, {7, {2, 2, 2}},          {9, {2, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    SDescriptionFields fields;
    fields.shapeKind = c.kind;
    collada::CColladaDatabase database(WriteDescription(fields).c_str());
    SOwnedSystem owned;
    ASSERT_TRUE(collada::ps::copyEmitterDescription(*owned.system, database.getView(),
                                                    database.findParticleSystem("smoke")));
    for (s32 i = 0; i < 3; ++i) EXPECT_EQ(owned.value<f32>(41 + i), c.want[i]) << 41 + i;
  }
}

// The same block is read by another layout than for type 0: the first axis starts at byte 8 and is
// (2, 3, 4), where type 0 takes it from byte 4 as (1, 2, 3).
TEST_F(ParticleEmitterDescription, SystemTypeTwoFillsItsOwnParameters) {
  SDescriptionFields fields;
  fields.systemType = 2;
  collada::CColladaDatabase database(WriteDescription(fields).c_str());
  SOwnedSystem owned;
  ASSERT_TRUE(collada::ps::copyEmitterDescription(*owned.system, database.getView(),
                                                  database.findParticleSystem("smoke")));
  // 110 from byte 2, 111 from the 16-bit value at 0, 106 from byte 3, 107
  // from byte 4 above 0, 108 from the floats at 8 (the data hold 1 to 6 from
  // byte 4 on).
  EXPECT_EQ(owned.at(110)[0], 1);
  // 0x0107 is 263; a read of one byte would give 7.
  EXPECT_EQ(owned.value<s32>(111), 0x0107);
  EXPECT_EQ(owned.value<s32>(106), 3);
  EXPECT_EQ(owned.at(107)[0], 0);
  EXPECT_EQ(owned.system->orientationAxis0, core::vector3df(2, 3, 4));
}

// A bad reference costs only the values behind it: the copy still succeeds, and each of the two
// blocks is reported once under the description's name.
TEST_F(ParticleEmitterDescription, ReferencesOutsideTheArchiveKeepTheDefaultsWithAWarning) {
  SDescriptionFields fields;
  fields.brokenReferences = true;
  collada::CColladaDatabase database(WriteDescription(fields).c_str());
  SOwnedSystem owned;
  ASSERT_TRUE(collada::ps::copyEmitterDescription(*owned.system, database.getView(),
                                                  database.findParticleSystem("smoke")));
  for (s32 id = 41; id <= 43; ++id) EXPECT_EQ(owned.value<f32>(id), 2.0f) << id;
  EXPECT_EQ(owned.system->orientationAxis0, core::vector3df(0.5f, 0, 0));
  EXPECT_EQ(mLog.recorder()->count("particle system smoke: its shape values lie outside the archive, defaults kept",
                                   ELL_WARNING),
            1);
  EXPECT_EQ(mLog.recorder()->count(
                "particle system smoke: its system-type data lie outside the archive, defaults kept", ELL_WARNING),
            1);
  // A description outside any view is refused.
  EXPECT_FALSE(collada::ps::copyEmitterDescription(*owned.system, res::view(nullptr, 0), owned.at(41)));
}

TEST(ParticleEmitterSeed, ZeroIsKeptWhileTheGeneratorTakesRandPlusOne) {
  SOwnedSystem owned;
  collada::ps::seedParticleSystem(*owned.system, 5);
  EXPECT_EQ(owned.system->random.getSeed(), 5u);
  // The state 0x5330E: its first two lrand48 draws.
  EXPECT_EQ(owned.system->random.next(), 1127084414u);
  EXPECT_EQ(owned.system->random.next(), 585950151u);

  collada::ps::CRandom expected;
  // The shared generator is seeded just before the system draws from it, and a separate one with
  // the same seed foretells the answer: (11 × 214013 + 2531011) >> 16 is 74, so the system's
  // generator must run from 75. Another draw in between would break the match.
  tbx::MsSrand(11);
  tbx::MsRandom rand(11);
  const u32 plusOne = static_cast<u32>(rand.Next()) + 1;
  collada::ps::seedParticleSystem(*owned.system, 0);
  // The stored seed stays the 0 that was asked for, although the draws below follow 75.
  EXPECT_EQ(owned.system->random.getSeed(), 0u);
  expected.seed(plusOne);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(owned.system->random.next(), expected.next());
}

}  // namespace orvane::test::particleEmitterDescriptionTest
