// libFuzzer target of the asset database: the input is loaded as a ".bdae",
// bare and inside an archive, with the preload flags 0x1e; then the version,
// the ids of every library, nodes, clips and every dynamic chunk (loaded,
// freed, loaded again) are read, and every material binding of the scenes'
// geometry instances goes through the factory's vertex-attribute mask hook
// for each family of vertex-input sections. Nothing may crash or touch
// memory outside the images and chunks.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bdaeFuzzFiles.h"
#include "bdaeWriter.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CColladaOnDemandReader.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/SCollada.h"
#include "orvane/core/CSharedStringHeap.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "tbx/core/assert.h"
#include "typedNullDriver.h"

namespace {

using namespace orvane;
using namespace orvane::collada;

// The bytes served under the one name the target loads.
std::string gBytes;
constexpr const char* kName = "fuzz.bdae";

struct SLibrary {
  u32 field, entrySize, idOffset;
};

constexpr SLibrary kLibraries[] = {
    {SLibraryAnimations::kChannels, SAnimationChannel::kSize, 0}, {SCollada::kLibrary84, 24, 0},
    {SCollada::kLibrary100, 64, 0}, {SCollada::kCameras, 64, 0}, {SCollada::kLights, 64, 0},
    {SCollada::kImages, 24, 0}, {SCollada::kEffects, 320, 0}, {SCollada::kMaterials, 72, 0},
    {SCollada::kGeometries, 24, 0}, {SCollada::kControllers, 24, 8}, {SCollada::kParticleSystems, 456, 0},
    {SCollada::kVisualScenes, 24, 0}, {SCollada::kLibrary244, 48, 0}, {SCollada::kNodeBindings, 16, 0},
};

// Frees a record's data, loads it again and reads it whole.
template <typename T>
const u8* Cycle(u8* record, res::chunkSource& reader, u32& sum) {
  if (!record) return nullptr;
  res::onDemandPointer<T>(record).reset();
  res::onDemandPointer<T> handle(record, reader, 0);
  const res::span data = res::dataSpan(record);
  for (const u8* p = data.begin; p && p < data.end; ++p) sum += *p;
  return handle.get() ? static_cast<const u8*>(static_cast<void*>(handle.get())) : nullptr;
}

// One material per family of sections, its renderer one technique "T" of one
// placeholder pass on a null driver of the family's type. The materials and
// their drivers are kept for the process and never destroyed, as the manager
// is: all of it is still reachable when the leak check runs at exit.
const std::vector<video::CMaterialPtr>& FamilyMaterials() {
  struct SFamilies {
    std::vector<video::test::CTypedNullDriver*> drivers;
    std::vector<video::CMaterialPtr> materials;
  };
  static const SFamilies* families = [] {
    auto* made = new SFamilies;
    for (u32 type : {0x001u, 0x008u, 0x040u, 0x200u}) {
      auto* driver = new video::test::CTypedNullDriver(type);
      driver->grab();
      made->drivers.push_back(driver);
      video::CMaterialRendererManager& renderers = *driver->getMaterialRendererManager();
      video::CMaterialRendererManager::SCreationContext context;
      renderers.beginMaterialRenderer(driver, "inputs", nullptr, true, context);
      context.beginTechnique("T");
      context.addRenderPass(driver->getShaderManager()->getOrCreateShader("pass"), video::SRenderState());
      context.endTechnique();
      if (const video::CMaterialRendererPtr renderer = renderers.endMaterialRenderer(context))
        made->materials.push_back(video::CMaterial::allocate(renderer, "m", 0));
    }
    return made;
  }();
  return families->materials;
}

// The bindings of the geometry and controller instances of the nodes and
// their children (to a bounded depth), through the mask hook.
void VisitNodes(const res::view& view, const res::array& nodes, CColladaFactory& factory, u32 depth, u32& sum) {
  if (depth > 8) return;
  for (u32 n = 0; n < nodes.count; ++n) {
    const u8* node = nodes.at(n, SNode::kSize);
    const res::array instances = view.arrayOf(node + SNode::kInstances, SInstance::kSize);
    for (u32 i = 0; i < instances.count; ++i) {
      const u8* instance = instances.at(i, SInstance::kSize);
      const s32 kind = res::readS32(instance + SInstance::kKind);
      if (kind != EIK_GEOMETRY && kind != EIK_CONTROLLER) continue;
      const u8* record = view.reference(instance + SInstance::kRecord, SInstanceGeometry::kSize);
      if (!record) continue;
      const res::array bindings = view.arrayOf(record + SInstanceGeometry::kMaterials, SInstanceMaterial::kSize);
      for (u32 b = 0; b < bindings.count; ++b)
        for (const video::CMaterialPtr& material : FamilyMaterials())
          sum += factory.getMaterialVertexAttributeMask(bindings.at(b, SInstanceMaterial::kSize), material.get());
    }
    VisitNodes(view, view.arrayOf(node + SNode::kChildren, SNode::kSize), factory, depth + 1, sum);
  }
}

void Exercise(CColladaDatabase& db) {
  u32 sum = 0;
  const char* version = db.getVersion();
  if (version) sum += static_cast<u32>(std::strlen(version));
  const res::view view = db.getView();
  for (const SLibrary& library : kLibraries) {
    for (u32 i = 0; i < db.getLibraryCount(library.field, library.entrySize); ++i) {
      const u8* entry = db.getLibraryEntry(library.field, library.entrySize, static_cast<s32>(i));
      const char* id = view.text(entry + library.idOffset);
      if (!id || id[0] == '#') continue;
      if (db.findInLibrary(library.field, library.entrySize, library.idOffset, id) == nullptr) __builtin_trap();
      u32 mask = 0xff;
      db.findEntry(id, mask);
      db.findNode(id);
    }
  }
  db.findNode("");
  const auto* root = reinterpret_cast<const u8*>(db.getCollada());
  if (view.reference(root + SLibraryAnimations::kClipTable, 8)) {
    db.findAnimationClip(0);
    db.findAnimationClip(-1);
    db.findAnimationClip(INT32_MAX);
  }

  CColladaOnDemandReader reader(db.getCollada());
  const auto record = [&view](const u8* field) {
    return const_cast<u8*>(view.reference(field, res::ondemand::kRecordSize));
  };
  for (u32 i = 0; i < db.getGeometryCount(); ++i) {
    const u8* geometry = db.getGeometry(static_cast<s32>(i));
    if (res::read32(geometry + SGeometry::kNonMesh) != 0) continue;
    u8* meshRecord = record(geometry + SGeometry::kMesh);
    res::onDemandPointer<SMesh> mesh(meshRecord, reader, 0);
    const res::span chunk = res::dataSpan(meshRecord);
    if (!chunk.begin) continue;
    const res::view within(&chunk, 1);
    auto* bytes = const_cast<u8*>(chunk.begin);
    if (within.holds(bytes + SMesh::kVertexData, res::ondemand::kRecordSize))
      Cycle<SRawData>(bytes + SMesh::kVertexData, reader, sum);
    const res::array groups = within.arrayOf(bytes + SMesh::kGroups, SPrimitiveGroup::kSize);
    for (u32 g = 0; g < groups.count; ++g)
      Cycle<SRawData>(const_cast<u8*>(groups.at(g, SPrimitiveGroup::kSize)) + SPrimitiveGroup::kIndexData, reader,
                      sum);
  }
  for (u32 i = 0; i < db.getControllerCount(); ++i) {
    const u8* controller = db.getController(static_cast<s32>(i));
    const s32 type = res::readS32(controller + SController::kType);
    u8* dataRecord = record(controller + SController::kData);
    if (type == SController::EMorph) {
      Cycle<SMorph>(dataRecord, reader, sum);
    } else if (type == SController::ESkin && dataRecord) {
      res::onDemandPointer<SSkin> skin(dataRecord, reader, 0);
      const res::span chunk = res::dataSpan(dataRecord);
      const res::view within(&chunk, 1);
      if (chunk.size() >= SSkin::kSize) {
        within.text(chunk.begin + SSkin::kSource);
        Cycle<SRawData>(const_cast<u8*>(chunk.begin) + SSkin::kSkinningData, reader, sum);
        Cycle<SRawData>(const_cast<u8*>(chunk.begin) + SSkin::kSecondBlock, reader, sum);
      }
    }
  }
  if (const u8* table = view.reference(root + SLibraryAnimations::kClipTable, 8)) {
    const res::array clips = view.arrayOf(table, SAnimationClip::kSize);
    for (u32 i = 0; i < clips.count; ++i)
      Cycle<SAnimationData>(const_cast<u8*>(clips.at(i, SAnimationClip::kSize)) + SAnimationClip::kData, reader, sum);
  }
  if (CColladaFactory* factory = db.getFactory()) {
    const res::array scenes = view.arrayOf(root + SCollada::kVisualScenes, SVisualScene::kSize);
    for (u32 i = 0; i < scenes.count; ++i)
      VisitNodes(view, view.arrayOf(scenes.at(i, SVisualScene::kSize) + SVisualScene::kNodes, SNode::kSize),
                 *factory, 0, sum);
  }
  // Keeps the reads from being optimised away.
  if (sum == 0xFFFFFFFFu) std::abort();
}

CResFileManager* Manager() {
  static CResFileManager* manager = MakeFuzzResFileManager(gBytes, kName);
  return manager;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  CResFileManager* manager = Manager();
  const std::string input(reinterpret_cast<const char*>(data), size);
  for (int zipped = 0; zipped < 2; ++zipped) {
    gBytes = zipped ? lanthorn::test::bdae::Archive(input) : input;
    {
      CColladaDatabase db(kName, CResFileManager::ELF_ANIMATIONS | CResFileManager::ELF_PRELOAD, nullptr);
      if (db.getResFile()) Exercise(db);
    }
    manager->unloadAll();
  }
  return 0;
}
