// A 2D sprite: modules (rectangles of a texture), frames (placed modules or
// placed frames) and animations (timed placed frames), held in flat arrays of
// one data block, read from binary sprite data or from a parsed sprite text,
// measured, and drawn as textured 2D quads through the render device's driver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvane/core/SColor.h"
#include "orvane/core/rect.h"
#include "orvane/io/IReadFile.h"
#include "orvane/video/ITexture.h"

class CSpriteLoad;

// Results of the sprite loads.
enum ESpriteLoadResult {
  SPRITE_LOAD_OK = 0,
  SPRITE_LOAD_BAD_MAGIC = -1,
  SPRITE_LOAD_SHORT = -2,
  SPRITE_LOAD_BAD_INDEX = -3,
};

// Module types of the type array.
enum ESpriteModuleType : std::uint8_t {
  SPRITE_MODULE_IMAGE = 0xFC,
  SPRITE_MODULE_IGNORED = 0xFD,
  SPRITE_MODULE_NON_IMAGE_FE = 0xFE,
  SPRITE_MODULE_NON_IMAGE_FA = 0xFA,
  SPRITE_MODULE_NON_IMAGE_F9 = 0xF9,
};

// Frame-module and animation-frame flags.
enum ESpriteFlags {
  SPRITE_FLIP_X = 0x01,
  SPRITE_FLIP_Y = 0x02,
  SPRITE_ROT_90 = 0x04,
  SPRITE_FREE_ROT = 0x08,
  SPRITE_HYPER_FM = 0x10,
};

// The magic of binary sprite data.
constexpr std::uint16_t kSpriteMagic = 0xA9D1;

class CSprite {
 public:
  using Rect16 = orvane::core::rect<std::int16_t>;

  CSprite();
  virtual ~CSprite();
  CSprite(const CSprite&) = delete;
  CSprite& operator=(const CSprite&) = delete;

  virtual int GetModuleWidth(int module) const { return m_moduleWidth[module]; }
  virtual int GetModuleHeight(int module) const { return m_moduleHeight[module]; }
  virtual int GetFModuleOffsetX(int frameModule) const { return m_fmOffsetX[frameModule]; }
  virtual int GetFModuleOffsetY(int frameModule) const { return m_fmOffsetY[frameModule]; }
  virtual int GetFModuleFlags(int frameModule) const { return m_fmFlags[frameModule]; }
  virtual int GetAFrameFlags(int anim, int i) const { return m_afFlags[m_animFirstAFrame[anim] + i]; }
  virtual int GetAFrameOffsetX(int anim, int i) const { return m_afOffsetX[m_animFirstAFrame[anim] + i]; }
  virtual int GetAFrameOffsetY(int anim, int i) const { return m_afOffsetY[m_animFirstAFrame[anim] + i]; }

  int GetModuleCount() const { return m_moduleCount; }
  int GetFrameCount() const { return m_frameCount; }
  int GetAnimCount() const { return m_animCount; }
  int GetFrameModuleCount(int frame) const { return m_frameFModuleCount[frame]; }
  int GetAnimFrameCount(int anim) const { return m_animAFrameCount[anim]; }
  float GetScaleX() const { return m_scaleX; }
  float GetScaleY() const { return m_scaleY; }
  int GetFlags() const { return m_flags; }
  int GetImageCount() const { return m_imageCount; }
  int GetTextureUsers() const { return m_textureUsers; }
  bool HasTextures() const { return m_textures != nullptr; }
  // Quads the frames' kept paint lists hold together (bounded).
  std::size_t GetKeptPaintQuads() const { return m_keptPaintQuads; }
  const orvane::video::ITexturePtr& GetTexture(int slot) const { return m_textures[slot]; }
  const std::vector<std::string>& GetTextureNames() const { return m_textureNames; }
  std::size_t GetDataSize() const { return m_dataSize; }
  orvane::video::SColor GetColor() const { return m_color; }
  void SetColor(orvane::video::SColor color) { m_color = color; }

  // Element reads, for measuring, previews and tests; indices unchecked.
  int GetModuleType(int module) const { return m_moduleType[module]; }
  int GetModuleImage(int module) const { return m_moduleImage[module]; }
  std::uint32_t GetModuleColor(int module) const { return m_moduleColor[module]; }
  int GetModuleX(int module) const { return m_moduleX[module]; }
  int GetModuleY(int module) const { return m_moduleY[module]; }
  int GetModuleRight(int module) const { return m_moduleRight[module]; }
  int GetModuleBottom(int module) const { return m_moduleBottom[module]; }
  int GetFModuleCount() const { return m_fmCount; }
  int GetFModuleTarget(int frameModule) const { return m_fmTarget[frameModule]; }
  int GetFrameFirstFModule(int frame) const { return m_frameFirstFModule[frame]; }
  int GetFrameFirstRect(int frame) const { return m_frameFirstRect[frame]; }
  int GetFrameRectCount(int frame) const { return m_frameRectCount[frame]; }
  // The frame's bounding box: x, y, width, height.
  void GetFrameBox(int frame, int (&box)[4]) const;
  int GetRectCount() const { return m_rectCount; }
  // Reference rectangle r: x, y, width, height.
  void GetReferenceRect(int r, int (&rect)[4]) const;
  int GetAFrameCount() const { return m_afCount; }
  int GetAFrameFrame(int anim, int i) const { return m_afFrame[m_animFirstAFrame[anim] + i]; }
  int GetAFrameTime(int anim, int i) const { return m_afTime[m_animFirstAFrame[anim] + i]; }
  int GetAnimFirstAFrame(int anim) const { return m_animFirstAFrame[anim]; }

  // Type 0xFC, or any module while the type array is not valid (flags bit 0);
  // for a sprite filled from a sprite text, type 0 (its IMAGE modules).
  bool IsImageModule(int module) const;
  // Type 0xFD, whatever the flags say.
  bool IsIgnoredModule(int module) const;

  // Binary sprite data from the file's position: 0, or -1 for a wrong magic,
  // -2 for data that ends early, -3 for an index or run outside its arrays
  // or a hyper frame module naming its own or a later frame. On failure the
  // sprite is left empty.
  int LoadSpriteData(const orvane::io::IReadFilePtr& file);
  // The same from memory (the file's bytes from the header on).
  int LoadSpriteData(const void* data, std::size_t size);
  // A parsed sprite text: 0, or -3 for counts that do not fit the arrays,
  // unresolved or out-of-range targets and frames, and cycles.
  int LoadSpriteData(const CSpriteLoad& loader);

  // With readCount, the u16 image count that follows the sprite data is read
  // from the file; texture users become 0 and the names are copied. 0, or -2
  // when the count cannot be read, -3 when the image count differs from the
  // number of names or an image module names an image past them.
  int SetTextureNames(const orvane::io::IReadFilePtr& file, const std::vector<std::string>& names, bool readCount);
  // 0 when the textures were bound now, 1 when they were bound already, -3
  // for fewer textures than images.
  int BindTextures(const std::vector<orvane::video::ITexturePtr>& textures);
  void UnloadTextures();
  // For a sprite asked for again: 1 while it holds textures, otherwise the
  // sprite manager's LoadTextures result.
  int AddTextureUser();

  // Screen rectangles (16-bit corners) at (x, y) under the flip flags.
  void GetFModuleRect(Rect16& out, int frame, int i, int x, int y, int flags) const;
  void GetFrameRect(Rect16& out, int frame, int x, int y, int flags, int offsetX, int offsetY) const;
  void GetAFrameRect(Rect16& out, int anim, int i, int x, int y, int flags, int offsetX, int offsetY) const;

  // Drawing, between the driver's begin2D and end2D, with the textures bound.
  // Indices outside their counts draw nothing.
  static void SetClip(int x, int y, int width, int height);
  static const orvane::core::rect<std::int32_t>& GetClip();
  void PaintFrame(int frame, float x, float y, int flags, int alpha);
  void PaintFrame(int frame, int x, int y, int flags, int alpha) {
    PaintFrame(frame, static_cast<float>(x), static_cast<float>(y), flags, alpha);
  }
  void PaintFModule(int frame, int i, float x, float y, int flags, int alpha);
  void DrawModule(int module, float x, float y, int flags, int alpha);

 private:
  // Element counts of one sprite.
  struct SCounts {
    std::uint32_t Modules = 0, FModules = 0, Frames = 0, Rects = 0, AFrames = 0, Anims = 0;
  };
  // Drawing: what the modules of one call share, and the steps that take it.
  struct SDrawState;
  void PaintFrameWith(const SDrawState& state, int frame, float x, float y, int flags);
  // Frame module k (a global index) of the frame.
  inline void PaintFModuleWith(const SDrawState& state, int frame, int k, float x, float y, int flags);
  void PaintFrameWhole(const SDrawState& state, int frame, int x, int y, int flags);
  // The quads a frame draws under flip flags (bits 0 and 1), from the
  // frame's origin: built on the frame's first paint while textures are
  // bound, kept until the sprite is loaded again or its textures change.
  struct SPaintQuad {
    int Left, Top, Right, Bottom;  // the destination, from the paint position
    int Source[4];
    orvane::video::ITexture* Texture;
  };
  struct SPaintList {
    enum EState : std::uint8_t { NOT_BUILT, BUILT, NOT_KEPT } State = NOT_BUILT;
    std::vector<SPaintQuad> Quads;
  };
  const SPaintList& GetPaintList(int frame, int flags);
  // Appends the quads of the frame drawn at (x, y) from the list's origin;
  // false when a position gets too far out for the list to stand for the
  // float steps, or the quads too many to keep.
  bool BuildPaintList(std::vector<SPaintQuad>& quads, int frame, int x, int y, int flags) const;
  inline bool SamplesTexture(int module) const;
  inline void DrawModuleAt(const SDrawState& state, int module, const orvane::core::rect<std::int32_t>& destination,
                           int flags);
  inline void DrawModuleWith(const SDrawState& state, int module, float x, float y, int flags);

  static std::size_t SpriteFileArrayBytes(const SCounts& counts);
  static SCounts SpriteHeaderCounts(const std::uint8_t* header);
  // The arrays after the 16-byte header, each taken by read (to, bytes),
  // false when the data ends early: 0, -2 or -3.
  template <class Read>
  int LoadArrays(std::uint16_t flags, const SCounts& counts, Read&& read);
  // Lays the arrays of the counts out in a fresh data block.
  void Allocate(const SCounts& counts);
  void Reset();
  // After the arrays are filled: runs, targets and frames inside their
  // arrays, hyper frame modules naming earlier frames only, with first
  // rectangles worked out in frame order. 0, or -3 with the sprite emptied.
  int FinishLoad();
  // For frames whose runs follow one another from frame module 0, as
  // sprite files lay them out: whether the first `covered` frame modules
  // name modules, or earlier frames for hyper ones.
  bool TiledTargetsInside(std::uint32_t covered) const;
  // The frames' bounding boxes, worked out on the first measure after a
  // load from the checked arrays.
  void EnsureFrameBoxes() const {
    if (!m_frameBoxesReady) ComputeFrameBoxes();
  }
  void ComputeFrameBoxes() const;
  int FailLoad();

  std::unique_ptr<std::uint8_t[]> m_data;
  std::size_t m_dataSize = 0;
  std::uint8_t* m_loadCursor = nullptr;
  std::uint16_t m_flags = 0;
  std::uint16_t m_moduleCount = 0;
  std::uint8_t* m_moduleType = nullptr;
  std::uint8_t* m_moduleImage = nullptr;
  std::uint32_t* m_moduleColor = nullptr;
  std::int16_t* m_moduleWidth = nullptr;
  std::int16_t* m_moduleHeight = nullptr;
  std::int32_t* m_moduleX = nullptr;
  std::int32_t* m_moduleY = nullptr;
  std::int32_t* m_moduleRight = nullptr;
  std::int32_t* m_moduleBottom = nullptr;
  std::uint16_t m_fmCount = 0;
  std::uint16_t* m_fmTarget = nullptr;
  std::uint8_t* m_fmFlags = nullptr;
  std::int16_t* m_fmOffsetX = nullptr;
  std::int16_t* m_fmOffsetY = nullptr;
  std::uint16_t m_frameCount = 0;
  std::uint8_t* m_frameFModuleCount = nullptr;
  std::uint16_t* m_frameFirstFModule = nullptr;
  std::uint16_t* m_frameFirstRect = nullptr;
  std::uint8_t* m_frameRectCount = nullptr;
  std::int16_t* m_frameBox = nullptr;
  mutable bool m_frameBoxesReady = false;
  std::uint16_t m_rectCount = 0;
  std::int16_t* m_rectX = nullptr;
  std::int16_t* m_rectY = nullptr;
  std::int16_t* m_rectWidth = nullptr;
  std::int16_t* m_rectHeight = nullptr;
  std::uint16_t m_afCount = 0;
  std::uint16_t* m_afFrame = nullptr;
  std::uint8_t* m_afTime = nullptr;
  std::uint8_t* m_afFlags = nullptr;
  std::int16_t* m_afOffsetX = nullptr;
  std::int16_t* m_afOffsetY = nullptr;
  std::uint16_t m_animCount = 0;
  std::uint8_t* m_animAFrameCount = nullptr;
  std::uint16_t* m_animFirstAFrame = nullptr;
  std::uint16_t m_imageCount = 0;
  std::uint16_t m_textureUsers = 0;
  std::unique_ptr<orvane::video::ITexturePtr[]> m_textures;
  orvane::video::SColor m_color{255, 255, 255, 255};
  float m_scaleX = 1.0f;
  float m_scaleY = 1.0f;
  std::vector<std::string> m_textureNames;
  // Filled from a sprite text: the type array holds the text's module types
  // (0 for an image), and only those name images.
  bool m_fromText = false;
  // Four paint lists a frame, by flip flags; empty until a frame is painted.
  std::vector<SPaintList> m_paintLists;
  std::size_t m_keptPaintQuads = 0;  // in all of m_paintLists
};

// The sprite subclass for fonts: three members nothing reads yet.
class CFont : public CSprite {
 public:
  CFont() = default;

 private:
  [[maybe_unused]] std::uint8_t m_fontFlag = 0;
  [[maybe_unused]] std::int16_t m_fontValue1 = 0;
  [[maybe_unused]] std::int16_t m_fontValue2 = 0;
};

// Puts back, when it goes, the sprite clip rectangle it found; mode 1 sets
// the given rectangle meanwhile, mode 0 changes nothing.
class CSpriteClipScope {
 public:
  CSpriteClipScope(int mode, const orvane::core::rect<std::int32_t>& clip);
  ~CSpriteClipScope();
  CSpriteClipScope(const CSpriteClipScope&) = delete;
  CSpriteClipScope& operator=(const CSpriteClipScope&) = delete;

 private:
  orvane::core::rect<std::int32_t> m_saved;
};
