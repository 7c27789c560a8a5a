// The process-wide property store: named, typed facts about the device, the
// session and the GL driver that the application publishes and diagnostics read.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace tbx {

enum InfoValueType : int32_t {
  EVT_ANY = 0,  // only as the expected type of Find: every type is accepted
  EVT_INT32 = 1,
  EVT_INT64 = 2,
  EVT_FLOAT = 3,
  EVT_BOOL = 4,
  EVT_STRING = 5,
  EVT_INVALID = 6,
  EVT_COUNT = 6,
};

// Flag bit 0 marks a persistent property; the other bits are carried as they are.
constexpr int32_t INFO_PERSISTENT = 1;

class InfoValue {
 public:
  InfoValue() = default;  // invalid, flags 0
  explicit InfoValue(int32_t value) : mType(EVT_INT32) { mPayload.i32 = value; }
  explicit InfoValue(int64_t value) : mType(EVT_INT64) { mPayload.i64 = value; }
  explicit InfoValue(float value) : mType(EVT_FLOAT) { mPayload.f = value; }
  explicit InfoValue(bool value) : mType(EVT_BOOL) { mPayload.b = value; }
  explicit InfoValue(std::string text) : mType(EVT_STRING), mText(std::move(text)) {}

  int32_t GetType() const { return mType; }
  int32_t GetFlags() const { return mFlags; }
  void SetFlags(int32_t flags) { mFlags = flags; }
  // Sets or clears the bits of the mask.
  void SetFlags(int32_t mask, bool on) { mFlags = on ? (mFlags | mask) : (mFlags & ~mask); }
  bool IsPersistent() const { return (mFlags & INFO_PERSISTENT) != 0; }

  // The payload read as the given type; meaningful only when the type matches.
  int32_t GetInt32() const { return mPayload.i32; }
  int64_t GetInt64() const { return mPayload.i64; }
  float GetFloat() const { return mPayload.f; }
  bool GetBool() const { return mPayload.b; }
  const std::string& GetString() const { return mText; }

  // "true"/"false", the number in decimal, the float as %g with 6 digits or
  // the text; with the prefix "(bool) ", "(int32) " ... when asked. Types 0
  // and 6 give an empty text.
  std::string ToString(bool withTypePrefix) const;

 private:
  int32_t mFlags = 0;
  int32_t mType = EVT_INVALID;
  union {
    int32_t i32;
    int64_t i64;
    float f;
    bool b;
  } mPayload{.i64 = 0};
  std::string mText;
};

struct InfoResult {
  int32_t status;  // 0 found with an acceptable type, 1 found with another, 2 absent
  InfoValue value;
};

class Infos {
 public:
  using PropertyMap = std::map<std::string, InfoValue>;

  // Publishes "hw.ncpu" and "hw.pageSize".
  Infos();
  ~Infos();
  Infos(const Infos&) = delete;
  Infos& operator=(const Infos&) = delete;

  // The first SetProperty of a name fixes its flags; a persistent value saves the store.
  void SetProperty(const char* name, InfoValue value, int32_t flags);
  void SetInt32(const char* name, int32_t value, int32_t flags);
  void SetInt64(const char* name, int64_t value, int32_t flags);
  void SetFloat(const char* name, float value, int32_t flags);
  void SetBool(const char* name, bool value, int32_t flags);
  // A null text sets nothing.
  void SetString(const char* name, const char* text, int32_t flags);
  void SetString(const char* name, const std::string& text, int32_t flags);

  InfoResult Find(const char* name, int32_t expectedType) const;
  int32_t GetInt32(const char* name, int32_t def) const;
  int64_t GetInt64(const char* name, int64_t def) const;
  std::string GetString(const char* name, const std::string& def) const;
  const std::string& GetText(const char* name) const;
  bool Has(const char* name) const;
  void SetPersistent(const char* name);
  const PropertyMap& GetProperties() const { return mProperties; }

  // Writes the persistent properties to "properties.bin" in the home
  // location; nothing until a Load has run.
  void Save();
  // Reads the previous run's "properties.bin" as "last." entries. Does
  // nothing while persistence is switched off (the program never turns it on).
  void Load();
  // Adds the entries of a "properties.bin" text under "last." names; entries
  // already present are kept. A last line without "\n" is ignored.
  void LoadFromText(const char* text, size_t size);
  // The text Save writes.
  std::string SaveToText() const;
  void Dump() const;

  bool IsVerbose() const { return mVerbose; }
  void SetVerbose(bool verbose) { mVerbose = verbose; }
  bool IsLoaded() const { return mLoaded; }

  // The switch that lets Load read; off unless a host turns it on.
  static void SetPersistenceEnabled(bool enabled);
  static bool IsPersistenceEnabled();

 private:
  std::string mEmptyText;
  PropertyMap mProperties;
  bool mVerbose = false;
  bool mLoaded = false;
};

// The current store; null while none exists.
Infos* GetInfos();

// "any" ... "string"; "invalid" for 6 (ids outside 0-5 are reported).
const char* GetInfoTypeName(int32_t type);
// The id whose name equals the text exactly, else EVT_INVALID.
int32_t ParseInfoType(const char* name);
// A value of the named type from its text; flags 0. Unknown types and bool
// texts other than exactly "true"/"false" give an invalid value.
InfoValue ParseInfoValue(const char* typeName, const char* text);

}  // namespace tbx
