// The property store, its value texts and its "properties.bin" file.
#include "tbx/core/infos.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/sysinfo.h"
#include "tbx/core/assert.h"
#include "tbx/core/numberFormat.h"
#include "tbx/debug/console.h"
#include "tbx/io/fileStream.h"

namespace tbx {

namespace {

// The one live store: set by the Infos constructor, cleared by its destructor and handed out by
// GetInfos.
Infos* sThis = nullptr;
std::atomic<bool> sPersistenceEnabled{false};

// Indexed by the type value, so the order must match the EVT_ constants. The names are also
// written to the properties file, where ParseInfoType must recognise them again.
const char* const kTypeNames[] = {"any", "int32", "int64", "float", "bool", "string", "invalid"};

const char* kFileName = "properties.bin";

// "name type flags value\n"; the file never holds bit 0, so entries read
// back are not persistent themselves.
std::string FormatLine(const std::string& name, const InfoValue& value) {
  // An int32 "volume" of 7 whose only flag is INFO_PERSISTENT gives "volume int32 0 7". The value
  // stands last so that a string may contain spaces.
  return name + ' ' + GetInfoTypeName(value.GetType()) + ' ' +
         std::to_string(value.GetFlags() & ~INFO_PERSISTENT) + ' ' + value.ToString(false) + '\n';
}

}  // namespace

// ---------------------------------------------------------------------------
// Values

std::string InfoValue::ToString(bool withTypePrefix) const {
  // The prefix is for display only: ParseInfoValue does not skip it, so text meant for the file is
  // made without it. Types with no case below give an empty text.
  std::string text;
  switch (mType) {
    case EVT_BOOL:
      text = withTypePrefix ? "(bool) " : "";
      text += mPayload.b ? "true" : "false";
      break;
    case EVT_INT32:
      text = withTypePrefix ? "(int32) " : "";
      text += std::to_string(mPayload.i32);
      break;
    case EVT_INT64:
      text = withTypePrefix ? "(int64) " : "";
      text += std::to_string(mPayload.i64);
      break;
    case EVT_FLOAT:
      // What a text stream writes by default: 6 significant digits.
      text = withTypePrefix ? "(float) " : "";
      text += FormatG(mPayload.f, 6);
      break;
    case EVT_STRING:
      text = withTypePrefix ? "(string) " : "";
      text += mText;
      break;
    default:
      break;
  }
  return text;
}

const char* GetInfoTypeName(int32_t vt) {
  TBX_ASSERT(vt >= 0 && vt <EVT_COUNT);
  // Repeats the range check for builds in which the assertion does nothing, so the table is never
  // read outside its bounds.
  if (vt < 0 || vt > EVT_INVALID) return "invalid";
  return kTypeNames[vt];
}

int32_t ParseInfoType(const char* name) {
  if (name == nullptr) return EVT_INVALID;
  for (int32_t type = 0; type < EVT_COUNT; ++type)
    if (std::strcmp(name, kTypeNames[type]) == 0) return type;
  // An unknown name maps to EVT_INVALID, which ParseInfoValue turns into a default InfoValue.
  return EVT_INVALID;
}

InfoValue ParseInfoValue(const char* typeName, const char* text) {
  if (text == nullptr) text = "";
  switch (ParseInfoType(typeName)) {
    case EVT_INT32: {
      int value = 0;
      // Text that does not start with a number leaves the 0 set above.
      std::sscanf(text, "%d", &value);
      return InfoValue(static_cast<int32_t>(value));
    }
    case EVT_INT64: {
      long long value = 0;
      std::sscanf(text, "%lld", &value);
      return InfoValue(static_cast<int64_t>(value));
    }
    case EVT_FLOAT:
      // Numbers in files are read in the C locale whatever the user's is.
      return InfoValue(ParseFloat(text));
    case EVT_BOOL:
      // Only the two exact words that ToString writes are accepted; "True" or "1" gives a default
      // InfoValue.
      if (std::strcmp(text, "false") == 0) return InfoValue(false);
      if (std::strcmp(text, "true") == 0) return InfoValue(true);
      return InfoValue();
    case EVT_STRING:
      return InfoValue(std::string(text));
    default:
      return InfoValue();
  }
}

// ---------------------------------------------------------------------------
// The store

Infos::Infos() {
  TBX_ASSERT(sThis == 0);
  sThis = this;
  // Flags 0 keep these machine facts out of the properties file, and they are set anew by each
  // construction.
  SetInt32("hw.ncpu", platform::sysinfo::GetProcessorCount(), 0);
  SetInt32("hw.pageSize", platform::sysinfo::GetPageSize(), 0);
}

Infos::~Infos() {
  // Clears the global pointer only if it still refers to this object.
  if (sThis == this) sThis = nullptr;
}

void Infos::SetProperty(const char* name, InfoValue value, int32_t flags) {
  if (name == nullptr) return;
  if (mVerbose) {
    switch (value.GetType()) {
      case EVT_INT32:
        Console::PrintLine("SetProperty %s -> %d", name, value.GetInt32());
        break;
      case EVT_INT64:
        Console::PrintLine("SetProperty %s -> %lld", name, static_cast<long long>(value.GetInt64()));
        break;
      case EVT_BOOL:
        Console::PrintLine("SetProperty %s -> %s", name, value.GetBool() ? "true" : "false");
        break;
      case EVT_FLOAT:
        Console::PrintLine("SetProperty %s -> %s", name, FormatF(value.GetFloat()).c_str());
        break;
      case EVT_STRING:
        Console::PrintLine("SetProperty %s -> %s", name, value.GetString().c_str());
        break;
      default:
        break;
    }
  }
  // These flags count only for a new name. Setting an existing property with INFO_PERSISTENT does
  // not make it persistent; SetPersistent does that.
  value.SetFlags(flags);
  auto it = mProperties.find(name);
  if (it == mProperties.end()) {
    it = mProperties.emplace(name, std::move(value)).first;
  } else {
    // The first SetProperty of a name fixed its flags.
    value.SetFlags(it->second.GetFlags());
    it->second = std::move(value);
  }
  // Tests the stored entry, not the flags argument, because an existing property keeps its own
  // flags. Each change of a persistent property rewrites the whole file.
  if (it->second.IsPersistent()) Save();
}

void Infos::SetInt32(const char* name, int32_t value, int32_t flags) { SetProperty(name, InfoValue(value), flags); }
void Infos::SetInt64(const char* name, int64_t value, int32_t flags) { SetProperty(name, InfoValue(value), flags); }
void Infos::SetFloat(const char* name, float value, int32_t flags) { SetProperty(name, InfoValue(value), flags); }
void Infos::SetBool(const char* name, bool value, int32_t flags) { SetProperty(name, InfoValue(value), flags); }

void Infos::SetString(const char* name, const char* text, int32_t flags) {
  // A null text leaves the property as it was instead of storing an empty string.
  if (text == nullptr) return;
  SetProperty(name, InfoValue(std::string(text)), flags);
}

void Infos::SetString(const char* name, const std::string& text, int32_t flags) {
  SetProperty(name, InfoValue(text), flags);
}

// Status 0 means found with an accepted type, 1 found with another type, 2 not found or a null
// name. With status 1 the value is still filled in, so callers must check the status first.
InfoResult Infos::Find(const char* name, int32_t expectedType) const {
  auto it = name ? mProperties.find(name) : mProperties.end();
  if (it == mProperties.end()) return InfoResult{2, InfoValue()};
  const bool accepted = expectedType == EVT_ANY || expectedType == it->second.GetType();
  return InfoResult{accepted ? 0 : 1, it->second};
}

int32_t Infos::GetInt32(const char* name, int32_t def) const {
  const InfoResult found = Find(name, EVT_INT32);
  // Types are not converted: an int64 property read through GetInt32 gives def, even if its value
  // would fit.
  return found.status == 0 ? found.value.GetInt32() : def;
}

int64_t Infos::GetInt64(const char* name, int64_t def) const {
  const InfoResult found = Find(name, EVT_INT64);
  return found.status == 0 ? found.value.GetInt64() : def;
}

std::string Infos::GetString(const char* name, const std::string& def) const {
  const InfoResult found = Find(name, EVT_STRING);
  return found.status == 0 ? found.value.GetString() : def;
}

const std::string& Infos::GetText(const char* name) const {
  auto it = name ? mProperties.find(name) : mProperties.end();
  // The result is a reference, so a missing name or another type needs a member to refer to, not a
  // temporary. A reference to a stored text must not be kept across a change of that property.
  if (it == mProperties.end() || it->second.GetType() != EVT_STRING) return mEmptyText;
  return it->second.GetString();
}

bool Infos::Has(const char* name) const { return name && mProperties.count(name) != 0; }

void Infos::SetPersistent(const char* name) {
  auto it = name ? mProperties.find(name) : mProperties.end();
  if (it == mProperties.end()) return;
  // Adds the one bit and keeps the other flags, then saves at once so that the current value
  // reaches the file without another SetProperty.
  it->second.SetFlags(INFO_PERSISTENT, true);
  Save();
}

// ---------------------------------------------------------------------------
// Persistence

void Infos::SetPersistenceEnabled(bool enabled) { sPersistenceEnabled.store(enabled); }
// Load reads this switch, while Save looks at mLoaded, so the switch has to be on before Load is
// called for anything to be written.
bool Infos::IsPersistenceEnabled() { return sPersistenceEnabled.load(); }

std::string Infos::SaveToText() const {
  std::string text;
  for (const auto& [name, value] : mProperties)
    if (value.IsPersistent()) text += FormatLine(name, value);
  return text;
}

void Infos::Save() {
  // Opening the file below truncates it. A save before Load has run would therefore wipe the
  // values of the previous run before they could be read.
  if (!mLoaded) return;
  FileStream stream;
  if (stream.Open(kFileName, LocationHome | Create | Truncate | Write)) {
    for (const auto& [name, value] : mProperties) {
      // Entries read back under "last." have no persistent bit, so they are not written again and
      // names do not grow into "last.last.".
      if (!value.IsPersistent()) continue;
      const std::string line = FormatLine(name, value);
      stream.Write(line.data(), static_cast<uint32_t>(line.size()));
    }
  }
  stream.Close();
}

// The text needs no terminating zero, since each search is bounded by size.
void Infos::LoadFromText(const char* text, size_t size) {
  if (text == nullptr) return;
  size_t start = 0;
  while (start < size) {
    const void* end = std::memchr(text + start, '\n', size - start);
    if (end == nullptr) break;  // a last line without "\n" is not complete
    const size_t lineEnd = static_cast<size_t>(static_cast<const char*>(end) - text);
    const std::string line(text + start, lineEnd - start);
    // Moves on before the line is checked, so the continue statements below skip a malformed line
    // without looping on it.
    start = lineEnd + 1;

    const size_t first = line.find(' ');
    if (first == std::string::npos) continue;
    const size_t second = line.find(' ', first + 1);
    if (second == std::string::npos) continue;
    const size_t third = line.find(' ', second + 1);
    if (third == std::string::npos) continue;

    const std::string name = line.substr(0, first);
    const std::string typeName = line.substr(first + 1, second - first - 1);
    const std::string flagsText = line.substr(second + 1, third - second - 1);
    // Everything after the third space belongs to the value, including further spaces.
    const std::string valueText = line.substr(third + 1);

    InfoValue value = ParseInfoValue(typeName.c_str(), valueText.c_str());
    value.SetFlags(std::atoi(flagsText.c_str()));
    // "volume int32 0 7" becomes the int32 property "last.volume" with value 7, beside any
    // "volume" of this run. emplace keeps an entry that already exists, so the first of two equal
    // names wins.
    mProperties.emplace("last." + name, std::move(value));
  }
}

void Infos::Load() {
  if (!IsPersistenceEnabled()) return;
  FileStream stream;
  if (stream.Open(kFileName, LocationHome | Read)) {
    const uint32_t size = stream.GetSize();
    if (size > 0) {
      std::vector<char> contents(size);
      const int32_t read = stream.Read(contents.data(), size);
      // Only the bytes really read are parsed, which may be fewer than the reported size.
      if (read > 0) LoadFromText(contents.data(), static_cast<size_t>(read));
    }
  }
  // Set even when the file could not be opened: on a first run there is none yet, and Save must be
  // allowed to create it.
  mLoaded = true;
  stream.Close();
}

void Infos::Dump() const {
  for (const auto& [name, value] : mProperties) {
    switch (value.GetType()) {
      case EVT_INT32:
        Console::PrintLine("%s(int32)-> %d", name.c_str(), value.GetInt32());
        break;
      case EVT_INT64:
        Console::PrintLine("%s(int64) -> %lld", name.c_str(), static_cast<long long>(value.GetInt64()));
        break;
      case EVT_BOOL:
        Console::PrintLine("%s(bool) -> %s", name.c_str(), value.GetBool() ? "true" : "false");
        break;
      case EVT_FLOAT:
        Console::PrintLine("%s(float) -> %s", name.c_str(), FormatF(value.GetFloat()).c_str());
        break;
      case EVT_STRING:
        Console::PrintLine("%s(string) -> %s", name.c_str(), value.GetString().c_str());
        break;
      default:
        break;
    }
  }
}

// Null before an Infos is constructed and after it is destroyed, so callers at startup or shutdown
// have to check.
Infos* GetInfos() { return sThis; }

}  // namespace tbx
