// Sprite drawing: frames walk their frame modules, hyper frame modules draw
// their frames, image modules become one textured 2D quad each, cut by the
// clip rectangle all sprites share.
#include "Lib2D/src/Lib2D/Sprite/Sprite.h"

#include "Orvane/MainOrvaneDevice.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/debugger/profiler.h"

namespace {

orvane::core::rect<std::int32_t>& SpriteDrawClip() {
  static orvane::core::rect<std::int32_t> clip(0, 0, 0, 0);
  return clip;
}

}  // namespace

void CSprite::SetClip(int x, int y, int width, int height) {
  SpriteDrawClip() = orvane::core::rect<std::int32_t>(x, y, x + width, y + height);
}

const orvane::core::rect<std::int32_t>& CSprite::GetClip() { return SpriteDrawClip(); }

CSpriteClipScope::CSpriteClipScope(int mode, const orvane::core::rect<std::int32_t>& clip) : m_saved(CSprite::GetClip()) {
  if (mode == 1) CSprite::SetClip(clip.UpperLeftCorner.X, clip.UpperLeftCorner.Y, clip.getWidth(), clip.getHeight());
}

CSpriteClipScope::~CSpriteClipScope() {
  CSprite::SetClip(m_saved.UpperLeftCorner.X, m_saved.UpperLeftCorner.Y, m_saved.getWidth(), m_saved.getHeight());
}

void CSprite::PaintFrame(int frame, float x, float y, int flags, int alpha) {
  tbx::debugger::ProfilerScope scope("CSprite::PaintFrame", nullptr, tbx::debugger::DefaultCategory());
  if (frame < 0 || frame >= m_frameCount) return;
  for (int i = 0; i < m_frameFModuleCount[frame]; ++i) PaintFModule(frame, i, x, y, flags, alpha);
}

void CSprite::PaintFModule(int frame, int i, float x, float y, int flags, int alpha) {
  if (frame < 0 || frame >= m_frameCount || i < 0 || i >= m_frameFModuleCount[frame]) return;
  const int k = m_frameFirstFModule[frame] + i;
  const int own = m_fmFlags[k];
  const int target = m_fmTarget[k];
  const float dx = m_scaleX * static_cast<float>(m_fmOffsetX[k]);
  const float dy = m_scaleY * static_cast<float>(m_fmOffsetY[k]);
  x = (flags & SPRITE_FLIP_X) != 0 ? x - dx : x + dx;
  y = (flags & SPRITE_FLIP_Y) != 0 ? y - dy : y + dy;
  if ((own & SPRITE_HYPER_FM) != 0) {
    // Loading lets a hyper frame module name earlier frames only, so this
    // descent ends.
    if (target >= frame) return;
    PaintFrame(target, static_cast<float>(static_cast<int>(x)), static_cast<float>(static_cast<int>(y)), flags ^ own,
               alpha);
    return;
  }
  if (target >= m_moduleCount) return;
  if ((flags & SPRITE_FLIP_X) != 0) x -= static_cast<float>(static_cast<int>(m_scaleX * m_moduleWidth[target]));
  if ((flags & SPRITE_FLIP_Y) != 0) y -= static_cast<float>(static_cast<int>(m_scaleY * m_moduleHeight[target]));
  DrawModule(target, x, y, own ^ flags, alpha);
}

void CSprite::DrawModule(int module, float x, float y, int flags, int alpha) {
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::video::IVideoDriver* driver = device != nullptr ? device->GetVideoDriver() : nullptr;
  if (driver == nullptr || module < 0 || module >= m_moduleCount) return;
  if (IsIgnoredModule(module) || !IsImageModule(module)) return;
  // Textures not bound yet, or an image past them: nothing to sample.
  const int image = m_moduleImage[module];
  if (!m_textures || image >= m_imageCount) return;
  int left = m_moduleX[module], right = m_moduleRight[module];
  int top = m_moduleY[module], bottom = m_moduleBottom[module];
  if ((flags & SPRITE_FLIP_X) != 0) std::swap(left, right);
  if ((flags & SPRITE_FLIP_Y) != 0) std::swap(top, bottom);
  const orvane::core::rect<std::int32_t> source(left, top, right, bottom);
  const orvane::core::rect<std::int32_t> destination(
      static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + m_scaleX * m_moduleWidth[module]),
      static_cast<int>(y + m_scaleY * m_moduleHeight[module]));
  orvane::video::SColor color = m_color;
  color.setAlpha(static_cast<std::uint32_t>(alpha));
  const orvane::video::SColor colors[4] = {color, color, color, color};
  tbx::debugger::ProfilerScope scope("CSprite::DrawModule", nullptr, tbx::debugger::DefaultCategory());
  driver->get2DMaterial(m_textures[image].get(), (alpha & 0xFF) == 255);
  driver->draw2DImageQuad(destination, source, colors, &SpriteDrawClip());
}
