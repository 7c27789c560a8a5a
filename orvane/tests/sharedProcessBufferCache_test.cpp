// The shared process-buffer table: keys of mesh configurations, entries
// shared by their users and released with the last, records released in
// order, and threads building and dropping instances of the same meshes.
#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "logCapture.h"
#include "orvane/collada/CSharedProcessBufferCache.h"
#include "skinTestSupport.h"

namespace {

using namespace orvane;
using namespace orvane::collada;
using orvane::test::skinning::Bit;

// An object that counts its destructions in a shared tally, and tells its
// place in the order of destructions.
struct SSpbTally {
  // Atomic because the thread test destroys objects from eight threads at once. Order beside it is
  // a plain vector without a lock.
  std::atomic<int> Destroyed{0};
  std::vector<std::string> Order;
};

class CSpbObject : public IReferenceCounted {
 public:
  // The object keeps a reference to the tally, so the tally has to outlive it. Tests therefore
  // declare the tally before the records that hold the objects.
  CSpbObject(SSpbTally& tally, std::string name) : Tally(tally), Name(std::move(name)) {}
  ~CSpbObject() override {
    ++Tally.Destroyed;
    // An unnamed object leaves Order alone. The thread test depends on this: it passes empty
    // names, so its threads share only the atomic counter.
    if (!Name.empty()) Tally.Order.push_back(Name);
  }

 private:
  SSpbTally& Tally;
  std::string Name;
};

class CSpbOwner : public video::IMaterialOwner {
 public:
  // Notes the raw pointer and takes no reference, so a test that wants to use the material
  // afterwards must hold one itself.
  void removeMaterial(video::CMaterial* material) override { Removed.push_back(material); }
  std::vector<video::CMaterial*> Removed;
};

// The Part's name hash: seed ^= byte + 0x9E3779B9 + (seed << 6) + (seed >> 2)
// over the bytes as signed chars, from 0.
u32 SpbNameHash(const std::string& name) {
  u32 seed = 0;
  // The cast through signed char fixes the sign on every platform, as plain char may be unsigned.
  // From seed 0 the one-byte name "a" gives 0x61 + 0x9E3779B9 = 0x9E377A1A.
  for (const char c : name)
    seed ^= static_cast<u32>(static_cast<s32>(static_cast<signed char>(c))) + 0x9E3779B9u + (seed << 6) +
            (seed >> 2);
  return seed;
}

class SharedProcessBufferCache : public video::test::CRendererTest {
 protected:
  // A record of three counted objects and a map.
  SProcessBufferRecord Record(SSpbTally& tally, const video::CMaterialPtr& material, u32 mask) {
    SProcessBufferRecord record;
    // Three objects a record is the number the destruction tallies rest on: two records account
    // for 6.
    record.First = new CSpbObject(tally, "");
    record.Second = new CSpbObject(tally, "");
    record.Fourth = new CSpbObject(tally, "");
    record.Material = material;
    record.AttributeMask = mask;
    return record;
  }
  video::CMaterialPtr Material(u32 attributes) {
    // Counted up before use, so each material of a test gets its own name and number: "shared1"
    // with 761, then "shared2" with 762.
    ++Renderers;
    return test::skinning::AttributeMaterial(driver.get(), "shared" + std::to_string(Renderers),
                                             static_cast<u16>(760 + Renderers), attributes);
  }
  int Renderers = 0;
  // Only the addresses of these two elements matter. They stand in for resource files and meshes
  // as identities, and their values are not read.
  int Resource[2] = {};
  // A fixture member outlives the locals of a test body. An entry left in the table would destroy
  // its objects after the test's tally is gone, so each test that inserts also releases what it
  // entered.
  CSharedProcessBufferCache Cache;
};

TEST_F(SharedProcessBufferCache, KeysHashAndCompareTheirResourceMasksAndNames) {
  SSpbTally tally;
  // Each side has one attribute the other lacks: the material alone reads texture 0, the record
  // alone has colour 0. Only a true intersection of the two masks gives the expected key.
  const u32 reads = Bit(video::EVA_POSITION) | Bit(video::EVA_NORMAL) | Bit(video::EVA_TEXCOORD0);
  const std::vector<SProcessBufferRecord> records = {
      Record(tally, Material(reads),
             Bit(video::EVA_POSITION) | Bit(video::EVA_NORMAL) | Bit(video::EVA_COLOR0)),
      Record(tally, nullptr, 0xFF)};
  // The target without an object sits between two bound ones, so skipping it must close the gap:
  // two name hashes in order, not three.
  std::vector<SProcessBufferTarget> targets(3);
  targets[0].Object = new CSpbObject(tally, "");
  targets[0].Name = "hip";
  targets[1].Name = "unbound";  // no object: skipped
  targets[2].Object = new CSpbObject(tally, "");
  targets[2].Name = "knee";
  const SSharedProcessBufferKey key = CSharedProcessBufferCache::makeKey(&Resource[0], records, targets);
  EXPECT_EQ(key.Resource, &Resource[0]);
  // The material reads position, normal and texture 0; the record has
  // position, normal and colour 0. No material reads nothing.
  EXPECT_EQ(key.AttributeMasks, (std::vector<u32>{Bit(video::EVA_POSITION) | Bit(video::EVA_NORMAL), 0u}));
  EXPECT_EQ(key.TargetNameHashes, (std::vector<u32>{SpbNameHash("hip"), SpbNameHash("knee")}));
  const auto identity = static_cast<u64>(reinterpret_cast<uintptr_t>(&Resource[0]));
  // The address is widened to 64 bits and its halves are folded together. With 32-bit pointers the
  // upper half is 0 and the fold is the address itself.
  const u32 folded = static_cast<u32>(identity) ^ static_cast<u32>(identity >> 32);
  // The second mask is 0 and changes nothing in an XOR, so it does not appear here.
  EXPECT_EQ(key.hash(), folded ^ key.AttributeMasks[0] ^ SpbNameHash("hip") ^ SpbNameHash("knee"));
  // Two meshes of one resource with equal masks and names thus get the same hash, and only the
  // comparison of keys tells them apart, as the "another mesh of the file" case checks.
  EXPECT_EQ(CSharedProcessBufferCache::makeKey(&Resource[0], &Resource[1], records, targets).hash(),
            key.hash())
      << "the mesh's record is left out of the hash";
  const SSharedProcessBufferKey bare = CSharedProcessBufferCache::makeKey(&Resource[0], records, {});
  EXPECT_TRUE(bare.TargetNameHashes.empty());
  EXPECT_EQ(bare.hash(), folded ^ key.AttributeMasks[0]);

  struct SCase {
    const char* name;
    SSharedProcessBufferKey other;
    bool equal;
  };
  // Every copy differs from the key in one field, so a failing case points at the field the
  // comparison ignores.
  SSharedProcessBufferKey otherFile = key, otherMesh = key, otherMask = key, otherNames = key,
                          fewerMasks = key;
  otherFile.Resource = &Resource[1];
  otherMesh.Mesh = &Resource[1];
  otherMask.AttributeMasks[1] = 1;
  otherNames.TargetNameHashes[0] = SpbNameHash("shoulder");
  // Drops the trailing mask, which is 0. By the formula above the hash stays the same, so the
  // comparison has to notice the shorter list.
  fewerMasks.AttributeMasks.pop_back();
  const SCase cases[] = {{"itself", key, true},
                         {"another resource file", otherFile, false},
                         {"another mesh of the file", otherMesh, false},
                         {"another mask", otherMask, false},
                         {"another skeleton's names", otherNames, false},
                         {"fewer buffers", fewerMasks, false}};
  for (const SCase& c : cases) EXPECT_EQ(key == c.other, c.equal) << c.name;
}

TEST_F(SharedProcessBufferCache, UsersShareOneEntryAndTheLastReleasesEverySharedObjectOnce) {
  SSpbTally tally;
  std::vector<SProcessBufferRecord> records = {Record(tally, nullptr, 1), Record(tally, nullptr, 2)};
  const SSharedProcessBufferKey key = CSharedProcessBufferCache::makeKey(&Resource[0], records, {});
  {
    orvane::test::LogCapture log;
    // A miss is an ordinary answer, not an error: null, no entry made and no log line. The caller
    // then builds its own buffers and inserts them.
    EXPECT_EQ(Cache.acquire(key, 2), nullptr) << "unknown";
    EXPECT_EQ(Cache.getEntryCount(), 0u);
    EXPECT_TRUE(log.lines().empty());
  }
  // Inserting also counts the caller as the first user, which is why three acquires bring the
  // count to 4.
  const CSharedProcessBufferCache::Buffers* shared = Cache.insert(key, records);
  ASSERT_NE(shared, nullptr);
  ASSERT_EQ(shared->size(), 2u);
  EXPECT_EQ((*shared)[0].First, records[0].First);
  EXPECT_EQ((*shared)[1].Fourth, records[1].Fourth);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Cache.acquire(key, 2), shared);
  EXPECT_EQ(Cache.getUserCount(key), 4);
  records.clear();  // the registering mesh lets go of its own references
  EXPECT_EQ(tally.Destroyed, 0) << "the entry holds the objects";
  // Three of the four users leave. The objects must survive until the fourth release.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Cache.release(key));
    EXPECT_EQ(tally.Destroyed, 0);
  }
  EXPECT_TRUE(Cache.release(key));
  EXPECT_EQ(Cache.getEntryCount(), 0u);
  EXPECT_EQ(tally.Destroyed, 6) << "every shared object once";

  // A release without users, a key without resource, and an entry of
  // another buffer count: refused with an error line.
  orvane::test::LogCapture log;
  EXPECT_FALSE(Cache.release(key));
  EXPECT_EQ(Cache.insert({}, {}), nullptr);
  std::vector<SProcessBufferRecord> one = {Record(tally, nullptr, 1)};
  // The earlier entry was erased with its last user, so the same key can be entered again, this
  // time with one buffer.
  ASSERT_NE(Cache.insert(key, one), nullptr);
  std::vector<SProcessBufferRecord> three(3);
  EXPECT_EQ(Cache.acquire(key, 3), nullptr);
  // An insert under a known key normally joins the entry, but three buffers cannot stand for the
  // one already held, so it is refused like the acquire.
  EXPECT_EQ(Cache.insert(key, three), nullptr);
  EXPECT_EQ(Cache.getUserCount(key), 1) << "nothing counted";
  // Four refusals, four lines: the release, the insert with an empty key, the acquire and the
  // insert of three buffers.
  EXPECT_EQ(log.lines().size(), 4u);
  for (const auto& line : log.lines()) EXPECT_EQ(line.level, ELL_ERROR);
  EXPECT_TRUE(Cache.release(key));
}

TEST_F(SharedProcessBufferCache, ASecondInsertOfOneKeyJoinsTheEntry) {
  // Two meshes that both missed: the later one takes the entry's objects.
  SSpbTally tally;
  const std::vector<SProcessBufferRecord> first = {Record(tally, nullptr, 1)};
  std::vector<SProcessBufferRecord> second = {Record(tally, nullptr, 1)};
  const SSharedProcessBufferKey key = CSharedProcessBufferCache::makeKey(&Resource[0], first, {});
  const CSharedProcessBufferCache::Buffers* entered = Cache.insert(key, first);
  // The records passed here are not stored. The caller has to go on with the returned buffers
  // instead of its own.
  const CSharedProcessBufferCache::Buffers* joined = Cache.insert(key, second);
  EXPECT_EQ(joined, entered);
  EXPECT_EQ(Cache.getUserCount(key), 2);
  EXPECT_EQ((*joined)[0].First, first[0].First);
  second.clear();
  EXPECT_EQ(tally.Destroyed, 3) << "the newcomer's own objects were never entered";
  // Both inserts counted a user, so two releases are needed before the entry goes.
  EXPECT_TRUE(Cache.release(key));
  EXPECT_TRUE(Cache.release(key));
  EXPECT_EQ(Cache.getEntryCount(), 0u);
}

TEST_F(SharedProcessBufferCache, RecordsReleaseInOrderAndTargetsReset) {
  SSpbTally tally;
  CSpbOwner owner;
  {
    SProcessBufferRecord record;
    record.First = new CSpbObject(tally, "first");
    record.Second = new CSpbObject(tally, "second");
    record.Fourth = new CSpbObject(tally, "fourth");
    video::CMaterialPtr material = Material(Bit(video::EVA_POSITION));
    material->setOwner(&owner);
    record.Material = material;
    // The owner's reference (held here) and the record's.
    EXPECT_EQ(material->getReferenceCount(), 2);
    // Gives up the pointer without lowering the count. The reference lives on past this block, so
    // the material is still held twice when the record is destroyed.
    material.detach();
  }
  EXPECT_EQ(tally.Order, (std::vector<std::string>{"fourth", "second", "first"}));
  ASSERT_EQ(owner.Removed.size(), 1u) << "a material held twice leaves its owner's list";
  // Drops the reference detached above, which no smart pointer owns any more.
  intrusive_ptr_release(owner.Removed[0]);

  SProcessBufferTarget target;
  EXPECT_EQ(target.Index, -1);
  target.Index = 4;
  target.Object = new CSpbObject(tally, "object");
  target.Second = new CSpbObject(tally, "second reference");
  target.reset();
  EXPECT_EQ(target.Index, -1);
  EXPECT_FALSE(target.Object);
  EXPECT_FALSE(target.Second);
  // Being last in the list shows that reset lets go of Object before Second.
  EXPECT_EQ(tally.Order.back(), "second reference");
}

TEST_F(SharedProcessBufferCache, ThreadsBuildingAndDroppingInstancesEndWithEveryEntryErased) {
  // Eight threads each build and drop instances of three meshes: acquire,
  // or build its own and insert, then release.
  SSpbTally tally;
  std::atomic<int> built{0};
  const auto work = [&](int seed) {
    for (int i = 0; i < 400; ++i) {
      const int mesh = (seed + i) % 3;
      // The three meshes have 1, 2 and 3 buffers, so an entry mixed up with another shows in its
      // size.
      std::vector<SProcessBufferRecord> records(static_cast<size_t>(mesh + 1));
      // Meshes 0 and 2 both use the first resource and have neither materials nor targets. Their
      // keys differ only in the number of zero masks, one against three.
      const SSharedProcessBufferKey key =
          CSharedProcessBufferCache::makeKey(&Resource[mesh % 2], records, {});
      const CSharedProcessBufferCache::Buffers* shared = Cache.acquire(key, records.size());
      if (!shared) {
        for (SProcessBufferRecord& record : records) {
          record.First = new CSpbObject(tally, "");
          built.fetch_add(1);
        }
        // Another thread may have entered the key since the miss. This insert then joins that
        // entry, and the objects built here die with the local records; they were counted in built
        // and are counted again when destroyed.
        shared = Cache.insert(key, records);
      }
      ASSERT_NE(shared, nullptr);
      // The entry may be read only while this thread is one of its users. After the release below
      // another thread can erase it.
      ASSERT_EQ(shared->size(), records.size());
      ASSERT_TRUE(Cache.release(key));
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) threads.emplace_back(work, t);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(Cache.getEntryCount(), 0u);
  EXPECT_EQ(tally.Destroyed.load(), built.load()) << "every object freed once";
}

}  // namespace
