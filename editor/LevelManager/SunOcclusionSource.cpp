/*
 * Feeds the sun-occlusion bake by asking the device and level singletons afresh at each call.
 * Nothing is cached, so a missing device gives null here and not a stale pointer. One object
 * without state of its own serves all callers and is built at the first request for it.
 */
#include "LevelManager/SunOcclusionSource.h"

#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "NavMeshManager/ExportNodeWalk.h"
#include "Orvane/MainOrvaneDevice.h"
#include "orvane/scene/CSceneManager.h"

namespace {

class CEditorSunOcclusionSource : public comext::ISunOcclusionSource {
 public:
  orvane::scene::ISceneNode* GetSceneRoot() override {
    const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
    orvane::scene::CSceneManager* scene = device ? device->GetSceneManager() : nullptr;
    return scene ? scene->getRootSceneNode() : nullptr;
  }
  orvane::video::IVideoDriver* GetVideoDriver() override {
    const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
    return device ? device->GetVideoDriver() : nullptr;
  }
  void CollectCollidingObjects(std::vector<SObject>& out) override {
    const CLevelManager* levels = CLevelManager::GetSingleton();
    // The leading :: of the next call is needed: inside this class the bare name would find this
    // method and not the free function.
    std::vector<CLevelObject*> objects;
    ::CollectCollidingObjects(levels ? levels->GetRoot() : nullptr, objects);
    for (CLevelObject* object : objects) out.push_back({object->GetId(), object->GetSceneNode()});
  }
};

}  // namespace

comext::ISunOcclusionSource& GetEditorSunOcclusionSource() {
  static CEditorSunOcclusionSource source;
  return source;
}
