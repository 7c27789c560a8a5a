// Named parameter sets: the typed setter over lane and raw storage, the runs
// and their resets, name look-ups, the byte sizes of the value types, the
// registry's factories and the runs over bound vertex streams.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "colladaTestSupport.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/IParameterSet.h"
#include "orvane/collada/SCollada.h"
#include "orvane/video/CVertexStreams.h"
#include "support/clientBuffer.h"

namespace orvane::collada {
namespace {

// A set with one parameter per row of its table, each over 64 bytes of its
// own; it counts what it was asked to do.
class CTestParameterSet : public IParameterSet {
 public:
  struct SDeclaration {
    const char* name;
    s32 type;
    s32 storage;
  };
  // Both vectors get their final size before any address is taken. The records point into Storage
  // and the base class into Records, so growing either vector later would leave dangling pointers.
  explicit CTestParameterSet(const std::vector<SDeclaration>& declarations = {})
      : Records(declarations.size()), Storage(declarations.size() * 16, 0u) {
    for (size_t i = 0; i < declarations.size(); ++i) {
      Records[i].Name = core::SSharedString(declarations[i].name);
      Records[i].ValueType = declarations[i].type;
      Records[i].Storage = declarations[i].storage;
      // 16 words of 4 bytes give each parameter 64 bytes, enough for sixteen floats.
      Records[i].Data = &Storage[i * 16];
    }
    Parameters = Records.data();
    ParameterCount = static_cast<u32>(Records.size());
    // The base class stores a run's pointers through these slots, which lead to members of this
    // set; the tests read them back from there.
    InputSlot = &Input;
    OutputSlots[0] = &First;
    OutputSlots[1] = &Second;
    RunValueSlot = &RunValue;
  }
  // Twice the input, so that a count returned by runWithOutputs can be told from the element count
  // it was given.
  u32 getWrittenElementCount(u32 elementCount) override { return elementCount * 2; }
  void reset() override { Log.push_back("reset"); }
  // The group count is logged as it stands during the call, which makes the rounding done by the
  // run visible in the log.
  void execute() override { Log.push_back("execute " + std::to_string(getGroupCount())); }
  void executeWithOutputs() override {
    Log.push_back("executeWithOutputs " + std::to_string(getGroupCount()));
  }
  void executeOnStreams() override { Log.push_back("executeOnStreams " + std::to_string(getGroupCount())); }
  void executeLaneMerge(void*, u32 destinationLanes, const void*, u32 sourceLanes) override {
    Log.push_back("merge " + std::to_string(destinationLanes) + " " + std::to_string(sourceLanes));
  }
  // Every binding writes to the same StreamAddress and StreamStride, so after a run with several
  // bindings these don't tell the streams apart.
  void bind(u32 attribute, u16 valueType, u8 components) {
    Bindings.push_back({attribute, valueType, &StreamAddress, &StreamStride, components});
  }
  // Copies the bytes out rather than reading the u32 words through a float pointer. A count above
  // 16 would run into the next parameter.
  std::vector<f32> floats(u16 index, u32 count) const {
    std::vector<f32> out(count);
    std::memcpy(out.data(), Records[index].Data, count * 4);
    return out;
  }
  // For the types that keep the caller's argument, the first bytes of the storage are the pointer
  // itself.
  const void* pointerSlot(u16 index) const { return *static_cast<const void* const*>(Records[index].Data); }
  // Relies on the storage being zero from the constructor; a stored value of zeros would look
  // untouched too.
  bool untouched(u16 index) const {
    const u32* words = static_cast<const u32*>(Records[index].Data);
    for (u32 i = 0; i < 16; ++i)
      if (words[i] != 0) return false;
    return true;
  }

  std::vector<SParameterSetParameter> Records;
  std::vector<u32> Storage;
  std::vector<std::string> Log;
  const void *Input = nullptr, *First = nullptr, *Second = nullptr, *RunValue = nullptr,
             *StreamAddress = nullptr;
  u16 StreamStride = 0;
};
using CTestParameterSetPtr = boost::intrusive_ptr<CTestParameterSet>;

// Storage 1 holds a value's raw bytes; the rows with storage 0 and 2 go through the lane form,
// where each component is repeated four times. Types 59 and 60 keep the pointer they are given
// instead of what it points at.
TEST(ParameterSet, SetParameterStoresByTypeAndStorage) {
  CTestParameterSetPtr set(new CTestParameterSet({{"time", 49, 0},
                                                  {"axis", 27, 2},
                                                  {"wide", 5, 0},
                                                  {"small", 2, 0},
                                                  {"raw", 51, 1},
                                                  {"texture", 59, 0},
                                                  {"rawHandle", 60, 1}}));
  const f32 half = 0.5f;
  const f32 axis[3] = {1.0f, 2.0f, 3.0f};
  const f32 raw[3] = {7.0f, 8.0f, 9.0f};
  int marker = 0;
  const struct {
    const char* name;
    u16 index;
    const void* value;
    s32 type;
    bool accepted;
  } cases[] = {
      {"type 49 fills four lanes", 0, &half, 49, true},
      {"type 27 replicates each component", 1, axis, 27, true},
      {"type 5 is refused in lanes", 2, axis, 5, false},
      {"type 2 is accepted, nothing stored", 3, axis, 2, true},
      {"raw storage copies the value's bytes", 4, raw, 51, true},
      {"a texture binding keeps the argument", 5, &marker, 59, true},
      {"raw type 60 keeps the argument", 6, &marker, 60, true},
      {"wrong type", 0, &half, 50, false},
      {"wrong index", 7, &half, 49, false},
  };
  // The rows run in order on one set and the storage is checked only afterwards. The refused rows
  // at the end therefore also have to leave "time" as the first row set it. Index 7 is one past
  // the last of the seven parameters.
  for (const auto& c : cases) EXPECT_EQ(c.accepted, set->setParameter(c.index, c.value, c.type)) << c.name;
  EXPECT_EQ((std::vector<f32>{0.5f, 0.5f, 0.5f, 0.5f}), set->floats(0, 4));
  // Three components in four lanes each: 1, 2, 3 becomes 1 1 1 1, 2 2 2 2, 3 3 3 3, twelve floats
  // in all.
  EXPECT_EQ((std::vector<f32>{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}), set->floats(1, 12));
  EXPECT_TRUE(set->untouched(2));
  // Acceptance is no proof of a store: type 2 returns true in lane storage and still writes
  // nothing.
  EXPECT_TRUE(set->untouched(3));
  EXPECT_EQ((std::vector<f32>{7.0f, 8.0f, 9.0f, 0.0f}), set->floats(4, 4)) << "12 bytes, none past the value";
  EXPECT_EQ(&marker, set->pointerSlot(5));
  EXPECT_EQ(&marker, set->pointerSlot(6));
  // Neither the numeric types nor 59 and 60 ask for a reset; the next test shows that 58 does.
  EXPECT_EQ(0u, set->getFlags() & IParameterSet::RESET_PENDING);
}

TEST(ParameterSet, TypeFiftyEightAsksForAResetBeforeTheNextRun) {
  // Both storage kinds are tried, because the request has to come with the type and not with the
  // way it is stored.
  for (s32 storage : {0, 1}) {
    CTestParameterSetPtr set(new CTestParameterSet({{"handle", 58, storage}}));
    int handle = 0;
    ASSERT_TRUE(set->setParameter(0, &handle, 58));
    EXPECT_EQ(&handle, set->pointerSlot(0));
    EXPECT_EQ(IParameterSet::RESET_PENDING, set->getFlags());
    int input = 0;
    EXPECT_TRUE(set->run(&input, 5));
    // A run of no elements still reaches execute, with 0 groups.
    EXPECT_TRUE(set->run(&input, 0));
    // Five elements round up to 2 groups of four. The single "reset" ahead of two runs shows that
    // the first run clears the pending flag.
    EXPECT_EQ((std::vector<std::string>{"reset", "execute 2", "execute 0"}), set->Log) << storage;
    EXPECT_EQ(&input, set->Input);
  }
}

TEST(ParameterSet, RunsCoverWholeGroupsOfFour) {
  CTestParameterSetPtr set(new CTestParameterSet);
  int input = 0, output = 0;
  // 9 elements need 3 groups, but the return value comes from getWrittenElementCount with the
  // unrounded count: 9 * 2 = 18.
  EXPECT_EQ(18u, set->runWithOutputs(&input, &output, 9));
  // With outputs, the input pointer goes to the first output slot and not to InputSlot.
  EXPECT_EQ(&input, set->First);
  EXPECT_EQ(&output, set->Second);
  set->mergeLanes(&output, 3, &input, 12);
  EXPECT_EQ((std::vector<std::string>{"executeWithOutputs 3", "merge 3 12"}), set->Log);
}

TEST(ParameterSet, NamesAreFoundByTheirInternedText) {
  CTestParameterSetPtr set(new CTestParameterSet({{"time", 49, 0}, {"speed", 49, 0}}));
  EXPECT_EQ(0, set->getParameterId("time"));
  // Built at run time, so its address differs from that of the literal in the declaration; the
  // look-up has to go by the text.
  EXPECT_EQ(1, set->getParameterId(std::string("spe").append("ed").c_str()));
  // Names are case-sensitive, and 0xFFFF is the answer for a name that is not there.
  EXPECT_EQ(0xFFFF, set->getParameterId("Time"));
  EXPECT_EQ(0xFFFF, set->getParameterId("unknown"));
}

TEST(ParameterSet, ValueTypeSizes) {
  // Indexed by type number. Type 51, for example, is 12 bytes, the three floats that the raw copy
  // in the first test moves. Numbers outside 0 to 60 give 0.
  const u32 expected[61] = {1,   1,  2,  3,  4,  8,  16, 1,  2,  3,  4,   8,  16, 2,  4,  6,
                            8,   16, 32, 2,  4,  6,  8,  16, 32, 4,  8,   12, 16, 32, 64, 4,
                            8,   12, 16, 32, 64, 8,  16, 24, 32, 64, 128, 8,  16, 24, 32, 64,
                            128, 4,  8,  12, 16, 32, 64, 16, 36, 64, 4,   4,  4};
  for (s32 type = 0; type < 61; ++type) EXPECT_EQ(expected[type], getParameterSetValueTypeSize(type)) << type;
  EXPECT_EQ(0u, getParameterSetValueTypeSize(61));
  EXPECT_EQ(0u, getParameterSetValueTypeSize(-1));
}

IParameterSet* makeTestSet() { return new CTestParameterSet({{"time", 49, 0}}); }

// A registration object only announces its factory; init builds the map that create looks in. The
// registry is a singleton, so whatever the map holds stays there for later tests until another
// init.
TEST(ParameterSetRegistry, CreatesOnlyWhatIsRegisteredAtInit) {
  CParameterSetRegistry& registry = CParameterSetRegistry::getInstance();
  EXPECT_EQ(&registry, &CParameterSetRegistry::getInstance());
  registry.init(10240, 100);
  // An unknown name gives a null pointer.
  EXPECT_FALSE(registry.create("ripple"));
  ASSERT_TRUE(registry.getPool());
  EXPECT_EQ(10240u, registry.getPool()->getBlockSize());
  EXPECT_EQ(100u, registry.getPool()->getBlockCount());
  {
    SParameterSetRegistration ripple("ripple", &makeTestSet);
    EXPECT_FALSE(registry.create("ripple")) << "taken into the map by init";
    registry.init(10240, 100);
    const IParameterSetPtr made = registry.create("ripple");
    ASSERT_TRUE(made);
    EXPECT_EQ(0, made->getParameterId("time"));
    EXPECT_FALSE(registry.create("wave"));
  }
  // The registration has gone out of scope by now, but its map entry lasts until this init
  // rebuilds the map without it.
  registry.init(10240, 100);
  EXPECT_FALSE(registry.create("ripple")) << "the second init rebuilt the map";
}

TEST(ParameterSet, RunOnStreamsBindsEveryStreamOrRunsNothing) {
  const f32 positions[6] = {1, 2, 3, 4, 5, 6};
  video::CVertexStreamsPtr streams = video::CVertexStreams::createFromMask(1);
  video::SVertexStreamEntry& position = streams->getStream(0);
  position.Buffer = test::ClientBuffer(0, positions, sizeof(positions));
  // Type, component count and a stride of 3 * 4 bytes describe the positions; a binding must agree
  // with the type and the count to run.
  position.ValueType = video::EVAVT_FLOAT;
  position.ArraySize = 3;
  position.Stride = 12;
  streams->setVertexCount(2);

  const struct {
    const char* name;
    // Each row differs from the stream in one respect at most, so a refusal can be put down to
    // that one.
    u32 attribute;
    u16 valueType;
    u8 components;
    bool runs;
  } cases[] = {
      {"matching stream", video::EVA_POSITION, video::EVAVT_FLOAT, 3, true},
      {"missing stream", 9, video::EVAVT_FLOAT, 3, false},
      {"other value type", video::EVA_POSITION, 0, 3, false},
      {"other component count", video::EVA_POSITION, video::EVAVT_FLOAT, 2, false},
  };
  for (const auto& c : cases) {
    CTestParameterSetPtr set(new CTestParameterSet);
    // A first binding that maps before the second fails.
    set->bind(video::EVA_POSITION, video::EVAVT_FLOAT, 3);
    set->bind(c.attribute, c.valueType, c.components);
    int value = 0;
    // The 6 elements are the set's own count and round up to 2 groups, though the streams hold
    // only 2 vertices.
    EXPECT_EQ(c.runs, set->runOnStreams(*streams, 4, &value, 6)) << c.name;
    // Holds for the failing rows too: the mapping made for the first binding has to be undone when
    // the second is refused.
    EXPECT_FALSE(position.Buffer->isMapped()) << c.name;
    if (c.runs) {
      EXPECT_EQ((std::vector<std::string>{"executeOnStreams 2"}), set->Log);
      EXPECT_EQ(&value, set->RunValue);
      // The set keeps the count as given; only the group count is rounded.
      EXPECT_EQ(6u, set->getElementCount());
      EXPECT_EQ(12, set->StreamStride);
      EXPECT_NE(nullptr, set->StreamAddress);
    } else {
      EXPECT_TRUE(set->Log.empty()) << c.name;
    }
  }
}

class ParameterSetDocument : public test::ColladaTest {};

// A parameter-set library whose entry "ripple-set" names the set "ripple",
// and a record (kept as a second entry) that points at it with two values:
// "time" of type 49 at 0.5, and "speed" given a type its record refuses.
TEST_F(ParameterSetDocument, ConstructParameterSetFillsTheRegisteredSet) {
  namespace bdae = test::bdae;
  bdae::DocumentWriter doc;
  // Each entry is 24 bytes: its name at 0, a second text at 8 and the array of values at 16.
  const bdae::Place entries = doc.library(SCollada::kParameterSets, 2, 24);
  bdae::ImageWriter& image = doc.image();
  image.text(entries, "ripple-set");
  image.text(entries.at(8), "ripple");
  const bdae::Place record = entries.at(24);
  image.text(record, "record");
  // The second entry leads to the first by "#" and its name, and the first gives the registered
  // name "ripple".
  image.text(record.at(8), "#ripple-set");
  // Two values of 32 bytes, each with its name at 4, its type at 20 and a reference to its data at
  // 28.
  const bdae::Place values = image.block(64);
  image.array(record.at(16), 2, values);
  const bdae::Place half = image.block(8);
  image.putF32(half, 0.5f);
  image.text(values.at(4), "time");
  image.put32(values.at(20), 49);
  image.reference(values.at(28), half);
  image.text(values.at(32 + 4), "speed");
  // The set declares "speed" as type 49, so 52 makes setParameter refuse it.
  image.put32(values.at(32 + 20), 52);
  image.reference(values.at(32 + 28), half);
  CColladaDatabase database(Write("sets.bdae", doc.finish()).c_str());
  const u8* recordInImage = database.findInLibrary(SCollada::kParameterSets, 24, 0, "record");
  ASSERT_NE(nullptr, recordInImage);

  CParameterSetRegistry& registry = CParameterSetRegistry::getInstance();
  // Rebuilds the map while no registration is alive, so that a "ripple" from an earlier test can't
  // satisfy the next call.
  registry.init(10240, 100);
  EXPECT_FALSE(database.constructParameterSet(nullptr, recordInImage)) << "nothing registered";
  {
    SParameterSetRegistration ripple(
        "ripple", +[]() -> IParameterSet* {
          return new CTestParameterSet({{"time", 49, 0}, {"speed", 49, 0}});
        });
    registry.init(10240, 100);
    // Drops what the failed construction may have logged, so the count below belongs to this one.
    mLog.clear();
    const IReferenceCountedPtr made = database.constructParameterSet(nullptr, recordInImage);
    auto* set = dynamic_cast<CTestParameterSet*>(made.get());
    ASSERT_NE(nullptr, set);
    EXPECT_EQ((std::vector<f32>{0.5f, 0.5f, 0.5f, 0.5f}), set->floats(0, 4));
    // A refused value is logged and skipped: the set is still returned, with "time" filled and
    // "speed" as it was.
    EXPECT_TRUE(set->untouched(1));
    EXPECT_EQ(1,
              mLog.count("CColladaDatabase::constructParameterSet: \"speed\" of \"ripple\" refused (type 52)",
                         ELL_WARNING));
  }
  // Takes the factory back out of the shared registry once its registration is gone.
  registry.init(10240, 100);
}

}  // namespace
}  // namespace orvane::collada
