// libFuzzer target for the compositor set: the bytes are its pass file; the
// set reads it with the render-target manager's and the material handlers
// on a null driver (a screen-sized "Scene" output declared first), then
// every chain of the file is rendered twice. Nothing may crash, and every
// temporary a run keeps goes back at the next run of its chain.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "commonExtend/CDescriptorHandlers.h"
#include "commonExtend/CRTMgr.h"
#include "commonExtend/CXMLCompositorSet.h"
#include "commonExtend/IMaterialCreater.h"
#include "orvane/engineStartCounting.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "tbx/core/assert.h"

namespace {

// Makes no material: the blur then reports that it has none.
class CNoMaterials : public comext::IMaterialCreater {
 public:
  orvane::video::CMaterialPtr createMaterial(orvane::video::IVideoDriver*, const char*, const char*) override {
    return nullptr;
  }
};

orvane::io::IReadFilePtr memoryFile(const uint8_t* data, size_t size, const char* name) {
  auto* copy = new orvane::u8[size ? size : 1];
  if (size) std::memcpy(copy, data, size);
  return orvane::io::createMemoryReadFile(copy, static_cast<orvane::u32>(size), name, true);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orvane::startEngine();
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  boost::intrusive_ptr<orvane::video::CNullDriver> driver(new orvane::video::CNullDriver(nullptr));
  driver->onResize(orvane::core::dimension2d<orvane::s32>(256, 128));
  {
    comext::CRTMgr targets(driver.get());
    targets.setScreenSize(256, 128);
    targets.createScreenRTA(FixedString("SceneColor"), comext::EST_ScreenSize, 10, comext::ERTAT_TEXTURE, 2, 1, 1);
    targets.createRTO(FixedString("Scene"), FixedString("SceneColor"), FixedString(), FixedString(), FixedString());
    CNoMaterials creater;
    comext::CParamHandler_MTL_Register materials(driver.get(), &creater);
    cpputils::IParamHandlerDelegate* delegates[] = {&targets, &materials, nullptr};
    comext::CXMLCompositorSet set;
    set.init(memoryFile(data, size, "Passes.xml"), &targets, &creater, delegates);
    set.enable();
    const cpputils::CParamMap* chains = set.getPasses().findParams(cpputils::CParamSetFile::UNGROUPED);
    if (chains) {
      const cpputils::CParamMap copy = *chains;
      for (int run = 0; run < 2; ++run)
        for (const auto& [key, handle] : copy)
          if (copy.getType(handle) == cpputils::EPT_STR_TOKENS) set.render(driver.get(), key);
    }
    targets.endScenePass();
  }
  driver->getTextureManager()->removeAll();
  return 0;
}
