// A tweakable with every value kind, in nested groups, reads arbitrary text as
// the client's XML; nothing may be written past a registered variable, and
// the tree is written out again afterwards.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tbx/core/assert.h"
#include "tbx/debugger/tweakable.h"

namespace {

constexpr float kGuard = 12345.0f;

// Each float variable is followed by guard floats a write past it would change.
struct Guarded {
  float values[16];
  float guard[4] = {kGuard, kGuard, kGuard, kGuard};
};

class EveryKind : public tbx::debugger::Tweakable {
 public:
  EveryKind() {
    AddInt("int", &mInt);
    AddFloat("float", &mFloat);
    AddString("string", &mString);
    AddBool("bool", &mBool);
    AddColor("color", mColor);
    AddColorf("colorf", mColorf.values);
    AddVector2d("vector2d", mVector2.values);
    BeginGroup("g");
    AddVector3d("vector3d", mVector3.values);
    AddVector4d("vector4d", mVector4.values);
    BeginGroup("h");
    AddMatrix("matrix", mMatrix.values);
    // A press reads a short text again: inside a button call the buttons it
    // names are skipped.
    AddButton("button", [this] { LoadFromText("<attributes><group name=\"g\"><group name=\"h\"><button name=\"button\" value=\"\"/></group></group></attributes>"); });
    EndGroup();
    EndGroup();
  }

  bool GuardsHold() const {
    if (mColorGuard != 0x5a) return false;
    for (const Guarded* guarded : {&mColorf, &mVector2, &mVector3, &mVector4, &mMatrix})
      for (float g : guarded->guard)
        if (g != kGuard) return false;
    // The kinds shorter than 16 floats leave the rest of their array alone.
    for (int i = 2; i < 16; ++i)
      if (mVector2.values[i] != 0) return false;
    for (int i = 3; i < 16; ++i)
      if (mVector3.values[i] != 0) return false;
    for (int i = 4; i < 16; ++i)
      if (mVector4.values[i] != 0 || mColorf.values[i] != 0) return false;
    return true;
  }

 private:
  int32_t mInt = 0;
  float mFloat = 0;
  std::string mString;
  bool mBool = false;
  uint8_t mColor[4] = {};
  uint8_t mColorGuard = 0x5a;
  Guarded mColorf = {};
  Guarded mVector2 = {};
  Guarded mVector3 = {};
  Guarded mVector4 = {};
  Guarded mMatrix = {};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
    return true;
  }();
  (void)quiet;
  EveryKind tweakable;
  tweakable.LoadFromText(std::string(reinterpret_cast<const char*>(data), size));
  if (!tweakable.GuardsHold()) __builtin_trap();
  std::string text;
  tweakable.Serialize(text);
  return 0;
}
