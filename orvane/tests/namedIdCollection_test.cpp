// The named id collection: lowest-free ids, the id vector shrinking after
// removals, bucket doubling, removal only of unreferenced values, entry
// memory, and lookups while other threads insert.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/CNamedIdCollection.h"
#include "quietAsserts.h"
#include "support/testEngine.h"

namespace orvane::core {
namespace {

// Carries its name so that a test can tell which value an id leads to.
class CNamed : public IReferenceCounted {
 public:
  explicit CNamed(std::string name) : Name(std::move(name)) {}
  std::string Name;
};
using CNamedPtr = boost::intrusive_ptr<CNamed>;
using CCollection = CNamedIdCollection<CNamed>;

// Keeps no reference of its own, so the collection becomes the only holder and a later remove
// succeeds without force.
u16 insertNew(CCollection& collection, const char* name) { return collection.insert(name, new CNamed(name)); }

// Removing 1 from ids 0, 1 and 2 leaves a gap, which "D" fills before 3 is used. Removing 2 then
// cuts the range to 2, and removing 1 cuts it to 1.
TEST(NamedIdCollection, IdsAreTheLowestFreeAndTheVectorShrinks) {
  CCollection collection(32);
  EXPECT_EQ(0, insertNew(collection, "A"));
  EXPECT_EQ(1, insertNew(collection, "B"));
  EXPECT_EQ(2, insertNew(collection, "C"));

  EXPECT_TRUE(collection.remove(1));
  EXPECT_EQ(1, collection.getNextFreeId());
  EXPECT_EQ(1, insertNew(collection, "D"));
  EXPECT_EQ(3, collection.getNextFreeId());

  EXPECT_TRUE(collection.remove(2));
  EXPECT_EQ(2u, collection.getIdRange());
  EXPECT_TRUE(collection.remove(1));
  EXPECT_EQ(1u, collection.getIdRange());
  EXPECT_EQ(1, collection.getNextFreeId());
  EXPECT_EQ(0, collection.find("A"));
  EXPECT_EQ(CCollection::INVALID_ID, collection.find("B"));
  // "D" had taken over the id of "B"; neither name may still lead to it.
  EXPECT_EQ(CCollection::INVALID_ID, collection.find("D"));
  EXPECT_EQ("A", collection.get(0)->Name);
  // An id beyond the range gives null, as does INVALID_ID, so the result of a failed find can be
  // passed straight to get.
  EXPECT_EQ(nullptr, collection.get(1));
  EXPECT_EQ(nullptr, collection.get(CCollection::INVALID_ID));
}

// 32 entries still fit 32 buckets; one more doubles them to 64.
TEST(NamedIdCollection, The33rdInsertionDoublesThe32Buckets) {
  CCollection collection(32);
  std::vector<std::string> names;
  for (int i = 0; i < 33; ++i) names.push_back("shader" + std::to_string(i));
  for (int i = 0; i < 32; ++i) insertNew(collection, names[size_t(i)].c_str());
  EXPECT_EQ(32u, collection.getBucketCount());
  insertNew(collection, names[32].c_str());
  EXPECT_EQ(64u, collection.getBucketCount());
  // Doubling must lose no name and change no id: the ids were given in order, so name i still has
  // id i.
  for (int i = 0; i < 33; ++i) EXPECT_EQ(i, collection.find(names[size_t(i)].c_str())) << names[size_t(i)];
}

TEST(NamedIdCollection, RemovesOnlyValuesNothingElseReferencesUnlessForced) {
  CCollection collection(32);
  CNamedPtr held = new CNamed("held");
  const u16 heldId = collection.insert("held", held);
  insertNew(collection, "free1");
  insertNew(collection, "free2");

  // The test's pointer is a second reference beside the collection's, so an unforced remove
  // refuses.
  EXPECT_FALSE(collection.remove(heldId));
  // Returns how many values went: the two free ones, while the held one is passed over.
  EXPECT_EQ(2, collection.removeAll());
  EXPECT_EQ(heldId, collection.find("held"));
  EXPECT_EQ(2, held->getReferenceCount());

  // Force drops only the collection's reference. The value lives on with the test's one.
  EXPECT_TRUE(collection.remove(heldId, true));
  EXPECT_EQ(1, held->getReferenceCount());
  EXPECT_EQ(0u, collection.getCount());
  EXPECT_EQ(0u, collection.getIdRange());
}

TEST(NamedIdCollection, EntriesComeFromTheEngineAllocatorAndGoBack) {
  const long before = test::liveEngineAllocations();
  {
    CCollection collection(32);
    insertNew(collection, "first");
    EXPECT_EQ(4096u, test::lastEngineAllocation().Hint);
    // The last argument of insert hands this array over to the collection, so the test must not
    // delete it. Six bytes hold five letters and the terminator.
    char* owned = new char[6];
    std::memcpy(owned, "owned", 6);
    EXPECT_EQ(1, collection.insert(owned, new CNamed("owned"), true));
    EXPECT_EQ(1, collection.find("owned"));
    // Two insertions account for both allocations; the empty collection and the handed-over array
    // add none to this count.
    EXPECT_EQ(before + 2, test::liveEngineAllocations());
  }
  EXPECT_EQ(before, test::liveEngineAllocations());
}

TEST(NamedIdCollection, KeepsItsOwnCopyOfTheName) {
  CCollection collection(32);
  std::string name = "renamed later";
  const u16 id = collection.insert(name.c_str(), new CNamed(name));
  // Overwrites the caller's string after the insertion, so an entry that merely pointed at it
  // would no longer be found.
  name.assign(100, 'x');
  EXPECT_EQ(id, collection.find("renamed later"));
}

TEST(NamedIdCollection, RefusesANameThatIsRegistered) {
  // The refused insertion raises an assertion, which is silenced here.
  lanthorn::test::QuietAsserts quiet;
  CCollection collection(32);
  EXPECT_EQ(0, insertNew(collection, "twice"));
  EXPECT_EQ(CCollection::INVALID_ID, insertNew(collection, "twice"));
  EXPECT_EQ(1u, collection.getCount());
  // The refusal uses up no id.
  EXPECT_EQ(1, collection.getNextFreeId());
}

TEST(NamedIdCollection, FindsAndGetsWhileOtherThreadsInsertAndRemove) {
  CCollection collection(32);
  // Inserted before any thread starts and never removed, so every failed lookup by a reader is an
  // error.
  insertNew(collection, "always");
  std::atomic<bool> done{false};
  std::atomic<int> misses{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 2; ++r) {
    readers.emplace_back([&] {
      while (!done.load()) {
        const u16 id = collection.find("always");
        // The pointer holds a reference while the name is compared. A failed find ends up here as
        // null and counts as a miss.
        CNamedPtr value = collection.get(id);
        if (!value || value->Name != "always") misses.fetch_add(1);
      }
    });
  }
  std::vector<std::thread> writers;
  for (int w = 0; w < 2; ++w) {
    writers.emplace_back([&collection, w] {
      for (int i = 0; i < 2000; ++i) {
        // The writer's number keeps the names distinct, so no insertion is refused as a duplicate.
        const std::string name = "w" + std::to_string(w) + "_" + std::to_string(i);
        const u16 id = insertNew(collection, name.c_str());
        if (i % 2 == 0) collection.remove(id);
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  // Set only after the writers have finished, so that the readers keep looking up during all the
  // changes.
  done.store(true);
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(0, misses.load());
  // Each writer keeps the odd half of its 2000 names, and "always" makes the extra one.
  EXPECT_EQ(1u + 2 * 1000, collection.getCount());
  for (int w = 0; w < 2; ++w)
    for (int i = 1; i < 2000; i += 2) {
      const std::string name = "w" + std::to_string(w) + "_" + std::to_string(i);
      const u16 id = collection.find(name.c_str());
      ASSERT_NE(CCollection::INVALID_ID, id) << name;
      EXPECT_EQ(name, collection.get(id)->Name);
    }
}

}  // namespace
}  // namespace orvane::core
