// The engine debugger's texture inspection. Command 12 on a 2,048 x 2,048
// texture in a window (needs an X display): 64 tiles drawn and read back,
// against 64 plain 256 x 256 read-backs of the driver in the same run (aim:
// at most twice), and against the GPU work of those tiles in a bare loop of
// driver calls. Command 0 listing 500 textures of the null driver without
// previews (reported).
//
// The plain read-backs copy one 256 x 256 block that nothing draws into, 64
// times: 16 MiB out of the same 256 KiB, which stays in the cache, with
// nothing for the driver to wait on. A tile has more to do on the GPU: its
// block is cleared and drawn from the texture first, the read-back waits
// for that drawing, and the 64 tiles are 16 MiB of distinct memory. The
// bare loop does exactly that work (the tiles drawn 16 at a time into a
// 1,024 x 1,024 target, each sheet cleared and flushed once and read back
// tile by tile), so command 12 over it is the debugger's own cost, and the
// bare loop over the plain read-backs is what the GPU work adds (on Mesa's
// llvmpipe about 5 times).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "glBenchWindow.h"
#include "orvane/debugger/CDebugger.h"
#include "orvane/engineStartCounting.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/C2DDrawer.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CTextureManager.h"
#include "sideBySide.h"

namespace {

using namespace orvane;
using namespace orvane::video;

constexpr s32 BIG_TEXTURE = 2048;
constexpr s32 TILE = 256;
constexpr s32 TILES = (BIG_TEXTURE / TILE) * (BIG_TEXTURE / TILE);
constexpr s32 SHEET_TILES = 4;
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

// The window's driver with the shader pak and a 2,048 x 2,048 RGBA8 texture
// of varied texels, released at the end.
class CBigTextureOnWindow {
 public:
  CBigTextureOnWindow() {
    video::test::CGLWindowWorld* world = video::test::benchWindow();
    mDriver = world ? world->driver() : nullptr;
    if (!mDriver) return;
    static const bool pak = mDriver->getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK);
    (void)pak;
    STextureDesc desc;
    desc.PixelFormat = EPF_R8G8B8A8;
    desc.Width = desc.Height = BIG_TEXTURE;
    mTexture = mDriver->getTextureManager()->addTexture("bench 2048 texture", desc, false);
    if (u8* texels = mTexture ? static_cast<u8*>(mTexture->lock(1, 0, 0)) : nullptr) {
      for (size_t i = 0; i < size_t(BIG_TEXTURE) * BIG_TEXTURE * 4; ++i) texels[i] = u8(i * 7);
      mTexture->unlock();
    }
  }
  ~CBigTextureOnWindow() {
    if (mTexture) mDriver->getTextureManager()->releaseTexture(mTexture);
  }
  CBigTextureOnWindow(const CBigTextureOnWindow&) = delete;
  CBigTextureOnWindow& operator=(const CBigTextureOnWindow&) = delete;
  COpenGLDriver* driver() const { return mDriver; }
  const ITexturePtr& texture() const { return mTexture; }

 private:
  COpenGLDriver* mDriver = nullptr;
  ITexturePtr mTexture;
};

void BM_TexturePixels2048AgainstPlainReadPixelsRatio(benchmark::State& state) {
  CBigTextureOnWindow big;
  COpenGLDriver* driver = big.driver();
  if (!driver || !big.texture()) {
    state.SkipWithError("needs an X display");
    return;
  }
  CDebuggerOver debugger(driver);
  IRenderTargetPtr target;
  driver->createRenderTarget(target, core::dimension2d<s32>(TILE, TILE), EPF_R8G8B8A8, EMM_NONE);
  std::vector<u8> pixels(size_t(TILE) * TILE * 4);
  const core::rect<s32> tile(0, 0, TILE, TILE);
  orvane::bench::sideBySide(
      state, "command12", [&] { debugger->sendTexturePixels(big.texture()->getID(), 0); }, "read_pixels_64",
      [&] {
        driver->pushRenderTarget(target);
        for (int i = 0; i < TILES; ++i) driver->readPixels(tile, EPF_R8G8B8A8, 0, 0, 1, pixels.data());
        driver->popRenderTarget();
      },
      [] {});
}
BENCHMARK(BM_TexturePixels2048AgainstPlainReadPixelsRatio)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_TexturePixels2048AgainstBareTileDrawingRatio(benchmark::State& state) {
  CBigTextureOnWindow big;
  COpenGLDriver* driver = big.driver();
  if (!driver || !big.texture()) {
    state.SkipWithError("needs an X display");
    return;
  }
  ITexture& texture = *big.texture();
  CDebuggerOver debugger(driver);
  IRenderTargetPtr sheet;
  driver->createRenderTarget(sheet, core::dimension2d<s32>(TILE * SHEET_TILES, TILE * SHEET_TILES), EPF_R8G8B8A8,
                             EMM_NONE);
  const CMaterialPtr material =
      driver->getMaterialRendererManager()->createMaterialInstance(driver, EBMR_UNLIT_TEXTURED, 0, "bench tiles");
  material->setParameter(u16(C2DDrawer::findTextureParameter(*material)), 0, &texture);
  std::vector<u8> pixels(size_t(TILE) * TILE * 4);
  const SColor white(0xFFFFFFFFu);
  const SColor corners[4] = {white, white, white, white};
  const auto place = [](s32 slot) {
    const s32 x = (slot % SHEET_TILES) * TILE, y = (slot / SHEET_TILES) * TILE;
    return core::rect<s32>(x, y, x + TILE, y + TILE);
  };
  orvane::bench::sideBySide(
      state, "command12", [&] { debugger->sendTexturePixels(texture.getID(), 0); }, "bare_tiles_64",
      [&] {
        const u32 minFilter = texture.getMinFilter(), magFilter = texture.getMagFilter();
        const u32 wrapS = texture.getWrap(ETWA_S), wrapT = texture.getWrap(ETWA_T);
        texture.setMinFilter(ETFT_NEAREST);
        texture.setMagFilter(ETFT_NEAREST);
        texture.setWrap(ETWA_S, ETC_CLAMP_TO_EDGE);
        texture.setWrap(ETWA_T, ETC_CLAMP_TO_EDGE);
        driver->beginScene(0);
        driver->pushRenderTarget(sheet);
        driver->setClearColor(SColor(0x80808080u));
        for (s32 first = 0; first < TILES; first += SHEET_TILES * SHEET_TILES) {
          driver->clearBuffers(ECB_COLOR | ECB_DEPTH);
          driver->begin2D();
          driver->setMaterial(material);
          for (s32 slot = 0; slot < SHEET_TILES * SHEET_TILES; ++slot) {
            const s32 k = first + slot, x = (k % (BIG_TEXTURE / TILE)) * TILE, y = (k / (BIG_TEXTURE / TILE)) * TILE;
            driver->draw2DImageQuad(place(slot), core::rect<s32>(x, y, x + TILE, y + TILE), corners, nullptr);
          }
          driver->end2D();
          driver->flush(1);
          for (s32 slot = 0; slot < SHEET_TILES * SHEET_TILES; ++slot)
            driver->readPixels(place(slot), EPF_R8G8B8A8, 0, 0, 1, pixels.data());
        }
        driver->popRenderTarget();
        driver->endScene();
        texture.setMinFilter(minFilter);
        texture.setMagFilter(magFilter);
        texture.setWrap(ETWA_S, wrapS);
        texture.setWrap(ETWA_T, wrapT);
      },
      [] {});
}
BENCHMARK(BM_TexturePixels2048AgainstBareTileDrawingRatio)->Iterations(20)->Unit(benchmark::kMillisecond);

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
