// Temporary file names and the engine folders kept in the current user's
// registry.
#include "orvane/io/IOUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "orvane/collada/colladaConverter.h"
#include "orvane/core/makeRandomName.h"
#include "orvane/io/CMemoryWriteFile.h"
#include "orvane/io/colladaMaterialWriter.h"
#include "orvane/io/streamWriters.h"
#include "orvane/os.h"
#include "orvane/video/CMaterialRenderer.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "tbx/core/assert.h"

namespace orvane::io {
namespace {

constexpr const char* kEngineKey = "Software\\Hollenby\\Lanthorn";
// Registry strings were read into a buffer of this size, terminator included;
// callers still size their copies by it.
constexpr size_t kMaxValueBytes = 260;
constexpr u32 kRandomLetters = 14;

std::string readEngineValue(const char* name) {
  std::string value;
  std::string error;
  switch (platform::registry::GetString(kEngineKey, name, value, &error)) {
    case platform::registry::Status::kOk:
      if (value.size() < kMaxValueBytes) return value;
      break;
    case platform::registry::Status::kNoKey:
      os::log("Could not open the registry key.", ELL_ERROR);
      return "";
    case platform::registry::Status::kUnreadable:
    case platform::registry::Status::kWriteFailed:
      os::log("Could not open the registry key.", ELL_ERROR);
      os::log(error.c_str(), ELL_ERROR);
      return "";
    case platform::registry::Status::kNoValue:
      break;
  }
  os::log("Could not get the event message file.", ELL_ERROR);
  return "";
}

// A folder of its own in the temporary folder (mode 0700), removed with all
// it holds when the object ends.
class CPrivateTempFolder {
 public:
  CPrivateTempFolder() {
    const std::string folder = platform::files::GetTempFolder();
    std::string pattern =
        (folder.empty() || folder.back() == '/' ? folder : folder + "/") + "lanthorn-XXXXXX";
    if (::mkdtemp(pattern.data()))
      mPath = pattern;
    else
      os::logf(ELL_ERROR, "Could not create a temporary folder \"%s\": %s.", pattern.c_str(),
               std::strerror(errno));
  }
  ~CPrivateTempFolder() {
    if (mPath.empty()) return;
    std::error_code error;
    std::filesystem::remove_all(mPath, error);
  }
  CPrivateTempFolder(const CPrivateTempFolder&) = delete;
  CPrivateTempFolder& operator=(const CPrivateTempFolder&) = delete;
  const std::string& path() const { return mPath; }

 private:
  std::string mPath;
};

// One batch's record up to its filler, or false with the reason logged.
bool composeBatchRecord(const SBatchInfoSource& batch, u32 index, u16 materialIndex,
                        const video::CPrimitiveStream& target, CMemoryWriteFile& record) {
  const IWriteFilePtr out(&record);
  auto put = [&](const void* bytes, u32 size) { return out->write(bytes, size) == static_cast<s32>(size); };
  if (!put(&materialIndex, 2)) return false;
  if (batch.AttributeMap && batch.AttributeMap->getMaterialRenderer()) {
    const video::CMaterialRenderer& renderer = *batch.AttributeMap->getMaterialRenderer();
    for (u8 technique = 0; technique < renderer.getTechniqueCount(); ++technique) {
      for (u8 pass = 0; pass < renderer.getPassCount(technique); ++pass) {
        const u32 passIndex = renderer.getBatchPassIndex(technique, pass);
        u8 map[video::CMaterialVertexAttributeMap::ATTRIBUTE_COUNT];
        for (u8 attribute = 0; attribute < sizeof(map); ++attribute)
          map[attribute] = batch.AttributeMap->getStreamIndex(passIndex, attribute);
        if (!put(map, sizeof(map))) return false;
      }
    }
  }
  const u8 endMark = 0;
  if (!put(&endMark, 1)) return false;
  const u32 vertexHeader = writeVertexStreams(batch.VertexStreams, out, ESWF_HEADER | ESWF_LAYOUT_ONLY);
  // The record describes the format only: the header's last field, the
  // vertex count, is 0.
  const u32 noVertices = 0;
  const bool formatWritten =
      vertexHeader != STREAM_WRITE_FAILED && vertexHeader >= 4 && out->seek(-4, true) && put(&noVertices, 4);
  if (!formatWritten ||
      writePrimitiveStream(target, target, out, ESWF_HEADER | ESWF_LAYOUT_ONLY) == STREAM_WRITE_FAILED) {
    os::logf(ELL_ERROR, "Could not write the formats of the batch %u.", index);
    return false;
  }
  return true;
}

bool readWholeFile(const std::string& path, std::vector<u8>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

u32 writeBatchInfoRecords(const std::vector<SBatchInfoSource>& batches, const video::CPrimitiveStream& target,
                          const IWriteFilePtr& file, std::vector<u8>& materials) {
  materials.clear();
  if (batches.empty() || !file) {
    os::log(batches.empty() ? "There are no batches to write the batch info of."
                            : "No batch info file to write to.",
            ELL_ERROR);
    return 0;
  }
  std::vector<video::CMaterialPtr> batchMaterials;
  for (u32 i = 0; i < batches.size(); ++i) {
    const SBatchInfoSource& batch = batches[i];
    if (!batch.Material || !batch.Material->getMaterialRenderer()) {
      os::logf(ELL_ERROR, "The batch %u has no material to write.", i);
      return 0;
    }
    if (!batch.VertexStreams || batch.VertexStreams->getStreamCount() == 0) {
      os::logf(ELL_ERROR, "The batch %u has no vertex streams.", i);
      return 0;
    }
    for (u32 s = 0; s < batch.VertexStreams->getStreamCount(); ++s) {
      const u16 attribute = batch.VertexStreams->getStream(s).AttributeId;
      if (attribute >= video::EVA_COUNT) {
        os::logf(ELL_ERROR,
                 "The vertex stream %u of the batch %u feeds the attribute %u; attributes go up to %u.", s, i,
                 attribute, video::EVA_COUNT - 1);
        return 0;
      }
    }
    batchMaterials.push_back(batch.Material);
  }

  // The records first: nothing reaches the file before all of them are known.
  std::vector<CMemoryWriteFilePtr> records;
  u32 recordSize = 0;
  std::vector<u16> materialIndices;
  {
    const CPrivateTempFolder folder;
    if (folder.path().empty()) return 0;
    const std::string document = folder.path() + "/materials.dae";
    const std::string converted = folder.path() + "/materials.bdae";
    if (!writeColladaMaterials(batchMaterials, document, materialIndices, false) ||
        materialIndices.size() != batches.size()) {
      os::logf(ELL_ERROR, "Could not write the materials document \"%s\".", document.c_str());
      return 0;
    }
    if (collada::getColladaConverterPath().empty()) {
      os::log("The COLLADA converter is not configured: the materials cannot be converted.", ELL_ERROR);
      return 0;
    }
    if (collada::convertColladaFile(document.c_str(), converted.c_str(), "-nsource_file", false) != 0 ||
        !readWholeFile(converted, materials) || materials.empty()) {
      materials.clear();
      os::logf(ELL_ERROR, "File \"%s\" does not exist. There might be a problem with the ColladaConverter.",
               converted.c_str());
      return 0;
    }
  }
  for (u32 i = 0; i < batches.size(); ++i) {
    CMemoryWriteFilePtr record = new CMemoryWriteFile;
    if (!composeBatchRecord(batches[i], i, materialIndices[i], target, *record)) {
      materials.clear();
      return 0;
    }
    recordSize = std::max(recordSize, record->getSize());
    records.push_back(record);
  }

  bool written = file->write(&recordSize, 4) == 4;
  const std::vector<u8> zeros(recordSize, 0);
  for (const CMemoryWriteFilePtr& record : records) {
    if (!written) break;
    written = file->write(record->getData(), record->getSize()) == static_cast<s32>(record->getSize());
    const u32 filler = recordSize - record->getSize();
    if (written && filler) written = file->write(zeros.data(), filler) == static_cast<s32>(filler);
  }
  if (!written) {
    materials.clear();
    os::log("Could not write the batch info.", ELL_ERROR);
    return 0;
  }
  return recordSize;
}

std::string getTemporaryFileName(const std::string& suffix) {
  const std::string folder = platform::files::GetTempFolder();
  TBX_ASSERT(!folder.empty());
  if (folder.empty()) return "";
  const std::string prefix = (folder.back() == '/' ? folder : folder + "/") + "tmp";
  // The name generator restarts from the same state in every process, so
  // names left by earlier runs come up again: those are skipped, and the
  // exclusive create makes sure two processes never share one.
  for (;;) {
    const std::string candidate = prefix + core::makeRandomName(kRandomLetters) + suffix;
    const platform::files::FileHandle file =
        platform::files::OpenFile(candidate, platform::files::kOpenWrite | platform::files::kOpenCreate |
                                                 platform::files::kOpenExclusive);
    if (file != platform::files::kInvalidFile) {
      platform::files::CloseFile(file);
      return candidate;
    }
    // OpenFile leaves the reason of open(2) in errno.
    if (errno != EEXIST) {
      os::logf(ELL_ERROR, "Could not create a temporary file \"%s\".", candidate.c_str());
      return "";
    }
  }
}

std::string getEnginePath() { return readEngineValue("Path"); }

std::string getEngineConfigPath() { return readEngineValue("OrvaneConfigPath"); }

bool makeDirectoryPath(const char* name, std::string& path) {
  const size_t length = name ? std::strlen(name) : 0;
  if (length == 0 || name[length - 1] == '/') return false;
  const size_t kept = name[length - 1] == '\\' ? length - 1 : length;
  path.assign(name, kept);
  path += '/';
  return true;
}

}  // namespace orvane::io
