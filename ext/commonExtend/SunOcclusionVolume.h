// A sun-occlusion volume: a regular grid of sample points inside a box with
// one visibility value per point and sun direction (1 open, 0 shadowed,
// fractions after smoothing). The values live in a temporary memory-mapped
// file reached through a sliding window of at most 64 MiB. Also the byte
// writer and reader of ".soc" files, and the memory maps behind the samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvane/core/aabbox3d.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector3d.h"
#include "orvane/video/CMaterial.h"

namespace orvane::video {
class IVideoDriver;
}

namespace comext {

class CSunOcclusionManager;

// The bakes' console lines (progress and warnings about the geometry), on
// the standard output at once.
void ConsolePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Little-endian values appended to a byte array.
class CSocWriter {
 public:
  explicit CSocWriter(size_t capacity = 1024) { mBytes.reserve(capacity); }
  void Int(orvane::s32 value) { Raw(&value, 4); }
  void Float(orvane::f32 value) { Raw(&value, 4); }
  void Byte(orvane::u8 value) { mBytes.push_back(value); }
  void Raw(const void* data, size_t size);
  void PutInt(size_t offset, orvane::s32 value);
  const std::vector<orvane::u8>& Bytes() const { return mBytes; }

 private:
  std::vector<orvane::u8> mBytes;
};

// Little-endian values read from bytes; every read checks what is left.
class CSocReader {
 public:
  CSocReader(const orvane::u8* data, size_t size) : mData(data), mSize(size) {}
  bool Int(orvane::s32& value) { return Raw(&value, 4); }
  bool Float(orvane::f32& value) { return Raw(&value, 4); }
  bool Raw(void* out, size_t size);
  const orvane::u8* Here() const { return mData + mOffset; }
  bool Skip(size_t size);
  size_t Left() const { return mSize - mOffset; }
  size_t Offset() const { return mOffset; }

 private:
  const orvane::u8* mData;
  size_t mSize;
  size_t mOffset = 0;
};

// Memory maps of sample storage, process-wide: a temporary file made with
// O_EXCL (mode 0600) and removed at once, sized to the storage, and one
// mapped view of it at a time.
// The new map's id, 0 (after the CreateFile or CreateFileMapping line) on failure.
orvane::s32 CreateMemMap(uint64_t size);
// Replaces the map's view; null for an unknown id or (after the MEMMAP line)
// when the view cannot be mapped.
void* MapMemMapView(orvane::s32 id, uint64_t offset, uint64_t length);
void CloseMemMap(orvane::s32 id);

class CSunOcclusionVolume {
 public:
  // The most sample points one volume may have.
  static constexpr uint64_t kMaxSamples = uint64_t(1) << 28;
  // The sliding window's largest length.
  static constexpr uint64_t kWindowSize = uint64_t(64) << 20;

  // The grid's counts per axis for the box and spacings (all 1 when a
  // spacing is 0); false when a spacing or the box is not finite or
  // negative, or the grid would need more than kMaxSamples points.
  static bool CountSamples(const orvane::core::aabbox3df& box, orvane::f32 horizontal, orvane::f32 vertical,
                           orvane::s32 counts[3]);

  // The counts must have been checked with CountSamples. No storage yet.
  CSunOcclusionVolume(orvane::s32 index, const orvane::core::aabbox3df& box, orvane::f32 horizontal,
                      orvane::f32 vertical, orvane::s32 directions);
  ~CSunOcclusionVolume();
  CSunOcclusionVolume(const CSunOcclusionVolume&) = delete;
  CSunOcclusionVolume& operator=(const CSunOcclusionVolume&) = delete;

  // Makes the storage and maps its first window; false when it could not
  // be made: the volume then reads 0 and ignores writes.
  bool AllocateSamples();
  bool HasStorage() const { return mMapId != 0 || (mAllocated && mStorageSize == 0); }
  orvane::f32 GetSample(uint64_t index);
  void SetSample(uint64_t index, orvane::f32 value);
  void SetSampleAt(orvane::s32 x, orvane::s32 y, orvane::s32 z, orvane::f32 value, orvane::s32 direction);
  orvane::f32 GetSampleAt(orvane::s32 x, orvane::s32 y, orvane::s32 z, orvane::s32 direction);
  orvane::core::vector3df SamplePosition(orvane::s32 x, orvane::s32 y, orvane::s32 z) const;

  // Makes the storage (or keeps the one an earlier run made), casts the
  // samples and smooths them. False when the storage could not be made.
  bool Simulate(const CSunOcclusionManager& manager);
  // One ray per sample point and direction through the manager's world,
  // from far along the direction to the point: 0 on a hit, 1 without.
  void CastSamples(const CSunOcclusionManager& manager);
  // Each value becomes the mean of itself and its neighbours in x and y.
  void Smooth();
  // The box in opaque magenta with the identity world and the material.
  void Render(orvane::video::IVideoDriver* driver, const orvane::video::CMaterialPtr& material) const;

  void Save(CSocWriter& out);
  // A volume record; null, with the reason in `error`, when a field is not
  // usable, the stored sample count is not the box's, the bits are not all
  // there or the directions exceed `maxDirections`.
  static std::unique_ptr<CSunOcclusionVolume> Load(CSocReader& in, orvane::s32 maxDirections, std::string& error);

  orvane::s32 GetIndex() const { return mIndex; }
  const orvane::core::aabbox3df& GetBox() const { return mBox; }
  orvane::f32 GetHorizontalSpacing() const { return mHorizontal; }
  orvane::f32 GetVerticalSpacing() const { return mVertical; }
  orvane::s32 GetCount(int axis) const { return mCounts[axis]; }
  uint64_t GetSampleCount() const { return mSampleCount; }
  orvane::s32 GetDirectionCount() const { return mDirections; }
  uint64_t GetStorageSize() const { return mStorageSize; }
  uint64_t GetWindowStart() const { return mWindowStart; }
  uint64_t GetWindowLength() const { return mWindowLength; }

 private:
  // The view holding byte `offset` of the storage, the window moved there
  // when needed; null without storage.
  orvane::f32* Locate(uint64_t offset);
  uint64_t Index(orvane::s32 x, orvane::s32 y, orvane::s32 z, orvane::s32 direction) const;
  // The `count` values from sample `first` on when they lie in one window,
  // the window moved there when needed; null without storage or for a run
  // across a window's end.
  orvane::f32* Run(uint64_t first, uint64_t count);
  // `count` values from sample `first` on, a run at once where it lies in
  // one window, else value by value as GetSample and SetSample do.
  void ReadRun(uint64_t first, orvane::f32* out, uint64_t count);
  void WriteRun(uint64_t first, const orvane::f32* values, uint64_t count);

  orvane::f32* mView = nullptr;
  orvane::s32 mMapId = 0;
  bool mAllocated = false;
  uint64_t mWindowStart = 0;
  uint64_t mWindowLength = 0;
  uint64_t mStorageSize = 0;
  orvane::core::aabbox3df mBox;
  orvane::f32 mHorizontal;
  orvane::f32 mVertical;
  orvane::s32 mCounts[3] = {1, 1, 1};
  uint64_t mSampleCount = 1;
  orvane::s32 mIndex;
  orvane::s32 mDirections;
};

}  // namespace comext
