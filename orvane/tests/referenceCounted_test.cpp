// The intrusive reference count: start values, destruction once at zero with
// the pre-delete hook first, counts changed from two threads, and one drop
// too many.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/IReferenceCounted.h"
#include "orvane/io/CAttributes.h"
#include "orvane/io/IAttributeExchangingObject.h"

namespace orvane {
namespace {

// Records the order of the pre-delete hook and the destructor.
struct Traced : IReferenceCounted {
  // The trace is borrowed and must outlive the object, whose destructor still writes to it.
  Traced(bool startReferenced, std::vector<std::string>* trace)
      : IReferenceCounted(startReferenced), mTrace(trace) {}
  ~Traced() override { mTrace->push_back("destructor"); }
  void onPreDelete() override { mTrace->push_back("onPreDelete"); }
  std::vector<std::string>* mTrace;
};

TEST(ReferenceCounted, StartValueDecidesWhoHoldsTheFirstReference) {
  struct Case {
    const char* name;
    bool startReferenced;
    int32_t countWithOnePointer;
  };
  // true: the creator holds a reference of its own besides the pointer's.
  const Case cases[] = {{"true", true, 2}, {"false", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> trace;
    Traced* object = new Traced(c.startReferenced, &trace);
    // The pointer adds a reference to the start value, giving 1 + 1 = 2 or 0 + 1 = 1.
    boost::intrusive_ptr<Traced> pointer(object);
    EXPECT_EQ(object->getReferenceCount(), c.countWithOnePointer);
    if (c.startReferenced) {
      // Gives back the creator's reference. The answer is false because the pointer still holds
      // the object.
      EXPECT_FALSE(object->drop());
      EXPECT_TRUE(trace.empty());
    }
    pointer.reset();
    EXPECT_EQ(trace, (std::vector<std::string>{"onPreDelete", "destructor"}));
  }
}

TEST(ReferenceCounted, BaseReportsTheLastRelease) {
  // The base only counts and reports, so it can live on the stack: 1, grabbed to 2, released to 1
  // (false) and to 0 (true).
  IReferenceCountedBase base(1);
  base.grab();
  EXPECT_EQ(base.getReferenceCount(), 2);
  EXPECT_FALSE(base.release());
  EXPECT_TRUE(base.release());
  EXPECT_EQ(base.getReferenceCount(), 0);
}

TEST(ReferenceCounted, TwoThreadsGrabbingAndDroppingLeaveTheCountExact) {
  std::vector<std::string> trace;
  boost::intrusive_ptr<Traced> held(new Traced(false, &trace));
  constexpr int kRounds = 100000;
  auto work = [&] {
    // Each round adds three references, two grabs and the copy, and takes three away, so the count
    // ends where it began. The reference in held keeps it from reaching zero meanwhile.
    for (int i = 0; i < kRounds; ++i) {
      held->grab();
      held->grab();
      held->drop();
      boost::intrusive_ptr<Traced> copy = held;
      held->drop();
    }
  };
  std::thread first(work);
  std::thread second(work);
  first.join();
  second.join();
  EXPECT_EQ(held->getReferenceCount(), 1);
  EXPECT_TRUE(trace.empty());
  held.reset();
  // One entry from the hook and one from the destructor, so the object was destroyed once.
  EXPECT_EQ(trace.size(), 2u);
}

TEST(ReferenceCountedDeathTest, OneDropTooManyDestroysNothingAndEndsTheProgram) {
  // This style runs the death test in a freshly started process, not merely in a fork of this one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        IReferenceCountedBase base(0);
        base.release();
      },
      "below zero");
}

TEST(ReferenceCounted, ObjectWithoutOverridesSerialisesNoAttribute) {
  struct Plain : io::IAttributeExchangingObject {};
  boost::intrusive_ptr<Plain> plain(new Plain);
  // The new object started at zero, so the pointer's reference is the only one.
  EXPECT_EQ(plain->getReferenceCount(), 1);
  boost::intrusive_ptr<io::CAttributes> attributes(new io::CAttributes);
  plain->serializeAttributes(attributes.get());
  EXPECT_EQ(attributes->getAttributeCount(), 0u);
}

}  // namespace
}  // namespace orvane
