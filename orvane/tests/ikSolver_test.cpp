// IK chain descriptions: the default joints of chain type 1, axis limits kept
// inside the axis ranges, inactive axes left alone, directions normalised,
// and the collada factory building a chain from a document's constraints.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "colladaTestSupport.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/scene/CIKSolver.h"

namespace orvane::test {
namespace {

using scene::CIKSolver;
namespace format = bdae::format;

// Checks CIKSolver on its own and through the collada factory, against kDefaults, a table of the
// joints that a chain of type 1 starts with. The solver tests change at most one axis; except
// where only the stored direction matters, ExpectDefaultsExcept then compares the remaining axes
// through ExpectAxis. Captured asserts and log lines tell a reported refusal from a silent skip.
// The factory test writes one document with four solver entries, builds from the first and expects
// null from the other three.
constexpr f32 kPi = 3.14159274f;

// One pair of angles serves twice: an axis nobody has touched has limits equal to its range, so
// ExpectAxis compares low and high with both.
struct ExpectedAxis {
  f32 x, y, z;
  bool active;
  f32 low, high;
};

// Floats are compared for equality, so the table must hold the very values the solver stores. Flag
// must be false, which holds for an axis that no call has changed.
void ExpectAxis(const CIKSolver::axisInfo& info, const ExpectedAxis& e, const std::string& label) {
  EXPECT_EQ(info.Axis.X, e.x) << label;
  EXPECT_EQ(info.Axis.Y, e.y) << label;
  EXPECT_EQ(info.Axis.Z, e.z) << label;
  EXPECT_EQ(info.IsActive, e.active) << label;
  EXPECT_FALSE(info.Flag) << label;
  EXPECT_EQ(info.MinAngle, e.low) << label;
  EXPECT_EQ(info.MaxAngle, e.high) << label;
  EXPECT_EQ(info.minAngleLimit, e.low) << label;
  EXPECT_EQ(info.maxAngleLimit, e.high) << label;
}

// The default joints of chain type 1, joint by joint and axis by axis.
const ExpectedAxis kDefaults[3][3] = {
    {{1, 0, 0, true, -kPi, kPi}, {0, 1, 0, true, -kPi, kPi}, {0, 0, 1, true, -kPi, kPi}},
    {{0, 1, 0, true, 0, kPi}, {0, 1, 0, false, -kPi, kPi}, {0, 0, 1, false, -kPi, kPi}},
    {{1, 0, 0, true, -kPi, kPi}, {0, 1, 0, true, -kPi, kPi}, {0, 0, 1, true, -kPi, kPi}},
};

// Every axis but the ones named keeps its default.
void ExpectDefaultsExcept(const CIKSolver& solver, std::initializer_list<std::pair<u32, u32>> changed) {
  // The table and the loops cover three joints. A failed ASSERT returns from this helper before
  // Joints is indexed, but the calling test goes on.
  ASSERT_EQ(solver.getJointCount(), 3u);
  for (u32 j = 0; j < 3; ++j)
    for (u32 a = 0; a < 3; ++a) {
      bool skip = false;
      // An empty list leaves skip false, so all nine axes are compared; {{0, 1}} leaves eight.
      for (const auto& [cj, ca] : changed) skip |= cj == j && ca == a;
      if (!skip)
        ExpectAxis(solver.Joints[j].Axes[a], kDefaults[j][a],
                   "joint " + std::to_string(j) + " axis " + std::to_string(a));
    }
}

TEST(IKSolver, ChainTypeOneHasTheDefaultJointsAndOtherTypesNone) {
  // Declared before the solver is built, so that reports from the constructor are counted too.
  AssertCapture asserts;
  const scene::CIKSolverPtr arm = new CIKSolver("arm", 1);
  EXPECT_EQ(arm->getBoneCount(), 3);
  EXPECT_EQ(arm->getName(), "arm");
  ExpectDefaultsExcept(*arm, {});
  EXPECT_TRUE(asserts.empty());

  const scene::CIKSolverPtr other = new CIKSolver("other", 2);
  EXPECT_EQ(other->getBoneCount(), 0);
  EXPECT_EQ(other->getJointCount(), 0u);
  // A chain type without joints still gives an object. The bone count of 0 is reported once, while
  // the comparison of sizes holds, 0 against 0, and reports nothing.
  EXPECT_EQ(asserts.count("getBoneCount() > 0"), 1);
  EXPECT_EQ(asserts.count("Joints.size() == getBoneCount()"), 0);
}

TEST(IKSolver, LimitsStayInsideTheAxisRange) {
  struct Case {
    const char* label;
    // Joint 1 axis 0 has the range [0, pi], so a request of (-1, 2) is stored as (0, 2): the low
    // end is raised and the high end kept.
    u32 joint, axis;
    f32 low, high;
    f32 storedLow, storedHigh;
    // Reports for both ends together. They concern -pi and pi, not the axis's own range: (-4, 4)
    // gives two, while (-1, 2) gives none although its low end is clamped to 0.
    int limitReports;
  } cases[] = {
      {"(-4, 4) on a [-pi, pi] axis", 0, 0, -4.0f, 4.0f, -kPi, kPi, 2},
      {"(-1, 2) on joint 1 axis 0", 1, 0, -1.0f, 2.0f, 0.0f, 2.0f, 0},
      {"(-1, 1) on joint 2 axis 2", 2, 2, -1.0f, 1.0f, -1.0f, 1.0f, 0},
  };
  for (const Case& c : cases) {
    AssertCapture asserts;
    const scene::CIKSolverPtr solver = new CIKSolver("chain", 1);
    EXPECT_TRUE(solver->setAxisAngleLimits(c.joint, c.axis, core::vector3df(0, 0, 2), true, c.low, c.high))
        << c.label;
    const CIKSolver::axisInfo& info = solver->Joints[c.joint].Axes[c.axis];
    EXPECT_EQ(info.minAngleLimit, c.storedLow) << c.label;
    EXPECT_EQ(info.maxAngleLimit, c.storedHigh) << c.label;
    // Setting limits must leave the range itself as it was.
    EXPECT_EQ(info.MinAngle, kDefaults[c.joint][c.axis].low) << c.label;
    EXPECT_EQ(info.MaxAngle, kDefaults[c.joint][c.axis].high) << c.label;
    // Flag is false in a default axis, so true here comes from the call.
    EXPECT_TRUE(info.Flag) << c.label;
    EXPECT_EQ(asserts.count("minAngleLimit >= -tbx::PI && minAngleLimit <= tbx::PI") +
                  asserts.count("maxAngleLimit >= -tbx::PI && maxAngleLimit <= tbx::PI"),
              c.limitReports)
        << c.label;
    ExpectDefaultsExcept(*solver, {{c.joint, c.axis}});
  }
}

TEST(IKSolver, DirectionsAreNormalisedUnlessZero) {
  struct Case {
    // (3, 0, 4) has length 5 and is stored as (0.6, 0, 0.8). A zero vector has no length to divide
    // by; it stays zero and the call still succeeds.
    core::vector3df direction, stored;
  } cases[] = {
      {{0, 0, 2}, {0, 0, 1}},
      {{0, 0, 0}, {0, 0, 0}},
      {{3, 0, 4}, {0.6f, 0, 0.8f}},
  };
  for (const Case& c : cases) {
    const scene::CIKSolverPtr solver = new CIKSolver("chain", 1);
    ASSERT_TRUE(solver->setAxisAngleLimits(0, 1, c.direction, false, -1, 1));
    const core::vector3df& axis = solver->Joints[0].Axes[1].Axis;
    EXPECT_FLOAT_EQ(axis.X, c.stored.X);
    EXPECT_FLOAT_EQ(axis.Y, c.stored.Y);
    EXPECT_FLOAT_EQ(axis.Z, c.stored.Z);
  }
}

TEST(IKSolver, AnInactiveAxisIsReportedAndKept) {
  AssertCapture asserts;
  const scene::CIKSolverPtr solver = new CIKSolver("chain", 1);
  // Joint 1 axis 1 is one of the two inactive axes in kDefaults.
  EXPECT_FALSE(solver->setAxisAngleLimits(1, 1, core::vector3df(1, 0, 0), true, -1, 1));
  EXPECT_EQ(asserts.count("axisInfo.IsActive"), 1);
  ExpectDefaultsExcept(*solver, {});
}

TEST(IKSolver, JointsAndAxesOutOfRangeAreRefusedWithAnErrorLine) {
  LogCapture log;
  AssertCapture asserts;
  const scene::CIKSolverPtr solver = new CIKSolver("chain", 1);
  // Valid indices run from 0 to 2, so the pairs try the first index past the end and a far one.
  const std::pair<u32, u32> bad[] = {{3, 0}, {255, 0}, {0, 3}, {2, 255}};
  for (const auto& [joint, axis] : bad) {
    // Clearing here makes the error count belong to one pair.
    log.clear();
    EXPECT_FALSE(solver->setAxisAngleLimits(joint, axis, core::vector3df(1, 0, 0), true, -1, 1))
        << joint << "/" << axis;
    int errors = 0;
    for (const auto& line : log.lines()) errors += line.level == ELL_ERROR;
    EXPECT_EQ(errors, 1) << joint << "/" << axis;
  }
  ExpectDefaultsExcept(*solver, {});
  EXPECT_TRUE(asserts.empty());
  // A chain without joints has no valid index at all, so even joint 0 axis 0 is refused.
  const scene::CIKSolverPtr empty = new CIKSolver("none", 0);
  EXPECT_FALSE(empty->setAxisAngleLimits(0, 0, core::vector3df(1, 0, 0), true, -1, 1));
}

// The empty subclass gives the test its own suite name, which gtest takes from the fixture class.
class IKSolverFactoryTest : public ColladaTest {};

// The factory applies the enabled constraints whose axis is active and whose
// direction the document gives, with the limits clamped to the axis range.
TEST_F(IKSolverFactoryTest, OperationFiftyThreeAppliesTheUsableConstraints) {
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  bdae::IKDescription arm;
  arm.name = "arm";
  // A row starts with the enabled switch; its third and fourth numbers are joint and axis, and the
  // last two are the limits.
  arm.constraints = {
      {1, 1, 0, 1, -4.0f, 1.0f},  // applied: limits [-pi, 1]
      {0, 1, 0, 0, -1.0f, 1.0f},  // disabled
      {1, 0, 1, 1, -1.0f, 1.0f},  // inactive axis
      {1, 0, 2, 2, -1.0f, 1.0f},  // no direction given
      {1, 0, 1, 0, -1.0f, 2.0f},  // a direction of another kind
      {1, 0, 3, 0, -1.0f, 1.0f},  // joint out of range
      {1, 0, 0, 3, -1.0f, 1.0f},  // axis out of range
      {1, 0, 2, 0, nan, 1.0f},    // a limit that is not a number
  };
  bdae::IKAxisDirection up;
  up.joint = 0, up.axis = 1;
  // Length 2 on purpose: the value 1 expected in Axis.Y below shows that this road normalises as
  // well.
  up.direction[0] = 0, up.direction[1] = 2, up.direction[2] = 0;
  bdae::IKAxisDirection inactive = up;
  inactive.joint = 1, inactive.axis = 1;
  bdae::IKAxisDirection otherKind = up;
  otherKind.joint = 1, otherKind.axis = 0, otherKind.kind = 2;
  bdae::IKAxisDirection far = up;
  // Gives the row with the NaN limit a direction, so that the limit is what stops it and not a
  // missing direction.
  far.joint = 2, far.axis = 0;
  arm.axes = {up, inactive, otherKind, far};
  // The three variants differ from arm in one field each, so a null result can be put down to that
  // field.
  bdae::IKDescription unsupported = arm;
  unsupported.unsupported = 1;
  bdae::IKDescription secondKind = arm;
  secondKind.kind = 2;
  bdae::IKDescription secondChainKind = arm;
  secondChainKind.chainKind = 0;

  bdae::DocumentWriter doc;
  const bdae::Place solvers = doc.library(format::kRootIKSolvers, 4, format::kIKSolverSize);
  bdae::IKSolver(doc, solvers, arm);
  bdae::IKSolver(doc, solvers.at(format::kIKSolverSize), unsupported);
  bdae::IKSolver(doc, solvers.at(2 * format::kIKSolverSize), secondKind);
  bdae::IKSolver(doc, solvers.at(3 * format::kIKSolverSize), secondChainKind);
  collada::CColladaDatabase database(Write("ik.bdae", doc.finish()).c_str());
  ASSERT_EQ(database.getIKSolverCount(), 4u);
  collada::CColladaFactory& factory = *database.getFactory();

  AssertCapture asserts;
  // Drops lines logged while the database was opened, which would spoil the error count below.
  mLog.clear();
  const collada::IReferenceCountedPtr built = factory.createIKSolver(database, database.getIKSolver(0));
  auto* solver = dynamic_cast<CIKSolver*>(built.get());
  ASSERT_NE(solver, nullptr);
  EXPECT_EQ(solver->getName(), "arm");
  const CIKSolver::axisInfo& applied = solver->Joints[0].Axes[1];
  EXPECT_EQ(applied.Axis.Y, 1.0f);
  EXPECT_EQ(applied.Axis.X, 0.0f);
  EXPECT_TRUE(applied.Flag);
  EXPECT_EQ(applied.minAngleLimit, -kPi);
  EXPECT_EQ(applied.maxAngleLimit, 1.0f);
  ExpectDefaultsExcept(*solver, {{0, 1}});
  int errors = 0;
  for (const auto& line : mLog.lines()) errors += line.level == ELL_ERROR;
  // Joint 3, axis 3 and the NaN limit log one line each. The disabled row, the inactive axis, the
  // missing direction and the other kind are passed over without an error.
  EXPECT_EQ(errors, 3) << "joint, axis and limit out of range";
  EXPECT_TRUE(asserts.empty()) << "clamped limits and skipped inactive axes report nothing";

  for (s32 i = 1; i < 4; ++i) EXPECT_FALSE(factory.createIKSolver(database, database.getIKSolver(i))) << i;
  EXPECT_FALSE(factory.createIKSolver(database, nullptr));
}

}  // namespace
}  // namespace orvane::test
