// The process-wide property store: named facts about the device, the session
// and the GL driver that the application publishes and diagnostics read.
// This store keeps string properties in memory only; the other value types,
// flags semantics and the "properties.bin" file come with the full store.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace tbx {

class Infos {
 public:
  Infos();
  ~Infos();
  Infos(const Infos&) = delete;
  Infos& operator=(const Infos&) = delete;

  // Sets a string property; a null text sets nothing. The first set of a name
  // fixes its flags.
  void SetString(const char* name, const char* text, int32_t flags);
  void SetString(const char* name, const std::string& text, int32_t flags);
  // The stored text, or a copy of `def` when the name is absent.
  std::string GetString(const char* name, const std::string& def) const;
  bool Has(const char* name) const;
  // Persistence is switched off in this program: nothing is read.
  void Load() {}

 private:
  struct Entry {
    int32_t flags;
    std::string text;
  };
  std::map<std::string, Entry> mProperties;
};

// The current store; null while none exists.
Infos* GetInfos();

}  // namespace tbx
