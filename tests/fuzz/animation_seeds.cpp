// Writes the seed documents of animation_fuzz into a folder:
//   animation_seeds <folder>
// Documents whose channels reach every track handler: each target kind with
// each key encoding, rotations with and without w, material parameters of
// every layout, the three key-time types, and clips (embedded and dynamic)
// whose data is a key data table the channels share.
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

std::string Document(bool dynamic, bool zlib) {
  bdae::DocumentWriter doc;
  doc.channelRecords(channels());
  if (dynamic) {
    const int first = doc.rawChunk(keyData(0), zlib);
    const int second = doc.rawChunk(keyData(1), zlib);
    doc.clipTable({0, 200}, {first, second});
    doc.animationFlags(2);
  } else {
    doc.clipTableEmbedded({0, 200}, {keyData(0), keyData(1)});
  }
  return doc.finish();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const struct {
    const char* name;
    std::string bytes;
  } seeds[] = {{"embedded.bdae", Document(false, false)},
               {"dynamic.bdae", Document(true, false)},
               {"dynamic-zlib.bdae", Document(true, true)}};
  for (const auto& seed : seeds) {
    const std::string path = std::string(argv[1]) + "/" + seed.name;
    if (!bdae::WriteFile(path, seed.bytes)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
