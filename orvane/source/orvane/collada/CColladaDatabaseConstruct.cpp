// The database's construction of geometries, controllers, effects, images,
// materials and animators: each finds its records and hands them to the
// database's factory, binding materials to the meshes it builds.
#include <cstring>
#include <string>
#include <vector>

#include "colladaProfiler.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CColladaMorphingMesh.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/CSkinnedMesh.h"
#include "orvane/collada/IColladaMesh.h"
#include "orvane/collada/IParameterSet.h"
#include "orvane/io/IFileSystem.h"
#include "orvane/os.h"
#include "orvane/scene/ISceneNodeAnimator.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/ITexture.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace orvane::collada {
namespace {

// SInstanceGeometry and SInstanceMaterial fields.
constexpr u32 kInstanceFile = 0;
// Geometry instances and controller instances are both read with the URL and binding offsets given
// here; only geometry instances have their file field read.
constexpr u32 kInstanceUrl = 8;
constexpr u32 kInstanceBindings = 20;
constexpr u32 kBindingSize = 80;
constexpr u32 kBindingFile = 0;
constexpr u32 kBindingSymbol = 8;
// Used when the binding names no file: an index into this document's own material library.
constexpr u32 kBindingMaterialIndex = 16;


// A collada mesh; null for any other mesh (its materials cannot be bound).
IColladaMesh* colladaMesh(const IMeshHandle& mesh) { return dynamic_cast<IColladaMesh*>(mesh.get()); }

}  // namespace

const u8* CColladaDatabase::getImage(s32 index) const { return getLibraryEntry(SCollada::kImages, SImage::kSize, index); }
u32 CColladaDatabase::getImageCount() const { return getLibraryCount(SCollada::kImages, SImage::kSize); }

// ---- geometries and controllers ----------------------------------------------------

const u8* CColladaDatabase::findExternalMaterial(const char* fileName, const char* id) {
  // The file name is resolved relative to this database's file, which is why a database without a
  // file cannot look outside itself.
  if (!resFile || !fileName || !id) return nullptr;
  CColladaDatabase other(*this, fileName, nullptr);
  const u8* entry = other.findMaterial(id);
  if (!entry) return nullptr;
  // The entry lies in the other file's image, which the temporary database
  // alone may hold: this file keeps it loaded from now on.
  if (!resFile->addDependency(other.getResFile())) {
    os::logf(ELL_ERROR, "database %s: material %s of %s cannot be kept loaded", getFileName(), id, fileName);
    // Without the dependency the entry could dangle as soon as the temporary database is destroyed
    // on return, so it is withheld even though it was found.
    return nullptr;
  }
  return entry;
}

// A binding that names a file is resolved by id in that file; any other is resolved by index in
// this document. A negative index comes back as null from getMaterial. Callers must expect null
// and skip the binding.
const u8* CColladaDatabase::bindingMaterial(const u8* binding) {
  const res::view view = getView();
  const char* file = view.text(binding + kBindingFile);
  const u8* entry = nullptr;
  if (file && *file) {
    const char* symbol = view.text(binding + kBindingSymbol);
    entry = findExternalMaterial(file, idOfUrl(symbol));
  } else {
    entry = getMaterial(res::readS32(binding + kBindingMaterialIndex));
  }
  TBX_ASSERT_MSG(entry, "a material binding resolves to no material");
  return entry;
}

// Builds the mesh first, here or from the file the instance names, then gives it materials. The
// bindings are positional: binding i supplies the material and attribute map of mesh buffer i, so
// their order in the document matters.
IMeshHandle CColladaDatabase::constructGeometry(video::IVideoDriver* driver, const u8* instance, CRootSceneNode* root) {
  if (!instance) return nullptr;
  const res::view view = getView();
  const char* file = view.text(instance + kInstanceFile);
  const char* url = view.text(instance + kInstanceUrl);
  CColladaProfileScope profile("[Orvane] CColladaDatabase::constructGeometry", "File: %s\nID: %s",
                               file ? file : "(null)", url ? url : "(null)");
  if (!url || !*url) return nullptr;
  const char* id = idOfUrl(url);
  IMeshHandle mesh = file && *file ? constructExternalGeometry(driver, file, id, 0) : constructGeometryById(driver, id);
  if (!mesh) return nullptr;

  IColladaMesh* target = colladaMesh(mesh);
  const res::array bindings = view.arrayOf(instance + kInstanceBindings, kBindingSize);
  // A mesh that is not a collada mesh leaves target null, and the loop is skipped: the mesh is
  // still returned, without bound materials.
  for (u32 i = 0; i < bindings.count && target; ++i) {
    const u8* binding = bindings.at(i, kBindingSize);
    const u8* entry = bindingMaterial(binding);
    // A binding that fails to resolve is skipped without shifting the others, since i numbers both
    // bindings and buffers. The mesh is returned all the same.
    if (!entry) continue;
    // With a root the material is requested from it; without one it is built here for this binding
    // alone, so two bindings of the same entry each go through construction.
    const CMaterialHandle material = root ? root->getMaterial(entry, driver) : constructMaterial(driver, entry, nullptr);
    TBX_ASSERT_MSG(material, "a bound material could not be built");
    if (!material) continue;
    // The map is created from both the material and the mesh buffer, so it comes after both exist.
    const CMaterialVertexAttributeMapHandle map = factory->createMaterialVertexAttributeMap(
        *this, binding, material.get(), target->getMeshBuffer(i), i, false);
    target->setMaterial(i, material, map);
  }
  return mesh;
}

IMeshHandle CColladaDatabase::constructGeometryById(video::IVideoDriver* driver, const char* id) {
  const u8* geometry = findGeometry(id);
  // An unknown id and a geometry marked as something other than a mesh both give null, which the
  // caller cannot tell apart.
  if (!geometry || res::read32(geometry + SGeometry::kNonMesh) != 0) return nullptr;
  return factory->createMesh(*this, driver, geometry);
}

IMeshHandle CColladaDatabase::constructExternalGeometry(video::IVideoDriver* driver, const char* fileName,
                                                        const char* id, u32 flags) {
  CResFileManager* manager = CResFileManager::getInst();
  CResFilePtr file = manager && fileName ? manager->loadRelativeTo(resFile, fileName, flags) : nullptr;
  if (!file) {
    os::logf(ELL_ERROR, "database %s: geometry file not found: %s", getFileName(), fileName ? fileName : "");
    return nullptr;
  }
  // The other database gets this one's factory, so meshes from external files are made by the same
  // factory as local ones.
  CColladaDatabase other(file, factory);
  // Dropping the local pointer leaves other as the holder here. Its destructor unloads only at a
  // count of 2, the manager's reference and its own; this pointer, released after other is
  // destroyed, would make it 3 and the file would stay loaded.
  file = nullptr;
  IMeshHandle mesh = other.constructGeometryById(driver, id);
  if (!mesh) {
    os::log("Geometry not found", ELL_ERROR);
    // fileName cannot be null here: a null name yields no file, and that case has already
    // returned.
    os::log(fileName, ELL_ERROR);
    os::log(id ? id : "", ELL_ERROR);
  }
  return mesh;
}

// Works in three stages whose order matters: materials are set without maps, then a morph or skin
// builds its render buffers, then the maps are made and the materials set again with them. Unlike
// constructGeometry, it reads no file name and accepts only URLs into this document.
IMeshHandle CColladaDatabase::constructControllerInstance(video::IVideoDriver* driver, const u8* instance,
                                                          CRootSceneNode* root) {
  if (!instance) return nullptr;
  const res::view view = getView();
  const char* url = view.text(instance + kInstanceUrl);
  TBX_ASSERT_MSG(url && url[0] == '#', "a controller instance's URL begins with '#'");
  if (!url || url[0] != '#') return nullptr;
  // The '#' is skipped because findInLibrary refuses an id that still carries it.
  IMeshHandle mesh = constructControllerById(driver, url + 1, root);
  if (!mesh) return nullptr;
  IColladaMesh* target = colladaMesh(mesh);
  // A mesh of another type takes no materials; it is returned as built.
  if (!target) return mesh;

  const res::array bindings = view.arrayOf(instance + kInstanceBindings, kBindingSize);
  for (u32 i = 0; i < bindings.count; ++i) {
    const u8* entry = bindingMaterial(bindings.at(i, kBindingSize));
    if (!entry) continue;
    const CMaterialHandle material = root ? root->getMaterial(entry, driver) : constructMaterial(driver, entry, nullptr);
    TBX_ASSERT_MSG(material, "a bound material could not be built");
    // The null map is provisional; the last loop replaces it once the buffers exist.
    target->setMaterial(i, material, nullptr);
  }
  // A morph's own buffers are built before the maps below are made over
  // their streams.
  if (auto* morph = dynamic_cast<CMorphingMesh*>(target)) {
    const u8* controller = findController(url + 1);
    const SBufferParams params = factory->getControllerBufferParams(*this, controller);
    morph->initRenderBuffers(driver, factory->isSharingProcessBufferForController(*this, controller),
                             {params.first, params.second, static_cast<u8>(params.flag)});
  }
  // So are a skin's, once its materials tell each buffer's technique.
  if (auto* skin = dynamic_cast<CSkinnedMesh*>(target)) {
    const u8* controller = findController(url + 1);
    const SBufferParams params = factory->getSkinBufferParams(*this, controller);
    // Sharing is decided before initRenderBuffers runs, since that call receives no argument for
    // it here; a morph gets the same decision as an argument instead.
    skin->setProcessBufferSharing(controller && factory->isSharingProcessBufferForController(*this, controller));
    skin->initRenderBuffers(driver, false, params.first, params.second);
  }
  // Runs over all bindings again, including those the first loop skipped, and takes each material
  // back from the mesh instead of resolving it a second time.
  for (u32 i = 0; i < bindings.count; ++i) {
    const CMaterialHandle material = target->getMaterial(i);
    const CMaterialVertexAttributeMapHandle map = factory->createMaterialVertexAttributeMap(
        *this, bindings.at(i, kBindingSize), material.get(), target->getMeshBuffer(i), i, false);
    target->setMaterial(i, material, map);
  }
  return mesh;
}

IMeshHandle CColladaDatabase::constructControllerById(video::IVideoDriver* driver, const char* id,
                                                      CRootSceneNode* root) {
  const u8* controller = findController(id);
  return controller ? constructController(driver, controller, root) : nullptr;
}

// Dispatches on the controller's type. A null result does not always mean failure: type 3 builds
// no mesh and returns null even when its selector was created, and unknown types return null as
// well.
IMeshHandle CColladaDatabase::constructController(video::IVideoDriver* driver, const u8* controller,
                                                  CRootSceneNode* root) {
  if (!controller) return nullptr;
  switch (res::readS32(controller + SController::kType)) {
    case SController::ESkin:
      return constructSkin(driver, controller, root);
    case SController::EMorph:
      return constructMorph(driver, controller, root);
    case 3:
      // The selector stays cached in the root for the LOD instances.
      constructLODSelector(controller, root);
      return nullptr;
    default:
      return nullptr;
  }
}

// The root is required because the skin is built against it and then registered with it. Only a
// skin the factory did create is added, so the root receives no null entries.
IMeshHandle CColladaDatabase::constructSkin(video::IVideoDriver* driver, const u8* controller, CRootSceneNode* root) {
  const char* id = controller ? getView().text(controller + SController::kId) : nullptr;
  CColladaProfileScope profile("[Orvane] CColladaDatabase::constructSkin", "id: %s", id ? id : "(null)");
  TBX_ASSERT_MSG(controller && root, "a skin is constructed from a controller into a root");
  if (!controller || !root) return nullptr;
  IMeshHandle skin = factory->createSkinnedMesh(*this, driver, controller, root);
  if (skin) root->addSkin(skin);
  return skin;
}

// Follows the same contract as constructSkin: no root, no mesh, and the result is registered with
// the root only if it exists.
IMeshHandle CColladaDatabase::constructMorph(video::IVideoDriver* driver, const u8* controller, CRootSceneNode* root) {
  const char* id = controller ? getView().text(controller + SController::kId) : nullptr;
  CColladaProfileScope profile("[Orvane] CColladaDatabase::constructMorph", "id: %s", id ? id : "(null)");
  TBX_ASSERT_MSG(controller && root, "a morph is constructed from a controller into a root");
  if (!controller || !root) return nullptr;
  IMeshHandle morph = factory->createMorphingMesh(*this, driver, controller, root);
  if (morph) root->addMorph(morph);
  return morph;
}

IReferenceCountedPtr CColladaDatabase::constructLODSelector(const u8* controller, CRootSceneNode* root) {
  if (!controller || !root) return nullptr;
  const char* id = getView().text(controller + SController::kId);
  // The root's cache is keyed by controller id, so a second request for the same id returns the
  // first selector without calling the factory. A failed creation is not stored, and the next
  // request tries again.
  if (IReferenceCountedPtr cached = root->findLODSelector(id)) return cached;
  IReferenceCountedPtr selector = factory->createLODSelector(*this, controller, root);
  if (selector) root->addLODSelector(id, selector);
  return selector;
}

// ---- effects, images, materials, animators -----------------------------------------

CMaterialRendererHandle CColladaDatabase::constructEffect(video::IVideoDriver* driver, const u8* effect, s32* option) {
  const char* id = effect ? getView().text(effect + SEffect::kId) : nullptr;
  if (!id) id = "";
  CColladaProfileScope profile("[Orvane] CColladaDatabase::constructEffect", "id: <B>%s</B>", id);
  // The option only reaches renderer building, which this engine's default
  // does not do from effects.
  (void)option;
  // effect may be null at this point, with an empty id; the call is still made, so a factory has
  // to cope with a missing effect.
  return factory->createMaterialRenderer(*this, driver, effect, id, getFileName(), nullptr);
}

CMaterialRendererHandle CColladaDatabase::constructEffectByIndex(video::IVideoDriver* driver, s32 index,
                                                                 s32* option) {
  return constructEffect(driver, getEffect(index), option);
}

CMaterialRendererHandle CColladaDatabase::constructEffectById(video::IVideoDriver* driver, const char* id,
                                                              s32* option) {
  const u8* effect = findEffect(id);
  // A missing effect is only logged. Construction goes on with a null record, and the factory
  // decides what the caller gets.
  if (!effect)
    os::logf(ELL_ERROR, "Effect \"%s\" not found in databease \"%s\", using pink wireframe.", id ? id : "",
             getFileName() ? getFileName() : "");
  return constructEffect(driver, effect, option);
}

ITextureHandle CColladaDatabase::constructImage(video::IVideoDriver* driver, const u8* image) {
  if (!image) return nullptr;
  const char* path = getView().text(image + SImage::kFilePath);
  CColladaProfileScope profile("[Orvane] CColladaDatabase::constructImage", "Path: %s", path ? path : "(null)");
  return factory->createImage(*this, driver, image);
}

ITextureHandle CColladaDatabase::constructImageByIndex(video::IVideoDriver* driver, s32 index) {
  return constructImage(driver, getImage(index));
}

// With a null images array the textures are still constructed, but each handle is released at the
// end of its pass. Otherwise the array needs getImageCount() slots, each null or holding a
// reference the caller owns, because old values are released here.
void CColladaDatabase::constructAllImages(video::IVideoDriver* driver, video::ITexture** images) {
  const u32 count = getImageCount();
  for (u32 i = 0; i < count; ++i) {
    ITextureHandle texture = constructImageByIndex(driver, static_cast<s32>(i));
    if (!images) continue;
    // The slot takes a reference of its own.
    video::ITexture* previous = images[i];
    // detach hands the handle's reference to the slot without changing the count. An image that
    // could not be built stores null. The previous texture is released only after the slot has
    // been overwritten, so if both are the same object its count does not reach zero in between.
    images[i] = texture.detach();
    if (previous) intrusive_ptr_release(previous);
  }
}

// While the factory works, the folder of this database's file is mounted as a file archive, so
// files beside the document can be found through the file system. The mount lasts only for this
// call.
CMaterialHandle CColladaDatabase::constructMaterial(video::IVideoDriver* driver, const u8* material,
                                                    CRootSceneNode* root) {
  const char* id = material ? getView().text(material + SMaterial::kId) : nullptr;
  CColladaProfileScope profile("[Orvane] CColladaDatabase::constructMaterial", "id: %s", id ? id : "(null)");
  if (!material) return nullptr;
  video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
  io::IFileSystem* files = textures ? textures->getFileSystem().get() : nullptr;
  // Each step towards the folder tolerates a missing link: with no driver, texture manager, file
  // system or file name the folder is empty, and the material is built without a mount.
  std::string folder = files && getFileName() ? files->getFileDir(getFileName()) : std::string();
  bool mounted = false;
  if (!folder.empty()) {
    // Ends the path with a separator, so "data/models" becomes "data/models/". The same string is
    // used to mount and to unmount, so it must not change in between.
    if (folder.back() != '/' && folder.back() != '\\') folder += '/';
    mounted = files->addFolderFileArchive(folder.c_str(), true, true);
  }
  CMaterialHandle built = factory->createMaterial(*this, driver, material, root);
  // Unmounts only what this call mounted, and only after the material is built. If the add failed,
  // nothing is removed.
  if (mounted) files->removeFileArchive(folder.c_str());
  return built;
}

// An animator is made only if the document has at least one animation channel or a nonzero
// animation reference; a document with neither gives null, which is an ordinary outcome and is not
// logged.
ISceneNodeAnimatorPtr CColladaDatabase::constructAnimator() {
  const SCollada* root = getCollada();
  if (!root) return nullptr;
  const res::view view = getView();
  const auto* base = reinterpret_cast<const u8*>(root);
  const bool channels = view.arrayOf(base + SLibraryAnimations::kChannels, SAnimationChannel::kSize).count > 0;
  const bool clips = res::read32(base + SLibraryAnimations::kReference) != 0;
  if (!channels && !clips) return nullptr;
  CColladaProfileScope profile("[Orvane] CColladaDatabase::constructAnimator", "File: %s", getFileName());
  return factory->createAnimator(*this);
}

// The name is loaded as given, not relative to this database's file. A null otherFactory selects
// the default factory, not the one this database uses.
ISceneNodeAnimatorPtr CColladaDatabase::constructExternalAnimator(const char* fileName, CColladaFactory* otherFactory) {
  CResFileManager* manager = CResFileManager::getInst();
  CResFilePtr file = manager && fileName ? manager->load(fileName, CResFileManager::ELF_PRELOAD) : nullptr;
  if (!file) return nullptr;
  CColladaDatabase other(file, otherFactory);
  // Released for the same reason as in constructExternalGeometry: other should be the last holder
  // here when its destructor counts references.
  file = nullptr;
  return other.constructAnimator();
}

// A parameter-set record holds its URL at 8 and a {count, reference} array of
// 32-byte parameter values at 16: name text at 4, type at 20, a reference to
// the value at 28. The set comes from the registry by the library entry's
// name (text at 8); values are handed to the set as the document gives them,
// and the set refuses wrong indices and types.
IReferenceCountedPtr CColladaDatabase::constructParameterSet(video::IVideoDriver*, const u8* record) {
  if (!record) return nullptr;
  const res::view view = getView();
  const char* url = view.text(record + 8);
  TBX_ASSERT_MSG(url && url[0] == '#', "a parameter set's URL begins with '#'");
  if (!url || url[0] != '#') return nullptr;
  // The lookup takes two steps: the URL's id finds the library entry, and the name in that entry,
  // not the id, selects the registered set.
  const u8* entry = findInLibrary(SCollada::kParameterSets, 24, 0, url + 1);
  if (!entry) return nullptr;
  const char* name = view.text(entry + 8);
  const IParameterSetPtr set = CParameterSetRegistry::getInstance().create(name);
  if (!set) {
    os::logf(ELL_WARNING,
             "CColladaDatabase::constructParameterSet: no parameter set is registered under \"%s\"",
             name ? name : "");
    return nullptr;
  }
  constexpr u32 kValueSize = 32;
  const res::array values = view.arrayOf(record + 16, kValueSize);
  for (u32 i = 0; i < values.count; ++i) {
    const u8* value = values.at(i, kValueSize);
    const char* parameterName = view.text(value + 4);
    const s32 type = res::readS32(value + 20);
    // A value without a name gets NO_PARAMETER and is still offered to the set, so its refusal is
    // reported with the others below.
    const u16 id = parameterName ? set->getParameterId(parameterName) : IParameterSet::NO_PARAMETER;
    if (type == 24 || type == 25) {
      // Sampler-state values and textures have no program that reads them here.
      os::logf(ELL_WARNING,
               "CColladaDatabase::constructParameterSet: \"%s\" of \"%s\": value type %d not set",
               parameterName ? parameterName : "", name, type);
      continue;
    }
    // A size of 0 leaves data null, so the value ends in the warning without its reference being
    // followed. For other types the size is the length the reference has to cover.
    const u32 size = getParameterSetValueTypeSize(type);
    const u8* data = size != 0 ? view.reference(value + 28, size) : nullptr;
    // A refused value does not stop the loop: the set is returned with the values it accepted, and
    // the log is the only sign that some are missing.
    if (!data || !set->setParameter(id, data, type))
      os::logf(ELL_WARNING, "CColladaDatabase::constructParameterSet: \"%s\" of \"%s\" refused (type %d)",
               parameterName ? parameterName : "", name, type);
  }
  return set;
}

}  // namespace orvane::collada
