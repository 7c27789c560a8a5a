// Documents that play: node transform channels with their keys in an
// embedded clip, a clip header, and the nodes they animate.
#pragma once

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "colladaTestSupport.h"

namespace orvane::test {

struct SKeyedChannel {
  bdae::DocumentWriter::ChannelRecord channel;
  std::vector<int32_t> times;  // milliseconds
  std::vector<float> values;   // componentsPerKey floats a key
  // The key time source the channel names in place of its own (one past
  // the key table, say); its times are still written.
  std::optional<uint32_t> timeSource{};
  // The value bytes written in place of `values` when not empty (byte
  // colours).
  std::string rawValues{};
};

struct SPlayedDocument {
  std::vector<std::string> nodes{};
  std::vector<SKeyedChannel> channels{};
  bdae::DocumentWriter::ClipHeader header{.start = 0, .end = 1000};
  // Writes what else the document holds; it gets the first node's entry.
  std::function<void(bdae::DocumentWriter&, const bdae::Place& firstNode)> more{};
  // Key sources after the channels' own (2 a channel), for samplers after
  // a channel's first.
  std::vector<std::string> moreSources{};
};

template <typename T>
std::string BytesOf(const std::vector<T>& values) {
  std::string bytes(values.size() * sizeof(T), '\0');
  if (!bytes.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

// A channel of floats with key times in milliseconds.
inline SKeyedChannel Keyed(const std::string& target, int32_t kind, uint32_t components,
                           std::vector<int32_t> times, std::vector<float> values) {
  SKeyedChannel c;
  c.channel = {.id = target + "-" + std::to_string(kind),
               .target = target,
               .kind = kind,
               .timeType = 4,
               .componentsPerKey = components,
               .stride = static_cast<uint16_t>(4 * components)};
  c.times = std::move(times);
  c.values = std::move(values);
  return c;
}

// Channel i reads key times from source 2i and values from source 2i + 1.
inline std::string PlayedDocument(const SPlayedDocument& d) {
  namespace format = bdae::format;
  bdae::DocumentWriter doc;
  if (!d.nodes.empty()) {
    const bdae::Place first =
        doc.visualScene(doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize), "scene",
                        static_cast<uint32_t>(d.nodes.size()));
    for (uint32_t i = 0; i < d.nodes.size(); ++i)
      doc.node(bdae::DocumentWriter::entry(first, i, format::kNodeSize), d.nodes[i], d.nodes[i]);
    bdae::SceneInstances(doc, {"#scene"});
    if (d.more) d.more(doc, first);
  }
  std::vector<bdae::DocumentWriter::ChannelRecord> records;
  std::vector<std::string> sources;
  for (uint32_t i = 0; i < d.channels.size(); ++i) {
    bdae::DocumentWriter::ChannelRecord record = d.channels[i].channel;
    record.timeSource = d.channels[i].timeSource.value_or(2 * i);
    record.valueSource = 2 * i + 1;
    records.push_back(record);
    sources.push_back(BytesOf(d.channels[i].times));
    sources.push_back(d.channels[i].rawValues.empty() ? BytesOf(d.channels[i].values)
                                                      : d.channels[i].rawValues);
  }
  sources.insert(sources.end(), d.moreSources.begin(), d.moreSources.end());
  if (!records.empty()) {
    doc.channelRecords(records);
    // One block of keys over the clip's whole range.
    bdae::ImageWriter& image = doc.image();
    const std::string keys = bdae::DocumentWriter::keyTable(sources);
    const bdae::Place table = image.block(8);
    const bdae::Place record = image.block(format::kClipSize);
    image.array(table, 1, record);
    image.reference(doc.root().at(format::kRootClipTable), table);
    image.put32(record, static_cast<uint32_t>(d.header.start));
    image.put32(record.at(4), static_cast<uint32_t>(d.header.end));
    const bdae::Place data = image.block(static_cast<uint32_t>(keys.size()), 4);
    image.bytes(data.block) = keys;
    image.onDemandEmbedded(record.at(8), data, static_cast<uint32_t>(keys.size()));
  }
  doc.clipHeader(d.header);
  return doc.finish();
}

}  // namespace orvane::test
