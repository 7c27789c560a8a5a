// The factory through which a collada database turns document records into
// engine objects: creation hooks, the policies the construct code asks before
// it builds, and empty extension points. Hooks reach one another through the
// database's factory pointer, so an override of one hook is honoured inside
// the defaults of the others. The order of the virtual operations is part of
// the interface (subclasses elsewhere rely on it).
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/orvaneString.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane {
class IReferenceCounted;
}
namespace orvane::video {
class IVideoDriver;
class ITexture;
class CMaterial;
class CMaterialRenderer;
class CMaterialVertexAttributeMap;
struct SRenderPassDesc;
}  // namespace orvane::video
namespace orvane::scene {
class ISceneNode;
class IMesh;
class ISceneNodeAnimator;
class CMeshBuffer;
}  // namespace orvane::scene

namespace orvane::collada {

class CColladaDatabase;
class CRootSceneNode;

// How a collada mesh creates its buffers (IColladaMesh.h).
struct SBufferCreationParams;

// Buffer parameters of particle systems, modular meshes and controllers: two
// values and a flag.
struct SBufferParams {
  u32 first = 2;
  u32 second = 2;
  bool flag = false;
};

// Which levels of a LOD mesh or group are built (bit i for level i).
struct SLODLevels {
  s32 mask = -1;
  bool flag = false;
};

// Per driver family, the vertex-input section of a material binding record
// (SInstanceMaterial), by the driver type bits of the material's renderer.
struct SVertexInputSections {
  static constexpr u32 kFamily67 = 28;   // bits 6-7
  static constexpr u32 kFamily02 = 36;   // bits 0-2
  static constexpr u32 kFamily35 = 44;   // bits 3-5
  static constexpr u32 kFamily9 = 52;    // bit 9
  static constexpr u32 kRuntimeMap = 64; // run-time: the attribute map built for the record
  // The section's offset in the binding record, 0 when no family bit is set.
  static u32 select(u32 driverType);
};

using IReferenceCountedPtr = boost::intrusive_ptr<IReferenceCounted>;
using ISceneNodeAnimatorPtr = boost::intrusive_ptr<scene::ISceneNodeAnimator>;
using ISceneNodeHandle = boost::intrusive_ptr<scene::ISceneNode>;
using IMeshHandle = boost::intrusive_ptr<scene::IMesh>;
using ITextureHandle = boost::intrusive_ptr<video::ITexture>;
using CMaterialHandle = boost::intrusive_ptr<video::CMaterial>;
using CMaterialRendererHandle = boost::intrusive_ptr<video::CMaterialRenderer>;
using CMaterialVertexAttributeMapHandle = boost::intrusive_ptr<video::CMaterialVertexAttributeMap>;

// Records are addresses inside the document's image (const u8*); opaque
// values of the extension points are plain pointers.
class CColladaFactory {
 public:
  CColladaFactory() = default;
  CColladaFactory(const CColladaFactory&) = delete;
  CColladaFactory& operator=(const CColladaFactory&) = delete;

  // The virtual operations, in their table order.
  virtual ~CColladaFactory();
  // Kind = the record's third 32-bit field; kinds above 6 build nothing.
  virtual ISceneNodeAnimatorPtr createAnimatorOfKind(CColladaDatabase& database, const IReferenceCountedPtr& shared,
                                                     const u8* record);
  virtual ISceneNodeAnimatorPtr createAnimator(CColladaDatabase& database);
  virtual void* extensionHookA(void* a, void* b);
  virtual ISceneNodeHandle createLightSceneNode(CColladaDatabase& database, const u8* light);
  virtual bool isImageInfoUsed(CColladaDatabase& database, const u8* image);
  // Looks the path up beside the document first, then as given.
  virtual ITextureHandle createImage(CColladaDatabase& database, video::IVideoDriver* driver, const u8* image);
  virtual void addEffectSources(CColladaDatabase& database, const u8* effect, void* sources);
  virtual core::stringc getMaterialRendererName(CColladaDatabase& database, const char* effectName,
                                                const char* effectFile);
  virtual void adjustSamplerState(CColladaDatabase& database, video::ITexture* texture, void* samplerState);
  virtual s32 getTechniqueModifierIndex(CColladaDatabase& database, const u8* effect, const u8* modifiers);
  virtual void getTechniqueMap(CColladaDatabase& database, const u8* effect, const u8* modifiers, void* map);
  virtual CMaterialRendererHandle createMaterialRenderer(CColladaDatabase& database, video::IVideoDriver* driver,
                                                         const u8* effect, const char* effectName,
                                                         const char* effectFile, CRootSceneNode* root);
  virtual void* extensionHookB(void* a, void* b, void* c, void* d);
  virtual CMaterialHandle createMaterial(CColladaDatabase& database, video::IVideoDriver* driver,
                                         const CMaterialRendererHandle& renderer, const u8* material,
                                         CRootSceneNode* root);
  virtual CMaterialHandle createMaterial(CColladaDatabase& database, video::IVideoDriver* driver, const u8* material,
                                         CRootSceneNode* root);
  // `binding` is an SInstanceMaterial record; the map is kept in its runtime
  // slot and reused. Null without a vertex-input section.
  virtual CMaterialVertexAttributeMapHandle createMaterialVertexAttributeMap(CColladaDatabase& database,
                                                                             const u8* binding,
                                                                             video::CMaterial* material,
                                                                             scene::CMeshBuffer* buffer,
                                                                             u32 bufferIndex, bool rebuild);
  virtual u32 getMaterialVertexAttributeMask(const u8* binding, video::CMaterial* material);
  virtual SBufferCreationParams getVertexBufferCreationParams(CColladaDatabase& database, const u8* geometry);
  virtual SBufferCreationParams getIndexBufferCreationParams(CColladaDatabase& database, const u8* geometry);
  virtual SBufferParams getParticleBufferParams(CColladaDatabase& database, const u8* emitter);
  virtual SBufferParams getModularMeshBufferParams(CColladaDatabase& database, const u8* instance);
  virtual SBufferParams getControllerBufferParams(CColladaDatabase& database, const u8* controller);
  virtual SBufferParams getSkinBufferParams(CColladaDatabase& database, const u8* controller);
  virtual SLODLevels getLODMeshLevels(CColladaDatabase& database, const u8* node, const u8* instance);
  virtual SLODLevels getLODGroupLevels(CColladaDatabase& database, const u8* node, const u8* instance);
  virtual bool acceptsNode(void* value);
  virtual u32 filterFlags(void* a, void* b, u32 flags);
  virtual u32 addFlag40(void* a, void* b, u32 flags);
  virtual bool isSharingProcessBuffer(CColladaDatabase& database, const u8* geometry);
  virtual bool isSharingProcessBufferForParticles(CColladaDatabase& database, const u8* emitter);
  virtual bool isSharingProcessBufferForModularMesh(void* a, void* b);
  virtual bool isSharingProcessBufferForController(CColladaDatabase& database, const u8* controller);
  virtual bool collapseNode(CColladaDatabase& database, const u8* node);
  virtual void* extensionHookC(void* a, void* b);
  virtual void* extensionHookD(void* a, void* b);
  virtual IMeshHandle createMesh(CColladaDatabase& database, video::IVideoDriver* driver, const u8* geometry);
  virtual IMeshHandle createMorphingMesh(CColladaDatabase& database, video::IVideoDriver* driver,
                                         const u8* controller, CRootSceneNode* root);
  virtual ISceneNodeHandle createNodeSceneNode(CColladaDatabase& database, const u8* node);
  virtual ISceneNodeHandle createBillboardSceneNode(CColladaDatabase& database, const u8* node);
  virtual ISceneNodeHandle createCameraSceneNode(CColladaDatabase& database, const u8* camera);
  virtual ISceneNodeHandle createMeshSceneNode(CColladaDatabase& database, const IMeshHandle& mesh,
                                               const u8* extraData);
  virtual ISceneNodeHandle createSkinnedMeshSceneNode(CColladaDatabase& database, const IMeshHandle& mesh,
                                                      const u8* extraData);
  virtual ISceneNodeHandle createModularMeshSceneNode(CColladaDatabase& database, const IMeshHandle& mesh,
                                                      const u8* extraData);
  virtual boost::intrusive_ptr<CRootSceneNode> createRootSceneNode(CColladaDatabase& database);
  virtual IMeshHandle createSkinnedMesh(CColladaDatabase& database, video::IVideoDriver* driver,
                                        const u8* controller, CRootSceneNode* root);
  virtual IReferenceCountedPtr createLODSelector(CColladaDatabase& database, const u8* controller,
                                                 CRootSceneNode* root);
  virtual IMeshHandle createModularMesh(CColladaDatabase& database, video::IVideoDriver* driver,
                                        const u8* instance, CRootSceneNode* root);
  virtual void* extensionHookE(void* a, void* b, void* c);
  virtual ISceneNodeHandle createLibrary196Node(CColladaDatabase& database, const u8* entry, void* value,
                                                const IReferenceCountedPtr& shared);
  // A data node ("dacd") keeping the entry's two texts; null, with an error
  // naming the document, when a text lies outside it.
  virtual ISceneNodeHandle createLibrary228Node(CColladaDatabase& database, const u8* entry);
  virtual IReferenceCountedPtr createAnimationPackage(CColladaDatabase& database, const u8* package);
  virtual IReferenceCountedPtr createAnimationSet(CColladaDatabase& database, const u8* entry);
  virtual IReferenceCountedPtr createIKSolver(CColladaDatabase& database, const u8* record);
  virtual ISceneNodeHandle createParticleSystemSceneNode(CColladaDatabase& database, const u8* record,
                                                         video::IVideoDriver* driver, const u8* hookData,
                                                         CRootSceneNode* root);
  virtual ISceneNodeHandle createLibrary188NodeType0(CColladaDatabase& database, const u8* entry);
  virtual ISceneNodeHandle createLibrary188NodeType1(CColladaDatabase& database, const u8* entry);
  virtual ISceneNodeHandle createLibrary188NodeType2(CColladaDatabase& database, const u8* entry);
  virtual ISceneNodeHandle createLibrary188NodeType3(CColladaDatabase& database, const u8* entry);
  // The light node registered under the reference's id ('#' skipped); null
  // unless it is a light ("lght").
  virtual ISceneNodeHandle findLightSceneNode(CColladaDatabase& database, void* target, u16 parameter,
                                              u32 element, const char* reference);
  virtual ISceneNodeHandle findLightSceneNodeAlt(CColladaDatabase& database, void* target, u16 parameter,
                                                 u32 element, const char* reference);
  // Called before a pass's shader program is made: the pass state holds the
  // definitions (macro maps) of both stages.
  virtual void preparePass(CColladaDatabase& database, const u8* effect, const u8* technique, const u8* pass,
                           video::SRenderPassDesc* passState);
  virtual void* extensionHookF(void* a, void* b, void* c, void* d, void* e, void* f);
  virtual bool isExternalAnimatorUsed();
  virtual bool allowConstructSceneOnRenderContextOwnerThread();

  // The engine's default factory, alive until the process ends.
  static CColladaFactory* getDefault();
};

}  // namespace orvane::collada
