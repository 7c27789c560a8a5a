// Feeds arbitrary text to the framework's minimal XML reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tbx/debugger/xml.h"

namespace {

class Counter : public tbx::XmlReader::Handler {
 public:
  void OnBeginElement(const tbx::XmlReader::AttributeMap& attributes) override { count += attributes.size(); }
  void OnEndElement(const std::string& name) override { count += name.size(); }
  // Sum over both callbacks: a begin call with two attributes and an end call named "ab" leave 4.
  size_t count = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Counter counter;
  // The explicit length keeps NUL bytes inside the text instead of ending it there.
  tbx::XmlReader(&counter).Parse(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
