// The archive of a batch-streaming package: its entries, each composed in
// memory, stored in the fixed order the game's loader reads them in.
#pragma once

#include <string>
#include <vector>

#include "orvane/core/orvaneTypes.h"
#include "orvane/io/CMemoryWriteFile.h"

namespace orvane::scene {

struct SStreamedBatchPackage {
  // The converted materials archive.
  std::vector<u8> Materials;
  io::CMemoryWriteFilePtr BihData;
  io::CMemoryWriteFilePtr BihStruct;
  io::CMemoryWriteFilePtr BatchInfo;
  io::CMemoryWriteFilePtr StreamInfo;
  io::CMemoryWriteFilePtr LodTable;
  // Left out of the archive while empty.
  io::CMemoryWriteFilePtr LodData;
  io::CMemoryWriteFilePtr LodSelector;
};

// The archive's file name after its last '\\' or '/', up to its last '.'.
std::string getStreamedPackageBaseName(const std::string& archivePath);

// Writes the archive: base name + "_materials.bdae", "bih_data.bin",
// "bih_struct.bin", "batch_info.bin", "stream_info.bin", "lod_table.bin",
// "lod_data.bin" and "lod_selector.bin" when they hold bytes, "version.txt"
// ("2.0"). The archive goes to a new file in the same folder that replaces
// the one at archivePath only once it is complete, so a failure leaves an
// earlier archive as it was. False with the reason logged.
bool writeStreamedBatchPackage(const std::string& archivePath, const SStreamedBatchPackage& package);

}  // namespace orvane::scene
