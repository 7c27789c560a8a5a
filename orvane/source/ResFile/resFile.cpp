// Reading and relocating resource-file images. Every size the header gives is
// checked against the document before anything is allocated or read, and
// every relocation entry, target and kept-apart text against the image and its
// string area, so a hostile or cut file is refused instead of read or written
// outside its image.
#include "resFile.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace res {
namespace {

std::atomic<bool> gKeepStringsApart{false};

// A field queued for a text that could not be interned: it reads as none.
constexpr uint32_t kNoText = UINT32_MAX;

// The header's pointer fields, the only ones a relocation entry may name there.
bool isHeaderPointer(uint32_t offset) {
  return offset == header::kTablePointer || offset == header::kStringArea || offset == header::kDocumentRoot;
}

}  // namespace

void setKeepStringsApart(bool keep) { gKeepStringsApart.store(keep, std::memory_order_relaxed); }
bool keepStringsApart() { return gKeepStringsApart.load(std::memory_order_relaxed); }

// The texts of a string area kept apart on their way into one arena block:
// one copy of each interned text (its length, the characters, a zero, padded
// to 4 bytes, like an entry of the area), and the fields that lead to them.
struct fileData::textCopies {
  std::string bytes;
  std::unordered_map<const orvane::core::SSharedStringRecord*, uint32_t> copyOf;  // -> first character
  std::vector<std::pair<uint8_t*, uint32_t>> fields;                              // field, first character
};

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
    case status::badString:
      return "a text runs past its string area";
  }
  return "unknown failure";
}

fileData::~fileData() { release(); }

void fileData::release() {
  if (mImage && mOwned) arena::instance().release(mImage);
  if (mTexts) arena::instance().release(mTexts);
  mTexts = nullptr;
  mTextsSize = 0;
  mKeptStrings.clear();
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
  mStringSize = 0;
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
  mStringSize = 0;
  if (keepStringsApart()) {
    const uint32_t stringStart = read32(head + header::kStringArea);
    const uint32_t stringEnd = read32(head + header::kDocumentRoot);
    if (stringEnd < stringStart) return fail(status::badHeader);
    mStringSize = stringEnd - stringStart;
    // Its texts are reached only through relocated fields.
    if (mStringSize && mRelocationCount == 0) return fail(status::badHeader);
  }
  const uint64_t cut = tableBytes + mStringSize;
  // The table follows the header (the header is read as 64 bytes; the fields
  // relocation reads lie in it), and table, string area, data and dynamic area
  // fit into the file and the file into the document.
  if (read32(head + header::kTableOffset) != header::kSize || header::kSize + cut + mDynamicSize > mFileSize ||
      mFileSize > from.size())
    return fail(status::badHeader);
  mCutSize = static_cast<uint32_t>(cut);
  mDynamicStart = mFileSize - mDynamicSize;
  mImageSize = static_cast<uint32_t>(mFileSize - mDynamicSize - cut);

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

  // Both are filled by the reads below.
  const auto table = std::make_unique_for_overwrite<uint8_t[]>(tableBytes);
  const auto strings = std::make_unique_for_overwrite<uint8_t[]>(mStringSize);
  mImage = arena::instance().allocate(mImageSize);
  if (!mImage) return fail(status::noRoom);
  mOwned = true;
  std::memcpy(mImage, head, header::kSize);
  if (!from.seek(header::kSize) ||
      (tableBytes && from.read(table.get(), static_cast<uint32_t>(tableBytes)) != static_cast<int64_t>(tableBytes)) ||
      (mStringSize && from.read(strings.get(), mStringSize) != mStringSize))
    return fail(status::shortRead);
  const uint32_t rest = mImageSize - header::kSize;
  if (rest && from.read(mImage + header::kSize, rest) != rest) return fail(status::shortRead);

  mTable = tableBytes ? table.get() : nullptr;
  mStrings = mStringSize ? strings.get() : nullptr;
  mShared = shared;
  const int relocated = relocate();
  mTable = nullptr;
  mStrings = nullptr;
  mShared = nullptr;
  if (relocated == -1) return fail(status::notResource);
  if (relocated != 0) return fail(mStatus);
  return false;
}

uint8_t* fileData::translate(uint32_t value, uint32_t size, bool external) const {
  const uint32_t offset = value - mBaseOffset;
  if (offset > mFileSize) {
    // Only an ordinary file points into the shared one, and only into its data.
    if (!external || mBaseOffset != 0 || !(value & header::kSharedBit) || !mShared) return nullptr;
    const uint32_t inShared = value & ~header::kSharedBit;
    if (inShared < mShared->stringEnd() || inShared > mShared->mDynamicStart ||
        size > mShared->mDynamicStart - inShared)
      return nullptr;
    return mShared->mImage + header::kSize + (inShared - mShared->stringEnd());
  }
  if (offset < header::kSize) return size <= header::kSize - offset ? mImage + offset : nullptr;
  // The table itself, and a string area kept apart, are not part of the image.
  if (offset < stringEnd()) return nullptr;
  if (offset > mDynamicStart || size > mDynamicStart - offset) return nullptr;
  return mImage + header::kSize + (offset - stringEnd());
}

bool fileData::resolveTarget(uint8_t* field, textCopies& texts) {
  const uint32_t value = read32(field);
  const uint32_t offset = value - mBaseOffset;
  uint32_t resolved = value;
  if (mStrings && offset >= tableEnd() && offset < stringEnd()) {
    // The area's own start (the header's string-area field) names no text: it
    // leads where the area lay, to the first data byte after the header.
    if (offset != tableEnd()) return queueText(field, offset - tableEnd(), texts);
    resolved = mBaseOffset + stringEnd();
  }
  const uint8_t* target = translate(resolved, 1, true);
  if (!target) {
    mStatus = status::badTarget;
    return false;
  }
  write32(field, arena::instance().offsetOf(target));
  return true;
}

bool fileData::queueText(uint8_t* field, uint32_t position, textCopies& texts) {
  // The text's length is the word in front of it, inside the area.
  if (position < 4 || read32(mStrings + position - 4) > mStringSize - position) {
    mStatus = status::badString;
    return false;
  }
  const auto* first = reinterpret_cast<const char*>(mStrings + position);
  const std::string_view text(first, strnlen(first, read32(mStrings + position - 4)));
  orvane::core::SSharedString interned(text);
  if (interned.isNull()) {
    texts.fields.emplace_back(field, kNoText);
    return true;
  }
  auto [copy, added] = texts.copyOf.try_emplace(interned.getRecord(), 0);
  if (added) {
    const auto length = static_cast<uint32_t>(text.size());
    texts.bytes.append(reinterpret_cast<const char*>(&length), 4);
    copy->second = static_cast<uint32_t>(texts.bytes.size());
    texts.bytes.append(interned.view());
    texts.bytes.append(4 - texts.bytes.size() % 4, '\0');
    mKeptStrings.push_back(std::move(interned));
  }
  texts.fields.emplace_back(field, copy->second);
  return true;
}

bool fileData::placeTexts(const textCopies& texts) {
  const arena& where = arena::instance();
  if (!texts.bytes.empty()) {
    mTexts = arena::instance().allocate(texts.bytes.size());
    if (!mTexts) {
      mStatus = status::noRoom;
      return false;
    }
    mTextsSize = static_cast<uint32_t>(texts.bytes.size());
    std::memcpy(mTexts, texts.bytes.data(), texts.bytes.size());
  }
  for (const auto& [field, at] : texts.fields) write32(field, at == kNoText ? 0 : where.offsetOf(mTexts + at));
  return true;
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
  // Without a table the image is only marked.
  if (!mTable) {
    mValid = true;
    return 0;
  }
  // The table is not kept after loading: its field reads as none.
  write32(mImage + header::kTablePointer, 0);

  textCopies texts;
  // An entry of the area takes at least 8 bytes.
  if (mStrings) texts.copyOf.reserve(mStringSize / 8);
  for (uint32_t i = 0; i < mRelocationCount; ++i) {
    const uint32_t value = read32(mTable + 8 * static_cast<size_t>(i));
    if (value - mBaseOffset > mFileSize) {
      // An entry into the shared image: only the entry itself would change,
      // and the table is not kept; its field belongs to the shared image.
      if (!translate(value, 8, true)) {
        mStatus = status::badEntry;
        return -2;
      }
      continue;
    }
    uint8_t* field = translate(value, 8, false);
    // Relocating any other header field would change the magic, the flags
    // or a size: a relocated image would no longer read as one.
    if (!field || (value - mBaseOffset < header::kSize && !isHeaderPointer(value - mBaseOffset))) {
      mStatus = status::badEntry;
      return -2;
    }
    // Entry 0 addresses the table pointer itself.
    if (i != 0 && !resolveTarget(field, texts)) return -2;
  }
  if (!placeTexts(texts)) return -2;
  mValid = true;
  return 0;
}

}  // namespace res
