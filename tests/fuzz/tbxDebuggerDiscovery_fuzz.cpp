// The remote debugger's discovery query parser: any datagram content.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tbx/debugger/debugger.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1000) return 0;  // the debugger receives at most 1000 bytes
  std::string address;
  int port = 0;
  if (tbx::debugger::ParseDiscoveryQuery(reinterpret_cast<const char*>(data), size, address, port)) {
    if (address.size() > 255 || port < 1 || port > 65535) __builtin_trap();
  }
  return 0;
}
