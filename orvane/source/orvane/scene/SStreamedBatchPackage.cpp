// Assembling the batch-streaming archive in memory and putting it in place
// in one rename.
#include "orvane/scene/SStreamedBatchPackage.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "orvane/io/CZipWriter.h"
#include "orvane/os.h"

namespace orvane::scene {
namespace {

// Composes a zip archive of a batch package wholly in memory, then writes it beside the target and
// swaps it in, so a failed compose never touches the disk. Entries are added in a fixed order, and
// the first one that fails stops the rest. The array below has three characters and no terminating
// zero, so its sizeof is exactly the length of the version entry.
constexpr char kStreamedPackageVersion[] = {'2', '.', '0'};

// Writes the bytes to a fresh file beside the target and renames it over
// the target; on any failure the fresh file is removed.
bool replacePackageFile(const std::string& path, const u8* bytes, size_t size) {
  // The new file shares the target's directory because rename cannot cross file systems. mkstemp
  // overwrites the six X's in place, so from here on the string holds the real name.
  std::string partial = path + ".partial-XXXXXX";
  const int descriptor = ::mkstemp(partial.data());
  if (descriptor < 0) {
    os::logf(ELL_ERROR, "Could not create the file \"%s\": %s.", partial.c_str(), std::strerror(errno));
    return false;
  }
  size_t done = 0;
  // A write may take fewer bytes than asked, so the loop resumes at done; an interrupted call is
  // simply repeated.
  while (done < size) {
    const ssize_t written = ::write(descriptor, bytes + done, size - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    done += static_cast<size_t>(written);
  }
  // Saved now because the calls below may change errno. A write that returns 0 sets no error, so
  // EIO stands in when errno is 0.
  const int writeError = done == size ? 0 : (errno ? errno : EIO);
  // The archive is read by others: the usual file mode, not mkstemp's 0600.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(descriptor, 0666 & ~mask);
  // Closing can report a delayed write error, so its result is checked before the old archive is
  // replaced.
  const bool closed = ::close(descriptor) == 0;
  if (writeError || !closed) {
    os::logf(ELL_ERROR, "Could not write the file \"%s\": %s.", partial.c_str(),
             std::strerror(writeError ? writeError : errno));
    std::remove(partial.c_str());
    return false;
  }
  if (std::rename(partial.c_str(), path.c_str()) != 0) {
    os::logf(ELL_ERROR, "Could not replace the file \"%s\": %s.", path.c_str(), std::strerror(errno));
    std::remove(partial.c_str());
    return false;
  }
  return true;
}

bool packageEntryHasBytes(const io::CMemoryWriteFilePtr& file) { return file && file->getSize() != 0; }

}  // namespace

// Drops the directory and the last extension: "a.b/level.pak" gives "level". In "a.b/level" the
// last dot lies before the name's start, so the name is kept whole.
std::string getStreamedPackageBaseName(const std::string& archivePath) {
  const size_t slash = archivePath.find_last_of("\\/");
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = archivePath.rfind('.');
  const size_t end = dot == std::string::npos || dot < start ? archivePath.size() : dot;
  return archivePath.substr(start, end - start);
}

bool writeStreamedBatchPackage(const std::string& archivePath, const SStreamedBatchPackage& package) {
  if (package.Materials.empty()) {
    os::logf(ELL_ERROR, "The package \"%s\" has no materials.", archivePath.c_str());
    return false;
  }
  const io::CMemoryWriteFilePtr archive = new io::CMemoryWriteFile;
  const io::CZipWriterPtr zip = new io::CZipWriter(archive);
  auto add = [&](const std::string& name, const io::CMemoryWriteFilePtr& file) {
    return zip->addFile(name, file ? file->getData() : nullptr, file ? file->getSize() : 0);
  };
  bool added = zip->addFile(getStreamedPackageBaseName(archivePath) + "_materials.bdae",
                            package.Materials.data(), static_cast<u32>(package.Materials.size())) &&
               add("bih_data.bin", package.BihData) && add("bih_struct.bin", package.BihStruct) &&
               add("batch_info.bin", package.BatchInfo) && add("stream_info.bin", package.StreamInfo) &&
               add("lod_table.bin", package.LodTable);
  // Unlike the entries above, which are added even when empty, these two are left out when null or
  // empty.
  if (added && packageEntryHasBytes(package.LodData)) added = add("lod_data.bin", package.LodData);
  if (added && packageEntryHasBytes(package.LodSelector))
    added = add("lod_selector.bin", package.LodSelector);
  if (added) added = zip->addFile("version.txt", kStreamedPackageVersion, sizeof(kStreamedPackageVersion));
  if (!added || !zip->finish()) {
    os::logf(ELL_ERROR, "Could not compose the package \"%s\".", archivePath.c_str());
    return false;
  }
  return replacePackageFile(archivePath, archive->getData(), archive->getSize());
}

}  // namespace orvane::scene
