// Bakes of analytic scenes through the lightmapping library's calls, read back
// through the framebuffer and compared texel by texel with the formulas.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baker.h"
#include "lightmapperTestScene.h"
#include "lightmapper/lightmapper.h"
#include "lightmapper/lightmapperTesting.h"

namespace lightmapper_bake_test {

namespace scene = lightmapper_test_scene;

// Each bake test builds a small scene, adds lights whose result has a closed formula, bakes it and
// compares the texels read back with that formula. The order is fixed: meshes, instances and
// lights come first, then the scene is ended, then the job with its targets and bake instances is
// made and run, and the framebuffer is read last. BakePlane wraps this sequence for the tests that
// share one square plane, and the others spell it out to vary a step. One test skips the bake and
// checks the texel mapping directly.
constexpr float kPlaneSize = 10;
constexpr float kTexelScale = 3.125f;  // ceil(31.25): 32 texels over the plane's side
// Has to equal the plane's side times the texel scale, rounded up: 10 * 3.125 = 31.25 gives 32.
// Changing either constant means changing this one, as PlanePoint and the loops over texels rely
// on it.
constexpr int kSide = 32;
constexpr double kPi = 3.14159265358979323846;

// The world point of texel (i, j) of the plane at the origin facing +Z.
void PlanePoint(int i, int j, double& x, double& y) {
  // Takes texel centres, hence the half: i = 0 lies at x = -4.84375 and i = 31 at 4.84375. y grows
  // with j, which must agree with the order in which Readback::At counts rows.
  x = -kPlaneSize / 2 + (i + 0.5) / kSide * kPlaneSize;
  y = -kPlaneSize / 2 + (j + 0.5) / kSide * kPlaneSize;
}

// Bakes the plane (placed by `transform`) under the lights `addLights` makes.
scene::Readback BakePlane(const std::function<void(scene::Session&)>& addLights,
                          const ILBMatrix4x4& transform = scene::Identity()) {
  // Checks in this function are EXPECTs because googletest's ASSERT macros need a function that
  // returns void.
  scene::Session session = scene::BeginSession();
  const ILBInstanceHandle plane =
      scene::AddInstance(session, scene::AddMesh(session, scene::PlaneShape(kPlaneSize)), transform);
  // Has to come before ILBEndScene, since the lights are part of the scene being closed.
  addLights(session);
  EXPECT_EQ(ILBEndScene(session.scene), ILB_ST_SUCCESS);
  // The 256 x 256 passed here is not the size read back: the checks below expect the side that the
  // texel scale gives.
  scene::Bake bake = scene::CreateBake(session, false, 256, 256);
  scene::AddBakeInstance(bake, plane, kTexelScale);
  scene::RunBake(bake);
  scene::Readback readback = scene::ReadFramebuffer(bake, 0);
  EXPECT_EQ(readback.width, kSide);
  EXPECT_EQ(readback.height, kSide);
  return readback;
}

ILBLightHandle AddLight(scene::Session& session, int type, const float position[3], const float column1[3],
                        const ILBLinearRGB& color = {1, 1, 1}) {
  // column1 becomes the frame's second column. It points from the scene back toward the light, so
  // (0, 0, 1) makes a spot light shine down on the plane.
  const ILBMatrix4x4 frame = scene::Frame(position, column1);
  // Stays null if the creation fails; the failure is reported here and the caller's setters then
  // work on null.
  ILBLightHandle light = nullptr;
  switch (type) {
    case ILB_LT_POINT:
      EXPECT_EQ(ILBCreatePointLight(session.scene, u"Beast_PointLight.1", &frame, &color, &light), ILB_ST_SUCCESS);
      break;
    case ILB_LT_SPOT:
      EXPECT_EQ(ILBCreateSpotLight(session.scene, u"Beast_SpotLight.1", &frame, &color, &light), ILB_ST_SUCCESS);
      break;
    case ILB_LT_DIRECTIONAL:
      EXPECT_EQ(ILBCreateDirectionalLight(session.scene, u"Beast_DirectionalLight.1", &frame, &color, &light),
                ILB_ST_SUCCESS);
      break;
    case ILB_LT_SKY:
      EXPECT_EQ(ILBCreateSkyLight(session.scene, u"Beast_SkyLight.2147418112", &frame, &color, &light),
                ILB_ST_SUCCESS);
      break;
    // Any type not named above becomes an ambient light, so a new kind needs its own case.
    default:
      EXPECT_EQ(ILBCreateAmbientLight(session.scene, u"Beast_AmbientLight.2147418113", &frame, &color, &light),
                ILB_ST_SUCCESS);
      break;
  }
  return light;
}

void ExpectRelative(double actual, double expected, double tolerance, const std::string& where) {
  // A relative tolerance around 0 would be no tolerance at all, so an expected 0 gets a fixed
  // margin of 1e-6. Otherwise the margin scales: 0.5 at 0.01 allows 0.005 either way.
  if (expected == 0)
    EXPECT_NEAR(actual, 0.0, 1e-6) << where;
  else
    EXPECT_NEAR(actual, expected, std::fabs(expected) * tolerance) << where;
}

// A bake config file of the test's own, removed with it.
struct ConfigFile {
  // The running test's name goes into the path, so tests that run at the same time do not share a
  // file. It must be built inside a test, because current_test_info() is null elsewhere, and two
  // objects alive in one test would use the same path.
  explicit ConfigFile(const std::string& text) {
    path = testing::TempDir() + "lightmapper_bake_test_" +
           testing::UnitTest::GetInstance()->current_test_info()->name() + ".xml";
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // constructor returns.
    std::ofstream(path) << text;
  }
  // Keep the object alive until the job has read the file, and do not copy it: the copy's
  // destructor would remove the file too.
  ~ConfigFile() { std::remove(path.c_str()); }
  // Returns a new string, so a c_str() taken from it lasts until the end of the full expression
  // that calls it.
  std::u16string Path() const { return platform::lightmapper::ToUtf16(path); }
  std::string path;
};

}  // namespace lightmapper_bake_test

TEST(LightmapperBake, PointLightOverAPlaneFollowsTheInverseSquareCosineLaw) {
  namespace t = lightmapper_bake_test;
  const float height = 2, intensity = 10;
  const auto readback = t::BakePlane([&](lightmapper_test_scene::Session& s) {
    const float position[3] = {0, 0, height}, column1[3] = {0, 0, 1};
    const ILBLightHandle light = t::AddLight(s, ILB_LT_POINT, position, column1);
    EXPECT_EQ(ILBSetLightIntensity(light, intensity), ILB_ST_SUCCESS);
    // A cutoff of 0 means no cutoff, and exponent 2 gives the inverse square.
    EXPECT_EQ(ILBSetLightExponentFalloff(light, 0, 2, 0), ILB_ST_SUCCESS);
  });
  for (int j = 0; j < t::kSide; ++j)
    for (int i = 0; i < t::kSide; ++i) {
      double x, y;
      t::PlanePoint(i, j, x, y);
      const double r2 = x * x + y * y;
      // The falloff is 1 / d^2 and the cosine is height / d, which together make intensity *
      // height / d^3 with d^2 = r2 + height^2. Straight below the light this is 10 * 2 / 8 = 2.5;
      // at the corner texels it drops to about 0.055.
      const double expected = intensity * height / std::pow(r2 + height * height, 1.5);
      t::ExpectRelative(readback.At(i, j), expected, 0.02, "texel " + std::to_string(i) + "," + std::to_string(j));
    }
}

TEST(LightmapperBake, AnalyticLightsMatchTheirFormulasAtEveryTexel) {
  namespace t = lightmapper_bake_test;
  // The directional case points (sin 60, 0, cos 60) toward the light. Its dot product with the
  // plane's +Z normal is cos 60, hence the 0.5 expected.
  const double cos60 = 0.5, sin60 = std::sqrt(3.0) / 2;
  const float origin[3] = {0, 0, 0};
  struct Case {
    const char* what;
    int type;
    float column1[3];      // the light's second column: toward the light for directional ones
    ILBMatrix4x4 placement;  // of the plane
    double expected;       // at every texel
  };
  // The sky cases follow (1 + cos a) / 2, with a the angle between the plane's normal and +Z: 1 at
  // 0 degrees, 0.5 at 90 and 0 at 180. The ambient light has no direction, so it gives its colour
  // whatever the normal. A light behind the plane must give 0 and not a negative value.
  const Case cases[] = {
      {"directional 60 degrees from the normal", ILB_LT_DIRECTIONAL,
       {static_cast<float>(sin60), 0, static_cast<float>(cos60)}, lightmapper_test_scene::Identity(), 0.5},
      {"directional from behind the plane", ILB_LT_DIRECTIONAL, {0, 0, -1}, lightmapper_test_scene::Identity(), 0},
      {"sky over a plane facing up", ILB_LT_SKY, {0, 1, 0}, lightmapper_test_scene::Identity(), 1},
      {"sky beside a plane facing sideways", ILB_LT_SKY, {0, 1, 0},
       lightmapper_test_scene::RotationX(static_cast<float>(t::kPi / 2)), 0.5},
      {"sky above a plane facing down", ILB_LT_SKY, {0, 1, 0},
       lightmapper_test_scene::RotationX(static_cast<float>(t::kPi)), 0},
      {"ambient", ILB_LT_AMBIENT, {0, 1, 0}, lightmapper_test_scene::Identity(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The lambda captures by reference, which is fine because BakePlane calls it before it
    // returns.
    const auto readback = t::BakePlane(
        [&](lightmapper_test_scene::Session& s) { t::AddLight(s, c.type, origin, c.column1); }, c.placement);
    // These lights do not depend on the position, so one expected value holds for the whole plane.
    for (int j = 0; j < t::kSide; ++j)
      for (int i = 0; i < t::kSide; ++i) t::ExpectRelative(readback.At(i, j), c.expected, 0.01, std::to_string(i));
  }
}

TEST(LightmapperBake, SpotLightIsFullInsideTheConeRampsInThePenumbraAndDarkOutside) {
  namespace t = lightmapper_bake_test;
  const float height = 4, intensity = 3;
  // The angle is the full opening, so the cone ends at 40 degrees from the axis; the penumbra lies
  // inside it and begins at 40 - 20 = 20 degrees.
  const double angle = 80 * t::kPi / 180, penumbra = 20 * t::kPi / 180;  // full to 20 degrees, none past 40
  const auto readback = t::BakePlane([&](lightmapper_test_scene::Session& s) {
    const float position[3] = {0, 0, height}, column1[3] = {0, 0, 1};  // shining down
    const ILBLightHandle light = t::AddLight(s, ILB_LT_SPOT, position, column1);
    EXPECT_EQ(ILBSetLightIntensity(light, intensity), ILB_ST_SUCCESS);
    EXPECT_EQ(ILBSetSpotlightCone(light, static_cast<float>(angle), static_cast<float>(penumbra), 1), ILB_ST_SUCCESS);
  });
  int inside = 0, ramp = 0, outside = 0;
  std::vector<std::pair<double, double>> rampSamples;  // (theta, factor)
  for (int j = 0; j < t::kSide; ++j)
    for (int i = 0; i < t::kSide; ++i) {
      double x, y;
      t::PlanePoint(i, j, x, y);
      const double d = std::sqrt(x * x + y * y + height * height);
      // The light shines straight down on a level plane, so the angle from the cone's axis equals
      // the angle of incidence, and height / d serves for both.
      const double theta = std::acos(height / d), cosN = height / d;
      const double full = intensity * cosN;  // no falloff on a new light
      const std::string where = "theta " + std::to_string(theta * 180 / t::kPi);
      // The margins of 1e-3 radians leave out texels that sit on a border between zones, where
      // rounding would decide which side they fall on.
      if (theta < angle / 2 - penumbra - 1e-3) {
        t::ExpectRelative(readback.At(i, j), full, 0.01, where);
        ++inside;
      } else if (theta > angle / 2 + 1e-3) {
        // Compared exactly: outside the cone the light must add nothing, not just very little.
        EXPECT_EQ(readback.At(i, j), 0.0f) << where;
        ++outside;
      } else if (theta > angle / 2 - penumbra + 1e-3 && theta < angle / 2 - 1e-3) {
        // Falls linearly from 1 at the inner edge to 0 at the outer one: at 30 degrees it is (40 -
        // 30) / 20 = 0.5.
        const double factor = (angle / 2 - theta) / penumbra;
        t::ExpectRelative(readback.At(i, j), full * factor, 0.01, where);
        rampSamples.emplace_back(theta, readback.At(i, j) / full);
        ++ramp;
      }
    }
  // Guards against a geometry that leaves a zone without texels, in which case its checks above
  // would pass without having run. From height 4 the zones end at radii of about 1.46 and 3.36,
  // well within the plane's half side of 5.
  EXPECT_GT(inside, 0);
  EXPECT_GT(ramp, 0);
  EXPECT_GT(outside, 0);
  // Sorted by angle, the brightness must not rise outward. Symmetric texels share an angle and are
  // then ordered by rising factor, so the small slack in the next line absorbs their rounding
  // differences.
  std::sort(rampSamples.begin(), rampSamples.end());
  for (size_t k = 1; k < rampSamples.size(); ++k) EXPECT_LE(rampSamples[k].second, rampSamples[k - 1].second + 1e-6);
}

TEST(LightmapperBake, FalloffsFollowTheirFormulasAtOneTwoAndFive) {
  namespace t = lightmapper_bake_test;
  namespace scene = lightmapper_test_scene;
  struct Case {
    const char* what;
    // Configures the falloff under test on a fresh point light; expected gives the same falloff as
    // a function of the distance.
    std::function<ILBStatus(ILBLightHandle)> set;
    std::function<double(double)> expected;
  };
  // Worked values: exponent -1 turns 1 / d into d, so the clamp holds it at 1 for all three
  // distances. Max range 10 with exponent 2 gives (1 - 0.5)^2 = 0.25 at distance 5. The polynomial
  // 1 + 0.5 d + 0.25 d^2 gives 1 / 3 at distance 2.
  const Case cases[] = {
      {"exponent 2", [](ILBLightHandle l) { return ILBSetLightExponentFalloff(l, 0, 2, 0); },
       [](double d) { return std::pow(1 / d, 2); }},
      {"exponent 1.5 cut off at 3", [](ILBLightHandle l) { return ILBSetLightExponentFalloff(l, 3, 1.5f, 0); },
       [](double d) { return d > 3 ? 0 : std::pow(1 / d, 1.5); }},
      {"exponent -1 clamped to one", [](ILBLightHandle l) { return ILBSetLightExponentFalloff(l, 0, -1, 1); },
       [](double d) { return std::min(1.0, std::pow(1 / d, -1)); }},
      {"max range 10, exponent 2", [](ILBLightHandle l) { return ILBSetLightMaxRangeFalloff(l, 10, 2); },
       [](double d) { return std::pow(std::clamp(1 - d / 10, 0.0, 1.0), 2); }},
      {"max range 4, exponent 1", [](ILBLightHandle l) { return ILBSetLightMaxRangeFalloff(l, 4, 1); },
       [](double d) { return std::clamp(1 - d / 4, 0.0, 1.0); }},
      {"polynomial 1 + 0.5 d + 0.25 d^2",
       [](ILBLightHandle l) { return ILBSetLightPolynomialFalloff(l, 0, 1, 0.5f, 0.25f, 0); },
       [](double d) { return 1 / (1 + 0.5 * d + 0.25 * d * d); }},
      {"polynomial 0.1 + d^2 clamped, cut off at 4",
       [](ILBLightHandle l) { return ILBSetLightPolynomialFalloff(l, 4, 0.1f, 0, 1, 1); },
       [](double d) { return d > 4 ? 0 : std::min(1.0, 1 / (0.1 + d * d)); }},
  };
  for (const Case& c : cases) {
    // The distance 5 lies past the cutoffs at 3 and 4 and past the max range of 4, so those cases
    // must go dark there.
    for (const double d : {1.0, 2.0, 5.0}) {
      SCOPED_TRACE(std::string(c.what) + " at d = " + std::to_string(d));
      // One texel at the centre of a tiny plane, the light straight above it.
      scene::Session session = scene::BeginSession();
      // A side of 0.01 at texel scale 1 rounds up to a single texel. Its centre is directly under
      // the light, so the cosine is 1 and, with intensity and colour at one, the texel holds the
      // bare falloff.
      const ILBInstanceHandle plane =
          scene::AddInstance(session, scene::AddMesh(session, scene::PlaneShape(0.01f)), scene::Identity());
      const float position[3] = {0, 0, static_cast<float>(d)}, column1[3] = {0, 0, 1};
      const ILBLightHandle light = t::AddLight(session, ILB_LT_POINT, position, column1);
      ASSERT_EQ(c.set(light), ILB_ST_SUCCESS);
      ASSERT_EQ(ILBEndScene(session.scene), ILB_ST_SUCCESS);
      scene::Bake bake = scene::CreateBake(session, false, 16, 16);
      scene::AddBakeInstance(bake, plane, 1);
      scene::RunBake(bake);
      const auto readback = scene::ReadFramebuffer(bake, 0);
      // Stops here if the plane did not come out as one texel, since the formula is good for the
      // centre alone.
      ASSERT_EQ(readback.width, 1);
      t::ExpectRelative(readback.At(0, 0), c.expected(d), 1e-5, "");
    }
  }
}

TEST(LightmapperBake, IntensityDirectScaleAndColourScaleTheResultLinearly) {
  namespace t = lightmapper_bake_test;
  // Bakes the same off-centre point light with different strengths, so geometry and falloff cancel
  // out when two results are compared.
  const auto bakeWith = [](float intensity, float direct, ILBLinearRGB color) {
    return t::BakePlane([&](lightmapper_test_scene::Session& s) {
      const float position[3] = {1, 2, 3}, column1[3] = {0, 0, 1};
      const ILBLightHandle light = t::AddLight(s, ILB_LT_POINT, position, column1, color);
      EXPECT_EQ(ILBSetLightExponentFalloff(light, 0, 2, 0), ILB_ST_SUCCESS);
      EXPECT_EQ(ILBSetLightIntensity(light, intensity), ILB_ST_SUCCESS);
      EXPECT_EQ(ILBSetIntensityScale(light, direct, 7), ILB_ST_SUCCESS);  // the indirect scale has no say here
    });
  };
  const auto base = bakeWith(1, 1, {1, 1, 1});
  const auto scaled = bakeWith(2, 3, {0.5f, 1, 2});
  // Intensity 2 times direct scale 3 times the colour gives 3, 6 and 12 for red, green and blue.
  // The base bake has ones throughout, so its texels carry the unscaled light.
  const double factors[3] = {2 * 3 * 0.5, 2 * 3 * 1, 2 * 3 * 2};
  // The values are interleaved as red, green, blue, so k % 3 is the channel.
  for (size_t k = 0; k < base.rgb.size(); ++k)
    t::ExpectRelative(scaled.rgb[k], base.rgb[k] * factors[k % 3], 1e-5, std::to_string(k));
}

TEST(LightmapperBake, AUnitQuadMapsTexelCentresToTheirWorldPoints) {
  // Through a transform that scales x by 2 and moves the quad: points follow
  // the matrix, normals its inverse transpose.
  const float positions[12] = {0, 0, 0, 2, 0, 5, 2, 1, 5, 0, 1, 0};  // the quad after x * 2, z = 2.5 x
  // The slope z = 2.5 x has the normal (-2.5, 0, 1), of length sqrt(1 + 2.5^2); n scales it to
  // one.
  const float n = 1 / std::sqrt(1 + 2.5f * 2.5f);
  const float normals[12] = {-2.5f * n, 0, n, -2.5f * n, 0, n, -2.5f * n, 0, n, -2.5f * n, 0, n};
  // The UVs span the whole unit square, so each of the 64 texel centres must land in one of the
  // two triangles.
  const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
  const int side = 8;
  std::vector<platform::lightmapper::TexelSample> samples;
  // Called without a scene or job. The positions and normals are handed over already transformed,
  // so the expected points can be written down directly.
  platform::lightmapper::MapTexels(side, positions, normals, uvs, triangles, 2, samples);
  ASSERT_EQ(samples.size(), static_cast<size_t>(side * side));
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      // Samples are stored row by row, with v growing with j.
      const auto& s = samples[j * side + i];
      const float u = (i + 0.5f) / side, v = (j + 0.5f) / side;
      // Centres with i == j lie on the diagonal that the two triangles share, and these must not
      // be left uncovered either.
      ASSERT_EQ(s.covered, 1) << i << "," << j;
      // The corners give x = 2u, y = v and z = 5u. For i = 0, u is 0.0625, so x is 0.125 and z is
      // 0.3125.
      EXPECT_NEAR(s.position[0], 2 * u, 1e-5f);
      EXPECT_NEAR(s.position[1], v, 1e-5f);
      EXPECT_NEAR(s.position[2], 5 * u, 1e-5f);
      EXPECT_NEAR(s.normal[0], -2.5f * n, 1e-5f);
      EXPECT_NEAR(s.normal[2], n, 1e-5f);
    }
}

TEST(LightmapperBake, InstanceNormalsGoThroughTheInverseTranspose) {
  // A quad in the plane x = y: scaling x by 2 tilts its normal toward +y.
  namespace scene = lightmapper_test_scene;
  scene::Session session = scene::BeginSession();
  const float r = 1 / std::sqrt(2.0f);
  const scene::MeshShape shape{{{0, 0, 0}, {1, 1, 0}, {1, 1, 1}, {0, 0, 1}},
                             {{r, -r, 0}, {r, -r, 0}, {r, -r, 0}, {r, -r, 0}},
                             {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                             {0, 1, 2, 0, 2, 3}};
  ILBMatrix4x4 transform = scene::Identity();
  // The first entry scales x. The inverse transpose halves the normal's x instead, so (1, -1, 0)
  // becomes (0.5, -1, 0), which is (1, -2, 0) / sqrt(5) at unit length.
  transform.m[0] = 2;
  const ILBInstanceHandle quad = scene::AddInstance(session, scene::AddMesh(session, shape), transform);
  // A directional light along the expected normal gives 1 where the normal is right.
  const float expected[3] = {1 / std::sqrt(5.0f), -2 / std::sqrt(5.0f), 0};
  const float origin[3] = {0, 0, 0};
  // With the light along the expected normal, the cosine is 1 for a right normal and smaller for a
  // wrong one. Using the matrix itself would give (2, -1, 0) / sqrt(5) and read 0.8; leaving the
  // normal as it was would read about 0.949.
  const ILBMatrix4x4 frame = scene::Frame(origin, expected);
  const ILBLinearRGB white{1, 1, 1};
  ILBLightHandle light = nullptr;
  ASSERT_EQ(ILBCreateDirectionalLight(session.scene, u"Beast_DirectionalLight.1", &frame, &white, &light),
            ILB_ST_SUCCESS);
  ASSERT_EQ(ILBEndScene(session.scene), ILB_ST_SUCCESS);
  scene::Bake bake = scene::CreateBake(session, false, 64, 64);
  scene::AddBakeInstance(bake, quad, 4);
  scene::RunBake(bake);
  const auto readback = scene::ReadFramebuffer(bake, 0);
  // The quad's UVs fill its square, so no uncovered texel with value 0 is expected among these.
  for (float value : readback.rgb) EXPECT_NEAR(value, 1.0f, 1e-5f);
}

TEST(LightmapperBake, ATriangleUVdToOneCornerLightsOnlyThatCorner) {
  namespace t = lightmapper_bake_test;
  namespace scene = lightmapper_test_scene;
  // The triangle covers u + v <= 0.25 of a 10 x 10 map: centres with i + j <= 1.
  for (const int dilation : {0, 2}) {
    SCOPED_TRACE("edgeDilation " + std::to_string(dilation));
    // Declared ahead of the scene and the bake in the same block, so the file exists until the
    // bake has been read back.
    const t::ConfigFile config("<ILConfig>\r\n\t<TextureBakeSettings>\r\n\t\t<edgeDilation>" +
                               std::to_string(dilation) +
                               "</edgeDilation>\r\n\t</TextureBakeSettings>\r\n</ILConfig>\r\n");
    scene::Session session = scene::BeginSession();
    // The UV triangle covers a small corner of the map. The centre of texel (i, j) has u + v = (i
    // + j + 1) / 10, which is at most 0.25 for i + j up to 1, so three texels are covered.
    const scene::MeshShape shape{{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}},
                               {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}},
                               {{0, 0}, {0.25f, 0}, {0, 0.25f}},
                               {0, 1, 2}};
    const ILBInstanceHandle corner = scene::AddInstance(session, scene::AddMesh(session, shape), scene::Identity());
    const float origin[3] = {0, 0, 0}, column1[3] = {0, 1, 0};
    // An ambient light of colour 1 makes covered texels exactly 1, so what the test sees is
    // coverage and dilation alone.
    t::AddLight(session, ILB_LT_AMBIENT, origin, column1);
    ASSERT_EQ(ILBEndScene(session.scene), ILB_ST_SUCCESS);
    scene::Bake bake = scene::CreateBake(session, false, 64, 64, config.Path().c_str());
    // The side is the texel scale times the square root of the mesh's world area, here sqrt(50) *
    // 10 / sqrt(50). The UV area plays no part in it.
    scene::AddBakeInstance(bake, corner, 10 / std::sqrt(50.0f));  // world area 50: side 10
    scene::RunBake(bake);
    const auto readback = scene::ReadFramebuffer(bake, 0);
    // The loops below are written for a map of 10 texels a side, so a different width ends the
    // test.
    ASSERT_EQ(readback.width, 10);
    for (int j = 0; j < 10; ++j)
      for (int i = 0; i < 10; ++i) {
        // Chebyshev distance to the nearest covered texel.
        int distance = 100;
        // Goes over the covered texels (0,0), (1,0) and (0,1) and keeps the smallest distance.
        // With dilation 2, texel (3,2) is 2 away from (1,0) and is filled, while (3,3) is 3 away
        // and stays dark.
        for (int cj = 0; cj < 10; ++cj)
          for (int ci = 0; ci + cj <= 1; ++ci) distance = std::min(distance, std::max(std::abs(ci - i), std::abs(cj - j)));
        // An exact comparison holds since filled texels take the value 1 of their covered
        // neighbours.
        EXPECT_EQ(readback.At(i, j), distance <= dilation ? 1.0f : 0.0f) << i << "," << j;
      }
  }
}

TEST(LightmapperBake, PackedSquaresNeverOverlapAndAtlasInformationFindsEach) {
  namespace t = lightmapper_bake_test;
  namespace scene = lightmapper_test_scene;
  scene::Session session = scene::BeginSession();
  // Planes tilted by different angles about X: under the sky each reads its
  // own value, (1 + cos angle) / 2.
  const int count = 24;
  std::vector<ILBInstanceHandle> planes;
  std::vector<double> values;
  for (int k = 0; k < count; ++k) {
    // Steps of 7.5 degrees from 0 to 172.5. The cosine falls throughout this range, so no two
    // planes share a sky value and a mixed-up square shows as a wrong value.
    const double angle = k * t::kPi / count;
    ILBMatrix4x4 placement = scene::RotationX(static_cast<float>(angle));
    // Moves the plane along X, the axis it was turned about, so its tilt is unaffected and
    // neighbours stay 20 units apart.
    placement.m[3] = static_cast<float>(k * 20);
    const float size = 1.0f + static_cast<float>(k % 5);
    planes.push_back(scene::AddInstance(session, scene::AddMesh(session, scene::PlaneShape(size)), placement));
    // The planes hide no sky from each other (nor bounce light onto each other).
    ASSERT_EQ(ILBSetRenderStats(planes.back(), ILB_RS_OCCLUDE_AND_BOUNCE, ILB_RSOP_DISABLE), ILB_ST_SUCCESS);
    values.push_back((1 + std::cos(angle)) / 2);
  }
  const float origin[3] = {0, 0, 0}, column1[3] = {0, 1, 0};
  t::AddLight(session, ILB_LT_SKY, origin, column1);
  ASSERT_EQ(ILBEndScene(session.scene), ILB_ST_SUCCESS);
  const int pageSize = 64;
  scene::Bake bake = scene::CreateBake(session, true, pageSize, pageSize);
  for (int k = 0; k < count; ++k) scene::AddBakeInstance(bake, planes[k], 6);  // sides 6 to 30
  scene::RunBake(bake);

  int32_t pages = 0;
  ASSERT_EQ(ILBGetFramebufferCount(bake.target, &pages), ILB_ST_SUCCESS);
  // The squares hold 9000 texels in all and a page has 64 * 64 = 4096, so one page cannot be
  // enough.
  ASSERT_GT(pages, 1);
  std::vector<scene::Readback> readbacks;
  // One entry per page texel with the number of the plane that owns it, or -1 while it is free.
  std::vector<std::vector<int>> ids;
  for (int p = 0; p < pages; ++p) {
    readbacks.push_back(scene::ReadFramebuffer(bake, p));
    EXPECT_EQ(readbacks.back().width, pageSize);
    EXPECT_LE(readbacks.back().height, pageSize);
    if (p + 1 < pages) {
      EXPECT_EQ(readbacks.back().height, pageSize);  // only the last page is cut
    }
    // Sized for a full page even if the last one is shorter, because rows are indexed with
    // pageSize below.
    ids.emplace_back(static_cast<size_t>(pageSize * pageSize), -1);
  }
  for (int k = 0; k < count; ++k) {
    SCOPED_TRACE("plane " + std::to_string(k));
    int32_t page = -1;
    ILBVec2 offset{}, scale{};
    ASSERT_EQ(ILBGetAtlasInformation(bake.entities[k], &page, &offset, &scale), ILB_ST_SUCCESS);
    ASSERT_GE(page, 0);
    ASSERT_LT(page, pages);
    const scene::Readback& fb = readbacks[page];
    // scale is the square's share of the page, so multiplying by the page's width gives back its
    // side; lround removes the float error.
    const int side = static_cast<int>(std::lround(scale.x * fb.width));
    EXPECT_EQ(side, static_cast<int>(std::ceil(6 * (1.0f + static_cast<float>(k % 5)))));
    EXPECT_NEAR(scale.y * fb.height, side, 1e-3);
    // Every texel of the UV square: page UV = bake UV x scale + offset.
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) {
        // Goes through texel centres, so that rounding in scale and offset cannot push a point
        // into the next texel.
        const double pu = (i + 0.5) / side * scale.x + offset.x, pv = (j + 0.5) / side * scale.y + offset.y;
        const int x = static_cast<int>(std::floor(pu * fb.width));
        // Rows are stored from the top of the page while v grows upward, hence 1 - pv.
        const int row = static_cast<int>(std::floor((1 - pv) * fb.height));
        // Has to come before the two lookups below, which would otherwise read outside the page
        // for a bad offset.
        ASSERT_TRUE(x >= 0 && x < fb.width && row >= 0 && row < fb.height);
        // A texel already claimed means that two squares overlap, or that two entities were told
        // the same place.
        int& id = ids[page][row * pageSize + x];
        EXPECT_EQ(id, -1) << "overlap at " << x << "," << row;
        id = k;
        // Ties the reported place to the baked content: the texel found through the atlas
        // information must hold this plane's own sky value.
        t::ExpectRelative(fb.rgb[(static_cast<size_t>(row) * fb.width + x) * 3], values[k], 1e-4, "value");
      }
  }
}

TEST(LightmapperBake, ReadBackAppliesGammaRoundsAndClamps) {
  namespace t = lightmapper_bake_test;
  namespace scene = lightmapper_test_scene;
  struct Case {
    float value;
    float gamma;
    unsigned char expected;
  };
  // round(value^(1/gamma) x 255), clamped: 0.5 at gamma 2.2 reads 186.
  const Case cases[] = {{0.5f, 2.2f, 186}, {0.5f, 1, 128}, {1, 2.2f, 255}, {3, 2.2f, 255}, {0, 2.2f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " at gamma " + std::to_string(c.gamma));
    scene::Session session = scene::BeginSession();
    const ILBInstanceHandle plane =
        scene::AddInstance(session, scene::AddMesh(session, scene::PlaneShape(1)), scene::Identity());
    const float origin[3] = {0, 0, 0}, column1[3] = {0, 1, 0};
    // An ambient light gives its colour unchanged, so the framebuffer holds exactly the value the
    // case wants to convert.
    t::AddLight(session, ILB_LT_AMBIENT, origin, column1, {c.value, c.value, c.value});
    ASSERT_EQ(ILBEndScene(session.scene), ILB_ST_SUCCESS);
    scene::Bake bake = scene::CreateBake(session, true, 16, 16);
    // A plane of side 1 at scale 2 makes a square of 2 x 2 texels, which accounts for the height
    // checked below.
    scene::AddBakeInstance(bake, plane, 2);
    scene::RunBake(bake);
    ILBFramebufferHandle framebuffer = nullptr;
    ASSERT_EQ(ILBGetFramebuffer(bake.target, bake.pass, 0, &framebuffer), ILB_ST_SUCCESS);
    int32_t width = 0, height = 0;
    ASSERT_EQ(ILBGetResolution(framebuffer, &width, &height), ILB_ST_SUCCESS);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 2);  // the page is cut to the rows it uses
    unsigned char row[6] = {};
    // Reads the region from (0, 1) up to but not including (2, 2): one row of two texels with
    // three bytes each, which fills the six bytes of row.
    ASSERT_EQ(ILBReadRegionLDR(framebuffer, 0, 1, 2, 2, 5, c.gamma, row), ILB_ST_SUCCESS);
    for (unsigned char byte : row) EXPECT_EQ(byte, c.expected);
    EXPECT_EQ(ILBDestroyFramebuffer(framebuffer), ILB_ST_SUCCESS);
  }
}

TEST(LightmapperBake, SpatialAtlasingKeepsWorldNeighboursNearOnThePage) {
  namespace scene = lightmapper_test_scene;
  // Eight equal planes along x, added out of order, on one shelf.
  const int order[8] = {5, 2, 7, 0, 3, 6, 1, 4};
  for (const bool spatial : {true, false}) {
    SCOPED_TRACE(spatial ? "spatial" : "plain");
    scene::Session session = scene::BeginSession();
    // The eight instances share one mesh and differ in their position alone, so their squares are
    // of equal size.
    const ILBMeshHandle mesh = scene::AddMesh(session, scene::PlaneShape(1));
    std::vector<ILBInstanceHandle> planes;
    for (int k : order) planes.push_back(scene::AddInstance(session, mesh, scene::Translation(k * 3.0f, 0, 0)));
    ASSERT_EQ(ILBEndScene(session.scene), ILB_ST_SUCCESS);
    // Built by hand instead of through CreateBake, so that spatial atlasing can be switched on or
    // left off before the bake instances are added. No pass is attached, since the test looks at
    // the packing and not at texel values.
    ILBJobHandle job = nullptr;
    ASSERT_EQ(ILBCreateJob(session.manager, u"BeastJob", session.scene, u"none.xml", &job), ILB_ST_SUCCESS);
    ILBTargetHandle target = nullptr;
    // Eight squares of side 8 take 64 texels, which leaves room for them side by side in a page
    // 128 wide.
    ASSERT_EQ(ILBCreateAtlasedTextureTarget(job, u"AtlasedTextureTarget0", 128, 128, 0, &target), ILB_ST_SUCCESS);
    if (spatial) {
      ASSERT_EQ(ILBEnableAtlasSpatial(target), ILB_ST_SUCCESS);
    }
    std::vector<ILBTargetEntityHandle> entities;
    for (ILBInstanceHandle plane : planes) {
      ILBTargetEntityHandle entity = nullptr;
      ASSERT_EQ(ILBAddBakeInstance(target, plane, &entity), ILB_ST_SUCCESS);
      ASSERT_EQ(ILBSetTexelScale(entity, 8), ILB_ST_SUCCESS);
      entities.push_back(entity);
    }
    ASSERT_EQ(ILBStartJob(job, 1, 1), ILB_ST_SUCCESS);
    ASSERT_EQ(scene::RunToEnd(job), ILB_JS_SUCCESS);
    // Indexed by the plane's place along the world's x axis, not by the order of adding: the
    // entity at n belongs to plane order[n].
    std::vector<float> xByWorld(8);
    for (size_t n = 0; n < entities.size(); ++n) {
      int32_t page = -1;
      ILBVec2 offset{}, scale{};
      ASSERT_EQ(ILBGetAtlasInformation(entities[n], &page, &offset, &scale), ILB_ST_SUCCESS);
      EXPECT_EQ(page, 0);
      xByWorld[order[n]] = offset.x;
    }
    // With spatial atlasing the page offsets must rise with the world position. Without it they
    // must not, which shows that the call makes the difference.
    EXPECT_EQ(std::is_sorted(xByWorld.begin(), xByWorld.end()), spatial);
  }
}

TEST(LightmapperBake, AnAmbientOcclusionPassOverAnOpenPlaneReadsOne) {
  namespace scene = lightmapper_test_scene;
  scene::Session session = scene::BeginSession();
  const ILBInstanceHandle plane =
      scene::AddInstance(session, scene::AddMesh(session, scene::PlaneShape(2)), scene::Identity());
  ASSERT_EQ(ILBEndScene(session.scene), ILB_ST_SUCCESS);
  scene::Bake bake = scene::CreateBake(session, true, 32, 32);
  // A second pass in the same job, with a target of its own, so the illumination pass that
  // CreateBake set up runs beside it.
  ILBPassHandle ao = nullptr;
  ASSERT_EQ(ILBCreateAmbientOcclusionPass(bake.job, u"AOPass0", 2, 1.5f, &ao), ILB_ST_SUCCESS);
  ASSERT_EQ(ILBSetAONumRays(ao, 16, 64), ILB_ST_SUCCESS);
  ASSERT_EQ(ILBSetAOContrast(ao, 1, 1), ILB_ST_SUCCESS);
  ILBTargetHandle aoTarget = nullptr;
  ASSERT_EQ(ILBCreateAtlasedTextureTarget(bake.job, u"AOTextureTarget0", 32, 32, 0, &aoTarget), ILB_ST_SUCCESS);
  ASSERT_EQ(ILBAddPassToTarget(aoTarget, ao), ILB_ST_SUCCESS);
  scene::AddBakeInstance(bake, plane, 4);
  // The plane is added to both targets and gets a separate entity in each; the place on the
  // occlusion page has to be asked from this one.
  ILBTargetEntityHandle aoEntity = nullptr;
  ASSERT_EQ(ILBAddBakeInstance(aoTarget, plane, &aoEntity), ILB_ST_SUCCESS);
  ASSERT_EQ(ILBSetTexelScale(aoEntity, 4), ILB_ST_SUCCESS);
  // The job is driven here rather than by RunBake because the loop has to look at the progress
  // texts on the way.
  ASSERT_EQ(ILBStartJob(bake.job, 1, 1), ILB_ST_SUCCESS);
  bool said = false;
  int32_t running = 1;
  while (running != 0) {
    ASSERT_EQ(ILBWaitJobDone(bake.job, -1), ILB_ST_SUCCESS);
    ASSERT_EQ(ILBIsJobRunning(bake.job, &running), ILB_ST_SUCCESS);
    int32_t newActivity = 0, newProgress = 0;
    ASSERT_EQ(ILBJobHasNewProgress(bake.job, &newActivity, &newProgress), ILB_ST_SUCCESS);
    // Goes back to the loop's test, so a round without news still ends the loop once the job has
    // stopped.
    if (newProgress == 0) continue;
    ILBStringHandle activity = nullptr;
    int32_t percent = 0;
    ASSERT_EQ(ILBGetJobProgress(bake.job, &activity, &percent), ILB_ST_SUCCESS);
    // Remembers a match from any round, as later entries may name another activity.
    said = said || scene::ReadString(activity).find("ambient occlusion") != std::string::npos;
  }
  EXPECT_TRUE(said);
  ILBFramebufferHandle framebuffer = nullptr;
  ASSERT_EQ(ILBGetFramebuffer(aoTarget, ao, 0, &framebuffer), ILB_ST_SUCCESS);
  int32_t width = 0, height = 0;
  ASSERT_EQ(ILBGetResolution(framebuffer, &width, &height), ILB_ST_SUCCESS);
  std::vector<unsigned char> bytes(static_cast<size_t>(width) * height * 3);
  // The values expected here are 0 and 1, which gamma leaves as they are, so the bytes must be
  // exactly 0 or 255.
  ASSERT_EQ(ILBReadRegionLDR(framebuffer, 0, 0, width, height, 5, 2.2f, bytes.data()), ILB_ST_SUCCESS);
  // Nothing hides the open plane's sky: its square reads 1.0; texels no bake
  // instance covers read 0.
  int32_t page = -1;
  ILBVec2 offset{}, scale{};
  ASSERT_EQ(ILBGetAtlasInformation(aoEntity, &page, &offset, &scale), ILB_ST_SUCCESS);
  const int x0 = static_cast<int>(std::lround(offset.x * width)), side = static_cast<int>(std::lround(scale.x * width));
  // The square's upper edge is at v = offset.y + scale.y and rows count down from the top, so its
  // first row is what remains above that edge. With offset.y 0 and scale.y 1 this is row 0.
  const int top = static_cast<int>(std::lround((1 - offset.y - scale.y) * height));
  // The plane's side 2 times the texel scale 4.
  EXPECT_EQ(side, 8);
  for (int row = 0; row < height; ++row)
    for (int x = 0; x < width; ++x) {
      // Both ranges leave out their end, so the square covers exactly side columns and side rows.
      const bool covered = x >= x0 && x < x0 + side && row >= top && row < top + side;
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(bytes[(static_cast<size_t>(row) * width + x) * 3 + c], covered ? 255 : 0) << x << "," << row;
    }
}
