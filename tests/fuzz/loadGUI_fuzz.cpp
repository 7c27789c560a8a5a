// The GUI file reader over a memory file, with the element kinds built so
// far: whatever loads is laid out, drawn and saved again. Malformed XML,
// unknown types, deep nesting and huge counts must give log lines, never a
// crash. Seeds: tests/data/gui/savedTree.xml.
#include <cstdint>
#include <cstring>

#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/IWriteFile.h"
#include "orvane/os.h"
#include "orvane/video/CNullDriver.h"
#include "tbx/app/globals.h"
#include "tbx/core/assert.h"

namespace {

// Counts what the saver writes and keeps nothing.
class CDiscardingWriteFile : public orvane::io::IWriteFile {
 public:
  orvane::s32 write(const void*, orvane::u32 size) override {
    mPosition += size;
    return static_cast<orvane::s32>(size);
  }
  bool seek(orvane::s32 position, bool relative) override {
    mPosition = relative ? mPosition + position : position;
    return true;
  }
  orvane::s32 getPos() const override { return mPosition; }
  const char* getFileName() const override { return "saved.xml"; }

 private:
  orvane::s32 mPosition = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvane;
  static const bool quiet = (tbx::SetAssertsEnabled(false), os::setLogLevel(ELL_NONE), true);
  (void)quiet;
  static tbx::Globals* globals = (tbx::SetGlobals(new tbx::Globals()), tbx::GetGlobals());
  (void)globals;
  static video::CNullDriverPtr driver = new video::CNullDriver(nullptr);
  static gui::IGUIEnvironmentPtr environment = gui::createGUIEnvironment(nullptr, driver.get(), nullptr);
  if (size > (1u << 18)) return 0;
  environment->clear();
  environment->setSkin(environment->createSkin(gui::EGST_WINDOWS_METALLIC));
  u8* block = new u8[size + 1];
  if (size > 0) std::memcpy(block, data, size);
  io::IReadFilePtr file = io::createMemoryReadFile(block, static_cast<u32>(size), "fuzz.xml", true);
  environment->loadGUI(file);
  environment->drawAll();
  environment->saveGUI(io::IWriteFilePtr(new CDiscardingWriteFile()));
  return 0;
}
