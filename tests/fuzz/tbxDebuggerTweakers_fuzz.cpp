// The TWEAKERS module's request parser: the first byte picks the packet type
// (and whether a short-lived tweakable comes and goes, or the client
// disconnects, before it); the rest is the body. Two tweakables are
// registered, the first made in the process, so their ids are small.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "tbx/core/assert.h"
#include "tbx/debugger/packet.h"
#include "tbx/debugger/tweakable.h"

namespace {

class Target : public tbx::debugger::Tweakable {
 public:
  Target() {
    AddInt("Count", &mCount);
    AddFloat("Speed", &mSpeed);
    BeginGroup("Inner");
    AddString("Label", &mLabel);
    AddVector3d("Position", mPosition);
    AddButton("Reset", [this] { mCount = 0; });
    EndGroup();
  }

 private:
  int32_t mCount = 0;
  float mSpeed = 0;
  std::string mLabel;
  float mPosition[3] = {};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
    return true;
  }();
  (void)quiet;
  static Target first;
  static Target second;
  if (size < 1) return 0;
  tbx::debugger::Tweaker* tweaker = tbx::debugger::Tweaker::GetInstance();
  const uint8_t control = data[0];
  std::unique_ptr<Target> passing;
  if (control & 0x10) passing = std::make_unique<Target>();
  if (control & 0x20) tweaker->OnDisconnect();
  tbx::debugger::PacketReader reader(data + 1, static_cast<uint32_t>(size - 1));
  tweaker->OnPacket(control & 0x0F, reader);
  return 0;
}
