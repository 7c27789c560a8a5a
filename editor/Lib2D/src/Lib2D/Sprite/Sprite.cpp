// The sprite's arrays, its binary data, its rectangles and its textures.
#include "Lib2D/src/Lib2D/Sprite/Sprite.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "SpriteManager/SpriteManager.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"

static_assert(std::endian::native == std::endian::little, "sprite data is read in place as little-endian");

namespace {

// Bytes of the header of binary sprite data.
constexpr std::size_t kSpriteHeaderSize = 16;

constexpr std::size_t SpriteRoundUp4(std::size_t bytes) { return (bytes + 3) & ~static_cast<std::size_t>(3); }

// x + width of a module: a sprite text's 32-bit position may lie at the end
// of the int range, where the sum stops.
std::int32_t SpriteSaturatedSum(std::int32_t position, std::int32_t size) {
  const std::int64_t sum = std::int64_t{position} + size;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                             std::numeric_limits<std::int32_t>::max()));
}

std::uint16_t SpriteReadU16(const std::uint8_t* at) {
  std::uint16_t value;
  std::memcpy(&value, at, sizeof(value));
  return value;
}

// Whether the count values are all below the limit (at most 65,535),
// eight a step.
bool SpriteAllBelow(const std::uint16_t* values, std::uint32_t count, std::uint32_t limit) {
  using Lanes = std::uint16_t __attribute__((vector_size(16)));
  using MaskLanes = std::int16_t __attribute__((vector_size(16)));
  const Lanes limitLanes = Lanes{} + static_cast<std::uint16_t>(limit);
  MaskLanes outsideLanes{};
  std::uint32_t k = 0;
  for (; k + 8 <= count; k += 8) {
    Lanes value;
    std::memcpy(&value, values + k, sizeof(value));
    outsideLanes |= value >= limitLanes;
  }
  unsigned outside = 0;
  for (int lane = 0; lane < 8; ++lane) outside |= static_cast<std::uint16_t>(outsideLanes[lane]);
  for (; k < count; ++k) outside |= static_cast<unsigned>(values[k] >= limit);
  return outside == 0;
}

}  // namespace

// The bytes of the arrays that follow the header in the file.
std::size_t CSprite::SpriteFileArrayBytes(const SCounts& c) {
  return std::size_t{c.Modules} * (1 + 1 + 4 + 2 + 2 + 2 + 2) + std::size_t{c.FModules} * (2 + 1 + 2 + 2) +
         std::size_t{c.Frames} * (1 + 2 + 1) + std::size_t{c.Rects} * (2 * 4) +
         std::size_t{c.AFrames} * (2 + 1 + 1 + 2 + 2) + std::size_t{c.Anims} * (1 + 2);
}

CSprite::SCounts CSprite::SpriteHeaderCounts(const std::uint8_t* header) {
  SCounts counts;
  counts.Modules = SpriteReadU16(header + 4);
  counts.FModules = SpriteReadU16(header + 6);
  counts.Frames = SpriteReadU16(header + 8);
  counts.Rects = SpriteReadU16(header + 10);
  counts.AFrames = SpriteReadU16(header + 12);
  counts.Anims = SpriteReadU16(header + 14);
  return counts;
}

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
  m_frameBoxesReady = false;
  m_paintLists.clear();
  m_keptPaintQuads = 0;
}

void CSprite::Allocate(const SCounts& c) {
  // The arrays of the file first, in the file's order, module right taking
  // the file's 16-bit x and y: runs of them follow one another in the block
  // as in the file and are read in one piece (LoadArrays). The arrays the
  // file lacks come after.
  const std::size_t sizes[] = {
      c.Modules,     c.Modules,     c.Modules * 4,  c.Modules * 4,  c.Modules * 2, c.Modules * 2, c.FModules * 2,
      c.FModules,    c.FModules * 2, c.FModules * 2, c.Frames,      c.Frames * 2,  c.Frames,      c.Rects * 2,
      c.Rects * 2,   c.Rects * 2,   c.Rects * 2,    c.AFrames * 2,  c.AFrames,     c.AFrames,     c.AFrames * 2,
      c.AFrames * 2, c.Anims,       c.Anims * 2,    c.Modules * 4,  c.Modules * 4, c.Modules * 4, c.Frames * 2,
      c.Frames * 8};
  std::size_t total = 0;
  for (std::size_t size : sizes) total += SpriteRoundUp4(size);
  m_dataSize = total;
  // Not cleared: the loads fill every array but module right and bottom,
  // which stay 0 until textures are bound.
  m_data.reset(total != 0 ? new std::uint8_t[total] : nullptr);
  m_loadCursor = m_data.get();
  std::size_t index = 0;
  const auto next = [&](auto*& array) {
    array = reinterpret_cast<std::remove_reference_t<decltype(array)>>(m_loadCursor);
    m_loadCursor += SpriteRoundUp4(sizes[index++]);
  };
  next(m_moduleType);
  next(m_moduleImage);
  next(m_moduleColor);
  next(m_moduleRight);
  next(m_moduleWidth);
  next(m_moduleHeight);
  next(m_fmTarget);
  next(m_fmFlags);
  next(m_fmOffsetX);
  next(m_fmOffsetY);
  next(m_frameFModuleCount);
  next(m_frameFirstFModule);
  next(m_frameRectCount);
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
  next(m_moduleX);
  next(m_moduleY);
  next(m_moduleBottom);
  next(m_frameFirstRect);
  next(m_frameBox);
  m_loadCursor = nullptr;
  if (c.Modules != 0) {
    std::memset(m_moduleRight, 0, c.Modules * 4);
    std::memset(m_moduleBottom, 0, c.Modules * 4);
  }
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
  const SCounts counts = SpriteHeaderCounts(header);
  const orvane::s32 left = file->getSize() - file->getPos();
  if (left < 0 || static_cast<std::size_t>(left) < SpriteFileArrayBytes(counts)) return SPRITE_LOAD_SHORT;
  // Each array straight from the file into its place in the block.
  const auto read = [&file](void* to, std::size_t bytes) {
    return bytes == 0 || file->read(to, static_cast<orvane::u32>(bytes)) == static_cast<orvane::s32>(bytes);
  };
  return LoadArrays(SpriteReadU16(header + 2), counts, read);
}

int CSprite::LoadSpriteData(const void* data, std::size_t size) {
  Reset();
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (bytes == nullptr || size < 2) return SPRITE_LOAD_SHORT;
  if (SpriteReadU16(bytes) != kSpriteMagic) return SPRITE_LOAD_BAD_MAGIC;
  if (size < kSpriteHeaderSize) return SPRITE_LOAD_SHORT;
  const SCounts counts = SpriteHeaderCounts(bytes);
  if (size - kSpriteHeaderSize < SpriteFileArrayBytes(counts)) return SPRITE_LOAD_SHORT;
  const std::uint8_t* in = bytes + kSpriteHeaderSize;
  const auto read = [&in](void* to, std::size_t count) {
    if (count != 0) std::memcpy(to, in, count);
    in += count;
    return true;
  };
  return LoadArrays(SpriteReadU16(bytes + 2), counts, read);
}

template <class Read>
int CSprite::LoadArrays(std::uint16_t flags, const SCounts& counts, Read&& read) {
  Allocate(counts);
  m_flags = flags;
  const std::size_t m = counts.Modules, fm = counts.FModules, f = counts.Frames, r = counts.Rects,
                    af = counts.AFrames, a = counts.Anims;
  // x and y are 16-bit in the file: they are read one after the other into
  // the right array (free until textures are bound) and widened with their
  // sign.
  auto* x16 = reinterpret_cast<std::int16_t*>(m_moduleRight);
  std::int16_t* const y16 = x16 + m;
  struct SArrayPlace {
    void* To;
    std::size_t Bytes;
  };
  const SArrayPlace places[] = {
      {m_moduleType, m},      {m_moduleImage, m},           {m_moduleColor, m * 4},   {x16, m * 2},
      {y16, m * 2},           {m_moduleWidth, m * 2},       {m_moduleHeight, m * 2},  {m_fmTarget, fm * 2},
      {m_fmFlags, fm},        {m_fmOffsetX, fm * 2},        {m_fmOffsetY, fm * 2},    {m_frameFModuleCount, f},
      {m_frameFirstFModule, f * 2}, {m_frameRectCount, f},  {m_rectX, r * 2},         {m_rectY, r * 2},
      {m_rectWidth, r * 2},   {m_rectHeight, r * 2},        {m_afFrame, af * 2},      {m_afTime, af},
      {m_afFlags, af},        {m_afOffsetX, af * 2},        {m_afOffsetY, af * 2},    {m_animAFrameCount, a},
      {m_animFirstAFrame, a * 2}};
  // Arrays that follow one another in the block as in the file, without
  // padding between them, are taken in one read.
  constexpr std::size_t kPlaces = sizeof(places) / sizeof(places[0]);
  for (std::size_t i = 0; i < kPlaces;) {
    auto* const to = static_cast<std::uint8_t*>(places[i].To);
    std::size_t bytes = places[i].Bytes;
    for (++i; i < kPlaces && places[i].To == to + bytes; ++i) bytes += places[i].Bytes;
    if (bytes != 0 && !read(to, bytes)) {
      Reset();
      return SPRITE_LOAD_SHORT;
    }
  }
  for (std::size_t i = 0; i < m; ++i) m_moduleX[i] = x16[i];
  for (std::size_t i = 0; i < m; ++i) m_moduleY[i] = y16[i];
  // The bottoms are still as Allocate cleared them; the rights held x and y.
  if (m != 0) std::memset(m_moduleRight, 0, m * 4);
  return FinishLoad();
}

int CSprite::FinishLoad() {
  // The frames' runs, targets and first rectangles; naming earlier frames
  // only ends every descent through hyper frame modules, when drawing and
  // when measuring. The bounding boxes wait for their first use
  // (EnsureFrameBoxes).
  const std::uint32_t modules = m_moduleCount, fmodules = m_fmCount;
  const std::uint16_t* const targets = m_fmTarget;
  const std::uint8_t* const fmFlags = m_fmFlags;
  const std::uint8_t* const fmodulesOf = m_frameFModuleCount;
  const std::uint16_t* const firstFModules = m_frameFirstFModule;
  const std::uint8_t* const rectsOf = m_frameRectCount;
  std::uint16_t* const firstRects = m_frameFirstRect;
  const std::uint32_t frames = m_frameCount;
  std::uint32_t firstRect = 0, next = 0;
  bool tiled = true;
  std::uint32_t frame = 0;
  {
    // Eight frames a step: the running sums of their rectangle and frame
    // module counts in 16-bit lanes, from the totals so far. First
    // rectangles are stored 16-bit anyway. The runs' starts are compared in
    // 16 bits: a start can match wrongly only once the runs so far pass
    // 65,535 frame modules, and then they do not all end inside the frame
    // modules, which the check below asks as well.
    using Lanes = std::uint16_t __attribute__((vector_size(16)));
    using ByteLanes = std::uint8_t __attribute__((vector_size(8)));
    using MaskLanes = std::int16_t __attribute__((vector_size(16)));
    const auto runningSums = [](Lanes counts) {
      counts += __builtin_shufflevector(counts, Lanes{}, 8, 0, 1, 2, 3, 4, 5, 6);
      counts += __builtin_shufflevector(counts, Lanes{}, 8, 8, 0, 1, 2, 3, 4, 5);
      return counts + __builtin_shufflevector(counts, Lanes{}, 8, 8, 8, 8, 0, 1, 2, 3);
    };
    MaskLanes apart{};
    for (; frame + 8 <= frames; frame += 8) {
      ByteLanes rectBytes, fmoduleBytes;
      std::memcpy(&rectBytes, rectsOf + frame, sizeof(rectBytes));
      std::memcpy(&fmoduleBytes, fmodulesOf + frame, sizeof(fmoduleBytes));
      const Lanes rects = __builtin_convertvector(rectBytes, Lanes);
      const Lanes fmoduleCounts = __builtin_convertvector(fmoduleBytes, Lanes);
      const Lanes rectSums = runningSums(rects), fmoduleSums = runningSums(fmoduleCounts);
      const Lanes starts = rectSums - rects + static_cast<std::uint16_t>(firstRect);
      std::memcpy(firstRects + frame, &starts, sizeof(starts));
      Lanes runStarts;
      std::memcpy(&runStarts, firstFModules + frame, sizeof(runStarts));
      apart |= runStarts != fmoduleSums - fmoduleCounts + static_cast<std::uint16_t>(next);
      firstRect += rectSums[7];
      next += fmoduleSums[7];
    }
    for (int lane = 0; lane < 8; ++lane) tiled &= apart[lane] == 0;
  }
  for (; frame < frames; ++frame) {
    firstRects[frame] = static_cast<std::uint16_t>(firstRect);
    firstRect += rectsOf[frame];
    tiled &= firstFModules[frame] == next;
    next += fmodulesOf[frame];
  }
  if (tiled && next <= fmodules) {
    if (!TiledTargetsInside(next)) return FailLoad();
  } else {
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
      const std::uint32_t first = firstFModules[frame], last = first + fmodulesOf[frame];
      if (last > fmodules) return FailLoad();
      // A hyper frame module names an earlier frame, any other a module.
      bool outside = false;
      for (std::uint32_t k = first; k < last; ++k)
        outside |= targets[k] >= ((fmFlags[k] & SPRITE_HYPER_FM) != 0 ? frame : modules);
      if (outside) return FailLoad();
    }
  }
  if (firstRect > m_rectCount) return FailLoad();
  // Animation runs laid out one after another are checked as one run.
  const std::uint32_t aframes = m_afCount, anims = m_animCount;
  const std::uint16_t* const afFrames = m_afFrame;
  std::uint32_t nextAFrame = 0;
  bool tiledAnims = true;
  for (std::uint32_t anim = 0; anim < anims; ++anim) {
    const std::uint32_t first = m_animFirstAFrame[anim], last = first + m_animAFrameCount[anim];
    if (last > aframes) return FailLoad();
    tiledAnims &= first == nextAFrame;
    nextAFrame = last;
  }
  if (tiledAnims) {
    if (!SpriteAllBelow(afFrames, nextAFrame, frames)) return FailLoad();
  } else {
    for (std::uint32_t anim = 0; anim < anims; ++anim) {
      const std::uint32_t first = m_animFirstAFrame[anim];
      if (!SpriteAllBelow(afFrames + first, m_animAFrameCount[anim], frames)) return FailLoad();
    }
  }
  m_frameBoxesReady = false;
  return SPRITE_LOAD_OK;
}

void CSprite::ComputeFrameBoxes() const {
  // In frame order: a hyper frame module takes the box of an earlier frame,
  // already worked out (the load checked every target).
  for (std::uint32_t frame = 0; frame < m_frameCount; ++frame) {
    const std::uint32_t first = m_frameFirstFModule[frame], last = first + m_frameFModuleCount[frame];
    // GetFModuleRect at (0, 0) without flags, written out.
    int minX = 0x40000000, minY = 0x40000000, maxX = -0x40000000, maxY = -0x40000000;
    for (std::uint32_t k = first; k < last; ++k) {
      const std::uint32_t target = m_fmTarget[k];
      const int offsetX = m_fmOffsetX[k], offsetY = m_fmOffsetY[k];
      int left, top, width, height;
      if ((m_fmFlags[k] & SPRITE_HYPER_FM) != 0) {
        const std::int16_t* box = m_frameBox + target * 4;
        width = box[2];
        height = box[3];
        // GetFrameRect with the frame module's own flags.
        left = offsetX - ((m_fmFlags[k] & SPRITE_FLIP_X) != 0 ? box[0] + width : -box[0]);
        top = offsetY - ((m_fmFlags[k] & SPRITE_FLIP_Y) != 0 ? box[1] + height : -box[1]);
      } else {
        if (m_moduleType[target] == SPRITE_MODULE_IGNORED) continue;
        left = offsetX;
        top = offsetY;
        width = m_moduleWidth[target];
        height = m_moduleHeight[target];
      }
      // The corners as a 16-bit rectangle holds them.
      minX = std::min<int>(minX, static_cast<std::int16_t>(left));
      minY = std::min<int>(minY, static_cast<std::int16_t>(top));
      maxX = std::max<int>(maxX, static_cast<std::int16_t>(left + width));
      maxY = std::max<int>(maxY, static_cast<std::int16_t>(top + height));
    }
    std::int16_t* box = m_frameBox + frame * 4;
    box[0] = static_cast<std::int16_t>(minX);
    box[1] = static_cast<std::int16_t>(minY);
    box[2] = static_cast<std::int16_t>(maxX - minX);
    box[3] = static_cast<std::int16_t>(maxY - minY);
  }
  m_frameBoxesReady = true;
}

bool CSprite::TiledTargetsInside(std::uint32_t covered) const {
  const std::uint16_t modules = m_moduleCount;
  const std::uint16_t* const targets = m_fmTarget;
  const std::uint8_t* const fmFlags = m_fmFlags;
  const std::uint16_t* const firstFModules = m_frameFirstFModule;
  const std::uint32_t frames = m_frameCount;
  // Frame modules in ascending order: the frame holding k is the last one
  // whose run starts at or before it.
  std::uint32_t frame = 0;
  const auto hyperInside = [&](std::uint32_t k) {
    while (frame + 1 < frames && firstFModules[frame + 1] <= k) ++frame;
    return targets[k] < frame;
  };
  // Sixteen frame modules a step as two vectors of 16-bit lanes: a lane is
  // outside when its flags lack the hyper bit and its target is not below
  // the module count; the few hyper frame modules are taken one by one.
  using Lanes = std::uint16_t __attribute__((vector_size(16)));
  using FlagBytes = std::uint8_t __attribute__((vector_size(16)));
  using MaskLanes = std::int16_t __attribute__((vector_size(16)));
  constexpr std::uint64_t kHyperBits = 0x1010101010101010ull;
  const Lanes moduleLimit = Lanes{} + modules;
  const Lanes hyperBit = Lanes{} + static_cast<std::uint16_t>(SPRITE_HYPER_FM);
  MaskLanes outsideLanes{};
  std::uint32_t k = 0;
  for (; k + 16 <= covered; k += 16) {
    Lanes lowTargets, highTargets;
    FlagBytes flags;
    std::memcpy(&lowTargets, targets + k, sizeof(lowTargets));
    std::memcpy(&highTargets, targets + k + 8, sizeof(highTargets));
    std::memcpy(&flags, fmFlags + k, sizeof(flags));
    // The flag bytes widened to the lanes of their targets.
    const auto lowFlags = reinterpret_cast<Lanes>(__builtin_shufflevector(flags, FlagBytes{}, 0, 16, 1, 17, 2, 18, 3,
                                                                          19, 4, 20, 5, 21, 6, 22, 7, 23));
    const auto highFlags = reinterpret_cast<Lanes>(__builtin_shufflevector(flags, FlagBytes{}, 8, 24, 9, 25, 10, 26,
                                                                           11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
    outsideLanes |= ((lowFlags & hyperBit) == Lanes{}) & (lowTargets >= moduleLimit);
    outsideLanes |= ((highFlags & hyperBit) == Lanes{}) & (highTargets >= moduleLimit);
    std::uint64_t low, high;
    std::memcpy(&low, fmFlags + k, sizeof(low));
    std::memcpy(&high, fmFlags + k + 8, sizeof(high));
    if (((low | high) & kHyperBits) == 0) continue;
    for (low &= kHyperBits; low != 0; low &= low - 1)
      if (!hyperInside(k + static_cast<std::uint32_t>(std::countr_zero(low)) / 8)) return false;
    for (high &= kHyperBits; high != 0; high &= high - 1)
      if (!hyperInside(k + 8 + static_cast<std::uint32_t>(std::countr_zero(high)) / 8)) return false;
  }
  unsigned outside = 0;
  for (int lane = 0; lane < 8; ++lane) outside |= static_cast<std::uint16_t>(outsideLanes[lane]);
  for (; k < covered; ++k) {
    if ((fmFlags[k] & SPRITE_HYPER_FM) == 0)
      outside |= static_cast<unsigned>(targets[k] >= modules);
    else if (!hyperInside(k))
      return false;
  }
  return outside == 0;
}

int CSprite::FailLoad() {
  Reset();
  return SPRITE_LOAD_BAD_INDEX;
}

void CSprite::GetFrameBox(int frame, int (&box)[4]) const {
  EnsureFrameBoxes();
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
  m_paintLists.clear();
  m_keptPaintQuads = 0;
  for (int i = 0; i < m_imageCount; ++i) m_textures[i] = textures[i];
  for (int module = 0; module < m_moduleCount; ++module) {
    if (!IsImageModule(module)) continue;
    m_moduleRight[module] = SpriteSaturatedSum(m_moduleX[module], m_moduleWidth[module]);
    m_moduleBottom[module] = SpriteSaturatedSum(m_moduleY[module], m_moduleHeight[module]);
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
  m_paintLists.clear();
  m_keptPaintQuads = 0;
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
  EnsureFrameBoxes();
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
