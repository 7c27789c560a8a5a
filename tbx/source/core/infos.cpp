// In-memory string property store.
#include "tbx/core/infos.h"

#include "tbx/core/assert.h"

namespace tbx {

namespace {
Infos* sThis = nullptr;
}

Infos::Infos() {
  TBX_ASSERT(sThis == 0);
  sThis = this;
}

Infos::~Infos() {
  if (sThis == this) sThis = nullptr;
}

void Infos::SetString(const char* name, const char* text, int32_t flags) {
  if (text == nullptr) return;
  SetString(name, std::string(text), flags);
}

void Infos::SetString(const char* name, const std::string& text, int32_t flags) {
  auto it = mProperties.find(name);
  if (it == mProperties.end())
    mProperties.emplace(name, Entry{flags, text});
  else
    it->second.text = text;  // the stored flags win
}

std::string Infos::GetString(const char* name, const std::string& def) const {
  auto it = mProperties.find(name);
  return it == mProperties.end() ? def : it->second.text;
}

bool Infos::Has(const char* name) const { return mProperties.count(name) != 0; }

Infos* GetInfos() { return sThis; }

}  // namespace tbx
