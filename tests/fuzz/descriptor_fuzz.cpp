// libFuzzer target for the descriptor handlers: the first byte picks the
// declared type and the second the kind, the rest is the value text. The
// descriptor is read into a map and, when stored, written back by the
// handler of its type and read again; a written-back list or pattern must
// read as the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "commonExtend/CDescriptorHandlers.h"
#include "cpputils/CParamSetFile.h"
#include "orvane/engineStartCounting.h"
#include "tbx/core/assert.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orvane::startEngine();
  // Made-up names meet the names table's hash collisions, which are
  // reported; the run goes on without a prompt.
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 4096) return 0;
  static const char* const types[] = {"string", "int", "float", "bool", "vector3d", "color", "STRING"};
  static const char* const kinds[] = {"PRET", "STR_TOKENS", "REGEX", "RTA", "RTO",
                                      "PASS", "PARAM",      "TEX",   ""};
  const char* type = types[data[0] % (sizeof(types) / sizeof(types[0]))];
  const char* kind = kinds[data[1] % (sizeof(kinds) / sizeof(kinds[0]))];
  const std::string value(reinterpret_cast<const char*>(data + 2), size - 2);

  cpputils::CParamSetFile set;
  set.addHandler(new comext::CParamHandler_PASS, true);
  set.addHandler(new comext::CParamHandler_PRET, true);
  set.addHandler(new comext::CParamHandler_STR_TOKENS, true);
  set.addHandler(new comext::CParamHandler_REGEX, true);
  set.addHandler(new comext::CParamHandler_RTA, true);
  set.addHandler(new comext::CParamHandler_RTO, true);
  set.addHandler(new comext::CParamHandler_MTL_PARAM, true);

  const std::string descriptor =
      std::string("V:") + type + "(" + (*kind ? std::string(kind) + "(" + value + ")" : value) + ")";
  cpputils::CParamMap map;
  set.fillParamsFromDesc(map, descriptor);
  const cpputils::CParamMap::Handle handle = map.find(FixedString("V"));
  if (handle == cpputils::CParamMap::INVALID_HANDLE) return 0;
  orvane::core::stringc typeName, tag;
  cpputils::getParamTypeNames(map.getType(handle), typeName, tag);
  const cpputils::IParamHandler* handler = set.findHandler(typeName, tag);
  if (!handler) return 0;
  const std::string written = handler->format(map, handle);
  const orvane::s32 storedType = map.getType(handle);
  if (storedType != cpputils::EPT_STR_TOKENS && storedType != cpputils::EPT_REGEX) return 0;
  // A written-back list or pattern reads back to the same text.
  cpputils::CParamMap again;
  set.fillParamsFromDesc(again, "V:string(" + written + ")");
  const cpputils::CParamMap::Handle reread = again.find(FixedString("V"));
  if (reread == cpputils::CParamMap::INVALID_HANDLE || handler->format(again, reread) != written)
    std::abort();
  return 0;
}
