// The skinned mesh of a skin controller: a source mesh (a geometry or another
// controller) deformed by the bones of a skeleton. Per source buffer it keeps
// an entry drawn through one of its two skin techniques (the hardware matrix
// technique when the buffer's material can skin in its shader, the software
// technique otherwise), and it answers the box of the posed skeleton.
#pragma once

#include <memory>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/collada/CColladaMeshBase.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/CSharedProcessBufferCache.h"

namespace orvane::video {
class IVideoDriver;
}

namespace orvane::collada {

struct SSkinControllerData;
struct SBoneBinding;
namespace detail {
class ISkinTechnique;
struct SSkinEntry;
struct SDynamicBufferSettings;
}  // namespace detail

class CSkinnedMesh : public CColladaMeshBase, public ISkeletonBinding {
 public:
  // The most buffers a source may have (one bit each).
  static constexpr u32 MAX_BUFFERS = 32;

  // From a skin controller (SController) of the database's document; the
  // source is built with the driver. A controller whose source is not a
  // local reference, whose source cannot be built, whose bone list or
  // influence data cannot be read, or whose source has more than 32 buffers
  // is refused with an error line naming it: isValid answers false.
  CSkinnedMesh(CColladaDatabase& database, video::IVideoDriver* driver, const u8* controller,
               CRootSceneNode* owner, u8 flag = 0);
  // From a source mesh and skin data already made; refused like the above.
  CSkinnedMesh(const CColladaDatabase& database, const char* objectId, const scene::IMeshPtr& source,
               const SSkinControllerData& skin, u8 flag = 0);
  ~CSkinnedMesh() override;

  bool isValid() const { return Source != nullptr; }

  // ---- mesh ----
  u32 getKind() const override { return ECMT_SKINNED; }
  u32 getMeshBufferCount() const override;
  // The skinned output of buffer `index`; null before its technique made it.
  scene::CMeshBuffer* getMeshBuffer(u32 index) const override;
  // The box of the posed bones while skinned drawing is on, else the source's.
  const core::aabbox3df& getBoundingBox() const override;
  // Not supported: reported, nothing stored.
  void setBoundingBox(const core::aabbox3df& box) override;
  // Not supported: reported, null.
  IColladaMeshPtr clone() override;
  video::CMaterialPtr getMaterial(u32 index) const override;
  video::CMaterialVertexAttributeMapPtr getMaterialVertexAttributeMap(u32 index) const override;
  // Stores the material, makes the next update choose the buffer's technique
  // again, and hands both to the source. Ignored past the buffer count.
  void setMaterial(u32 index, const video::CMaterialPtr& material,
                   const video::CMaterialVertexAttributeMapPtr& map) override;
  const u8* getMeshRecord() const override;
  // A new frame: every buffer is skinned again when it is next prepared.
  void onAnimate(f32 time) override;
  void onRegisterForRendering() override;
  u32 prepareBuffer(u32 pass, video::IVideoDriver* driver, u32 index) override;
  void releaseBuffer(video::IVideoDriver* driver, u32 index) override;

  // ---- skinning ----
  // Prepares every buffer for drawing: `hardwareOnly` leaves the skinning to
  // shaders (the software technique writes nothing); the usage and host-copy
  // count are those of the streams the software technique writes.
  void initRenderBuffers(video::IVideoDriver* driver, bool hardwareOnly, u32 usage = 2, u32 copies = 2);
  // With sharing on, instances of one configuration (same file, the same
  // attributes read per buffer, the same bound bone names) draw from one set
  // of skinned buffers (CSharedProcessBufferCache), each skinning its pose
  // into them just before its draw. Off by default; taken from the next
  // (re)build of the buffers on.
  void setProcessBufferSharing(bool on) { SharingProcessBuffers = on; }
  bool isSharingProcessBuffers() const { return SharedKey.Resource != nullptr; }
  const SSharedProcessBufferKey& getSharedProcessBufferKey() const { return SharedKey; }
  // Chooses buffer i's technique for its material and lets it update the
  // buffer when the choice or the material's technique changed.
  void updateBufferTechnique(u32 index);
  void skinBuffer(u32 index, const video::CMaterialPtr& material);
  void skinBuffer(u32 index);
  bool bufferUsesOwnStreams(u32 index);
  bool anyBufferUsesOwnStreams();
  // On: buffers draw the skinned vertices (in world space, under the
  // identity). Off: the buffers of the software technique share the
  // source's streams again and draw the bind pose under the bind-shape
  // matrix.
  void setSkinnedDrawing(bool on);
  bool isSkinnedDrawing() const { return (mStateFlags & 1u) != 0; }
  // The identity while skinned drawing is on, else the bind-shape matrix.
  core::matrix4 getRootTransformation() const;
  u8 getPaletteBase(u32 index) const;
  void setPaletteBase(u32 index, u8 base);
  u8 getInfluenceOverride(u32 index) const;
  void setInfluenceOverride(u32 index, u8 count);
  detail::ISkinTechnique* getBufferTechnique(u32 index) const;
  detail::ISkinTechnique* getHardwareTechnique() const { return Hardware.get(); }
  detail::ISkinTechnique* getSoftwareTechnique() const { return Software.get(); }
  const detail::SDynamicBufferSettings& getDynamicBufferSettings() const;
  const SSkinControllerData& getSkin() const { return *Skin; }
  const SBoneBinding& getBinding() const { return *Binding; }
  scene::IMesh* getSourceMesh() const { return Source.get(); }

  // ---- skeleton ----
  // Makes `root` the skeleton's root. With `remap` and a previous root, each
  // bone is first looked up by name under the previous root and then bound
  // to the node of the same UID under the new one.
  void setRootNode(scene::ISceneNode* root, bool remap);
  scene::ISceneNode* getRootNode() const { return Root; }
  void bindSkin(CRootSceneNode* root, u32 flags) override;

 private:
  void refuse(const char* why);
  void finishConstruction(u8 flag);
  void chooseTechnique(u32 index);
  bool inRange(u32 index) const { return index < Entries.size(); }
  void computeBoundingBox() const;
  // Updates an entry's buffer for its technique (the entry's own buffers).
  void rebuildEntry(u32 index);
  // Joins (or opens) the cache's entry of this configuration with the
  // buffers built of this instance's own; every buffer then draws the
  // entry's objects.
  void shareBuffers();
  // Joins the cache's entry of this configuration when one exists, leaving
  // the entry held before, without building any buffer; false (nothing
  // changed) when there is none.
  bool joinSharedBuffers();
  // The records a key is made of (material, attribute mask, map), without
  // their objects; false while the source lacks a buffer.
  bool describeSharedRecords(std::vector<SProcessBufferRecord>& records) const;
  SSharedProcessBufferKey makeSharedKey(const void* resource,
                                        const std::vector<SProcessBufferRecord>& records) const;
  // The entry's marks in place of the instance's own storage, once the
  // entries draw the shared buffers.
  void takeSharedBuffers(const CSharedProcessBufferCache::Buffers& shared);
  // Leaves the cache's entry: each buffer is built anew, of its own.
  void unshareBuffers();

  std::string ObjectId;
  std::string FileName;
  scene::IMeshPtr Source;
  std::unique_ptr<SSkinControllerData> Skin;
  std::unique_ptr<SBoneBinding> Binding;
  std::vector<std::unique_ptr<detail::SSkinEntry>> Entries;
  std::unique_ptr<detail::ISkinTechnique> Hardware;
  std::unique_ptr<detail::ISkinTechnique> Software;
  std::unique_ptr<detail::SDynamicBufferSettings> Settings;
  scene::ISceneNode* Root = nullptr;
  video::IVideoDriver* Driver = nullptr;
  bool HardwareOnly = false;
  bool SharingProcessBuffers = false;
  const u8* ControllerRecord = nullptr;
  SSharedProcessBufferKey SharedKey;
  // Per shared buffer, the mark of the instance that skinned it last.
  std::vector<boost::intrusive_ptr<IReferenceCounted>> OutputMarks;
  mutable core::aabbox3df Box;
  mutable bool BoxDirty = true;
};

using CSkinnedMeshPtr = boost::intrusive_ptr<CSkinnedMesh>;

}  // namespace orvane::collada
