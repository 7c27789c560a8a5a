// Loading a parameter-set file of 10,000 parameters in 100 groups, against
// pugixml parsing the same UTF-16LE bytes into its document.
#include <string>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "cpputils/CParamSetFile.h"
#include "orvane/engineStartCounting.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/IXMLReader.h"

namespace {

// Widens by putting a zero byte after each character, which is valid only for codes below 0x80.
// The two-byte order mark comes first, so n characters give 2 + 2n bytes: "<a" becomes FF FE 3C 00
// 61 00.
std::string utf16le(const std::string& ascii) {
  std::string bytes("\xFF\xFE", 2);
  for (char c : ascii) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  return bytes;
}

// Built on the first call and kept until the program ends. Callers fetch it before their timed
// loops, so building the text is not measured.
const std::string& setFileBytes() {
  static const std::string bytes = [] {
    std::string text = "<?xml version=\"1.0\"?>\r\n<attributes>\r\n";
    const char* kinds[] = {"int", "float", "vector3d", "color", "string", "bool"};
    const char* values[] = {"42", "0.125", "1,2.5,-3", "ff102030", "Textures/rock.tga", "true"};
    for (int group = 0; group < 100; ++group) {
      text += "\t<group name=\"Group" + std::to_string(group) + "\">\r\n";
      for (int i = 0; i < 100; ++i) {
        // Adding the group number shifts the cycle, so neighbouring groups start with different
        // kinds. Group 7, parameter 3 gives 10 % 6 = 4, a string holding "Textures/rock.tga".
        const int kind = (group + i) % 6;
        text += std::string("\t\t<") + kinds[kind] + " name=\"Param" + std::to_string(i) + "\" value=\"" +
                values[kind] + "\" range=\"0..100\" />\r\n";
      }
      text += "\t</group>\r\n";
    }
    return utf16le(text + "</attributes>\r\n");
  }();
  return bytes;
}

void BM_ParamSetFileLoad(benchmark::State& state) {
  orvane::startEngine();
  const std::string& bytes = setFileBytes();
  for (auto _ : state) {
    // The cast drops const from bytes shared by every round and benchmark, so a load must leave
    // them unchanged.
    orvane::io::IReadFilePtr file = orvane::io::createMemoryReadFile(
        const_cast<char*>(bytes.data()), static_cast<orvane::u32>(bytes.size()), "bench.xml", false);
    // A new set each round keeps groups from piling up; its destruction is timed too.
    cpputils::CParamSetFile set;
    set.load(file);
    benchmark::DoNotOptimize(set.getGroups().size());
  }
  orvane::stopEngine();
}
BENCHMARK(BM_ParamSetFileLoad)->Unit(benchmark::kMillisecond);

// The engine's reader alone, walking every node: the floor under `load`.
void BM_EngineXMLReaderWalk(benchmark::State& state) {
  orvane::startEngine();
  const std::string& bytes = setFileBytes();
  for (auto _ : state) {
    orvane::io::IReadFilePtr file = orvane::io::createMemoryReadFile(
        const_cast<char*>(bytes.data()), static_cast<orvane::u32>(bytes.size()), "bench.xml", false);
    boost::intrusive_ptr<orvane::io::IXMLReader> reader = orvane::io::createWideXMLReader(file);
    // The sum uses every node's count, giving the walk a result to keep.
    size_t attributes = 0;
    while (reader->read()) attributes += static_cast<size_t>(reader->getAttributeCount());
    benchmark::DoNotOptimize(attributes);
  }
  orvane::stopEngine();
}
BENCHMARK(BM_EngineXMLReaderWalk)->Unit(benchmark::kMillisecond);

void BM_PugixmlParse(benchmark::State& state) {
  const std::string& bytes = setFileBytes();
  for (auto _ : state) {
    // Declared inside the loop, so freeing the tree is part of the measured time.
    pugi::xml_document document;
    benchmark::DoNotOptimize(
        document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf16_le));
  }
}
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);

}  // namespace
