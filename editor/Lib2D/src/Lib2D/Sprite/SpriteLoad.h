// The sprite text format: a script parsed into lists of images, modules,
// frames (with frame modules and rectangles) and animations (with animation
// frames), in the versioned dialect ("VERSION" ... "SPRITE_END", elements
// named by hex ids) or the older one ("FRAMES" of single rectangles).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Lib2D/src/Lib2D/Parser.h"
#include "orvane/core/rect.h"

// A growable array of owned element pointers.
template <typename T>
class CSprArray {
 public:
  CSprArray() = default;
  ~CSprArray() { DeleteRange(0, GetCount()); }
  CSprArray(const CSprArray&) = delete;
  CSprArray& operator=(const CSprArray&) = delete;

  int GetCount() const { return static_cast<int>(m_items.size()); }
  T* GetAt(int index) const { return m_items[static_cast<std::size_t>(index)]; }
  int Add(T* element) {
    m_items.push_back(element);
    return GetCount() - 1;
  }
  // With index < count the tail moves up by n; otherwise the array grows to
  // index + n. The n new slots hold the element.
  void InsertAt(int index, T* element, int n = 1) {
    if (index < GetCount())
      m_items.insert(m_items.begin() + index, static_cast<std::size_t>(n), element);
    else {
      m_items.resize(static_cast<std::size_t>(index), nullptr);
      m_items.insert(m_items.end(), static_cast<std::size_t>(n), element);
    }
  }
  // Deletes the elements of the range from its last down to its first and
  // takes their slots out.
  void DeleteRange(int first, int n) {
    for (int i = first + n - 1; i >= first; --i) delete m_items[static_cast<std::size_t>(i)];
    m_items.erase(m_items.begin() + first, m_items.begin() + first + n);
  }

 private:
  std::vector<T*> m_items;
};

class CSprImage {
 public:
  virtual ~CSprImage() = default;
  virtual CSprImage* Clone() const;
  virtual void CopyFrom(const CSprImage& other);

  int Id = 0;
  std::int16_t Value1 = 0, Value2 = 0;
};

class CSprModule {
 public:
  virtual ~CSprModule() = default;
  virtual CSprModule* Clone() const;
  virtual void CopyFrom(const CSprModule& other);
  const char* GetDescription() const { return Description.get(); }

  int Id = 0;
  std::unique_ptr<char[]> Description;
  int Type = 0;  // index into the module-type table (0 IMAGE)
  int ImageOrColor = 0;
  int X = 0, Y = 0;
  int P1 = 0, P2 = 90, P3 = 45, P4 = 45;
  int Width = 0, Height = 0;
  int Spare[4] = {0, 0, 0, 0};
};

class CSprFrameModule {
 public:
  virtual ~CSprFrameModule() = default;
  virtual CSprFrameModule* Clone() const;
  virtual void CopyFrom(const CSprFrameModule& other);

  // A module id (or a frame id when hyper) until resolution, then an index.
  int Target = 0;
  int OffsetX = 0, OffsetY = 0;
  int Flags = 0;
  int Palette = 0;
  int Spare = 0;
  int Alpha[2] = {-1, 255};
  int FreeRotation = 0;
  int FreeScaleX = 100, FreeScaleY = 100;
};

class CSprFrame {
 public:
  virtual ~CSprFrame() = default;
  virtual CSprFrame* Clone() const;
  virtual void CopyFrom(const CSprFrame& other);
  const char* GetDescription() const { return Description.get(); }

  int Id = 0;
  std::unique_ptr<char[]> Description;
  CSprArray<CSprFrameModule> FModules;
  std::vector<orvane::core::rect<std::int32_t>> Rects;
  int Spare = 0;
};

class CSprAnimFrame {
 public:
  virtual ~CSprAnimFrame() = default;
  virtual CSprAnimFrame* Clone() const;
  virtual void CopyFrom(const CSprAnimFrame& other);

  int Frame = 0;  // a frame index, -1 when no frame had the id
  int Time = 0;
  int OffsetX = 0, OffsetY = 0;
  int Flags = 0;
  int Spare = 0;
};

class CSprAnim {
 public:
  virtual ~CSprAnim() = default;
  virtual CSprAnim* Clone() const;
  virtual void CopyFrom(const CSprAnim& other);
  // Both animations have as many animation frames: their spares are copied.
  virtual void CopyAnimFrameSpares(const CSprAnim& other);
  const char* GetDescription() const { return Description.get(); }

  int Id = 0;
  std::unique_ptr<char[]> Description;
  CSprArray<CSprAnimFrame> AFrames;
  int Spare = 0;
};

class CSpriteLoad : public CRefTarget {
 public:
  CSpriteLoad() = default;
  ~CSpriteLoad() override { CSpriteLoad::Clear(); }

  const char* GetClassName() const override { return "CSpriteLoad"; }
  void Clear() override;
  int Load(const char* fileName) override { return LoadFile(fileName, 1, 1); }
  // The sprite: [ "{" ] ("VERSION" int versioned body | older body) [ "}" ].
  // 0, or -1 when something required is missing or wrong.
  virtual int ParseSprite(CParser& parser, int flag);

  // Reads the file with the C library and parses it: 0 or negative.
  int LoadFile(const char* fileName, int unused, int flag);
  // Parses a sprite text held in memory: 0 or negative.
  int LoadText(const char* text, std::size_t length);

  int GetImageCount() const { return m_images.GetCount(); }
  int GetModuleCount() const { return m_modules.GetCount(); }
  CSprModule* GetModule(int i) const { return m_modules.GetAt(i); }
  int GetFrameCount() const { return m_frames.GetCount(); }
  CSprFrame* GetFrame(int i) const { return m_frames.GetAt(i); }
  int GetAnimCount() const { return m_anims.GetCount(); }
  CSprAnim* GetAnim(int i) const { return m_anims.GetAt(i); }
  CSprImage* GetImage(int i) const { return m_images.GetAt(i); }
  int GetVersion() const { return m_version; }

  int FindImageById(int id) const;
  int FindModuleById(int id) const;
  int FindFrameById(int id) const;
  int NewImageId() const;
  int NewFrameId() const;
  CSprImage* InsertImage(int position, int source);
  CSprFrame* InsertFrame(int position, int source);

 private:
  // First indices of the ids of a list, looked up while it stays unchanged.
  class CIdIndex;

  int ParseVersionedBody(CParser& parser);
  int ParseOlderBody(CParser& parser);
  int ParseModule(CParser& parser);
  int ParseFrame(CParser& parser);
  int ParseFrameModule(CParser& parser, CSprFrame& frame);
  int ParseAnim(CParser& parser, const CIdIndex& frameIds);
  int ParseAnimFrame(CParser& parser, CSprAnim& anim, const CIdIndex& frameIds);
  // An optional description string: "(null)" is none.
  static void ReadDescription(CParser& parser, std::unique_ptr<char[]>& description);

  CSprArray<CSprImage> m_images;
  CSprArray<CSprModule> m_modules;
  CSprArray<CSprFrame> m_frames;
  CSprArray<CSprAnim> m_anims;
  int m_version = -1;
};
