// Sprite drawing: frames walk their frame modules, hyper frame modules draw
// their frames, image modules become one textured 2D quad each, cut by the
// clip rectangle all sprites share.
#include "Lib2D/src/Lib2D/Sprite/Sprite.h"

#include <cmath>
#include <cstdlib>
#include <optional>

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

namespace {

// A whole number well inside the range where float sums stay exact.
bool SpriteDrawWhole(float value) {
  return std::fabs(value) < 4194304.0f && value == static_cast<float>(static_cast<int>(value));
}

orvane::video::IVideoDriver* SpriteDrawDriver() {
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  return device != nullptr ? device->GetVideoDriver() : nullptr;
}

}  // namespace

// What every module drawn by one call shares: the driver, whether profiler
// scopes are opened, the clip rectangle and the four corner colours.
struct CSprite::SDrawState {
  SDrawState(orvane::video::IVideoDriver* driver, orvane::video::SColor color, int alpha)
      : Driver(driver), Clip(&SpriteDrawClip()), Opaque((alpha & 0xFF) == 255) {
    // A scope for each frame and module drawn costs more than drawing it on
    // a driver that batches quads: they are opened while a capture or the
    // profiler's callbacks see them, and nothing else would.
    const tbx::debugger::Profiler& profiler = tbx::debugger::Profiler::GetInstance();
    Scopes = tbx::debugger::DefaultCategory().IsEnabled() && (profiler.IsCapturing() || profiler.HasCallbacks());
    color.setAlpha(static_cast<std::uint32_t>(alpha));
    for (orvane::video::SColor& corner : Colors) corner = color;
  }

  orvane::video::IVideoDriver* Driver;
  bool Scopes = false;
  const orvane::core::rect<std::int32_t>* Clip;
  bool Opaque;
  orvane::video::SColor Colors[4];
};

void CSprite::PaintFrame(int frame, float x, float y, int flags, int alpha) {
  SDrawState state(SpriteDrawDriver(), m_color, alpha);
  PaintFrameWith(state, frame, x, y, flags);
}

void CSprite::PaintFModule(int frame, int i, float x, float y, int flags, int alpha) {
  if (frame < 0 || frame >= m_frameCount || i < 0 || i >= m_frameFModuleCount[frame]) return;
  SDrawState state(SpriteDrawDriver(), m_color, alpha);
  if (state.Driver == nullptr) return;
  PaintFModuleWith(state, frame, m_frameFirstFModule[frame] + i, x, y, flags);
}

void CSprite::DrawModule(int module, float x, float y, int flags, int alpha) {
  SDrawState state(SpriteDrawDriver(), m_color, alpha);
  if (state.Driver == nullptr || module < 0 || module >= m_moduleCount) return;
  DrawModuleWith(state, module, x, y, flags);
}

void CSprite::PaintFrameWith(const SDrawState& state, int frame, float x, float y, int flags) {
  if (m_scaleX == 1.0f && m_scaleY == 1.0f && SpriteDrawWhole(x) && SpriteDrawWhole(y)) {
    PaintFrameWhole(state, frame, static_cast<int>(x), static_cast<int>(y), flags);
    return;
  }
  std::optional<tbx::debugger::ProfilerScope> scope;
  if (state.Scopes) scope.emplace("CSprite::PaintFrame", nullptr, tbx::debugger::DefaultCategory());
  if (state.Driver == nullptr || frame < 0 || frame >= m_frameCount) return;
  const int first = m_frameFirstFModule[frame], last = first + m_frameFModuleCount[frame];
  for (int k = first; k < last; ++k) PaintFModuleWith(state, frame, k, x, y, flags);
}

// PaintFrameWith at scale 1 from whole positions, in int: every position it
// reaches stays below 2^24, where float sums of whole numbers are exact, so
// it draws exactly what the float steps draw.
void CSprite::PaintFrameWhole(const SDrawState& state, int frame, int x, int y, int flags) {
  std::optional<tbx::debugger::ProfilerScope> scope;
  if (state.Scopes) scope.emplace("CSprite::PaintFrame", nullptr, tbx::debugger::DefaultCategory());
  if (state.Driver == nullptr || frame < 0 || frame >= m_frameCount) return;
  // The frame's quads as its first paint found them, unless someone sees
  // the scopes of the frames and modules inside.
  if (!state.Scopes && m_textures) {
    const SPaintList& list = GetPaintList(frame, flags);
    if (list.State == SPaintList::BUILT) {
      // The 2D material is asked for where the texture changes: between two
      // quads of this loop nothing else makes another material current.
      const SPaintQuad* materialOf = nullptr;
      for (const SPaintQuad& quad : list.Quads) {
        if (materialOf == nullptr || quad.Texture != materialOf->Texture) {
          state.Driver->get2DMaterial(quad.Texture, state.Opaque);
          materialOf = &quad;
        }
        state.Driver->draw2DImageQuad(
            orvane::core::rect<std::int32_t>(x + quad.Left, y + quad.Top, x + quad.Right, y + quad.Bottom),
            orvane::core::rect<std::int32_t>(quad.Source[0], quad.Source[1], quad.Source[2], quad.Source[3]),
            state.Colors, state.Clip);
      }
      return;
    }
  }
  const int first = m_frameFirstFModule[frame], last = first + m_frameFModuleCount[frame];
  const bool flipX = (flags & SPRITE_FLIP_X) != 0, flipY = (flags & SPRITE_FLIP_Y) != 0;
  // Held here: the driver's calls could change the sprite as far as the
  // compiler knows, which would read each array's address again per module.
  const std::uint8_t* const fmFlags = m_fmFlags;
  const std::uint16_t* const fmTarget = m_fmTarget;
  const std::int16_t* const fmOffsetX = m_fmOffsetX;
  const std::int16_t* const fmOffsetY = m_fmOffsetY;
  const std::int16_t* const moduleWidth = m_moduleWidth;
  const std::int16_t* const moduleHeight = m_moduleHeight;
  const int modules = m_moduleCount;
  for (int k = first; k < last; ++k) {
    const int own = fmFlags[k];
    const int target = fmTarget[k];
    const int mx = flipX ? x - fmOffsetX[k] : x + fmOffsetX[k];
    const int my = flipY ? y - fmOffsetY[k] : y + fmOffsetY[k];
    if ((own & SPRITE_HYPER_FM) != 0) {
      if (target >= frame) continue;
      // Past the whole range the float steps take over, from where they
      // would have been too.
      if (SpriteDrawWhole(static_cast<float>(mx)) && SpriteDrawWhole(static_cast<float>(my)))
        PaintFrameWhole(state, target, mx, my, flags ^ own);
      else
        PaintFrameWith(state, target, static_cast<float>(mx), static_cast<float>(my), flags ^ own);
      continue;
    }
    if (target >= modules) continue;
    const int width = moduleWidth[target], height = moduleHeight[target];
    const int left = flipX ? mx - width : mx, top = flipY ? my - height : my;
    DrawModuleAt(state, target, orvane::core::rect<std::int32_t>(left, top, left + width, top + height), own ^ flags);
  }
}

// With the driver there and k a frame module of the frame.
[[gnu::always_inline]] inline void CSprite::PaintFModuleWith(const SDrawState& state, int frame, int k, float x,
                                                             float y, int flags) {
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
    PaintFrameWith(state, target, static_cast<float>(static_cast<int>(x)), static_cast<float>(static_cast<int>(y)),
                   flags ^ own);
    return;
  }
  if (target >= m_moduleCount) return;
  if ((flags & SPRITE_FLIP_X) != 0) x -= static_cast<float>(static_cast<int>(m_scaleX * m_moduleWidth[target]));
  if ((flags & SPRITE_FLIP_Y) != 0) y -= static_cast<float>(static_cast<int>(m_scaleY * m_moduleHeight[target]));
  DrawModuleWith(state, target, x, y, own ^ flags);
}

// With the driver there and the module within the count.
[[gnu::always_inline]] inline void CSprite::DrawModuleWith(const SDrawState& state, int module, float x, float y,
                                                           int flags) {
  DrawModuleAt(state, module,
               orvane::core::rect<std::int32_t>(static_cast<int>(x), static_cast<int>(y),
                                                static_cast<int>(x + m_scaleX * m_moduleWidth[module]),
                                                static_cast<int>(y + m_scaleY * m_moduleHeight[module])),
               flags);
}

// An image module, not ignored, whose image is bound: IsIgnoredModule and
// IsImageModule written out, then the texture slots.
[[gnu::always_inline]] inline bool CSprite::SamplesTexture(int module) const {
  const int type = m_moduleType[module];
  if (type == SPRITE_MODULE_IGNORED) return false;
  if (m_fromText ? type != 0 : (m_flags & 1) != 0 && type != SPRITE_MODULE_IMAGE) return false;
  return m_textures && m_moduleImage[module] < m_imageCount;
}

// With the driver there and the module within the count.
[[gnu::always_inline]] inline void CSprite::DrawModuleAt(const SDrawState& state, int module,
                                                         const orvane::core::rect<std::int32_t>& destination,
                                                         int flags) {
  if (!SamplesTexture(module)) return;
  const int image = m_moduleImage[module];
  int left = m_moduleX[module], right = m_moduleRight[module];
  int top = m_moduleY[module], bottom = m_moduleBottom[module];
  if ((flags & SPRITE_FLIP_X) != 0) std::swap(left, right);
  if ((flags & SPRITE_FLIP_Y) != 0) std::swap(top, bottom);
  const orvane::core::rect<std::int32_t> source(left, top, right, bottom);
  std::optional<tbx::debugger::ProfilerScope> scope;
  if (state.Scopes) scope.emplace("CSprite::DrawModule", nullptr, tbx::debugger::DefaultCategory());
  state.Driver->get2DMaterial(m_textures[image].get(), state.Opaque);
  state.Driver->draw2DImageQuad(destination, source, state.Colors, state.Clip);
}

namespace {

// Paint lists hold positions this far from the frame's origin at the most,
// so that from any whole paint position they stay where float sums are exact.
constexpr int kSpriteDrawListReach = 1 << 21;
// And this many quads at the most: hyper frames can multiply them.
constexpr std::size_t kSpriteDrawListQuads = 1 << 16;
// The lists of one sprite keep this many quads together at the most (about
// 40 MB): frames painted after that draw without a list.
constexpr std::size_t kSpriteDrawKeptQuads = 1 << 20;

}  // namespace

const CSprite::SPaintList& CSprite::GetPaintList(int frame, int flags) {
  if (m_paintLists.empty()) m_paintLists.resize(static_cast<std::size_t>(m_frameCount) * 4);
  SPaintList& list = m_paintLists[static_cast<std::size_t>(frame) * 4 + static_cast<std::size_t>(flags & 3)];
  if (list.State == SPaintList::NOT_BUILT) {
    if (BuildPaintList(list.Quads, frame, 0, 0, flags) && m_keptPaintQuads + list.Quads.size() <= kSpriteDrawKeptQuads) {
      list.Quads.shrink_to_fit();
      list.State = SPaintList::BUILT;
      m_keptPaintQuads += list.Quads.size();
    } else {
      list.Quads = {};
      list.State = SPaintList::NOT_KEPT;
    }
  }
  return list;
}

// PaintFrameWhole and DrawModuleAt, writing down the quads instead of
// drawing them.
bool CSprite::BuildPaintList(std::vector<SPaintQuad>& quads, int frame, int x, int y, int flags) const {
  const int first = m_frameFirstFModule[frame], last = first + m_frameFModuleCount[frame];
  const bool flipX = (flags & SPRITE_FLIP_X) != 0, flipY = (flags & SPRITE_FLIP_Y) != 0;
  for (int k = first; k < last; ++k) {
    const int own = m_fmFlags[k];
    const int target = m_fmTarget[k];
    const int mx = flipX ? x - m_fmOffsetX[k] : x + m_fmOffsetX[k];
    const int my = flipY ? y - m_fmOffsetY[k] : y + m_fmOffsetY[k];
    if (std::abs(mx) > kSpriteDrawListReach || std::abs(my) > kSpriteDrawListReach) return false;
    if ((own & SPRITE_HYPER_FM) != 0) {
      if (target >= frame) continue;
      if (!BuildPaintList(quads, target, mx, my, flags ^ own)) return false;
      continue;
    }
    if (target >= m_moduleCount) continue;
    if (!SamplesTexture(target)) continue;
    const int image = m_moduleImage[target];
    if (quads.size() >= kSpriteDrawListQuads) return false;
    const int width = m_moduleWidth[target], height = m_moduleHeight[target];
    const int left = flipX ? mx - width : mx, top = flipY ? my - height : my;
    int sourceLeft = m_moduleX[target], sourceRight = m_moduleRight[target];
    int sourceTop = m_moduleY[target], sourceBottom = m_moduleBottom[target];
    if (((own ^ flags) & SPRITE_FLIP_X) != 0) std::swap(sourceLeft, sourceRight);
    if (((own ^ flags) & SPRITE_FLIP_Y) != 0) std::swap(sourceTop, sourceBottom);
    quads.push_back({left, top, left + width, top + height, {sourceLeft, sourceTop, sourceRight, sourceBottom},
                     m_textures[image].get()});
  }
  return true;
}
