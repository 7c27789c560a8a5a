// The lightmapping library's calls: bad calls fail with texts naming the call
// and argument, strings and errors, lights read back as set, textures found by
// name, and the scene store in the shared-buffer layout.
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lightmapperTestScene.h"
#include "lightmapper/lightmapper.h"
#include "lightmapper/lightmapperTesting.h"

namespace lightmapper_calls_test {

namespace scene = lightmapper_test_scene;

// A scene with one plane instance, left open, and a second manager's mesh.
struct BadCallFixture {
  // Two managers are begun because a handle can be live and of the right kind yet belong
  // elsewhere: otherMesh is made by the first manager and offered to the second one's scene. The
  // second scene already holds a valid instance and is not ended here, since some cases still add
  // to it and others must be the ones to end it.
  BadCallFixture() {
    other = scene::BeginSession();
    otherMesh = scene::AddMesh(other, scene::PlaneShape(1));
    session = scene::BeginSession();
    mesh = scene::AddMesh(session, scene::PlaneShape(1));
    instance = scene::AddInstance(session, mesh, scene::Identity());
  }
  // Ends the scene and makes a bake on a plain target.
  scene::Bake EndAndBake() {
    // The scene is ended before the bake is created, and the instance was added while the scene
    // was open. EXPECT is used here, and in the helpers and cases below, because gtest's ASSERT
    // macros return without a value and so do not compile in a function that returns something.
    EXPECT_EQ(ILBEndScene(session.scene), ILB_ST_SUCCESS);
    scene::Bake bake = scene::CreateBake(session, false, 64, 64);
    // The target entity is kept in the fixture because the Bake returned here is ignored by
    // callers that go on to make a bad call on the entity itself.
    entity = scene::AddBakeInstance(bake, instance, 4);
    return bake;
  }
  // A mesh with one plane's data whose end is left to the case.
  ILBMeshHandle OpenMesh(const scene::MeshShape& shape, int uvCount) {
    // The steps up to the end of the material group are expected to succeed even when the shape or
    // uvCount is wrong. A faulty mesh is thus refused by ILBEndMesh, whose status the case
    // returns, and not by an earlier call.
    ILBMeshHandle m = nullptr;
    EXPECT_EQ(ILBBeginMesh(session.manager, u"Open", &m), ILB_ST_SUCCESS);
    EXPECT_EQ(ILBAddVertexData(m, shape.positions.data(), shape.normals.data(), 4), ILB_ST_SUCCESS);
    EXPECT_EQ(ILBBeginUVLayer(m, u"uv0"), ILB_ST_SUCCESS);
    // uvCount is passed apart from the vertex count, which is fixed at 4, so that a case can hand
    // over 3 coordinates and leave the layer one short.
    EXPECT_EQ(ILBAddUVData(m, shape.uvs.data(), uvCount), ILB_ST_SUCCESS);
    EXPECT_EQ(ILBEndUVLayer(m), ILB_ST_SUCCESS);
    EXPECT_EQ(ILBBeginMaterialGroup(m, u"Material_0"), ILB_ST_SUCCESS);
    // The count is in indices, not triangles: a plane passes 6 for its two triangles, and the case
    // with indices {0, 1, 4} passes 3.
    EXPECT_EQ(ILBAddTriangleData(m, shape.indices.data(), static_cast<int32_t>(shape.indices.size())), ILB_ST_SUCCESS);
    EXPECT_EQ(ILBEndMaterialGroup(m), ILB_ST_SUCCESS);
    return m;
  }

  scene::Session other, session;
  ILBMeshHandle otherMesh = nullptr, mesh = nullptr;
  ILBInstanceHandle instance = nullptr;
  // Stays null until EndAndBake has run, so a case that uses it has to call that first.
  ILBTargetEntityHandle entity = nullptr;
};

// One row of the table: call does its own valid setup on a fresh fixture and returns the status of
// the one call meant to fail. The last two fields are substrings looked for in the error text. The
// argument is not always a parameter name; for the unknown material it is the material's own name.
struct BadCall {
  const char* what;
  std::function<ILBStatus(BadCallFixture&)> call;
  const char* callName;
  const char* argument;
};

ILBStatus TexelScaleCase(BadCallFixture& f, float scale) {
  f.EndAndBake();
  // The scale is the only fault, as the entity comes from a complete bake. The values tried each
  // slip past some simple test: 0 passes a check for negative numbers, and NaN passes "scale <= 0"
  // because comparisons with NaN are false.
  return ILBSetTexelScale(f.entity, scale);
}

ILBStatus TargetSizeCase(BadCallFixture& f, bool atlased, int32_t width, int32_t height) {
  // A job is made from an ended scene, so that one is ended first. Its creation is expected to
  // succeed, which leaves the target's size as the only thing wrong.
  EXPECT_EQ(ILBEndScene(f.session.scene), ILB_ST_SUCCESS);
  ILBJobHandle job = nullptr;
  EXPECT_EQ(ILBCreateJob(f.session.manager, u"BeastJob", f.session.scene, u"none.xml", &job), ILB_ST_SUCCESS);
  ILBTargetHandle target = nullptr;
  // The job and target names are the same for both kinds of target, and only the creating call
  // differs. The cases give one bad side and keep the other at 64, so the text must name the side
  // at fault: 64 x 16385 has to blame the height, and 16385 x 64 the width.
  return atlased ? ILBCreateAtlasedTextureTarget(job, u"T", width, height, 0, &target)
                 : ILBCreateTextureTarget(job, u"T", width, height, &target);
}

}  // namespace lightmapper_calls_test

TEST(LightmapperCalls, BadCallsFailWithTextsNamingCallAndArgument) {
  using lightmapper_calls_test::BadCall;
  using lightmapper_calls_test::BadCallFixture;
  namespace scene = lightmapper_test_scene;
  // Infinity is greater than 0, so a range check for positive scales alone would accept it.
  const float inf = INFINITY;
  const std::vector<BadCall> cases = {
      {"index past the vertex count",
       [](BadCallFixture& f) {
         scene::MeshShape shape = scene::PlaneShape(1);
         // The plane has four vertices, numbered 0 to 3, so 4 is the first index out of range.
         // This catches a bound check that is off by one.
         shape.indices = {0, 1, 4};
         return ILBEndMesh(f.OpenMesh(shape, 4));
       },
       "ILBEndMesh", "indices"},
      {"UV layer shorter than the vertices",
       [](BadCallFixture& f) { return ILBEndMesh(f.OpenMesh(scene::PlaneShape(1), 3)); }, "ILBEndMesh", "uvLayer"},
      {"tangents of the wrong length",
       [](BadCallFixture& f) {
         const scene::MeshShape shape = scene::PlaneShape(1);
         const ILBMeshHandle m = f.OpenMesh(shape, 4);
         EXPECT_EQ(ILBBeginTangents(m), ILB_ST_SUCCESS);
         // Only the count matters here: 2 entries against 4 vertices. The normals are handed over
         // twice merely as readable data of the right type.
         EXPECT_EQ(ILBAddTangentData(m, shape.normals.data(), shape.normals.data(), 2), ILB_ST_SUCCESS);
         EXPECT_EQ(ILBEndTangents(m), ILB_ST_SUCCESS);
         return ILBEndMesh(m);
       },
       "ILBEndMesh", "tangents"},
      {"unknown bake UV set",
       [](BadCallFixture& f) {
         // Ending the scene and adding the instance to the bake gives a valid entity, so the
         // unknown layer name is the only reason to refuse.
         f.EndAndBake();
         return ILBSetBakeUVSet(f.entity, u"uv7");
       },
       "ILBSetBakeUVSet", "uvLayerName"},
      {"unknown material",
       [](BadCallFixture& f) {
         scene::MeshShape shape = scene::PlaneShape(1);
         ILBMeshHandle m = nullptr;
         EXPECT_EQ(ILBBeginMesh(f.session.manager, u"M", &m), ILB_ST_SUCCESS);
         EXPECT_EQ(ILBAddVertexData(m, shape.positions.data(), shape.normals.data(), 4), ILB_ST_SUCCESS);
         EXPECT_EQ(ILBBeginUVLayer(m, u"uv0"), ILB_ST_SUCCESS);
         EXPECT_EQ(ILBAddUVData(m, shape.uvs.data(), 4), ILB_ST_SUCCESS);
         EXPECT_EQ(ILBEndUVLayer(m), ILB_ST_SUCCESS);
         // The group's name is not checked against the scene's materials while the mesh is built,
         // and ILBEndMesh below still succeeds. The name is resolved when an instance brings the
         // mesh into a scene, so ILBCreateInstance is the call that fails.
         EXPECT_EQ(ILBBeginMaterialGroup(m, u"Material_missing"), ILB_ST_SUCCESS);
         EXPECT_EQ(ILBAddTriangleData(m, shape.indices.data(), 6), ILB_ST_SUCCESS);
         EXPECT_EQ(ILBEndMaterialGroup(m), ILB_ST_SUCCESS);
         EXPECT_EQ(ILBEndMesh(m), ILB_ST_SUCCESS);
         const ILBMatrix4x4 identity = scene::Identity();
         ILBInstanceHandle i = nullptr;
         return ILBCreateInstance(f.session.scene, m, u"I", &identity, &i);
       },
       "ILBCreateInstance", "Material_missing"},
      {"texel scale 0", [](BadCallFixture& f) { return lightmapper_calls_test::TexelScaleCase(f, 0); },
       "ILBSetTexelScale", "texelScale"},
      {"texel scale negative", [](BadCallFixture& f) { return lightmapper_calls_test::TexelScaleCase(f, -1); },
       "ILBSetTexelScale", "texelScale"},
      {"texel scale NaN", [](BadCallFixture& f) { return lightmapper_calls_test::TexelScaleCase(f, NAN); },
       "ILBSetTexelScale", "texelScale"},
      {"texel scale infinite", [inf](BadCallFixture& f) { return lightmapper_calls_test::TexelScaleCase(f, inf); },
       "ILBSetTexelScale", "texelScale"},
      {"target width 0", [](BadCallFixture& f) { return lightmapper_calls_test::TargetSizeCase(f, false, 0, 64); },
       "ILBCreateTextureTarget", "width"},
      {"target height over 16384",
       [](BadCallFixture& f) { return lightmapper_calls_test::TargetSizeCase(f, false, 64, 16385); },
       "ILBCreateTextureTarget", "height"},
      {"atlased target width over 16384",
       [](BadCallFixture& f) { return lightmapper_calls_test::TargetSizeCase(f, true, 16385, 64); },
       "ILBCreateAtlasedTextureTarget", "width"},
      {"atlased target height 0",
       [](BadCallFixture& f) { return lightmapper_calls_test::TargetSizeCase(f, true, 64, 0); },
       "ILBCreateAtlasedTextureTarget", "height"},
      {"more pixels than width x height",
       [](BadCallFixture& f) {
         ILBTextureHandle t = nullptr;
         EXPECT_EQ(ILBBeginTexture(f.session.manager, u"t.tga", 2, 2, 4, &t), ILB_ST_SUCCESS);
         const unsigned char pixels[15] = {};
         // The texture is 2 x 2, so the fifth pixel is one too many. The call that adds the pixels
         // must refuse them, without waiting for ILBEndTexture.
         return ILBAddPixelDataLDR(t, pixels, 5);
       },
       "ILBAddPixelDataLDR", "pixelCount"},
      {"fewer pixels than width x height",
       [](BadCallFixture& f) {
         ILBTextureHandle t = nullptr;
         EXPECT_EQ(ILBBeginTexture(f.session.manager, u"t.tga", 2, 2, 5, &t), ILB_ST_SUCCESS);
         const unsigned char pixels[12] = {};
         // Three of four pixels are accepted here, because more could still follow. Only
         // ILBEndTexture can tell that the data is incomplete.
         EXPECT_EQ(ILBAddPixelDataLDR(t, pixels, 3), ILB_ST_SUCCESS);
         return ILBEndTexture(t);
       },
       "ILBEndTexture", "pixelCount"},
      {"handle of the wrong kind",
       [](BadCallFixture& f) {
         const ILBVec3 v{0, 0, 0};
         // The scene handle is live, so knowing that a handle exists is not enough; its kind must
         // be checked too. The vertex data is valid, which leaves the handle as the only fault.
         return ILBAddVertexData(reinterpret_cast<ILBMeshHandle>(f.session.scene), &v, &v, 1);
       },
       "ILBAddVertexData", "mesh"},
      {"handle that is no handle",
       [](BadCallFixture&) { return ILBEndScene(reinterpret_cast<ILBSceneHandle>(uintptr_t{0xDEADBEEF})); },
       "ILBEndScene", "scene"},
      {"mesh of another manager",
       [](BadCallFixture& f) {
         const ILBMatrix4x4 identity = scene::Identity();
         ILBInstanceHandle i = nullptr;
         // The mesh is finished and valid in its own manager, so the refusal must come from
         // comparing owners.
         return ILBCreateInstance(f.session.scene, f.otherMesh, u"I", &identity, &i);
       },
       "ILBCreateInstance", "mesh"},
      {"material on an ended scene",
       [](BadCallFixture& f) {
         EXPECT_EQ(ILBEndScene(f.session.scene), ILB_ST_SUCCESS);
         ILBMaterialHandle m = nullptr;
         return ILBCreateMaterial(f.session.scene, u"Late", &m);
       },
       "ILBCreateMaterial", "scene"},
      {"light on an ended scene",
       [](BadCallFixture& f) {
         EXPECT_EQ(ILBEndScene(f.session.scene), ILB_ST_SUCCESS);
         const ILBMatrix4x4 identity = scene::Identity();
         const ILBLinearRGB white{1, 1, 1};
         ILBLightHandle l = nullptr;
         return ILBCreatePointLight(f.session.scene, u"Late", &identity, &white, &l);
       },
       "ILBCreatePointLight", "scene"},
      {"second start",
       [](BadCallFixture& f) {
         const scene::Bake bake = f.EndAndBake();
         EXPECT_EQ(ILBStartJob(bake.job, 1, 1), ILB_ST_SUCCESS);
         // The second status is kept before the job is run to its end, so that the first start's
         // work is finished before the fixture goes away. The error text is read only after this,
         // so running the job must not replace it.
         const ILBStatus second = ILBStartJob(bake.job, 1, 1);
         scene::RunToEnd(bake.job);
         return second;
       },
       "ILBStartJob", "job"},
      {"matrix holding NaN",
       [](BadCallFixture& f) {
         ILBMatrix4x4 m = scene::Identity();
         // One bad entry among sixteen is enough, and the other fifteen are those of a valid
         // identity matrix.
         m.m[7] = NAN;
         ILBInstanceHandle i = nullptr;
         return ILBCreateInstance(f.session.scene, f.mesh, u"I", &m, &i);
       },
       "ILBCreateInstance", "transform"},
  };
  for (const BadCall& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture for each row keeps an ended scene or a started job from affecting the next
    // one.
    BadCallFixture fixture;
    EXPECT_NE(c.call(fixture), ILB_ST_SUCCESS);
    // The text is fetched straight after the failing call, before another library call can change
    // it. The status itself is only required not to be success, since rows fail for different
    // reasons.
    const std::string text = scene::LastErrorText();
    EXPECT_NE(text.find(c.callName), std::string::npos) << text;
    EXPECT_NE(text.find(c.argument), std::string::npos) << text;
  }
}

TEST(LightmapperCalls, StringsCountTheirTerminatorAndStatusesHaveTexts) {
  ILBStringHandle text = nullptr;
  ASSERT_EQ(ILBErrorToString(ILB_ST_INVALID_HANDLE, &text), ILB_ST_SUCCESS);
  int32_t length = 0;
  ASSERT_EQ(ILBGetLength(text, &length), ILB_ST_SUCCESS);
  // "Invalid handle" has 14 characters, so the reported length is 15. A buffer sized from it has
  // room for the terminator.
  EXPECT_EQ(length, static_cast<int32_t>(std::string("Invalid handle").size() + 1));
  char16_t small[4];
  // Four units cannot hold 15. The full read on the next line shows that a refused copy leaves the
  // string intact and its handle usable.
  EXPECT_EQ(ILBCopy(text, small, 4), ILB_ST_BUFFER_TOO_SMALL);
  EXPECT_EQ(lightmapper_test_scene::ReadString(text), "Invalid handle");
  EXPECT_EQ(ILBReleaseString(text), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBReleaseString(text), ILB_ST_INVALID_HANDLE);  // released once only
}

TEST(LightmapperCalls, LightsReadBackWhatWasSet) {
  namespace scene = lightmapper_test_scene;
  scene::Session session = scene::BeginSession();
  const float position[3] = {1, 2, 3}, column1[3] = {0, 0, 1};
  const ILBMatrix4x4 frame = scene::Frame(position, column1);
  const ILBLinearRGB color{0.25f, 0.5f, 1};
  ILBLightHandle spot = nullptr, directional = nullptr;
  ASSERT_EQ(ILBCreateSpotLight(session.scene, u"Beast_SpotLight.17", &frame, &color, &spot), ILB_ST_SUCCESS);
  ASSERT_EQ(ILBCreateDirectionalLight(session.scene, u"Beast_DirectionalLight.3", &frame, &color, &directional),
            ILB_ST_SUCCESS);

  // A new light: exponent falloff 0 without cutoff, intensity 1, scales 1.
  int32_t falloff = -1;
  float cutoff = -1, exponent = -1, intensity = 0, direct = 0, indirect = 0;
  int32_t clamp = -1;
  EXPECT_EQ(ILBGetLightFalloffType(spot, &falloff), ILB_ST_SUCCESS);
  EXPECT_EQ(falloff, ILB_FO_EXPONENT);
  EXPECT_EQ(ILBGetLightExponentFalloff(spot, &cutoff, &exponent, &clamp), ILB_ST_SUCCESS);
  EXPECT_EQ(cutoff, 0.0f);
  EXPECT_EQ(exponent, 0.0f);
  EXPECT_EQ(ILBGetLightIntensity(spot, &intensity), ILB_ST_SUCCESS);
  EXPECT_EQ(intensity, 1.0f);

  ASSERT_EQ(ILBSetLightIntensity(spot, 2.5f), ILB_ST_SUCCESS);
  ASSERT_EQ(ILBSetCastShadows(spot, 0), ILB_ST_SUCCESS);
  ASSERT_EQ(ILBSetShadowSamples(spot, 6), ILB_ST_SUCCESS);
  ASSERT_EQ(ILBSetIntensityScale(spot, 0.5f, 0.75f), ILB_ST_SUCCESS);
  ASSERT_EQ(ILBSetLightPolynomialFalloff(spot, 9, 1, 2, 3, 1), ILB_ST_SUCCESS);
  // Flags are changed by a mask and an operation. Operation 2 with mask 15 leaves the four low
  // bits set, then operation 0 with mask 4 clears one of them: 15 - 4 = 11, which is read back
  // below.
  ASSERT_EQ(ILBSetLightStats(spot, 15, 2), ILB_ST_SUCCESS);
  ASSERT_EQ(ILBSetLightStats(spot, 4, 0), ILB_ST_SUCCESS);
  ASSERT_EQ(ILBSetShadowRadius(spot, 0.125f), ILB_ST_SUCCESS);
  ASSERT_EQ(ILBSetSpotlightCone(spot, 0.785398f, 0.1f, 2), ILB_ST_SUCCESS);
  ASSERT_EQ(ILBSetShadowAngle(directional, 0.05f), ILB_ST_SUCCESS);
  // Falloffs are for point and spot lights only.
  EXPECT_NE(ILBSetLightMaxRangeFalloff(directional, 1, 1), ILB_ST_SUCCESS);

  ILBLinearRGB readColor{};
  EXPECT_EQ(ILBGetLightColor(spot, &readColor), ILB_ST_SUCCESS);
  EXPECT_EQ(readColor.r, 0.25f);
  EXPECT_EQ(readColor.g, 0.5f);
  EXPECT_EQ(readColor.b, 1.0f);
  EXPECT_EQ(ILBGetLightIntensity(spot, &intensity), ILB_ST_SUCCESS);
  EXPECT_EQ(intensity, 2.5f);
  int32_t shadows = -1, samples = 0, type = -1;
  EXPECT_EQ(ILBGetLightCastShadows(spot, &shadows), ILB_ST_SUCCESS);
  EXPECT_EQ(shadows, 0);
  EXPECT_EQ(ILBGetLightShadowSamples(spot, &samples), ILB_ST_SUCCESS);
  EXPECT_EQ(samples, 6);
  EXPECT_EQ(ILBGetLightIntensityScale(spot, &direct, &indirect), ILB_ST_SUCCESS);
  EXPECT_EQ(direct, 0.5f);
  EXPECT_EQ(indirect, 0.75f);
  EXPECT_EQ(ILBGetLightFalloffType(spot, &falloff), ILB_ST_SUCCESS);
  // Setting polynomial values also switched the type, which was exponent for the new light. No
  // separate call selects the falloff.
  EXPECT_EQ(falloff, ILB_FO_POLYNOMIAL);
  float c = 0, l = 0, q = 0;
  EXPECT_EQ(ILBGetLightPolynomialFalloff(spot, &cutoff, &c, &l, &q, &clamp), ILB_ST_SUCCESS);
  EXPECT_EQ(cutoff, 9.0f);
  EXPECT_EQ(c, 1.0f);
  EXPECT_EQ(l, 2.0f);
  EXPECT_EQ(q, 3.0f);
  EXPECT_EQ(clamp, 1);
  uint32_t stats = 0;
  // The mask picks which flags are returned; with all 32 bits set, the result would also show a
  // stray flag beyond the four that were used.
  EXPECT_EQ(ILBGetLightStats(spot, 0xFFFFFFFFu, &stats), ILB_ST_SUCCESS);
  EXPECT_EQ(stats, 11u);
  float radius = 0, angle = 0, penumbra = 0, penumbraExponent = 0;
  EXPECT_EQ(ILBGetShadowRadius(spot, &radius), ILB_ST_SUCCESS);
  EXPECT_EQ(radius, 0.125f);
  EXPECT_EQ(ILBGetSpotlightCone(spot, &angle, &penumbra, &penumbraExponent), ILB_ST_SUCCESS);
  EXPECT_EQ(angle, 0.785398f);
  EXPECT_EQ(penumbra, 0.1f);
  EXPECT_EQ(penumbraExponent, 2.0f);
  EXPECT_EQ(ILBGetShadowAngle(directional, &angle), ILB_ST_SUCCESS);
  EXPECT_EQ(angle, 0.05f);
  EXPECT_EQ(ILBGetLightType(spot, &type), ILB_ST_SUCCESS);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(ILBGetLightType(directional, &type), ILB_ST_SUCCESS);
  EXPECT_EQ(type, 0);
  ILBMatrix4x4 readFrame{};
  EXPECT_EQ(ILBGetLightTransform(spot, &readFrame), ILB_ST_SUCCESS);
  // Exact comparison is right here because the matrix should come back as stored, with no
  // arithmetic in between.
  for (int k = 0; k < 16; ++k) EXPECT_EQ(readFrame.m[k], frame.m[k]) << k;
  ILBStringHandle name = nullptr;
  EXPECT_EQ(ILBGetLightName(spot, &name), ILB_ST_SUCCESS);
  EXPECT_EQ(scene::ReadString(name), "Beast_SpotLight.17");
}

TEST(LightmapperCalls, TexturesAreFoundByNameAndAnAbsentOneIsAnAnswer) {
  namespace scene = lightmapper_test_scene;
  scene::Session session = scene::BeginSession();
  ILBTextureHandle texture = nullptr;
  // An absent name gives its own status, so a caller can tell "not there yet" from a failed call
  // and go on to create the texture.
  EXPECT_EQ(ILBFindTexture(session.manager, u"sky.tga", &texture), ILB_ST_NOT_FOUND);
  ASSERT_EQ(ILBBeginTexture(session.manager, u"sky.tga", 2, 1, ILB_IF_RGBA_FLOAT, &texture), ILB_ST_SUCCESS);
  const float pixels[8] = {1, 0, 0, 1, 0, 1, 0, 1};
  // The call takes bytes whatever the format, hence the cast, but the count is still in pixels: 2
  // pixels of 4 floats, not 8 values or 32 bytes.
  ASSERT_EQ(ILBAddPixelDataLDR(texture, reinterpret_cast<const unsigned char*>(pixels), 2), ILB_ST_SUCCESS);
  ASSERT_EQ(ILBEndTexture(texture), ILB_ST_SUCCESS);
  ILBTextureHandle found = nullptr;
  EXPECT_EQ(ILBFindTexture(session.manager, u"sky.tga", &found), ILB_ST_SUCCESS);
  EXPECT_EQ(found, texture);

  platform::lightmapper_testing::SceneInfo info;
  ASSERT_EQ(platform::lightmapper_testing::InspectScene(session.scene, info), ILB_ST_SUCCESS);
  ASSERT_EQ(info.textures.size(), 1u);
  EXPECT_EQ(info.textures[0].format, ILB_IF_RGBA_FLOAT);
  // The size follows from the format: 2 x 1 pixels of four 4-byte floats make 32 bytes. A store
  // that assumed one byte per channel would keep only 8.
  EXPECT_EQ(info.textures[0].byteCount, sizeof(pixels));
  EXPECT_TRUE(info.textures[0].ended);
}

TEST(LightmapperCalls, TheSceneStoreKeepsWorldPositionsInTheSharedBufferLayout) {
  namespace scene = lightmapper_test_scene;
  scene::Session session = scene::BeginSession();
  const ILBMeshHandle mesh = scene::AddMesh(session, scene::PlaneShape(2));
  ILBMatrix4x4 transform = scene::Translation(10, 20, 30);
  // Scaling one axis makes the stored positions differ from a pure translation, and shows whether
  // scale and offset are applied in the right order.
  transform.m[0] = 3;  // x scaled by 3
  const ILBInstanceHandle instance = scene::AddInstance(session, mesh, transform);
  // Operation 0 clears the given bits. The instance starts with 0x36A0, and taking out 0x12A0
  // leaves the 0x2400 checked below.
  ASSERT_EQ(ILBSetRenderStats(instance, 0x12A0, 0), ILB_ST_SUCCESS);
  ASSERT_EQ(ILBEndScene(session.scene), ILB_ST_SUCCESS);

  platform::lightmapper_testing::SceneInfo info;
  ASSERT_EQ(platform::lightmapper_testing::InspectScene(session.scene, info), ILB_ST_SUCCESS);
  EXPECT_TRUE(info.ended);
  EXPECT_EQ(info.upVector, 4);
  ASSERT_EQ(info.instances.size(), 1u);
  const auto& stored = info.instances[0];
  EXPECT_EQ(stored.renderStats, 0x2400u);  // all six set at creation, the four receive bits cleared
  EXPECT_EQ(reinterpret_cast<uintptr_t>(stored.positions) % 16, 0u);
  // Four vertices of three floats take 48 bytes, and 4 more follow. The last vertex starts at byte
  // 36, so a 16-byte load from there ends at byte 52, just inside the buffer.
  EXPECT_EQ(stored.positionBytes, 4u * 12u + 4u);
  ASSERT_EQ(stored.vertexCount, 4);
  ASSERT_EQ(stored.triangleCount, 2);
  const scene::MeshShape shape = scene::PlaneShape(2);
  for (int v = 0; v < 4; ++v) {
    // The scale comes first and the offset after it: a local x of 1 would be stored as 13, not as
    // (1 + 10) * 3 = 33. Storing world positions means a reader needs no instance transform.
    EXPECT_FLOAT_EQ(stored.positions[v * 3], shape.positions[v].x * 3 + 10);
    EXPECT_FLOAT_EQ(stored.positions[v * 3 + 1], shape.positions[v].y + 20);
    EXPECT_FLOAT_EQ(stored.positions[v * 3 + 2], 30);
  }
  // Indices are kept as given, so the triangles keep their vertex order and winding.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(stored.indices[k], static_cast<uint32_t>(shape.indices[k]));
  // The area is measured after the transform. The plane covers 4 units locally, and stretching x
  // by 3 gives 12; the translation adds nothing.
  EXPECT_FLOAT_EQ(stored.worldArea, 12.0f);
  ASSERT_EQ(info.meshes.size(), 1u);
  EXPECT_EQ(info.meshes[0].uvLayers, (std::vector<std::u16string>{u"uv0", u"uv1"}));
  ASSERT_EQ(info.materials.size(), 1u);
  // The mesh's group and the scene's material are tied by name, the same link whose absence makes
  // ILBCreateInstance fail in the table above.
  EXPECT_EQ(info.meshes[0].materialGroups[0], info.materials[0].name);
}
