// A document exported with streamed animations, for the streaming tests and
// benchmarks: one position channel, and a clip table whose blocks each keep
// their keys (two keys, at the block's start and end) in a dynamic chunk.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bdaeWriter.h"

namespace orvane::test {

struct SStreamedDocumentOptions {
  // Each block's [start, end] in milliseconds, sorted.
  std::vector<std::pair<int32_t, int32_t>> blocks;
  bool zlib = false;
  uint32_t animationFlags = 2;  // dynamic: the keys lie in chunks
  // A block whose key table names a value source too short for its keys.
  int brokenBlock = -1;
  // Bytes of patterned padding after each block's keys (a larger chunk that
  // zlib has work with).
  uint32_t padding = 0;
  // The document's whole range; by default from the first block's start to
  // the last block's end.
  std::optional<std::pair<int32_t, int32_t>> wholeRange{};
};

inline std::string StreamedDocument(const SStreamedDocumentOptions& options,
                                    lanthorn::test::bdae::Written* written = nullptr) {
  namespace bdae = lanthorn::test::bdae;
  namespace format = bdae::format;
  bdae::DocumentWriter doc;
  bdae::ImageWriter& image = doc.image();
  const bdae::Place scene = doc.visualScene(doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize),
                                            "scene", 1);
  doc.node(scene, "mover");
  doc.channelRecords({{.id = "mover-position", .target = "mover", .kind = 1, .timeType = 4, .stride = 12}});
  const auto bytesOf = [](const auto& values) {
    std::string bytes(sizeof(values[0]) * values.size(), '\0');
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
  };
  std::vector<int> chunks;
  for (size_t i = 0; i < options.blocks.size(); ++i) {
    const auto [start, end] = options.blocks[i];
    const std::vector<int32_t> times = {start, end};
    const std::vector<float> values = {static_cast<float>(start), 0, 0, static_cast<float>(end), 0, 0};
    std::string keys = bytesOf(values);
    if (static_cast<int>(i) == options.brokenBlock) keys.resize(12);
    std::string table = bdae::DocumentWriter::keyTable({bytesOf(times), keys});
    for (uint32_t b = 0; b < options.padding; ++b) table.push_back(static_cast<char>((b * 131u + (b >> 6)) % 251u));
    chunks.push_back(doc.rawChunk(table, options.zlib));
  }
  const uint32_t count = static_cast<uint32_t>(options.blocks.size());
  const bdae::Place header = image.block(8);
  const bdae::Place first = image.block(count * format::kClipSize);
  image.array(header, count, first);
  image.reference(doc.root().at(format::kRootClipTable), header);
  for (uint32_t i = 0; i < count; ++i) {
    const bdae::Place record = first.at(i * format::kClipSize);
    image.put32(record, static_cast<uint32_t>(options.blocks[i].first));
    image.put32(record.at(4), static_cast<uint32_t>(options.blocks[i].second));
    image.onDemand(record.at(8), chunks[i]);
  }
  // The document's whole range: a clip record in the root.
  if (count || options.wholeRange) {
    const auto [first, last] =
        options.wholeRange.value_or(std::pair{options.blocks.front().first, options.blocks.back().second});
    image.put32(doc.root().at(48), static_cast<uint32_t>(first));
    image.put32(doc.root().at(52), static_cast<uint32_t>(last));
  }
  doc.animationFlags(options.animationFlags);
  return doc.finish(written);
}

// Blocks of `length` milliseconds covering [0, count * length - 1].
inline std::vector<std::pair<int32_t, int32_t>> EvenBlocks(int count, int32_t length) {
  std::vector<std::pair<int32_t, int32_t>> blocks;
  for (int i = 0; i < count; ++i) blocks.emplace_back(i * length, (i + 1) * length - 1);
  return blocks;
}

}  // namespace orvane::test
