// The generic level reader over face-after-face mip chains, loadTextureLevels
// that drives every reader into a texture, and the writers' default image
// and texture operations.
#include "imageLevelReader.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "orvane/CTaskHandler.h"
#include "orvane/core/processBuffer.h"
#include "orvane/os.h"
#include "orvane/this_thread.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IImageLoader.h"
#include "tbx/app/app.h"
#include "tbx/core/assert.h"
#include "tbx/core/thread.h"
#include "tbx/task/task.h"
#include "imageFileCommon.h"
#include "texturePixelConversion.h"
#include "textureDriverAccess.h"
#include "texturePixelFormat.h"

namespace orvane::video {

u32 getFullChainLength(u32 width, u32 height, u32 depth) {
  u32 largest = std::max({width, height, depth, 1u});
  u32 length = 1;
  while (largest > 1) {
    largest >>= 1;
    ++length;
  }
  return length;
}

u32 getFileLevelCount(const STextureDesc& desc) {
  return desc.HasMipmaps ? getFullChainLength(desc.Width, desc.Height, desc.Type == ETT_3D ? desc.Depth : 1) : 1;
}

namespace {

u32 faceCountOf(const STextureDesc& desc) { return desc.Type == ETT_CUBE_MAP ? 6 : 1; }
u32 depthOf(const STextureDesc& desc) { return desc.Type == ETT_3D ? std::max(desc.Depth, 1u) : 1; }

}  // namespace

CMipChainLevelReader::CMipChainLevelReader(io::IReadFile* file, const STextureDesc& desc, bool flip,
                                           bool littleEndian, bool mustStage, bool prepared)
    : CImageLevelReader(file, desc, flip, littleEndian, SLevelReaderFlags{mustStage, prepared, true}),
      mFaces(faceCountOf(desc)),
      mFileLevels(getFileLevelCount(desc)) {
  // Read in place only when the bytes are the whole file the reads see.
  u32 size = 0;
  const u8* contents = file ? file->viewContents(size) : nullptr;
  if (contents && s64(size) == s64(file->getSize())) {
    mContents = contents;
    mContentsSize = size;
  }
}

u64 CMipChainLevelReader::levelBytes(u32 level) const {
  return pixel_format::computeMipLevelSize64(mDesc.PixelFormat, mDesc.Width, mDesc.Height, depthOf(mDesc), level,
                                             false);
}

bool CMipChainLevelReader::setLevelRange(u32 first, u32 end) {
  end = std::min(end, mFileLevels);
  u64 before = 0, after = 0, chain = 0;
  for (u32 l = 0; l < mFileLevels; ++l) {
    if (l < first) before += levelBytes(l);
    if (l >= end) after += levelBytes(l);
    chain += levelBytes(l);
  }
  if (before && (before > u64(mFile->getSize() - mFile->getPos()) || !mFile->seek(s32(before), true))) {
    os::logf(ELL_ERROR, "loading %s: seek error", mFile->getFileName());
    return false;
  }
  CImageLevelReader::setLevelRange(first, end);
  // A texture keeps its faces 128-byte aligned: one read fills a cube only
  // when the file's faces land there too.
  mWholeReadPossible = first == 0 && end >= mFileLevels && (mFaces == 1 || chain % 128 == 0);
  mSkipAfterFace = after + before;
  mFace = 0;
  mLevel = mFirst;
  return mFirst < mEnd;
}

bool CMipChainLevelReader::skipToNextFace() {
  if (++mFace >= mFaces || !mSkipAfterFace) return true;
  if (mSkipAfterFace > u64(mFile->getSize() - mFile->getPos()) || !mFile->seek(s32(mSkipAfterFace), true)) {
    os::logf(ELL_ERROR, "loading %s: seek error", mFile->getFileName());
    mFace = mFaces;
    return false;
  }
  return true;
}

bool CMipChainLevelReader::readAll(u8* destination) {
  u64 chain = 0;
  for (u32 l = 0; l < mFileLevels; ++l) chain += levelBytes(l);
  const u64 bytes = chain * mFaces;
  if (!destination || bytes > image_file::kMaxDecodedBytes || bytes > u64(mFile->getSize() - mFile->getPos()))
    return false;
  mFace = mFaces;
  return mFile->read(destination, u32(bytes)) == s32(bytes);
}

bool CMipChainLevelReader::readFaceInto(ITexture* texture, u8* mappedBase) {
  if (mFace >= mFaces || !texture || !mappedBase) return false;
  TBX_ASSERT_MSG(texture->isLocked(), "texture %s: face read into unmapped storage", texture->getName().c_str());
  if (!texture->isLocked()) return false;
  const u64 bytes = texture->getFaceDataSize();
  const u8* client = static_cast<const u8*>(texture->getClientData());
  const u32 faceStride = (texture->getFlags() & ETF_CLIENT_LEVEL0_ONLY) ? u32(bytes) : (u32(bytes) + 127u) & ~127u;
  const size_t offset = client ? size_t(static_cast<const u8*>(texture->getClientData(mFace, 0)) - client)
                               : size_t(mFace) * faceStride;
  if (bytes > u64(mFile->getSize() - mFile->getPos()) || mFile->read(mappedBase + offset, u32(bytes)) != s32(bytes))
    return false;
  return skipToNextFace();
}

bool CMipChainLevelReader::readNextLevel(ILevelWriter& writer, u32& face, u32& level) {
  if (mFace >= mFaces || mLevel >= mEnd) return false;
  const u64 bytes = levelBytes(mLevel);
  u8* destination = writer.getLevelDestination(mFace, mLevel - mFirst);
  if (!destination || !nextLevelFits(bytes) || mFile->read(destination, u32(bytes)) != s32(bytes)) return false;
  face = mFace;
  level = mLevel - mFirst;
  advance();
  return true;
}

const u8* CMipChainLevelReader::readNextLevelInPlace(u32& face, u32& level) {
  if (!mContents || mFace >= mFaces || mLevel >= mEnd) return nullptr;
  const u64 bytes = levelBytes(mLevel);
  const s32 position = mFile->getPos();
  // Checked against the bytes themselves: a position past the end reads
  // nothing, as a read there would.
  if (position < 0 || u64(position) > mContentsSize || bytes > mContentsSize - u64(position) ||
      !mFile->seek(s32(bytes), true))
    return nullptr;
  face = mFace;
  level = mLevel - mFirst;
  advance();
  return mContents + position;
}

void CMipChainLevelReader::advance() {
  if (++mLevel == mEnd) {
    mLevel = mFirst;
    // A failed skip ends the faces: the next call answers false.
    skipToNextFace();
  }
}

// Mapping

namespace {

// Data that lives in the driver is reached only where the rendering context
// is current: a bound texture without a client copy locks through the
// driver, and one the driver has mapped unlocks through it.
bool imageLevelReaderMapsOnContextThread(const ITexture* texture, bool unmapping) {
  const u8 flags = texture->getFlags();
  if (!(flags & ETF_BOUND)) return false;
  if (texture->getClientData() && !(unmapping && (flags & ETF_VIDEO_LOCK))) return false;
  // The main thread runs the render queue: a task it pushed and then waited
  // for would never run, so it maps in place even while it has no context
  // yet (before the application's window is made).
  if (thread::this_thread::isRenderContextOwner()) return false;
  const tbx::App* app = tbx::GetApp();
  return !(app && app->HasContext());
}

}  // namespace

namespace {

// Loads running on this thread (or mapped for through it): while there is
// one, its locks do not load.
thread_local int tLoadsRunning = 0;

// The texture manager would load the file again when the loader locks a
// texture without client data: that is off on this thread while a load runs
// (other threads' locks still load).
class CLoadOnLockPause {
 public:
  explicit CLoadOnLockPause(bool pause = true) : mPaused(pause) {
    if (mPaused) ++tLoadsRunning;
  }
  ~CLoadOnLockPause() {
    if (mPaused) --tLoadsRunning;
  }
  CLoadOnLockPause(const CLoadOnLockPause&) = delete;
  CLoadOnLockPause& operator=(const CLoadOnLockPause&) = delete;

 private:
  bool mPaused;
};

}  // namespace

void* mapTextureStorage(ITexture* texture, u32 face, u32 level) {
  if (!texture) return nullptr;
  if (!imageLevelReaderMapsOnContextThread(texture, false)) return texture->lock(1, face, level);
  void* data = nullptr;
  // The context thread locks for this thread's load: it must not load either.
  const bool forLoad = tLoadsRunning > 0;
  tbx::Task task(
      [texture, face, level, forLoad, &data] {
        const CLoadOnLockPause pause(forLoad);
        data = texture->lock(1, face, level);
      },
      false);
  pushTask(getRenderTaskManager(), &task);
  task.Wait();
  return data;
}

void unmapTextureStorage(ITexture* texture) {
  if (!texture) return;
  if (!imageLevelReaderMapsOnContextThread(texture, true)) {
    texture->unlock();
    return;
  }
  tbx::Task task([texture] { texture->unlock(); }, false);
  pushTask(getRenderTaskManager(), &task);
  task.Wait();
}

namespace {

u64 fileLevelBytes(const STextureDesc& desc, u32 level) {
  return pixel_format::computeMipLevelSize64(desc.PixelFormat, desc.Width, desc.Height, depthOf(desc), level, false);
}

// Whether file level first + level fits the texture's level as it is: same
// format, same byte size, same row pitch.
bool levelFitsInPlace(const STextureDesc& desc, const ITexture* texture, u32 first, u32 level) {
  const u32 format = desc.PixelFormat;
  if (format != texture->getPixelFormat() || format != texture->getClientPixelFormat()) return false;
  const u64 bytes = fileLevelBytes(desc, first + level);
  if (u64(texture->getLevelDataSize(level)) != bytes) return false;
  return pixel_format::isCompressed(format) ||
         texture->getPitch(level) == pixel_format::computePitch(format, std::max(desc.Width >> (first + level), 1u));
}

// The whole chain goes in one mapping when the file holds the texture's
// format and exactly its storage: nothing to convert, nothing to fix, and
// no more bytes than the texture has.
bool canMapWholeChain(const CImageLevelReader& reader, const STextureDesc& desc, const ITexture* texture, u32 first,
                      u32 end) {
  const SLevelReaderFlags& flags = reader.getFlags();
  if (!flags.WholeReadable || !flags.Prepared || flags.MustStage || reader.getFlip()) return false;
  if (!texture->getClientData() || texture->getFaceCount() != faceCountOf(desc)) return false;
  const u32 levels = (texture->getFlags() & ETF_CLIENT_LEVEL0_ONLY) ? 1u : texture->getMipmapCount();
  if (end - first != levels) return false;
  u64 chain = 0;
  for (u32 l = 0; l < levels; ++l) {
    if (!levelFitsInPlace(desc, texture, first, l)) return false;
    chain += fileLevelBytes(desc, first + l);
  }
  return chain == texture->getFaceDataSize();
}

bool loadWholeChain(CImageLevelReader& reader, ITexture* texture, const char* name) {
  SScopedTextureMapping mapping(texture);
  if (!mapping.getData()) return false;
  if (reader.isWholeReadPossible()) {
    if (!reader.readAll(mapping.getData())) {
      os::logf(ELL_ERROR, "loading %s: read error", name);
      return false;
    }
  } else {
    u32 left = texture->getFaceCount();
    while (reader.readFaceInto(texture, mapping.getData())) {
      if (left == 0) {
        os::logf(ELL_ERROR, "loading %s: corrupt reader", name);
        return false;
      }
      --left;
    }
    if (left != 0) {
      os::logf(ELL_ERROR, "loading %s: read error", name);
      return false;
    }
  }
  texture->markAllDirty();
  return true;
}

// Where the reader puts each level, and how the level then reaches the
// texture: in place in the storage mapped once (a client copy), in place in
// each level mapped on its own (data in the driver), through one staging
// buffer, fixed up and converted into the texture, or converted into the
// texture straight from the file's bytes in memory when they need no fix-up.
class CLevelUploadTarget : public ILevelWriter {
 public:
  enum EKind { EK_MAPPED, EK_DIRECT, EK_STAGED, EK_FROM_MEMORY };

  CLevelUploadTarget(const CImageLevelReader& reader, ITexture* texture, u32 first, EKind kind)
      : mReader(reader), mTexture(texture), mFirst(first), mKind(kind) {
    if (kind == EK_MAPPED) {
      mMapping = std::make_unique<SScopedTextureMapping>(texture);
    } else if (kind != EK_DIRECT) {
      // The first level is the largest.
      const u64 bytes = fileLevelBytes(reader.getDesc(), first);
      mLevelsFit = bytes != 0 && bytes <= image_file::kMaxDecodedBytes;
      if (mLevelsFit && kind == EK_STAGED)
        mStaging.reset(static_cast<u8*>(::operator new[](size_t(bytes), kStagingAlignment, std::nothrow)));
    }
  }
  ~CLevelUploadTarget() { releaseLevel(); }
  CLevelUploadTarget(const CLevelUploadTarget&) = delete;
  CLevelUploadTarget& operator=(const CLevelUploadTarget&) = delete;

  static constexpr std::align_val_t kStagingAlignment{4096};

  bool isReady() const {
    switch (mKind) {
      case EK_DIRECT: return true;
      case EK_MAPPED: return mMapping->getData() != nullptr;
      case EK_STAGED: return mStaging != nullptr;
      case EK_FROM_MEMORY: return mLevelsFit;
    }
    return false;
  }
  EKind getKind() const { return mKind; }
  const u8* getStaging() const { return mStaging.get(); }

  // The sizes of the level about to come; false when the texture has no
  // such face or level.
  bool beginLevel(u32 face, u32 level) {
    releaseLevel();
    if (face >= mTexture->getFaceCount() || level >= mTexture->getMipmapCount()) return false;
    const STextureDesc& desc = mReader.getDesc();
    const u32 fileLevel = mFirst + level;
    mWidth = std::max(desc.Width >> fileLevel, 1u);
    mHeight = std::max(desc.Height >> fileLevel, 1u);
    mDepth = std::max(depthOf(desc) >> fileLevel, 1u);
    mBytes = fileLevelBytes(desc, fileLevel);
    return true;
  }

  u8* getLevelDestination(u32 face, u32 level) override {
    if (!beginLevel(face, level)) return nullptr;
    switch (mKind) {
      case EK_MAPPED:
        return mMapping->getData() + (static_cast<u8*>(mTexture->getClientData(face, level)) -
                                      static_cast<u8*>(mTexture->getClientData()));
      case EK_DIRECT:
        mLevelData = static_cast<u8*>(mapTextureStorage(mTexture, face, level));
        return mLevelData;
      case EK_STAGED:
        return mStaging.get();
      case EK_FROM_MEMORY:
        break;
    }
    return nullptr;
  }

  // The level the reader delivered, into the texture.
  bool put(u32 face, u32 level) {
    const u32 format = mReader.getDesc().PixelFormat;
    if (mKind != EK_STAGED) {
      u8* data = mKind == EK_MAPPED ? mMapping->getData() + (static_cast<u8*>(mTexture->getClientData(face, level)) -
                                                             static_cast<u8*>(mTexture->getClientData()))
                                    : mLevelData;
      if (!mReader.getFlags().Prepared && !mReader.isLittleEndian())
        pixel_format::swapByteOrder(format, data, u32(mBytes), false, data);
      if (mKind == EK_MAPPED) mTexture->markFaceLevelDirty(face, level);
      releaseLevel();
      return true;
    }
    if (!mReader.getFlags().Prepared && !mReader.isLittleEndian())
      pixel_format::swapByteOrder(format, mStaging.get(), u32(mBytes), false, mStaging.get());
    return convertInto(mStaging.get(), face, level);
  }

  // A level that needs no fix-up, from where it lies (after beginLevel).
  bool putFrom(const u8* source, u32 face, u32 level) { return convertInto(source, face, level); }

 private:
  struct SAlignedDelete {
    void operator()(u8* p) const { ::operator delete[](p, kStagingAlignment); }
  };

  // The level's bytes in the file's format, converted (and flipped when the
  // reader asks) into the texture's storage.
  bool convertInto(const u8* source, u32 face, u32 level) {
    const u32 format = mReader.getDesc().PixelFormat;
    u8* target = static_cast<u8*>(mapTextureStorage(mTexture, face, level));
    if (!target) return false;
    bool done;
    if (pixel_format::isCompressed(format) && format == mTexture->getPixelFormat()) {
      std::memcpy(target, source, std::min<size_t>(size_t(mBytes), mTexture->getLevelDataSize(level)));
      done = true;
    } else {
      done = pixel_format::convert(format, source, 0, mTexture->getPixelFormat(), target,
                                   s32(mTexture->getPitch(level)), mWidth, mHeight * mDepth, mReader.getFlip());
    }
    unmapTextureStorage(mTexture);
    return done;
  }

  // A level mapped on its own is let go once read, or when the read failed.
  void releaseLevel() {
    if (mLevelData) unmapTextureStorage(mTexture);
    mLevelData = nullptr;
  }

  const CImageLevelReader& mReader;
  ITexture* mTexture;
  u32 mFirst;
  EKind mKind;
  std::unique_ptr<SScopedTextureMapping> mMapping;
  std::unique_ptr<u8[], SAlignedDelete> mStaging;
  u8* mLevelData = nullptr;
  u32 mWidth = 1, mHeight = 1, mDepth = 1;
  u64 mBytes = 0;
  // The largest level is one a staging buffer could hold.
  bool mLevelsFit = false;
};

// Answers every request with nothing, remembering that one came.
class CProbeWriter : public ILevelWriter {
 public:
  u8* getLevelDestination(u32, u32) override {
    Asked = true;
    return nullptr;
  }
  bool Asked = false;
};

CLevelUploadTarget::EKind chooseTarget(const CImageLevelReader& reader, const STextureDesc& desc,
                                       const ITexture* texture, u32 first, u32 end) {
  bool inPlace = !reader.getFlags().MustStage && !reader.getFlip();
  for (u32 l = 0; inPlace && l < end - first && l < texture->getMipmapCount(); ++l)
    inPlace = levelFitsInPlace(desc, texture, first, l);
  if (inPlace) return texture->getClientData() ? CLevelUploadTarget::EK_MAPPED : CLevelUploadTarget::EK_DIRECT;
  // Only a byte swap is done in the staging buffer itself.
  const bool swaps = !reader.getFlags().Prepared && !reader.isLittleEndian();
  return reader.hasLevelsInMemory() && !swaps ? CLevelUploadTarget::EK_FROM_MEMORY : CLevelUploadTarget::EK_STAGED;
}

bool loadLevelByLevel(CImageLevelReader& reader, const STextureDesc& desc, ITexture* texture, u32 first, u32 end,
                      const char* name) {
  CLevelUploadTarget target(reader, texture, first, chooseTarget(reader, desc, texture, first, end));
  if (!target.isReady()) return false;
  u32 left = (end - first) * std::min(faceCountOf(desc), texture->getFaceCount());
  for (;;) {
    u32 face = 0, level = 0;
    if (left == 0) {
      CProbeWriter probe;
      if (reader.readNextLevel(probe, face, level) || probe.Asked) {
        os::logf(ELL_ERROR, "loading %s: corrupt reader", name);
        return false;
      }
      return true;
    }
    const u8* source = nullptr;
    bool read;
    if (target.getKind() == CLevelUploadTarget::EK_FROM_MEMORY) {
      source = reader.readNextLevelInPlace(face, level);
      read = source && target.beginLevel(face, level);
    } else {
      read = reader.readNextLevel(target, face, level);
    }
    if (!read) {
      os::logf(ELL_ERROR, "loading %s: read error", name);
      return false;
    }
    if (!(source ? target.putFrom(source, face, level) : target.put(face, level))) return false;
    --left;
  }
}

}  // namespace

bool loadsOnLock(const CTextureManager* manager) {
  return manager && manager->getOption(ETMO_LOAD_ON_LOCK) && tLoadsRunning == 0;
}

bool loadTextureLevels(CImageLevelReader& reader, const STextureDesc& desc, ITexture* texture) {
  const char* name = reader.getFile()->getFileName();
  if (!texture) return false;
  // The file level whose size is the texture's.
  const u32 textureDepth = desc.Type == ETT_3D ? std::max(texture->getDepth(), 1u) : 1;
  u32 width = desc.Width, height = desc.Height, depth = depthOf(desc);
  u32 first = 0;
  while (width != u32(texture->getWidth()) || height != u32(texture->getHeight()) || depth != textureDepth) {
    if (width == 1 && height == 1 && depth == 1) {
      first = ~0u;
      break;
    }
    width = std::max(width >> 1, 1u);
    height = std::max(height >> 1, 1u);
    depth = std::max(depth >> 1, 1u);
    ++first;
  }
  const u32 fileLevels = getFileLevelCount(desc);
  if (first >= fileLevels) {
    os::logf(ELL_ERROR, "loading %s: requested texture size too large", name);
    return false;
  }
  const u32 textureLevels =
      (texture->getFlags() & ETF_CLIENT_LEVEL0_ONLY) ? 1u : std::max(texture->getMipmapCount(), 1u);
  const u32 end = textureLevels > 1 ? std::min(fileLevels, first + textureLevels) : first + 1;
  if (!reader.setLevelRange(first, end)) return false;

  const CLoadOnLockPause pause;
  if (canMapWholeChain(reader, desc, texture, first, end)) return loadWholeChain(reader, texture, name);
  return loadLevelByLevel(reader, desc, texture, first, end, name);
}

STextureDesc getImageDescription(const CImage& image) {
  STextureDesc desc;
  desc.Type = ETT_2D;
  desc.PixelFormat = image.getPixelFormat();
  desc.Width = image.getWidth();
  desc.Height = image.getHeight();
  desc.Depth = 1;
  return desc;
}

// The writers' defaults

bool IImageWriter::writeImage(io::IWriteFile* file, const CImagePtr& image, u32 param) const {
  if (!file || !image || !image->getData()) return false;
  STextureDesc desc = getImageDescription(*image);
  // An image holding only part of its chain is written with its first level.
  const u32 chain = getFullChainLength(desc.Width, desc.Height);
  const u32 levels = image->hasMipmaps() && image->getLevelCount() >= chain ? chain : 1;
  desc.HasMipmaps = levels > 1;
  const void* pointers[32];
  for (u32 l = 0; l < levels; ++l) pointers[l] = image->getLevelData(l);
  return writeTextureData(file, desc, pointers, u8(levels), param);
}

bool IImageWriter::writeTexture(io::IWriteFile* file, const ITexturePtr& texture, u32 param) const {
  if (!file || !texture || !texture->getClientData()) return false;
  // The client levels are in the client format.
  STextureDesc desc = texture->getDescription();
  desc.PixelFormat = texture->getClientPixelFormat();
  const bool oneLevel = !desc.HasMipmaps || (texture->getFlags() & ETF_CLIENT_LEVEL0_ONLY);
  const u32 levels = oneLevel ? 1 : std::max(texture->getMipmapCount(), 1u);
  desc.HasMipmaps = levels > 1;
  const u32 faces = texture->getFaceCount();
  core::CProcessBufferArray<const void*> pointers(size_t(faces) * levels);
  if (!pointers.get()) return false;
  for (u32 f = 0; f < faces; ++f)
    for (u32 l = 0; l < levels; ++l) pointers[f * levels + l] = texture->getClientData(f, l);
  return writeTextureData(file, desc, pointers.get(), u8(levels), param);
}

}  // namespace orvane::video
