// The bake job: one piece of work with the lightmapping library, over its
// manager and the scene that the level's meshes, materials and lights go
// into, the job that renders them and the read-back of its lightmaps into
// image files. Its light wrappers are in LightBuilder/BeastLights.h.
//
// The bake driver calls the operations in the order they are declared.
// Every library call is checked with bex::ThrowOnError, so a library error
// raises bex::Exception out of the operation and leaves the job partly
// built. The destructor makes no library call: what was created in the
// library through the job belongs to its manager.
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "lightmapper/lightmapper.h"
#include "orvane/core/matrix4.h"

class CLightBuilder;
struct SCustomSceneNodeUD;

namespace orvane::scene {
class ICameraSceneNode;
class IMesh;
}  // namespace orvane::scene
namespace orvane::video {
class CTextureManager;
class IVideoDriver;
}  // namespace orvane::video

// The text of a library string (UTF-8); the handle is released. Empty for
// null.
std::string BeastStringText(ILBStringHandle handle);

// The console's bar of a bake's progress: each activity's text on a line of
// its own, then "[" and one "-" for every 5 % up to 20, closed with "]".
class BeastProgressBar {
 public:
  explicit BeastProgressBar(std::ostream& out) : m_out(out) {}
  // One progress entry of the job; `newActivity` when it starts an activity.
  void show(bool newActivity, const std::string& activity, int percent);

 private:
  std::ostream& m_out;
  bool m_first = true;
  int m_ticks = 0;
};

class BeastJob {
 public:
  class Light;
  class PointLight;
  class SpotLight;
  class DirectionalLight;
  class SkyLight;
  class AmbientLight;

  // Routes the library's errors and information nowhere visible, creates its
  // manager (cache folder "beast/temp/"), points it at the "beast/bin"
  // folder of the application and clears its cache.
  BeastJob();
  // Over a manager and a scene begun in it; nothing is made in the library.
  BeastJob(ILBManagerHandle manager, ILBSceneHandle scene) : m_manager(manager), m_scene(scene) {}
  BeastJob(const BeastJob&) = delete;
  BeastJob& operator=(const BeastJob&) = delete;
  ~BeastJob();

  ILBManagerHandle getManager() const { return m_manager; }
  ILBSceneHandle getScene() const { return m_scene; }
  ILBJobHandle getJob() const { return m_job; }

  // The scene "Scene" with Z up and the light builder's sky and ambient
  // lights.
  void beginScene(const CLightBuilder& settings);
  // The live preview's camera "PerspCamera" at the camera's place.
  ILBCameraHandle addCamera(const orvane::scene::ICameraSceneNode& camera);
  // The mesh's buffers whose materials carry bake data, as one library mesh
  // and its instance under the object's name and the next running number,
  // placed by the node's absolute transformation. `data` is required; it
  // receives the instance name.
  void addMeshInstance(orvane::video::IVideoDriver* driver, const std::string& objectName,
                       SCustomSceneNodeUD* data, const orvane::scene::IMesh& mesh,
                       const orvane::core::matrix4& absolute, float texelScale);
  void endScene();

  void createJob(const std::string& configFile, bool ambientOcclusion, int targetCount,
                 const CLightBuilder& settings);
  void createPreviewJob(const std::string& configFile, int targetCount);
  void createTextureTargets(int width, int height, bool atlased);
  void addPassesToTargets();
  // Every instance on target 0 at its texel scale times `downscale`, baked
  // over the UV layer "uv1"; the handles go into the nodes' data.
  void addBakeInstances(float downscale);

  // Runs the job to its end, drawing its progress on the standard output.
  // False (with its message printed, when it has one) when the job did not
  // succeed.
  bool run();
  // Called with the library job of every run as it starts (null: nobody);
  // tests stop a bake that another function runs through it.
  using RunObserver = void (*)(ILBJobHandle job);
  static void setRunObserver(RunObserver observer);
  void startPreview();

  // Every page of every target as an R8G8B8 square image "folder/name",
  // the name being pattern q of the list formatted with the page number.
  // False when an image could not be written (every page is still tried).
  bool readBackLightmaps(orvane::video::CTextureManager& textures, const std::string& folder,
                         const std::vector<std::string>& patterns);
  // The bake instance's page, and its offset and scale on that page in the
  // written image's UV.
  int getAtlasInformation(int bakeInstance, ILBVec2& offset, ILBVec2& scale) const;
  // Whether addBakeInstances of this job gave the node data a bake instance.
  bool hasInstanceOf(const SCustomSceneNodeUD* data) const;

  bool hasUpdate();
  ILBJobUpdateHandle takeUpdate();
  int getUpdateType();
  void destroyUpdate();
  bool isJobFinished() const;
  void waitForJob();

 private:
  struct SInstanceRecord {
    ILBInstanceHandle instance;
    SCustomSceneNodeUD* data;
    float texelScale;
  };

  // The target count, the occlusion flag and the four per-target arrays.
  void sizeTargets(int targetCount, bool ambientOcclusion);

  ILBManagerHandle m_manager = nullptr;
  ILBJobHandle m_job = nullptr;
  std::vector<ILBPassHandle> m_passes;
  std::vector<ILBPassHandle> m_aoPasses;
  bool m_ambientOcclusion = false;
  ILBSceneHandle m_scene = nullptr;
  std::vector<ILBTargetHandle> m_targets;
  std::vector<ILBTargetHandle> m_aoTargets;
  int m_lastHasUpdate = 0;
  bool m_updatePending = false;
  ILBJobUpdateHandle m_update = nullptr;
  std::vector<SInstanceRecord> m_instances;
  std::map<std::pair<int, int>, std::pair<float, float>> m_pageFactors;
  int m_targetCount = 0;
  // The node data that addBakeInstances gave a bake instance.
  std::unordered_set<const SCustomSceneNodeUD*> m_bakedData;
};
