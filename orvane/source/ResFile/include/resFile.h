// The resource-file image: a 64-byte "BRES" header, a relocation table, a
// string area, the data, and a dynamic area at the end that stays on disk. The
// image in memory is the header followed by the data (and the strings, unless
// they are kept apart), in one arena block; relocation turns every listed
// pointer field into the arena offset of its target (only the field's low word
// is written: some records pack fields 4 bytes apart).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "orvane/core/SSharedString.h"
#include "resAccess.h"

namespace res {

// Header fields (byte offsets).
namespace header {
constexpr uint32_t kSize = 64;
constexpr uint32_t kMagic = 0;
constexpr uint32_t kFlags = 6;
constexpr uint32_t kTableOffset = 8;
constexpr uint32_t kFileSize = 12;
constexpr uint32_t kRelocationCount = 16;
constexpr uint32_t kBaseOffset = 20;
constexpr uint32_t kTablePointer = 24;
// Where the string area begins; the document root begins where it ends.
constexpr uint32_t kStringArea = 32;
constexpr uint32_t kDocumentRoot = 40;
constexpr uint32_t kLinkedFileName = 48;
constexpr uint32_t kDynamicSize = 56;

constexpr uint16_t kRelocated = 0x8000;
// Offsets with this bit lead into the shared file.
constexpr uint32_t kSharedBit = 0x80000000u;
// The longest linked-file name record (length with its terminating zero).
constexpr uint32_t kMaxLinkedName = 256;
}  // namespace header

// What the image is read from: the inner document, positions counted from its
// first byte.
class source {
 public:
  virtual ~source() = default;
  // Bytes read (fewer at the end), or a negative value on failure.
  virtual int64_t read(void* buffer, uint32_t size) = 0;
  virtual bool seek(uint32_t position) = 0;
  // The inner document's size in bytes.
  virtual uint64_t size() const = 0;
};

class fileData;

// Loads the file a header names as linked; answers its image when it is a
// shared file other images may point into, else null.
class linker {
 public:
  virtual ~linker() = default;
  virtual const fileData* link(const char* name) = 0;
};

// Why a read or a relocation stopped.
enum class status {
  ok,
  notResource,        // wrong magic
  badHeader,          // sizes that do not fit together or into the document
  shortRead,          // the document ends before what the header promises
  badLinkedName,      // linked-file name record too long, unterminated or unreadable
  noRoom,             // the arena has no free range for the image
  badEntry,           // a relocation entry outside the image's pointer fields
  badTarget,          // a pointer field whose target lies outside the image
  badString,          // a text of a string area kept apart that runs past the area
};

// Whether images read from now on keep their string area apart: the area is
// read into a buffer of its own, and every pointer field that names one of its
// texts ends at one arena copy of the interned text instead. Off at start.
void setKeepStringsApart(bool keep);
bool keepStringsApart();

class fileData {
 public:
  fileData() = default;
  ~fileData();
  fileData(const fileData&) = delete;
  fileData& operator=(const fileData&) = delete;

  // The streamed read: header, relocation table, the string area when it is
  // kept apart, and the rest of the image in large reads, then relocate. True
  // when it failed (the image is then not kept).
  bool read(source& from, linker* links);
  // Relocates the image the record holds: 0 done (or done before), -1 wrong
  // magic, -2 an entry, a target or a text outside what the image may address
  // (or no arena room for the text copies).
  int relocate();
  // Takes an image that is already relocated where it lies in the arena.
  bool adopt(uint8_t* image, uint32_t size);
  // Frees the image (unless adopted).
  void release();

  uint8_t* image() const { return mImage; }
  bool valid() const { return mValid; }
  status lastStatus() const { return mStatus; }
  uint32_t imageSize() const { return mImageSize; }
  uint32_t fileSize() const { return mFileSize; }
  uint32_t dynamicStart() const { return mDynamicStart; }
  uint32_t dynamicSize() const { return mDynamicSize; }
  // Bytes of the file not in the image in front of the data: the table, and
  // the string area when it was kept apart.
  uint32_t cutSize() const { return mCutSize; }
  uint32_t baseOffset() const { return mBaseOffset; }
  uint32_t tableEnd() const { return header::kSize + 8 * mRelocationCount; }
  // Where the data that follows the header in memory begins in the file.
  uint32_t stringEnd() const { return header::kSize + mCutSize; }
  bool isShared() const { return (mBaseOffset & header::kSharedBit) != 0; }
  // The linked file's name as the header's record gives it (empty when none).
  const std::string& linkedName() const { return mLinkedName; }
  span imageSpan() const { return {mImage, mImage ? mImage + mImageSize : nullptr}; }
  // The arena copies of the texts of a string area kept apart (empty when
  // none): pointer fields naming those texts lead here.
  span textSpan() const { return {mTexts, mTexts ? mTexts + mTextsSize : nullptr}; }
  // The interned texts those copies stand for, one a text.
  const std::vector<orvane::core::SSharedString>& keptStrings() const { return mKeptStrings; }

 private:
  // The address an offset of the shared offset space stands for, when `size`
  // bytes there lie in this image (or, with `external`, in the shared one).
  uint8_t* translate(uint32_t value, uint32_t size, bool external) const;
  // The address a value stored in a pointer field stands for: a target in the
  // images, or (with a string area kept apart) a text queued for its copy.
  struct textCopies;
  bool resolveTarget(uint8_t* field, textCopies& texts);
  bool queueText(uint8_t* field, uint32_t position, textCopies& texts);
  bool placeTexts(const textCopies& texts);
  bool fail(status why);

  uint8_t* mImage = nullptr;
  bool mOwned = false;
  bool mValid = false;
  status mStatus = status::ok;
  const uint8_t* mTable = nullptr;  // only while relocating
  const fileData* mShared = nullptr;  // the linked shared image, only while relocating
  const uint8_t* mStrings = nullptr;  // the string area kept apart, only while relocating
  uint8_t* mTexts = nullptr;          // the arena block of text copies
  uint32_t mTextsSize = 0;
  std::vector<orvane::core::SSharedString> mKeptStrings;
  uint32_t mImageSize = 0;
  uint32_t mFileSize = 0;
  uint32_t mDynamicStart = 0;
  uint32_t mDynamicSize = 0;
  uint32_t mCutSize = 0;
  uint32_t mStringSize = 0;  // of the string area kept apart
  uint32_t mRelocationCount = 0;
  uint32_t mBaseOffset = 0;
  std::string mLinkedName;
};

// A short sentence for a status, for log lines.
const char* describe(status why);

}  // namespace res
