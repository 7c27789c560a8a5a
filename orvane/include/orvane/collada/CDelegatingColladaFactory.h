// A collada factory that behaves like another one: every hook is passed on
// to the wrapped factory, so a subclass overrides only what it changes.
// Fourteen hooks keep this engine's own answers instead (the extension points
// A to F, the vertex-input hooks, the skin buffer and LOD-level policies, the
// flag filter, the node of the library at 228 and the render-thread policy).
// The wrapped factory is neither counted nor owned: it must outlive this one.
#pragma once

#include "orvane/collada/CColladaFactory.h"
#include "orvane/scene/CMeshBuffer.h"

namespace orvane::collada {

// Sits between a caller holding a CColladaFactory pointer and a second factory that does the work.
// A call enters through the virtual table, lands on a subclass's override or on the forwarding
// method here, and continues to the same hook of the wrapped factory with the caller's arguments.
// Control does not come back through this object for nested hooks: when the wrapped factory calls
// a hook on itself, its own version runs, not an override made in a subclass of this class. The
// pointer to the wrapped factory is the only state added here.
class CDelegatingColladaFactory : public CColladaFactory {
 public:
  // The parameter type admits another delegating factory, so wrappers can be stacked. Each layer
  // then has to outlive the one around it, and a chain must not lead back to itself, or a
  // passed-on hook would recurse without end.
  explicit CDelegatingColladaFactory(CColladaFactory* wrapped) : mWrapped(wrapped) {}
  ~CDelegatingColladaFactory() override;

  // The wrapped pointer is private, so a subclass reaches it through this getter. Calling a hook
  // on the result skips the subclass's overrides. Inside an override of createMesh, for instance,
  // getWrapped()->createMesh(...) asks the wrapped factory, while a plain createMesh(...) would
  // call the override again.
  CColladaFactory* getWrapped() const { return mWrapped; }

  // ---- the interface's hooks that are passed on, in table order ----
  ISceneNodeAnimatorPtr createAnimatorOfKind(CColladaDatabase& database, const IReferenceCountedPtr& shared,
                                             const u8* record) override;
  ISceneNodeAnimatorPtr createAnimator(CColladaDatabase& database) override;
  ISceneNodeHandle createLightSceneNode(CColladaDatabase& database, const u8* light) override;
  bool isImageInfoUsed(CColladaDatabase& database, const u8* image) override;
  ITextureHandle createImage(CColladaDatabase& database, video::IVideoDriver* driver,
                             const u8* image) override;
  // `sources` has no type here, so the compiler cannot catch a mismatch: an override has to treat
  // it as the very type the caller passed in.
  void addEffectSources(CColladaDatabase& database, const u8* effect, void* sources) override;
  core::stringc getMaterialRendererName(CColladaDatabase& database, const char* effectName,
                                        const char* effectFile) override;
  void adjustSamplerState(CColladaDatabase& database, video::ITexture* texture, void* samplerState) override;
  s32 getTechniqueModifierIndex(CColladaDatabase& database, const u8* effect, const u8* modifiers) override;
  void getTechniqueMap(CColladaDatabase& database, const u8* effect, const u8* modifiers, void* map) override;
  CMaterialRendererHandle createMaterialRenderer(CColladaDatabase& database, video::IVideoDriver* driver,
                                                 const u8* effect, const char* effectName,
                                                 const char* effectFile, CRootSceneNode* root) override;
  CMaterialHandle createMaterial(CColladaDatabase& database, video::IVideoDriver* driver,
                                 const CMaterialRendererHandle& renderer, const u8* material,
                                 CRootSceneNode* root) override;
  // Both createMaterial overloads are separate hooks. A subclass that overrides just one hides the
  // other for calls made through the subclass's own type, unless it adds a using declaration;
  // calls through CColladaFactory still find both.
  CMaterialHandle createMaterial(CColladaDatabase& database, video::IVideoDriver* driver, const u8* material,
                                 CRootSceneNode* root) override;
  // The parameters come back by value, so an override can take the wrapped factory's answer,
  // change single fields and return it without touching anything the wrapped factory keeps.
  SBufferCreationParams getVertexBufferCreationParams(CColladaDatabase& database,
                                                      const u8* geometry) override;
  SBufferCreationParams getIndexBufferCreationParams(CColladaDatabase& database, const u8* geometry) override;
  SBufferParams getParticleBufferParams(CColladaDatabase& database, const u8* emitter) override;
  SBufferParams getModularMeshBufferParams(CColladaDatabase& database, const u8* instance) override;
  SBufferParams getControllerBufferParams(CColladaDatabase& database, const u8* controller) override;
  bool acceptsNode(void* value) override;
  // `flags` is passed by value, so the outcome is in the return value alone; the caller's variable
  // stays as it was.
  u32 addFlag40(void* a, void* b, u32 flags) override;
  bool isSharingProcessBuffer(CColladaDatabase& database, const u8* geometry) override;
  bool isSharingProcessBufferForParticles(CColladaDatabase& database, const u8* emitter) override;
  // Unlike its three siblings, this hook gets no database, so an override must decide from the two
  // untyped pointers.
  bool isSharingProcessBufferForModularMesh(void* a, void* b) override;
  bool isSharingProcessBufferForController(CColladaDatabase& database, const u8* controller) override;
  bool collapseNode(CColladaDatabase& database, const u8* node) override;
  IMeshHandle createMesh(CColladaDatabase& database, video::IVideoDriver* driver,
                         const u8* geometry) override;
  IMeshHandle createMorphingMesh(CColladaDatabase& database, video::IVideoDriver* driver,
                                 const u8* controller, CRootSceneNode* root) override;
  ISceneNodeHandle createNodeSceneNode(CColladaDatabase& database, const u8* node) override;
  ISceneNodeHandle createBillboardSceneNode(CColladaDatabase& database, const u8* node) override;
  ISceneNodeHandle createCameraSceneNode(CColladaDatabase& database, const u8* camera) override;
  ISceneNodeHandle createMeshSceneNode(CColladaDatabase& database, const IMeshHandle& mesh,
                                       const u8* extraData) override;
  ISceneNodeHandle createSkinnedMeshSceneNode(CColladaDatabase& database, const IMeshHandle& mesh,
                                              const u8* extraData) override;
  ISceneNodeHandle createModularMeshSceneNode(CColladaDatabase& database, const IMeshHandle& mesh,
                                              const u8* extraData) override;
  boost::intrusive_ptr<CRootSceneNode> createRootSceneNode(CColladaDatabase& database) override;
  // `root` is a raw pointer, so passing it takes no reference: the caller keeps the root alive
  // during the call.
  IMeshHandle createSkinnedMesh(CColladaDatabase& database, video::IVideoDriver* driver, const u8* controller,
                                CRootSceneNode* root) override;
  IReferenceCountedPtr createLODSelector(CColladaDatabase& database, const u8* controller,
                                         CRootSceneNode* root) override;
  IMeshHandle createModularMesh(CColladaDatabase& database, video::IVideoDriver* driver, const u8* instance,
                                CRootSceneNode* root) override;
  // This is the entry for 196, which is passed on; the hook for the library at 228 is a different
  // one and is not.
  ISceneNodeHandle createLibrary196Node(CColladaDatabase& database, const u8* entry, void* value,
                                        const IReferenceCountedPtr& shared) override;
  IReferenceCountedPtr createAnimationPackage(CColladaDatabase& database, const u8* package) override;
  IReferenceCountedPtr createAnimationSet(CColladaDatabase& database, const u8* entry) override;
  IReferenceCountedPtr createIKSolver(CColladaDatabase& database, const u8* record) override;
  ISceneNodeHandle createParticleSystemSceneNode(CColladaDatabase& database, const u8* record,
                                                 video::IVideoDriver* driver, const u8* hookData,
                                                 CRootSceneNode* root) override;
  ISceneNodeHandle createLibrary188NodeType0(CColladaDatabase& database, const u8* entry) override;
  ISceneNodeHandle createLibrary188NodeType1(CColladaDatabase& database, const u8* entry) override;
  ISceneNodeHandle createLibrary188NodeType2(CColladaDatabase& database, const u8* entry) override;
  ISceneNodeHandle createLibrary188NodeType3(CColladaDatabase& database, const u8* entry) override;
  // `parameter` is 16 bits wide, so an index above 65535 is cut: 65537 arrives as 1. The signature
  // equals that of findLightSceneNodeAlt, so mixing up the two compiles without a message.
  ISceneNodeHandle findLightSceneNode(CColladaDatabase& database, void* target, u16 parameter, u32 element,
                                      const char* reference) override;
  ISceneNodeHandle findLightSceneNodeAlt(CColladaDatabase& database, void* target, u16 parameter, u32 element,
                                         const char* reference) override;
  // The pass state is handed over by pointer and can be changed in place. An override that also
  // calls the wrapped hook decides by the order whose values remain: what is written last wins.
  void preparePass(CColladaDatabase& database, const u8* effect, const u8* technique, const u8* pass,
                   video::SRenderPassDesc* passState) override;
  bool isExternalAnimatorUsed() override;

  // The wrapped factory's createMaterialVertexAttributeMap, with the buffer
  // held for the call.
  virtual CMaterialVertexAttributeMapHandle createMaterialVertexAttributeMapHeld(
      CColladaDatabase& database, const u8* binding, video::CMaterial* material, scene::CMeshBufferPtr buffer,
      u32 bufferIndex, bool rebuild);

 private:
  // Set in the constructor, with no setter to change it later. With two local objects, declare the
  // wrapped factory first, since locals are destroyed in reverse order.
  CColladaFactory* mWrapped;
};

}  // namespace orvane::collada
