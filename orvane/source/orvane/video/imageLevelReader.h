// Level readers: what an image loader hands to loadTextureLevels so that a
// file's levels land in a texture, converted from the file's pixel format to
// the texture's, flipped and byte-swapped as the file needs.
#pragma once

#include <cstring>

#include "orvane/io/IReadFile.h"
#include "orvane/video/CImage.h"
#include "orvane/video/ITexture.h"

namespace orvane::video {

// Where a reader puts one level: a buffer of the level's size in the file's
// format, rows at the format's natural pitch. Null ends the read.
class ILevelWriter {
 public:
  virtual u8* getLevelDestination(u32 face, u32 level) = 0;

 protected:
  ~ILevelWriter() = default;
};

class CImageLevelReader {
 public:
  // desc is the file's description (format, size, kind, mipmaps).
  CImageLevelReader(io::IReadFile* file, const STextureDesc& desc, bool flip, bool littleEndian)
      : mFile(file), mDesc(desc), mFlip(flip), mLittleEndian(littleEndian) {}
  virtual ~CImageLevelReader() = default;
  CImageLevelReader(const CImageLevelReader&) = delete;
  CImageLevelReader& operator=(const CImageLevelReader&) = delete;

  // Levels first to end - 1 of the file are wanted; false ends the load.
  virtual bool setLevelRange(u32 first, u32 end) {
    mFirst = first;
    mEnd = end;
    return true;
  }
  // The next level into the writer's destination, with the face and the
  // level (counted from the first wanted one) it was; false when nothing is
  // left or the read failed.
  virtual bool readNextLevel(ILevelWriter& writer, u32& face, u32& level) = 0;

  io::IReadFile* getFile() const { return mFile; }
  const STextureDesc& getDesc() const { return mDesc; }
  bool getFlip() const { return mFlip; }
  bool isLittleEndian() const { return mLittleEndian; }

 protected:
  io::IReadFile* mFile;
  STextureDesc mDesc;
  bool mFlip;
  bool mLittleEndian;
  u32 mFirst = 0;
  u32 mEnd = 1;
};

// Data stored face after face, each face level after level from the largest,
// from the file's current position (TGA, BMP, DDS, PVR).
class CMipChainLevelReader : public CImageLevelReader {
 public:
  CMipChainLevelReader(io::IReadFile* file, const STextureDesc& desc, bool flip, bool littleEndian);
  bool setLevelRange(u32 first, u32 end) override;
  bool readNextLevel(ILevelWriter& writer, u32& face, u32& level) override;

 private:
  u64 levelBytes(u32 level) const;
  u32 mFaces;
  u32 mFileLevels;
  u32 mFace = 0;
  u32 mLevel = 0;
  // Bytes between the last wanted level of a face and the first of the next.
  u64 mSkipAfterFace = 0;
};

// The 2D description of an image: its format and size, depth 1.
STextureDesc getImageDescription(const CImage& image);

// Levels of the file (1 without mipmaps) and faces (6 for a cube map).
u32 getFileLevelCount(const STextureDesc& desc);
// floor(log2(largest side)) + 1.
u32 getFullChainLength(u32 width, u32 height, u32 depth = 1);

// Reads the levels the texture wants from the reader into it: the first file
// level is the one whose size the texture has ("loading %s: requested
// texture size too large" when none); then that level alone for a texture
// without mipmaps, or up to the end of the file's chain. Each level is
// byte-swapped (a big-endian reader), converted from the file's format to the
// texture's and flipped when the reader asks.
bool loadTextureLevels(CImageLevelReader& reader, const STextureDesc& desc, ITexture* texture);

}  // namespace orvane::video
