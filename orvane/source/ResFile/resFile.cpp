// Reading and relocating resource-file images. Every size the header gives is
// checked against the document before anything is allocated or read, and
// every relocation entry and target against the image, so a hostile or cut
// file is refused instead of read or written outside its image.
#include "resFile.h"

#include <cstring>
#include <vector>

namespace res {

const char* describe(status why) {
  switch (why) {
    case status::ok:
      return "loaded";
    case status::notResource:
      return "it is not a resource file";
    case status::badHeader:
      return "its header sizes do not fit the file";
    case status::shortRead:
      return "the file ends before its header says";
    case status::badLinkedName:
      return "its linked file name is not a valid name record";
    case status::noRoom:
      return "the resource arena has no room for its image";
    case status::badEntry:
      return "a relocation entry lies outside its pointer fields";
    case status::badTarget:
      return "a pointer leads outside its image";
  }
  return "unknown failure";
}

fileData::~fileData() { release(); }

void fileData::release() {
  if (mImage && mOwned) arena::instance().release(mImage);
  mImage = nullptr;
  mOwned = false;
  mValid = false;
}

bool fileData::fail(status why) {
  mStatus = why;
  release();
  return true;
}

bool fileData::adopt(uint8_t* image, uint32_t size) {
  release();
  if (!image || size < header::kSize || std::memcmp(image, "BRES", 4) != 0) {
    mStatus = status::notResource;
    return false;
  }
  mImage = image;
  mImageSize = size;
  mFileSize = read32(image + header::kFileSize);
  mRelocationCount = read32(image + header::kRelocationCount);
  mBaseOffset = read32(image + header::kBaseOffset);
  mDynamicSize = read32(image + header::kDynamicSize);
  mCutSize = 0;
  mDynamicStart = mFileSize - mDynamicSize;
  mValid = true;
  mStatus = status::ok;
  return true;
}

bool fileData::read(source& from, linker* links) {
  release();
  mStatus = status::ok;
  uint8_t head[header::kSize];
  if (!from.seek(0) || from.read(head, header::kSize) != header::kSize) return fail(status::shortRead);
  mFileSize = read32(head + header::kFileSize);
  if (std::memcmp(head, "BRES", 4) != 0) return fail(status::notResource);

  mRelocationCount = read32(head + header::kRelocationCount);
  mBaseOffset = read32(head + header::kBaseOffset);
  mDynamicSize = read32(head + header::kDynamicSize);
  const uint64_t tableBytes = uint64_t{8} * mRelocationCount;
  const uint64_t tableEnd = header::kSize + tableBytes;
  // The table follows the header, and table, data and dynamic area fit into
  // the file and the file into the document.
  if (read32(head + header::kTableOffset) != header::kSize || tableEnd + mDynamicSize > mFileSize ||
      mFileSize > from.size())
    return fail(status::badHeader);
  mCutSize = static_cast<uint32_t>(tableBytes);
  mDynamicStart = mFileSize - mDynamicSize;
  mImageSize = static_cast<uint32_t>(mFileSize - mDynamicSize - tableBytes);

  // The linked file comes first: this image's offsets into it are resolved
  // against it.
  mLinkedName.clear();
  const fileData* shared = nullptr;
  if (mBaseOffset == 0) {
    const uint32_t at = read32(head + header::kLinkedFileName);
    uint8_t lengthBytes[4];
    if (at > mFileSize - 4 || !from.seek(at) || from.read(lengthBytes, 4) != 4) return fail(status::badLinkedName);
    const uint32_t length = read32(lengthBytes);
    if (length > 1) {
      if (length > header::kMaxLinkedName) return fail(status::badLinkedName);
      char name[header::kMaxLinkedName];
      const uint32_t padded = (length + 3) / 4 * 4;
      if (from.read(name, padded) != padded || name[length - 1] != '\0') return fail(status::badLinkedName);
      mLinkedName = name;
      if (links) shared = links->link(mLinkedName.c_str());
    }
  }

  std::vector<uint8_t> table(tableBytes);
  mImage = arena::instance().allocate(mImageSize);
  if (!mImage) return fail(status::noRoom);
  mOwned = true;
  std::memcpy(mImage, head, header::kSize);
  if (!from.seek(header::kSize) ||
      (tableBytes && from.read(table.data(), static_cast<uint32_t>(tableBytes)) != static_cast<int64_t>(tableBytes)))
    return fail(status::shortRead);
  const uint32_t rest = mImageSize - header::kSize;
  if (rest && from.read(mImage + header::kSize, rest) != rest) return fail(status::shortRead);

  mTable = table.data();
  mShared = shared;
  const int relocated = relocate();
  mTable = nullptr;
  mShared = nullptr;
  if (relocated == -1) return fail(status::notResource);
  if (relocated != 0) return fail(mStatus);
  return false;
}

uint8_t* fileData::translate(uint32_t value, uint32_t size, bool external) const {
  const uint32_t offset = value - mBaseOffset;
  const uint32_t end = tableEnd();
  if (offset > mFileSize) {
    // Only an ordinary file points into the shared one, and only into its data.
    if (!external || mBaseOffset != 0 || !(value & header::kSharedBit) || !mShared) return nullptr;
    const uint32_t inShared = value & ~header::kSharedBit;
    if (inShared < mShared->tableEnd() || inShared > mShared->mDynamicStart ||
        size > mShared->mDynamicStart - inShared)
      return nullptr;
    return mShared->mImage + header::kSize + (inShared - mShared->tableEnd());
  }
  if (offset < header::kSize) return size <= header::kSize - offset ? mImage + offset : nullptr;
  // The table itself is not part of the image.
  if (offset < end) return nullptr;
  if (offset > mDynamicStart || size > mDynamicStart - offset) return nullptr;
  return mImage + header::kSize + (offset - end);
}

int fileData::relocate() {
  if (!mImage) return -1;
  if (std::memcmp(mImage, "BRES", 4) != 0) {
    mStatus = status::notResource;
    return -1;
  }
  const uint16_t flags = read16(mImage + header::kFlags);
  if (flags & header::kRelocated) {
    mValid = true;
    return 0;
  }
  const uint16_t marked = flags | header::kRelocated;
  std::memcpy(mImage + header::kFlags, &marked, sizeof(marked));
  // The table is not kept after loading: its field reads as none.
  write32(mImage + header::kTablePointer, 0);

  const arena& where = arena::instance();
  for (uint32_t i = 0; i < mRelocationCount && mTable; ++i) {
    // Entry 0 addresses the table pointer itself.
    if (i == 0) continue;
    uint8_t* field = translate(read32(mTable + 8 * static_cast<size_t>(i)), 8, false);
    if (!field) {
      mStatus = status::badEntry;
      return -2;
    }
    const uint8_t* target = translate(read32(field), 1, true);
    if (!target) {
      mStatus = status::badTarget;
      return -2;
    }
    write32(field, where.offsetOf(target));
  }
  mValid = true;
  return 0;
}

}  // namespace res
