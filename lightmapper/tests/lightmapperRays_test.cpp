// Shadows, sky, the bounce, ambient occlusion and anti-aliasing of analytic
// scenes, baked through the library's calls and read back at texel centres.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lightmapperTestScene.h"
#include "lightmapper/lightmapper.h"
#include "lightmapper/lightmapperTesting.h"

namespace lightmapper_rays_test {

namespace scene = lightmapper_test_scene;

// Builds small scenes whose light has a known closed form or bound, bakes them through the
// library's calls and compares the texels read back with it. Many tests fill a FloorScene with
// blockers and lights and then call its Bake, which ends the scene, writes a config file, runs the
// job and returns the floor's map. The sphere and occlusion tests set up their own jobs. Tests of
// direct light alone turn the bounce off. The worker count belongs to no scene, so the test that
// compares worker counts puts it back.
constexpr float kFloorSize = 10;
constexpr float kFloorTexelScale = 3.125f;  // 32 texels over the floor's side
constexpr int kFloorSide = 32;
// 0.3125 units. The floor's 10 units at 3.125 texels each make 31.25, and Bake checks that the map
// comes out 32 wide; the texel positions and indices in the tests rest on that width.
constexpr float kTexel = kFloorSize / kFloorSide;
constexpr double kRaysTestPi = 3.14159265358979323846;

// World x or y of the centre of texel i: 0 gives -4.84375, 15 gives -0.15625, 16 gives 0.15625 and
// 31 gives 4.84375. No centre lies at 0, so the middle of the floor falls between texels 15 and
// 16.
double FloorCoordinate(int i) { return -kFloorSize / 2 + (i + 0.5) * kTexel; }

// A config file of the test's own, removed with it.
struct RaysConfig {
  explicit RaysConfig(const std::string& body) {
    // The running test's name is part of the path, so tests of different names do not overwrite
    // each other's file. Two configs alive at once within one test would share it.
    path = testing::TempDir() + "lightmapper_rays_test_" +
           testing::UnitTest::GetInstance()->current_test_info()->name() + ".xml";
    // The stream is a temporary and closes at the end of this statement, so the text is written
    // out before a job opens the file.
    std::ofstream(path) << "<ILConfig>" << body << "</ILConfig>";
  }
  // The object has to outlive the job that reads it, so its owners keep it in scope until the job
  // has run to its end.
  ~RaysConfig() { std::remove(path.c_str()); }
  // Returns a new string by value: a pointer taken from it with c_str() lasts only to the end of
  // the full expression that made the call.
  std::u16string Path() const { return platform::lightmapper::ToUtf16(path); }
  std::string path;
};

const char* const kGiOff = "<GISettings><enableGI>false</enableGI></GISettings>";

// A square of side `size` at height z, facing +Z (or -Z), not baked.
scene::MeshShape Square(float size, float z, bool down = false) {
  scene::MeshShape shape = scene::PlaneShape(size);
  for (ILBVec3& p : shape.positions) p.z = z;
  // Turning the square over takes both changes: the normals are negated and the index list is
  // replaced, so that the winding turns with them.
  if (down) {
    for (ILBVec3& n : shape.normals) n.z = -1;
    shape.indices = {0, 2, 1, 0, 3, 2};
  }
  return shape;
}

// A session with the floor already in it at z = 0. Shapes and lights are added first and Bake
// comes last, because it ends the scene; a test that needs two bakes makes two FloorScenes.
struct FloorScene {
  scene::Session session = scene::BeginSession();
  ILBInstanceHandle floor = nullptr;
  FloorScene() {
    floor = scene::AddInstance(session, scene::AddMesh(session, scene::PlaneShape(kFloorSize)), scene::Identity());
  }
  // The shape joins the scene but not the bake target: it can block or bounce light, yet has no
  // map of its own to read back.
  ILBInstanceHandle AddShape(const scene::MeshShape& shape) {
    return scene::AddInstance(session, scene::AddMesh(session, shape), scene::Identity());
  }
  ILBLightHandle PointLight(float x, float y, float z) {
    const float position[3] = {x, y, z}, column1[3] = {0, 1, 0};
    const ILBMatrix4x4 frame = scene::Frame(position, column1);
    const ILBLinearRGB white{1, 1, 1};
    ILBLightHandle light = nullptr;
    EXPECT_EQ(ILBCreatePointLight(session.scene, u"Point", &frame, &white, &light), ILB_ST_SUCCESS);
    // Exponent 2 gives the inverse square falloff that PointOnFloor assumes; the expected values
    // hold only with it.
    EXPECT_EQ(ILBSetLightExponentFalloff(light, 0, 2, 0), ILB_ST_SUCCESS);
    return light;
  }
  // Travels along `travel`.
  ILBLightHandle DirectionalLight(float tx, float ty, float tz) {
    // Column 1 of the frame points back against the light's travel, so the direction goes in
    // negated: travel (0, 0, -1), the sun straight down, gives column 1 (0, 0, 1).
    const float position[3] = {0, 0, 0}, column1[3] = {-tx, -ty, -tz};
    const ILBMatrix4x4 frame = scene::Frame(position, column1);
    const ILBLinearRGB white{1, 1, 1};
    ILBLightHandle light = nullptr;
    EXPECT_EQ(ILBCreateDirectionalLight(session.scene, u"Sun", &frame, &white, &light), ILB_ST_SUCCESS);
    return light;
  }
  ILBLightHandle SkyLight() {
    const ILBMatrix4x4 frame = scene::Identity();
    const ILBLinearRGB white{1, 1, 1};
    ILBLightHandle light = nullptr;
    EXPECT_EQ(ILBCreateSkyLight(session.scene, u"Sky", &frame, &white, &light), ILB_ST_SUCCESS);
    return light;
  }
  // Runs the whole job and returns the floor's map. The config is the inside of the ILConfig
  // element, so an empty string still makes a valid file with the defaults. If activities is
  // given, RunToEnd collects the job's progress texts there.
  scene::Readback Bake(const std::string& config, std::vector<std::string>* activities = nullptr) {
    EXPECT_EQ(ILBEndScene(session.scene), ILB_ST_SUCCESS);
    // Declared before the job and destroyed on return, after RunToEnd, so the file exists for as
    // long as the job may read it.
    RaysConfig file(config);
    scene::Bake bake = scene::CreateBake(session, false, 256, 256, file.Path().c_str());
    scene::AddBakeInstance(bake, floor, kFloorTexelScale);
    EXPECT_EQ(ILBStartJob(bake.job, 1, 1), ILB_ST_SUCCESS) << scene::LastErrorText();
    EXPECT_EQ(scene::RunToEnd(bake.job, 60, activities), ILB_JS_SUCCESS);
    scene::Readback readback = scene::ReadFramebuffer(bake, 0);
    // The loops of the tests run to kFloorSide, so a map of another size is reported here first.
    EXPECT_EQ(readback.width, kFloorSide);
    return readback;
  }
};

// E = I h / (r^2 + h^2)^(3/2): a point light (exponent 2) at height h over the floor.
double PointOnFloor(double x, double y, double lx, double ly, double h) {
  const double r2 = (x - lx) * (x - lx) + (y - ly) * (y - ly);
  // The inverse square 1 / d^2 times the cosine h / d, with d^2 = r^2 + h^2. Straight below a
  // light at height 4 this is 4 / 64 = 0.0625.
  return h / std::pow(r2 + h * h, 1.5);
}

constexpr float kLightHeight = 4;

TEST(LightmapperShadows, AHardShadowIsBlackInsideItsUmbraAndTheLawHoldsOutside) {
  FloorScene s;
  s.AddShape(Square(1, kLightHeight / 2));
  s.PointLight(0, 0, kLightHeight);
  const scene::Readback out = s.Bake(kGiOff);
  // The blocker of side 1 at half the height throws a square of side 2.
  int umbra = 0, lit = 0;
  for (int j = 0; j < kFloorSide; ++j)
    for (int i = 0; i < kFloorSide; ++i) {
      const double x = FloorCoordinate(i), y = FloorCoordinate(j);
      const double edge = std::max(std::fabs(x), std::fabs(y));
      // A margin of one texel each side of the edge at 1 leaves the border texels unchecked, since
      // their value depends on rounding and sampling at the edge. Checked as black are centres
      // within 0.6875, checked as lit those beyond 1.3125.
      if (edge < 1 - kTexel) {
        EXPECT_EQ(out.At(i, j), 0.0f) << i << "," << j;
        ++umbra;
      } else if (edge > 1 + kTexel) {
        const double expected = PointOnFloor(x, y, 0, 0, kLightHeight);
        EXPECT_NEAR(out.At(i, j), expected, expected * 0.02) << i << "," << j;
        ++lit;
      }
    }
  EXPECT_EQ(umbra, 16);  // texel centres within 1 - 1/3.2 of the centre: 4 x 4
  // The lit region leaves out only the middle 8 x 8 texels, so 1024 - 64 = 960 are compared. The
  // loose limit just guards against a loop that checks nothing.
  EXPECT_GT(lit, 500);
}

TEST(LightmapperShadows, ARadiusGivesAPenumbraRisingOutwardAndASmallerUmbra) {
  int umbras[2] = {0, 0};
  for (int soft = 0; soft < 2; ++soft) {
    FloorScene s;
    s.AddShape(Square(1, kLightHeight / 2));
    const ILBLightHandle light = s.PointLight(0, 0, kLightHeight);
    if (soft) {
      // With the blocker at half the light's height, a point of the light moved sideways by 0.6
      // moves the shadow's edge by 0.6 the other way. The edge at 1 spreads to about 0.4 to 1.6,
      // which leaves a small umbra.
      ASSERT_EQ(ILBSetShadowRadius(light, 0.6f), ILB_ST_SUCCESS);
      ASSERT_EQ(ILBSetShadowSamples(light, 256), ILB_ST_SUCCESS);
    }
    const scene::Readback out = s.Bake(kGiOff);
    // Counts exact zeros: a texel that even one shadow sample reaches is no longer umbra.
    for (int j = 0; j < kFloorSide; ++j)
      for (int i = 0; i < kFloorSide; ++i) umbras[soft] += out.At(i, j) == 0.0f ? 1 : 0;
    if (!soft) continue;
    // Along the row through the centre, the lit share rises outward.
    const int j = kFloorSide / 2;
    double previous = -1;
    bool partial = false;
    for (int i = kFloorSide / 2; i < kFloorSide; ++i) {
      // Dividing by the unshadowed value removes the falloff and leaves the share of the light
      // that is visible, from 0 in the umbra to 1 in the open.
      const double share = out.At(i, j) / PointOnFloor(FloorCoordinate(i), FloorCoordinate(j), 0, 0, kLightHeight);
      // The small slack allows for sampling noise between neighbouring texels.
      EXPECT_GE(share, previous - 1e-3) << i;
      partial = partial || (share > 0.05 && share < 0.95);
      previous = share;
    }
    EXPECT_TRUE(partial);
    // After the loop previous holds the share of the last texel, at x = 4.84, far outside the
    // penumbra.
    EXPECT_NEAR(previous, 1.0, 0.02);
  }
  EXPECT_LT(umbras[1], umbras[0]);
  EXPECT_GT(umbras[1], 0);
}

TEST(LightmapperShadows, ADirectionalLightAt45DegreesShiftsTheShadowByTheBlockersHeight) {
  FloorScene s;
  s.AddShape(Square(1, 2));
  s.DirectionalLight(static_cast<float>(1 / std::sqrt(2.0)), 0, static_cast<float>(-1 / std::sqrt(2.0)));
  const scene::Readback out = s.Bake(kGiOff);
  // Cosine of 45 degrees: a directional light has no falloff, so each open texel of the floor gets
  // the same 0.707.
  const double full = 1 / std::sqrt(2.0);
  // The shadow of x in [-0.5, 0.5] at height 2 lands on x in [1.5, 2.5].
  for (int j = 0; j < kFloorSide; ++j)
    for (int i = 0; i < kFloorSide; ++i) {
      const double x = FloorCoordinate(i), y = FloorCoordinate(j);
      // With the margins this is x from 1.8125 to 2.1875 and y within 0.1875, which holds just two
      // centres: column 22 (x = 2.03125) in rows 15 and 16.
      const bool inside = x > 1.5 + kTexel && x < 2.5 - kTexel && std::fabs(y) < 0.5 - kTexel;
      const bool outside = x < 1.5 - kTexel || x > 2.5 + kTexel || std::fabs(y) > 0.5 + kTexel;
      if (inside) {
        EXPECT_EQ(out.At(i, j), 0.0f) << i << "," << j;
      }
      if (outside) {
        EXPECT_NEAR(out.At(i, j), full, full * 0.02) << i << "," << j;
      }
    }
}

TEST(LightmapperShadows, NoShadowWithoutCastingLightCasterBitOrReceiveBits) {
  struct Case {
    const char* name;
    // Makes the one change of its case. It gets the scene, the blocker and the light, and has to
    // run before Bake ends the scene.
    std::function<void(FloorScene&, ILBInstanceHandle, ILBLightHandle)> change;
  };
  const Case cases[] = {
      {"light casts no shadows", [](FloorScene&, ILBInstanceHandle, ILBLightHandle l) {
         EXPECT_EQ(ILBSetCastShadows(l, 0), ILB_ST_SUCCESS);
       }},
      {"blocker without 0x400", [](FloorScene&, ILBInstanceHandle b, ILBLightHandle) {
         EXPECT_EQ(ILBSetRenderStats(b, ILB_RS_CAST_SHADOWS, ILB_RSOP_DISABLE), ILB_ST_SUCCESS);
       }},
      {"floor without a receive bit", [](FloorScene& s, ILBInstanceHandle, ILBLightHandle) {
         EXPECT_EQ(ILBSetRenderStats(s.floor, ILB_RS_RECEIVE_SHADOWS_3, ILB_RSOP_DISABLE), ILB_ST_SUCCESS);
       }},
  };
  for (const Case& c : cases) {
    FloorScene s;
    const ILBInstanceHandle blocker = s.AddShape(Square(1, kLightHeight / 2));
    const ILBLightHandle light = s.PointLight(0, 0, kLightHeight);
    c.change(s, blocker, light);
    const scene::Readback out = s.Bake(kGiOff);
    for (int j = 0; j < kFloorSide; ++j)
      for (int i = 0; i < kFloorSide; ++i) {
        // The law of the open floor is expected at each texel, also in the 2 x 2 square that the
        // blocker would darken, so one shadowed texel fails the case.
        const double expected = PointOnFloor(FloorCoordinate(i), FloorCoordinate(j), 0, 0, kLightHeight);
        EXPECT_NEAR(out.At(i, j), expected, expected * 0.02) << c.name << " " << i << "," << j;
      }
  }
}

TEST(LightmapperShadows, AShadowRayPassesAQuadOfOpacityBelowAHalfAndStopsAtOneAbove) {
  struct Case {
    const char* name;
    bool opacityChannel;
    float opacity;
    bool passes;
  };
  const Case cases[] = {
      {"opacity channel 0.3", true, 0.3f, true},
      {"opacity channel 0.7", true, 0.7f, false},
      {"alpha as transparency 0.3", false, 0.3f, true},
      {"alpha as transparency 0.7", false, 0.7f, false},
  };
  for (const Case& c : cases) {
    FloorScene s;
    s.PointLight(0, 0, kLightHeight);
    // The blocker: a quad of side 1 at height 2.5.
    ILBMaterialHandle quad = nullptr;
    scene::AddInstance(s.session, scene::AddMesh(s.session, Square(1, kLightHeight / 2 + 0.5f), &quad),
                       scene::Identity());
    // The two ways to give an opacity: a grey colour in the opacity channel, or the alpha of the
    // diffuse colour together with the alpha-as-transparency switch. Both have to give the same
    // result at the same value.
    if (c.opacityChannel) {
      const ILBLinearRGBA colour{c.opacity, c.opacity, c.opacity, 1};
      ASSERT_EQ(ILBSetMaterialColor(quad, ILB_CC_OPACITY, &colour), ILB_ST_SUCCESS);
    } else {
      const ILBLinearRGBA colour{1, 1, 1, c.opacity};
      ASSERT_EQ(ILBSetMaterialColor(quad, ILB_CC_DIFFUSE, &colour), ILB_ST_SUCCESS);
      ASSERT_EQ(ILBSetAlphaAsTransparency(quad, 1), ILB_ST_SUCCESS);
    }
    const scene::Readback out = s.Bake(kGiOff);
    // Its shadow is a square of side 4 / 1.5 about the centre.
    for (int j = kFloorSide / 2 - 2; j < kFloorSide / 2 + 2; ++j)
      for (int i = kFloorSide / 2 - 2; i < kFloorSide / 2 + 2; ++i) {
        // The middle 4 x 4 texels reach 0.47 from the centre, well inside the shadow's half side
        // of 1.33. The tight 1e-5 shows that a quad of opacity 0.3 lets the light through
        // undimmed, not at 70 percent.
        const double open = PointOnFloor(FloorCoordinate(i), FloorCoordinate(j), 0, 0, kLightHeight);
        if (c.passes)
          EXPECT_NEAR(out.At(i, j), open, open * 1e-5) << c.name << " " << i << "," << j;
        else
          EXPECT_EQ(out.At(i, j), 0.0f) << c.name << " " << i << "," << j;
      }
  }
}


TEST(LightmapperSky, AnOpenFloorUnderTheSkyReadsOne) {
  FloorScene s;
  s.SkyLight();
  // The bounce stays on here, but a flat floor alone has nothing to receive bounced light from, so
  // the sky's own 1 is the whole result. The 3 percent is for sampling.
  const scene::Readback out = s.Bake("");
  for (int j = 0; j < kFloorSide; ++j)
    for (int i = 0; i < kFloorSide; ++i) EXPECT_NEAR(out.At(i, j), 1.0, 0.03) << i << "," << j;
}

// Four walls as high as the floor is wide, facing in.
void AddWalls(FloorScene& s, float height) {
  const float h = kFloorSize / 2;
  const float corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
  for (int w = 0; w < 4; ++w) {
    const float* a = corners[w];
    const float* b = corners[(w + 1) % 4];
    // Inward: the floor's centre is to the left of a -> b.
    const float nx = -(b[1] - a[1]) / kFloorSize, ny = (b[0] - a[0]) / kFloorSize;
    scene::MeshShape wall{{{a[0], a[1], 0}, {b[0], b[1], 0}, {b[0], b[1], height}, {a[0], a[1], height}},
                          {{nx, ny, 0}, {nx, ny, 0}, {nx, ny, 0}, {nx, ny, 0}},
                          {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                          {0, 1, 2, 0, 2, 3}};
    s.AddShape(wall);
  }
}

TEST(LightmapperSky, TheFloorOfABoxOpenAtTheTopSeesLessSkyInItsCorners) {
  FloorScene s;
  AddWalls(s, kFloorSize);
  s.SkyLight();
  // With the bounce off the walls add no light of their own, so a texel's value is just the share
  // of sky it sees through the opening.
  const scene::Readback out = s.Bake(kGiOff);
  const float centre = out.At(kFloorSide / 2, kFloorSide / 2);
  EXPECT_LT(centre, 0.5f);
  EXPECT_GT(centre, 0.0f);
  for (const auto& [i, j] : {std::pair{0, 0}, {kFloorSide - 1, 0}, {0, kFloorSide - 1}, {kFloorSide - 1, kFloorSide - 1}})
    EXPECT_LT(out.At(i, j), centre) << i << "," << j;
  // Halfway to a wall lies between.
  EXPECT_LT(out.At(kFloorSide / 2, 0), centre);
  // Texel (16, 0) lies at the middle of a wall's foot, with one wall close by, while the corner
  // texel has two.
  EXPECT_GT(out.At(kFloorSide / 2, 0), out.At(0, 0));
}

// A closed sphere of radius R about the origin with inward normals, its
// bake UVs latitude-longitude.
scene::MeshShape InwardSphere(float radius, int around, int rings) {
  scene::MeshShape shape;
  for (int r = 0; r <= rings; ++r)
    for (int a = 0; a <= around; ++a) {
      const double theta = kRaysTestPi * r / rings, phi = 2 * kRaysTestPi * a / around;
      const float x = static_cast<float>(std::sin(theta) * std::cos(phi));
      const float y = static_cast<float>(std::sin(theta) * std::sin(phi));
      const float z = static_cast<float>(std::cos(theta));
      shape.positions.push_back({x * radius, y * radius, z * radius});
      shape.normals.push_back({-x, -y, -z});
      shape.uvs.push_back({static_cast<float>(a) / around, 1 - static_cast<float>(r) / rings});
    }
  for (int r = 0; r < rings; ++r)
    for (int a = 0; a < around; ++a) {
      // Each ring holds around + 1 vertices, so i2 is the vertex one ring below i0. With around =
      // 64 the first quad is 0, 1, 65, 66.
      const int i0 = r * (around + 1) + a, i1 = i0 + 1, i2 = i0 + around + 1, i3 = i2 + 1;
      // Facing the centre.
      shape.indices.insert(shape.indices.end(), {i0, i1, i2, i1, i3, i2});
    }
  return shape;
}

constexpr float kSphereRadius = 2;

// The sphere lit by a point light (exponent 2) at its centre, read back.
scene::Readback BakeSphere(float albedo, const std::string& config) {
  // Has its own setup because the sphere is the baked instance here, not a floor. From the centre
  // the light meets each point of the wall head-on at the distance R.
  scene::Session session = scene::BeginSession();
  ILBMaterialHandle material = nullptr;
  const ILBMeshHandle mesh = scene::AddMesh(session, InwardSphere(kSphereRadius, 64, 32), &material);
  const ILBInstanceHandle sphere = scene::AddInstance(session, mesh, scene::Identity());
  const ILBLinearRGBA colour{albedo, albedo, albedo, 1};
  EXPECT_EQ(ILBSetMaterialColor(material, ILB_CC_DIFFUSE, &colour), ILB_ST_SUCCESS);
  const float position[3] = {0, 0, 0}, column1[3] = {0, 1, 0};
  const ILBMatrix4x4 frame = scene::Frame(position, column1);
  const ILBLinearRGB white{1, 1, 1};
  ILBLightHandle light = nullptr;
  EXPECT_EQ(ILBCreatePointLight(session.scene, u"Centre", &frame, &white, &light), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBSetLightExponentFalloff(light, 0, 2, 0), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBEndScene(session.scene), ILB_ST_SUCCESS);
  RaysConfig file(config);
  scene::Bake bake = scene::CreateBake(session, false, 256, 256, file.Path().c_str());
  scene::AddBakeInstance(bake, sphere, 4);
  scene::RunBake(bake);
  return scene::ReadFramebuffer(bake, 0);
}


// Texels of the sphere's map away from the poles (whose triangles are thin).
template <typename F>
void ForSphereBand(const scene::Readback& out, F&& f) {
  // Keeps the middle half of the rows. V runs evenly with the polar angle, so that is the band
  // from about 45 to 135 degrees.
  for (int j = out.height / 4; j < out.height * 3 / 4; ++j)
    for (int i = 0; i < out.width; ++i) f(i, j);
}

TEST(LightmapperBounce, AClosedSphereGetsItsDirectLightAndOneBounceOfItsAlbedo) {
  const float albedo = 0.5f;
  // 1 / 4 = 0.25, with no cosine since the light arrives along the normal.
  const double direct = 1.0 / (kSphereRadius * kSphereRadius);  // I / R^2
  const scene::Readback off = BakeSphere(albedo, kGiOff);
  const scene::Readback on = BakeSphere(albedo, "<GISettings><enableGI>true</enableGI><fgRays>256</fgRays></GISettings>");
  ForSphereBand(off, [&](int i, int j) { EXPECT_NEAR(off.At(i, j), direct, direct * 0.05) << i << "," << j; });
  ForSphereBand(on, [&](int i, int j) {
    // 0.25 + 0.5 x 0.25 = 0.375. Endless bounces would add up to 0.25 / (1 - 0.5) = 0.5, far
    // outside the 5 percent, so this also proves that exactly one bounce is added.
    EXPECT_NEAR(on.At(i, j), direct + albedo * direct, (direct + albedo * direct) * 0.05) << i << "," << j;
  });
}

TEST(LightmapperBounce, AlbedoZeroWithTheBounceOnEqualsTheDirectLightByteForByte) {
  const scene::Readback off = BakeSphere(0.0f, kGiOff);
  const scene::Readback on = BakeSphere(0.0f, "<GISettings><enableGI>true</enableGI><fgRays>64</fgRays></GISettings>");
  // The sizes have to match first, or memcmp would read past the end of the shorter map.
  ASSERT_EQ(off.rgb.size(), on.rgb.size());
  // Compares bits, not values: the bounce pass must add exact zeros and leave the direct light's
  // rounding as it was.
  EXPECT_EQ(std::memcmp(off.rgb.data(), on.rgb.data(), off.rgb.size() * sizeof(float)), 0);
}

TEST(LightmapperBounce, NoTexelExceedsItsDirectLightPlusTheAlbedoTimesTheLargestDirectLight) {
  // A closed box: the floor, four walls, a lid; a point light inside.
  FloorScene s;
  AddWalls(s, kFloorSize);
  s.AddShape(Square(kFloorSize, kFloorSize, true));
  s.PointLight(1, 2, 3);
  // The same box in a scene of its own, since a scene is ended by its bake. This bake returns, and
  // its config file is removed, before the second one writes a file of the same name.
  const scene::Readback direct = [&] {
    FloorScene d;
    AddWalls(d, kFloorSize);
    d.AddShape(Square(kFloorSize, kFloorSize, true));
    d.PointLight(1, 2, 3);
    return d.Bake(kGiOff);
  }();
  // enableGI is left out and so keeps its default, true.
  const scene::Readback lit = s.Bake("<GISettings><fgRays>64</fgRays></GISettings>");
  const float albedo = 1.0f;  // the default diffuse colour
  float largest = 0;
  for (float v : direct.rgb) largest = std::max(largest, v);
  // The floor sees the lid and walls, lit by the same light with its falloff:
  // their light is at most the largest direct light of the box, which the
  // floor's largest bounds from below; allow the walls' nearer texels a
  // factor by taking the light's own bound at the nearest wall distance.
  const double nearest = 3.0;  // the light is 3 from the floor, at least 3 from every wall and 7 from the lid
  // 1 / 9 = 0.111 is what the light gives a surface met head-on at distance 3. Texel centres never
  // lie exactly below the light, so the floor's own largest value can fall a little short of it.
  const double bound = std::max<double>(largest, 1.0 / (nearest * nearest));
  for (size_t k = 0; k < lit.rgb.size(); ++k)
    EXPECT_LE(lit.rgb[k], direct.rgb[k] + albedo * bound + 1e-6) << k;
}


TEST(LightmapperOcclusion, OneInTheOpenLowerAtTheFootOfAWallOneBeyondItsDistance) {
  // A wall at x = 5 facing -X, as high as the floor is wide.
  FloorScene s;
  const float h = kFloorSize / 2;
  s.AddShape(scene::MeshShape{{{h, -h, 0}, {h, h, 0}, {h, h, kFloorSize}, {h, -h, kFloorSize}},
                              {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}},
                              {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                              {0, 2, 1, 0, 3, 2}});
  EXPECT_EQ(ILBEndScene(s.session.scene), ILB_ST_SUCCESS);
  // Bake of FloorScene has no way to ask for an occlusion pass, so the job is put together by hand
  // here. The file has to stay in scope until RunBake returns.
  RaysConfig file(kGiOff);
  scene::Bake bake;
  ASSERT_EQ(ILBCreateJob(s.session.manager, u"BeastJob", s.session.scene, file.Path().c_str(), &bake.job),
            ILB_ST_SUCCESS);
  const float maxDistance = 2;
  ASSERT_EQ(ILBCreateAmbientOcclusionPass(bake.job, u"AOPass0", maxDistance, static_cast<float>(kRaysTestPi), &bake.pass),
            ILB_ST_SUCCESS);
  ASSERT_EQ(ILBSetAONumRays(bake.pass, 64, 64), ILB_ST_SUCCESS);
  ASSERT_EQ(ILBSetAOContrast(bake.pass, 1, 1), ILB_ST_SUCCESS);
  ASSERT_EQ(ILBCreateTextureTarget(bake.job, u"AOTarget", 256, 256, &bake.target), ILB_ST_SUCCESS);
  ASSERT_EQ(ILBAddPassToTarget(bake.target, bake.pass), ILB_ST_SUCCESS);
  scene::AddBakeInstance(bake, s.floor, kFloorTexelScale);
  scene::RunBake(bake);
  const scene::Readback out = scene::ReadFramebuffer(bake, 0);
  for (int j = 0; j < kFloorSide; ++j)
    for (int i = 0; i < kFloorSide; ++i) {
      const double x = FloorCoordinate(i);
      for (int c = 0; c < 3; ++c) EXPECT_EQ(out.At(i, j, c), out.At(i, j, 0));  // grey
      // The 0.01 keeps rounding at the limit out of the check. Column 25, at x = 2.97 and 2.03
      // from the wall, is the last one that must read 1.
      if (h - x > maxDistance + 0.01) {
        EXPECT_NEAR(out.At(i, j), 1.0, 0.02) << i << "," << j;
      }
    }
  // At the wall's foot about half the hemisphere is the wall.
  for (int j = 4; j < kFloorSide - 4; ++j) {
    EXPECT_LT(out.At(kFloorSide - 1, j), 0.8f) << j;
    // Column 31 is 0.16 from the wall and column 29 is 0.78, so the nearer one must be darker.
    EXPECT_LT(out.At(kFloorSide - 1, j), out.At(kFloorSide - 3, j)) << j;
  }
}

TEST(LightmapperAntiAliasing, SixteenSamplesATexelAverageAShadowEdgeInsideIt) {
  // The sun straight down; a blocker whose edge x = 0.5 crosses texel 17
  // (x from 0.3125 to 0.625): its 4 x 4 samples sit at 0.352, 0.430, 0.508, 0.586.
  for (const int rate : {0, 2}) {
    FloorScene s;
    s.AddShape(Square(1, 2));
    s.DirectionalLight(0, 0, -1);
    // The minimum and maximum are set to the same rate, so the number of samples is fixed: one per
    // texel at rate 0 and 4 x 4 at rate 2.
    const scene::Readback out =
        s.Bake(std::string(kGiOff) + "<AASettings><minSampleRate>" + std::to_string(rate) +
               "</minSampleRate><maxSampleRate>" + std::to_string(rate) + "</maxSampleRate></AASettings>");
    const int j = kFloorSide / 2;
    EXPECT_EQ(out.At(16, j), 0.0f);
    EXPECT_NEAR(out.At(18, j), 1.0, 1e-6);
    // A single sample sits at the texel's centre, 0.469, under the blocker, and gives 0. Of the
    // 16, the columns at 0.352 and 0.430 are dark and those at 0.508 and 0.586 lit, which gives
    // 0.5.
    EXPECT_NEAR(out.At(17, j), rate == 0 ? 0.0 : 0.5, 1e-6) << rate;
  }
}

// A scene with soft shadows, sky and the bounce, baked on `workers` workers.
std::vector<float> BakeBusyScene(int workers) {
  // The count stays set after the return; the caller restores it.
  platform::lightmapper_testing::SetWorkerCount(workers);
  FloorScene s;
  AddWalls(s, 3);
  s.AddShape(Square(2, 1.5f));
  const ILBLightHandle light = s.PointLight(1, 1, 4);
  EXPECT_EQ(ILBSetShadowRadius(light, 0.5f), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBSetShadowSamples(light, 16), ILB_ST_SUCCESS);
  s.SkyLight();
  // Random sampling is in play throughout this scene, so the bytes can only agree if the samples
  // do not depend on which worker takes which part of the map.
  const scene::Readback out = s.Bake("<GISettings><fgRays>32</fgRays></GISettings><AASettings><maxSampleRate>1</maxSampleRate></AASettings>");
  return out.rgb;
}

TEST(LightmapperTiles, OneWorkerAndFourWorkersBakeTheSameBytes) {
  const int before = platform::lightmapper_testing::GetWorkerCount();
  const std::vector<float> one = BakeBusyScene(1);
  const std::vector<float> four = BakeBusyScene(4);
  // Restored before the assertions, which leave the test when they fail and would otherwise leave
  // four workers for later tests.
  platform::lightmapper_testing::SetWorkerCount(before);
  ASSERT_EQ(one.size(), four.size());
  ASSERT_FALSE(one.empty());
  EXPECT_EQ(std::memcmp(one.data(), four.data(), one.size() * sizeof(float)), 0);
}

TEST(LightmapperBadInput, DegenerateAndNonFiniteGeometryBakesWithoutANaNAndIsCounted) {
  FloorScene s;
  // Zero-area and degenerate triangles, one lone triangle, a coincident floor.
  s.AddShape(scene::MeshShape{{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {1, 1, 1}, {2, 2, 1}},
                              {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}},
                              {{0, 0}, {0, 0}, {0, 0}, {1, 1}, {0.5f, 0.5f}},
                              {0, 1, 2, 0, 3, 4}});
  s.AddShape(scene::MeshShape{{{-1, -1, 3}, {1, -1, 3}, {0, 1, 3}},
                              {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}},
                              {{0, 0}, {1, 0}, {0, 1}},
                              {0, 1, 2}});
  // A second plane exactly on the floor's own, so rays leaving the floor start on another surface
  // too.
  s.AddShape(scene::PlaneShape(kFloorSize));
  // Instances under a NaN matrix (refused with a clear error), a singular one
  // and one whose scale overflows the blocker's corners to infinity.
  ILBMatrix4x4 nan = scene::Identity();
  // Entry 3 is the x translation. The call has to refuse the matrix and name itself in the error
  // text.
  nan.m[3] = std::nanf("");
  ILBMatrix4x4 singular = scene::Identity();
  // Scaling z by zero flattens the square into the plane z = 0, so the matrix has no inverse. It
  // is accepted, as its corners stay finite.
  singular.m[10] = 0;
  ILBMatrix4x4 huge = scene::Identity();
  // The square's height of 2 times 3e38 is beyond the largest float, about 3.4e38, so z becomes
  // infinite at all four corners. The matrix itself is finite, which is why creating the instance
  // succeeds.
  huge.m[0] = huge.m[5] = huge.m[10] = 3e38f;
  const ILBMeshHandle mesh = scene::AddMesh(s.session, Square(1, 2));
  ILBInstanceHandle instance = nullptr;
  EXPECT_EQ(ILBCreateInstance(s.session.scene, mesh, u"NaN", &nan, &instance), ILB_ST_INVALID_PARAMETER);
  EXPECT_NE(scene::LastErrorText().find("ILBCreateInstance"), std::string::npos);
  EXPECT_EQ(ILBCreateInstance(s.session.scene, mesh, u"Singular", &singular, &instance), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBCreateInstance(s.session.scene, mesh, u"Huge", &huge, &instance), ILB_ST_SUCCESS);
  // A light inside the lone triangle's plane, one inside the blocker.
  s.PointLight(0, 0, 3);
  s.PointLight(0, 0, 2);
  s.SkyLight();
  std::vector<std::string> activities;
  const scene::Readback out = s.Bake("<GISettings><fgRays>16</fgRays></GISettings>", &activities);
  for (float v : out.rgb) EXPECT_TRUE(std::isfinite(v));
  // The overflowing square's two triangles were left out of the ray scene.
  bool counted = false;
  // The message may come in any of the job's activities, so all are searched. The zero-area
  // triangles have finite corners and are not part of the two.
  for (const std::string& a : activities)
    counted = counted || a.find("2 triangles with non-finite corners left out") != std::string::npos;
  EXPECT_TRUE(counted);
}

TEST(LightmapperBadInput, AnEmptyShadowSceneAndALargeMeshBake) {
  // Nothing casts: the floor alone, without its caster bit.
  {
    FloorScene s;
    // Both bits are cleared, so the floor takes part neither in shadows nor in the bounce. The
    // default config keeps the bounce on, so its rays also run with nothing to hit.
    EXPECT_EQ(ILBSetRenderStats(s.floor, ILB_RS_CAST_SHADOWS | ILB_RS_OCCLUDE_AND_BOUNCE, ILB_RSOP_DISABLE),
              ILB_ST_SUCCESS);
    s.PointLight(0, 0, kLightHeight);
    const scene::Readback out = s.Bake("");
    for (int j = 0; j < kFloorSide; ++j)
      for (int i = 0; i < kFloorSide; ++i) {
        const double expected = PointOnFloor(FloorCoordinate(i), FloorCoordinate(j), 0, 0, kLightHeight);
        EXPECT_NEAR(out.At(i, j), expected, expected * 0.02);
      }
  }
  // Blockers of 200,000 and of 2,000,000 triangles: grids over the
  // blocker's square.
  for (const int cells : {316, 1000}) {  // 2 x cells^2 triangles
    SCOPED_TRACE(cells);
    FloorScene s;
    scene::MeshShape grid;
    for (int y = 0; y <= cells; ++y)
      for (int x = 0; x <= cells; ++x) {
        grid.positions.push_back({-0.5f + static_cast<float>(x) / cells, -0.5f + static_cast<float>(y) / cells, 2});
        grid.normals.push_back({0, 0, 1});
        grid.uvs.push_back({static_cast<float>(x) / cells, static_cast<float>(y) / cells});
      }
    for (int y = 0; y < cells; ++y)
      for (int x = 0; x < cells; ++x) {
        // The four corners of a cell: b is one step along x from a, c one row further in y, d
        // opposite a. Both triangles share the diagonal a-d, so the grid has no gaps for a shadow
        // ray to slip through.
        const int a = y * (cells + 1) + x, b = a + 1, c = a + cells + 1, d = c + 1;
        grid.indices.insert(grid.indices.end(), {a, b, d, a, d, c});
      }
    s.AddShape(grid);
    s.PointLight(0, 0, kLightHeight);
    const scene::Readback out = s.Bake(kGiOff);
    EXPECT_EQ(out.At(kFloorSide / 2, kFloorSide / 2), 0.0f);
    // The corner texel lies far outside the shadow. Its expected value is only about 0.008, so the
    // tolerance is a fixed 0.001 and not a share of it.
    EXPECT_NEAR(out.At(0, 0), PointOnFloor(FloorCoordinate(0), FloorCoordinate(0), 0, 0, kLightHeight), 1e-3);
  }
}

}  // namespace lightmapper_rays_test
