// The sprite's arrays, its binary data, its rectangles and its textures.
#include "Lib2D/src/Lib2D/Sprite/Sprite.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "SpriteManager/SpriteManager.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"

static_assert(std::endian::native == std::endian::little, "sprite data is read in place as little-endian");

namespace {

// Bytes of the header of binary sprite data.
constexpr std::size_t kSpriteHeaderSize = 16;

constexpr std::size_t SpriteRoundUp4(std::size_t bytes) { return (bytes + 3) & ~static_cast<std::size_t>(3); }

// The bytes of the arrays that follow the header in the file.
std::size_t SpriteFileArrayBytes(std::uint32_t modules, std::uint32_t fmodules, std::uint32_t frames,
                                 std::uint32_t rects, std::uint32_t aframes, std::uint32_t anims) {
  return std::size_t{modules} * (1 + 1 + 4 + 2 + 2 + 2 + 2) + std::size_t{fmodules} * (2 + 1 + 2 + 2) +
         std::size_t{frames} * (1 + 2 + 1) + std::size_t{rects} * (2 * 4) + std::size_t{aframes} * (2 + 1 + 1 + 2 + 2) +
         std::size_t{anims} * (1 + 2);
}

std::uint16_t SpriteReadU16(const std::uint8_t* at) {
  std::uint16_t value;
  std::memcpy(&value, at, sizeof(value));
  return value;
}

}  // namespace

CSprite::CSprite() = default;

CSprite::~CSprite() {
  if (m_textureUsers > 1) m_textureUsers = 1;
  UnloadTextures();
}

void CSprite::Reset() {
  m_data.reset();
  m_dataSize = 0;
  m_flags = 0;
  m_moduleCount = m_fmCount = m_frameCount = m_rectCount = m_afCount = m_animCount = 0;
  m_fromText = false;
}

void CSprite::Allocate(const SCounts& c) {
  const std::size_t sizes[] = {
      c.Modules,     c.Modules,     c.Modules * 4, c.Modules * 2, c.Modules * 2,  c.Modules * 4, c.Modules * 4,
      c.Modules * 4, c.Modules * 4, c.FModules * 2, c.FModules,   c.FModules * 2, c.FModules * 2, c.Frames,
      c.Frames * 2,  c.Frames * 2,  c.Frames,      c.Frames * 8,  c.Rects * 2,    c.Rects * 2,   c.Rects * 2,
      c.Rects * 2,   c.AFrames * 2, c.AFrames,     c.AFrames,     c.AFrames * 2,  c.AFrames * 2, c.Anims,
      c.Anims * 2};
  std::size_t total = 0;
  for (std::size_t size : sizes) total += SpriteRoundUp4(size);
  m_dataSize = total;
  m_data.reset(total != 0 ? new std::uint8_t[total]() : nullptr);
  m_loadCursor = m_data.get();
  std::size_t index = 0;
  const auto next = [&](auto*& array) {
    array = reinterpret_cast<std::remove_reference_t<decltype(array)>>(m_loadCursor);
    m_loadCursor += SpriteRoundUp4(sizes[index++]);
  };
  next(m_moduleType);
  next(m_moduleImage);
  next(m_moduleColor);
  next(m_moduleWidth);
  next(m_moduleHeight);
  next(m_moduleX);
  next(m_moduleY);
  next(m_moduleRight);
  next(m_moduleBottom);
  next(m_fmTarget);
  next(m_fmFlags);
  next(m_fmOffsetX);
  next(m_fmOffsetY);
  next(m_frameFModuleCount);
  next(m_frameFirstFModule);
  next(m_frameFirstRect);
  next(m_frameRectCount);
  next(m_frameBox);
  next(m_rectX);
  next(m_rectY);
  next(m_rectWidth);
  next(m_rectHeight);
  next(m_afFrame);
  next(m_afTime);
  next(m_afFlags);
  next(m_afOffsetX);
  next(m_afOffsetY);
  next(m_animAFrameCount);
  next(m_animFirstAFrame);
  m_loadCursor = nullptr;
  m_moduleCount = static_cast<std::uint16_t>(c.Modules);
  m_fmCount = static_cast<std::uint16_t>(c.FModules);
  m_frameCount = static_cast<std::uint16_t>(c.Frames);
  m_rectCount = static_cast<std::uint16_t>(c.Rects);
  m_afCount = static_cast<std::uint16_t>(c.AFrames);
  m_animCount = static_cast<std::uint16_t>(c.Anims);
}

int CSprite::LoadSpriteData(const orvane::io::IReadFilePtr& file) {
  Reset();
  if (!file) return SPRITE_LOAD_SHORT;
  std::uint8_t header[kSpriteHeaderSize];
  if (file->read(header, sizeof(header)) != static_cast<orvane::s32>(sizeof(header))) return SPRITE_LOAD_SHORT;
  if (SpriteReadU16(header) != kSpriteMagic) return SPRITE_LOAD_BAD_MAGIC;
  const std::size_t bytes = SpriteFileArrayBytes(SpriteReadU16(header + 4), SpriteReadU16(header + 6),
                                                 SpriteReadU16(header + 8), SpriteReadU16(header + 10),
                                                 SpriteReadU16(header + 12), SpriteReadU16(header + 14));
  const orvane::s32 left = file->getSize() - file->getPos();
  if (left < 0 || static_cast<std::size_t>(left) < bytes) return SPRITE_LOAD_SHORT;
  std::vector<std::uint8_t> data(kSpriteHeaderSize + bytes);
  std::memcpy(data.data(), header, kSpriteHeaderSize);
  if (bytes != 0 &&
      file->read(data.data() + kSpriteHeaderSize, static_cast<orvane::u32>(bytes)) != static_cast<orvane::s32>(bytes))
    return SPRITE_LOAD_SHORT;
  return LoadSpriteData(data.data(), data.size());
}

int CSprite::LoadSpriteData(const void* data, std::size_t size) {
  Reset();
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (bytes == nullptr || size < 2) return SPRITE_LOAD_SHORT;
  if (SpriteReadU16(bytes) != kSpriteMagic) return SPRITE_LOAD_BAD_MAGIC;
  if (size < kSpriteHeaderSize) return SPRITE_LOAD_SHORT;
  SCounts counts;
  counts.Modules = SpriteReadU16(bytes + 4);
  counts.FModules = SpriteReadU16(bytes + 6);
  counts.Frames = SpriteReadU16(bytes + 8);
  counts.Rects = SpriteReadU16(bytes + 10);
  counts.AFrames = SpriteReadU16(bytes + 12);
  counts.Anims = SpriteReadU16(bytes + 14);
  const std::size_t need = SpriteFileArrayBytes(counts.Modules, counts.FModules, counts.Frames, counts.Rects,
                                                counts.AFrames, counts.Anims);
  if (size - kSpriteHeaderSize < need) return SPRITE_LOAD_SHORT;
  return LoadArrays(SpriteReadU16(bytes + 2), counts, bytes + kSpriteHeaderSize);
}

int CSprite::LoadArrays(std::uint16_t flags, const SCounts& counts, const std::uint8_t* in) {
  Allocate(counts);
  m_flags = flags;
  const auto copy = [&in](void* to, std::size_t bytes) {
    if (bytes != 0) std::memcpy(to, in, bytes);
    in += bytes;
  };
  const std::size_t m = counts.Modules, fm = counts.FModules, f = counts.Frames, r = counts.Rects,
                    af = counts.AFrames, a = counts.Anims;
  copy(m_moduleType, m);
  copy(m_moduleImage, m);
  copy(m_moduleColor, m * 4);
  // x and y are 16-bit in the file, widened with their sign.
  for (std::size_t i = 0; i < m; ++i, in += 2) {
    std::int16_t value;
    std::memcpy(&value, in, 2);
    m_moduleX[i] = value;
  }
  for (std::size_t i = 0; i < m; ++i, in += 2) {
    std::int16_t value;
    std::memcpy(&value, in, 2);
    m_moduleY[i] = value;
  }
  copy(m_moduleWidth, m * 2);
  copy(m_moduleHeight, m * 2);
  copy(m_fmTarget, fm * 2);
  copy(m_fmFlags, fm);
  copy(m_fmOffsetX, fm * 2);
  copy(m_fmOffsetY, fm * 2);
  copy(m_frameFModuleCount, f);
  copy(m_frameFirstFModule, f * 2);
  copy(m_frameRectCount, f);
  copy(m_rectX, r * 2);
  copy(m_rectY, r * 2);
  copy(m_rectWidth, r * 2);
  copy(m_rectHeight, r * 2);
  copy(m_afFrame, af * 2);
  copy(m_afTime, af);
  copy(m_afFlags, af);
  copy(m_afOffsetX, af * 2);
  copy(m_afOffsetY, af * 2);
  copy(m_animAFrameCount, a);
  copy(m_animFirstAFrame, a * 2);
  return FinishLoad();
}

int CSprite::FinishLoad() {
  const int checked = CheckIndices();
  if (checked < 0) {
    Reset();
    return checked;
  }
  ComputeFrames();
  return SPRITE_LOAD_OK;
}

int CSprite::CheckIndices() const {
  std::uint32_t rects = 0;
  for (std::uint32_t frame = 0; frame < m_frameCount; ++frame) {
    const std::uint32_t first = m_frameFirstFModule[frame], count = m_frameFModuleCount[frame];
    if (first + count > m_fmCount) return SPRITE_LOAD_BAD_INDEX;
    for (std::uint32_t k = first; k < first + count; ++k) {
      const std::uint32_t target = m_fmTarget[k];
      // A hyper frame module takes the box of an earlier frame: boxes are
      // worked out, and frames drawn, in frame order, so this also ends
      // every descent through hyper frame modules.
      if ((m_fmFlags[k] & SPRITE_HYPER_FM) != 0 ? target >= frame : target >= m_moduleCount)
        return SPRITE_LOAD_BAD_INDEX;
    }
    rects += m_frameRectCount[frame];
  }
  if (rects > m_rectCount) return SPRITE_LOAD_BAD_INDEX;
  for (std::uint32_t anim = 0; anim < m_animCount; ++anim) {
    const std::uint32_t first = m_animFirstAFrame[anim], count = m_animAFrameCount[anim];
    if (first + count > m_afCount) return SPRITE_LOAD_BAD_INDEX;
    for (std::uint32_t k = first; k < first + count; ++k)
      if (m_afFrame[k] >= m_frameCount) return SPRITE_LOAD_BAD_INDEX;
  }
  return SPRITE_LOAD_OK;
}

void CSprite::ComputeFrames() {
  std::uint32_t firstRect = 0;
  for (int frame = 0; frame < m_frameCount; ++frame) {
    m_frameFirstRect[frame] = static_cast<std::uint16_t>(firstRect);
    firstRect += m_frameRectCount[frame];
    int minX = 0x40000000, minY = 0x40000000, maxX = -0x40000000, maxY = -0x40000000;
    const int first = m_frameFirstFModule[frame];
    for (int j = 0; j < m_frameFModuleCount[frame]; ++j) {
      const int k = first + j;
      const bool hyper = (m_fmFlags[k] & SPRITE_HYPER_FM) != 0;
      if (!hyper && IsIgnoredModule(m_fmTarget[k])) continue;
      Rect16 rect;
      if (hyper) {
        GetFModuleRect(rect, frame, j, 0, 0, 0);
      } else {
        // GetFModuleRect at (0, 0) without flags, written out: the loop
        // runs over every frame module of the sprite.
        const int target = m_fmTarget[k], left = m_fmOffsetX[k], top = m_fmOffsetY[k];
        rect = Rect16(static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                      static_cast<std::int16_t>(left + m_moduleWidth[target]),
                      static_cast<std::int16_t>(top + m_moduleHeight[target]));
      }
      minX = std::min<int>(minX, rect.UpperLeftCorner.X);
      minY = std::min<int>(minY, rect.UpperLeftCorner.Y);
      maxX = std::max<int>(maxX, rect.LowerRightCorner.X);
      maxY = std::max<int>(maxY, rect.LowerRightCorner.Y);
    }
    std::int16_t* box = m_frameBox + frame * 4;
    box[0] = static_cast<std::int16_t>(minX);
    box[1] = static_cast<std::int16_t>(minY);
    box[2] = static_cast<std::int16_t>(maxX - minX);
    box[3] = static_cast<std::int16_t>(maxY - minY);
  }
}

void CSprite::GetFrameBox(int frame, int (&box)[4]) const {
  for (int i = 0; i < 4; ++i) box[i] = m_frameBox[frame * 4 + i];
}

void CSprite::GetReferenceRect(int r, int (&rect)[4]) const {
  rect[0] = m_rectX[r];
  rect[1] = m_rectY[r];
  rect[2] = m_rectWidth[r];
  rect[3] = m_rectHeight[r];
}

bool CSprite::IsImageModule(int module) const {
  // A sprite text keeps its own type numbers with the flags at 0: only its
  // IMAGE modules (type 0) are pieces of a texture, its shapes are not.
  if (m_fromText) return m_moduleType[module] == 0;
  return (m_flags & 1) == 0 || m_moduleType[module] == SPRITE_MODULE_IMAGE;
}

bool CSprite::IsIgnoredModule(int module) const { return m_moduleType[module] == SPRITE_MODULE_IGNORED; }

int CSprite::SetTextureNames(const orvane::io::IReadFilePtr& file, const std::vector<std::string>& names,
                             bool readCount) {
  m_textureUsers = 0;
  m_textureNames = names;
  if (readCount) {
    std::uint8_t count[2];
    if (!file || file->read(count, sizeof(count)) != static_cast<orvane::s32>(sizeof(count))) return SPRITE_LOAD_SHORT;
    m_imageCount = SpriteReadU16(count);
  }
  if (m_imageCount != names.size()) return SPRITE_LOAD_BAD_INDEX;
  for (int module = 0; module < m_moduleCount; ++module) {
    const bool namesImage = IsImageModule(module) && !IsIgnoredModule(module);
    if (namesImage && m_moduleImage[module] >= m_imageCount) return SPRITE_LOAD_BAD_INDEX;
  }
  return SPRITE_LOAD_OK;
}

int CSprite::BindTextures(const std::vector<orvane::video::ITexturePtr>& textures) {
  if (m_textures) {
    ++m_textureUsers;
    return 1;
  }
  if (textures.size() < m_imageCount) return SPRITE_LOAD_BAD_INDEX;
  ++m_textureUsers;
  m_textures.reset(new orvane::video::ITexturePtr[m_imageCount]);
  for (int i = 0; i < m_imageCount; ++i) m_textures[i] = textures[i];
  for (int module = 0; module < m_moduleCount; ++module) {
    if (!IsImageModule(module)) continue;
    m_moduleRight[module] = m_moduleX[module] + m_moduleWidth[module];
    m_moduleBottom[module] = m_moduleY[module] + m_moduleHeight[module];
  }
  return 0;
}

void CSprite::UnloadTextures() {
  if (m_textureUsers == 0) return;
  if (--m_textureUsers != 0 || !m_textures) return;
  for (int i = 0; i < m_imageCount; ++i) {
    orvane::video::ITexturePtr& slot = m_textures[i];
    if (!slot) continue;
    orvane::video::CTextureManager* manager =
        slot->getDriver() != nullptr ? slot->getDriver()->getTextureManager() : nullptr;
    if (manager != nullptr)
      manager->releaseTexture(slot);
    else
      slot = nullptr;
  }
  m_textures.reset();
}

int CSprite::AddTextureUser() {
  if (m_textureUsers == 0) {
    CSpriteManager* manager = CSpriteManager::GetSingleton();
    return manager != nullptr ? manager->LoadTextures(this) : -2;
  }
  ++m_textureUsers;
  return 1;
}

void CSprite::GetFModuleRect(Rect16& out, int frame, int i, int x, int y, int flags) const {
  const int k = m_frameFirstFModule[frame] + i;
  const int target = m_fmTarget[k];
  const int own = m_fmFlags[k];
  x = (flags & SPRITE_FLIP_X) != 0 ? x - m_fmOffsetX[k] : x + m_fmOffsetX[k];
  y = (flags & SPRITE_FLIP_Y) != 0 ? y - m_fmOffsetY[k] : y + m_fmOffsetY[k];
  if ((own & SPRITE_HYPER_FM) != 0) {
    GetFrameRect(out, target, x, y, own, 0, 0);
    return;
  }
  const int width = m_moduleWidth[target], height = m_moduleHeight[target];
  const int left = (flags & SPRITE_FLIP_X) != 0 ? x - width : x;
  const int top = (flags & SPRITE_FLIP_Y) != 0 ? y - height : y;
  out = Rect16(static_cast<std::int16_t>(left), static_cast<std::int16_t>(top), static_cast<std::int16_t>(left + width),
               static_cast<std::int16_t>(top + height));
}

void CSprite::GetFrameRect(Rect16& out, int frame, int x, int y, int flags, int offsetX, int offsetY) const {
  const std::int16_t* box = m_frameBox + frame * 4;
  const int bx = box[0], by = box[1], bw = box[2], bh = box[3];
  const int shiftX = (flags & SPRITE_FLIP_X) != 0 ? bx + bw + offsetX : offsetX - bx;
  const int shiftY = (flags & SPRITE_FLIP_Y) != 0 ? by + bh + offsetY : offsetY - by;
  const int left = x - shiftX, top = y - shiftY;
  out = Rect16(static_cast<std::int16_t>(left), static_cast<std::int16_t>(top), static_cast<std::int16_t>(left + bw),
               static_cast<std::int16_t>(top + bh));
}

void CSprite::GetAFrameRect(Rect16& out, int anim, int i, int x, int y, int flags, int offsetX, int offsetY) const {
  const int k = m_animFirstAFrame[anim] + i;
  offsetX = (flags & SPRITE_FLIP_X) != 0 ? offsetX + m_afOffsetX[k] : offsetX - m_afOffsetX[k];
  offsetY = (flags & SPRITE_FLIP_Y) != 0 ? offsetY + m_afOffsetY[k] : offsetY - m_afOffsetY[k];
  GetFrameRect(out, m_afFrame[k], x, y, flags ^ (m_afFlags[k] & 0x0F), offsetX, offsetY);
}
