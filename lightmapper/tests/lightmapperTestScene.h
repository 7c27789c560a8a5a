// Scenes the lightmapping library's tests build through its calls: a session
// (manager and scene), planes with their own material, a bake on one target,
// and the extended error text.
#pragma once

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "lightmapperInternal.h"
#include "lightmapper/lightmapper.h"

namespace lightmapper_test_scene {

inline std::string LastErrorText() {
  ILBStringHandle text = nullptr;
  if (ILBGetExtendErrorInformation(&text) != ILB_ST_SUCCESS) return "(no text)";
  int32_t length = 0;
  ILBGetLength(text, &length);
  std::u16string buffer(static_cast<size_t>(length), u'\0');
  ILBCopy(text, buffer.data(), length);
  ILBReleaseString(text);
  return platform::lightmapper::ToUtf8(buffer.c_str());
}

inline std::string ReadString(ILBStringHandle text) {
  int32_t length = 0;
  if (ILBGetLength(text, &length) != ILB_ST_SUCCESS) return "(bad string)";
  std::u16string buffer(static_cast<size_t>(length), u'\0');
  ILBCopy(text, buffer.data(), length);
  return platform::lightmapper::ToUtf8(buffer.c_str());
}

inline ILBMatrix4x4 Identity() {
  return ILBMatrix4x4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

// A frame at `position` whose second column is `column1` (spot and
// directional lights shine against it).
inline ILBMatrix4x4 Frame(const float position[3], const float column1[3]) {
  ILBMatrix4x4 m = Identity();
  for (int r = 0; r < 3; ++r) {
    m.m[r * 4 + 1] = column1[r];
    m.m[r * 4 + 3] = position[r];
  }
  return m;
}

inline ILBMatrix4x4 Translation(float x, float y, float z) {
  ILBMatrix4x4 m = Identity();
  m.m[3] = x, m.m[7] = y, m.m[11] = z;
  return m;
}

// A rotation about the X axis by `radians`.
inline ILBMatrix4x4 RotationX(float radians) {
  ILBMatrix4x4 m = Identity();
  m.m[5] = std::cos(radians), m.m[6] = -std::sin(radians);
  m.m[9] = std::sin(radians), m.m[10] = std::cos(radians);
  return m;
}

struct Session {
  ILBManagerHandle manager = nullptr;
  ILBSceneHandle scene = nullptr;
  int meshCount = 0;
};

inline Session BeginSession() {
  Session session;
  EXPECT_EQ(ILBSetStringEncodingImp(2), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBSetLogTargetImp(0, 0, nullptr), ILB_ST_SUCCESS);  // the bad-call tables fail on purpose
  EXPECT_EQ(ILBCreateManagerImp(5, u"beast/temp/", 1, &session.manager), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBBeginScene(session.manager, u"Scene", &session.scene), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBSetSceneUpVector(session.scene, 4), ILB_ST_SUCCESS);
  return session;
}

// A mesh (of `session`'s manager) with its own material in the scene.
struct MeshShape {
  std::vector<ILBVec3> positions;
  std::vector<ILBVec3> normals;
  std::vector<ILBVec2> uvs;
  std::vector<int32_t> indices;
};

// `material`, when given, receives the mesh's material.
inline ILBMeshHandle AddMesh(Session& session, const MeshShape& shape, ILBMaterialHandle* material = nullptr) {
  const std::u16string index = platform::lightmapper::ToUtf16(std::to_string(session.meshCount++));
  const std::u16string name = u"Mesh" + index, materialName = u"Material_" + index;
  ILBMaterialHandle materialHandle = nullptr;
  EXPECT_EQ(ILBCreateMaterial(session.scene, materialName.c_str(), &materialHandle), ILB_ST_SUCCESS);
  if (material != nullptr) *material = materialHandle;
  ILBMeshHandle mesh = nullptr;
  EXPECT_EQ(ILBBeginMesh(session.manager, name.c_str(), &mesh), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBAddVertexData(mesh, shape.positions.data(), shape.normals.data(),
                             static_cast<int32_t>(shape.positions.size())),
            ILB_ST_SUCCESS);
  EXPECT_EQ(ILBBeginUVLayer(mesh, u"uv0"), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBAddUVData(mesh, shape.uvs.data(), static_cast<int32_t>(shape.uvs.size())), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBEndUVLayer(mesh), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBBeginUVLayer(mesh, u"uv1"), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBAddUVData(mesh, shape.uvs.data(), static_cast<int32_t>(shape.uvs.size())), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBEndUVLayer(mesh), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBBeginMaterialGroup(mesh, materialName.c_str()), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBAddTriangleData(mesh, shape.indices.data(), static_cast<int32_t>(shape.indices.size())),
            ILB_ST_SUCCESS);
  EXPECT_EQ(ILBEndMaterialGroup(mesh), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBEndMesh(mesh), ILB_ST_SUCCESS);
  return mesh;
}

// A square of side `size` in the plane z = 0 facing +Z, centred on the
// origin; its UV square maps u to x and v to y.
inline MeshShape PlaneShape(float size) {
  const float h = size / 2;
  return MeshShape{{{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}},
                  {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}},
                  {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                  {0, 1, 2, 0, 2, 3}};
}

inline ILBInstanceHandle AddInstance(Session& session, ILBMeshHandle mesh, const ILBMatrix4x4& transform) {
  const std::u16string name = u"Instance" + platform::lightmapper::ToUtf16(std::to_string(session.meshCount++));
  ILBInstanceHandle instance = nullptr;
  EXPECT_EQ(ILBCreateInstance(session.scene, mesh, name.c_str(), &transform, &instance), ILB_ST_SUCCESS);
  return instance;
}

// Waits as the bake driver does, reading the progress (into `activities`
// when given), for at most `seconds`; the job's result.
inline int32_t RunToEnd(ILBJobHandle job, double seconds = 60, std::vector<std::string>* activities = nullptr) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int32_t running = 1;
  while (running != 0 && std::chrono::steady_clock::now() < deadline) {
    EXPECT_EQ(ILBWaitJobDone(job, -1), ILB_ST_SUCCESS);
    EXPECT_EQ(ILBIsJobRunning(job, &running), ILB_ST_SUCCESS);
    int32_t newActivity = 0, newProgress = 0;
    EXPECT_EQ(ILBJobHasNewProgress(job, &newActivity, &newProgress), ILB_ST_SUCCESS);
    if (newProgress == 0) continue;
    ILBStringHandle activity = nullptr;
    int32_t percent = 0;
    EXPECT_EQ(ILBGetJobProgress(job, &activity, &percent), ILB_ST_SUCCESS);
    if (activities != nullptr) activities->push_back(ReadString(activity));
    EXPECT_EQ(ILBReleaseString(activity), ILB_ST_SUCCESS);
  }
  int32_t result = -1;
  EXPECT_EQ(ILBGetJobResult(job, &result), ILB_ST_SUCCESS) << LastErrorText();
  return result;
}

// One job over the ended scene: an illumination pass on one target.
struct Bake {
  ILBJobHandle job = nullptr;
  ILBPassHandle pass = nullptr;
  ILBTargetHandle target = nullptr;
  std::vector<ILBTargetEntityHandle> entities;
};

inline Bake CreateBake(Session& session, bool atlased, int32_t width, int32_t height,
                       const char16_t* config = u"/nonexistent/BeastSettings.xml") {
  Bake bake;
  EXPECT_EQ(ILBCreateJob(session.manager, u"BeastJob", session.scene, config, &bake.job), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBCreateIlluminationPass(bake.job, u"Illumination0", 2, &bake.pass), ILB_ST_SUCCESS);
  if (atlased) {
    EXPECT_EQ(ILBCreateAtlasedTextureTarget(bake.job, u"AtlasedTextureTarget0", width, height, 0, &bake.target),
              ILB_ST_SUCCESS);
    EXPECT_EQ(ILBEnableAtlasSpatial(bake.target), ILB_ST_SUCCESS);
  } else {
    EXPECT_EQ(ILBCreateTextureTarget(bake.job, u"AtlasedTextureTarget0", width, height, &bake.target),
              ILB_ST_SUCCESS);
  }
  EXPECT_EQ(ILBAddPassToTarget(bake.target, bake.pass), ILB_ST_SUCCESS);
  return bake;
}

inline ILBTargetEntityHandle AddBakeInstance(Bake& bake, ILBInstanceHandle instance, float texelScale) {
  ILBTargetEntityHandle entity = nullptr;
  EXPECT_EQ(ILBAddBakeInstance(bake.target, instance, &entity), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBSetTexelScale(entity, texelScale), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBSetBakeUVSet(entity, u"uv1"), ILB_ST_SUCCESS);
  bake.entities.push_back(entity);
  return entity;
}

// Framebuffer `index` as linear RGB floats, row after row.
struct Readback {
  int32_t width = 0, height = 0;
  std::vector<float> rgb;
  // Texel (i, j) of a bake square placed at the page's corner, j counting up from V = 0.
  float At(int i, int j, int channel = 0) const {
    return rgb[(static_cast<size_t>(height - 1 - j) * width + i) * 3 + channel];
  }
};

inline Readback ReadFramebuffer(const Bake& bake, int32_t index) {
  Readback out;
  ILBFramebufferHandle framebuffer = nullptr;
  EXPECT_EQ(ILBGetFramebuffer(bake.target, bake.pass, index, &framebuffer), ILB_ST_SUCCESS) << LastErrorText();
  EXPECT_EQ(ILBGetResolution(framebuffer, &out.width, &out.height), ILB_ST_SUCCESS);
  out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
  EXPECT_EQ(ILBReadRegionHDR(framebuffer, 0, 0, out.width, out.height, 5, out.rgb.data()), ILB_ST_SUCCESS);
  EXPECT_EQ(ILBDestroyFramebuffer(framebuffer), ILB_ST_SUCCESS);
  return out;
}

// Starts the job, runs it to its end and expects success.
inline void RunBake(const Bake& bake) {
  ASSERT_EQ(ILBStartJob(bake.job, 1, 1), ILB_ST_SUCCESS) << LastErrorText();
  ASSERT_EQ(RunToEnd(bake.job), ILB_JS_SUCCESS);
}

}  // namespace lightmapper_test_scene
