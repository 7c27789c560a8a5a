// The reference-counted base of the engine's lighting sources: an owner, a
// kind code given by the derived source, and the values the sources of the
// video core interpret (a range that starts at 1e10 and three more floats).
#pragma once

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::scene {

class ILightProvider : public IReferenceCounted {
 public:
  explicit ILightProvider(u16 kind, void* owner = nullptr) : Owner(owner), Kind(kind) {}

  // What the derived source does with the light it provides.
  virtual void provide(void* context) = 0;

  void* getOwner() const { return Owner; }
  u16 getKind() const { return Kind; }
  f32 getRange() const { return Range; }
  void setRange(f32 range) { Range = range; }
  const f32* getValues() const { return Values; }
  f32* getValues() { return Values; }
  bool getFlag() const { return Flag != 0; }
  void setFlag(bool flag) { Flag = flag ? 1 : 0; }

 protected:
  ~ILightProvider() override = default;
  void onPreDelete() override {}

 private:
  void* Owner;
  // A slot of the provider's layout that nothing reads yet.
  [[maybe_unused]] void* Reserved = nullptr;
  f32 Range = 1e10f;
  f32 Values[3] = {};
  u16 Kind;
  u8 Flag = 0;
};

}  // namespace orvane::scene
