// The shared-timeline proxy: stepping does nothing to the host, every query
// and setting reaches the host in order, the proxy keeps the host alive,
// and the time it answers is the host's.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/collada/CTimelineController.h"
#include "orvane/collada/CTimelineControllerProxy.h"

namespace orvane::collada {
namespace {

// Records every call that reaches it.
class CRecordingTimeline : public ITimelineController {
 public:
  // The flag belongs to the test and is written on destruction, so it has to be declared before
  // the pointers that hold the host.
  explicit CRecordingTimeline(bool* destroyed) : mDestroyed(destroyed) {}

  void update(f32 delta) override { calls.push_back("update " + std::to_string(delta)); }
  // The comma operator logs the name first and then yields the value. The numeric answers differ
  // from one query to the next, so a proxy method that forwarded to the wrong host method would
  // show in its result as well as in the log.
  bool wouldLeaveRange(f32) const override { return record("wouldLeaveRange"), true; }
  void setTime(f32 time) override {
    // The cast drops the decimals, so 500.0f is logged as "setTime 500" and not with the six
    // decimals std::to_string gives a float.
    calls.push_back("setTime " + std::to_string(static_cast<int>(time)));
    // getCurrentTime is not overridden here and leaves no entry in the log. Storing the time lets
    // a test see that the proxy answers with the host's value.
    mCurrentTime = time;
  }
  s32 setClipByName(const char*) override { return record("setClipByName"), 4; }
  s32 setClip(s32) override { return record("setClip"), 5; }
  s32 getClipIndex(const char*) const override { return record("getClipIndex"), 6; }
  s32 getClipCount() const override { return record("getClipCount"), 7; }
  f32 getClipStart(s32) const override { return record("getClipStart"), 8.0f; }
  f32 getClipEnd(s32) const override { return record("getClipEnd"), 9.0f; }
  f32 getClipDuration(s32) const override { return record("getClipDuration"), 10.0f; }
  f32 getStart() const override { return record("getStart"), 100.0f; }
  f32 getEnd() const override { return record("getEnd"), 900.0f; }
  f32 getDuration() const override { return record("getDuration"), 800.0f; }
  s32 getClip() const override { return record("getClip"), 2; }
  f32 getClipValue() const override { return record("getClipValue"), 3.0f; }
  const char* getClipName(s32) const override { return record("getClipName"), "walk"; }
  void setLooping(bool) override { record("setLooping"); }
  bool isLooping() const override { return record("isLooping"), true; }
  void setSpeed(f32) override { record("setSpeed"); }
  f32 getSpeed() const override { return record("getSpeed"), 2.5f; }
  void setRange(f32 start, f32 end, bool restart) override {
    calls.push_back("setRange " + std::to_string(static_cast<int>(start)) + " " +
                    std::to_string(static_cast<int>(end)) + " " + (restart ? "true" : "false"));
  }
  void setListener(const ITimelineListenerPtr&) override { record("setListener"); }
  void setUserValue(u64) override { record("setUserValue"); }

  // Mutable because the const queries are logged too.
  mutable std::vector<std::string> calls;

 protected:
  // Protected, so a test can neither place a host on the stack nor delete it directly. It goes
  // when its last reference is released.
  ~CRecordingTimeline() override { *mDestroyed = true; }

 private:
  int record(const char* name) const {
    calls.emplace_back(name);
    return 0;
  }
  bool* mDestroyed;
};

// The proxy's update of 40 must leave the host at 250. Only the host's own update moves it, to 250
// + 40 = 290, and the proxy then answers 290 without having been stepped.
TEST(TimelineControllerProxy, SteppingLeavesTheHostsTime) {
  CTimelineControllerPtr host = new CTimelineController();
  host->setRange(0.0f, 1000.0f, true);
  host->setTime(250.0f);
  ITimelineControllerPtr proxy = new CTimelineControllerProxy(host);
  proxy->update(40.0f);
  EXPECT_EQ(host->getCurrentTime(), 250.0f);
  EXPECT_EQ(proxy->getCurrentTime(), 250.0f) << "the proxy answers the host's time";
  host->update(40.0f);
  EXPECT_EQ(proxy->getCurrentTime(), 290.0f);
}

TEST(TimelineControllerProxy, QueriesAndSettingsReachTheHostInOrder) {
  bool destroyed = false;
  // Held by its concrete type because the test reads the log, which the interface does not offer.
  boost::intrusive_ptr<CRecordingTimeline> host = new CRecordingTimeline(&destroyed);
  ITimelineControllerPtr proxy = new CTimelineControllerProxy(host);
  EXPECT_EQ(proxy->getStart(), 100.0f);
  EXPECT_EQ(proxy->getEnd(), 900.0f);
  EXPECT_TRUE(proxy->isLooping());
  EXPECT_EQ(proxy->getSpeed(), 2.5f);
  proxy->setTime(500.0f);
  proxy->setRange(100.0f, 900.0f, true);
  // Comparing the whole vector checks the order, the arguments of the two setters, and that no
  // call is missing, doubled or added.
  EXPECT_EQ(host->calls, (std::vector<std::string>{"getStart", "getEnd", "isLooping", "getSpeed", "setTime 500",
                                                   "setRange 100 900 true"}));
  EXPECT_EQ(proxy->getCurrentTime(), 500.0f);

  // Emptied so that the next comparison covers only the calls made from here on.
  host->calls.clear();
  EXPECT_TRUE(proxy->wouldLeaveRange(1.0f));
  EXPECT_EQ(proxy->setClipByName("walk"), 4);
  EXPECT_EQ(proxy->setClip(1), 5);
  EXPECT_EQ(proxy->getClipIndex("walk"), 6);
  EXPECT_EQ(proxy->getClipCount(), 7);
  EXPECT_EQ(proxy->getClipStart(0), 8.0f);
  EXPECT_EQ(proxy->getClipEnd(0), 9.0f);
  EXPECT_EQ(proxy->getClipDuration(0), 10.0f);
  EXPECT_EQ(proxy->getDuration(), 800.0f);
  EXPECT_EQ(proxy->getClip(), 2);
  EXPECT_EQ(proxy->getClipValue(), 3.0f);
  EXPECT_STREQ(proxy->getClipName(0), "walk");
  proxy->setLooping(false);
  proxy->setSpeed(3.0f);
  EXPECT_EQ(host->calls,
            (std::vector<std::string>{"wouldLeaveRange", "setClipByName", "setClip", "getClipIndex", "getClipCount",
                                      "getClipStart", "getClipEnd", "getClipDuration", "getDuration", "getClip",
                                      "getClipValue", "getClipName", "setLooping", "setSpeed"}));

  // These three calls must leave the log empty. The recorder would log each of them, so an entry
  // here means the proxy passed one on.
  host->calls.clear();
  proxy->setUserValue(42);
  proxy->setListener(nullptr);
  proxy->update(40.0f);
  EXPECT_TRUE(host->calls.empty()) << "user value, listener and stepping stay with the proxy";
}

TEST(TimelineControllerProxy, KeepsTheHostAliveWhileItLives) {
  bool destroyed = false;
  boost::intrusive_ptr<CRecordingTimeline> host = new CRecordingTimeline(&destroyed);
  ITimelineControllerPtr proxy = new CTimelineControllerProxy(host);
  {
    // This second proxy dies at the closing brace and may give back only its own reference. If it
    // released one too many, the host would be destroyed while the other holders still use it.
    ITimelineControllerPtr second = new CTimelineControllerProxy(host);
  }
  EXPECT_FALSE(destroyed) << "the host animator still holds it";
  // The test's own pointer goes first, which leaves the proxy as the last holder. Dropping the
  // proxy must then destroy the host.
  host.reset();
  EXPECT_FALSE(destroyed) << "the proxy holds it";
  proxy.reset();
  EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace orvane::collada
