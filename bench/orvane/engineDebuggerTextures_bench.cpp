// The engine debugger's texture inspection. Command 12 on a 2,048 x 2,048
// texture in a window (needs an X display): 64 tiles drawn and read back,
// against 64 plain 256 x 256 read-backs of the driver in the same run (aim:
// at most twice). Command 0 listing 500 textures of the null driver without
// previews (reported).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "glBenchWindow.h"
#include "orvane/debugger/CDebugger.h"
#include "orvane/engineStartCounting.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "sideBySide.h"

namespace {

using namespace orvane;
using namespace orvane::video;

constexpr s32 BIG_TEXTURE = 2048;
constexpr s32 TILE = 256;
constexpr u32 LISTED_TEXTURES = 500;

// The process's engine debugger (another benchmark may have made it), over
// the driver for this benchmark's time.
class CDebuggerOver {
 public:
  explicit CDebuggerOver(IVideoDriver* driver) {
    mDebugger = debugger::CDebugger::getInstance();
    if (!mDebugger) {
      orvane::startEngine();
      mDebugger = new debugger::CDebugger();
      mDebugger->init(nullptr);
    }
    mDebugger->useEngine(driver, nullptr);
  }
  ~CDebuggerOver() { mDebugger->useEngine(nullptr, nullptr); }
  CDebuggerOver(const CDebuggerOver&) = delete;
  CDebuggerOver& operator=(const CDebuggerOver&) = delete;
  debugger::CDebugger* operator->() const { return mDebugger; }

 private:
  debugger::CDebugger* mDebugger;
};

void BM_TexturePixels2048AgainstPlainReadPixelsRatio(benchmark::State& state) {
  video::test::CGLWindowWorld* world = video::test::benchWindow();
  COpenGLDriver* driver = world ? world->driver() : nullptr;
  if (!driver) {
    state.SkipWithError("needs an X display");
    return;
  }
  static const bool pak = driver->getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK);
  (void)pak;
  STextureDesc desc;
  desc.PixelFormat = EPF_R8G8B8A8;
  desc.Width = desc.Height = BIG_TEXTURE;
  ITexturePtr texture = driver->getTextureManager()->addTexture("bench 2048 texture", desc, false);
  if (u8* texels = texture ? static_cast<u8*>(texture->lock(1, 0, 0)) : nullptr) {
    for (size_t i = 0; i < size_t(BIG_TEXTURE) * BIG_TEXTURE * 4; ++i) texels[i] = u8(i * 7);
    texture->unlock();
  }
  CDebuggerOver debugger(driver);
  IRenderTargetPtr target;
  driver->createRenderTarget(target, core::dimension2d<s32>(TILE, TILE), EPF_R8G8B8A8, EMM_NONE);
  std::vector<u8> pixels(size_t(TILE) * TILE * 4);
  const core::rect<s32> tile(0, 0, TILE, TILE);
  orvane::bench::sideBySide(
      state, "command12", [&] { debugger->sendTexturePixels(texture->getID(), 0); }, "read_pixels_64",
      [&] {
        driver->pushRenderTarget(target);
        for (int i = 0; i < (BIG_TEXTURE / TILE) * (BIG_TEXTURE / TILE); ++i)
          driver->readPixels(tile, EPF_R8G8B8A8, 0, 0, 1, pixels.data());
        driver->popRenderTarget();
      },
      [] {});
  driver->getTextureManager()->releaseTexture(texture);
}
BENCHMARK(BM_TexturePixels2048AgainstPlainReadPixelsRatio)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_TextureList500WithoutPreviews(benchmark::State& state) {
  orvane::startEngine();
  const boost::intrusive_ptr<CNullDriver> driver = new CNullDriver(nullptr);
  std::vector<ITexturePtr> textures;
  for (u32 i = 0; i < LISTED_TEXTURES; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "listed %u", i);
    textures.push_back(driver->getTextureManager()->addTexture(64, 64, name, EPF_R8G8B8A8, false));
  }
  CDebuggerOver debugger(driver.get());
  for (auto _ : state) debugger->sendTextureList(false);
  state.counters["textures"] = double(driver->getTextureManager()->getAllTextures().size());
}
BENCHMARK(BM_TextureList500WithoutPreviews)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
