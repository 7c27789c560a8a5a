// libFuzzer target of scene construction: the input is loaded as a ".bdae"
// (bare, with the preload flags 0x1c) and its scene constructed on the null
// driver, with every image built first and the document's animator asked
// for; then the document's IK chains, and the scene once more on a driver of
// the OpenGL family, whose materials read the bindings' vertex inputs. Node
// trees that lead back into themselves, references outside the document,
// unknown instance kinds, broken meshes, cameras, IK constraints and vertex
// inputs, and morphs blended for a draw, must neither crash nor build
// forever. The scene is built twice, so that skins of both share buffers.
// Every entry of the parameter-set library is also filled as a record into
// the target's own registered set "ripple", which is run once.
// Seeds: bdaeScene_seeds <folder>.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bdaeFuzzFiles.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaMorphingMesh.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/CModularMesh.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/IParameterSet.h"
#include "orvane/collada/SCollada.h"
#include "orvane/collada/CSkinnedMesh.h"
#include "orvane/core/CSharedStringHeap.h"
#include "orvane/os.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CNullDriver.h"
#include "tbx/core/assert.h"

namespace {

using namespace orvane;
using namespace orvane::collada;

std::string gBytes;
constexpr const char* kName = "fuzz.bdae";

// A null driver of the OpenGL family: effects become renderers.
class CEffectDriver : public video::CNullDriver {
 public:
  CEffectDriver() : CNullDriver(nullptr) {}
  u32 getDriverType() const override { return 32; }
};

// "ripple": a lane value, a raw three-component value and a pointer-sized
// raw value, each over 64 bytes of its own; its runs do nothing.
class CRippleSet : public IParameterSet {
 public:
  CRippleSet() {
    static const char* const kNames[kCount] = {"time", "offsets", "target"};
    static const s32 kTypes[kCount] = {49, 27, 58};
    static const s32 kStorages[kCount] = {0, 1, 1};
    for (u32 i = 0; i < kCount; ++i) {
      Records[i].Name = core::SSharedString(kNames[i]);
      Records[i].ValueType = kTypes[i];
      Records[i].Storage = kStorages[i];
      Records[i].Data = Storage[i];
    }
    Parameters = Records;
    ParameterCount = kCount;
    InputSlot = &Input;
  }
  u32 getWrittenElementCount(u32 elementCount) override { return elementCount; }
  void reset() override {}
  void execute() override {}
  void executeWithOutputs() override {}
  void executeOnStreams() override {}
  void executeLaneMerge(void*, u32, const void*, u32) override {}

 private:
  static constexpr u32 kCount = 3;
  SParameterSetParameter Records[kCount];
  alignas(16) u8 Storage[kCount][64] = {};
  const void* Input = nullptr;
};

const SParameterSetRegistration gRipple("ripple", +[]() -> IParameterSet* { return new CRippleSet; });

struct SWorld {
  CResFileManager* manager;
  video::IVideoDriver* driver;
  video::IVideoDriver* effectDriver;
};

SWorld& World() {
  static SWorld world = [] {
    // Broken documents report assertions; their reports would only slow the run.
    tbx::SetAssertsEnabled(false);
    setenv("XDG_CONFIG_HOME", "/nonexistent-lanthorn-fuzz-config", 1);
    if (!core::CSharedStringHeap::exists()) core::CSharedStringHeap::create();
    // Broken documents log on every run.
    os::setLogLevel(ELL_NONE);
    new CColladaAnimationStreamingManager;
    auto* manager = new CResFileManager(io::IFileSystemPtr(new CFuzzFileSystem(gBytes, kName)));
    manager->grab();
    auto* driver = new video::CNullDriver(nullptr);
    driver->grab();
    auto* effectDriver = new CEffectDriver;
    effectDriver->grab();
    CParameterSetRegistry::getInstance().init(10240, 100);
    return SWorld{manager, driver, effectDriver};
  }();
  return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  SWorld& world = World();
  gBytes.assign(reinterpret_cast<const char*>(data), size);
  {
    CColladaDatabase db(kName);
    if (db.getResFile()) {
      CRootSceneNodePtr root = db.constructScene(world.driver, 0x80 | 0x40, nullptr);
      // A second instance of the scene: its skins share their skinned buffers
      // with the first's.
      const CRootSceneNodePtr twin = root ? db.constructScene(world.driver, 0x80 | 0x40, nullptr) : nullptr;
      if (root && db.getView().holds(db.getCollada(), SCollada::kSize)) {
        // What a caller reads back: names and materials of every node.
        std::vector<scene::ISceneNodePtr> all;
        root->collectNodesOfType(scene::ESNT_ANY, all);
        size_t sum = 0;
        for (const scene::ISceneNodePtr& node : all) sum += std::strlen(node->getName() ? node->getName() : "");
        if (sum == SIZE_MAX) std::abort();
        // Each morph blended as for a draw, then with storage of its own.
        for (const scene::IMeshPtr& mesh : root->getMorphs()) {
          auto* morph = dynamic_cast<CMorphingMesh*>(mesh.get());
          if (!morph) continue;
          for (u32 pass = 0; pass < 2; ++pass) {
            if (pass == 1) morph->initRenderBuffers(world.driver, false, {});
            morph->setWeight(1, 0.5f);
            for (u32 i = 0; i < morph->getMeshBufferCount(); ++i) {
              morph->prepareBuffer(0, world.driver, i);
              if (morph->prepareBuffer(1, world.driver, i) & 4) morph->releaseBuffer(world.driver, i);
            }
          }
        }
      }
      // Each skin drawn for one frame with its bones moved: skinned on the
      // processor (the buffers have no materials).
      if (root) {
        std::vector<scene::ISceneNodePtr> skins;
        root->collectNodesOfType(scene::ESNT_COLLADA_SKIN_MESH, skins);
        if (twin) twin->collectNodesOfType(scene::ESNT_COLLADA_SKIN_MESH, skins);
        for (const scene::ISceneNodePtr& node : skins) {
          auto* skin = dynamic_cast<CSkinnedMesh*>(scene::getNodeMesh(node.get()));
          if (!skin) continue;
          root->setPosition(core::vector3df(0.0f, 1.0f, 0.0f));
          root->refreshAbsoluteTransformation(true, true);
          skin->onAnimate(0.0f);
          skin->onRegisterForRendering();
          for (u32 i = 0; i < skin->getMeshBufferCount(); ++i) {
            skin->prepareBuffer(0, world.driver, i);
            if (skin->prepareBuffer(1, world.driver, i) & 4) skin->releaseBuffer(world.driver, i);
          }
          if (skin->getBoundingBox().MinCorner.X == 12345.0f) std::abort();
        }
      }
      // Each modular mesh with every category switched to its next module
      // (and past its last, to none), then drawn for one frame.
      if (root) {
        std::vector<scene::ISceneNodePtr> modular;
        root->collectNodesOfType(scene::ESNT_COLLADA_MESH_VARIANT, modular);
        for (const scene::ISceneNodePtr& node : modular) {
          auto* mesh = dynamic_cast<CModularMesh*>(scene::getNodeMesh(node.get()));
          if (!mesh) continue;
          for (u32 c = 0; c < mesh->getSlotCount(); ++c) {
            const s32 next = mesh->getModule(c) + 1;
            mesh->setModule(c, next < static_cast<s32>(mesh->getModuleCount(c)) ? next : -1, false);
          }
          mesh->setModule(mesh->getSlotCount(), 0, false);
          mesh->onAnimate(0.0f);
          mesh->onRegisterForRendering();
          for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
            mesh->prepareBuffer(0, world.driver, i);
            mesh->prepareBuffer(1, world.driver, i);
            if (mesh->getMeshBuffer(i) && mesh->getMeshBuffer(i)->getVertexCount() == 0xFFFFFFFF)
              std::abort();
          }
          if (mesh->getBoundingBox().MinCorner.X == 12345.0f) std::abort();
        }
      }
      // Every material with its effect's renderer, built anew each run.
      if (db.getView().holds(db.getCollada(), SCollada::kSize)) {
        const u32 sets = db.getLibraryCount(SCollada::kParameterSets, 24);
        for (u32 i = 0; i < sets; ++i) {
          const IReferenceCountedPtr made =
              db.constructParameterSet(world.driver, db.getLibraryEntry(SCollada::kParameterSets, 24, s32(i)));
          if (auto* set = dynamic_cast<IParameterSet*>(made.get())) set->run(nullptr, 5);
        }
        for (s32 m = 0; m < static_cast<s32>(db.getMaterialCount()); ++m)
          db.constructMaterial(world.effectDriver, db.getMaterial(m), nullptr);
        world.effectDriver->getMaterialRendererManager()->removeUnreferencedMaterialRenderers(true);
        for (s32 i = 0; i < static_cast<s32>(db.getIKSolverCount()); ++i)
          db.getFactory()->createIKSolver(db, db.getIKSolver(i));
        db.constructScene(world.effectDriver, 0, nullptr);
        world.effectDriver->getMaterialRendererManager()->removeUnreferencedMaterialRenderers(true);
      }
    }
  }
  world.manager->unloadAll();
  return 0;
}
