// The delegating collada factory: each hook forwards to the wrapped factory.
#include "orvane/collada/CDelegatingColladaFactory.h"

#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/IColladaMesh.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/scene/ISceneNodeAnimator.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "orvane/video/ITexture.h"

namespace orvane::collada {

// Defaulted here and not in the header, so the members are destroyed where the types included
// above are complete.
CDelegatingColladaFactory::~CDelegatingColladaFactory() = default;

// mWrapped is used without a null test here and in the other hooks, so it must be set before the
// first call. shared goes on by reference, which leaves its count alone at this step.
ISceneNodeAnimatorPtr CDelegatingColladaFactory::createAnimatorOfKind(CColladaDatabase& database,
                                                                      const IReferenceCountedPtr& shared,
                                                                      const u8* record) {
  return mWrapped->createAnimatorOfKind(database, shared, record);
}

// No record is passed, so the choice of animator rests wholly with the wrapped factory.
ISceneNodeAnimatorPtr CDelegatingColladaFactory::createAnimator(CColladaDatabase& database) {
  return mWrapped->createAnimator(database);
}

// The handle comes back just as the wrapped factory made it, empty or not. No second reference is
// kept here, so this object does not extend the node's life.
ISceneNodeHandle CDelegatingColladaFactory::createLightSceneNode(CColladaDatabase& database,
                                                                 const u8* light) {
  return mWrapped->createLightSceneNode(database, light);
}

bool CDelegatingColladaFactory::isImageInfoUsed(CColladaDatabase& database, const u8* image) {
  return mWrapped->isImageInfoUsed(database, image);
}

// No texture is cached at this level: two calls for the same image are two calls on the wrapped
// factory.
ITextureHandle CDelegatingColladaFactory::createImage(CColladaDatabase& database, video::IVideoDriver* driver,
                                                      const u8* image) {
  return mWrapped->createImage(database, driver, image);
}

// sources is untyped, so the caller and the wrapped factory must agree on what it points to; the
// compiler cannot check it.
void CDelegatingColladaFactory::addEffectSources(CColladaDatabase& database, const u8* effect,
                                                 void* sources) {
  mWrapped->addEffectSources(database, effect, sources);
}

// The name is returned by value, so the caller owns its copy. effectName and effectFile have the
// same type, and swapping them would still compile.
core::stringc CDelegatingColladaFactory::getMaterialRendererName(CColladaDatabase& database,
                                                                 const char* effectName,
                                                                 const char* effectFile) {
  return mWrapped->getMaterialRendererName(database, effectName, effectFile);
}

void CDelegatingColladaFactory::adjustSamplerState(CColladaDatabase& database, video::ITexture* texture,
                                                   void* samplerState) {
  mWrapped->adjustSamplerState(database, texture, samplerState);
}

// The signed index is passed back without a range test, so a negative value would reach the caller
// too.
s32 CDelegatingColladaFactory::getTechniqueModifierIndex(CColladaDatabase& database, const u8* effect,
                                                         const u8* modifiers) {
  return mWrapped->getTechniqueModifierIndex(database, effect, modifiers);
}

void CDelegatingColladaFactory::getTechniqueMap(CColladaDatabase& database, const u8* effect,
                                                const u8* modifiers, void* map) {
  mWrapped->getTechniqueMap(database, effect, modifiers, map);
}

// root is a plain pointer and no reference is taken here, so the caller must keep the node alive
// at least until the call returns.
CMaterialRendererHandle CDelegatingColladaFactory::createMaterialRenderer(
    CColladaDatabase& database, video::IVideoDriver* driver, const u8* effect, const char* effectName,
    const char* effectFile, CRootSceneNode* root) {
  return mWrapped->createMaterialRenderer(database, driver, effect, effectName, effectFile, root);
}

// This overload takes a renderer that already exists. That argument is what selects the matching
// overload on mWrapped: leaving it out would still compile, but would call the other one.
CMaterialHandle CDelegatingColladaFactory::createMaterial(CColladaDatabase& database,
                                                          video::IVideoDriver* driver,
                                                          const CMaterialRendererHandle& renderer,
                                                          const u8* material, CRootSceneNode* root) {
  return mWrapped->createMaterial(database, driver, renderer, material, root);
}

// Without a renderer argument, obtaining one is up to the wrapped factory. If it calls
// createMaterialRenderer on itself, that call runs on the wrapped object and bypasses an override
// in a class derived from this one.
CMaterialHandle CDelegatingColladaFactory::createMaterial(CColladaDatabase& database,
                                                          video::IVideoDriver* driver, const u8* material,
                                                          CRootSceneNode* root) {
  return mWrapped->createMaterial(database, driver, material, root);
}

// The vertex and index queries have the same signature, so calling the wrong one on mWrapped would
// compile and hand back the settings of the other buffer.
SBufferCreationParams CDelegatingColladaFactory::getVertexBufferCreationParams(CColladaDatabase& database,
                                                                               const u8* geometry) {
  return mWrapped->getVertexBufferCreationParams(database, geometry);
}

SBufferCreationParams CDelegatingColladaFactory::getIndexBufferCreationParams(CColladaDatabase& database,
                                                                              const u8* geometry) {
  return mWrapped->getIndexBufferCreationParams(database, geometry);
}

// The particle, modular mesh and controller queries return SBufferParams, not the
// SBufferCreationParams of the two geometry queries. Their records are all const u8*, so the
// compiler does not notice a record of the wrong kind.
SBufferParams CDelegatingColladaFactory::getParticleBufferParams(CColladaDatabase& database,
                                                                 const u8* emitter) {
  return mWrapped->getParticleBufferParams(database, emitter);
}

SBufferParams CDelegatingColladaFactory::getModularMeshBufferParams(CColladaDatabase& database,
                                                                    const u8* instance) {
  return mWrapped->getModularMeshBufferParams(database, instance);
}

SBufferParams CDelegatingColladaFactory::getControllerBufferParams(CColladaDatabase& database,
                                                                   const u8* controller) {
  return mWrapped->getControllerBufferParams(database, controller);
}

bool CDelegatingColladaFactory::acceptsNode(void* value) { return mWrapped->acceptsNode(value); }

// flags is passed by value, so the caller's own variable stays as it was and the new flags exist
// only in the result. No bit is set at this level.
u32 CDelegatingColladaFactory::addFlag40(void* a, void* b, u32 flags) {
  return mWrapped->addFlag40(a, b, flags);
}

// Four hooks answer the sharing question, one each for geometry, emitter, modular mesh and
// controller. Overriding one leaves the other three forwarding.
bool CDelegatingColladaFactory::isSharingProcessBuffer(CColladaDatabase& database, const u8* geometry) {
  return mWrapped->isSharingProcessBuffer(database, geometry);
}

bool CDelegatingColladaFactory::isSharingProcessBufferForParticles(CColladaDatabase& database,
                                                                   const u8* emitter) {
  return mWrapped->isSharingProcessBufferForParticles(database, emitter);
}

// Unlike its three siblings, this takes two untyped pointers and no database. The compiler cannot
// tell a from b, so their order has to be kept.
bool CDelegatingColladaFactory::isSharingProcessBufferForModularMesh(void* a, void* b) {
  return mWrapped->isSharingProcessBufferForModularMesh(a, b);
}

bool CDelegatingColladaFactory::isSharingProcessBufferForController(CColladaDatabase& database,
                                                                    const u8* controller) {
  return mWrapped->isSharingProcessBufferForController(database, controller);
}

bool CDelegatingColladaFactory::collapseNode(CColladaDatabase& database, const u8* node) {
  return mWrapped->collapseNode(database, node);
}

// This expects a geometry record, while the morphing and skinned variants take a controller record
// and the modular one an instance record. All are const u8*, so the type does not guard against a
// mix-up.
IMeshHandle CDelegatingColladaFactory::createMesh(CColladaDatabase& database, video::IVideoDriver* driver,
                                                  const u8* geometry) {
  return mWrapped->createMesh(database, driver, geometry);
}

IMeshHandle CDelegatingColladaFactory::createMorphingMesh(CColladaDatabase& database,
                                                          video::IVideoDriver* driver, const u8* controller,
                                                          CRootSceneNode* root) {
  return mWrapped->createMorphingMesh(database, driver, controller, root);
}

ISceneNodeHandle CDelegatingColladaFactory::createNodeSceneNode(CColladaDatabase& database, const u8* node) {
  return mWrapped->createNodeSceneNode(database, node);
}

// The arguments match those of createNodeSceneNode. Which kind of node results depends on the hook
// the caller picks, as the record is not examined here.
ISceneNodeHandle CDelegatingColladaFactory::createBillboardSceneNode(CColladaDatabase& database,
                                                                     const u8* node) {
  return mWrapped->createBillboardSceneNode(database, node);
}

ISceneNodeHandle CDelegatingColladaFactory::createCameraSceneNode(CColladaDatabase& database,
                                                                  const u8* camera) {
  return mWrapped->createCameraSceneNode(database, camera);
}

// The plain, skinned and modular variants take identical arguments. Each must call its namesake on
// mWrapped, or a mesh would silently go to the wrong kind of node.
ISceneNodeHandle CDelegatingColladaFactory::createMeshSceneNode(CColladaDatabase& database,
                                                                const IMeshHandle& mesh,
                                                                const u8* extraData) {
  return mWrapped->createMeshSceneNode(database, mesh, extraData);
}

ISceneNodeHandle CDelegatingColladaFactory::createSkinnedMeshSceneNode(CColladaDatabase& database,
                                                                       const IMeshHandle& mesh,
                                                                       const u8* extraData) {
  return mWrapped->createSkinnedMeshSceneNode(database, mesh, extraData);
}

ISceneNodeHandle CDelegatingColladaFactory::createModularMeshSceneNode(CColladaDatabase& database,
                                                                       const IMeshHandle& mesh,
                                                                       const u8* extraData) {
  return mWrapped->createModularMeshSceneNode(database, mesh, extraData);
}

// No copy of the pointer stays here. The caller has to hold it while passing the root to other
// hooks, which take it as a raw CRootSceneNode*.
boost::intrusive_ptr<CRootSceneNode> CDelegatingColladaFactory::createRootSceneNode(
    CColladaDatabase& database) {
  return mWrapped->createRootSceneNode(database);
}

// This yields only the mesh; the node is a separate call to createSkinnedMeshSceneNode, which
// takes the handle returned here.
IMeshHandle CDelegatingColladaFactory::createSkinnedMesh(CColladaDatabase& database,
                                                         video::IVideoDriver* driver, const u8* controller,
                                                         CRootSceneNode* root) {
  return mWrapped->createSkinnedMesh(database, driver, controller, root);
}

// The result has the general type IReferenceCountedPtr, as with animation packages, animation sets
// and IK solvers, so a caller that needs the concrete type has to convert it.
IReferenceCountedPtr CDelegatingColladaFactory::createLODSelector(CColladaDatabase& database,
                                                                  const u8* controller,
                                                                  CRootSceneNode* root) {
  return mWrapped->createLODSelector(database, controller, root);
}

IMeshHandle CDelegatingColladaFactory::createModularMesh(CColladaDatabase& database,
                                                         video::IVideoDriver* driver, const u8* instance,
                                                         CRootSceneNode* root) {
  return mWrapped->createModularMesh(database, driver, instance, root);
}

// value is untyped and goes on as it is; this step neither takes ownership of it nor frees it.
ISceneNodeHandle CDelegatingColladaFactory::createLibrary196Node(CColladaDatabase& database, const u8* entry,
                                                                 void* value,
                                                                 const IReferenceCountedPtr& shared) {
  return mWrapped->createLibrary196Node(database, entry, value, shared);
}

IReferenceCountedPtr CDelegatingColladaFactory::createAnimationPackage(CColladaDatabase& database,
                                                                       const u8* package) {
  return mWrapped->createAnimationPackage(database, package);
}

IReferenceCountedPtr CDelegatingColladaFactory::createAnimationSet(CColladaDatabase& database,
                                                                   const u8* entry) {
  return mWrapped->createAnimationSet(database, entry);
}

IReferenceCountedPtr CDelegatingColladaFactory::createIKSolver(CColladaDatabase& database, const u8* record) {
  return mWrapped->createIKSolver(database, record);
}

// record and hookData are both const u8*, with the driver between them, so swapping the two would
// compile. Keep the order of the signature.
ISceneNodeHandle CDelegatingColladaFactory::createParticleSystemSceneNode(CColladaDatabase& database,
                                                                          const u8* record,
                                                                          video::IVideoDriver* driver,
                                                                          const u8* hookData,
                                                                          CRootSceneNode* root) {
  return mWrapped->createParticleSystemSceneNode(database, record, driver, hookData, root);
}

// The four type hooks share one signature and have no type argument. The caller chooses the type
// by choosing the hook, and entry is not checked against it here.
ISceneNodeHandle CDelegatingColladaFactory::createLibrary188NodeType0(CColladaDatabase& database,
                                                                      const u8* entry) {
  return mWrapped->createLibrary188NodeType0(database, entry);
}

ISceneNodeHandle CDelegatingColladaFactory::createLibrary188NodeType1(CColladaDatabase& database,
                                                                      const u8* entry) {
  return mWrapped->createLibrary188NodeType1(database, entry);
}

ISceneNodeHandle CDelegatingColladaFactory::createLibrary188NodeType2(CColladaDatabase& database,
                                                                      const u8* entry) {
  return mWrapped->createLibrary188NodeType2(database, entry);
}

ISceneNodeHandle CDelegatingColladaFactory::createLibrary188NodeType3(CColladaDatabase& database,
                                                                      const u8* entry) {
  return mWrapped->createLibrary188NodeType3(database, entry);
}

// parameter has 16 bits and element 32. Swapping them would compile and could cut off the upper
// bits of element: 65537 would arrive as 1.
ISceneNodeHandle CDelegatingColladaFactory::findLightSceneNode(CColladaDatabase& database, void* target,
                                                               u16 parameter, u32 element,
                                                               const char* reference) {
  return mWrapped->findLightSceneNode(database, target, parameter, element, reference);
}

// Its parameters equal those of findLightSceneNode, yet it is a hook of its own: overriding one
// does not change the other.
ISceneNodeHandle CDelegatingColladaFactory::findLightSceneNodeAlt(CColladaDatabase& database, void* target,
                                                                  u16 parameter, u32 element,
                                                                  const char* reference) {
  return mWrapped->findLightSceneNodeAlt(database, target, parameter, element, reference);
}

// effect, technique and pass have one type, so only their order tells them apart. passState points
// to the caller's descriptor, and changes made through it are visible there after the call.
void CDelegatingColladaFactory::preparePass(CColladaDatabase& database, const u8* effect, const u8* technique,
                                            const u8* pass, video::SRenderPassDesc* passState) {
  mWrapped->preparePass(database, effect, technique, pass, passState);
}

bool CDelegatingColladaFactory::isExternalAnimatorUsed() { return mWrapped->isExternalAnimatorUsed(); }

// This hook does more than forward: it takes the buffer as a smart pointer by value, while the
// wrapped method has a different name and takes a raw pointer.
CMaterialVertexAttributeMapHandle CDelegatingColladaFactory::createMaterialVertexAttributeMapHeld(
    CColladaDatabase& database, const u8* binding, video::CMaterial* material, scene::CMeshBufferPtr buffer,
    u32 bufferIndex, bool rebuild) {
  // This reference keeps the mesh buffer alive until the wrapped call has returned, even if the
  // caller's own reference is dropped meanwhile. An empty pointer goes on as null.
  const scene::CMeshBufferPtr held = buffer;
  return mWrapped->createMaterialVertexAttributeMap(database, binding, material, held.get(), bufferIndex,
                                                    rebuild);
}

}  // namespace orvane::collada
