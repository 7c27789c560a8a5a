// libFuzzer target for parameter-set files: the bytes are read as a set file
// (with every reading option in turn, descriptor handlers installed), then the
// set is saved and the saved bytes read again. Everything must end quietly.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "commonExtend/CDescriptorHandlers.h"
#include "cpputils/CParamSetFile.h"
#include "orvane/engineStartCounting.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CMemoryWriteFile.h"
#include "orvane/io/IWriteFile.h"

namespace {

// The bytes written into the engine's memory write file.
std::string paramSetFuzzBytes(const orvane::io::CMemoryWriteFile& file) {
  const auto* data = reinterpret_cast<const char*>(file.getData());
  return data == nullptr ? std::string() : std::string(data, file.getSize());
}

orvane::io::IReadFilePtr fileOf(const uint8_t* data, size_t size) {
  auto* copy = new orvane::u8[size ? size : 1];
  if (size) std::memcpy(copy, data, size);
  return orvane::io::createMemoryReadFile(copy, static_cast<orvane::u32>(size), "fuzz.xml", true);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orvane::startEngine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  for (orvane::u32 options = 0; options < 4; ++options) {
    cpputils::CParamSetFile set;
    set.addHandler(new comext::CParamHandler_PASS, true);
    set.addHandler(new comext::CParamHandler_PRET, true);
    set.addHandler(new comext::CParamHandler_STR_TOKENS, true);
    set.addHandler(new comext::CParamHandler_REGEX, true);
    set.addHandler(new comext::CParamHandler_RTO, true);
    comext::CParamHandler_MTL_Register materials(nullptr, nullptr);
    materials.registerHandlers(&set);
    set.load(fileOf(data, size), options);
    boost::intrusive_ptr<orvane::io::CMemoryWriteFile> saved(new orvane::io::CMemoryWriteFile);
    set.save(saved);
    cpputils::CParamSetFile again;
    const std::string savedBytes = paramSetFuzzBytes(*saved);
    again.load(fileOf(reinterpret_cast<const uint8_t*>(savedBytes.data()), savedBytes.size()), 0);
    // The text also goes through the descriptor grammar.
    cpputils::CParamMap map;
    set.fillParamsFromDesc(map, std::string(reinterpret_cast<const char*>(data), size));
  }
  return 0;
}
