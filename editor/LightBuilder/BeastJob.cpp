/*
 * Runs a lightmap bake through the ILB library, from engine meshes to image files. A bake goes
 * through beginScene, addMeshInstance for each object, endScene, createJob, createTextureTargets,
 * addPassesToTargets, addBakeInstances, run and readBackLightmaps, each step using handles the
 * earlier ones stored. getAtlasInformation comes last, because it corrects its result with page
 * factors recorded during the read-back. A preview uses createPreviewJob and startPreview instead
 * and is then polled for updates. Failed library calls surface as bex::Exception, and the job
 * cannot be resumed halfway through a step.
 */
#include "LightBuilder/BeastJob.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "LightBuilder/BakeMaterialData.h"
#include "LightBuilder/BeastException.h"
#include "LightBuilder/BeastLights.h"
#include "LightBuilder/BeastMaterialExport.h"
#include "LightBuilder/CustomSceneNodeUD.h"
#include "LightBuilder/LightBuilder.h"
#include "Utils/MeshBufferReading.h"
#include "LogManager/LogManager.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/IMesh.h"
#include "orvane/video/CImage.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IBuffer.h"
#include "platform/files.h"
#include "tbx/core/assert.h"

namespace {

using bex::ThrowOnError;

// R8G8B8, by its place in the engine's pixel format table.
constexpr orvane::u32 kLightmapImageFormat = 10;

// The running number of library meshes and instances, for the whole program.
int gBeastMeshCounter = 0;

// Shared by all jobs of the program; null means that nobody is told when a run starts.
BeastJob::RunObserver gBeastRunObserver = nullptr;

// Gives names such as "uv1" from "uv" and 1. addBakeInstances refers to that layer by its literal
// name, so the two must stay in step.
std::u16string BeastIndexed(const char16_t* name, int index) {
  return name + ToBeastString(std::to_string(index));
}

// The four error lines of a failed library call made for an instance.
void LogBeastInstanceError(const bex::Exception& error, const std::string& instance) {
  // The two queries are not wrapped in ThrowOnError, so a failure while reporting does not replace
  // the exception being reported. The handles start out null, which BeastStringText turns into
  // empty text.
  ILBStringHandle status = nullptr;
  ILBStringHandle extended = nullptr;
  ILBErrorToString(error.GetStatus(), &status);
  ILBGetExtendErrorInformation(&extended);
  EditorLogError("Beast API error ");
  EditorLogError(wxString::FromUTF8("Error: " + BeastStringText(status)));
  EditorLogError(wxString::FromUTF8("Info: " + BeastStringText(extended)));
  EditorLogError(wxString::FromUTF8("Instance: " + instance));
}

// UTF-8, the reverse of the conversion by which addMeshInstance stores the instance name.
std::string BeastNarrow(const std::wstring& wide) { return wxString(wide).ToStdString(wxConvUTF8); }

// The engine's matrix in the library's layout (rows, translation in the
// fourth column).
ILBMatrix4x4 BeastLayout(const orvane::core::matrix4& matrix) {
  ILBMatrix4x4 out{};
  // Swapping row and column is the whole conversion: the engine's translation in elements 12, 13
  // and 14 lands in m[3], m[7] and m[11].
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.m[r * 4 + c] = matrix[static_cast<orvane::u32>(c * 4 + r)];
  return out;
}

// A mesh buffer to export, with the wrapper of its material. Neither is owned: the mesh and the
// material's bake data must outlive the export.
struct SBeastPart {
  orvane::scene::CMeshBuffer* buffer;
  SBeastClassicMaterialWrapper* wrapper;
};

}  // namespace

// Takes over the handle and returns its text as UTF-8. The handle must not be used afterwards. A
// null handle, a failed query or an empty string gives empty text, without throwing.
std::string BeastStringText(ILBStringHandle handle) {
  if (handle == nullptr) return {};
  int32_t length = 0;
  std::u16string text;
  if (ILBGetLength(handle, &length) == ILB_ST_SUCCESS && length > 0) {
    text.resize(static_cast<size_t>(length));
    // A failed copy may leave the buffer partly filled, so the text is dropped. The loop after it
    // removes trailing zero units, which would otherwise become part of the result.
    if (ILBCopy(handle, text.data(), length) != ILB_ST_SUCCESS) text.clear();
    while (!text.empty() && text.back() == u'\0') text.pop_back();
  }
  // Reached whether or not the text could be copied, so the handle is released either way.
  ILBReleaseString(handle);
  return wxString(reinterpret_cast<const char*>(text.data()), wxMBConvUTF16(), text.size() * sizeof(char16_t))
      .utf8_string();
}

// Draws a bar of 20 dashes, one for each 5 percent, by appending to the output. Nothing already
// printed is taken back, so m_ticks remembers how much of the current bar is out.
void BeastProgressBar::show(bool newActivity, const std::string& activity, int percent) {
  // Integer division rounds down: 37 percent gives 7 ticks. The clamp keeps values below 0 or
  // above 100 from producing a bar of the wrong length.
  const int ticks = std::clamp(percent / 5, 0, 20);
  if (newActivity) {
    // The bar of the activity before is closed, full or not.
    if (!m_first && m_ticks < 20) m_out << std::string(static_cast<size_t>(20 - m_ticks), '-') << "]\n";
    // Cleared with the first activity: before that there is no open bar to close.
    m_first = false;
    m_out << activity << "\n[";
    m_ticks = 0;
  }
  // Only the difference is printed: going from 7 ticks to 9 adds two dashes.
  if (ticks > m_ticks) {
    m_out << std::string(static_cast<size_t>(ticks - m_ticks), '-');
    // A full bar closes itself here, which is why the start of the next activity closes only a bar
    // with fewer than 20 ticks.
    if (ticks == 20) m_out << "]\n";
  }
  m_ticks = ticks;
  // An unfinished bar has no line end, so without the flush it could sit in the buffer and appear
  // late.
  m_out.flush();
}

// The string encoding is chosen before any text is passed, because the names and paths handed to
// the library are UTF-16. The manager must exist before the path and the cache can be set on it.
BeastJob::BeastJob() {
  ThrowOnError(ILBSetStringEncodingImp(ILB_SE_UTF16));
  ThrowOnError(ILBSetLogTargetImp(0, 2, nullptr));
  ThrowOnError(ILBSetStringEncodingImp(ILB_SE_UTF16));
  ThrowOnError(ILBSetLogTargetImp(1, 4, nullptr));
  ThrowOnError(ILBSetStringEncodingImp(ILB_SE_UTF16));
  ThrowOnError(ILBCreateManagerImp(5, u"beast/temp/", 1, &m_manager));
  // The path is tidied as text only, without looking at the disk, so a missing folder is not
  // noticed on this line.
  const std::filesystem::path path =
      (std::filesystem::path(platform::files::GetExecutableFolder()) / "beast" / "bin").lexically_normal();
  ThrowOnError(ILBSetBeastPath(m_manager, ToBeastString(path.string()).c_str()));
  ThrowOnError(ILBClearCache(m_manager));
}

// Frees the job's own storage only; the nodes' data is not the job's.
BeastJob::~BeastJob() = default;

// Must come before addCamera and addMeshInstance, which both put their objects into m_scene. The
// lights from the settings enter the scene here as well.
void BeastJob::beginScene(const CLightBuilder& settings) {
  ThrowOnError(ILBBeginScene(m_manager, u"Scene", &m_scene));
  // Positions and matrices are exported without exchanging axes, so the library has to be told
  // which axis points up.
  ThrowOnError(ILBSetSceneUpVector(m_scene, ILB_UP_POS_Z));
  addGlobalLights(*this, settings);
}

ILBCameraHandle BeastJob::addCamera(const orvane::scene::ICameraSceneNode& camera) {
  orvane::core::matrix4 inverse;
  // The inverse of the view matrix is the camera's placement in the world. A matrix without an
  // inverse falls back to identity, which puts the camera at the origin.
  if (!camera.getViewMatrix().getInverse(inverse)) inverse = orvane::core::matrix4();
  const ILBMatrix4x4 transform = BeastLayout(inverse);
  ILBCameraHandle handle = nullptr;
  ThrowOnError(ILBCreatePerspectiveCamera(m_scene, u"PerspCamera", &transform, &handle));
  // getFOV() enters as a half angle: its tangent times the aspect ratio is the tangent of the
  // horizontal half angle, which is then doubled. With 0.5 radians and an aspect of 1.6, that is 2
  // * atan(0.546 * 1.6), about 1.44 radians.
  const float fov = 2.0f * std::atan(std::tan(camera.getFOV()) * camera.getAspectRatio());
  ThrowOnError(ILBSetFov(handle, fov, 1.0f));
  return handle;
}

// Merges the mesh's bake-material buffers into one library mesh, in the order vertices, tangents,
// UV layers, material groups, and then places an instance of it. The instance is remembered with
// its data and texel scale for addBakeInstances, so data must stay alive until then. A library
// failure is logged under the object's name and thrown on.
void BeastJob::addMeshInstance(orvane::video::IVideoDriver* driver, const std::string& objectName,
                               SCustomSceneNodeUD* data, const orvane::scene::IMesh& mesh,
                               const orvane::core::matrix4& absolute, float texelScale) {
  TBX_ASSERT_MSG(data != nullptr, "%s has no lightmap data", objectName.c_str());
  // The running number keeps names apart when objects share one: two called "wall" become, say,
  // "wall0" and "wall1". It advances even when the export fails.
  const std::string name = objectName + std::to_string(gBeastMeshCounter++);
  try {
    std::vector<SBeastPart> parts;
    for (orvane::u32 i = 0; i < mesh.getMeshBufferCount(); ++i) {
      const vrel::SMaterialUserData* bake = vrel::SMaterialUserData::Of(mesh.getMaterial(i).get());
      orvane::scene::CMeshBuffer* buffer = mesh.getMeshBuffer(i);
      // Skipped buffers leave no gap, so an index into parts is not a buffer index of the mesh.
      // counts and indexLists follow parts.
      if (bake == nullptr || !bake->GetWrapper() || buffer == nullptr) continue;
      parts.push_back({buffer, bake->GetWrapper().get()});
    }
    const std::u16string wideName = ToBeastString(name);
    ILBMeshHandle libraryMesh = nullptr;
    ThrowOnError(ILBBeginMesh(m_manager, wideName.c_str(), &libraryMesh));

    // Vertices, and the vertex count each buffer gives the mesh.
    std::vector<orvane::u32> counts;
    std::vector<std::vector<orvane::u16>> indexLists;
    for (const SBeastPart& part : parts) {
      const orvane::video::CVertexStreamsPtr& streams = part.buffer->getVertexStreams();
      const orvane::u32 count = streams ? streams->getVertexCount() : 0;
      std::vector<float> positions;
      if (streams && streams->getStreamCount() > 0)
        positions = ReadMeshVertexStream(*streams, streams->getPositionStream(), 3, count);
      // Read before the normals, which may have to be computed from the triangles, and kept for
      // the material groups at the end.
      indexLists.push_back(ReadMeshIndices16(*part.buffer));
      // A buffer whose positions cannot be read gives no vertices: the
      // library then rejects its triangles.
      const orvane::u32 held = positions.empty() ? 0 : count;
      std::vector<float> normals;
      if (held != 0 && streams->hasAttribute(orvane::video::EVA_NORMAL))
        normals = ReadMeshVertexStream(*streams, streams->getNormalStream(), 3, held);
      if (held != 0 && normals.empty()) {
        // Without readable normals, smooth ones are built: each triangle adds its face normal to
        // its three corners, and the sums are then normalised.
        normals.assign(static_cast<size_t>(held) * 3, 0.0f);
        const std::vector<orvane::u16>& indices = indexLists.back();
        // The bound drops an incomplete triangle at the end of the list.
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
          const orvane::u16 a = indices[t], b = indices[t + 1], c = indices[t + 2];
          // An index beyond the vertices read would reach outside positions and normals.
          if (a >= held || b >= held || c >= held) continue;
          const float* pa = &positions[a * 3u];
          const float* pb = &positions[b * 3u];
          const float* pc = &positions[c * 3u];
          const float ca[3] = {pc[0] - pa[0], pc[1] - pa[1], pc[2] - pa[2]};
          const float ba[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
          // The cross product of c - a and b - a, left at its own length, so larger triangles
          // weigh more. For a (0,0,0), b (0,1,0) and c (1,0,0) it is (0,0,1); the opposite winding
          // would flip it.
          const float face[3] = {ca[1] * ba[2] - ca[2] * ba[1], ca[2] * ba[0] - ca[0] * ba[2],
                                 ca[0] * ba[1] - ca[1] * ba[0]};
          for (const orvane::u16 corner : {a, b, c})
            for (int k = 0; k < 3; ++k) normals[corner * 3u + k] += face[k];
        }
        for (orvane::u32 v = 0; v < held; ++v) {
          float* n = &normals[v * 3u];
          const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
          // Dividing by a zero or non-finite length would put invalid numbers into the normals.
          if (length > 0.0f && std::isfinite(length)) {
            for (int k = 0; k < 3; ++k) n[k] /= length;
          } else {
            // No triangle, or only degenerate ones, gives it a direction.
            n[0] = 0.0f;
            n[1] = 0.0f;
            n[2] = 1.0f;
          }
        }
      }
      // Must be the very number handed to the library next, since the later stream reads and the
      // index offsets are based on it.
      counts.push_back(held);
      ThrowOnError(ILBAddVertexData(libraryMesh, reinterpret_cast<const ILBVec3*>(positions.data()),
                                    reinterpret_cast<const ILBVec3*>(normals.data()),
                                    static_cast<int32_t>(held)));
    }

    // Tangents, only when every buffer has both streams.
    std::vector<float> tangents, binormals;
    // A mesh with no parts opens no tangent block.
    bool allTangents = !parts.empty();
    for (size_t p = 0; p < parts.size(); ++p) {
      const orvane::video::CVertexStreamsPtr& streams = parts[p].buffer->getVertexStreams();
      const orvane::video::SVertexStreamEntry* tangent =
          streams && streams->hasAttribute(orvane::video::EVA_TANGENT0)
              ? streams->cfind(orvane::video::EVA_TANGENT0)
              : nullptr;
      const orvane::video::SVertexStreamEntry* binormal =
          streams && streams->hasAttribute(orvane::video::EVA_BINORMAL0)
              ? streams->cfind(orvane::video::EVA_BINORMAL0)
              : nullptr;
      if (tangent == nullptr || binormal == nullptr) {
        allTangents = false;
        // The loop goes on after a miss, so that tangents in later buffers are still collected and
        // the warning below can tell a mixed mesh from one with none.
        continue;
      }
      const std::vector<float> t = ReadMeshVertexStream(*streams, *tangent, 3, counts[p]);
      const std::vector<float> b = ReadMeshVertexStream(*streams, *binormal, 3, counts[p]);
      tangents.insert(tangents.end(), t.begin(), t.end());
      binormals.insert(binormals.end(), b.begin(), b.end());
    }
    if (allTangents) {
      // Lists of different lengths give the library fewer tangents than
      // vertices, which it rejects.
      const size_t count = std::min(tangents.size(), binormals.size()) / 3;
      ThrowOnError(ILBBeginTangents(libraryMesh));
      ThrowOnError(ILBAddTangentData(libraryMesh, reinterpret_cast<const ILBVec3*>(tangents.data()),
                                     reinterpret_cast<const ILBVec3*>(binormals.data()),
                                     static_cast<int32_t>(count)));
      ThrowOnError(ILBEndTangents(libraryMesh));
    } else if (!tangents.empty()) {
      EditorLogWarning(wxString::FromUTF8("[BeastJob::addMeshInstance] " + name +
                                          " has tangents in some mesh buffers only: none are exported"));
    }

    // UV layers: every layer holds one pair per vertex; a buffer with fewer
    // sets than a layer's index gives it its last set.
    orvane::u8 layerCount = 0;
    for (const SBeastPart& part : parts)
      if (part.buffer->getVertexStreams())
        layerCount = std::max(layerCount, part.buffer->getVertexStreams()->getTexCoordStreamCount());
    // Two layers at the least, because materials read "uv0" and the bake writes through "uv1".
    // With a single set, layer 1 takes set min(1, 0) = 0, so both layers hold the same
    // coordinates.
    layerCount = std::max<orvane::u8>(layerCount, 2);
    std::vector<std::vector<float>> layers(layerCount);
    for (size_t p = 0; p < parts.size(); ++p) {
      const orvane::video::CVertexStreamsPtr& streams = parts[p].buffer->getVertexStreams();
      const orvane::u8 sets = streams ? streams->getTexCoordStreamCount() : 0;
      if (sets == 0) continue;  // the layers come out short: the library rejects the mesh
      for (orvane::u8 k = 0; k < layerCount; ++k) {
        const std::vector<float> uvs = ReadMeshVertexStream(
            *streams, streams->getTexCoordStream(std::min<orvane::u8>(k, sets - 1)), 2, counts[p]);
        layers[k].insert(layers[k].end(), uvs.begin(), uvs.end());
      }
    }
    for (orvane::u8 k = 0; k < layerCount; ++k) {
      ThrowOnError(ILBBeginUVLayer(libraryMesh, BeastIndexed(u"uv", k).c_str()));
      ThrowOnError(ILBAddUVData(libraryMesh, reinterpret_cast<const ILBVec2*>(layers[k].data()),
                                static_cast<int32_t>(layers[k].size() / 2)));
      ThrowOnError(ILBEndUVLayer(libraryMesh));
    }

    // Material groups.
    int receiving = 0;
    orvane::u32 base = 0;
    for (size_t p = 0; p < parts.size(); ++p) {
      std::vector<int32_t> indices(indexLists[p].size());
      // Each buffer counts its vertices from 0, while the library mesh has one common list. After
      // a first buffer of 100 vertices, index 5 of the second becomes 105.
      for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<int32_t>(indexLists[p][i] + base);
      base += counts[p];
      SBeastClassicMaterialWrapper& wrapper = *parts[p].wrapper;
      for (const int channel : {0, 1, 2, 3, 7}) wrapper.setUVLayerName(channel, L"uv0");
      // Comes before the group is opened, because it gives the wrapper the material name that the
      // group refers to.
      wrapper.createBeastMaterial(driver, m_manager, m_scene);
      ThrowOnError(ILBBeginMaterialGroup(libraryMesh, ToBeastString(wrapper.libraryMaterialName).c_str()));
      ThrowOnError(ILBAddTriangleData(libraryMesh, indices.data(), static_cast<int32_t>(indices.size())));
      ThrowOnError(ILBEndMaterialGroup(libraryMesh));
      // getBool is false for an absent parameter, so a material without DoNotReceiveShadow counts
      // as receiving.
      if (!wrapper.getBool(wrapper.ids[SBeastClassicMaterialWrapper::DoNotReceiveShadow])) ++receiving;
    }
    ThrowOnError(ILBEndMesh(libraryMesh));

    // The same name the library instance gets, so addBakeInstances can report a failure under it.
    data->SetInstanceName(wxString::FromUTF8(name).ToStdWstring());
    const ILBMatrix4x4 transform = BeastLayout(absolute);
    ILBInstanceHandle instance = nullptr;
    ThrowOnError(ILBCreateInstance(m_scene, libraryMesh, wideName.c_str(), &transform, &instance));
    m_instances.push_back({instance, data, texelScale});

    ThrowOnError(ILBSetRenderStats(instance, 0x2400, ILB_RSOP_ENABLE));
    // Compared with all the mesh's buffers, those of other renderers too.
    const auto bufferCount = static_cast<int>(mesh.getMeshBufferCount());
    if (receiving > 0 && receiving < bufferCount)
      EditorLogWarning(wxString::FromUTF8("[BeastJob::addMeshInstance] " + name +
                                          " DoNotReceiveShadow flag must be the same for all mesh buffers of "
                                          "one mesh"));
    // Of three buffers, three receiving take the first branch; two take the second, after the
    // warning; none takes the second silently. A buffer that was skipped above also keeps the
    // count below the total.
    if (receiving == bufferCount)
      ThrowOnError(ILBSetRenderStats(instance, 0x2000, ILB_RSOP_ENABLE));
    else
      ThrowOnError(ILBSetRenderStats(instance, 0x12A0, ILB_RSOP_DISABLE));
  } catch (const bex::Exception& error) {
    // Logged here, where the instance name is known, and rethrown so that the caller does not go
    // on with an incomplete scene.
    LogBeastInstanceError(error, name);
    throw;
  }
}

void BeastJob::endScene() { ThrowOnError(ILBEndScene(m_scene)); }

void BeastJob::createJob(const std::string& configFile, bool ambientOcclusion, int targetCount,
                         const CLightBuilder& settings) {
  // The lists need their final size first, since the calls below write handles straight into their
  // elements.
  sizeTargets(targetCount, ambientOcclusion);
  ThrowOnError(ILBCreateJob(m_manager, u"BeastJob", m_scene, ToBeastString(configFile).c_str(), &m_job));
  for (int i = 0; i < targetCount; ++i) {
    ThrowOnError(ILBCreateIlluminationPass(m_job, BeastIndexed(u"Illumination", i).c_str(),
                                           ILB_IP_INCOMING_LIGHT, &m_passes[i]));
    if (!ambientOcclusion) continue;
    float distance = 0, angle = 0, contrast = 1, scale = 1, accuracy = 0, smooth = 0;
    int minRays = 0, maxRays = 0;
    // Fills the local variables through references; the values they start with are only
    // placeholders.
    settings.GetAOSettings(distance, angle, contrast, scale, minRays, maxRays, accuracy, smooth);
    ThrowOnError(ILBCreateAmbientOcclusionPass(m_job, BeastIndexed(u"AOPass", i).c_str(), distance, angle,
                                               &m_aoPasses[i]));
    ThrowOnError(ILBSetAONumRays(m_aoPasses[i], minRays, maxRays));
    ThrowOnError(ILBSetAOContrast(m_aoPasses[i], contrast, scale));
  }
}

// Makes no passes: the pass slots stay null and ambient occlusion is off, so createTextureTargets
// makes only the main targets.
void BeastJob::createPreviewJob(const std::string& configFile, int targetCount) {
  ThrowOnError(ILBCreateLivePreviewJob(m_manager, u"BeastPreviewJob", m_scene,
                                       ToBeastString(configFile).c_str(), &m_job));
  sizeTargets(targetCount, false);
}

void BeastJob::sizeTargets(int targetCount, bool ambientOcclusion) {
  m_targetCount = targetCount;
  m_ambientOcclusion = ambientOcclusion;
  // A negative count becomes empty lists, and loops up to m_targetCount then run zero times.
  // Assigning null also clears handles left from an earlier job.
  const auto count = static_cast<size_t>(std::max(targetCount, 0));
  m_passes.assign(count, nullptr);
  m_aoPasses.assign(count, nullptr);
  m_targets.assign(count, nullptr);
  m_aoTargets.assign(count, nullptr);
}

void BeastJob::createTextureTargets(int width, int height, bool atlased) {
  // One routine for both kinds of target. It takes the list element by reference, so the new
  // handle is stored in place; the name prefix does not depend on atlased.
  const auto create = [&](const char16_t* prefix, int i, ILBTargetHandle& target) {
    const std::u16string name = BeastIndexed(prefix, i);
    if (atlased) {
      ThrowOnError(ILBCreateAtlasedTextureTarget(m_job, name.c_str(), width, height, 0, &target));
      ThrowOnError(ILBEnableAtlasSpatial(target));
    } else {
      ThrowOnError(ILBCreateTextureTarget(m_job, name.c_str(), width, height, &target));
    }
  };
  for (int i = 0; i < m_targetCount; ++i) {
    create(u"AtlasedTextureTarget", i, m_targets[i]);
    if (m_ambientOcclusion) create(u"AOTextureTarget", i, m_aoTargets[i]);
  }
}

// Pairs pass i with target i, so both the passes of createJob and the targets of
// createTextureTargets must exist already.
void BeastJob::addPassesToTargets() {
  for (int i = 0; i < m_targetCount; ++i) {
    ThrowOnError(ILBAddPassToTarget(m_targets[i], m_passes[i]));
    if (m_ambientOcclusion) ThrowOnError(ILBAddPassToTarget(m_aoTargets[i], m_aoPasses[i]));
  }
}

namespace {
// The node data keeps an entity as an int, and BeastEntityOf turns it back. The round trip gives
// the same handle only for values that fit an int.
int BeastEntityId(ILBTargetEntityHandle entity) {
  return static_cast<int>(reinterpret_cast<intptr_t>(entity));
}
ILBTargetEntityHandle BeastEntityOf(int id) {
  return reinterpret_cast<ILBTargetEntityHandle>(static_cast<intptr_t>(id));
}
}  // namespace

// Every instance goes into target 0, and into the first ambient occlusion target when that is on.
// Without a target, at(0) throws std::out_of_range, which the handler below does not catch.
void BeastJob::addBakeInstances(float downscale) {
  for (const SInstanceRecord& record : m_instances) {
    try {
      // The instance's own scale times the factor for the whole bake: 2 with a downscale of 0.5
      // gives 1.
      const float texelScale = record.texelScale * downscale;
      const auto add = [&](ILBTargetHandle target) {
        ILBTargetEntityHandle entity = nullptr;
        ThrowOnError(ILBAddBakeInstance(target, record.instance, &entity));
        ThrowOnError(ILBSetTexelScale(entity, texelScale));
        ThrowOnError(ILBSetBakeUVSet(entity, u"uv1"));
        return BeastEntityId(entity);
      };
      record.data->SetBakeInstance(add(m_targets.at(0)));
      // Entered only once the main target has accepted the instance, so hasInstanceOf does not
      // answer true for one that was refused.
      m_bakedData.insert(record.data);
      if (m_ambientOcclusion) record.data->SetAOBakeInstance(add(m_aoTargets.at(0)));
    } catch (const bex::Exception& error) {
      LogBeastInstanceError(error, BeastNarrow(record.data->GetInstanceName()));
      throw;
    }
  }
}

// Replaces the observer for later calls of run on any job; startPreview does not use it.
void BeastJob::setRunObserver(RunObserver observer) { gBeastRunObserver = observer; }

bool BeastJob::hasInstanceOf(const SCustomSceneNodeUD* data) const {
  // Compares addresses only and does not read the data behind the pointer.
  return m_bakedData.count(data) != 0;
}

// Blocks until the library reports that the job no longer runs, printing progress meanwhile.
// Returns true only for a successful result; other results return false, while failed calls throw.
bool BeastJob::run() {
  ThrowOnError(ILBStartJob(m_job, 1, 1));
  // Called after the start, so the observer receives the handle of a job already under way.
  if (gBeastRunObserver != nullptr) gBeastRunObserver(m_job);
  bool completedShown = false;
  std::ostream& out = std::cout;
  BeastProgressBar bar(out);
  for (;;) {
    ThrowOnError(ILBWaitJobDone(m_job, -1));
    if (!completedShown) {
      int32_t completed = 0;
      ThrowOnError(ILBIsJobCompleted(m_job, &completed));
      if (completed != 0) {
        out << "Job is completed. It might still be running if the user has selected ILB_SR_KEEP_OPEN.\n";
        completedShown = true;
      }
    }
    int32_t running = 0;
    ThrowOnError(ILBIsJobRunning(m_job, &running));
    // The loop ends on this test and not on completion, since a completed job can still be
    // running.
    if (running == 0) break;
    int32_t newActivity = 0, newProgress = 0;
    ThrowOnError(ILBJobHasNewProgress(m_job, &newActivity, &newProgress));
    // Without news there is no string handle to fetch and release, and the bar stays as it is.
    if (newProgress == 0) continue;
    ILBStringHandle activity = nullptr;
    int32_t percent = 0;
    ThrowOnError(ILBGetJobProgress(m_job, &activity, &percent));
    bar.show(newActivity != 0, BeastStringText(activity), percent);
  }
  int32_t result = 0;
  ThrowOnError(ILBGetJobResult(m_job, &result));
  if (result == ILB_JS_SUCCESS) return true;
  const char* message = nullptr;
  switch (result) {
    case ILB_JS_CANCELLED:
      message = "User canceled rendering";
      break;
    case ILB_JS_INVALID_COMMAND_LINE:
      message = "Error parsing Beast command line!";
      break;
    case ILB_JS_CONFIG_ERROR:
      message = "Error parsing Beast config files!";
      break;
    case ILB_JS_CRASHED:
      message = "Error: Beast crashed!";
      break;
    case ILB_JS_OTHER_ERROR:
      message = "Other error running Beast.";
      break;
    // A result not listed above prints nothing but still makes run return false.
    default:
      break;
  }
  if (message != nullptr) out << message << "\n";
  out.flush();
  return false;
}

// Returns without waiting; the caller follows the job through hasUpdate and isJobFinished, or
// blocks in waitForJob.
void BeastJob::startPreview() { ThrowOnError(ILBStartJob(m_job, 1, 1)); }

// Writes each page of each target as a square image, multiplied by ambient occlusion when that is
// on. patterns needs an entry for every target that has pages, with a conversion for one int. Page
// factors are recorded on the way for getAtlasInformation.
bool BeastJob::readBackLightmaps(orvane::video::CTextureManager& textures, const std::string& folder,
                                 const std::vector<std::string>& patterns) {
  bool written = true;
  for (int q = 0; q < m_targetCount; ++q) {
    int32_t pages = 0;
    ThrowOnError(ILBGetFramebufferCount(m_targets[q], &pages));
    for (int j = 0; j < pages; ++j) {
      ILBFramebufferHandle framebuffer = nullptr, aoFramebuffer = nullptr;
      ThrowOnError(ILBGetFramebuffer(m_targets[q], m_passes[q], j, &framebuffer));
      int32_t w = 0, h = 0;
      ThrowOnError(ILBGetResolution(framebuffer, &w, &h));
      // A page of 512 by 256 becomes an image of 512 by 512, and its factors are 1 and 0.5.
      const int side = std::max(w, h);
      if (m_ambientOcclusion)
        ThrowOnError(ILBGetFramebuffer(m_aoTargets[q], m_aoPasses[q], j, &aoFramebuffer));
      // Zeroed: what lies outside the framebuffer is black.
      orvane::video::CImagePtr image(new orvane::video::CImage(kLightmapImageFormat, side, side));
      m_pageFactors[{q, j}] = {static_cast<float>(w) / side, static_cast<float>(h) / side};
      const size_t stride = static_cast<size_t>(side) * 3;
      orvane::u8* pixels = image->getData();
      // Stays empty without ambient occlusion, so the multiplying loop below does nothing.
      std::vector<unsigned char> ao(m_ambientOcclusion ? stride * side : 0);
      for (int r = h - 1; r >= 0; --r) {
        // Turns the picture upside down: with h = 256, library row 255 goes to image row 0 and row
        // 0 to image row 255. Reading row by row also lets each one start at the wider stride of
        // the square image.
        const size_t row = static_cast<size_t>(h - 1 - r) * stride;
        ThrowOnError(ILBReadRegionLDR(framebuffer, 0, r, w, r + 1, ILB_CS_RGB, 2.2f, pixels + row));
        if (m_ambientOcclusion)
          ThrowOnError(ILBReadRegionLDR(aoFramebuffer, 0, r, w, r + 1, ILB_CS_RGB, 2.2f, ao.data() + row));
      }
      // Ambient occlusion darkens each byte in proportion: 128 over a pixel of 200 gives 100, the
      // fraction being cut off.
      for (size_t i = 0; i < ao.size(); ++i)
        pixels[i] = static_cast<orvane::u8>(static_cast<float>(ao[i]) / 255.0f * pixels[i]);
      const std::string& pattern = patterns.at(static_cast<size_t>(q));
      // The first call only measures. For the pattern "lm_%d.tga" and page 3 it returns 8, the
      // length of "lm_3.tga"; a formatting error gives a negative number, taken as 0.
      const int length = std::snprintf(nullptr, 0, pattern.c_str(), j);
      std::string name(static_cast<size_t>(std::max(length, 0)), '\0');
      std::snprintf(name.data(), name.size() + 1, pattern.c_str(), j);
      const std::string path = (std::filesystem::path(folder) / name).lexically_normal().string();
      // A page that cannot be written does not stop the rest: the loop goes on, the framebuffers
      // are still freed, and the result tells the caller.
      if (!textures.writeImage(path.c_str(), image)) {
        EditorLogError(wxString::FromUTF8("The lightmap " + path + " could not be written."));
        written = false;
      }
      ThrowOnError(ILBDestroyFramebuffer(framebuffer));
      if (aoFramebuffer != nullptr) ThrowOnError(ILBDestroyFramebuffer(aoFramebuffer));
    }
  }
  return written;
}

int BeastJob::getAtlasInformation(int bakeInstance, ILBVec2& offset, ILBVec2& scale) const {
  int32_t page = 0;
  ThrowOnError(ILBGetAtlasInformation(BeastEntityOf(bakeInstance), &page, &offset, &scale));
  // The key names target 0, the one addBakeInstances uses. The library's values refer to the
  // page's own size and the file is square, so they are shrunk: on a 512 by 256 page, an offset y
  // of 0.5 becomes 0.25. Without a recorded factor they stay as they are.
  const auto found = m_pageFactors.find({0, page});
  if (found != m_pageFactors.end()) {
    offset.x *= found->second.first;
    offset.y *= found->second.second;
    scale.x *= found->second.first;
    scale.y *= found->second.second;
  }
  return page;
}

bool BeastJob::hasUpdate() {
  // While an update is pending the library is not asked again, because a new handle would
  // overwrite the one not yet taken. Repeated calls just repeat the last answer.
  if (!m_updatePending) {
    int32_t has = 0;
    ThrowOnError(ILBGetJobUpdate(m_job, &has, &m_update));
    m_lastHasUpdate = has;
    if (has != 0) m_updatePending = true;
  }
  return m_lastHasUpdate != 0;
}

ILBJobUpdateHandle BeastJob::takeUpdate() {
  // Lets the next hasUpdate ask the library again. m_update keeps the handle, so destroyUpdate
  // still works after this.
  m_updatePending = false;
  return m_update;
}

int BeastJob::getUpdateType() {
  int32_t type = 0;
  ThrowOnError(ILBGetJobUpdateType(m_update, &type));
  // Reading the type also counts as taking the update, but a failed call throws before this line
  // and leaves it pending.
  m_updatePending = false;
  return type;
}

// Acts on the handle fetched last, so it belongs before the hasUpdate call that fetches the next
// one.
void BeastJob::destroyUpdate() { ThrowOnError(ILBDestroyUpdate(m_update)); }

bool BeastJob::isJobFinished() const {
  int32_t running = 0;
  ThrowOnError(ILBIsJobRunning(m_job, &running));
  return running == 0;
}

void BeastJob::waitForJob() { ThrowOnError(ILBWaitJobDone(m_job, -1)); }
