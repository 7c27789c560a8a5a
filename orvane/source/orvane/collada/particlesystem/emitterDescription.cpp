// The copy of an emitter description into a particle system's parameters.
#include "orvane/collada/particlesystem/emitterDescription.h"

#include <cstring>

#include "orvane/collada/particlesystem/CColladaParticleSystem.h"
#include "orvane/os.h"
#include "tbx/core/msRandom.h"

namespace orvane::collada::ps {

namespace {

// How a description field becomes a parameter of the system's type.
enum EForm : u8 {
  EF_WORDS,      // `count` 32-bit words as they stand (floats or integers)
  EF_FLAG,       // one byte, stored as a bool byte
  EF_FLAG_S32,   // one byte, stored as a 32-bit 0 or 1
  EF_BYTE_S32,   // an unsigned byte widened to 32 bits
  EF_TRI_STATE,  // a signed byte: -1, 0 or 1 as 32 bits, anything else 0
  EF_REVERSED,   // four bytes in reverse order (the colour)
};

// Maps the bytes at `offset` of the description to a numbered parameter of the system. `count`
// matters to EF_WORDS alone; the other forms read a fixed one or four bytes.
struct SField {
  s32 parameter;
  u16 offset;
  EForm form;
  u8 count;
};

// The parameters' own types decide the form: bytes the system keeps in a
// 32-bit field are widened.
constexpr SField kFields[] = {
    {2, 408, EF_BYTE_S32, 1},   {3, 100, EF_BYTE_S32, 1},   {4, 16, EF_FLAG, 1},        {8, 72, EF_WORDS, 1},
    {10, 84, EF_WORDS, 1},      {12, 76, EF_WORDS, 1},      {13, 80, EF_WORDS, 1},      {14, 56, EF_WORDS, 1},
    {15, 56, EF_WORDS, 1},      {16, 108, EF_WORDS, 3},     {18, 156, EF_BYTE_S32, 1},  {19, 120, EF_WORDS, 3},
    {20, 132, EF_WORDS, 3},     {21, 144, EF_WORDS, 3},     {23, 157, EF_BYTE_S32, 1},  {25, 404, EF_WORDS, 1},
    {27, 400, EF_WORDS, 1},     {28, 20, EF_REVERSED, 1},   {29, 24, EF_WORDS, 4},      {30, 40, EF_WORDS, 4},
    {31, 380, EF_WORDS, 4},     {33, 396, EF_FLAG_S32, 1},  {34, 344, EF_BYTE_S32, 1},  {35, 345, EF_BYTE_S32, 1},
    {36, 346, EF_TRI_STATE, 1}, {37, 316, EF_TRI_STATE, 1}, {38, 317, EF_TRI_STATE, 1}, {40, 64, EF_WORDS, 1},
    {45, 420, EF_FLAG, 1},      {46, 424, EF_FLAG, 1},      {47, 428, EF_WORDS, 6},     {48, 180, EF_WORDS, 3},
    {49, 192, EF_WORDS, 3},     {50, 204, EF_WORDS, 3},     {51, 160, EF_WORDS, 1},     {52, 164, EF_WORDS, 1},
    {53, 168, EF_WORDS, 1},     {54, 172, EF_WORDS, 1},     {56, 176, EF_BYTE_S32, 1},  {57, 216, EF_WORDS, 1},
    {58, 220, EF_FLAG, 1},      {59, 240, EF_WORDS, 1},     {60, 244, EF_WORDS, 1},     {61, 248, EF_WORDS, 1},
    {62, 252, EF_WORDS, 1},     {64, 256, EF_BYTE_S32, 1},  {65, 228, EF_WORDS, 1},     {66, 224, EF_BYTE_S32, 1},
    {67, 232, EF_WORDS, 1},     {68, 236, EF_WORDS, 1},     {69, 264, EF_WORDS, 3},     {70, 276, EF_WORDS, 3},
    {71, 288, EF_WORDS, 3},     {72, 261, EF_BYTE_S32, 1},  {73, 225, EF_BYTE_S32, 1},  {74, 300, EF_WORDS, 3},
    {75, 312, EF_FLAG, 1},      {76, 88, EF_WORDS, 1},      {77, 92, EF_WORDS, 1},      {78, 96, EF_WORDS, 1},
    {79, 320, EF_WORDS, 1},     {80, 324, EF_WORDS, 1},     {81, 328, EF_WORDS, 1},     {83, 340, EF_BYTE_S32, 1},
    {84, 332, EF_WORDS, 1},     {87, 336, EF_WORDS, 1},     {98, 348, EF_WORDS, 1},     {99, 352, EF_WORDS, 1},
    {100, 356, EF_WORDS, 1},    {101, 360, EF_WORDS, 1},    {102, 412, EF_WORDS, 2},
};

void store(CColladaParticleSystem& system, const SField& field, const u8* from) {
  // A parameter the system doesn't provide is skipped without a message.
  void* to = system.getParameter(field.parameter);
  if (!to) return;
  switch (field.form) {
    case EF_WORDS:
      // Copied as bytes, so the description needs no alignment. A count of 6 copies 24 bytes, and
      // the parameter must have room for them.
      std::memcpy(to, from, 4u * field.count);
      break;
    case EF_FLAG:
      *static_cast<u8*>(to) = from[0] != 0 ? 1 : 0;
      break;
    case EF_FLAG_S32:
      *static_cast<s32*>(to) = from[0] != 0 ? 1 : 0;
      break;
    case EF_BYTE_S32:
      *static_cast<s32*>(to) = from[0];
      break;
    case EF_TRI_STATE: {
      // The sign comes from the cast: 0xFF becomes -1 and is kept, while 0x05 is out of range and
      // becomes 0.
      const s32 value = static_cast<s8>(from[0]);
      *static_cast<s32*>(to) = value >= -1 && value <= 1 ? value : 0;
      break;
    }
    case EF_REVERSED: {
      // 11 22 33 44 is stored as 44 33 22 11.
      const u8 reversed[4] = {from[3], from[2], from[1], from[0]};
      std::memcpy(to, reversed, 4);
      break;
    }
  }
}

void storeFloat(CColladaParticleSystem& system, s32 parameter, const u8* from) {
  if (void* to = system.getParameter(parameter)) std::memcpy(to, from, 4);
}

// T must be the type the system itself keeps for the parameter, because the pointer is untyped: a
// wider T would overwrite the neighbouring bytes.
template <typename T>
void storeValue(CColladaParticleSystem& system, s32 parameter, T value) {
  if (void* to = system.getParameter(parameter)) *static_cast<T*>(to) = value;
}

// The shape values at the description's reference, to the shape parameters
// of the kind (first, second, third value; -1 unused).
void copyShapeValues(CColladaParticleSystem& system, s32 kind, const u8* values) {
  // One row per shape kind, one column per value. Kind 5 sends its first value to parameter 42,
  // the second to 43 and the third to 41; kinds 3 and 7 take none.
  static constexpr s32 kTargets[8][3] = {
      {41, 42, 43}, {41, -1, -1}, {41, 43, -1}, {-1, -1, -1}, {41, -1, -1}, {42, 43, 41}, {41, -1, -1}, {-1, -1, -1},
  };
  // The kind comes from the description, so it is checked before it indexes the table.
  if (kind < 0 || kind > 7) return;
  for (int i = 0; i < 3; ++i)
    if (kTargets[kind][i] >= 0) storeFloat(system, kTargets[kind][i], values + 4 * i);
}

// The layout depends on the type. Type 0 has two bytes, then 12 bytes at 4 and 12 at 16, 28 in
// all. Type 2 has a 16-bit value, three single bytes and 12 bytes at 8, 20 in all.
// systemTypeDataSize() must cover the furthest byte read here, since the caller checks just that
// many.
void copySystemTypeData(CColladaParticleSystem& system, u8 type, const u8* data) {
  if (type == 0) {
    storeValue<s32>(system, 106, data[0]);
    storeValue<u8>(system, 107, data[1] > 0 ? 1 : 0);
    if (void* to = system.getParameter(108)) std::memcpy(to, data + 4, 12);
    if (void* to = system.getParameter(109)) std::memcpy(to, data + 16, 12);
  } else if (type == 2) {
    storeValue<u8>(system, 110, data[2]);
    storeValue<s32>(system, 111, res::read16(data));
    storeValue<s32>(system, 106, data[3]);
    storeValue<u8>(system, 107, data[4] > 0 ? 1 : 0);
    if (void* to = system.getParameter(108)) std::memcpy(to, data + 8, 12);
  }
}

// The bytes the system type data of each type reads.
u32 systemTypeDataSize(u8 type) { return type == 0 ? 28 : type == 2 ? 20 : 0; }

}  // namespace

// Returns false, with the system untouched, if the description is null or not wholly inside the
// view. After that the call succeeds: a bad reference costs a warning and its own values, not the
// whole emitter.
bool copyEmitterDescription(CColladaParticleSystem& system, const res::view& view, const u8* description) {
  using D = SEmitterDescription;
  if (!description || !view.holds(description, D::kSize)) return false;
  // Used in the warnings alone; the system's own name comes from the text at D::kText.
  const char* name = view.text(description + D::kName);
  if (!name) name = "";
  // The holds() check above is the one bound for these reads, so an offset added to kFields, plus
  // the bytes its form reads, must stay within D::kSize.
  for (const SField& field : kFields) store(system, field, description + field.offset);

  // Kept in the system itself rather than through the parameters.
  system.emitInLocalSpace = description[101] != 0 ? 1 : 0;
  system.scaleSizesByWorld = description[17] != 0 ? 1 : 0;
  system.scaleVelocitiesByWorld = description[18] != 0 ? 1 : 0;

  // A null text with a zero reference means there is none and is silent; with a non-zero reference
  // it is reported. In both cases system.name is not assigned.
  if (const char* text = view.text(description + D::kText)) {
    system.name = text;
  } else if (res::read32(description + D::kText) != 0) {
    os::logf(ELL_WARNING, "particle system %s: its text lies outside the archive, left empty", name);
  }
  const s32 kind = res::readS32(description + D::kShapeKind);
  if (res::readS32(description + D::kShapeValues) != 0) {
    // All 12 bytes must be present even for kinds that use one value.
    if (const u8* values = view.reference(description + D::kShapeValues, 12))
      copyShapeValues(system, kind, values);
    else
      os::logf(ELL_WARNING, "particle system %s: its shape values lie outside the archive, defaults kept", name);
  }
  const u8 type = description[D::kSystemType];
  const u32 typeSize = systemTypeDataSize(type);
  // Types other than 0 and 2 have size 0, so their reference is not followed.
  if (typeSize != 0 && res::readS32(description + D::kSystemTypeData) != 0) {
    if (const u8* data = view.reference(description + D::kSystemTypeData, typeSize))
      copySystemTypeData(system, type, data);
    else
      os::logf(ELL_WARNING, "particle system %s: its system-type data lie outside the archive, defaults kept", name);
  }
  return true;
}

// The given seed is stored as it is, even 0, while the generator starts from a drawn one in that
// case. The + 1 turns a draw of 0 into 1. CRandom::reseed() follows the same rule.
void seedParticleSystem(CColladaParticleSystem& system, u32 seed) {
  system.random.setSeed(seed);
  system.random.seed(seed != 0 ? seed : static_cast<u32>(tbx::MsRand()) + 1u);
}

}  // namespace orvane::collada::ps
