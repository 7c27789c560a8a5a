// Level readers: what an image loader hands to loadTextureLevels so that a
// file's levels land in a texture, converted from the file's pixel format to
// the texture's, flipped and byte-swapped as the file needs.
#pragma once

#include <cstring>

#include "orvane/io/IReadFile.h"
#include "orvane/video/CImage.h"
#include "orvane/video/ITexture.h"

namespace orvane::video {

class CTextureManager;

// Where a reader puts one level: a buffer of the level's size in the file's
// format, rows at the format's natural pitch. Null ends the read.
class ILevelWriter {
 public:
  virtual u8* getLevelDestination(u32 face, u32 level) = 0;

 protected:
  ~ILevelWriter() = default;
};

// What the image loader knows about its reader's data.
struct SLevelReaderFlags {
  // Every level goes through a buffer of its own before it reaches the
  // texture.
  bool MustStage = false;
  // The data needs no fix-up (byte swap, row flip) on the way.
  bool Prepared = true;
  // The reader can hand over the whole chain with readAll / readFaceInto.
  bool WholeReadable = false;
};

class CImageLevelReader {
 public:
  // desc is the file's description (format, size, kind, mipmaps).
  CImageLevelReader(io::IReadFile* file, const STextureDesc& desc, bool flip, bool littleEndian,
                    const SLevelReaderFlags& flags)
      : mFile(file), mDesc(desc), mFlip(flip), mLittleEndian(littleEndian), mFlags(flags) {}
  virtual ~CImageLevelReader() = default;
  CImageLevelReader(const CImageLevelReader&) = delete;
  CImageLevelReader& operator=(const CImageLevelReader&) = delete;

  // Levels first to end - 1 of the file are wanted; false ends the load.
  virtual bool setLevelRange(u32 first, u32 end) {
    mFirst = first;
    mEnd = end;
    return true;
  }
  // Every face's whole chain, face after face, in one read into destination;
  // only readers that are WholeReadable.
  virtual bool readAll(u8* /*destination*/) { return false; }
  // The next face's wanted levels into its place in the texture's storage
  // mapped at mappedBase; false when no face is left or the read failed.
  virtual bool readFaceInto(ITexture* /*texture*/, u8* /*mappedBase*/) { return false; }
  // The next level into the writer's destination, with the face and the
  // level (counted from the first wanted one) it was; false when nothing is
  // left or the read failed.
  virtual bool readNextLevel(ILevelWriter& writer, u32& face, u32& level) = 0;
  // The same without a copy, for a reader whose file lies in memory (see
  // hasLevelsInMemory): the next level's bytes where they are, valid while
  // the file is; null when nothing is left or the data ends early.
  virtual const u8* readNextLevelInPlace(u32& /*face*/, u32& /*level*/) { return nullptr; }
  virtual bool hasLevelsInMemory() const { return false; }

  io::IReadFile* getFile() const { return mFile; }
  const STextureDesc& getDesc() const { return mDesc; }
  bool getFlip() const { return mFlip; }
  bool isLittleEndian() const { return mLittleEndian; }
  const SLevelReaderFlags& getFlags() const { return mFlags; }
  // The wanted range is the file's whole chain and lies in the file as a
  // texture holds it (set by setLevelRange).
  bool isWholeReadPossible() const { return mWholeReadPossible; }

 protected:
  io::IReadFile* mFile;
  STextureDesc mDesc;
  bool mFlip;
  bool mLittleEndian;
  SLevelReaderFlags mFlags;
  bool mWholeReadPossible = false;
  u32 mFirst = 0;
  u32 mEnd = 1;
};

// Data stored face after face, each face level after level from the largest,
// from the file's current position (TGA, BMP, DDS, PVR). Always whole
// readable.
class CMipChainLevelReader : public CImageLevelReader {
 public:
  CMipChainLevelReader(io::IReadFile* file, const STextureDesc& desc, bool flip, bool littleEndian,
                       bool mustStage, bool prepared);
  bool setLevelRange(u32 first, u32 end) override;
  bool readAll(u8* destination) override;
  bool readFaceInto(ITexture* texture, u8* mappedBase) override;
  bool readNextLevel(ILevelWriter& writer, u32& face, u32& level) override;
  const u8* readNextLevelInPlace(u32& face, u32& level) override;
  bool hasLevelsInMemory() const override { return mContents != nullptr; }

 private:
  u64 levelBytes(u32 level) const;
  // Whether the file still holds a level of that many bytes.
  bool nextLevelFits(u64 bytes) const { return bytes <= u64(mFile->getSize() - mFile->getPos()); }
  // Past the level just read: the next level, or the next face.
  void advance();
  // Moves on to the next face: skips the unwanted levels between.
  bool skipToNextFace();
  u32 mFaces;
  u32 mFileLevels;
  u32 mFace = 0;
  u32 mLevel = 0;
  // Bytes between the last wanted level of a face and the first of the next.
  u64 mSkipAfterFace = 0;
  // The file's bytes when it holds them in memory.
  const u8* mContents = nullptr;
  u32 mContentsSize = 0;
};

// The texture's storage of a face and level, mapped for writing. A texture
// whose data lives in the driver (bound, no client copy) is mapped by a task
// on the thread that owns the rendering context while the caller waits.
void* mapTextureStorage(ITexture* texture, u32 face, u32 level);
void unmapTextureStorage(ITexture* texture);

// The whole storage mapped (face 0, level 0: faces and levels follow it)
// while the object lives.
class SScopedTextureMapping {
 public:
  explicit SScopedTextureMapping(ITexture* texture)
      : mTexture(texture), mData(static_cast<u8*>(mapTextureStorage(texture, 0, 0))) {}
  ~SScopedTextureMapping() {
    if (mData) unmapTextureStorage(mTexture);
  }
  SScopedTextureMapping(const SScopedTextureMapping&) = delete;
  SScopedTextureMapping& operator=(const SScopedTextureMapping&) = delete;
  u8* getData() const { return mData; }

 private:
  ITexture* mTexture;
  u8* mData;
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
// texture's and flipped when the reader asks. A file that holds exactly the
// texture's format and chain is read in one go into the mapped storage.
// The texture manager does not load on lock on this thread meanwhile
// (ETMO_LOAD_ON_LOCK); other threads' locks still load.
bool loadTextureLevels(CImageLevelReader& reader, const STextureDesc& desc, ITexture* texture);

// Whether a lock of a texture without client data on the calling thread
// loads its data from its source first: the manager's ETMO_LOAD_ON_LOCK,
// unless a load runs on this thread (its loader locks the very texture it
// fills). False without a manager.
bool loadsOnLock(const CTextureManager* manager);

}  // namespace orvane::video
