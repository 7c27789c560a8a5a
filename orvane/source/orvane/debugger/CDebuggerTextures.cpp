// The debugger's replacement textures: one 1 x 1 texture per texture kind,
// which the driver binds for every texture while the active view switches
// texture fetches off, and the override a client puts on one texture
// (command 18).
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "orvane/debugger/CDebugger.h"
#include "orvane/debugger/viewOptions.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::debugger {

namespace {

// Red, green and blue full, alpha a quarter: the bytes FF FF FF 40.
constexpr u32 DEBUG_TEXEL = 0x40FFFFFF;

// "debugger_tex1x1_" and the kind's name, spaces as "_", lower case.
void debugTextureName(u32 kind, char (&name)[64]) {
  std::snprintf(name, sizeof name, "debugger_tex1x1_%s", video::TextureTypeNames[kind]);
  for (char* c = name; *c; ++c)
    *c = *c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
}

}  // namespace

video::ITexture* CDebugger::findDebugTexture(u32 kind) const {
  return kind < video::ETT_COUNT ? mDebugTextures[kind].get() : nullptr;
}

video::ITexture* CDebugger::getDebugTexture(u32 kind) {
  if (kind >= video::ETT_COUNT) return nullptr;
  if (mDebugTextures[kind]) return mDebugTextures[kind].get();
  video::IVideoDriver* driver = getDriver();
  if (!driver) return nullptr;

  video::STextureDesc desc;
  desc.Type = kind;
  desc.PixelFormat = 15;  // R8G8B8A8
  desc.Layout = 0;
  desc.Usage = 0;
  desc.Width = 1;
  desc.Height = 1;
  desc.Depth = 1;
  desc.HasMipmaps = 0;
  desc.IsRenderTarget = 0;
  desc.Listed = 0;
  desc.Flags = 1;  // a debug texture
  char name[64];
  debugTextureName(kind, name);
  // A refusal is logged by the driver; nothing is kept, so the next request
  // asks again.
  mDebugTextures[kind] = driver->addTexture(name, desc);
  video::ITexture* texture = mDebugTextures[kind].get();
  if (!texture) return nullptr;

  u8 texel[4];
  std::memcpy(texel, &DEBUG_TEXEL, sizeof texel);
  for (u32 face = 0; face < texture->getFaceCount(); ++face) {
    if (void* data = texture->lock(1, face, 0)) {
      std::memcpy(data, texel, sizeof texel);
      texture->unlock();
    }
  }
  texture->setMinFilter(video::ETFT_NEAREST);
  texture->setMagFilter(video::ETFT_NEAREST);
  return texture;
}

void CDebugger::releaseDriverObjects(const video::IVideoDriver* driver) {
  for (video::ITexturePtr& texture : mDebugTextures)
    if (texture && texture->getDriver() == driver) texture = nullptr;
  for (auto& templates : mInspection.lodTemplates)
    for (auto it = templates.begin(); it != templates.end();)
      it = it->second && it->second->getDriver() == driver ? templates.erase(it) : std::next(it);
  if (mInspection.readbackTarget && mInspection.readbackTarget->getDriver() == driver) {
    mInspection.readbackTarget = nullptr;
    mInspection.readbackTargetTried = false;
  }
}

void CDebugger::setTextureReplacement(video::ITexture* texture, video::ITexture* replacement) {
  // The pointer takes its reference to the new one before it lets the old
  // one go: setting the same replacement again keeps it alive.
  if (texture) texture->setDebugReplacement(replacement);
}

void CDebugger::overrideTexture(u16 id, u32 mode) {
  video::IVideoDriver* driver = getDriver();
  video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
  const video::ITexturePtr texture = textures ? textures->getTexture(id) : nullptr;
  if (!texture) return;
  switch (mode) {
    case 0:
      texture->setDebugReplacement(nullptr);
      break;
    case 2:
      // A kind the driver cannot make leaves the texture without override.
      setTextureReplacement(texture.get(), getDebugTexture(texture->getType()));
      break;
    case 1:
      overrideWithLodTemplate(*texture);
      break;
    default:
      // Other modes change nothing.
      break;
  }
}

video::ITexture* getTextureOverride(const video::ITexture* texture, u32 textureType) {
  const SDebugView* view = getActiveView();
  if (view && view->noTextureFetch) {
    CDebugger* debugger = CDebugger::getInstance();
    if (video::ITexture* debugTexture = debugger ? debugger->getDebugTexture(textureType) : nullptr)
      return debugTexture;
  }
  return texture ? texture->getDebugReplacement().get() : nullptr;
}

}  // namespace orvane::debugger
