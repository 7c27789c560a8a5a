// libFuzzer target of the resource-image loader: the input is one whole image,
// read with its string area in the image and kept apart, as an ordinary image
// linked to a shared one that is loaded once; a loaded image is relocated
// again and read whole. Nothing may read or write outside the images, their
// text copies and the buffers the loader reads into.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bdaeWriter.h"
#include "orvane/core/CSharedStringHeap.h"
#include "resFile.h"
#include "tbx/core/assert.h"

namespace {

namespace bdae = lanthorn::test::bdae;

class BytesSource : public res::source {
 public:
  BytesSource(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
  int64_t read(void* buffer, uint32_t size) override {
    const size_t count = mPosition < mSize ? std::min<size_t>(size, mSize - mPosition) : 0;
    if (count) std::memcpy(buffer, mData + mPosition, count);
    mPosition += count;
    return static_cast<int64_t>(count);
  }
  bool seek(uint32_t position) override {
    if (position > mSize) return false;
    mPosition = position;
    return true;
  }
  uint64_t size() const override { return mSize; }

 private:
  const uint8_t* mData;
  size_t mSize;
  size_t mPosition = 0;
};

// Every name links the one shared image.
class SharedLinker : public res::linker {
 public:
  const res::fileData* link(const char*) override { return &shared(); }

  static const res::fileData& shared() {
    static res::fileData* data = [] {
      bdae::DocumentWriter doc("0,0,0,911", bdae::format::kSharedBase);
      const bdae::Place effects = doc.library(bdae::format::kRootEffects, 2, bdae::format::kEffectSize);
      doc.effect(effects, "shared-a");
      doc.effect(effects.at(bdae::format::kEffectSize), "shared-b");
      static const std::string bytes = doc.finish();
      auto* loaded = new res::fileData;
      BytesSource source(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      if (loaded->read(source, nullptr)) std::abort();
      return loaded;
    }();
    return *data;
  }
};

uint32_t Sum(const res::span& span) {
  uint32_t sum = 0;
  for (const uint8_t* p = span.begin; p && p < span.end; ++p) sum += *p;
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    tbx::SetAssertsEnabled(false);
    if (!orvane::core::CSharedStringHeap::exists()) orvane::core::CSharedStringHeap::create();
    SharedLinker::shared();
    return true;
  }();
  (void)ready;
  if (size > (1u << 20)) return 0;
  SharedLinker linker;
  for (int apart = 0; apart < 2; ++apart) {
    res::setKeepStringsApart(apart != 0);
    BytesSource source(data, size);
    res::fileData image;
    if (image.read(source, &linker)) continue;
    if (image.relocate() != 0) __builtin_trap();
    // Keeps the reads from being optimised away.
    if (Sum(image.imageSpan()) + Sum(image.textSpan()) == 0xFFFFFFFFu) std::abort();
  }
  res::setKeepStringsApart(false);
  return 0;
}
