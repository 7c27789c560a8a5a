// The morphing mesh of a morph controller: a base mesh and target meshes whose
// vertex positions and normals are blended with one weight per target. Its
// own mesh buffers share every vertex stream of the base's buffers except
// position and normal, which live in storage of their own that the mesh fills
// by blending whenever a buffer is about to be drawn and its weights changed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/collada/CSharedProcessBufferCache.h"
#include "orvane/collada/IColladaMesh.h"
#include "orvane/collada/SCollada.h"
#include "orvane/video/CStreamBufferProvider.h"
#include "resOnDemand.h"

namespace orvane::video {
class CStreamBufferProvider;
class IVideoDriver;
}  // namespace orvane::video

namespace orvane::collada {

class CRootSceneNode;

class CMorphingMesh : public IColladaMesh {
 public:
  // One element of the morph: element 0 is the base with weight 1.
  struct STarget {
    scene::IMeshPtr Mesh;
    f32 Weight = 0.0f;
  };
  // The settings of the storage of its own of the blended streams: the
  // buffer usage (the copies and the flag are not used).
  struct SStorageSettings {
    u32 Usage = 2;
    u32 Copies = 2;
    u8 Flag = 0;
  };
  // The attributes the mesh blends: position and normal.
  static constexpr u32 BLENDED_ATTRIBUTES = 0x8001;
  // Weights whose absolute value is at most this do not start the blend.
  static constexpr f32 SIGNIFICANT_WEIGHT = 1e-6f;

  // From a morph controller (SController) of the database's document: the
  // base is the geometry or controller its source names, the targets the
  // geometries of its target list with their default weights. A morph whose
  // data cannot be loaded, whose lists lie outside its data, whose meshes
  // cannot be built or disagree with the base (buffer count, vertex ranges,
  // stream layout) is refused with an error line: it has no targets and
  // isValid answers false.
  CMorphingMesh(CColladaDatabase& database, video::IVideoDriver* driver, const u8* controller, CRootSceneNode* owner);
  // From meshes already built: targets[0] is the base (its weight becomes 1).
  // `normalized`: the base's weight is 1 less the targets' when blending.
  // Refused like the above when the meshes disagree.
  CMorphingMesh(const CColladaDatabase& database, const char* objectId, std::vector<STarget> targets,
                bool normalized);
  ~CMorphingMesh() override;

  bool isValid() const { return !Targets.empty(); }
  bool isNormalized() const { return Normalized; }

  // ---- weights ----
  // Index 0 is the base. An index out of range is reported (a warning the
  // user may ignore) and answers 0, changes nothing, refers to one shared
  // dummy weight, or answers the base.
  f32 getWeight(s32 index) const;
  // A value equal to the stored one changes nothing; any other marks every
  // buffer for recomputation.
  void setWeight(s32 index, f32 weight);
  // Writing through the reference does not mark the buffers.
  f32& getWeightRef(s32 index);
  const STarget& getMesh(s32 index) const;
  s32 getTargetCount() const { return static_cast<s32>(Targets.size()); }
  // Bit i set: buffer i must be recomputed before it is drawn.
  u32 getDirtyBuffers() const { return DirtyBuffers; }
  void clearDirtyBuffers() { DirtyBuffers = 0; }
  // Bit i set while buffer i draws from storage of its own, set up once.
  u32 getDynamicBuffers() const { return mBufferFlags; }

  // ---- mesh ----
  u32 getKind() const override { return ECMT_MORPHING; }
  // The base's.
  u32 getMeshBufferCount() const override;
  // The mesh's own buffers; null before initRenderBuffers and past the count.
  scene::CMeshBuffer* getMeshBuffer(u32 index) const override;
  const core::aabbox3df& getBoundingBox() const override;
  // Not supported: reported, nothing stored.
  void setBoundingBox(const core::aabbox3df& box) override;
  // Not supported: reported, null.
  IColladaMeshPtr clone() override;
  video::CMaterialPtr getMaterial(u32 index) const override;
  video::CMaterialVertexAttributeMapPtr getMaterialVertexAttributeMap(u32 index) const override;
  // Handed to the base too; ignored past the buffer count.
  void setMaterial(u32 index, const video::CMaterialPtr& material,
                   const video::CMaterialVertexAttributeMapPtr& map) override;
  const u8* getMeshRecord() const override;

  // Builds the mesh's own buffers over the base's (sharing every stream but
  // position and normal). With `sharedStorage` the blended streams get their
  // storage each time a buffer is drawn and give it back after, and
  // instances of one configuration (same file and morph, the same attributes
  // read per buffer) draw from one set of buffers and storage
  // (CSharedProcessBufferCache), each blending its own weights into it for
  // its draw; otherwise each buffer gets storage of its own now, with the
  // settings.
  void initRenderBuffers(video::IVideoDriver* driver, bool sharedStorage, const SStorageSettings& settings);
  bool isSharingProcessBuffers() const { return SharedKey.Resource != nullptr; }
  const SSharedProcessBufferKey& getSharedProcessBufferKey() const { return SharedKey; }
  // Pass 0 (registration): a buffer with storage of its own is blended when
  // its weights changed. Pass 1 (drawing): a buffer without takes storage and
  // is blended; it answers 4, and releaseBuffer gives the storage back.
  u32 prepareBuffer(u32 pass, video::IVideoDriver* driver, u32 index) override;
  void releaseBuffer(video::IVideoDriver* driver, u32 index) override;

 private:
  // Why the targets cannot be blended; null when they can.
  const char* checkTargets(char (&why)[200]) const;
  void refuse(const char* why);
  void buildTargets(CColladaDatabase& database, video::IVideoDriver* driver, const u8* morph, const res::view& within,
                    CRootSceneNode* owner);
  // Blends the targets into buffer `index`'s position and normal streams.
  void blendBuffer(u32 index, bool discard);
  bool inRange(s32 index) const { return index >= 0 && index < getTargetCount(); }
  const scene::IMesh* base() const { return Targets.empty() ? nullptr : Targets[0].Mesh.get(); }

  std::string ObjectId;
  std::string FileName;
  std::vector<STarget> Targets;
  std::vector<SMeshBufferEntry> Buffers;
  // Storage of a buffer's blended streams, counted so that instances can
  // share it.
  class CStorage : public IReferenceCounted, public video::CStreamBufferProvider {
   public:
    explicit CStorage(video::IVideoDriver* driver) : CStreamBufferProvider(driver) {}
  };
  // Joins the cache's entry of this configuration when one exists, leaving
  // the entry held before, without building any buffer; false (nothing
  // changed) when there is none.
  bool joinSharedBuffers();
  void shareBuffers();
  void unshareBuffers();

  std::vector<boost::intrusive_ptr<CStorage>> Storage;
  const u8* ControllerRecord = nullptr;
  SSharedProcessBufferKey SharedKey;
  res::onDemandPointer<SMorph> Record;
  bool Normalized = false;
  u32 DirtyBuffers = ~0u;
};

using CMorphingMeshPtr = boost::intrusive_ptr<CMorphingMesh>;

}  // namespace orvane::collada
