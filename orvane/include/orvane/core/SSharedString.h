// The handle engine objects keep for an interned name: one pointer to a
// shared-string record. Two handles are equal exactly when they hold the same
// record; texts are never compared.
#pragma once

#include <cstring>
#include <string_view>

#include "orvane/core/CSharedStringHeap.h"

namespace orvane::core {

class SSharedString {
 public:
  SSharedString() = default;
  // Interns the text (a null text gives the null handle).
  explicit SSharedString(const char* text) : mRecord(CSharedStringHeap::get(text, true)) {}
  explicit SSharedString(std::string_view text) : mRecord(CSharedStringHeap::get(text, true)) {}
  SSharedString(const SSharedString& other) : mRecord(other.mRecord) {
    if (mRecord) CSharedStringHeap::grab(mRecord);
  }
  SSharedString(SSharedString&& other) noexcept : mRecord(other.mRecord) { other.mRecord = nullptr; }
  ~SSharedString() { reset(); }

  SSharedString& operator=(const SSharedString& other) {
    if (other.mRecord) CSharedStringHeap::grab(other.mRecord);
    SSharedStringRecord* old = mRecord;
    mRecord = other.mRecord;
    if (old) CSharedStringHeap::drop(old);
    return *this;
  }
  SSharedString& operator=(SSharedString&& other) noexcept {
    if (this != &other) {
      reset();
      mRecord = other.mRecord;
      other.mRecord = nullptr;
    }
    return *this;
  }
  // The new record is taken before the old one is dropped.
  SSharedString& operator=(const char* text) {
    SSharedStringRecord* old = mRecord;
    mRecord = CSharedStringHeap::get(text, true);
    if (old) CSharedStringHeap::drop(old);
    return *this;
  }

  // The handle of an interned text, or the null handle when the text was
  // never interned. Interns nothing.
  static SSharedString find(const char* text) { return SSharedString(CSharedStringHeap::get(text, false)); }
  static SSharedString find(std::string_view text) { return SSharedString(CSharedStringHeap::get(text, false)); }

  void reset() {
    if (mRecord) CSharedStringHeap::drop(mRecord);
    mRecord = nullptr;
  }

  // The text; null for the null handle.
  const char* c_str() const { return mRecord ? mRecord->getText() : nullptr; }
  // The text, "" for the null handle.
  const char* text() const { return mRecord ? mRecord->getText() : ""; }
  std::string_view view() const { return mRecord ? std::string_view(mRecord->getText()) : std::string_view(); }
  bool isNull() const { return mRecord == nullptr; }
  // True for the null handle and the empty text.
  bool empty() const { return !mRecord || mRecord->getText()[0] == '\0'; }
  SSharedStringRecord* getRecord() const { return mRecord; }

  bool operator==(const SSharedString& other) const { return mRecord == other.mRecord; }
  bool operator!=(const SSharedString& other) const { return mRecord != other.mRecord; }

 private:
  // Adopts a record whose reference the caller already holds.
  explicit SSharedString(SSharedStringRecord* adopted) : mRecord(adopted) {}

  SSharedStringRecord* mRecord = nullptr;
};

}  // namespace orvane::core
