// Writes the seed documents of animation_fuzz into a folder:
//   animation_seeds <folder>
// Documents whose channels, together, reach every track handler: each target
// kind with each key encoding, rotations with and without w, material
// parameters of every layout, the three key-time types, spread over small
// documents with embedded clips whose data is a key data table the channels
// share; and, with a few channels of each sort, clips embedded and dynamic
// (plain and compressed) and a document streamed in blocks with their end
// times, whose library at root offset 100 holds event tracks (the records the
// target fires events of). The target's work on a document grows with its
// channels: small documents leave it time to explore.
#include <cstdio>
#include <string>
#include <vector>

#include "bdaeWriter.h"

namespace {

namespace bdae = lanthorn::test::bdae;
using Channel = bdae::DocumentWriter::ChannelRecord;

std::string bytesOf(const std::vector<float>& values) {
  return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float));
}

// Sources: 0 8-bit times, 1 16-bit times, 2 millisecond times (three keys
// each), 3 key values of 20 bytes a key.
std::string keyData(int variant) {
  std::string values;
  for (int i = 0; i < 60; ++i) values.push_back(static_cast<char>(i * 7 + variant));
  const std::string ms = std::string("\0\0\0\0\x64\0\0\0\xc8\0\0\0", 12);
  return bdae::DocumentWriter::keyTable({std::string("\0\x03\x06", 3), std::string("\0\0\x03\0\x06\0", 6), ms, values});
}

std::vector<Channel> channels() {
  std::vector<Channel> list;
  const std::vector<float> unit = {0.01f, 0.02f, 0.03f, 0.04f};
  const std::vector<float> zero = {0, 0, 0, 0};
  int n = 0;
  const auto add = [&](Channel c) {
    c.id = "c" + std::to_string(n++);
    c.target = "object";
    c.valueSource = 3;
    c.stride = 20;
    c.timeSource = static_cast<uint32_t>(n % 3);
    c.timeType = c.timeSource == 0 ? 1 : c.timeSource == 1 ? 3 : 4;
    c.defaulted = true;
    c.count = 4;
    c.defaultBytes = bytesOf({0.0f, 0.6f, 0.8f, 1.0f});
    list.push_back(c);
  };
  for (int32_t kind = 1; kind <= 124; ++kind) {
    if (kind == 118) continue;
    for (const uint32_t word : {3u, 2u, 1u, 0u, 0x13u, 0x12u, 0x11u, 0x10u}) {
      if (word >= 0x10 && kind != 5) continue;
      add({.kind = kind, .encoded = word != 3, .encodingWord = word, .scale = unit, .offset = zero});
    }
  }
  // Texture transforms whose later samplers drive a component each, on key
  // times of their own, one of them of a code outside 119 to 123.
  for (const int32_t kind : {119, 121, 123}) {
    add({.kind = kind, .parameter = "matrix"});
    list.back().samplers = {{.code = 120, .timeSource = 1, .valueSource = 3, .timeType = 3, .stride = 20},
                            {.code = 123, .timeSource = 2, .valueSource = 3, .timeType = 4, .stride = 20},
                            {.code = 99, .timeSource = 0, .valueSource = 3, .timeType = 1, .stride = 20}};
  }
  for (const uint32_t valueType : {6u, 1u})
    for (const uint32_t perKey : {1u, 2u, 3u, 4u})
      for (const uint32_t count : {1u, 2u, 3u, 4u})
        for (const uint32_t mask : {1u, 2u, 4u, 8u, 15u}) {
          Channel c{.kind = 118, .parameter = "parameter", .valueType = valueType, .componentsPerKey = perKey};
          add(c);
          list.back().count = count;
          list.back().mask = mask;
          if (valueType == 1) list.back().defaultBytes = "\x10\x20\x30\x40";
        }
  return list;
}

// A few channels of each sort: every key encoding and key-time type of one
// position kind, and each material parameter value type.
std::vector<Channel> fewChannels() {
  std::vector<Channel> few;
  for (const Channel& c : channels())
    if (c.kind == 5 || !c.samplers.empty() ||
        (c.kind == 118 && c.componentsPerKey == c.count && c.mask == 15))
      few.push_back(c);
  return few;
}

// The channels of every sort, `per` to a document.
std::vector<std::vector<Channel>> channelSlices(size_t per) {
  std::vector<std::vector<Channel>> slices;
  for (const Channel& c : channels()) {
    if (slices.empty() || slices.back().size() == per) slices.emplace_back();
    slices.back().push_back(c);
  }
  return slices;
}

std::string Document(bool dynamic, bool zlib, const std::vector<Channel>& records) {
  bdae::DocumentWriter doc;
  doc.channelRecords(records);
  if (dynamic) {
    const int first = doc.rawChunk(keyData(0), zlib);
    const int second = doc.rawChunk(keyData(1), zlib);
    doc.clipTable({0, 200}, {first, second});
    doc.animationFlags(2);
  } else {
    doc.clipTableEmbedded({0, 200}, {keyData(0), keyData(1)});
  }
  // The clip the animator plays, with events.
  doc.clipHeader(
      {.start = 0, .end = 400, .sharedKeyTimes = !dynamic, .events = {{33, {"a"}}, {200, {"b", "c"}}}});
  return doc.finish();
}

// Event tracks of each key encoding: three keys, each with one or two events.
void EventTracks(bdae::DocumentWriter& doc) {
  bdae::ImageWriter& image = doc.image();
  const bdae::Place tracks = doc.library(100, 3, 24);
  const uint32_t encodings[3] = {1, 3, 4};
  const std::vector<std::string> keys = {std::string("\x01\x05\x09", 3), std::string("\x01\0\x05\0\x09\0", 6),
                                         std::string("\x21\0\0\0\xa6\0\0\0\x2c\x01\0\0", 12)};
  for (uint32_t t = 0; t < 3; ++t) {
    const bdae::Place track = tracks.at(24 * t);
    image.put32(track, encodings[t]);
    const bdae::Place keyBlock = image.block(static_cast<uint32_t>(keys[t].size()), 4);
    image.bytes(keyBlock.block) = keys[t];
    image.array(track.at(8), 3, keyBlock);
    const bdae::Place lists = image.block(3 * 8);
    image.array(track.at(16), 3, lists);
    for (uint32_t k = 0; k < 3; ++k) {
      const uint32_t count = k == 1 ? 2 : 1;
      const bdae::Place events = image.block(count * 8);
      image.array(lists.at(8 * k), count, events);
      for (uint32_t e = 0; e < count; ++e) image.text(events.at(8 * e), "event" + std::to_string(k + e));
    }
  }
}

// Four blocks of 100 ms, each with its keys in a chunk, two segments and
// event tracks.
std::string Streamed(bool zlib) {
  bdae::DocumentWriter doc;
  bdae::ImageWriter& image = doc.image();
  doc.channelRecords(fewChannels());
  const uint32_t count = 4;
  std::vector<int> chunks;
  for (uint32_t i = 0; i < count; ++i) chunks.push_back(doc.rawChunk(keyData(static_cast<int>(i)), zlib));
  const bdae::Place header = image.block(8);
  const bdae::Place first = image.block(count * bdae::format::kClipSize);
  image.array(header, count, first);
  image.reference(doc.root().at(bdae::format::kRootClipTable), header);
  for (uint32_t i = 0; i < count; ++i) {
    const bdae::Place record = first.at(i * bdae::format::kClipSize);
    image.put32(record, 100 * i);
    image.put32(record.at(4), 100 * i + 99);
    image.onDemand(record.at(8), chunks[i]);
  }
  // The document's whole range.
  image.put32(doc.root().at(52), 100 * count - 1);
  doc.animationFlags(2);
  // Played in two segments of two blocks each.
  doc.clipHeader({.start = 0,
                  .end = static_cast<int32_t>(100 * count - 1),
                  .flags = 1,
                  .segments = {{"front", 0, 199}, {"back", 200, static_cast<int32_t>(100 * count - 1)}}});
  EventTracks(doc);
  return doc.finish();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  struct SSeed {
    std::string name;
    std::string bytes;
  };
  std::vector<SSeed> seeds = {{"embedded.bdae", Document(false, false, fewChannels())},
                              {"dynamic.bdae", Document(true, false, fewChannels())},
                              {"dynamic-zlib.bdae", Document(true, true, fewChannels())},
                              {"streamed.bdae", Streamed(false)},
                              {"streamed-zlib.bdae", Streamed(true)}};
  const std::vector<std::vector<Channel>> slices = channelSlices(32);
  for (size_t i = 0; i < slices.size(); ++i)
    seeds.push_back({"channels-" + std::to_string(i) + ".bdae", Document(false, false, slices[i])});
  for (const SSeed& seed : seeds) {
    const std::string path = std::string(argv[1]) + "/" + seed.name;
    if (!bdae::WriteFile(path, seed.bytes)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
