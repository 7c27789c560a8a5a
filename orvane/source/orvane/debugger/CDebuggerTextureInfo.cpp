// The engine debugger's texture inspection: the texture list with optional
// previews, the read-back of a mip level in tiles, the sampler state, the
// reload from a file and the LOD template textures that show which mip
// level is sampled where.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "orvane/CTbxDevice.h"
#include "orvane/debugger/CDebugger.h"
#include "orvane/debugger/viewOptions.h"
#include "orvane/io/IOUtils.h"
#include "orvane/os.h"
#include "orvane/video/C2DDrawer.h"
#include "orvane/video/CImage.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IRenderTarget.h"
#include "orvane/video/IVideoDriver.h"
#include "../video/texturePixelFormat.h"

namespace orvane::debugger {

namespace {

constexpr u32 PACKET_TEXTURE_LIST = 39;
constexpr u32 PACKET_TEXTURE_RECORD = 40;
constexpr u32 PACKET_TEXTURE_PIXELS = 58;
constexpr u32 PACKET_SAMPLER_STATE = 75;
constexpr s32 PREVIEW_SIZE = 128;
constexpr s32 TILE_SIZE = 256;
// The read-back target holds a sheet of 4 x 4 tiles.
constexpr s32 SHEET_TILES = 4;
constexpr u8 TEXTURE_FORMAT_RGBA8 = 15;
constexpr u32 TEXTURE_FORMAT_NONE = 62;
const video::SColor BACKDROP(0x80808080u);
const char* const LOD_TEMPLATE_FOLDER = "/media/Kestrine/LodTemplates/";

video::ITexturePtr textureOf(video::IVideoDriver* driver, u16 id) {
  video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
  return textures ? textures->getTexture(id) : nullptr;
}

const char* formatName(u32 format) {
  if (format == TEXTURE_FORMAT_NONE) return "unknown";
  const char* name = video::pixel_format::getName(format);
  return name ? name : "unknown";
}

// The debugger's drawing for a read-back: into its own target of a sheet of
// tiles when the driver makes one (else into the current target), the clear
// colour, the target's viewport and scissor saved and put back, and the
// target given back when the scope ends.
class CReadbackScope {
 public:
  CReadbackScope(video::IVideoDriver& driver, video::IRenderTargetPtr& own, bool& tried) : mDriver(driver) {
    // Between frames (commands run from the frame step) the driver draws
    // nothing outside a scene: the read-back is a scene of its own.
    if (!driver.getFlags(video::EDF_IN_SCENE)) mOwnScene = driver.beginScene(0);
    mClearColor = driver.getFramebufferState()->ClearColor;
    if (!own && !tried) {
      tried = true;
      video::IRenderTargetPtr made;
      const s32 side = TILE_SIZE * SHEET_TILES;
      if (driver.createRenderTarget(made, core::dimension2d<s32>(side, side), TEXTURE_FORMAT_RGBA8, video::EMM_NONE))
        own = made;
    }
    if (own) {
      driver.pushRenderTarget(own);
      mPushed = true;
    }
    mTarget = driver.getCurrentRenderTarget();
    if (mTarget) {
      mViewport = mTarget->getViewport();
      mScissor = mTarget->getScissor();
      mScissorTest = mTarget->getScissorTest();
    }
  }
  ~CReadbackScope() {
    mDriver.setClearColor(mClearColor);
    if (mTarget) {
      mTarget->setScissor(mScissor);
      mTarget->setScissorTest(mScissorTest);
      mTarget->setViewport(mViewport);
    }
    if (mPushed) mDriver.popRenderTarget();
    if (mOwnScene) mDriver.endScene();
  }
  CReadbackScope(const CReadbackScope&) = delete;
  CReadbackScope& operator=(const CReadbackScope&) = delete;

  bool hasTarget() const { return mTarget != nullptr; }
  core::dimension2d<s32> targetSize() const { return mTarget ? mTarget->getSize() : core::dimension2d<s32>(0, 0); }
  // The 2D projection covers the whole target: the viewport stays the
  // target's and the scissor keeps the drawing in (0, 0, width, height).
  void confine(s32 width, s32 height) {
    if (!mTarget) return;
    const core::dimension2d<s32>& size = mTarget->getSize();
    mTarget->setViewport(core::rect<s32>(0, 0, size.Width, size.Height));
    mTarget->setScissor(core::rect<s32>(0, 0, width, height));
    mTarget->setScissorTest(true);
  }

 private:
  video::IVideoDriver& mDriver;
  video::IRenderTarget* mTarget = nullptr;
  bool mPushed = false;
  bool mOwnScene = false;
  core::rect<s32> mViewport;
  core::rect<s32> mScissor;
  bool mScissorTest = false;
  video::SColor mClearColor;
};

// The target and the clears queued for it go to the API now, before the
// debugger draws: the read-back would otherwise run them over the drawing.
void applyPendingTarget(video::IVideoDriver& driver) {
  core::rect<s32> none(0, 0, 0, 0);
  driver.prepareReadBack(none);
}

SSamplerState samplerStateOf(const video::ITexture& texture) {
  SSamplerState state;
  state.minFilter = texture.getMinFilter();
  state.magFilter = texture.getMagFilter();
  for (u32 axis = 0; axis < 3; ++axis) state.wrap[axis] = texture.getWrap(axis);
  state.compareMode = texture.getCompareRToTexture();
  state.compareFunction = texture.getCompareMode();
  state.maxAnisotropy = texture.getAnisotropy();
  state.secondValue = texture.getLODBias();
  state.minLod = texture.getMinLOD();
  state.maxLod = texture.getMaxLOD();
  return state;
}

// Through the texture's own setters: their rules (mipmapping filters on a
// texture of one level, wraps a non-power-of-two texture cannot use,
// anisotropy below 1) hold.
void applySamplerState(video::ITexture& texture, const SSamplerState& state) {
  texture.setMinFilter(state.minFilter);
  // The setter refuses magnification filters above linear too, but asserts
  // first: a peer's value is no caller's mistake.
  if (state.magFilter <= video::ETFT_LINEAR) texture.setMagFilter(state.magFilter);
  for (u32 axis = 0; axis < 3; ++axis) texture.setWrap(axis, state.wrap[axis]);
  texture.setCompareRToTexture(state.compareMode);
  texture.setCompareMode(state.compareFunction);
  texture.setAnisotropy(state.maxAnisotropy);
  texture.setLODBias(state.secondValue);
  texture.setMinLOD(state.minLod);
  texture.setMaxLOD(state.maxLod);
}

// A path the peer sent stays inside the engine file system's folders: no
// absolute name, no ".." component, no drive letter.
bool isConfinedPath(const char* path) {
  if (!path || !*path) return false;
  if (path[0] == '/' || path[0] == '\\') return false;
  if (std::strchr(path, ':')) return false;
  const char* component = path;
  for (const char* p = path;; ++p) {
    if (*p == '/' || *p == '\\' || *p == '\0') {
      if (p - component == 2 && component[0] == '.' && component[1] == '.') return false;
      if (*p == '\0') break;
      component = p + 1;
    }
  }
  return true;
}

// Tiles the template across the level: steps of the template's own size
// over width x height; the edges are cut to the level.
void tileLevel(video::CImage& target, u32 level, const video::CImage& tile) {
  const u32 width = target.getLevelWidth(level), height = target.getLevelHeight(level);
  const u32 tw = tile.getDimension().Width, th = tile.getDimension().Height;
  if (tw == 0 || th == 0) return;
  const video::CImagePtr targetPtr(&target);
  const core::recti whole(0, 0, s32(tw), s32(th));
  for (u32 y = 0; y < height; y += th)
    for (u32 x = 0; x < width; x += tw) tile.copyTo(targetPtr, core::position2di(s32(x), s32(y)), whole, nullptr, level);
}

}  // namespace

// ---- the texture list and its records ----

void CDebugger::sendTextureList(bool withPreview) {
  video::IVideoDriver* driver = getDriver();
  {
    std::lock_guard<std::recursive_mutex> lock(mPacketLock);
    mPacket.Begin(PACKET_TEXTURE_LIST);
    Send(mPacket);
  }
  video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
  if (!textures) return;
  // By id, so that no reference of the list is counted in the records.
  std::vector<u16> ids;
  for (const video::ITexturePtr& texture : textures->getAllTextures())
    if (texture) ids.push_back(texture->getID());
  for (u16 id : ids) sendTextureRecord(id, withPreview);
}

void CDebugger::sendTextureRecord(u16 id, bool withPreview) {
  // The engine is halted: the driver is inside a frame that must not move.
  if (!mRunning) return;
  video::IVideoDriver* driver = getDriver();
  const video::ITexturePtr texture = textureOf(driver, id);
  if (!texture) return;
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  // Rendering the preview goes through the packet buffer's neighbours
  // (the read-back buffer), so it is read before the record is begun.
  const bool preview = withPreview && driver;
  if (preview) sendTexturePreview(*texture);
  const video::CTextureManager* textures = driver->getTextureManager();
  const std::string path = textures->getTextureFileName(id);
  const video::ITexturePtr& replacement = texture->getDebugReplacement();
  // 2: the kind's 1 x 1 texture, 1: any other override.
  const s32 overrideState =
      !replacement ? 0 : replacement.get() == findDebugTexture(texture->getType()) ? 2 : 1;

  mPacket.Begin(PACKET_TEXTURE_RECORD);
  // Its identity: the texture manager's table entry, as a handle.
  mPacket.WriteUInt32(u32(id) + 1);
  // Without the reference held here.
  mPacket.WriteUInt32(u32(texture->getReferenceCount() - 1));
  mPacket.WriteUInt16(id);
  mPacket.WriteString(texture->getName().c_str());
  mPacket.WriteString(path.empty() ? "?" : path.c_str());
  mPacket.WriteUInt32(u32(texture->getWidth()));
  mPacket.WriteUInt32(u32(texture->getHeight()));
  mPacket.WriteUInt32(texture->getClientMemorySize());
  mPacket.WriteUInt32(texture->getVideoMemorySize(false, false));
  mPacket.WriteBool(texture->getMipmapCount() > 1);
  mPacket.WriteUInt32(u32(overrideState));
  const char* format = formatName(texture->getPixelFormat());
  mPacket.WriteString(format);
  mPacket.WriteString(format);
  mPacket.WriteBool((texture->getFlags() & 0x80) != 0);
  const bool withPixels = preview && mPreviewBytes == u32(PREVIEW_SIZE * PREVIEW_SIZE * 4);
  mPacket.WriteUInt32(u32(preview ? PREVIEW_SIZE : 0));
  mPacket.WriteUInt32(u32(preview ? PREVIEW_SIZE : 0));
  mPacket.WriteUInt32(4);
  if (preview) {
    // A failed read-back still sends the size it promised: transparent black.
    if (!withPixels) std::fill_n(mReadbackBuffer.begin(), size_t(PREVIEW_SIZE) * PREVIEW_SIZE * 4, u8(0));
    mPacket.Write(mReadbackBuffer.data(), u32(PREVIEW_SIZE * PREVIEW_SIZE * 4));
  }
  Send(mPacket);
}

void CDebugger::sendTexturePreview(video::ITexture& texture) {
  video::IVideoDriver* driver = getDriver();
  const size_t bytes = size_t(PREVIEW_SIZE) * PREVIEW_SIZE * 4;
  if (mReadbackBuffer.size() < bytes) mReadbackBuffer.resize(bytes);
  mPreviewBytes = 0;
  if (!driver) return;
  const bool savedSuppress = mSuppressEvents;
  mSuppressEvents = true;
  {
    CReadbackScope saved(*driver, mInspection.readbackTarget, mInspection.readbackTargetTried);
    // No view governs the preview's draw; the frame's view stays as it is.
    const SDebugView* savedActive = getActiveView();
    setActiveView(nullptr);
    const bool savedFrozen = mCurrentView->frozen;
    mCurrentView->frozen = true;
    const video::ITexturePtr savedReplacement = texture.getDebugReplacement();
    texture.setDebugReplacement(nullptr);

    saved.confine(PREVIEW_SIZE, PREVIEW_SIZE);
    driver->setClearColor(BACKDROP);
    if (saved.hasTarget()) driver->clearBuffers(video::ECB_COLOR | video::ECB_DEPTH);
    applyPendingTarget(*driver);
    const core::rect<s32> destination(0, 0, PREVIEW_SIZE, PREVIEW_SIZE);
    const core::rect<s32> source(0, 0, texture.getWidth(), texture.getHeight());
    // The textured material blends by the texels' own alpha.
    driver->get2DDrawer()->draw2DImage(&texture, destination, source, nullptr, nullptr, false);
    driver->flush(1);
    if (saved.hasTarget()) mPreviewBytes = readBackPlane(PREVIEW_SIZE, PREVIEW_SIZE, PLANE_COLOUR);

    texture.setDebugReplacement(savedReplacement.get());
    mCurrentView->frozen = savedFrozen;
    setActiveView(savedActive);
  }
  mSuppressEvents = savedSuppress;
}

// ---- the pixels of a mip level ----

void CDebugger::sendTexturePixels(u16 id, u16 level) {
  if (!mRunning) return;
  video::IVideoDriver* driver = getDriver();
  const video::ITexturePtr texture = textureOf(driver, id);
  if (!texture) return;
  const s32 width = texture->getWidth(), height = texture->getHeight();
  s32 w = std::max(width, 1), h = std::max(height, 1);
  // Levels past the texture's own end at 1 x 1; halving stops there.
  for (u32 i = 0; i < level && (w > 1 || h > 1); ++i) {
    w = std::max(w / 2, 1);
    h = std::max(h / 2, 1);
  }
  const s32 sx = std::max(width / w, 1), sy = std::max(height / h, 1);

  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  const bool savedSuppress = mSuppressEvents;
  CReadbackScope saved(*driver, mInspection.readbackTarget, mInspection.readbackTargetTried);
  driver->setClearColor(BACKDROP);
  video::CMaterialRendererManager* renderers = driver->getMaterialRendererManager();
  video::CMaterialPtr material =
      renderers ? renderers->createMaterialInstance(driver, video::EBMR_UNLIT_TEXTURED, 0, "debugger texture pixels")
                : nullptr;
  if (material) {
    const s32 parameter = video::C2DDrawer::findTextureParameter(*material);
    if (parameter >= 0) material->setParameter(u16(parameter), 0, texture.get());
  }
  const SSamplerState savedSampler = samplerStateOf(*texture);
  SSamplerState plain = savedSampler;
  plain.minFilter = video::ETFT_NEAREST_MIPMAP_NEAREST;
  plain.magFilter = video::ETFT_NEAREST;
  for (u32& wrap : plain.wrap) wrap = video::ETC_CLAMP_TO_EDGE;
  plain.secondValue = 0.0f;
  plain.maxAnisotropy = 1.0f;
  applySamplerState(*texture, plain);

  // The tiles in the order they are sent: the level's rows from the top,
  // each from the left.
  struct STile {
    s32 x, y, width, height;
  };
  std::vector<STile> tiles;
  for (s32 y = 0; y < h; y += TILE_SIZE)
    for (s32 x = 0; x < w; x += TILE_SIZE) tiles.push_back({x, y, std::min(TILE_SIZE, w - x), std::min(TILE_SIZE, h - y)});

  // The tiles go through the target a sheet at a time, each at its own
  // place: a sheet is cleared to the backdrop, drawn and flushed once, then
  // read back tile by tile, so that only its first read-back waits for the
  // drawing.
  const bool hasTarget = saved.hasTarget();
  const core::dimension2d<s32> sheet = saved.targetSize();
  const size_t columns = size_t(std::clamp(sheet.Width / TILE_SIZE, 1, SHEET_TILES));
  const size_t rows = size_t(std::clamp(sheet.Height / TILE_SIZE, 1, SHEET_TILES));
  const auto place = [&](size_t slot, const STile& tile) {
    const s32 left = s32(slot % columns) * TILE_SIZE, top = s32(slot / columns) * TILE_SIZE;
    return core::rect<s32>(left, top, left + tile.width, top + tile.height);
  };
  const video::SColor white(0xFFFFFFFFu);
  const video::SColor corners[4] = {white, white, white, white};
  for (size_t first = 0; first < tiles.size(); first += columns * rows) {
    const size_t count = std::min(columns * rows, tiles.size() - first);
    const bool drawn = material && hasTarget;
    if (drawn) {
      const size_t usedColumns = std::min(count, columns), usedRows = (count + columns - 1) / columns;
      saved.confine(s32(usedColumns) * TILE_SIZE, s32(usedRows) * TILE_SIZE);
      mSuppressEvents = true;
      // Each tile starts on the grey backdrop, with the depth the
      // renderer's test passes.
      driver->clearBuffers(video::ECB_COLOR | video::ECB_DEPTH);
      applyPendingTarget(*driver);
      const bool bracket = driver->getMode2D() != 1;
      if (bracket) driver->begin2D();
      driver->setMaterial(material);
      for (size_t slot = 0; slot < count; ++slot) {
        const STile& tile = tiles[first + slot];
        driver->draw2DImageQuad(place(slot, tile),
                                core::rect<s32>(tile.x * sx, tile.y * sy, (tile.x + tile.width) * sx,
                                                (tile.y + tile.height) * sy),
                                corners, nullptr);
      }
      if (bracket) driver->end2D();
      driver->flush(1);
      mSuppressEvents = savedSuppress;
    }
    for (size_t slot = 0; slot < count; ++slot) {
      const STile& tile = tiles[first + slot];
      mPacket.Begin(PACKET_TEXTURE_PIXELS);
      mPacket.WriteUInt16(id);
      mPacket.WriteUInt16(level);
      mPacket.WriteUInt32(u32(w));
      mPacket.WriteUInt32(u32(h));
      mPacket.WriteUInt32(u32(tile.x));
      mPacket.WriteUInt32(u32(tile.y));
      mPacket.WriteUInt32(u32(tile.width));
      mPacket.WriteUInt32(u32(tile.height));
      mPacket.WriteUInt32(4);
      if (drawn) {
        // Read straight into the packet; a failed read sends the header
        // alone.
        const u32 header = mPacket.GetSize();
        u8* pixels = mPacket.Extend(u32(tile.width) * u32(tile.height) * 4);
        if (!readBackInto(place(slot, tile), PLANE_COLOUR, pixels)) mPacket.Truncate(header);
      }
      Send(mPacket);
    }
  }
  applySamplerState(*texture, savedSampler);
  mSuppressEvents = savedSuppress;
}

// ---- overrides and LOD templates ----

void CDebugger::overrideWithLodTemplate(video::ITexture& texture) {
  const u32 kind = texture.getType();
  // A 3D texture keeps whatever override it has.
  if (kind == video::ETT_3D) return;
  auto& templates = mInspection.lodTemplates[kind];
  const auto key = std::make_pair(texture.getWidth(), texture.getHeight());
  const auto found = templates.find(key);
  const video::ITexturePtr lod = found != templates.end() ? found->second : buildLodTemplate(kind, key.first, key.second);
  // No template (another kind than 2D, or no level-0 file): no override.
  setTextureReplacement(&texture, lod.get());
}

video::ITexturePtr CDebugger::buildLodTemplate(u32 kind, s32 width, s32 height) {
  if (kind != video::ETT_2D || width <= 0 || height <= 0) return nullptr;
  video::IVideoDriver* driver = getDriver();
  video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
  if (!textures) return nullptr;
  const std::string folder = io::getEnginePath() + LOD_TEMPLATE_FOLDER;
  const auto templateOf = [&](u32 n) {
    char name[48];
    std::snprintf(name, sizeof name, "lod_%u_32x32.tga", n);
    return textures->getTextureFromFile((folder + name).c_str());
  };
  const video::CImagePtr first = templateOf(0);
  if (!first) return nullptr;

  const video::CImagePtr image =
      new video::CImage(TEXTURE_FORMAT_RGBA8, core::dimension2du(u32(width), u32(height)), true);
  tileLevel(*image, 0, *first);
  u32 n = 1;
  u32 w = u32(width), h = u32(height);
  for (u32 level = 1; (w > 1 || h > 1) && level < image->getLevelCount(); ++level) {
    if (w > 1) w /= 2;
    if (h > 1) h /= 2;
    // A missing file leaves the level as the image made it; the next
    // smaller level tries the same name.
    if (const video::CImagePtr tile = templateOf(n)) {
      tileLevel(*image, level, *tile);
      ++n;
    }
  }

  char name[64];
  std::snprintf(name, sizeof name, "lod_tex_%dx%d", width, height);
  // The template keeps its chain: mipmap creation (the driver's option 1)
  // is on while the texture is made.
  const bool mipmaps = driver->getOption(1);
  driver->setOption(1, true);
  video::ITexturePtr texture = textures->addTexture(name, image);
  driver->setOption(1, mipmaps);
  if (texture) mInspection.lodTemplates[kind][std::make_pair(width, height)] = texture;
  return texture;
}

// ---- reload and sampler state ----

bool CDebugger::reloadTexture(u16 id, const char* path) {
  video::IVideoDriver* driver = getDriver();
  const video::ITexturePtr texture = textureOf(driver, id);
  if (!texture) return false;
  if (!isConfinedPath(path)) {
    os::logf(ELL_WARNING, "debugger: reload of texture %u refused: \"%s\" leaves the engine's folders", u32(id),
             path ? path : "");
    return false;
  }
  return driver->getTextureManager()->reloadTexture(texture.get(), path);
}

void CDebugger::sendSamplerState(u16 id) {
  const video::ITexturePtr texture = textureOf(getDriver(), id);
  if (!texture) return;
  const SSamplerState state = samplerStateOf(*texture);
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  mPacket.Begin(PACKET_SAMPLER_STATE);
  mPacket.WriteUInt32(id);
  mPacket.WriteUInt32(state.minFilter);
  mPacket.WriteUInt32(state.magFilter);
  for (u32 wrap : state.wrap) mPacket.WriteUInt32(wrap);
  mPacket.WriteBool(state.compareMode);
  mPacket.WriteUInt32(state.compareFunction);
  mPacket.WriteFloat(state.maxAnisotropy);
  mPacket.WriteFloat(state.secondValue);
  mPacket.WriteFloat(state.minLod);
  mPacket.WriteFloat(state.maxLod);
  Send(mPacket);
}

void CDebugger::setSamplerState(u16 id, const SSamplerState& state) {
  const video::ITexturePtr texture = textureOf(getDriver(), id);
  if (texture) applySamplerState(*texture, state);
}

}  // namespace orvane::debugger
