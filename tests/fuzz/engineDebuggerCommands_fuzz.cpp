// The engine debugger's command dispatcher: the input is a run of packets (a
// type byte, a 16-bit body length, the body) handed to the module "ORVANE"
// with a frame step after each, over a null driver whose buffers are in the
// registry and whose shaders, renderers and window the detail, pass and
// screenshot commands read. The driver reports the shader-running family, so
// the shader tools load attributes into a registered shader. Nothing a peer
// sends may read past its body or grow memory without limit.
#include <cstddef>
#include <cstdint>

#include "orvane/debugger/CDebugger.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/ICodeShaderManager.h"
#include "orvane/video/IShader.h"
#include "tbx/core/assert.h"
#include "tbx/debugger/packet.h"

namespace {

class ShaderFamilyNullDriver : public orvane::video::CNullDriver {
 public:
  ShaderFamilyNullDriver() : CNullDriver(nullptr) {}
  orvane::u32 getDriverType() const override { return 32; }
};

struct World {
  World() {
    tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
    debugger = new orvane::debugger::CDebugger();
    debugger->init(nullptr);
    driver = new ShaderFamilyNullDriver();
    // The detail, pass-description and screenshot commands read it.
    driver->onResize(orvane::core::dimension2d<orvane::s32>(64, 32));
    debugger->useEngine(driver.get(), nullptr);
    for (orvane::u32 size : {16u, 64u}) {
      orvane::video::SBufferDescription description;
      description.Size = size;
      driver->createBuffer(buffers[size == 16 ? 0 : 1], description);
    }
    orvane::video::ICodeShaderManager& shaders = *driver->getShaderManager();
    shader = new orvane::video::IShader(shaders.getNextShaderId(), "fuzzed", driver.get());
    shaders.addShader(shader);
  }
  orvane::debugger::CDebugger* debugger;
  orvane::video::CNullDriverPtr driver;
  orvane::video::IBufferPtr buffers[2];
  orvane::video::IShaderPtr shader;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World* world = new World();
  size_t at = 0;
  for (int packet = 0; packet < 64 && at + 3 <= size; ++packet) {
    // Types past the table (up to 63) must be ignored too.
    const uint32_t type = data[at] % 64;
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
  if (world->debugger->getPassCostCount() > orvane::debugger::CDebugger::MAX_PASS_COST_KEYS) __builtin_trap();
  return 0;
}
