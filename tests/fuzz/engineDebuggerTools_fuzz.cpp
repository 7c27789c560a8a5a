// The engine debugger's tool commands (18 to 37: texture overrides, views,
// shader tools, listings, the animator watch, the analyzer's lists and the
// sampler state) over a small fixed scene on the null driver: textures of
// the 2D, cube-map and 3D kinds, a material of the built-in textured
// renderer current on the driver, and the debugger's own view. The input is
// a run of packets (a command byte, a 16-bit body length, the body), each
// followed by a frame step. A command a peer sends must never read past its
// body, grow memory without limit or leave a texture sampled through an
// override of another kind.
//
// A command joins this target by taking its place in COMMANDS.
#include <cstddef>
#include <cstdint>

#include "orvane/debugger/CDebugger.h"
#include "orvane/debugger/viewOptions.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "tbx/core/assert.h"
#include "tbx/debugger/packet.h"

namespace {

using namespace orvane;

// The commands this target sends, in the order a command byte picks them.
constexpr uint32_t COMMANDS[] = {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37};
constexpr size_t COMMAND_COUNT = sizeof COMMANDS / sizeof COMMANDS[0];

struct World {
  World() {
    tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
    debugger = new debugger::CDebugger();
    debugger->init(nullptr);
    driver = new video::CNullDriver(nullptr);
    driver->onResize(core::dimension2d<s32>(64, 32));
    debugger->useEngine(driver.get(), nullptr);
    video::CTextureManager& textures = *driver->getTextureManager();
    const struct {
      const char* name;
      u32 kind;
      u32 size;
    } made[] = {{"flat", video::ETT_2D, 8}, {"wide", video::ETT_2D, 300}, {"sky", video::ETT_CUBE_MAP, 4},
                {"volume", video::ETT_3D, 4}};
    for (const auto& texture : made) {
      video::STextureDesc desc;
      desc.Type = texture.kind;
      desc.Width = desc.Height = desc.Depth = texture.size;
      if (texture.kind != video::ETT_3D) desc.Depth = 1;
      keep[&texture - made] = textures.addTexture(texture.name, desc, false);
    }
    material = driver->getMaterialRendererManager()->createMaterialInstance(driver.get(), u16(5), 0, "textured");
    if (material) driver->setCurrentMaterial(material, 0, nullptr);
  }
  debugger::CDebugger* debugger;
  video::CNullDriverPtr driver;
  video::ITexturePtr keep[4];
  video::CMaterialPtr material;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World* world = new World();
  size_t at = 0;
  for (int packet = 0; packet < 64 && at + 3 <= size; ++packet) {
    const uint32_t type = COMMANDS[data[at] % COMMAND_COUNT];
    const size_t length = static_cast<size_t>(data[at + 1]) | (static_cast<size_t>(data[at + 2]) << 8);
    at += 3;
    const size_t body = length < size - at ? length : size - at;
    tbx::debugger::PacketReader reader(data + at, static_cast<uint32_t>(body));
    world->debugger->OnPacket(type, reader);
    // Without a client a halt would never end: the wait gives up at once.
    world->debugger->waitWhileHalted();
    world->debugger->Update();
    at += body;
  }
  // What is bound in a texture's place is of the texture's own kind.
  for (const video::ITexturePtr& texture : world->keep) {
    const video::ITexture* replacement = texture ? texture->getDebugReplacement().get() : nullptr;
    if (replacement && replacement->getType() != texture->getType()) __builtin_trap();
  }
  return 0;
}
