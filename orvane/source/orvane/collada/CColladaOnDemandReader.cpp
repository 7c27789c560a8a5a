// Chunk reads from a resource file's inner document: the ".bdae" itself when
// it is a bare document, a window onto the archive when the document is
// stored in one, or the inflated copy of a compressed member.
#include "orvane/collada/CColladaOnDemandReader.h"

#include <algorithm>
#include <cstring>

#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/SCollada.h"
#include "orvane/io/CLimitReadFile.h"
#include "tbx/core/assert.h"

namespace orvane::collada {

CColladaOnDemandReader::CColladaOnDemandReader(const CResFilePtr& resFile, const io::IReadFilePtr& file)
    : mResFile(resFile) {
  setSourceFile(file);
}

// Recovers the owning resource file from the pointer stored in the document at SCollada::kResFile,
// then opens that file again by its name. The memcpy needs no alignment at that offset. With a
// null root, an unset pointer or a failed open the reader has no source, and readDirect() returns
// 0.
CColladaOnDemandReader::CColladaOnDemandReader(const SCollada* root) {
  CResFile* owner = nullptr;
  if (root) std::memcpy(&owner, reinterpret_cast<const u8*>(root) + SCollada::kResFile, sizeof(owner));
  TBX_ASSERT_MSG(owner, "unproperly initialized collada res file: file reader string not set up");
  if (!owner) return;
  mResFile = owner;
  CResFileManager* manager = CResFileManager::getInst();
  io::IReadFilePtr file = manager ? manager->getFileSystem()->createAndOpenFile(owner->getName()) : nullptr;
  TBX_ASSERT_MSG(file, "something is wrong with a res file's absolute path: \"%s\"; it should be valid",
                 owner->getName());
  if (file) setSourceFile(file);
}

void CColladaOnDemandReader::setSourceFile(const io::IReadFilePtr& file) {
  if (!mResFile || !file) return;
  // An inflated copy takes precedence, and positions then count within it. `file` is not read in
  // that case, yet it must be non-null to get this far.
  if (const io::IReadFilePtr& inflated = mResFile->getInnerFile()) {
    mSource = std::make_unique<COnDemandFileSource>(inflated->clone(false));
    return;
  }
  setSourceFile({mResFile->getInnerPosition(), mResFile->getInnerSize()}, file);
}

void CColladaOnDemandReader::setSourceFile(const SOnDemandRegion& region, const io::IReadFilePtr& file) {
  mSource = nullptr;
  if (!file) return;
  // A region that spans the entire file needs no window. The size is tested for a negative value
  // first, because the cast would turn -1 into a huge unsigned number.
  if (region.Offset == 0 && file->getSize() >= 0 && static_cast<u64>(file->getSize()) == region.Size) {
    mSource = std::make_unique<COnDemandFileSource>(file);
    return;
  }
  // The window reads through a clone, so the caller's file keeps its position.
  if (region.Offset <= static_cast<u32>(INT32_MAX) && file->seek(static_cast<s32>(region.Offset)))
    mSource = std::make_unique<COnDemandFileSource>(
        io::IReadFilePtr(new io::CLimitReadFile(file, region.Size, "onDemand", nullptr, true)));
}

int64_t CColladaOnDemandReader::readDirect(u32 size, u32 position, void* buffer) {
  return mSource ? mSource->readAt(size, position, buffer) : 0;
}

int64_t CColladaOnDemandReader::read(u32 size, u32 position, void* buffer) {
  if (const void* held = peek(size, position)) {
    std::memcpy(buffer, held, size);
    return size;
  }
  return readDirect(size, position, buffer);
}

void CColladaOnDemandReader::setReadAhead(u32 bytes) {
  // The window is capped at dynamicSize(). A resulting size of 0 frees it, and peek() then returns
  // null.
  if (mResFile) bytes = std::min(bytes, mResFile->getData().dynamicSize());
  mWindow.reset(bytes ? new u8[bytes] : nullptr);
  mWindowCapacity = bytes;
  mWindowStart = 0;
  mWindowSize = 0;
}

// The pointer leads into the window itself, so it holds only until the next refill or
// setReadAhead().
const void* CColladaOnDemandReader::peek(u32 size, u32 position) {
  // A request above half the capacity bypasses the window: with 4096 bytes, 2048 is still served
  // and 2049 goes to readDirect() by way of read().
  if (!mWindow || size > mWindowCapacity / 2) return nullptr;
  const u64 end = static_cast<u64>(position) + size;
  if (position < mWindowStart || end > static_cast<u64>(mWindowStart) + mWindowSize) {
    const int64_t got = readDirect(mWindowCapacity, position, mWindow.get());
    mWindowStart = position;
    mWindowSize = static_cast<u32>(got);
    if (end > static_cast<u64>(mWindowStart) + mWindowSize) return nullptr;
  }
  return mWindow.get() + (position - mWindowStart);
}

bool CColladaOnDemandReader::holdsChunk(u32 position, u32 size) const {
  if (!mResFile) return false;
  const res::fileData& data = mResFile->getData();
  // The sum is taken in 64 bits so that it cannot wrap: 0xFFFFFFF0 + 0x20 gives 0x100000010 and
  // fails the test, where 32 bits would give 0x10.
  return position >= data.dynamicStart() && static_cast<u64>(position) + size <= data.fileSize();
}

const char* CColladaOnDemandReader::name() const { return mResFile ? mResFile->getName() : ""; }

}  // namespace orvane::collada
