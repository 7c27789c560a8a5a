// The forces of a particle system: their order of action, removal, and the
// registry of links between force nodes and emitter nodes that adds and
// removes them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "orvane/collada/particlesystem/CColladaParticleSystemForceLinksManager.h"
#include "particleSystemTestSupport.h"

namespace orvane::collada::ps::test {
namespace {

// Records its name in a shared log each time it acts.
class CTestForce : public IParticleForce {
 public:
  // The counter is optional: with the default null pointer the destructor counts nothing.
  CTestForce(std::string name, s32 order, std::vector<std::string>* log, int* destroyed = nullptr)
      : IParticleForce(nullptr, order), mName(std::move(name)), mLog(log), mDestroyed(destroyed) {}
  // Shows when the system destroys a force it was given, since the tests do not delete forces
  // themselves.
  ~CTestForce() override {
    if (mDestroyed) ++*mDestroyed;
  }
  // An empty range is not logged, so the order tests need live particles: see keepAlive.
  void apply(u32 first, u32 last, IColladaParticleSystem&) override {
    if (last > first) mLog->push_back(mName);
  }
  const std::string& name() const { return mName; }

 private:
  std::string mName;
  std::vector<std::string>* mLog;
  int* mDestroyed;
};

// The log is cleared first, so the result holds the names from a single update.
std::vector<std::string> actingOrder(CParticleSystemDriver& d, std::vector<std::string>& log) {
  log.clear();
  d.system->update(0.05f);
  return log;
}

// With these settings an update of 0.05 s yields 5 particles, so the forces get a range that is
// not empty. The reset comes last, so that the system starts over with the settings in place.
void keepAlive(CParticleSystemDriver& d) {
  d.param<f32>(8) = 100.0f;
  d.param<u32>(14) = 20;
  d.param<f32>(76) = 100.0f;
  d.system->reset();
}

// Equal order numbers keep the order of addition, as in a stable sort: orders 1, 0, 1, 0 for A to
// D act as B, D, A, C.
TEST(ParticleForces, ActInTheOrderOfTheirOrderNumbersThenOfAddition) {
  struct Case {
    std::vector<s32> orders;
    std::vector<std::string> acting;
  };
  const Case cases[] = {
      {{2, 0, 1}, {"B", "C", "A"}},
      {{1, 0, 1, 0}, {"B", "D", "A", "C"}},
      {{0, 0, 0}, {"A", "B", "C"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    CParticleSystemDriver d;
    keepAlive(d);
    // The names follow the index, A for 0, and addForce returns the number of forces after the
    // addition.
    for (size_t i = 0; i < c.orders.size(); ++i)
      EXPECT_EQ(d.system->addForce(new CTestForce(std::string(1, char('A' + i)), c.orders[i], &log)), i + 1);
    EXPECT_EQ(actingOrder(d, log), c.acting);
    EXPECT_EQ(actingOrder(d, log), c.acting) << "the order holds from update to update";
  }
}

TEST(ParticleForces, RemovalByIndexOutsideTheListDoesNothing) {
  std::vector<std::string> log;
  int destroyed = 0;
  CParticleSystemDriver d;
  keepAlive(d);
  for (const char* name : {"A", "B", "C"}) d.system->addForce(new CTestForce(name, 0, &log, &destroyed));
  // With three forces, 3 is the first index past the end and -1 would be huge if taken as
  // unsigned.
  for (const s32 index : {3, -1, 100}) d.system->removeForce(index);
  EXPECT_EQ(d.system->forces.size(), 3u);
  EXPECT_EQ(destroyed, 0);
  // Removal destroys the force as well as taking it off the list, and the others keep their order.
  d.system->removeForce(1);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(actingOrder(d, log), (std::vector<std::string>{"A", "C"}));
}

TEST(ParticleForces, ASystemWithoutForcesAdvancesAsUsual) {
  CParticleSystemDriver d;
  keepAlive(d);
  d.system->update(0.05f);
  EXPECT_EQ(d.count(), 5u);
  EXPECT_TRUE(d.system->forces.empty());
}

// ---------------------------------------------------------------------------
// Links.

class CTestEmitterNode : public IParticleEmitterNode {
 public:
  // The driver member is already constructed when this body runs, so it can be set up here.
  CTestEmitterNode() { keepAlive(driver); }
  CColladaParticleSystem* getParticleSystem() override { return driver.system; }
  CParticleSystemDriver driver;
};

// Stands in for a scene node that can act on several emitters: it makes a separate force for each
// attachment.
class CTestForceNode : public IParticleForceNode {
 public:
  CTestForceNode(std::string name, s32 order, std::vector<std::string>* log)
      : mName(std::move(name)), mOrder(order), mLog(log) {}
  IParticleForce* attachToEmitter(IParticleEmitterNode* emitter) override {
    // The system takes over the new force; the node keeps no pointer to it.
    auto* force = new CTestForce(mName, mOrder, mLog);
    emitter->getParticleSystem()->addForce(force);
    // The caller gets the address of this very force. Its index in the list would not do to find
    // it again, as sorting can change that.
    return force;
  }

 private:
  std::string mName;
  s32 mOrder;
  std::vector<std::string>* mLog;
};

using Links = CColladaParticleSystemForceLinksManager;

// The names are sorted so that a comparison does not depend on the order the system holds its
// forces in. The cast is valid because the forces on these emitters come from CTestForceNode.
std::vector<std::string> forceNames(const CTestEmitterNode& emitter) {
  std::vector<std::string> names;
  for (const IParticleForce* force : emitter.driver.system->forces)
    names.push_back(static_cast<const CTestForce*>(force)->name());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ForceLinks, LinkingTwiceIsRefused) {
  std::vector<std::string> log;
  CTestEmitterNode emitter;
  CTestForceNode force("F", 0, &log);
  EXPECT_TRUE(Links::addLink(&force, &emitter));
  EXPECT_FALSE(Links::addLink(&force, &emitter));
  EXPECT_TRUE(Links::hasLink(&force, &emitter));
  // One force shows that the refused call did not attach a second one before it was turned down.
  EXPECT_EQ(emitter.driver.system->forces.size(), 1u);
  // The registry is reached through static calls and outlasts the test, while the nodes are
  // locals. The links are removed before the nodes go out of scope, or it would keep pointers to
  // dead nodes.
  EXPECT_EQ(Links::removeEmitterLinks(&emitter), 1);
}

TEST(ForceLinks, RemovingALinkRemovesItsOwnForce) {
  std::vector<std::string> log;
  CTestEmitterNode emitter;
  CTestForceNode f1("F1", 0, &log);
  CTestForceNode f2("F2", 0, &log);
  CTestForceNode f3("F3", 0, &log);
  for (CTestForceNode* force : {&f1, &f2, &f3}) ASSERT_TRUE(Links::addLink(force, &emitter));
  EXPECT_TRUE(Links::removeLink(&f2, &emitter));
  // The link is gone after the first call, so a repeat finds nothing and leaves F1 and F3 in
  // place.
  EXPECT_FALSE(Links::removeLink(&f2, &emitter));
  EXPECT_EQ(forceNames(emitter), (std::vector<std::string>{"F1", "F3"}));
  EXPECT_EQ(Links::removeEmitterLinks(&emitter), 2);
}

TEST(ForceLinks, RemovalFollowsTheLinkAfterTheForcesWereSorted) {
  // F1 (order 1) linked before F2 (order 0): sorting puts F2's force first.
  std::vector<std::string> log;
  CTestEmitterNode emitter;
  CTestForceNode f1("F1", 1, &log);
  CTestForceNode f2("F2", 0, &log);
  Links::addLink(&f1, &emitter);
  Links::addLink(&f2, &emitter);
  EXPECT_EQ(actingOrder(emitter.driver, log), (std::vector<std::string>{"F2", "F1"}));
  // F1 was linked first but its force now stands at index 1. A removal that went by the order of
  // linking would take F2's force instead.
  EXPECT_TRUE(Links::removeLink(&f1, &emitter));
  EXPECT_EQ(forceNames(emitter), (std::vector<std::string>{"F2"}));
  EXPECT_EQ(actingOrder(emitter.driver, log), (std::vector<std::string>{"F2"}));
  EXPECT_EQ(Links::removeEmitterLinks(&emitter), 1);
}

TEST(ForceLinks, RemovingAnEmittersLinksLeavesOtherEmitters) {
  std::vector<std::string> log;
  CTestEmitterNode emitter;
  CTestEmitterNode other;
  CTestForceNode f1("F1", 0, &log);
  CTestForceNode f2("F2", 1, &log);
  CTestForceNode f3("F3", 0, &log);
  // Three nodes linked to two emitters make six links and six separate forces.
  for (CTestForceNode* force : {&f1, &f2, &f3}) {
    Links::addLink(force, &emitter);
    Links::addLink(force, &other);
  }
  std::vector<IParticleForceNode*> linked;
  Links::getLinkedForces(&emitter, linked);
  // The nodes come back in the order they were linked, not by order number: f2 has order 1 and
  // still stands second.
  EXPECT_EQ(linked, (std::vector<IParticleForceNode*>{&f1, &f2, &f3}));
  EXPECT_EQ(Links::removeEmitterLinks(&emitter), 3);
  EXPECT_TRUE(emitter.driver.system->forces.empty());
  EXPECT_EQ(other.driver.system->forces.size(), 3u);
  EXPECT_TRUE(Links::hasLink(&f2, &other));
  std::vector<IParticleEmitterNode*> emitters;
  Links::getLinkedEmitters(&f2, emitters);
  EXPECT_EQ(emitters, (std::vector<IParticleEmitterNode*>{&other}));
  // Removing from the force's side also takes the force out of the emitter's system; the first
  // emitter's link to f2 went earlier, so one is left.
  EXPECT_EQ(Links::removeForceLinks(&f2), 1);
  EXPECT_EQ(forceNames(other), (std::vector<std::string>{"F1", "F3"}));
  CTestForceNode unlinked("U", 0, &log);
  EXPECT_EQ(Links::removeForceLinks(&unlinked), 0);
  EXPECT_EQ(Links::removeEmitterLinks(&other), 2);
}

TEST(ForceLinks, NullNodesAreReportedAndChangeNothing) {
  std::vector<std::string> log;
  CTestEmitterNode emitter;
  CTestForceNode force("F", 0, &log);
  orvane::test::AssertCapture asserts;
  EXPECT_FALSE(Links::addLink(nullptr, &emitter));
  EXPECT_FALSE(Links::addLink(&force, nullptr));
  EXPECT_FALSE(Links::removeLink(nullptr, &emitter));
  EXPECT_FALSE(Links::hasLink(&force, nullptr));
  EXPECT_EQ(asserts.count("force && emitter"), 4);
  EXPECT_EQ(Links::removeForceLinks(nullptr), 0);
  EXPECT_EQ(Links::removeEmitterLinks(nullptr), 0);
  // The list starts with an entry to show that it is emptied even when the emitter is null.
  std::vector<IParticleForceNode*> forces{&force};
  Links::getLinkedForces(nullptr, forces);
  EXPECT_TRUE(forces.empty());
  // The condition "force && emitter" contains both words, so its 4 reports count twice, 8 in all;
  // the three calls with a single node add 3, giving 11.
  const int conditions = asserts.count("force") + asserts.count("emitter");
  EXPECT_EQ(conditions, 4 * 2 + 3);
  EXPECT_TRUE(emitter.driver.system->forces.empty());
}

}  // namespace
}  // namespace orvane::collada::ps::test
