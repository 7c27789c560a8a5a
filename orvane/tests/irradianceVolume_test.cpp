// Irradiance samples (their arithmetic and shader constants), irradiance
// volumes (grid look-up, trilinear sampling, distance) and the volume set
// answering a volume's grid value at a point.
#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "orvane/scene/CIrradianceVolume.h"
#include "orvane/scene/CIrradianceVolumeSet.h"
#include "orvane/scene/ILightProvider.h"
#include "orvane/scene/SIrradianceSample.h"

namespace orvane::test {
namespace {

using scene::CIrradianceVolume;
using scene::SIrradiance;
using scene::SIrradianceSample;
using core::vector3df;

// Each expected value is rebuilt from s, the square root of pi, so a constant that lost a factor
// of 2 or took the wrong root fails on its own line.
TEST(IrradianceSample, ConstantsAreTheShaderEvaluationsOwn) {
  const f32 s = std::sqrt(std::numbers::pi_v<f32>);
  const scene::SIrradianceConstants& k = scene::getIrradianceConstants();
  EXPECT_FLOAT_EQ(k.K0, 1.0f / (2.0f * s));
  EXPECT_FLOAT_EQ(k.K1, std::sqrt(3.0f) / (3.0f * s));
  EXPECT_FLOAT_EQ(k.K2, std::sqrt(15.0f) / (8.0f * s));
  EXPECT_FLOAT_EQ(k.K3, std::sqrt(5.0f) / (16.0f * s));
  EXPECT_FLOAT_EQ(k.K4, std::sqrt(15.0f) / (16.0f * s));
  // A literal value checks s as well: 1 / (2 x 1.7724539) = 0.2820948. The ratios above would
  // still agree if both sides used the same wrong pi.
  EXPECT_NEAR(k.K0, 0.2820948f, 1e-6f);
}

// The direction and one coefficient are set before setAmbient, so the zeros expected below hold
// only if it clears the whole sample and does not merely write the constant terms.
TEST(IrradianceSample, AnAmbientSampleGivesOnlyTheConstantTerm) {
  SIrradianceSample sample;
  sample.Direction = vector3df(0, 1, 0);
  sample.Coefficients[1][5] = 7.0f;
  sample.setAmbient(vector3df(1, 1, 1));
  EXPECT_EQ(sample.Direction, vector3df(0, 0, 0)) << "cleared first";
  SIrradiance out;
  // No expected result is 99, so an element of Colors that getShaderConstants leaves unwritten
  // shows up in the checks.
  for (auto& v : out.Colors)
    for (f32& f : v) f = 99.0f;
  sample.getShaderConstants(out);
  const f32 k0 = scene::getIrradianceConstants().K0;
  for (u32 c = 0; c < 3; ++c) {
    EXPECT_EQ(out.Colors[c][0], 0.0f);
    EXPECT_EQ(out.Colors[c][1], 0.0f);
    EXPECT_EQ(out.Colors[c][2], 0.0f);
    // Exact equality is possible here: the constant element is K0 x 1 - K3 x 0, which is K0
    // without rounding.
    EXPECT_EQ(out.Colors[c][3], k0) << "channel " << c;
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(out.Colors[3 + c][i], 0.0f) << "quadratic " << c;
  }
  for (u32 i = 0; i < 4; ++i) EXPECT_EQ(out.Colors[6][i], 0.0f);
}

TEST(IrradianceSample, ShaderConstantsPlaceEveryCoefficient) {
  // Channel c's coefficient i is 1 + i + 10c.
  SIrradianceSample sample;
  // The channels hold 1 to 9, 11 to 19 and 21 to 29. As no value occurs twice, a swapped channel
  // or coefficient changes the result.
  for (u32 c = 0; c < 3; ++c)
    for (u32 i = 0; i < 9; ++i) sample.Coefficients[c][i] = 1.0f + static_cast<f32>(i + 10 * c);
  sample.Direction = vector3df(0, 0, 1);
  sample.Color = vector3df(0.5f, 0.25f, 2.0f);
  SIrradiance out;
  sample.getShaderConstants(out);
  const scene::SIrradianceConstants& k = scene::getIrradianceConstants();
  // Rows 0 to 2 hold the linear and constant terms of one channel each and rows 3 to 5 its first
  // four quadratic terms. The fifth quadratic term of all three channels shares row 6, one column
  // per channel.
  for (u32 c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    const auto l = [c](u32 i) { return 1.0f + static_cast<f32>(i + 10 * c); };
    // L00, L1-1, L10, L11, L2-2, L2-1, L20, L21, L22 are 0 to 8.
    EXPECT_FLOAT_EQ(out.Colors[c][0], -k.K1 * l(3));
    EXPECT_FLOAT_EQ(out.Colors[c][1], -k.K1 * l(1));
    EXPECT_FLOAT_EQ(out.Colors[c][2], k.K1 * l(2));
    // The L20 term is proportional to 3z² - 1. Its -1 part does not depend on the direction and is
    // folded into the constant here; the 3z² part is the factor 3 x K3 in the quadratic row. For
    // channel 0 this element is K0 x 1 - K3 x 7.
    EXPECT_FLOAT_EQ(out.Colors[c][3], k.K0 * l(0) - k.K3 * l(6));
    EXPECT_FLOAT_EQ(out.Colors[3 + c][0], k.K2 * l(4));
    EXPECT_FLOAT_EQ(out.Colors[3 + c][1], -k.K2 * l(5));
    EXPECT_FLOAT_EQ(out.Colors[3 + c][2], 3.0f * k.K3 * l(6));
    EXPECT_FLOAT_EQ(out.Colors[3 + c][3], -k.K2 * l(7));
    EXPECT_FLOAT_EQ(out.Colors[6][c], k.K4 * l(8));
  }
  EXPECT_EQ(out.SpecularDirection[2], 1.0f);
  EXPECT_EQ(out.SpecularIntensity[0], 0.5f);
  EXPECT_EQ(out.SpecularIntensity[1], 0.25f);
  EXPECT_EQ(out.SpecularIntensity[2], 2.0f);
}

// All coefficients get the same value, so the tests below can read any one of them to stand for
// the rest.
SIrradianceSample Filled(f32 value, const vector3df& direction, const vector3df& color) {
  SIrradianceSample sample;
  for (auto& channel : sample.Coefficients)
    for (f32& c : channel) c = value;
  sample.Direction = direction;
  sample.Color = color;
  return sample;
}

// add and scale change a in place, (2 + 5) x 0.5 = 3.5, while getScaled leaves b alone and returns
// 5 x 2 = 10 in a new sample. Direction and colour are not carried into that new sample.
TEST(IrradianceSample, ArithmeticTouchesOnlyTheCoefficients) {
  SIrradianceSample a = Filled(2.0f, vector3df(1, 0, 0), vector3df(3, 3, 3));
  const SIrradianceSample b = Filled(5.0f, vector3df(0, 1, 0), vector3df(9, 9, 9));
  a.add(b);
  EXPECT_EQ(a.Coefficients[2][8], 7.0f);
  EXPECT_EQ(a.Direction, vector3df(1, 0, 0));
  EXPECT_EQ(a.Color, vector3df(3, 3, 3));
  a.scale(0.5f);
  EXPECT_EQ(a.Coefficients[0][0], 3.5f);
  EXPECT_EQ(a.Color, vector3df(3, 3, 3));
  const SIrradianceSample scaled = b.getScaled(2.0f);
  EXPECT_EQ(scaled.Coefficients[1][4], 10.0f);
  EXPECT_EQ(scaled.Direction, vector3df(0, 0, 0)) << "a new cleared sample";
  EXPECT_EQ(scaled.Color, vector3df(0, 0, 0));
  a.clear();
  EXPECT_EQ(a, SIrradianceSample());
}

// The directions have lengths 2 and 4 on purpose: they are mixed as they are and normalised
// afterwards. At t = 0.25 the mix is 0.75 x (2, 0, 0) + 0.25 x (0, 0, 4) = (1.5, 0, 1);
// normalising first would give another angle. The end points come out with unit length too, and t
// outside 0 to 1 gives the nearer end.
TEST(IrradianceSample, LerpClampsAndRenormalisesTheDirection) {
  const SIrradianceSample a = Filled(2.0f, vector3df(2, 0, 0), vector3df(1, 1, 1));
  const SIrradianceSample b = Filled(6.0f, vector3df(0, 0, 4), vector3df(3, 5, 7));
  struct Case {
    f32 t;
    f32 coefficient;
    vector3df direction;
    vector3df color;
  };
  const f32 root5 = std::sqrt(5.0f);
  const Case cases[] = {
      {1.5f, 6.0f, {0, 0, 1}, {3, 5, 7}},
      {1.0f, 6.0f, {0, 0, 1}, {3, 5, 7}},
      {-1.0f, 2.0f, {1, 0, 0}, {1, 1, 1}},
      {0.25f, 3.0f, {1.5f / std::sqrt(1.5f * 1.5f + 1.0f), 0, 1.0f / std::sqrt(1.5f * 1.5f + 1.0f)}, {1.5f, 2, 2.5f}},
      {0.5f, 4.0f, {1.0f / root5, 0, 2.0f / root5}, {2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const SIrradianceSample r = SIrradianceSample::lerp(a, b, c.t);
    for (const auto& channel : r.Coefficients)
      for (f32 v : channel) EXPECT_FLOAT_EQ(v, c.coefficient);
    EXPECT_NEAR(r.Direction.X, c.direction.X, 1e-6f);
    EXPECT_NEAR(r.Direction.Y, c.direction.Y, 1e-6f);
    EXPECT_NEAR(r.Direction.Z, c.direction.Z, 1e-6f);
    EXPECT_FLOAT_EQ(r.Color.X, c.color.X);
    EXPECT_FLOAT_EQ(r.Color.Y, c.color.Y);
    EXPECT_FLOAT_EQ(r.Color.Z, c.color.Z);
  }
  // Opposite directions cancel out and stay zero.
  const SIrradianceSample back = Filled(0.0f, vector3df(-2, 0, 0), vector3df());
  // The mix has length 0 here. Dividing by that length would give NaN, which compares unequal to
  // zero, so this also checks that the division is skipped.
  EXPECT_EQ(SIrradianceSample::lerp(a, back, 0.5f).Direction, vector3df(0, 0, 0));
}

// Only the part of the offset outside the box counts: (5, 6, 2) lies (3, 4, 0) past the maximum
// corner, a distance of 5. Points on the surface count as inside.
TEST(IrradianceVolume, DistanceIsZeroInsideAndEuclideanOutside) {
  const CIrradianceVolume volume(core::aabbox3df(0, 0, 0, 2, 2, 2), vector3df(1, 1, 1), 3, 3, 3);
  struct Case {
    vector3df point;
    f32 expected;
  };
  const Case cases[] = {
      {{1, 1, 1}, 0.0f}, {{2, 2, 2}, 0.0f}, {{0, 1, 2}, 0.0f}, {{5, 6, 2}, 5.0f}, {{-3, -4, 0}, 5.0f}, {{1, 1, -2}, 2.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(volume.getDistance(c.point), c.expected) << c.point.X << " " << c.point.Y;
}

// A 2 x 2 x 2 grid over (0, 0, 0)-(2, 2, 2), cell size 2: every coefficient
// of cell (x, y, z) is x + 2y + 4z, its colour that value thrice and its
// direction (0, 0, 1). Trilinear sampling of that is exact: at a point p the
// value is p.x / 2 + p.y + 2 p.z.
CIrradianceVolume Grid(const vector3df& cellSize = vector3df(2, 2, 2), s32 nx = 2) {
  CIrradianceVolume volume(core::aabbox3df(0, 0, 0, 2, 2, 2), cellSize, nx, 2, 2);
  std::vector<SIrradianceSample>& layer = volume.getLayer(volume.addLayer());
  for (s32 z = 0; z < 2; ++z)
    for (s32 y = 0; y < 2; ++y)
      for (s32 x = 0; x < nx; ++x) {
        const f32 v = static_cast<f32>(x + 2 * y + 4 * z);
        // Cells are stored with x running fastest, then y, then z. With nx = 2, cell (1, 0, 1) is
        // at 1 + (0 + 1 x 2) x 2 = 5. A different order here would mismatch getCell and sample.
        layer[static_cast<size_t>(x + (y + z * 2) * nx)] = Filled(v, vector3df(0, 0, 1), vector3df(v));
      }
  return volume;
}

// Each index is clamped on its own axis: (0, 7, 9) becomes (0, 1, 1), which holds 2 + 4 = 6, and
// (-3, 2, -1) becomes (0, 1, 0), which holds 2.
TEST(IrradianceVolume, CellsClampToTheGrid) {
  const CIrradianceVolume volume = Grid();
  struct Case {
    s32 x, y, z;
    f32 expected;
  };
  const Case cases[] = {{0, 0, 0, 0}, {1, 1, 1, 7}, {-1, 0, 0, 0}, {5, 0, 0, 1}, {0, 7, 9, 6}, {-3, 2, -1, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(volume.getCell(c.x, c.y, c.z, 0).Coefficients[0][0], c.expected) << c.x << " " << c.y << " " << c.z;
}

// The point (0.5, 1.5, 0.25) gives 0.25 + 1.5 + 0.5 = 2.25. At the maximum corner the sample is
// the last cell itself, with no cell beyond it to blend in. An infinite x goes to the minimum,
// unlike a finite 9, which goes to the maximum.
TEST(IrradianceVolume, SamplingIsTrilinear) {
  const CIrradianceVolume volume = Grid();
  struct Case {
    const char* name;
    vector3df point;
    f32 expected;
  };
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  const f32 inf = std::numeric_limits<f32>::infinity();
  const Case cases[] = {
      {"centre", {1, 1, 1}, 3.5f},
      {"face x = 0", {0, 1, 1}, 3.0f},
      {"face x = 2", {2, 1, 1}, 4.0f},
      {"face y = 0", {1, 0, 1}, 2.5f},
      {"face y = 2", {1, 2, 1}, 4.5f},
      {"face z = 0", {1, 1, 0}, 1.5f},
      {"face z = 2", {1, 1, 2}, 5.5f},
      {"inside", {0.5f, 1.5f, 0.25f}, 2.25f},
      {"maximum corner", {2, 2, 2}, 7.0f},
      // Outside: the nearest point of the surface.
      {"beyond x", {9, 1, 1}, 4.0f},
      {"below a corner", {-5, -5, -5}, 0.0f},
      {"beside a face", {1, 1, -3}, 1.5f},
      // Coordinates that are not finite sample the minimum on their axis.
      {"NaN x", {nan, 1, 1}, 3.0f},
      {"infinite", {inf, -inf, inf}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SIrradianceSample s = volume.sample(c.point, 0);
    for (const auto& channel : s.Coefficients)
      for (f32 v : channel) EXPECT_FLOAT_EQ(v, c.expected);
    EXPECT_FLOAT_EQ(s.Color.Y, c.expected);
    // All cells share one unit direction, so blending must return it unchanged whatever the
    // weights are.
    EXPECT_EQ(s.Direction, vector3df(0, 0, 1));
  }
}

TEST(IrradianceVolume, DegenerateGridsNeverDivideOrReadOutside) {
  // A cell size of 0 on x samples cell 0 on that axis: 2y + 4z with y, z at 0.5.
  EXPECT_FLOAT_EQ(Grid(vector3df(0, 2, 2)).sample(vector3df(1.5f, 1, 1), 0).Coefficients[0][0], 3.0f);
  // One cell along x, with a cell size that would reach past it.
  EXPECT_FLOAT_EQ(Grid(vector3df(0.5f, 2, 2), 1).sample(vector3df(1.5f, 1, 1), 0).Coefficients[0][0], 3.0f);
  // An empty grid answers a cleared sample.
  CIrradianceVolume empty(core::aabbox3df(0, 0, 0, 2, 2, 2), vector3df(1, 1, 1), 0, 2, 2);
  // Layer 0 exists, so the cleared answer below comes from the grid having no cells along x and
  // not from a missing layer.
  empty.addLayer();
  EXPECT_EQ(empty.sample(vector3df(1, 1, 1), 0), SIrradianceSample());
  // A missing layer is a programming error and answers a cleared sample.
  AssertCapture asserts;
  // Grid() adds layer 0 only, so index 1 is the first one past the end. The capture must already
  // exist when sample runs, since it collects the report counted next.
  EXPECT_EQ(Grid().sample(vector3df(1, 1, 1), 1), SIrradianceSample());
  EXPECT_EQ(asserts.reports().size(), 1u);
}

// The set holds a single volume, so its answer must equal that volume's own trilinear value; at
// (2, 0, 0) this is cell (1, 0, 0), which holds 1.
TEST(IrradianceVolume, AVolumeSetAnswersTheGridAtThePoint) {
  scene::CIrradianceVolumeSet set;
  set.addVolume({Grid()});
  struct Case {
    vector3df point;
    f32 expected;
  };
  for (const Case& c : {Case{{1, 1, 1}, 3.5f}, Case{{0.5f, 1.5f, 0.25f}, 2.25f}, Case{{2, 0, 0}, 1.0f}})
    EXPECT_FLOAT_EQ(scene::evaluateIrradiance(set, c.point).Coefficients[1][3], c.expected)
        << c.point.X << " " << c.point.Y << " " << c.point.Z;
}

class CTestLightProvider : public scene::ILightProvider {
 public:
  // Kind 3 and the given owner are handed to the base class, and the test below reads both back
  // through its getters.
  explicit CTestLightProvider(void* owner) : ILightProvider(3, owner) {}
  void provide(void*) override { ++Provided; }
  int Provided = 0;
};

TEST(LightProvider, StartsWithItsKindAndDefaults) {
  int owner = 0;
  // The intrusive pointer takes the first reference, which makes the count 1, and deletes the
  // provider when it goes. owner is declared earlier and so outlives it.
  const boost::intrusive_ptr<CTestLightProvider> provider(new CTestLightProvider(&owner));
  EXPECT_EQ(provider->getReferenceCount(), 1) << "0 before the first reference";
  EXPECT_EQ(provider->getKind(), 3);
  EXPECT_EQ(provider->getOwner(), &owner);
  EXPECT_EQ(provider->getRange(), 1e10f);
  EXPECT_EQ(provider->getValues()[0], 0.0f);
  EXPECT_EQ(provider->getValues()[2], 0.0f);
  EXPECT_FALSE(provider->getFlag());
}

}  // namespace
}  // namespace orvane::test
