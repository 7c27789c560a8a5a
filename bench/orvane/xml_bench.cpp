// The engine XML reader against pugixml on one generated 20 MiB document:
// each run reads the whole file and visits every node and attribute.
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/IXMLReader.h"

namespace {

// Nested elements with attributes and text, like the engine's own dumps, in
// 8-bit text without a mark.
const std::string& document() {
  // Built on the first call and shared by all the XML benchmarks. They call document() before
  // their timed loops, so generating the text is not measured.
  static const std::string text = [] {
    constexpr size_t kSize = 20u << 20;
    std::string out;
    // The size is tested only before a node starts, so the last node is written whole and runs
    // past kSize. The extra 4096 bytes hold that overshoot without a reallocation.
    out.reserve(kSize + 4096);
    out += "<?xml version=\"1.0\"?>\r\n<scene>\r\n";
    uint32_t state = 1;
    auto next = [&state] {
      // A linear congruential step from a fixed start, giving 15-bit values. The first is (1 *
      // 214013 + 2531011) >> 16 = 41, so node 0 gets id 41.
      state = state * 214013u + 2531011u;
      return (state >> 16) & 0x7FFF;
    };
    for (uint32_t node = 0; out.size() < kSize; ++node) {
      out += "\t<node name=\"node" + std::to_string(node) + "\" id=\"" + std::to_string(next()) +
             "\" visible=\"true\">\r\n";
      out += "\t\t<attributes>\r\n";
      // Between two and six float elements. For node 0 the second value drawn is 18467, so it gets
      // 2 + 18467 % 5 = 4.
      const uint32_t count = 2 + next() % 5;
      for (uint32_t i = 0; i < count; ++i) {
        out += "\t\t\t<float name=\"value" + std::to_string(i) + "\" value=\"" +
               std::to_string(next() % 1000) + "." + std::to_string(next() % 100) + "\" />\r\n";
      }
      // The escaped characters make both parsers decode entities inside attribute values; the text
      // element below does the same for character data.
      out += "\t\t\t<string name=\"label\" value=\"a &amp; b &lt;" + std::to_string(next()) + "&gt;\" />\r\n";
      out += "\t\t</attributes>\r\n";
      out += "\t\t<text>Plain text of node " + std::to_string(node) +
             ", with an entity &quot;here&quot;.</text>\r\n";
      out += "\t\t<!-- comment " + std::to_string(node) + " -->\r\n";
      out += "\t</node>\r\n";
    }
    out += "</scene>\r\n";
    return out;
  }();
  return text;
}

// Picks the factory by character size. The choice has to be if constexpr, because the two
// factories return readers of different character types and only one of them converts to the
// return type.
template <typename CharT>
boost::intrusive_ptr<orvane::io::IXMLReaderT<CharT>> makeReader(const orvane::io::IReadFilePtr& file) {
  if constexpr (sizeof(CharT) == 1)
    return orvane::io::createNarrowXMLReader(file);
  else
    return orvane::io::createWideXMLReader(file);
}

template <typename CharT>
void BM_EngineXMLReader(benchmark::State& state) {
  const std::string& text = document();
  for (auto _ : state) {
    // The file and the reader are created inside the loop, so their setup and release count toward
    // each run, as building and freeing the pugixml document does. The text stays in the static
    // string, which outlives both.
    orvane::io::IReadFilePtr file = orvane::io::createMemoryReadFile(
        const_cast<char*>(text.data()), static_cast<orvane::u32>(text.size()), "bench.xml", false);
    auto reader = makeReader<CharT>(file);
    size_t nodes = 0, attributes = 0;
    // One step per successful read(), so nodes counts reader events, whereas visit() counts nodes
    // of a finished tree.
    while (reader->read()) {
      ++nodes;
      benchmark::DoNotOptimize(reader->getNodeName());
      const int32_t count = reader->getAttributeCount();
      for (int32_t i = 0; i < count; ++i) {
        benchmark::DoNotOptimize(reader->getAttributeValue(i));
        ++attributes;
      }
    }
    benchmark::DoNotOptimize(nodes + attributes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// Walks the children of parent depth first and adds to the caller's counters. It recurses once per
// level, which is shallow here: the generated document nests only a few elements deep. Element
// nodes carry a name and text nodes a value, so both are read for each.
void visit(const pugi::xml_node& parent, size_t& nodes, size_t& attributes) {
  for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling()) {
    ++nodes;
    benchmark::DoNotOptimize(node.name());
    benchmark::DoNotOptimize(node.value());
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
      benchmark::DoNotOptimize(attribute.value());
      ++attributes;
    }
    visit(node, nodes, attributes);
  }
}

void BM_Pugixml(benchmark::State& state) {
  const std::string& text = document();
  for (auto _ : state) {
    pugi::xml_document doc;
    // Copies the buffer, as the engine reader copies its file.
    const pugi::xml_parse_result result = doc.load_buffer(
        text.data(), text.size(), pugi::parse_default | pugi::parse_comments, pugi::encoding_utf8);
    if (!result) state.SkipWithError(result.description());
    size_t nodes = 0, attributes = 0;
    visit(doc, nodes, attributes);
    benchmark::DoNotOptimize(nodes + attributes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

}  // namespace

// The shared prefix in the three names lets one filter expression run them together.
BENCHMARK(BM_EngineXMLReader<char>)->Name("XMLReader/EngineNarrow")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineXMLReader<wchar_t>)->Name("XMLReader/EngineWide")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pugixml)->Name("XMLReader/Pugixml")->Unit(benchmark::kMillisecond);
