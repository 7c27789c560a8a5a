// Sun-occlusion volumes: the sample grid, its storage in memory-mapped
// temporary files, the ray casts, the smoothing, and the volume records of
// ".soc" files.
#include "commonExtend/SunOcclusionVolume.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>

#include "commonExtend/SunOcclusionManager.h"
#include "orvane/video/IVideoDriver.h"
#include "platform/files.h"

namespace comext {

using orvane::f32;
using orvane::s32;
using orvane::u8;
namespace core = orvane::core;

// Flushing after every call makes progress without a line break, such as the percentages of
// CastSamples, appear while a long bake is still running.
void ConsolePrint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
}

// ---- byte writer and reader ----

void CSocWriter::Raw(const void* data, size_t size) {
  // The bytes go in as they lie in memory, so Int and Float give the little-endian file layout
  // only on a little-endian machine.
  const auto* bytes = static_cast<const u8*>(data);
  mBytes.insert(mBytes.end(), bytes, bytes + size);
}

// Overwrites four bytes written earlier and never grows the array. With 10 bytes present, offset 6
// is accepted and offset 7 is ignored without a report.
void CSocWriter::PutInt(size_t offset, s32 value) {
  if (offset + 4 <= mBytes.size()) std::memcpy(mBytes.data() + offset, &value, 4);
}

// A refused read leaves both the output and the offset untouched. Comparing the size with what is
// left, instead of adding it to the offset, keeps a huge size from wrapping around.
bool CSocReader::Raw(void* out, size_t size) {
  if (size > Left()) return false;
  std::memcpy(out, mData + mOffset, size);
  mOffset += size;
  return true;
}

bool CSocReader::Skip(size_t size) {
  if (size > Left()) return false;
  mOffset += size;
  return true;
}

// ---- memory maps ----

namespace {

// Owns the open file and its current view. The length is kept because unmapping needs it again.
struct SMemMap {
  platform::files::FileHandle file = platform::files::kInvalidFile;
  void* view = nullptr;
  uint64_t viewLength = 0;
};

// Built on first use and shared by all volumes of the process. No lock guards it or the counter,
// so calls must not overlap.
std::map<s32, SMemMap>& memMaps() {
  static std::map<s32, SMemMap> maps;
  return maps;
}

s32 sMemMapCounter = 0;

// Does nothing without a view, and resets both fields so that a second call cannot unmap the same
// range twice.
void unmapView(SMemMap& map) {
  if (map.view != nullptr) platform::files::UnmapFile(map.view, map.viewLength);
  map.view = nullptr;
  map.viewLength = 0;
}


}  // namespace

s32 CreateMemMap(uint64_t size) {
  // Ids start at 1, which leaves 0 free to mean "no map". The counter moves on only after success,
  // so a failed attempt gives its id to the next one.
  const s32 id = sMemMapCounter + 1;
  const std::string folder = platform::files::GetTempFolder();
  char name[32];
  std::snprintf(name, sizeof(name), "MemMap%d.mm", id);
  const std::string path = folder + "/" + name;
  // A new file of a name nobody else chose (O_EXCL, mode 0600): nothing
  // planted in the shared folder is ever opened.
  std::string made;
  const platform::files::FileHandle file = platform::files::CreateTempFile(folder, name, made);
  if (file == platform::files::kInvalidFile) {
    ConsolePrint("CreateFile(%s) failed. errno: %d\n", path.c_str(), platform::files::GetLastErrorCode());
    return 0;
  }
  // The file gets its full size before any view is mapped, because on POSIX systems touching
  // mapped pages past a file's end raises a fault.
  if (!platform::files::TruncateFile(file, size)) {
    // The error code is taken first, as closing and removing the file could replace it.
    const int code = platform::files::GetLastErrorCode();
    platform::files::CloseFile(file);
    platform::files::RemoveFile(made);
    ConsolePrint("CreateFileMapping(%s) failed. errno: %d\n", path.c_str(), code);
    return 0;
  }
  // The open file keeps the storage; the name goes at once.
  platform::files::RemoveFile(made);
  SMemMap map;
  // The handle now belongs to the table, and CloseMemMap closes it.
  map.file = file;
  memMaps()[id] = map;
  sMemMapCounter = id;
  return id;
}

void* MapMemMapView(s32 id, uint64_t offset, uint64_t length) {
  const auto found = memMaps().find(id);
  if (found == memMaps().end()) return nullptr;
  SMemMap& map = found->second;
  // Every pointer into the earlier view becomes invalid here, even if the new mapping then fails.
  // The map itself stays registered, so a later call can try again.
  unmapView(map);
  map.view = platform::files::MapFile(map.file, offset, length, true);
  if (map.view == nullptr) {
    ConsolePrint("[EXCEPTION] MEMMAP Seek failed.errno: %d\n", platform::files::GetLastErrorCode());
    return nullptr;
  }
  map.viewLength = length;
  return map.view;
}

void CloseMemMap(s32 id) {
  const auto found = memMaps().find(id);
  if (found == memMaps().end()) return;
  unmapView(found->second);
  // As the file's name is already gone, closing the handle gives the storage back to the system.
  platform::files::CloseFile(found->second.file);
  memMaps().erase(found);
}

// ---- the volume ----

bool CSunOcclusionVolume::CountSamples(const core::aabbox3df& box, f32 horizontal, f32 vertical, s32 counts[3]) {
  // All counts get a value before any check, so the constructor, which ignores the result, never
  // reads uninitialised ones.
  counts[0] = counts[1] = counts[2] = 1;
  const f32 values[8] = {box.MinCorner.X, box.MinCorner.Y, box.MinCorner.Z, box.MaxCorner.X,
                         box.MaxCorner.Y, box.MaxCorner.Z, horizontal,      vertical};
  // NaN must be caught here, since it would pass the sign tests below: every ordered comparison
  // with NaN is false.
  for (f32 value : values)
    if (!std::isfinite(value)) return false;
  if (horizontal < 0 || vertical < 0 || box.isEmpty()) return false;
  // A zero spacing would divide by zero below. The volume gets a single point instead, which
  // SamplePosition puts at the box's centre.
  if (horizontal == 0 || vertical == 0) return true;
  const double extents[3] = {double(box.MaxCorner.X) - box.MinCorner.X, double(box.MaxCorner.Y) - box.MinCorner.Y,
                             double(box.MaxCorner.Z) - box.MinCorner.Z};
  const double spacings[3] = {horizontal, horizontal, vertical};
  double product = 1;
  for (int axis = 0; axis < 3; ++axis) {
    // The number of steps is rounded to the nearest whole, plus one for the starting point. An
    // extent of 10 with spacing 3 gives 4 points, at 0, 3, 6 and 9; an extent of 11 gives 5, the
    // last at 12 and so past the box.
    const double count = std::trunc(static_cast<f32>(extents[axis] / spacings[axis]) + 0.5) + 1;
    product *= count;
    // Tested in double before the cast, where neither the product nor the conversion can overflow.
    // A grid of 1024 x 1024 x 256 is exactly the cap and passes; 257 layers fail.
    if (count > double(kMaxSamples) || product > double(kMaxSamples)) return false;
    counts[axis] = static_cast<s32>(count);
  }
  return true;
}

// A negative direction count becomes 0, as it would turn into a huge unsigned number in the
// storage size.
CSunOcclusionVolume::CSunOcclusionVolume(s32 index, const core::aabbox3df& box, f32 horizontal, f32 vertical,
                                         s32 directions)
    : mBox(box), mHorizontal(horizontal), mVertical(vertical), mIndex(index), mDirections(std::max(directions, 0)) {
  CountSamples(box, horizontal, vertical, mCounts);
  mSampleCount = uint64_t(mCounts[0]) * uint64_t(mCounts[1]) * uint64_t(mCounts[2]);
}

CSunOcclusionVolume::~CSunOcclusionVolume() {
  if (mMapId != 0) CloseMemMap(mMapId);
}

// Any earlier map is closed first, so its values are lost and pointers into it die. A 100 x 100 x
// 10 grid with 2 directions takes 800,000 bytes, which fit in one window.
bool CSunOcclusionVolume::AllocateSamples() {
  if (mMapId != 0) CloseMemMap(mMapId);
  mMapId = 0;
  mView = nullptr;
  mWindowStart = 0;
  mStorageSize = mSampleCount * uint64_t(mDirections) * 4;
  mWindowLength = std::min(mStorageSize, kWindowSize);
  mAllocated = true;
  // Without directions there is nothing to store: this counts as success with map id 0, which
  // HasStorage recognises by the allocated flag.
  if (mStorageSize == 0) return true;
  mMapId = CreateMemMap(mStorageSize);
  if (mMapId == 0) return false;
  // A view that cannot be mapped is not a failure here, because Locate tries again whenever the
  // view is null.
  mView = static_cast<f32*>(MapMemMapView(mMapId, 0, mWindowLength));
  return true;
}

// The offset is in bytes and must be a multiple of 4. The returned pointer holds only until a
// later call moves the window.
f32* CSunOcclusionVolume::Locate(uint64_t offset) {
  if (mMapId == 0 || offset + 4 > mStorageSize) return nullptr;
  if (mView == nullptr || offset < mWindowStart || offset >= mWindowStart + mWindowLength) {
    // Windows start at multiples of 64 MiB, so no value straddles two of them and the offset suits
    // page-aligned mapping. Byte 100,000,000 lies in the window starting at 67,108,864, at float
    // 8,222,784 of the view. The last window may be shorter.
    mWindowStart = offset / kWindowSize * kWindowSize;
    mWindowLength = std::min(mStorageSize - mWindowStart, kWindowSize);
    mView = static_cast<f32*>(MapMemMapView(mMapId, mWindowStart, mWindowLength));
    if (mView == nullptr) return nullptr;
  }
  return mView + (offset - mWindowStart) / 4;
}

f32 CSunOcclusionVolume::GetSample(uint64_t index) {
  const f32* value = Locate(index * 4);
  return value != nullptr ? *value : 0.0f;
}

void CSunOcclusionVolume::SetSample(uint64_t index, f32 value) {
  if (f32* slot = Locate(index * 4)) *slot = value;
}

// x runs fastest, then y, then z, and each direction has a whole grid of its own. With counts 10,
// 5, 4 the point (3, 2, 1) of direction 1 is 3 + 10 * (2 + 5 * 1) + 200 = 273. Coordinates are not
// checked.
uint64_t CSunOcclusionVolume::Index(s32 x, s32 y, s32 z, s32 direction) const {
  return uint64_t(x) + uint64_t(mCounts[0]) * (uint64_t(y) + uint64_t(mCounts[1]) * uint64_t(z)) +
         uint64_t(direction) * mSampleCount;
}

f32* CSunOcclusionVolume::Run(uint64_t first, uint64_t count) {
  if (count == 0) return nullptr;
  f32* start = Locate(first * 4);
  // Compared after Locate, which may just have moved the window. A full window holds 16,777,216
  // values, so a run of 10 from sample 16,777,210 crosses its end and is refused.
  if (start == nullptr || (first + count) * 4 > mWindowStart + mWindowLength) return nullptr;
  return start;
}

void CSunOcclusionVolume::ReadRun(uint64_t first, f32* out, uint64_t count) {
  if (const f32* run = Run(first, count)) {
    std::memcpy(out, run, count * 4);
    return;
  }
  // Reached for a run across windows, where GetSample moves the window midway, and for missing
  // storage, where the output is filled with 0.
  for (uint64_t i = 0; i < count; ++i) out[i] = GetSample(first + i);
}

void CSunOcclusionVolume::WriteRun(uint64_t first, const f32* values, uint64_t count) {
  if (f32* run = Run(first, count)) {
    std::memcpy(run, values, count * 4);
    return;
  }
  for (uint64_t i = 0; i < count; ++i) SetSample(first + i, values[i]);
}

void CSunOcclusionVolume::SetSampleAt(s32 x, s32 y, s32 z, f32 value, s32 direction) {
  SetSample(Index(x, y, z, direction), value);
}

f32 CSunOcclusionVolume::GetSampleAt(s32 x, s32 y, s32 z, s32 direction) {
  return GetSample(Index(x, y, z, direction));
}

core::vector3df CSunOcclusionVolume::SamplePosition(s32 x, s32 y, s32 z) const {
  if (mHorizontal == 0 || mVertical == 0) return mBox.getCenter();
  // Points are counted from the minimum corner, with the horizontal spacing serving both x and y.
  return mBox.MinCorner + core::vector3df(mHorizontal * f32(x), mHorizontal * f32(y), mVertical * f32(z));
}

bool CSunOcclusionVolume::Simulate(const CSunOcclusionManager& manager) {
  // Casting writes every value, so the storage of an earlier run serves
  // again as it is.
  if (mMapId == 0 && !AllocateSamples()) return false;
  // The order matters: Smooth works on what is stored, so without a fresh cast a repeated run
  // would blur the already smoothed values again.
  CastSamples(manager);
  Smooth();
  return true;
}

void CSunOcclusionVolume::CastSamples(const CSunOcclusionManager& manager) {
  ConsolePrint(
      "------------------------------------------------\nSimulating volume %d, containing xCnt( %d ) x yCnt( %d ) x "
      "zCnt( %d ) = %d samples.\nBoundBox minEdge: %f,%f,%f maxEdge: %f,%f,%f\n",
      mIndex, mCounts[0], mCounts[1], mCounts[2], static_cast<s32>(mSampleCount), double(mBox.MinCorner.X),
      double(mBox.MinCorner.Y), double(mBox.MinCorner.Z), double(mBox.MaxCorner.X), double(mBox.MaxCorner.Y),
      double(mBox.MaxCorner.Z));
  // A row of rays for every direction, then each direction's row written at
  // once: the directions' values lie a whole grid apart in the storage.
  const s32 width = mCounts[0];
  std::vector<core::vector3df> far(static_cast<size_t>(mDirections));
  // The manager must hold at least as many directions as this volume, because GetDirection does
  // not check its index.
  for (s32 d = 0; d < mDirections; ++d) far[size_t(d)] = manager.GetDirection(d) * 500000.0f;
  std::vector<f32> row(size_t(width) * size_t(mDirections));
  for (s32 z = 0; z < mCounts[2]; ++z) {
    for (s32 y = 0; y < mCounts[1]; ++y) {
      for (s32 x = 0; x < width; ++x) {
        const core::vector3df point = SamplePosition(x, y, z);
        for (s32 d = 0; d < mDirections; ++d) {
          core::vector3df hit;
          // The row buffer keeps each direction's values together, so that WriteRun can take them
          // as one block. Any hit between the far point and the sample puts it in shadow.
          row[size_t(d) * width + x] = manager.RayTest(point + far[size_t(d)], point, hit) ? 0.0f : 1.0f;
        }
      }
      for (s32 d = 0; d < mDirections; ++d) WriteRun(Index(0, y, z, d), row.data() + size_t(d) * width, width);
    }
    ConsolePrint("%d%% ", static_cast<s32>(static_cast<f32>(z + 1) / static_cast<f32>(mCounts[2]) * 100.0f));
  }
  ConsolePrint("\n");
}

// Layers and directions are smoothed independently; values above and below in z do not mix.
void CSunOcclusionVolume::Smooth() {
  const s32 width = mCounts[0];
  const s32 height = mCounts[1];
  std::vector<f32> layer(size_t(width) * size_t(height));
  std::vector<f32> smoothed(static_cast<size_t>(width));
  for (s32 d = 0; d < mDirections; ++d)
    for (s32 z = 0; z < mCounts[2]; ++z) {
      // The whole layer is copied first, so rows written back below cannot feed smoothed values
      // into the rows after them.
      for (s32 y = 0; y < height; ++y) ReadRun(Index(0, y, z, d), layer.data() + size_t(y) * width, width);
      for (s32 y = 0; y < height; ++y) {
        for (s32 x = 0; x < width; ++x) {
          // Only neighbours inside the grid count: in a grid at least two wide and high a corner
          // averages 3 values, and an inner point 5. One shadowed inner point among open ones
          // becomes 4 / 5 = 0.8. A 1 x 1 layer stays unchanged.
          f32 sum = layer[size_t(y) * width + x];
          s32 count = 1;
          if (x > 0) sum += layer[size_t(y) * width + x - 1], ++count;
          if (x + 1 < width) sum += layer[size_t(y) * width + x + 1], ++count;
          if (y > 0) sum += layer[size_t(y - 1) * width + x], ++count;
          if (y + 1 < height) sum += layer[size_t(y + 1) * width + x], ++count;
          smoothed[x] = sum / f32(count);
        }
        WriteRun(Index(0, y, z, d), smoothed.data(), width);
      }
    }
}

void CSunOcclusionVolume::Render(orvane::video::IVideoDriver* driver,
                                 const orvane::video::CMaterialPtr& material) const {
  if (driver == nullptr) return;
  // The box's corners are already world coordinates, the same ones the rays use, so no leftover
  // transformation may apply.
  driver->setTransform(orvane::video::ETS_WORLD, core::matrix4());
  driver->setMaterial(material);
  driver->draw3DBox(mBox, orvane::video::SColor(255, 255, 0, 255));
}

// The order of the fields is the file format and must match Load. Samples shrink to one bit each,
// so the fractions made by smoothing do not survive a save and load.
void CSunOcclusionVolume::Save(CSocWriter& out) {
  out.Int(mIndex);
  for (f32 value : {mBox.MinCorner.X, mBox.MinCorner.Y, mBox.MinCorner.Z, mBox.MaxCorner.X, mBox.MaxCorner.Y,
                    mBox.MaxCorner.Z, mHorizontal, mVertical})
    out.Float(value);
  out.Int(mDirections);
  // This is the count of grid points, not multiplied by the directions; Load compares it with the
  // count it computes from the box.
  out.Int(static_cast<s32>(mSampleCount));
  const uint64_t values = mSampleCount * uint64_t(mDirections);
  u8 byte = 0;
  for (uint64_t i = 0; i < values; ++i) {
    // Truncated toward zero in double precision: 0.5 gives 0, 0.6 gives 1.
    const u8 bit = static_cast<u8>(static_cast<int64_t>(double(GetSample(i)) + 0.499) & 1);
    // The lowest bit comes first: value 10 goes to bit 2 of byte 1.
    byte |= static_cast<u8>(bit << (i % 8));
    if (i % 8 == 7) {
      out.Byte(byte);
      byte = 0;
    }
  }
  // The last byte is padded with zero bits. 13 values take 2 bytes, the same as Load's (13 + 7) /
  // 8.
  if (values % 8 != 0) out.Byte(byte);
}

std::unique_ptr<CSunOcclusionVolume> CSunOcclusionVolume::Load(CSocReader& in, s32 maxDirections,
                                                               std::string& error) {
  s32 index = 0;
  f32 corners[6] = {};
  f32 horizontal = 0;
  f32 vertical = 0;
  s32 directions = 0;
  s32 storedCount = 0;
  // After the first failed read the chain reads no further, and one test below covers all the
  // fields.
  bool read = in.Int(index);
  for (f32& corner : corners) read = read && in.Float(corner);
  read = read && in.Float(horizontal) && in.Float(vertical) && in.Int(directions) && in.Int(storedCount);
  if (!read) {
    error = "a volume record is cut short";
    return nullptr;
  }
  const core::aabbox3df box(corners[0], corners[1], corners[2], corners[3], corners[4], corners[5]);
  s32 counts[3];
  // Must come before the construction, since the constructor does not report an unusable box or
  // spacing.
  if (!CountSamples(box, horizontal, vertical, counts)) {
    error = "volume " + std::to_string(index) +
            " has an unusable box or spacing, or more sample points than a volume may have";
    return nullptr;
  }
  const uint64_t computed = uint64_t(counts[0]) * uint64_t(counts[1]) * uint64_t(counts[2]);
  // The sign is tested first, as a negative count would turn into a large unsigned number.
  if (storedCount < 0 || uint64_t(storedCount) != computed) {
    error = "volume " + std::to_string(index) + " stores " + std::to_string(storedCount) +
            " samples where its box and spacings give " + std::to_string(computed);
    return nullptr;
  }
  if (directions < 0 || directions > maxDirections) {
    error = "volume " + std::to_string(index) + " has " + std::to_string(directions) + " directions";
    return nullptr;
  }
  const uint64_t values = computed * uint64_t(directions);
  const uint64_t bytes = (values + 7) / 8;
  // Checked before any storage is made, and it also guarantees that the bit loop below stays
  // inside the data.
  if (bytes > in.Left()) {
    error = "volume " + std::to_string(index) + " needs " + std::to_string(bytes) + " bytes of samples, " +
            std::to_string(in.Left()) + " are left";
    return nullptr;
  }
  std::unique_ptr<CSunOcclusionVolume> volume(new CSunOcclusionVolume(index, box, horizontal, vertical, directions));
  if (!volume->AllocateSamples()) {
    error = "the storage of volume " + std::to_string(index) + " cannot be made";
    return nullptr;
  }
  const u8* bits = in.Here();
  for (uint64_t i = 0; i < values; ++i) volume->SetSample(i, ((bits[i / 8] >> (i % 8)) & 1) ? 1.0f : 0.0f);
  // Here() does not move the reader, so this step is what puts it at the next record. It cannot
  // fail after the length check above.
  in.Skip(bytes);
  return volume;
}

}  // namespace comext
