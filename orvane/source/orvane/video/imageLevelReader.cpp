// The generic level reader over face-after-face mip chains, loadTextureLevels
// that drives every reader into a texture, and the writers' default image
// and texture operations.
#include "imageLevelReader.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "orvane/core/processBuffer.h"
#include "orvane/os.h"
#include "orvane/video/IImageLoader.h"
#include "imageFileCommon.h"
#include "texturePixelConversion.h"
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
                                           bool littleEndian)
    : CImageLevelReader(file, desc, flip, littleEndian),
      mFaces(faceCountOf(desc)),
      mFileLevels(getFileLevelCount(desc)) {}

u64 CMipChainLevelReader::levelBytes(u32 level) const {
  return pixel_format::computeMipLevelSize64(mDesc.PixelFormat, mDesc.Width, mDesc.Height, depthOf(mDesc), level,
                                             false);
}

bool CMipChainLevelReader::setLevelRange(u32 first, u32 end) {
  CImageLevelReader::setLevelRange(first, std::min(end, mFileLevels));
  u64 before = 0, after = 0;
  for (u32 l = 0; l < mFileLevels; ++l) {
    if (l < mFirst) before += levelBytes(l);
    if (l >= mEnd) after += levelBytes(l);
  }
  mSkipAfterFace = after + before;
  mFace = 0;
  mLevel = mFirst;
  if (before && (before > u64(mFile->getSize()) || !mFile->seek(s32(before), true))) {
    os::logf(ELL_ERROR, "loading %s: seek error", mFile->getFileName());
    return false;
  }
  return mFirst < mEnd;
}

bool CMipChainLevelReader::readNextLevel(ILevelWriter& writer, u32& face, u32& level) {
  if (mFace >= mFaces || mLevel >= mEnd) return false;
  const u64 bytes = levelBytes(mLevel);
  u8* destination = writer.getLevelDestination(mFace, mLevel - mFirst);
  if (!destination || bytes > u64(mFile->getSize() - mFile->getPos()) ||
      mFile->read(destination, u32(bytes)) != s32(bytes))
    return false;
  face = mFace;
  level = mLevel - mFirst;
  if (++mLevel == mEnd) {
    mLevel = mFirst;
    if (++mFace < mFaces && mSkipAfterFace) {
      if (mSkipAfterFace > u64(mFile->getSize() - mFile->getPos()) || !mFile->seek(s32(mSkipAfterFace), true)) {
        os::logf(ELL_ERROR, "loading %s: seek error", mFile->getFileName());
        mFace = mFaces;
      }
    }
  }
  return true;
}

namespace {

// Hands out a scratch buffer of one file level, or the texture's own level
// when nothing needs to change on the way, and puts the level in place.
class CTextureLevelWriter : public ILevelWriter {
 public:
  CTextureLevelWriter(const CImageLevelReader& reader, ITexture* texture, u32 first)
      : mReader(reader), mTexture(texture), mFirst(first) {}
  ~CTextureLevelWriter() {
    if (mLocked) mTexture->unlock();
  }

  u8* getLevelDestination(u32 face, u32 level) override {
    Asked = true;
    if (mLocked || face >= mTexture->getFaceCount() || level >= mTexture->getMipmapCount()) return nullptr;
    const STextureDesc& desc = mReader.getDesc();
    const u32 fileLevel = mFirst + level;
    mWidth = std::max(desc.Width >> fileLevel, 1u);
    mHeight = std::max(desc.Height >> fileLevel, 1u);
    mDepth = std::max(depthOf(desc) >> fileLevel, 1u);
    const u64 bytes = pixel_format::computeVolumeSize64(desc.PixelFormat, mWidth, mHeight, mDepth);
    if (bytes == 0 || bytes > image_file::kMaxDecodedBytes) return nullptr;
    const u32 format = desc.PixelFormat;
    const bool direct = format == mTexture->getPixelFormat() && !mReader.getFlip() &&
                        (mReader.isLittleEndian() || pixel_format::getPixelWordType(format) == EPCT_U8 ||
                         pixel_format::isCompressed(format)) &&
                        (pixel_format::isCompressed(format)
                             ? u64(mTexture->getLevelDataSize(level)) == bytes
                             : mTexture->getPitch(level) == pixel_format::computePitch(format, mWidth) &&
                                   u64(mTexture->getLevelDataSize(level)) >= bytes);
    mFace = face;
    mLevel = level;
    mDirect = direct;
    if (direct) {
      u8* data = static_cast<u8*>(mTexture->lock(1, face, level));
      mLocked = data != nullptr;
      return data;
    }
    // Not cleared: the reader fills the whole level before it is put.
    if (size_t(bytes) > mScratchCapacity) {
      mScratch.reset(new (std::nothrow) u8[size_t(bytes)]);
      mScratchCapacity = mScratch ? size_t(bytes) : 0;
      if (!mScratch) return nullptr;
    }
    mScratchSize = size_t(bytes);
    return mScratch.get();
  }

  // The level the reader delivered, into the texture.
  bool put() {
    if (mDirect) {
      if (mLocked) mTexture->unlock();
      mLocked = false;
      return true;
    }
    const u32 format = mReader.getDesc().PixelFormat;
    if (!mReader.isLittleEndian())
      pixel_format::swapByteOrder(format, mScratch.get(), u32(mScratchSize), false, mScratch.get());
    u8* target = static_cast<u8*>(mTexture->lock(1, mFace, mLevel));
    if (!target) return false;
    bool done;
    if (pixel_format::isCompressed(format) && format == mTexture->getPixelFormat()) {
      std::memcpy(target, mScratch.get(), std::min<size_t>(mScratchSize, mTexture->getLevelDataSize(mLevel)));
      done = true;
    } else {
      done = pixel_format::convert(format, mScratch.get(), 0, mTexture->getPixelFormat(), target,
                                   s32(mTexture->getPitch(mLevel)), mWidth, mHeight * mDepth, mReader.getFlip());
    }
    mTexture->unlock();
    return done;
  }

  bool Asked = false;

 private:
  const CImageLevelReader& mReader;
  ITexture* mTexture;
  u32 mFirst;
  u32 mWidth = 1, mHeight = 1, mDepth = 1;
  u32 mFace = 0, mLevel = 0;
  bool mDirect = false;
  bool mLocked = false;
  std::unique_ptr<u8[]> mScratch;
  size_t mScratchCapacity = 0;
  size_t mScratchSize = 0;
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

}  // namespace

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

  const u32 expected = (end - first) * std::min(faceCountOf(desc), texture->getFaceCount());
  for (u32 i = 0; i < expected; ++i) {
    CTextureLevelWriter writer(reader, texture, first);
    u32 face = 0, level = 0;
    if (!reader.readNextLevel(writer, face, level) || !writer.put()) {
      os::logf(ELL_ERROR, "loading %s: read error", name);
      return false;
    }
  }
  CProbeWriter probe;
  u32 face = 0, level = 0;
  if (reader.readNextLevel(probe, face, level) || probe.Asked) {
    os::logf(ELL_ERROR, "loading %s: corrupt reader", name);
    return false;
  }
  return true;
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
