// Input/output utilities of the engine: fresh temporary file names, the
// engine folders recorded in the current user's registry and directory names
// in the form archives store them.
#pragma once

#include <string>
#include <vector>

#include "orvane/core/orvaneTypes.h"
#include "orvane/io/IWriteFile.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"

namespace orvane::video {
class IVideoDriver;
}

namespace orvane::io {

// A full path in the temporary folder: the folder, '/', "tmp", 14 random
// letters and digits, then `suffix`. The file is created empty and exclusively
// (a name some file already has is never handed out), so no other process can
// take the name between this call and the caller's first write; the caller
// owns the file. Empty when no file could be created (logged).
std::string getTemporaryFileName(const std::string& suffix);

// The registry values "Path" and "OrvaneConfigPath" of the key
// "Software\Hollenby\Lanthorn": the engine's installation folder and the
// folder of its configuration files. Empty when they cannot be read (logged).
std::string getEnginePath();
std::string getEngineConfigPath();

// Writes the name with exactly one '/' at its end into path: a final '\\'
// becomes '/', otherwise '/' is appended. Answers false, leaving path as it
// is, when the name already ends with '/' or is null or empty.
bool makeDirectoryPath(const char* name, std::string& path);

// What the batch-info writer reads of one batch.
struct SBatchInfoSource {
  video::CMaterialPtr Material;
  video::CMaterialVertexAttributeMapPtr AttributeMap;
  video::CVertexStreamsPtr VertexStreams;
};

// The materials of the batches and their "batch_info.bin". The materials go
// into a COLLADA document that the outside COLLADA converter turns into a
// binary archive, whose bytes land in `materials`; both files live in a
// private folder made for the call and removed before it returns. The file
// receives R (u32), then per batch a record of exactly R bytes: the u16
// material index, a 30-byte attribute-to-stream map per pass of the
// attribute map's renderer, a zero byte, the vertex-format header of the
// batch's streams (vertex count 0), the index format of `target`, zeros up
// to R. Answers R, or 0 with the reason logged (no batch, a batch without a
// material, streams or attribute ids of 30 and above, a converter that is
// missing, fails or writes nothing, a file that does not take the bytes);
// after a failure nothing has been written to the file.
u32 writeBatchInfoRecords(const std::vector<SBatchInfoSource>& batches, const video::CPrimitiveStream& target,
                          const IWriteFilePtr& file, std::vector<u8>& materials);

// The same for the batches of a batch mesh, in batch order.
template <class TBatchMesh>
u32 writeBatchInfo(const TBatchMesh& mesh, const video::CPrimitiveStream& target, const IWriteFilePtr& file,
                   std::vector<u8>& materials) {
  std::vector<SBatchInfoSource> batches;
  batches.reserve(mesh.getBatchCount());
  for (u32 i = 0; i < mesh.getBatchCount(); ++i) {
    const auto& batch = mesh.getBatch(i);
    batches.push_back({batch.Material, batch.AttributeMap,
                       batch.MeshBuffer ? batch.MeshBuffer->getVertexStreams() : video::CVertexStreamsPtr()});
  }
  return writeBatchInfoRecords(batches, target, file, materials);
}

}  // namespace orvane::io
