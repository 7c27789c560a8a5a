// The engine's default collada factory: images found beside the document or
// by their own path, material renderers shared by name, materials, vertex
// attribute maps from a binding's vertex-input section, the engine's buffer
// policies, and the mesh and node classes the engine has. Hooks whose classes
// this engine build does not have yet answer null and say so in the log.
#include "orvane/collada/CColladaFactory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "orvane/collada/CColladaAnimationPackage.h"
#include "orvane/collada/CColladaBillboardSceneNode.h"
#include "orvane/collada/CColladaCameraSceneNode.h"
#include "orvane/collada/CColladaDataSceneNode.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaLightSceneNode.h"
#include "orvane/collada/CColladaMesh.h"
#include "orvane/collada/CColladaMorphingMesh.h"
#include "orvane/collada/CColladaSceneNode.h"
#include "orvane/collada/CModularMesh.h"
#include "orvane/collada/CModularMeshSceneNode.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/CSceneNodeAnimatorBlender.h"
#include "orvane/collada/CSceneNodeAnimatorCache.h"
#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "orvane/collada/CSceneNodeAnimatorSynchronizedBlender.h"
#include "orvane/collada/CSceneNodeAnimatorTrackBlender.h"
#include "orvane/collada/CSkinnedMesh.h"
#include "orvane/collada/CSkinnedMeshSceneNode.h"
#include "orvane/collada/IColladaMesh.h"
#include "orvane/collada/particlesystem/CForceSceneNode.h"
#include "orvane/collada/particlesystem/CParticleSystemSceneNode.h"
#include "orvane/io/IFileSystem.h"
#include "orvane/os.h"
#include "orvane/scene/CCoronaSceneNode.h"
#include "orvane/scene/CIKSolver.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CNodeBindingsManager.h"
#include "orvane/scene/ISceneNodeAnimator.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/ITexture.h"
#include "orvane/video/IVideoDriver.h"
#include "resArena.h"
#include "tbx/core/assert.h"

namespace orvane::collada {
namespace {

// A technique entry of a vertex-input section and an input entry of a
// technique: 16 bytes each, an 8-byte field (the technique's name) followed
// by a {count, reference} array (inputs of 16 bytes, elements of 2 bytes).
constexpr u32 kTechniqueEntrySize = 16;
constexpr u32 kTechniqueName = 0;
constexpr u32 kTechniqueInputs = 8;
constexpr u32 kInputEntrySize = 16;
// The first 8 bytes of an input are not read by the code below; both readers go straight to the
// element array at offset 8.
constexpr u32 kInputElements = 8;

// The attribute maps of binding records are built and published under this
// lock, so two threads constructing one document build one map.
std::mutex& attributeMapLock() {
  // A function-local static is constructed on first use, and C++ makes that construction
  // thread-safe, so the lock is ready whichever thread arrives first.
  static std::mutex lock;
  return lock;
}

// Copies the pointer's bytes out instead of dereferencing the field as a `T*`, so the field needs
// no particular alignment. T must be the type the slot was written with; the map slot below is
// written as `IReferenceCounted*` and narrowed with a dynamic_cast after reading.
template <typename T>
T* readSlot(const u8* field) {
  T* value = nullptr;
  std::memcpy(&value, field, sizeof(value));
  return value;
}

// Whether the engine linked the record into the document's runtime list
// (a slot of a record it never linked is the file's, not the engine's).
bool isRuntimeLinked(const CColladaDatabase& database, const u8* record) {
  // Walks the list from the root's head field, comparing addresses, so the cost grows with the
  // number of linked records. A null reference ends the walk.
  const res::view view = database.getView();
  const auto* root = reinterpret_cast<const u8*>(database.getCollada());
  if (!root) return false;
  const CResFilePtr& file = database.getResFile();
  // The list cannot hold more distinct records than fit in the image, so this bounds the walk even
  // if the links form a ring. An image with room for 100 whole records gives a budget of 101
  // steps.
  u32 budget = file->getData().imageSize() / SRuntimeRecord::kSize + 1;
  for (const u8* at = view.reference(root + SCollada::kRuntimeList, SRuntimeRecord::kSize); at && budget > 0;
       --budget) {
    if (at == record) return true;
    // The next record is fetched through the view with the full record size, so a link that leaves
    // the document comes back null and ends the walk.
    at = view.reference(at + SRuntimeRecord::kLink, SRuntimeRecord::kSize);
  }
  return false;
}

// The section of the binding that the renderer's driver family reads; an
// empty array when there is none.
res::array vertexInputSection(const CColladaDatabase& database, const u8* binding,
                              const video::CMaterialRenderer& renderer) {
  // A renderer without a driver is treated as driver type 0, which selects no section and so gives
  // the empty array.
  const video::IVideoDriver* driver = renderer.getVideoDriver();
  const u32 offset = SVertexInputSections::select(driver ? driver->getDriverType() : 0);
  if (!offset || !binding) return {};
  return database.getView().arrayOf(binding + offset, kTechniqueEntrySize);
}

// The renderer's technique of the entry's name; 255 when it has none.
u8 techniqueOfEntry(const res::view& view, const u8* entry, const video::CMaterialRenderer& renderer) {
  // Several entries may name techniques this renderer lacks. 255 stands for "no technique" here,
  // and both callers skip such an entry instead of failing.
  const char* name = view.text(entry + kTechniqueName);
  if (!name || !*name) return 255;
  // The name is looked up among the shared strings; when the look-up gives a null string, the
  // answer is 255 without asking the renderer.
  const core::SSharedString shared = core::SSharedString::find(name);
  return shared.c_str() ? renderer.getTechniqueIndex(shared) : 255;
}

}  // namespace

// Maps a driver type, a bit mask, to the offset of its section within a binding. The tests run
// from the low bits up and the first match wins: 0x10 misses 0x7, meets 0x38 and gives kFamily35,
// while 0x100 matches no mask and gives 0. Callers read 0 as "no section", so no section may be
// placed at offset 0.
u32 SVertexInputSections::select(u32 driverType) {
  if (driverType & 0x7) return kFamily02;
  if (driverType & 0x38) return kFamily35;
  if (driverType & 0xc0) return kFamily67;
  if (driverType & 0x200) return kFamily9;
  return 0;
}

// The one instance is made on the first call and shared by all callers, who must not delete it.
CColladaFactory* CColladaFactory::getDefault() {
  // Never destroyed: databases may outlive the static destructors.
  static CColladaFactory* factory = new CColladaFactory;
  return factory;
}

CColladaFactory::~CColladaFactory() = default;

// Chooses the animator class from the signed 32-bit kind at byte 8 of the record. Where `shared`
// is null or is not a CAnimationSet, the dynamic_cast gives null and kinds 0 and 1 are built over
// the document instead. A null record or a kind outside 0 to 6 gives null.
ISceneNodeAnimatorPtr CColladaFactory::createAnimatorOfKind(CColladaDatabase& database,
                                                            const IReferenceCountedPtr& shared,
                                                            const u8* record) {
  if (!record) return nullptr;
  s32 kind = 0;
  std::memcpy(&kind, record + 8, sizeof(kind));
  if (kind < 0 || kind > 6) return nullptr;
  if (kind == 0) {
    // An animator set over the shared animation set, or over the document.
    if (auto* set = dynamic_cast<CAnimationSet*>(shared.get()))
      return new CSceneNodeAnimatorSet(CAnimationSetPtr(set));
    return new CSceneNodeAnimatorSet(database);
  }
  // Kinds 1 to 6 remain here. Only kind 1 and the synchronized blender use the set; the other two
  // blenders are built without it.
  auto* set = dynamic_cast<CAnimationSet*>(shared.get());
  if (kind == 1) {
    if (set) return new CSceneNodeAnimatorCache(CAnimationSetPtr(set));
    return new CSceneNodeAnimatorCache(database);
  }
  // The blenders start empty: their owner adds the children.
  if (kind == 2) return new CSceneNodeAnimatorBlender;
  if (kind == 4) return new CSceneNodeAnimatorTrackBlender;
  // Kinds 3, 5 and 6 end here, so 5 gives the same class as 3. `set` may be null, and the database
  // is passed along in either case.
  return new CSceneNodeAnimatorSynchronizedBlender(database, set);
}

// With no record to read a kind from, the result is the same set over the document that kind 0
// gives when there is no shared set.
ISceneNodeAnimatorPtr CColladaFactory::createAnimator(CColladaDatabase& database) {
  return new CSceneNodeAnimatorSet(database);
}

void* CColladaFactory::extensionHookA(void*, void*) { return nullptr; }

ISceneNodeHandle CColladaFactory::createLightSceneNode(CColladaDatabase& database, const u8* light) {
  if (!light) return nullptr;
  return new CColladaLightSceneNode(database, light);
}

// This answer makes createImage use 0 in place of the image record's first word when the database
// has this default factory behaviour.
bool CColladaFactory::isImageInfoUsed(CColladaDatabase&, const u8*) { return false; }

// Tries the document's own directory first and the bare path second. If getFileDir gives "levels"
// and the record says "wall.tga", the look-ups are "levels/wall.tga" and then "wall.tga", so a
// file beside the document wins over one of the same path elsewhere.
ITextureHandle CColladaFactory::createImage(CColladaDatabase& database, video::IVideoDriver* driver,
                                            const u8* image) {
  if (!driver || !image) return nullptr;
  video::CTextureManager* textures = driver->getTextureManager();
  const char* path = database.getView().text(image + SImage::kFilePath);
  if (!textures || !path) return nullptr;
  // The texture manager finds textures by path alone; the record's info word
  // is only asked for, as the hook's contract says.
  (void)(database.getFactory()->isImageInfoUsed(database, image) ? res::read32(image) : 0u);
  const io::IFileSystemPtr& files = textures->getFileSystem();
  // Without a file system or a document name there is no directory to build from, and the bare
  // path is the one attempt made.
  if (files && database.getFileName()) {
    const std::string beside = files->getFileDir(database.getFileName()) + "/" + path;
    if (ITextureHandle texture = textures->getTexture(beside.c_str(), nullptr)) return texture;
  }
  // The last attempt: its result is returned as it is, null included.
  return textures->getTexture(path, nullptr);
}

void CColladaFactory::addEffectSources(CColladaDatabase&, const u8*, void*) {}

// The name depends on the effect name alone, so two effects of one name get one renderer name,
// whatever document they come from. A null effect name gives the empty string.
core::stringc CColladaFactory::getMaterialRendererName(CColladaDatabase&, const char* effectName, const char*) {
  return effectName ? effectName : "";
}

void CColladaFactory::adjustSamplerState(CColladaDatabase&, video::ITexture*, void*) {}

void* CColladaFactory::extensionHookB(void*, void*, void*, void*) { return nullptr; }

// Works in three stages: reuse the map kept in the binding record, else read and check all the
// inputs, else build a map and publish it in the record. The checks finish before anything is
// created or written, so a refused document leaves the record and any earlier map as they were.
CMaterialVertexAttributeMapHandle CColladaFactory::createMaterialVertexAttributeMap(CColladaDatabase& database,
                                                                                    const u8* binding,
                                                                                    video::CMaterial* material,
                                                                                    scene::CMeshBuffer* buffer, u32,
                                                                                    bool rebuild) {
  if (!binding || !material || !material->getMaterialRenderer()) return nullptr;
  // This counted reference keeps the renderer alive through the whole build, even if the material
  // is given another one meanwhile.
  const video::CMaterialRendererPtr renderer = material->getMaterialRenderer();
  const res::view view = database.getView();
  const res::array section = vertexInputSection(database, binding, *renderer);
  if (section.count == 0) return nullptr;
  // The slot inside this record is written further down, so the whole record must lie in the
  // document first.
  if (!view.holds(binding, SRuntimeRecord::kSize)) return nullptr;

  // Held from the first look at the slot until the new map is stored and linked. Released any
  // earlier, two threads could both see an unlinked record and both publish a map for it.
  std::lock_guard<std::mutex> lock(attributeMapLock());
  u8* slot = const_cast<u8*>(binding) + SVertexInputSections::kRuntimeMap;
  // Decides whether the slot may be trusted as a pointer. In an unlinked record its bytes came
  // from the file, and following them would read an arbitrary address.
  const bool linked = isRuntimeLinked(database, binding);
  if (linked && !rebuild) {
    if (IReferenceCounted* kept = readSlot<IReferenceCounted>(slot))
      if (auto* map = dynamic_cast<video::CMaterialVertexAttributeMap*>(kept)) return map;
  }

  // Each element names the semantic of a stream of the buffer (first byte)
  // and the attribute it feeds (second byte). A document's bad element or a
  // buffer without streams builds no map at all.
  const video::CVertexStreams* streams = buffer && buffer->getVertexStreams() ? buffer->getVertexStreams().get() : nullptr;
  struct SPassInputs {
    u32 pass;
    std::vector<video::SAttributeStreamPair> pairs;
  };
  std::vector<SPassInputs> passInputs;
  for (u32 t = 0; t < section.count; ++t) {
    const u8* entry = section.at(t, kTechniqueEntrySize);
    const u8 technique = techniqueOfEntry(view, entry, *renderer);
    // A section may describe techniques that this renderer does not have; they add nothing and are
    // no error.
    if (technique == 255) continue;
    const res::array inputs = view.arrayOf(entry + kTechniqueInputs, kInputEntrySize);
    const u8 passes = renderer->getPassCount(technique);
    TBX_ASSERT_MSG(inputs.count == passes, "vertex input count differs from the technique's pass count");
    // Stops at the smaller of the two counts, so where the assertion is compiled out neither side
    // is overrun: 3 inputs for a technique of 2 passes fill 2 passes.
    for (u32 p = 0; p < inputs.count && p < passes; ++p) {
      const res::array elements = view.arrayOf(inputs.at(p, kInputEntrySize) + kInputElements, 2);
      // The map is indexed by one number per pass across techniques, so the technique and its
      // local pass are turned into that index here.
      SPassInputs pass{renderer->getBatchPassIndex(technique, static_cast<u8>(p)), {}};
      for (u32 e = 0; e < elements.count; ++e) {
        const u8* element = elements.at(e, 2);
        // Both bytes come from the file and are checked against EVA_COUNT before they reach the
        // attribute map.
        if (element[0] >= video::EVA_COUNT || element[1] >= video::EVA_COUNT) {
          os::logf(ELL_ERROR, "createMaterialVertexAttributeMap: %s: vertex input (semantic %u, attribute %u) is out "
                   "of range, no attribute map built", database.getFileName() ? database.getFileName() : "",
                   element[0], element[1]);
          return nullptr;
        }
        // The order is turned round: the element stores semantic then attribute, the pair takes
        // attribute then semantic. An element {0, 3} becomes the pair {3, 0}.
        pass.pairs.push_back({element[1], element[0]});
      }
      // A pass with no elements needs no streams and is accepted even for a null buffer; the first
      // pass that has elements makes them necessary.
      if (!pass.pairs.empty() && !streams) {
        os::logf(ELL_ERROR, "createMaterialVertexAttributeMap: %s: vertex inputs for a mesh buffer without streams, "
                 "no attribute map built", database.getFileName() ? database.getFileName() : "");
        return nullptr;
      }
      passInputs.push_back(std::move(pass));
    }
  }
  // From here on the input has passed its checks, and what remains is building from the collected
  // passes.
  CMaterialVertexAttributeMapHandle map = video::CMaterialVertexAttributeMap::create(renderer);
  if (!map) return nullptr;
  // `passInputs` stays alive over this loop, so each pairs pointer is valid while its attribute
  // map is constructed. A pass without pairs still gets an attribute map, with a count of 0.
  for (const SPassInputs& pass : passInputs)
    map->setAttributeMap(pass.pass, video::CVertexAttributeMapPtr(new video::CVertexAttributeMap(
                                        streams, static_cast<u32>(pass.pairs.size()), pass.pairs.data(), false)));

  // The record keeps one reference; the document's runtime list drops it
  // when the file unloads.
  if (IReferenceCounted* old = linked ? readSlot<IReferenceCounted>(slot) : nullptr) old->drop();
  // Copying the handle adds a reference and detach hands that one to the slot, so the slot and the
  // returned `map` each own their own.
  IReferenceCounted* kept = CMaterialVertexAttributeMapHandle(map).detach();
  std::memcpy(slot, &kept, sizeof(kept));
  // The slot is filled before the record enters the list, so a walk of the list never meets a
  // record that still has the file's bytes in it. A rebuild finds the record linked already and
  // just swaps the pointer.
  if (!linked) database.linkRuntimeRecord(const_cast<u8*>(binding));
  return map;
}

// Collects which attributes the binding feeds, one bit each: elements feeding attributes 0 and 3
// give 1 + 8 = 9. It joins all inputs of all techniques the renderer knows, without limiting them
// to the pass count as the map builder does. The answer is 0 when nothing applies.
u32 CColladaFactory::getMaterialVertexAttributeMask(const u8* binding, video::CMaterial* material) {
  if (!binding || !material || !material->getMaterialRenderer()) return 0;
  // Held for the call: the material may lose its renderer meanwhile.
  const video::CMaterialRendererPtr renderer = material->getMaterialRenderer();
  const video::IVideoDriver* driver = renderer->getVideoDriver();
  const u32 offset = SVertexInputSections::select(driver ? driver->getDriverType() : 0);
  // Tested before the arena is asked for its blocks, so a driver without a section costs nothing
  // more.
  if (!offset) return 0;
  // The hook is not told the binding's document: its arrays are read within
  // the arena's blocks in use, where every loaded document lies. A reference
  // anywhere else (a corrupt file's, or one into pages the arena reserved but
  // never committed) is refused.
  std::vector<res::span> blocks;
  for (const auto& [begin, end] : res::arena::instance().blocksInUse()) blocks.push_back({begin, end});
  const res::view view(blocks);
  u32 mask = 0;
  const res::array section = view.arrayOf(binding + offset, kTechniqueEntrySize);
  for (u32 t = 0; t < section.count; ++t) {
    const u8* entry = section.at(t, kTechniqueEntrySize);
    if (techniqueOfEntry(view, entry, *renderer) == 255) continue;
    const res::array inputs = view.arrayOf(entry + kTechniqueInputs, kInputEntrySize);
    for (u32 p = 0; p < inputs.count; ++p) {
      const res::array elements = view.arrayOf(inputs.at(p, kInputEntrySize) + kInputElements, 2);
      // The low five bits keep the shift within the 32-bit mask, as shifting by 32 or more is
      // undefined in C++. Attribute 35 would therefore set bit 3.
      for (u32 e = 0; e < elements.count; ++e) mask |= 1u << (elements.at(e, 2)[1] & 0x1f);
    }
  }
  return mask;
}

// The policy answers from here on ignore their arguments. The mesh builders below ask for them
// through the database's factory.
SBufferCreationParams CColladaFactory::getVertexBufferCreationParams(CColladaDatabase&, const u8*) { return {}; }
SBufferCreationParams CColladaFactory::getIndexBufferCreationParams(CColladaDatabase&, const u8*) { return {}; }
SBufferParams CColladaFactory::getParticleBufferParams(CColladaDatabase&, const u8*) { return {2, 2, false}; }
SBufferParams CColladaFactory::getModularMeshBufferParams(CColladaDatabase&, const u8*) { return {2, 2, false}; }
SBufferParams CColladaFactory::getControllerBufferParams(CColladaDatabase&, const u8*) { return {2, 2, false}; }
// Skin buffers differ from the three kinds above in the first value alone, 4 instead of 2.
SBufferParams CColladaFactory::getSkinBufferParams(CColladaDatabase&, const u8*) { return {4, 2, false}; }
SLODLevels CColladaFactory::getLODMeshLevels(CColladaDatabase&, const u8*, const u8*) { return {-1, false}; }
SLODLevels CColladaFactory::getLODGroupLevels(CColladaDatabase&, const u8*, const u8*) { return {-1, false}; }
bool CColladaFactory::acceptsNode(void*) { return true; }
u32 CColladaFactory::filterFlags(void*, void*, u32 flags) { return flags; }
// Sets bit 6 and keeps the rest: 0x01 becomes 0x41, and flags that already have the bit come back
// unchanged.
u32 CColladaFactory::addFlag40(void*, void*, u32 flags) { return flags | 0x40; }
bool CColladaFactory::isSharingProcessBuffer(CColladaDatabase&, const u8*) { return true; }
bool CColladaFactory::isSharingProcessBufferForParticles(CColladaDatabase&, const u8*) { return true; }
// Takes untyped pointers, unlike its neighbours; createModularMesh passes the database and the
// instance record, in that order.
bool CColladaFactory::isSharingProcessBufferForModularMesh(void*, void*) { return true; }
bool CColladaFactory::isSharingProcessBufferForController(CColladaDatabase&, const u8*) { return true; }
bool CColladaFactory::collapseNode(CColladaDatabase&, const u8*) { return false; }
void* CColladaFactory::extensionHookC(void*, void*) { return nullptr; }
void* CColladaFactory::extensionHookD(void*, void*) { return nullptr; }

IMeshHandle CColladaFactory::createMesh(CColladaDatabase& database, video::IVideoDriver* driver,
                                        const u8* geometry) {
  if (!geometry) return nullptr;
  // The buffer policies are asked of the database's own factory, not of this object, so a document
  // that carries another factory gets that factory's answers.
  CColladaFactory& factory = *database.getFactory();
  return new CColladaMesh(database, driver, geometry, factory.getVertexBufferCreationParams(database, geometry),
                          factory.getIndexBufferCreationParams(database, geometry),
                          factory.isSharingProcessBuffer(database, geometry), 0);
}

IMeshHandle CColladaFactory::createMorphingMesh(CColladaDatabase& database, video::IVideoDriver* driver,
                                                const u8* controller, CRootSceneNode* root) {
  if (!controller) return nullptr;
  // A refused morph has said why in the log.
  const CMorphingMeshPtr morph = new CMorphingMesh(database, driver, controller, root);
  return morph->isValid() ? IMeshHandle(morph) : nullptr;
}

ISceneNodeHandle CColladaFactory::createNodeSceneNode(CColladaDatabase& database, const u8* node) {
  return new CColladaSceneNode(database, node);
}

ISceneNodeHandle CColladaFactory::createBillboardSceneNode(CColladaDatabase& database, const u8* node) {
  if (!node) return nullptr;
  // Falls back to a plain node rather than null, so the node keeps its place in the scene even
  // though its billboard data cannot be used.
  if (!CColladaBillboardSceneNode::hasBillboardData(database, node)) {
    const res::view view = database.getView();
    // The id serves the log message only, and is read after the view confirms that the whole node
    // record lies in the document.
    const char* id = view.holds(node, SNode::kSize) ? view.text(node + SNode::kId) : nullptr;
    os::logf(ELL_WARNING, "database %s: node %s has no billboard data it can read; built as a plain node",
             database.getFileName() ? database.getFileName() : "", id ? id : "");
    return new CColladaSceneNode(database, node);
  }
  return new CColladaBillboardSceneNode(database, node);
}

ISceneNodeHandle CColladaFactory::createCameraSceneNode(CColladaDatabase& database, const u8* camera) {
  if (!camera) return nullptr;
  return new CColladaCameraSceneNode(database, camera);
}

// The database and the record play no part: the node is made from the mesh alone and tagged with
// the collada mesh type.
ISceneNodeHandle CColladaFactory::createMeshSceneNode(CColladaDatabase&, const IMeshHandle& mesh, const u8*) {
  return new scene::CMeshSceneNode(mesh, nullptr, 0, scene::ESNT_COLLADA_MESH);
}

ISceneNodeHandle CColladaFactory::createSkinnedMeshSceneNode(CColladaDatabase&, const IMeshHandle& mesh,
                                                             const u8*) {
  return new CSkinnedMeshSceneNode(mesh);
}

ISceneNodeHandle CColladaFactory::createModularMeshSceneNode(CColladaDatabase&, const IMeshHandle& mesh,
                                                             const u8*) {
  // Without a mesh there is no node; the skinned variant above hands its mesh on without this
  // test.
  if (!mesh) return nullptr;
  return new CModularMeshSceneNode(mesh);
}

boost::intrusive_ptr<CRootSceneNode> CColladaFactory::createRootSceneNode(CColladaDatabase& database) {
  return new CRootSceneNode(database);
}

IMeshHandle CColladaFactory::createSkinnedMesh(CColladaDatabase& database, video::IVideoDriver* driver,
                                               const u8* controller, CRootSceneNode* root) {
  if (!controller) return nullptr;
  // A refused skin has said why in the log, naming its controller.
  const CSkinnedMeshPtr skin = new CSkinnedMesh(database, driver, controller, root);
  return skin->isValid() ? IMeshHandle(skin) : nullptr;
}

IMeshHandle CColladaFactory::createModularMesh(CColladaDatabase& database, video::IVideoDriver* driver,
                                               const u8* instance, CRootSceneNode* root) {
  if (!instance) return nullptr;
  CColladaFactory& factory = *database.getFactory();
  return new CModularMesh(database, driver, instance, root,
                          factory.isSharingProcessBufferForModularMesh(&database, const_cast<u8*>(instance)),
                          factory.getModularMeshBufferParams(database, instance), true);
}

void* CColladaFactory::extensionHookE(void*, void*, void*) { return nullptr; }

// A corona entry (48 bytes) of the library at 196: its id, the node's name,
// the quad's width and height, its rotation rate and offset, and the id of
// its material in the document.
struct SCoronaEntry {
  static constexpr u32 kId = 0;
  static constexpr u32 kName = 8;
  static constexpr u32 kWidth = 16;
  static constexpr u32 kHeight = 20;
  static constexpr u32 kRotationRate = 24;
  static constexpr u32 kRotationOffset = 28;
  static constexpr u32 kMaterial = 32;
  // Checking this full size once covers all the fixed offsets above, the last of which, the
  // material text, begins at 32.
  static constexpr u32 kSize = 48;
};

// `value` is the root of the scene being built, which supplies the material.
ISceneNodeHandle CColladaFactory::createLibrary196Node(CColladaDatabase& database, const u8* entry,
                                                       void* value, const IReferenceCountedPtr&) {
  const res::view view = database.getView();
  if (!entry || !view.holds(entry, SCoronaEntry::kSize)) {
    os::logf(ELL_ERROR,
             "CColladaFactory::createLibrary196Node: the corona entry of \"%s\" is cut short, no corona made",
             database.getFileName());
    return nullptr;
  }
  // A `void*` carries no type to check, so the caller must pass a pointer that was a
  // `CRootSceneNode*` when it was converted.
  auto* root = static_cast<CRootSceneNode*>(value);
  boost::intrusive_ptr<scene::CCoronaSceneNode> corona(new scene::CCoronaSceneNode(
      root, view.text(entry + SCoronaEntry::kName), res::readF32(entry + SCoronaEntry::kWidth),
      res::readF32(entry + SCoronaEntry::kHeight), res::readF32(entry + SCoronaEntry::kRotationRate),
      res::readF32(entry + SCoronaEntry::kRotationOffset)));
  // An entry whose material text is absent or unreadable still yields a corona, with setMaterial
  // never called.
  if (const char* material = view.text(entry + SCoronaEntry::kMaterial))
    corona->setMaterial(material, database.findMaterial(material));
  return corona;
}

// The entry's two text fields (offsets 0 and 8); an absent text is the empty
// string, a text that does not lie in the document makes no node.
ISceneNodeHandle CColladaFactory::createLibrary228Node(CColladaDatabase& database, const u8* entry) {
  constexpr u32 kTextFields[2] = {0, 8};
  const res::view view = database.getView();
  core::SSharedString strings[2];
  // Both texts are checked before the node is created, so a bad second field leaves no half-filled
  // node.
  for (u32 i = 0; i < 2; ++i) {
    const u8* field = entry ? entry + kTextFields[i] : nullptr;
    const char* text = field ? view.text(field) : nullptr;
    // A null text has two meanings that the raw field tells apart. A field whose first word is 0
    // is absent and becomes the empty string; a non-zero word means a reference the view refused,
    // which is an error. A null entry or a field cut off by the document's end is refused as well.
    if (!text && (!field || !view.holds(field, 8) || res::read32(field) != 0)) {
      os::logf(ELL_ERROR,
               "CColladaFactory::createLibrary228Node: an entry of \"%s\" names text outside the "
               "document, no node made",
               database.getFileName());
      return nullptr;
    }
    strings[i] = core::SSharedString(text ? text : "");
  }
  boost::intrusive_ptr<CColladaDataSceneNode> node(new CColladaDataSceneNode);
  node->setStrings(strings[0], strings[1]);
  return node;
}

IReferenceCountedPtr CColladaFactory::createAnimationPackage(CColladaDatabase& database, const u8* package) {
  if (!package) return nullptr;
  // A refused record is reported by the package, which then holds nothing.
  const CColladaAnimationPackagePtr built = new CColladaAnimationPackage(database, package);
  // The test is made while `built` holds the package, so a refused one is released here and the
  // caller sees null rather than an empty package.
  return built->isValid() ? built : nullptr;
}

IReferenceCountedPtr CColladaFactory::createAnimationSet(CColladaDatabase&, const u8*) { return nullptr; }

// Builds a solver from its description, then narrows its axis limits with the record's
// constraints. A record or description it cannot use gives null without a log line, while a bad
// constraint is logged and skipped and the solver is still returned.
IReferenceCountedPtr CColladaFactory::createIKSolver(CColladaDatabase& database, const u8* record) {
  const res::view view = database.getView();
  if (!record || !view.holds(record, SIKSolver::kSize) || res::read32(record + SIKSolver::kUnsupported) != 0)
    return nullptr;
  const u8* description = view.reference(record + SIKSolver::kDescription, SIKDescription::kSize);
  // Kind 1 with chain kind 1 is the one combination built here; the solver below is constructed
  // with the same fixed 1.
  if (!description || res::readS32(description + SIKDescription::kKind) != 1 ||
      res::readS32(description + SIKDescription::kChainKind) != 1)
    return nullptr;
  const char* name = view.text(description + SIKDescription::kName);
  const scene::CIKSolverPtr solver = new scene::CIKSolver(name ? name : "", 1);
  const res::array constraints = view.arrayOf(description + SIKDescription::kConstraints, SIKConstraint::kSize);
  for (u32 i = 0; i < constraints.count; ++i) {
    const u8* constraint = constraints.at(i, SIKConstraint::kSize);
    // Disabled constraints are passed over before their other fields are looked at, so bad values
    // in them are not reported.
    if (!constraint[SIKConstraint::kEnabled]) continue;
    const u32 joint = constraint[SIKConstraint::kJoint];
    const u32 axis = constraint[SIKConstraint::kAxis];
    const f32 minimum = res::readF32(constraint + SIKConstraint::kMinimum);
    const f32 maximum = res::readF32(constraint + SIKConstraint::kMaximum);
    // Null when the solver has no such joint and axis pair; the constraint then counts as out of
    // range below.
    const scene::CIKSolver::axisInfo* info = solver->getAxisInfo(joint, axis);
    const u8* direction = info ? database.findIKAxisDirection(description, joint, axis) : nullptr;
    // With no direction found this is a default vector; such a constraint is dropped quietly
    // further down, before the vector is used.
    const core::vector3df vector = direction ? core::vector3df(res::readF32(direction + 4), res::readF32(direction + 8),
                                                               res::readF32(direction + 12))
                                             : core::vector3df();
    // The finite tests must come before the clamping: std::max returns its first argument when the
    // comparison with a NaN fails, so a NaN minimum would pass straight through into the solver.
    if (!info || !std::isfinite(minimum) || !std::isfinite(maximum) || !std::isfinite(vector.X) ||
        !std::isfinite(vector.Y) || !std::isfinite(vector.Z)) {
      os::logf(ELL_ERROR, "createIKSolver: %s: constraint %u (joint %u, axis %u) is out of range, not applied",
               name ? name : "", i, joint, axis);
      continue;
    }
    // An inactive axis or one without a direction is not an error, so it is skipped without a
    // message.
    if (!info->IsActive || !direction) continue;
    // The limits are the overlap of the record's range and the solver's own: a record of -90 to 90
    // against an axis of -45 to 120 gives -45 to 90. A constraint can thus tighten an axis but not
    // widen it.
    solver->setAxisAngleLimits(joint, axis, vector, constraint[SIKConstraint::kFlag] != 0,
                               std::max(minimum, info->MinAngle), std::min(maximum, info->MaxAngle));
  }
  return solver;
}

ISceneNodeHandle CColladaFactory::createParticleSystemSceneNode(CColladaDatabase& database, const u8* record,
                                                                video::IVideoDriver*, const u8* hookData,
                                                                CRootSceneNode*) {
  const res::view view = database.getView();
  boost::intrusive_ptr<ps::CParticleSystemSceneNode> node(new ps::CParticleSystemSceneNode(view, record));
  // The node is usable only after setup succeeds. On failure the counted pointer releases the
  // half-made node on return.
  if (!node->setup(view, record, 0, ps::CParticleSystemSceneNode::kDefaultFlags)) {
    os::logf(ELL_ERROR, "createParticleSystemSceneNode: the emitter description lies outside the archive");
    return nullptr;
  }
  // Force links are optional: without hook data the node simply gets none set.
  if (hookData) node->setForceLinks(ps::readForceLinks(view, hookData));
  // When create gives null the node is returned without an animation, which is not treated as a
  // failure.
  if (const boost::intrusive_ptr<ps::CParticleAnimation> animation = ps::CParticleAnimation::create(database)) {
    // The node holds the animation, so the look-up may keep a plain pointer.
    const ps::CParticleAnimation* tracks = animation.get();
    // The look-up runs through the raw pointer captured here, so it must not be called once the
    // animation has been released.
    node->setAnimation(animation, [tracks](const char* name, ps::SParticleTrack& track) {
      return tracks->findTrack(name, track);
    });
  }
  return node;
}

// The type number is not passed on. All four type hooks make the same call, so
// CForceSceneNode::create has just the view and the entry to work from.
ISceneNodeHandle CColladaFactory::createLibrary188NodeType0(CColladaDatabase& database, const u8* entry) {
  return ps::CForceSceneNode::create(database.getView(), entry);
}
ISceneNodeHandle CColladaFactory::createLibrary188NodeType1(CColladaDatabase& database, const u8* entry) {
  return ps::CForceSceneNode::create(database.getView(), entry);
}
ISceneNodeHandle CColladaFactory::createLibrary188NodeType2(CColladaDatabase& database, const u8* entry) {
  return ps::CForceSceneNode::create(database.getView(), entry);
}
ISceneNodeHandle CColladaFactory::createLibrary188NodeType3(CColladaDatabase& database, const u8* entry) {
  return ps::CForceSceneNode::create(database.getView(), entry);
}

namespace {

// The scene managers registered with the node bindings are the engine's node
// registry: the first node of that UID below one of their roots.
ISceneNodeHandle findLightByReference(const char* reference) {
  if (reference == nullptr) return nullptr;
  // Keeps what follows the first '#': "scene.dae#lamp1" and "lamp1" both search for "lamp1". A
  // reference that ends in '#' searches for the empty string.
  if (const char* hash = std::strchr(reference, '#')) reference = hash + 1;
  ISceneNodeHandle node = scene::CNodeBindingsManager::findNodeByUID(reference);
  // A node that has the UID but is not a light gives null; the search is not continued for another
  // node of that UID.
  return node && node->getType() == scene::ESNT_LIGHT ? node : nullptr;
}

}  // namespace

// The database, the pointer and the two numbers are ignored: the reference alone decides, and the
// alternative hook below gives the same answer for the same reference.
ISceneNodeHandle CColladaFactory::findLightSceneNode(CColladaDatabase&, void*, u16, u32,
                                                     const char* reference) {
  return findLightByReference(reference);
}

ISceneNodeHandle CColladaFactory::findLightSceneNodeAlt(CColladaDatabase&, void*, u16, u32,
                                                        const char* reference) {
  return findLightByReference(reference);
}

// Leaves the pass description exactly as the caller filled it.
void CColladaFactory::preparePass(CColladaDatabase&, const u8*, const u8*, const u8*, video::SRenderPassDesc*) {}
void* CColladaFactory::extensionHookF(void*, void*, void*, void*, void*, void*) { return nullptr; }
bool CColladaFactory::isExternalAnimatorUsed() { return true; }
bool CColladaFactory::allowConstructSceneOnRenderContextOwnerThread() { return true; }

}  // namespace orvane::collada
