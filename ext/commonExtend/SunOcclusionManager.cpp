// The sun-occlusion manager: the Bullet collision world of the level's
// collision meshes, the rebuild of the volumes, the ".soc" files and the
// drawing of the volumes' boxes.
#include "commonExtend/SunOcclusionManager.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "commonExtend/MeshNodeName.h"
#include "commonExtend/SunOcclusionCollision.h"
#include "commonExtend/Tweaker.h"
#include "orvane/os.h"
#include "orvane/scene/CLightSceneNode.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/IVideoDriver.h"
#include "platform/files.h"
#include "tbx/core/assert.h"

namespace comext {

using orvane::f32;
using orvane::s32;
using orvane::u32;
using orvane::u8;
namespace core = orvane::core;
namespace scene = orvane::scene;
namespace video = orvane::video;

namespace {

// Set by the constructor and cleared by the destructor; null while no manager exists.
CSunOcclusionManager* sInstance = nullptr;

// The largest ".soc" file read: far above any grid within the sample cap.
constexpr int64_t kMaxFileSize = int64_t(1) << 31;
// The bytes of the smallest volume record (fields without samples).
constexpr size_t kVolumeRecordSize = 44;


btVector3 toBullet(const core::vector3df& v) { return btVector3(v.X, v.Y, v.Z); }

// The cast to unsigned char is needed because toupper is undefined for negative values other than
// EOF. Null text gives an empty string.
std::string upperCase(const char* text) {
  std::string upper = text ? text : "";
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

bool hasCollidePrefix(const char* name) {
  static const char kPrefix[] = "collide_";
  if (name == nullptr) return false;
  // The letter case is ignored, so "Collide_Floor" passes while "collider" fails at its eighth
  // character. The terminating zero of a shorter name matches no prefix character, so the loop
  // stops there and reads no further.
  for (size_t i = 0; i < sizeof(kPrefix) - 1; ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != kPrefix[i]) return false;  // also at the end
  return true;
}

// One grid axis: the minimum and maximum moved outward to multiples of the
// spacing, as the truncating arithmetic gives them.
void snapAxis(f32& minimum, f32& maximum, f32 spacing) {
  // A zero spacing leaves the axis as it is and avoids the divisions below.
  if (spacing == 0) return;
  const double s = spacing;
  const double low = std::trunc(double(minimum) - 0.5);
  const double high = std::trunc(double(maximum) + 0.5);
  // With spacing 10, a range of 3 to 27 gives low 2 and high 27. The minimum becomes 10 *
  // trunc(-0.9) = 0 and the maximum 10 * trunc(3.6) = 30. A minimum of -3 gives low -3 and 10 *
  // trunc(-1.4) = -10.
  minimum = static_cast<f32>(s * std::trunc((low - s - 1) / s));
  maximum = static_cast<f32>(s * std::trunc((s + high - 1) / s));
}

}  // namespace

bool& CSunOcclusionManager::RenderFlag() {
  // Static storage, because the tweakable made in the constructor is given the flag's address.
  static bool render = false;
  return render;
}

CSunOcclusionManager::CSunOcclusionManager() {
  TBX_ASSERT_MSG(sInstance == nullptr, "0 == Singleton");
  sInstance = this;
  RenderFlag() = false;
  TK_BEGIN("SunOcclusion", nullptr, nullptr);
  if (CCustomTweakable* tweakable = GetCurrentTweakable()) tweakable->AddBool("Render SunOcclusion Ray", &RenderFlag());
  TK_END();
}

CSunOcclusionManager::~CSunOcclusionManager() {
  // The volumes go first, then the collision world, which exists here only if it was not already
  // taken down.
  ClearVolumes();
  DestroyWorld();
  TBX_ASSERT_MSG(sInstance != nullptr, "Singleton");
  // A manager that is not the registered one leaves the registration alone.
  if (sInstance == this) sInstance = nullptr;
}

CSunOcclusionManager* CSunOcclusionManager::GetInstance() { return sInstance; }

// ---- volumes ----

void CSunOcclusionManager::ClearVolumes() {
  // The scale and the file version are kept, so Save after a rebuild still writes the scale that
  // was last set or loaded.
  mVolumes.clear();
  mDirections.clear();
  mDirectionCount = 0;
  mLoaded = false;
}

CSunOcclusionVolume* CSunOcclusionManager::CreateVolume(s32 index, const core::aabbox3df& box, f32 horizontal,
                                                        f32 vertical) {
  // The volume takes mDirectionCount as it stands now, so the directions must be collected or read
  // beforehand. The manager owns the volume. The returned pointer survives growth of the vector
  // but not ClearVolumes.
  mVolumes.emplace_back(new CSunOcclusionVolume(index, box, horizontal, vertical, mDirectionCount));
  return mVolumes.back().get();
}

core::aabbox3df CSunOcclusionManager::SnapBox(const core::aabbox3df& box, f32 horizontal, f32 vertical) {
  // X and Y share the horizontal spacing and Z takes the vertical one, so Z is the height axis
  // here.
  core::aabbox3df snapped = box;
  snapAxis(snapped.MinCorner.X, snapped.MaxCorner.X, horizontal);
  snapAxis(snapped.MinCorner.Y, snapped.MaxCorner.Y, horizontal);
  snapAxis(snapped.MinCorner.Z, snapped.MaxCorner.Z, vertical);
  return snapped;
}

// Appends the directional lights under the root to the list and returns how many were added.
// Without record the manager's own directions stay untouched. With record, directions are appended
// while the count is overwritten, so the stored list has to be empty beforehand, as Rebuild makes
// it.
s32 CSunOcclusionManager::CollectSunDirections(scene::ISceneNode* root, std::vector<SSunLight>& lights,
                                               bool record) {
  s32 count = 0;
  if (root == nullptr) return 0;
  std::vector<scene::ISceneNodePtr> nodes;
  root->collectNodesOfType(scene::ESNT_LIGHT, nodes);
  for (const scene::ISceneNodePtr& node : nodes) {
    // Brings the chain above the light up to date before its absolute position is read below.
    if (scene::ISceneNode* parent = node->getParent()) parent->refreshAbsoluteTransformation(true);
    auto* lightNode = dynamic_cast<scene::CLightSceneNode*>(node.get());
    if (lightNode == nullptr || !lightNode->getLight() || lightNode->getLight()->Type != video::ELT_DIRECTIONAL)
      continue;
    core::vector3df direction = lightNode->getLight()->getDirection();
    direction.normalize();
    lights.push_back({node->getAbsolutePosition(), direction});
    if (record) mDirections.push_back(direction);
    ++count;
  }
  if (record) mDirectionCount = count;
  return count;
}

// Replaces the volumes with one per directional light, all on the same snapped grid. The collision
// world exists just for this call. A false result can still leave some volumes in place when
// single ones were dropped; the earlier refusals leave none.
bool CSunOcclusionManager::Rebuild(f32 horizontal, f32 vertical) {
  ClearVolumes();
  scene::ISceneNode* root = mSource ? mSource->GetSceneRoot() : nullptr;
  if (root == nullptr) {
    orvane::os::log("SunOcclusion: there is no scene to rebuild the volumes of", orvane::ELL_WARNING);
    return false;
  }
  // The finite test comes first because NaN would slip through the comparisons with zero. A
  // spacing of zero is let through, and SnapBox then leaves that axis unsnapped.
  if (!std::isfinite(horizontal) || !std::isfinite(vertical) || horizontal < 0 || vertical < 0) {
    orvane::os::logf(orvane::ELL_ERROR, "SunOcclusion: spacings %f and %f cannot make a grid; no volume is built",
                     double(horizontal), double(vertical));
    return false;
  }
  root->refreshAbsoluteTransformation(true);
  std::vector<SSunLight> lights;
  const s32 count = CollectSunDirections(root, lights, true);
  // A level without a sun needs no volumes, so this counts as success and the collision world is
  // not built.
  if (count == 0) return true;

  core::aabbox3df box;
  BuildWorld();
  std::vector<ISunOcclusionSource::SObject> objects;
  mSource->CollectCollidingObjects(objects);
  // Besides filling the world, this widens the box around the geometry that was accepted; that box
  // becomes the grid's extent.
  AddLevelObjects(objects, box);
  mWorld->updateAabbs();
  if (box.isEmpty()) {
    orvane::os::log("SunOcclusion: the level has no collision geometry; no volume is built", orvane::ELL_ERROR);
    DestroyWorld();
    ClearVolumes();
    return false;
  }
  // Snapped before the samples are counted, since snapping widens the box: 3 to 27 at spacing 10
  // becomes 0 to 30.
  const core::aabbox3df snapped = SnapBox(box, horizontal, vertical);
  s32 counts[3];
  // Checked once for all lights, before any volume is made, because every volume uses this same
  // box and spacing.
  if (!CSunOcclusionVolume::CountSamples(snapped, horizontal, vertical, counts)) {
    orvane::os::logf(orvane::ELL_ERROR,
                     "SunOcclusion: the box (%f, %f, %f)-(%f, %f, %f) at spacings %f and %f needs more than %llu "
                     "samples; no volume is built",
                     double(snapped.MinCorner.X), double(snapped.MinCorner.Y), double(snapped.MinCorner.Z),
                     double(snapped.MaxCorner.X), double(snapped.MaxCorner.Y), double(snapped.MaxCorner.Z),
                     double(horizontal), double(vertical),
                     static_cast<unsigned long long>(CSunOcclusionVolume::kMaxSamples));
    DestroyWorld();
    ClearVolumes();
    return false;
  }
  bool complete = true;
  for (size_t i = 0; i < lights.size(); ++i) {
    // The volume's index is the light's place in the list, which is also the place of its
    // direction in mDirections.
    CSunOcclusionVolume* volume = CreateVolume(static_cast<s32>(i), snapped, horizontal, vertical);
    if (!volume->Simulate(*this)) {
      orvane::os::logf(orvane::ELL_ERROR,
                       "SunOcclusion: the samples of volume %d cannot be stored; the volume is dropped",
                       static_cast<int>(i));
      // Later volumes keep their light's index: if the second of three lights fails, volumes 0 and
      // 2 remain and the result is false.
      mVolumes.pop_back();
      complete = false;
    }
  }
  // Taken down after the loop and not sooner, because RayTest finds nothing once the world is
  // gone.
  DestroyWorld();
  return complete;
}

// ---- the collision world ----

void CSunOcclusionManager::BuildWorld() {
  // Clears away a world left from before, so its parts are not leaked when the pointers are
  // overwritten.
  DestroyWorld();
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 4096;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 4096;
  info.m_customCollisionAlgorithmMaxElementSize = 0;
  info.m_useEpaPenetrationAlgorithm = true;
  // The order matters: the dispatcher takes the configuration, and the world takes all four parts.
  // Bullet does not own them, so DestroyWorld deletes them after the world.
  mConfiguration = new btDefaultCollisionConfiguration(info);
  mDispatcher = new btCollisionDispatcher(mConfiguration);
  mBroadphase = new btDbvtBroadphase();
  mSolver = new btSequentialImpulseConstraintSolver();
  mWorld = new btDiscreteDynamicsWorld(mDispatcher, mBroadphase, mSolver, mConfiguration);
  mWorld->setGravity(btVector3(0, 0, 0));
}

// Turns each object into one static body and widens the box by its geometry. Null nodes and
// objects that yield no triangles are passed over without failing the whole call.
void CSunOcclusionManager::AddLevelObjects(const std::vector<ISunOcclusionSource::SObject>& objects,
                                           core::aabbox3df& box) {
  if (mWorld == nullptr) return;
  for (const ISunOcclusionSource::SObject& object : objects) {
    if (object.node == nullptr) continue;
    std::unique_ptr<SCollisionMeshData> data;
    btCollisionShape* shape = CreateCollisionShape(object.id, object.node, box, data);
    if (shape == nullptr) continue;
    // The shape reads its triangles through pointers into the mesh data, so the manager keeps both
    // until DestroyWorld.
    mShapes.push_back(shape);
    mMeshData.push_back(std::move(data));
    btTransform identity;
    // The node transformations are already worked into the vertices, so the body stands at the
    // identity; any other transformation would be applied on top.
    identity.setIdentity();
    auto* motion = new btDefaultMotionState(identity, identity);
    // Bullet treats a body of mass zero as static, and such a body needs no inertia.
    btRigidBody::btRigidBodyConstructionInfo info(0, motion, shape, btVector3(0, 0, 0));
    mWorld->addRigidBody(new btRigidBody(info));
  }
}

// Releases everything BuildWorld and AddLevelObjects made, users before what they use. Calling it
// without a world is harmless, as the pointers are null and the lists empty.
void CSunOcclusionManager::DestroyWorld() {
  if (mWorld != nullptr) {
    // Runs from the end because Bullet fills the gap of a removed object with the last one; a
    // forward walk would skip objects.
    for (int i = mWorld->getNumCollisionObjects() - 1; i >= 0; --i) {
      btCollisionObject* object = mWorld->getCollisionObjectArray()[i];
      btRigidBody* body = btRigidBody::upcast(object);
      // A Bullet body does not own its motion state, so it is deleted here by hand.
      if (body != nullptr && body->getMotionState() != nullptr) delete body->getMotionState();
      mWorld->removeCollisionObject(object);
      delete object;
    }
  }
  // The shapes go once no body refers to them, and before the vertex and index blocks they point
  // into.
  for (btCollisionShape* shape : mShapes) delete shape;
  mShapes.clear();
  mMeshData.clear();
  delete mWorld;
  delete mSolver;
  delete mBroadphase;
  delete mDispatcher;
  delete mConfiguration;
  mWorld = nullptr;
  mSolver = nullptr;
  mBroadphase = nullptr;
  mDispatcher = nullptr;
  mConfiguration = nullptr;
}

// Finds the hit nearest to the start of the segment. The hit point is written only when the result
// is true, so on a miss the caller's value stays as it was.
bool CSunOcclusionManager::RayTest(const core::vector3df& from, const core::vector3df& to,
                                   core::vector3df& hit) const {
  if (mWorld == nullptr) return false;
  const btVector3 start = toBullet(from);
  const btVector3 end = toBullet(to);
  btCollisionWorld::ClosestRayResultCallback callback(start, end);
  mWorld->rayTest(start, end, callback);
  if (!callback.hasHit()) return false;
  hit.set(callback.m_hitPointWorld.x(), callback.m_hitPointWorld.y(), callback.m_hitPointWorld.z());
  return true;
}

// Gathers the collision meshes under a node into one triangle shape. On success the caller gets
// the shape and, in data, the arrays it points into, which must outlive it. Without triangles it
// returns null, with data emptied and the box unchanged.
btCollisionShape* CreateCollisionShape(s32 objectId, scene::ISceneNode* node, core::aabbox3df& box,
                                       std::unique_ptr<SCollisionMeshData>& data) {
  data.reset(new SCollisionMeshData);
  core::aabbox3df bounds;
  // The walk starts from the identity, so the vertices carry the transformations from this node
  // downward, not those of nodes above it.
  if (!CollectCollisionMeshes(objectId, node, *data, bounds, core::matrix4())) {
    data.reset();
    return nullptr;
  }
  // The bounds must enclose every vertex, since the compressed tree stores its boxes relative to
  // them. The tree is built at once, so the triangle data has to be filled in by now.
  auto* shape = new btBvhTriangleMeshShape(data->array.get(), true, toBullet(bounds.MinCorner),
                                           toBullet(bounds.MaxCorner), true);
  box.addInternalBox(bounds);
  return shape;
}

// Walks the subtree depth first. The matrix is that of the node's parent and does not yet include
// the node's own transformation. The result tells whether data holds any part at all, so the
// results of the recursive calls can be ignored.
bool CollectCollisionMeshes(s32 objectId, scene::ISceneNode* node, SCollisionMeshData& data, core::aabbox3df& box,
                            const core::matrix4& matrix) {
  if (node == nullptr) return false;
  // GetMeshNodeName lends an unnamed mesh the name of its model node, so a prefix on that node
  // counts too. A node that fails the test still has its children visited.
  if (scene::isColladaMeshType(node->getType()) && hasCollidePrefix(GetMeshNodeName(*node)))
    BuildbtTriangleIndexVertexArray(objectId, node, data, box, matrix);
  const core::matrix4 world = matrix * node->getRelativeTransformation();
  for (scene::ISceneNode& child : node->getChildren()) CollectCollisionMeshes(objectId, &child, data, box, world);
  return data.array->getNumSubParts() > 0;
}

// Copies the usable buffers of one mesh, transformed, into blocks owned by data and registers each
// as a part of the triangle array. A buffer that cannot be used is logged and passed over while
// the others still go in.
void BuildbtTriangleIndexVertexArray(s32 objectId, scene::ISceneNode* node, SCollisionMeshData& data,
                                     core::aabbox3df& box, const core::matrix4& matrix) {
  const scene::IMesh* mesh = scene::getNodeMesh(node);
  const char* name = GetMeshNodeName(*node);
  if (mesh == nullptr) {
    orvane::os::logf(orvane::ELL_WARNING, "SunOcclusion: obj( %d ) %s has no mesh; it is skipped", objectId, name);
    return;
  }
  const core::matrix4 world = matrix * node->getRelativeTransformation();
  // A parent with PIVOT in its name, in any letter case, is just reported; the mesh is still
  // added.
  if (const scene::ISceneNode* parent = node->getParent();
      parent != nullptr && upperCase(parent->getName()).find("PIVOT") != std::string::npos)
    ConsolePrint("[BuildbtTriangleIndexVertexArray] obj( %d ) Exception: %s include PIVOT\n", objectId, name);
  core::aabbox3df area;
  // The starting bounds come from the mesh's stored box. Vertices outside it are reported below
  // and widen it, so the shape's bounds end up covering them.
  mesh->getTransformedBoundingBox(area, world);
  bool added = false;
  for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b) {
    const scene::CMeshBuffer* buffer = mesh->getMeshBuffer(b);
    if (buffer == nullptr || !buffer->getVertexStreams()) continue;
    const video::CPrimitiveStream& primitives = buffer->getPrimitiveStream();
    const video::SVertexStream& positions = buffer->getVertexStreams()->getPositionStream();
    // Only writes the log line; leaving the buffer is up to the continue after each call.
    auto skip = [&](const char* why) {
      orvane::os::logf(orvane::ELL_WARNING, "SunOcclusion: obj( %d ) %s buffer %u %s; it is skipped", objectId,
                       name, b, why);
    };
    if (primitives.getIndexType() != video::EIT_16BIT || primitives.getPrimitiveType() != video::EPT_TRIANGLES ||
        !primitives.getIndexBuffer()) {
      skip("is not a list of triangles with 16-bit indices");
      continue;
    }
    // The positions are copied as three raw floats, so other value types, fewer components or
    // quantized positions would be misread.
    if (!positions.getBuffer() || positions.getValueType() != video::EVAVT_FLOAT || positions.getArraySize() < 3 ||
        (buffer->getVertexStreams()->getFlags() & video::EVSF_QUANTIZED_POSITIONS)) {
      skip("has no float positions");
      continue;
    }
    const video::SMappedConstBuffer vertexMapping(positions.getBuffer());
    const video::SMappedConstBuffer indexMapping(primitives.getIndexBuffer());
    if (vertexMapping.getData() == nullptr || indexMapping.getData() == nullptr) {
      skip("cannot be read");
      continue;
    }
    // The vertices the buffer holds from the first vertex on.
    const uint64_t stride = positions.getStride() != 0 ? positions.getStride() : 12;
    // The start is the byte of the first vertex's position; 64-bit arithmetic keeps the product
    // from overflowing.
    const uint64_t start = positions.getOffset() + uint64_t(primitives.getFirstVertex()) * stride;
    const uint64_t bytes = positions.getBuffer()->getSize();
    // The last vertex needs just its 12 position bytes, not a full stride. With 100 bytes, start 0
    // and stride 32 this gives 88 / 32 + 1 = 3, for the positions at 0, 32 and 64; one at 96 would
    // end at 108.
    const uint64_t held = bytes < start + 12 ? 0 : (bytes - start - 12) / stride + 1;
    const uint64_t vertexCount = std::min<uint64_t>(buffer->getVertexStreams()->getVertexCount(), held);
    const uint64_t firstIndexByte = uint64_t(primitives.getFirstIndex()) * 2;
    const uint64_t indexBytes = primitives.getIndexBuffer()->getSize();
    const uint64_t triangleCount = primitives.getPrimitiveCount();
    if (vertexCount == 0 || triangleCount == 0) {
      skip("has no vertices or no triangles");
      continue;
    }
    // A triangle takes three 2-byte indices. With 100 bytes and first index 4, 92 bytes remain,
    // enough for 15 triangles, so 16 are refused. Testing the offset first keeps the subtraction
    // from wrapping.
    if (indexBytes < firstIndexByte || (indexBytes - firstIndexByte) / 6 < triangleCount) {
      skip("has fewer indices than triangles");
      continue;
    }
    auto indices = std::make_unique<std::vector<uint16_t>>(triangleCount * 3);
    std::memcpy(indices->data(), static_cast<const u8*>(indexMapping.getData()) + firstIndexByte,
                triangleCount * 6);
    // Indices count from the buffer's first vertex, which becomes vertex 0 of the copied block.
    // Bullet does not check them, so one past the end would make it read outside the block.
    if (std::any_of(indices->begin(), indices->end(), [&](uint16_t i) { return i >= vertexCount; })) {
      skip("has an index past its vertices");
      continue;
    }
    auto vertices = std::make_unique<std::vector<f32>>(vertexCount * 3);
    const u8* source = static_cast<const u8*>(vertexMapping.getData()) + start;
    for (uint64_t v = 0; v < vertexCount; ++v) {
      core::vector3df point;
      // memcpy also works where the stride or offset leaves the floats unaligned.
      std::memcpy(&point.X, source + v * stride, 12);
      world.transformVect(point);
      if (point.X < area.MinCorner.X || point.Y < area.MinCorner.Y || point.X > area.MaxCorner.X ||
          point.Y > area.MaxCorner.Y) {
        ConsolePrint(
            "[BuildbtTriangleIndexVertexArray] obj( %d ) Exception: %s area( %f, %f ) exceed bound( %f, %f : %f, %f "
            ")\n",
            objectId, name, double(point.X), double(point.Y), double(area.MinCorner.X), double(area.MinCorner.Y),
            double(area.MaxCorner.X), double(area.MaxCorner.Y));
        // The height is clamped so that only X and Y widen here. With bounds 0 to 10 across and 0
        // to 8 in height, the point (12, 5, 20) widens X to 12, and its height is still reported
        // and added by the next test.
        area.addInternalPoint(point.X, point.Y, std::clamp(point.Z, area.MinCorner.Z, area.MaxCorner.Z));
      }
      if (point.Z < area.MinCorner.Z || point.Z > area.MaxCorner.Z) {
        ConsolePrint("[BuildbtTriangleIndexVertexArray] obj( %d ) Exception: %s height( %f ) exceed height bound( %f, %f )\n",
              objectId, name, double(point.Z), double(area.MinCorner.Z), double(area.MaxCorner.Z));
        area.addInternalPoint(point);
      }
      std::memcpy(vertices->data() + v * 3, &point.X, 12);
    }
    // The part holds bare pointers into the two blocks, not copies of them.
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(triangleCount);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices->data());
    part.m_triangleIndexStride = 6;
    part.m_numVertices = static_cast<int>(vertexCount);
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(vertices->data());
    part.m_vertexStride = 12;
    part.m_indexType = PHY_SHORT;
    part.m_vertexType = PHY_FLOAT;
    data.array->addIndexedMesh(part, PHY_SHORT);
    // Moving the owning pointers leaves the vectors' storage where it is, so the addresses given
    // to Bullet stay valid.
    data.indexBlocks.push_back(std::move(indices));
    data.vertexBlocks.push_back(std::move(vertices));
    added = true;
  }
  // A mesh whose buffers were all skipped must not widen the level's box, and with it the sample
  // grid.
  if (added) box.addInternalBox(area);
}

// ---- drawing ----

void CSunOcclusionManager::Render() { Render(mSource ? mSource->GetVideoDriver() : nullptr); }

void CSunOcclusionManager::Render(video::IVideoDriver* driver) {
  if (!RenderFlag() || driver == nullptr || mVolumes.empty()) return;
  // The material belongs to one driver, so a change of driver makes a new one. A material that
  // could not be made is tried again on the next draw.
  if (mMaterialDriver != driver || !mMaterial) {
    mMaterial = driver->getMaterialRendererManager()
                    ? driver->getMaterialRendererManager()->createMaterialInstance(
                          driver, video::EBMR_UNLIT_NON_TEXTURED, 0, "Unlit Non Textured")
                    : nullptr;
    mMaterialDriver = driver;
  }
  for (const std::unique_ptr<CSunOcclusionVolume>& volume : mVolumes) volume->Render(driver, mMaterial);
}

// ---- files ----

bool CSunOcclusionManager::Save(const char* path) {
  CSocWriter out(1024);
  // The outer header takes 9 bytes: the tag, a 4-byte offset and one zero byte. LoadFromBytes
  // skips exactly these.
  out.Raw("TCID", 4);
  out.Int(0);  // the string table's offset, known at the end
  out.Byte(0);
  out.Raw("SoIM", 4);
  out.Int(1);
  out.Float(mScale);
  out.Int(static_cast<s32>(mDirections.size()));
  for (const core::vector3df& direction : mDirections) {
    out.Float(direction.X);
    out.Float(direction.Y);
    out.Float(direction.Z);
  }
  out.Int(static_cast<s32>(mVolumes.size()));
  for (const std::unique_ptr<CSunOcclusionVolume>& volume : mVolumes) volume->Save(out);
  // Fills in the offset field right after the tag with the present length, where the closing zero
  // goes. Without directions and volumes that is 9 + 20 = 29.
  out.PutInt(4, static_cast<s32>(out.Bytes().size()));
  out.Int(0);  // no strings
  const std::string target = path ? path : "";
  // The file is put together in memory and handed over in one call, so nothing reaches the target
  // before the content is complete.
  if (target.empty() || !platform::files::ReplaceFile(target, out.Bytes().data(), out.Bytes().size())) {
    orvane::os::logf(orvane::ELL_ERROR, "SunOcclusion: \"%s\" cannot be written (%s); the file is left as it was",
                     target.c_str(), platform::files::GetErrorText(platform::files::GetLastErrorCode()).c_str());
    return false;
  }
  return true;
}

// Reads the whole file into memory and leaves the parsing to LoadFromBytes. The present volumes
// are dropped first, so a failed load leaves the manager without any.
bool CSunOcclusionManager::Load(const char* path) {
  ClearVolumes();
  const std::string source = path ? path : "";
  std::vector<u8> bytes;
  {
    int64_t size = 0;
    const platform::files::FileHandle file = platform::files::OpenFile(source, platform::files::kOpenRead, size);
    if (file == platform::files::kInvalidFile) {
      orvane::os::logf(orvane::ELL_ERROR, "SunOcclusion: \"%s\" cannot be opened", source.c_str());
      return false;
    }
    // The size is checked before memory is reserved for it, and a read that delivers fewer bytes
    // counts as a failure.
    bool read = size >= 0 && size <= kMaxFileSize;
    if (read) {
      bytes.resize(static_cast<size_t>(size));
      read = platform::files::ReadFileAt(file, bytes.data(), bytes.size(), 0) == size;
    }
    platform::files::CloseFile(file);
    if (!read) {
      orvane::os::logf(orvane::ELL_ERROR, "SunOcclusion: \"%s\" cannot be read", source.c_str());
      return false;
    }
  }
  return LoadFromBytes(bytes.data(), bytes.size(), source.c_str());
}

// Parses in the order Save writes. The counts are checked against the bytes left before they are
// used, and a refusal at any point clears the volumes and directions, so no half-loaded set
// remains.
bool CSunOcclusionManager::LoadFromBytes(const u8* data, size_t size, const char* name) {
  ClearVolumes();
  const std::string source = name ? name : "";
  auto refuse = [&](const std::string& why) {
    orvane::os::logf(orvane::ELL_ERROR, "SunOcclusion: \"%s\" is not loaded: %s", source.c_str(), why.c_str());
    ClearVolumes();
    return false;
  };
  CSocReader in(data, size);
  char magic[4] = {};
  // The outer header is optional: data that begins directly with "SoIM" is read as well.
  if (size >= 9 && std::memcmp(data, "TCID", 4) == 0) in.Skip(9);
  if (!in.Raw(magic, 4) || std::memcmp(magic, "SoIM", 4) != 0) return refuse("it is not a sun-occlusion file");
  s32 version = 0;
  f32 scale = 0;
  s32 directions = 0;
  if (!in.Int(version) || !in.Float(scale) || !in.Int(directions)) return refuse("the file is cut short");
  if (version <= 0) return refuse("version " + std::to_string(version) + " holds no volumes");
  // Each direction takes 12 bytes, so 100 bytes left allow 8 and a count of 9 is refused. Dividing
  // avoids an overflowing product, and the test stops a huge count before the vector is sized.
  if (directions < 0 || uint64_t(directions) > in.Left() / 12)
    return refuse(std::to_string(directions) + " directions do not fit in the file");
  std::vector<core::vector3df> read(static_cast<size_t>(directions));
  // The results need no check, because the test above made sure that the bytes are there.
  for (core::vector3df& direction : read) in.Float(direction.X), in.Float(direction.Y), in.Float(direction.Z);
  s32 volumes = 0;
  if (!in.Int(volumes)) return refuse("the file is cut short");
  // A record takes at least kVolumeRecordSize bytes, so this is a lower bound; a volume that fails
  // to load is refused in the loop.
  if (volumes < 0 || uint64_t(volumes) > in.Left() / kVolumeRecordSize)
    return refuse(std::to_string(volumes) + " volumes do not fit in the file");
  mFileVersion = version;
  mScale = scale;
  mDirections = std::move(read);
  mDirectionCount = directions;
  for (s32 i = 0; i < volumes; ++i) {
    std::string error;
    // The reader moves on from record to record, so the volumes must be read in file order. The
    // direction count has to match the one just read.
    std::unique_ptr<CSunOcclusionVolume> volume = CSunOcclusionVolume::Load(in, directions, error);
    if (!volume) return refuse(error);
    mVolumes.push_back(std::move(volume));
  }
  // Set only after the last volume. Bytes after it, such as the closing zero from Save, are not
  // read.
  mLoaded = true;
  return true;
}

}  // namespace comext
