// The sun-occlusion manager of the engine extension library (one instance):
// it builds a Bullet collision world from the collision meshes of the level's
// colliding objects, takes the directions of the scene's directional (type 2)
// lights, fills one sun-occlusion volume per such light by ray casts, loads
// and saves the volumes as ".soc" files and draws their boxes while the
// tweakable "Render SunOcclusion Ray" is on.
//
// The extension library does not know the editor's level objects: the
// editor hands the manager a source that gives the scene root, the video
// driver and the colliding objects.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "commonExtend/SunOcclusionVolume.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector3d.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/CMaterial.h"

class btBroadphaseInterface;
class btCollisionDispatcher;
class btConstraintSolver;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btCollisionShape;

namespace orvane::video {
class IVideoDriver;
}

namespace comext {

// What the rebuild and the drawing read of the level.
class ISunOcclusionSource {
 public:
  // An object whose template collides, with its scene node.
  struct SObject {
    orvane::s32 id = 0;
    orvane::scene::ISceneNode* node = nullptr;
  };
  virtual ~ISunOcclusionSource() = default;
  // Null when there is no scene.
  virtual orvane::scene::ISceneNode* GetSceneRoot() = 0;
  // Null when there is no driver.
  virtual orvane::video::IVideoDriver* GetVideoDriver() = 0;
  // The level's objects whose template carries SYNC_COLLISION and that have a
  // scene node, depth first, parents before children.
  virtual void CollectCollidingObjects(std::vector<SObject>& out) = 0;
};

// A light's contribution: where it stands and where it points.
struct SSunLight {
  orvane::core::vector3df position;
  orvane::core::vector3df direction;
};

// The triangle array of one collision shape with the vertex and index
// blocks it points into (commonExtend/SunOcclusionCollision.h).
struct SCollisionMeshData;

class CSunOcclusionManager {
 public:
  CSunOcclusionManager();
  ~CSunOcclusionManager();
  CSunOcclusionManager(const CSunOcclusionManager&) = delete;
  CSunOcclusionManager& operator=(const CSunOcclusionManager&) = delete;

  static CSunOcclusionManager* GetInstance();

  // The manager does not own the source; null detaches it.
  void SetSource(ISunOcclusionSource* source) { mSource = source; }
  ISunOcclusionSource* GetSource() const { return mSource; }

  // Recomputes every volume with horizontal spacing H (x and y) and
  // vertical spacing V (z). False, with a line in the engine log, when no
  // volume could be made for the lights found (no scene, no collision
  // geometry, a grid above the sample cap, storage that could not be made);
  // true also when there is no directional light (no volume then).
  bool Rebuild(orvane::f32 horizontal, orvane::f32 vertical);
  // Replaces the volumes with the file's; false (nothing loaded, one line in
  // the engine log) for a file that cannot be read or is not a whole,
  // consistent ".soc" file.
  bool Load(const char* path);
  // The same from the bytes of a file; `name` names it in the log.
  bool LoadFromBytes(const orvane::u8* data, size_t size, const char* name);
  // Writes the volumes to the path through an atomic replacement; false,
  // with the old file kept and a line in the log, when it fails.
  bool Save(const char* path);
  // Draws every volume's box with the source's driver while the render flag
  // is set.
  void Render();
  void Render(orvane::video::IVideoDriver* driver);

  void ClearVolumes();
  CSunOcclusionVolume* CreateVolume(orvane::s32 index, const orvane::core::aabbox3df& box, orvane::f32 horizontal,
                                    orvane::f32 vertical);
  const orvane::core::vector3df& GetDirection(orvane::s32 index) const { return mDirections[index]; }
  // The closest hit of the segment in the collision world; the hit point is
  // written only on a hit.
  bool RayTest(const orvane::core::vector3df& from, const orvane::core::vector3df& to,
               orvane::core::vector3df& hit) const;

  void BuildWorld();
  // Adds a static body for every object whose nodes hold collision meshes,
  // growing the box over their geometry.
  void AddLevelObjects(const std::vector<ISunOcclusionSource::SObject>& objects, orvane::core::aabbox3df& box);
  void DestroyWorld();
  btDiscreteDynamicsWorld* GetWorld() const { return mWorld; }

  // The type-2 lights of the subtree in walk order; with record, their
  // directions become the manager's.
  orvane::s32 CollectSunDirections(orvane::scene::ISceneNode* root, std::vector<SSunLight>& lights, bool record);

  // The box moved outward to the grid of the spacings (H for x and y, V for
  // z); an axis of spacing 0 stays as it is.
  static orvane::core::aabbox3df SnapBox(const orvane::core::aabbox3df& box, orvane::f32 horizontal,
                                         orvane::f32 vertical);

  bool IsLoaded() const { return mLoaded; }
  orvane::f32 GetScale() const { return mScale; }
  orvane::s32 GetDirectionCount() const { return mDirectionCount; }
  orvane::s32 GetFileVersion() const { return mFileVersion; }
  const std::vector<std::unique_ptr<CSunOcclusionVolume>>& GetVolumes() const { return mVolumes; }
  // Bound to the tweakable "Render SunOcclusion Ray"; kept for the process, as
  // the tweakable outlives the manager.
  static bool& RenderFlag();

 private:
  bool mLoaded = false;
  orvane::f32 mScale = 1.0f;
  orvane::s32 mDirectionCount = 0;
  std::vector<orvane::core::vector3df> mDirections;
  std::vector<std::unique_ptr<CSunOcclusionVolume>> mVolumes;
  orvane::s32 mFileVersion = 0;
  ISunOcclusionSource* mSource = nullptr;
  btBroadphaseInterface* mBroadphase = nullptr;
  btCollisionDispatcher* mDispatcher = nullptr;
  btConstraintSolver* mSolver = nullptr;
  btDefaultCollisionConfiguration* mConfiguration = nullptr;
  btDiscreteDynamicsWorld* mWorld = nullptr;
  std::vector<btCollisionShape*> mShapes;
  std::vector<std::unique_ptr<SCollisionMeshData>> mMeshData;
  // The material 0 of the driver the boxes were last drawn with.
  orvane::video::IVideoDriver* mMaterialDriver = nullptr;
  orvane::video::CMaterialPtr mMaterial;
};

// A bounding-volume-hierarchy shape over the collision meshes of the node's
// subtree, the box grown by their geometry; null when there are none. The
// data behind the shape goes into `data`.
btCollisionShape* CreateCollisionShape(orvane::s32 objectId, orvane::scene::ISceneNode* node,
                                       orvane::core::aabbox3df& box, std::unique_ptr<SCollisionMeshData>& data);
// Adds the collision meshes ("collide_" mesh nodes) of the subtree, each
// node's transformation entering its descendants once; true when the array
// holds at least one mesh part.
bool CollectCollisionMeshes(orvane::s32 objectId, orvane::scene::ISceneNode* node, SCollisionMeshData& data,
                            orvane::core::aabbox3df& box, const orvane::core::matrix4& matrix);
// Adds the 16-bit triangle lists of the mesh node; other buffers, indices
// past the vertices and empty buffers are skipped with a warning.
void BuildbtTriangleIndexVertexArray(orvane::s32 objectId, orvane::scene::ISceneNode* node,
                                     SCollisionMeshData& data, orvane::core::aabbox3df& box,
                                     const orvane::core::matrix4& matrix);

}  // namespace comext
