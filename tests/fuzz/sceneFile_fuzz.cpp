// libFuzzer target of the scene file: the input is read as a scene file by a
// headless scene manager whose factories make the empty node and a node type
// of the target's own, and whatever it built is saved again. Deep nesting,
// unknown elements and types, broken attribute elements and truncated
// documents must neither crash nor overflow the stack.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "orvane/io/CAttributes.h"
#include "orvane/io/CMemoryWriteFile.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/os.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "tbx/core/assert.h"

namespace {

using namespace orvane;

// "probe" nodes: empty nodes of a type code of their own.
class CProbeNode : public scene::CEmptySceneNode {
 public:
  explicit CProbeNode(scene::ISceneNode* parent) : CEmptySceneNode(-1, parent) {}
  u32 getType() const override { return scene::MakeNodeType('p', 'r', 'b', 'e'); }
};

class CProbeFactory : public scene::ISceneNodeFactory {
 public:
  scene::ISceneNodePtr createNodeByName(const char* typeName, scene::ISceneNode* parent) override {
    if (std::strcmp(typeName, "probe") != 0) return nullptr;
    return new CProbeNode(parent);
  }
  scene::ISceneNodePtr createNode(u32, scene::ISceneNode*) override { return nullptr; }
  u32 getTypeCount() const override { return 1; }
  u32 getTypeAt(u32) const override { return scene::MakeNodeType('p', 'r', 'b', 'e'); }
  const char* getTypeName(u32 type) const override {
    return type == scene::MakeNodeType('p', 'r', 'b', 'e') ? "probe" : nullptr;
  }
  const char* getTypeNameAt(u32) const override { return "probe"; }
};

class CCountingCallback : public scene::ISceneUserDataCallback {
 public:
  void onNodeLoaded(scene::ISceneNode*) override { ++Loaded; }
  void onUserDataRead(scene::ISceneNode*, io::CAttributes*) override { ++Read; }
  boost::intrusive_ptr<io::CAttributes> getUserData(scene::ISceneNode*) override { return nullptr; }
  int Loaded = 0;
  int Read = 0;
};

io::CTbxFileSystem& FileSystem() {
  static io::CTbxFileSystem* fileSystem = [] {
    tbx::SetAssertsEnabled(false);
    setenv("XDG_CONFIG_HOME", "/nonexistent-lanthorn-fuzz-config", 1);
    os::setLogLevel(ELL_NONE);
    auto* made = new io::CTbxFileSystem;
    made->grab();
    return made;
  }();
  return *fileSystem;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  io::CTbxFileSystem& fileSystem = FileSystem();
  if (size > (1u << 20)) return 0;
  scene::CSceneManagerPtr manager = new scene::CSceneManager(nullptr, nullptr, &fileSystem);
  manager->addSceneNodeFactory(new CProbeFactory);
  u8* copy = new u8[size + 1];
  if (size) std::memcpy(copy, data, size);
  CCountingCallback callback;
  manager->loadScene(fileSystem.createMemoryReadFile(copy, u32(size), "fuzz.xml", true), &callback);
  io::CMemoryWriteFilePtr out = new io::CMemoryWriteFile;
  manager->saveScene(io::IWriteFilePtr(out), &callback);
  return 0;
}
