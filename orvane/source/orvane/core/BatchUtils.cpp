// Batch merging: primitives appended as a triangle list, vertices appended
// attribute by attribute through the conversion routines.
#include "orvane/core/BatchUtils.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "orvane/os.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/IShader.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/materialOrGlobalParameter.h"
#include "tbx/core/assert.h"

namespace orvane::video {
namespace {
bool isShaderParameterTypeTexCoordModifier(u8 type) { return type == 3 || (type >= 44 && type <= 46); }
bool isShaderParameterTypeTexCoordScaleOffset(u8 type) { return type >= 44 && type <= 46; }
}  // namespace
}  // namespace orvane::video

namespace orvane::core {

using namespace video;

namespace {

// Shader parameter types read here.
constexpr u8 ESPT_TEXTURE_MATRIX = 3;
constexpr u8 ESPT_DIFFUSE_COLOR = 6;
constexpr u8 ESPT_TEXCOORD_SCALE_OFFSET = 44;
constexpr u8 ESPT_TEXCOORD_SCALE = 45;
constexpr u8 ESPT_TEXCOORD_OFFSET = 46;


enum EGroup { EG_POSITION, EG_TEXCOORD, EG_DIRECTION, EG_COLOR, EG_INSTANCE_ID, EG_REFUSED };

EGroup groupOf(u32 attribute) {
  if (attribute == EVA_POSITION) return EG_POSITION;
  if (attribute >= EVA_TEXCOORD0 && attribute <= EVA_TEXCOORD13) return EG_TEXCOORD;
  if (attribute == EVA_NORMAL || (attribute >= EVA_TANGENT0 && attribute <= EVA_BINORMAL3)) return EG_DIRECTION;
  if (attribute == EVA_COLOR0 || attribute == EVA_COLOR1) return EG_COLOR;
  if (attribute == EVA_INSTANCE_ID) return EG_INSTANCE_ID;
  return EG_REFUSED;
}

template <class T>
const T* at(const void* base, u32 stride, u32 i) {
  return reinterpret_cast<const T*>(static_cast<const u8*>(base) + size_t(stride) * i);
}
template <class T>
T* at(void* base, u32 stride, u32 i) {
  return reinterpret_cast<T*>(static_cast<u8*>(base) + size_t(stride) * i);
}

// The conversions read the matrix into locals first: the output is written
// through a float pointer the compiler cannot tell apart from the matrix, so
// it would read the matrix again for every vertex. The sums keep their order.
//
// Positions go through the matrix's rows as four-lane vectors: every draw a
// batch takes comes through here. Each lane sums in the order of the plain
// product, ((x m0 + y m4) + z m8) + m12, so the results are the same bits;
// only the three components are stored, never past the element.
using f32x4 = f32 __attribute__((vector_size(16)));

template <class In>
f32* positions(f32* out, u32 outStride, const In* in, u32 inStride, u16 count, const matrix4& matrix) {
  const f32x4 row0 = {matrix[0], matrix[1], matrix[2], 0};
  const f32x4 row1 = {matrix[4], matrix[5], matrix[6], 0};
  const f32x4 row2 = {matrix[8], matrix[9], matrix[10], 0};
  const f32x4 row3 = {matrix[12], matrix[13], matrix[14], 0};
  for (u32 i = 0; i < count; ++i) {
    const In* p = at<In>(in, inStride, i);
    f32* o = at<f32>(out, outStride, i);
    const f32 x = p[0], y = p[1], z = p[2];
    const f32x4 r = x * row0 + y * row1 + z * row2 + row3;
    o[0] = r[0];
    o[1] = r[1];
    o[2] = r[2];
  }
  return at<f32>(out, outStride, count);
}

template <class In>
f32* directions(f32* out, u32 outStride, const In* in, u32 inStride, u16 count, const matrix4& matrix) {
  const f32 m[12] = {matrix[0], matrix[1], matrix[2], 0, matrix[4], matrix[5],
                     matrix[6], 0,         matrix[8], matrix[9], matrix[10], 0};
  for (u32 i = 0; i < count; ++i) {
    const In* p = at<In>(in, inStride, i);
    f32* o = at<f32>(out, outStride, i);
    const f32 x = p[0], y = p[1], z = p[2];
    o[0] = x * m[0] + y * m[4] + z * m[8];
    o[1] = x * m[1] + y * m[5] + z * m[9];
    o[2] = x * m[2] + y * m[6] + z * m[10];
  }
  return at<f32>(out, outStride, count);
}

template <class In>
f32* texCoords(f32* out, u32 outStride, const In* in, u32 inStride, u16 count, const matrix4& matrix) {
  const f32 m[10] = {matrix[0], matrix[1], 0, 0, matrix[4], matrix[5], 0, 0, matrix[8], matrix[9]};
  for (u32 i = 0; i < count; ++i) {
    const In* p = at<In>(in, inStride, i);
    f32* o = at<f32>(out, outStride, i);
    const f32 u = p[0], v = p[1];
    o[0] = u * m[0] + v * m[4] + m[8];
    o[1] = u * m[1] + v * m[5] + m[9];
  }
  return at<f32>(out, outStride, count);
}

template <class T>
u8* fill(u8* out, u32 stride, u32 count, const T& value) {
  for (u32 i = 0; i < count; ++i) std::memcpy(out + size_t(stride) * i, &value, sizeof(T));
  return out + size_t(stride) * count;
}

// Row-vector product: points go through a first, then b.
matrix4 product(const matrix4& a, const matrix4& b) {
  matrix4 r(EM4CONST_NOTHING);
  for (u32 row = 0; row < 4; ++row)
    for (u32 col = 0; col < 4; ++col)
      r[row * 4 + col] = a[row * 4] * b[col] + a[row * 4 + 1] * b[4 + col] + a[row * 4 + 2] * b[8 + col] +
                         a[row * 4 + 3] * b[12 + col];
  return r;
}

// Runs a conversion over any count in calls of at most 65535 elements.
template <class F>
void inChunks(u32 count, F&& convert) {
  for (u32 done = 0; done < count;) {
    const u16 n = static_cast<u16>(std::min<u32>(count - done, 0xFFFF));
    convert(done, n);
    done += n;
  }
}

}  // namespace

// ---- conversions ----

f32* transformPositions(f32* out, u32 outStride, const s16* in, u32 inStride, u16 count, const matrix4& m) {
  return positions(out, outStride, in, inStride, count, m);
}
f32* transformPositions(f32* out, u32 outStride, const f32* in, u32 inStride, u16 count, const matrix4& m) {
  return positions(out, outStride, in, inStride, count, m);
}
f32* transformDirections(f32* out, u32 outStride, const s8* in, u32 inStride, u16 count, const matrix4& m) {
  return directions(out, outStride, in, inStride, count, m);
}
f32* transformDirections(f32* out, u32 outStride, const s16* in, u32 inStride, u16 count, const matrix4& m) {
  return directions(out, outStride, in, inStride, count, m);
}
f32* transformDirections(f32* out, u32 outStride, const f32* in, u32 inStride, u16 count, const matrix4& m) {
  return directions(out, outStride, in, inStride, count, m);
}
f32* transformTexCoords(f32* out, u32 outStride, const s16* in, u32 inStride, u16 count, const matrix4& m) {
  return texCoords(out, outStride, in, inStride, count, m);
}
f32* transformTexCoords(f32* out, u32 outStride, const f32* in, u32 inStride, u16 count, const matrix4& m) {
  return texCoords(out, outStride, in, inStride, count, m);
}
u8* fillStrided(u8* out, u32 stride, u32 count, const vector2df& value) { return fill(out, stride, count, value); }
u8* fillStrided(u8* out, u32 stride, u32 count, const vector3df& value) { return fill(out, stride, count, value); }
u8* fillStrided(u8* out, u32 stride, u32 count, u32 word) { return fill(out, stride, count, word); }
u8* fillStrided(u8* out, u32 stride, u32 count, u8 byte) { return fill(out, stride, count, byte); }

u8* copyStrided(u8* out, u32 outStride, const u8* in, u32 inStride, u32 count, u32 size) {
  if (outStride == size && inStride == size) {
    std::memcpy(out, in, size_t(size) * count);
    return out + size_t(size) * count;
  }
  for (u32 i = 0; i < count; ++i) std::memcpy(out + size_t(outStride) * i, in + size_t(inStride) * i, size);
  return out + size_t(outStride) * count;
}

bool getVector2Parameter(const CMaterial& material, u16 id, u8 valueType, vector2df& out) {
  bool ok = false;
  if (valueType == ESPVT_FLOAT_VECTOR_2) {
    ok = getMaterialOrGlobalParameter(material, id, out);
  } else {
    TBX_ASSERT(valueType == video::ESPVT_FLOAT_VECTOR_3);
    vector3df v;
    ok = valueType == ESPVT_FLOAT_VECTOR_3 && getMaterialOrGlobalParameter(material, id, v);
    if (ok) out.set(v.X, v.Y);
  }
  TBX_ASSERT(ok);
  return ok;
}

bool getVector3Parameter(const CMaterial& material, u16 id, u8 valueType, vector3df& out) {
  bool ok = false;
  if (valueType == ESPVT_FLOAT_VECTOR_2) {
    vector2df v;
    ok = getMaterialOrGlobalParameter(material, id, v);
    if (ok) out.set(v.X, v.Y, 0.f);
  } else {
    TBX_ASSERT(valueType == video::ESPVT_FLOAT_VECTOR_3);
    ok = valueType == ESPVT_FLOAT_VECTOR_3 && getMaterialOrGlobalParameter(material, id, out);
  }
  TBX_ASSERT(ok);
  return ok;
}

// ---- appendTriangles ----

namespace {

// Writes first, first + 1, ... (count of them, wrapping at the index type's
// width) and answers the end; eight 16-bit indices a store where they fit.
template <class TIndexType>
TIndexType* writeRun(TIndexType* out, u32 first, u32 count) {
  u32 k = 0;
  if constexpr (sizeof(TIndexType) == 2) {
    using u16x8 = u16 __attribute__((vector_size(16)));
    const u16 start = static_cast<u16>(first);
    u16x8 run = u16x8{0, 1, 2, 3, 4, 5, 6, 7} + start;
    for (; k + 8 <= count; k += 8) {
      std::memcpy(out + k, &run, sizeof(run));
      run += 8;
    }
    // Four more in one store: the low half of the next eight.
    if (k + 4 <= count) {
      std::memcpy(out + k, &run, 8);
      k += 4;
    }
  }
  for (; k < count; ++k) out[k] = static_cast<TIndexType>(first + k);
  return out + count;
}

template <class TIndexType>
u32 appendTrianglesAs(const CPrimitiveStream& inPS, u32 startPrim, u32 endPrim, CPrimitiveStream& outPS,
                      u32 overridePrimIndex, u32 vertexOffset) {
  const u16 type = inPS.getType();
  const u32 triangles = endPrim - startPrim;
  const u64 writeStart = u64(overridePrimIndex) * 3 * sizeof(TIndexType);
  const u64 writeBytes = u64(triangles) * 3 * sizeof(TIndexType);
  const IBufferPtr& outBuffer = outPS.getIndexBuffer();
  // Nothing is written past the batch's index buffer.
  const bool outFits = outBuffer && writeStart + writeBytes <= outBuffer->getSize();
  TBX_ASSERT_MSG(outFits, "batch index buffer too small for %u triangles at triangle %u", triangles,
                 overridePrimIndex);
  if (!outFits) return 0;

  // The primitives must lie inside the input stream.
  const u32 needed = type == EPT_TRIANGLES ? 3 * endPrim : getIndexCount(type, endPrim);
  if (needed > inPS.getCount()) return 0;
  const u32 inSize = getIndexTypeSize(inPS.getIndexType());
  const bool indexed = inPS.getIndexBuffer() && inSize != 0;
  const u64 readBytes = (u64(inPS.getFirstIndex()) + needed) * inSize;
  if (indexed && readBytes > inPS.getIndexBuffer()->getSize()) return 0;

  auto* out = static_cast<TIndexType*>(
      outBuffer->map(EBA_WRITE, static_cast<u32>(writeStart), static_cast<u32>(writeBytes)));
  if (!out) return 0;
  TIndexType* end = out;
  if (!indexed && type == EPT_TRIANGLES) {
    // A plain triangle list, the usual small draw: its vertex numbers in a
    // row from its first one on.
    end = writeRun(out, vertexOffset + inPS.getFirstVertex() + 3 * startPrim, 3 * triangles);
  } else if (!indexed) {
    if constexpr (sizeof(TIndexType) == 2)
      end = appendTriangles16(type, startPrim, endPrim, out, 3 * sizeof(TIndexType),
                              vertexOffset + inPS.getFirstVertex());
    else
      end = appendTriangles32(type, startPrim, endPrim, out, 3 * sizeof(TIndexType),
                              vertexOffset + inPS.getFirstVertex());
  } else {
    const void* in = inPS.getIndexBuffer()->map(EBA_READ, 0, static_cast<u32>(readBytes));
    if (!in) {
      outBuffer->unmap();
      return 0;
    }
    TBX_ASSERT(!(vertexOffset == 0 && inPS.getType() == video::EPT_TRIANGLES) ||
               ((overridePrimIndex * 3 * sizeof(TIndexType) + (endPrim - startPrim) * sizeof(TIndexType) * 3) <=
                outPS.getIndexBuffer()->getSize()));
    const u8* first = static_cast<const u8*>(in) + size_t(inPS.getFirstIndex()) * inSize;
    if constexpr (sizeof(TIndexType) == 2)
      end = appendIndexedTriangles16(type, startPrim, endPrim, inPS.getIndexType(), first, out,
                                     3 * sizeof(TIndexType), vertexOffset);
    else
      end = appendIndexedTriangles32(type, startPrim, endPrim, inPS.getIndexType(), first, out,
                                     3 * sizeof(TIndexType), vertexOffset);
    inPS.getIndexBuffer()->unmap();
  }
  outBuffer->unmap();
  return static_cast<u32>(reinterpret_cast<u8*>(end) - reinterpret_cast<u8*>(out));
}

}  // namespace

u32 appendTriangles(const CPrimitiveStream& inPS, u32 startPrim, u32 endPrim, CPrimitiveStream& outPS,
                    u32 overridePrimIndex, u32 vertexOffset) {
  TBX_ASSERT(outPS.getType() == video::EPT_TRIANGLES);
  TBX_ASSERT(inPS.getType() >= video::EPT_TRIANGLE_STRIP);
  if (outPS.getIndexType() != EIT_16BIT && outPS.getIndexType() != EIT_32BIT) {
    os::logf(ELL_WARNING, "Trying to batch object with not supported index type");
    return 0;
  }
  // Quads would need two triangles a primitive where the caller reserved
  // one; they are refused like points and lines.
  const u16 type = inPS.getType();
  if (startPrim >= endPrim || (type != EPT_TRIANGLE_STRIP && type != EPT_TRIANGLE_FAN && type != EPT_TRIANGLES))
    return 0;
  if (outPS.getIndexType() == EIT_16BIT)
    return appendTrianglesAs<u16>(inPS, startPrim, endPrim, outPS, overridePrimIndex, vertexOffset);
  return appendTrianglesAs<u32>(inPS, startPrim, endPrim, outPS, overridePrimIndex, vertexOffset);
}

// ---- appendVertices ----

namespace {

const char* attributeName(u32 attribute) { return getVertexAttributeName(static_cast<u8>(attribute)); }

bool failWith(const char* format, u32 attribute) {
  os::logf(ELL_WARNING, format, attributeName(attribute));
  return false;
}

// Whether the input element can be read for its group, and the output
// element written.
bool shapeFits(EGroup group, const SVertexStream& in, const SVertexStream* out) {
  const u16 t = in.ValueType;
  switch (group) {
    case EG_POSITION:
      TBX_ASSERT(in.getArraySize() == 3);
      return in.ArraySize == 3 && (t == EVAVT_SHORT || t == EVAVT_FLOAT) && out->ValueType == EVAVT_FLOAT &&
             out->ArraySize >= 3;
    case EG_TEXCOORD:
      return (in.ArraySize == 2 || in.ArraySize == 3) && (t == EVAVT_SHORT || t == EVAVT_FLOAT) &&
             out->ValueType == EVAVT_FLOAT && out->ArraySize >= 2;
    case EG_DIRECTION:
      return in.ArraySize == 3 && (t == EVAVT_BYTE || t == EVAVT_SHORT || t == EVAVT_FLOAT) &&
             out->ValueType == EVAVT_FLOAT && out->ArraySize >= 3;
    case EG_COLOR:
      TBX_ASSERT(in.getValueType() == video::EVAVT_UBYTE);
      TBX_ASSERT(in.getArraySize() == 4);
      return t == EVAVT_UBYTE && in.ArraySize == 4 && out->getElementSize() >= 4;
    case EG_INSTANCE_ID:
      return in.getElementSize() >= 1 && out->getElementSize() >= 1;
    default:
      return false;
  }
}

// What a fill writes into an output element.
bool fillFits(EGroup group, const SVertexStream& out) {
  switch (group) {
    case EG_TEXCOORD:
      return out.ValueType == EVAVT_FLOAT && out.ArraySize >= 2;
    case EG_DIRECTION:
      return out.ValueType == EVAVT_FLOAT && out.ArraySize >= 3;
    case EG_COLOR:
      return out.getElementSize() >= 4;
    case EG_INSTANCE_ID:
      return out.getElementSize() >= 1;
    default:
      return false;
  }
}

struct SModifierContext {
  const CMaterial& Material;
  const IShader& Shader;
  const SRenderPass& Pass;
  u8 OutComponents;
  bool TextureSeen = false;
  f32 LastScale[3] = {};
  f32 LastOffset[3] = {};
};

// The binding of vertex-stage parameter q: a material or global parameter id,
// or 0xFFFF.
u16 bindingOf(const SModifierContext& c, u16 q) {
  const u16 start = c.Shader.getAutomaticParameterCount(ESS_VERTEX, ESPS_MAIN);
  if (q < start) return UNBOUND_PARAMETER_ID;
  const size_t k = q - start;
  return c.Pass.DefinitionList && k < c.Pass.getDefinitionCount() ? c.Pass.DefinitionList[k] : UNBOUND_PARAMETER_ID;
}

// Reads a scale or offset parameter as the output's component count asks;
// zero when the read fails.
bool readScaleOrOffset(const SModifierContext& c, const SShaderParameterDef& def, u16 binding, f32 (&v)[3]) {
  v[0] = v[1] = v[2] = 0.f;
  if (c.OutComponents == 2) {
    vector2df value;
    if (getVector2Parameter(c.Material, binding, def.ValueType, value)) {
      v[0] = value.X;
      v[1] = value.Y;
    }
    return true;
  }
  if (c.OutComponents == 3) {
    vector3df value;
    if (getVector3Parameter(c.Material, binding, def.ValueType, value)) {
      v[0] = value.X;
      v[1] = value.Y;
      v[2] = value.Z;
    }
    return true;
  }
  return false;
}

void putTranslation(matrix4& m, u8 components, const f32 (&v)[3]) {
  if (components == 2) {
    m[8] = v[0];
    m[9] = v[1];
  } else {
    m[12] = v[0];
    m[13] = v[1];
    m[14] = v[2];
  }
}

matrix4 modifierMatrix(SModifierContext& c, u16 q) {
  matrix4 m;
  if (q >= c.Shader.getParameterCount(ESS_VERTEX, ESPS_MAIN)) return m;
  const SShaderParameterDef* def = c.Shader.getParameter(q, ESS_VERTEX, ESPS_MAIN);
  if (!def) return m;
  const u8 type = def->Type;
  const u16 binding = bindingOf(c, q);
  TBX_ASSERT(video::isShaderParameterTypeTexCoordModifier(type) || type == video::ESPT_TEXTURE);
  TBX_ASSERT(isShaderParameterTypeTexCoordScaleOffset(type) || binding != u16(-1));
  if (type == ESPT_TEXTURE) {
    ITexture* texture = nullptr;
    if (!getMaterialOrGlobalParameter(c.Material, binding, texture) || !texture) return m;
    f32 scale[3], offset[3];
    texture->getScaleAndOffset(scale, offset);
    if (!c.TextureSeen) {
      c.TextureSeen = true;
      std::copy(scale, scale + 3, c.LastScale);
      std::copy(offset, offset + 3, c.LastOffset);
      m[0] = scale[0];
      m[5] = scale[1];
      m[8] = offset[0];
      m[9] = offset[1];
    } else {
      TBX_ASSERT_MSG(std::equal(scale, scale + 3, c.LastScale), "scale == lastScale");
      TBX_ASSERT_MSG(std::equal(offset, offset + 3, c.LastOffset), "offset == lastOffset");
    }
    return m;
  }
  if (type == ESPT_TEXTURE_MATRIX) {
    if (def->ValueType == ESPVT_FLOAT_MATRIX_4) {
      matrix4 value;
      if (getMaterialOrGlobalParameter(c.Material, binding, value)) m = value;
    } else if (def->ValueType == ESPVT_FLOAT_MATRIX_3) {
      matrix3 value;
      if (getMaterialOrGlobalParameter(c.Material, binding, value)) m = widenMatrix3(value);
    } else {
      TBX_ASSERT(false);
    }
    return m;
  }
  if (binding == UNBOUND_PARAMETER_ID) return m;
  if (type == ESPT_TEXCOORD_SCALE_OFFSET) {
    TBX_ASSERT(def->ValueType == video::ESPVT_FLOAT_VECTOR_4);
    vector4df v(0, 0, 0, 0);
    const bool ok = def->ValueType == ESPVT_FLOAT_VECTOR_4 && getMaterialOrGlobalParameter(c.Material, binding, v);
    TBX_ASSERT(ok);
    if (!ok) v = vector4df(0, 0, 0, 0);
    m[0] = v.X;
    m[5] = v.Y;
    m[8] = v.Z;
    m[9] = v.W;
    return m;
  }
  if (type == ESPT_TEXCOORD_SCALE || type == ESPT_TEXCOORD_OFFSET) {
    TBX_ASSERT(def->ValueType == video::ESPVT_FLOAT_VECTOR_2 || def->ValueType == video::ESPVT_FLOAT_VECTOR_3);
    f32 v[3];
    if (!readScaleOrOffset(c, *def, binding, v)) return m;
    if (type == ESPT_TEXCOORD_OFFSET) {
      putTranslation(m, c.OutComponents, v);
      return m;
    }
    m[0] = v[0];
    m[5] = v[1];
    if (c.OutComponents == 3) m[10] = v[2];
    const u16 next = static_cast<u16>(q + 1);
    if (next < c.Shader.getParameterCount(ESS_VERTEX, ESPS_MAIN)) {
      const SShaderParameterDef* ndef = c.Shader.getParameter(next, ESS_VERTEX, ESPS_MAIN);
      if (ndef && ndef->Type == ESPT_TEXCOORD_OFFSET && ndef->SubID == def->SubID) {
        TBX_ASSERT(ndef->ValueType == def->ValueType);
        f32 t[3];
        if (readScaleOrOffset(c, *ndef, bindingOf(c, next), t)) putTranslation(m, c.OutComponents, t);
      }
    }
    return m;
  }
  TBX_ASSERT(false);
  return m;
}

enum EAction : u8 { EA_CONVERT, EA_FILL };

using SStep = SBatchVertexPlan::SStep;
using SStreamKey = SBatchVertexPlan::SStreamKey;

SStreamKey keyOf(const SVertexStreamEntry& entry) {
  return {entry.Buffer.get(), entry.Offset, entry.ValueType, entry.Stride, entry.AttributeId, entry.ArraySize};
}

[[gnu::always_inline]] inline bool sameKey(const SStreamKey& key, const SVertexStreamEntry& entry) {
  return key.Buffer == entry.Buffer.get() && key.Offset == entry.Offset && key.ValueType == entry.ValueType &&
         key.Stride == entry.Stride && key.AttributeId == entry.AttributeId && key.ArraySize == entry.ArraySize;
}

// Float positions through the identity, the world transform of geometry
// already in place, without the product: each component plus 0 is the bits
// ((x 1 + y 0) + z 0) + 0 gives for finite values, -0 turned to +0 alike.
void copyPositions(u8* dst, u32 outStride, const u8* src, u32 inStride, u32 count) {
  if (outStride == 12 && inStride == 12) {
    // Packed both sides: one run of floats.
    f32* o = reinterpret_cast<f32*>(dst);
    const f32* p = reinterpret_cast<const f32*>(src);
    for (u64 i = 0, n = u64(count) * 3; i < n; ++i) o[i] = p[i] + 0.f;
    return;
  }
  for (u32 i = 0; i < count; ++i) {
    const f32* p = at<f32>(src, inStride, i);
    f32* o = at<f32>(dst, outStride, i);
    const f32 x = p[0] + 0.f, y = p[1] + 0.f, z = p[2] + 0.f;
    o[0] = x;
    o[1] = y;
    o[2] = z;
  }
}

// Positions through the matrix, a quantized stream's scale and offset folded
// into it first.
void convertPositions(u8* dst, const SVertexStreamEntry& out, const u8* src, const SVertexStreamEntry& in,
                      const CVertexStreams& inVS, u32 count, const matrix4& positionMatrix) {
  matrix4 quantized(EM4CONST_NOTHING);
  const matrix4* positionTransform = &positionMatrix;
  if (inVS.isPositionQuantized()) {
    matrix4& m = quantized;
    m = positionMatrix;
    const SScaleOffset& q = inVS.getPositionScaleOffset();
    const vector3df& t = q.Offset;
    m[12] += t.X * m[0] + t.Y * m[4] + t.Z * m[8];
    m[13] += t.X * m[1] + t.Y * m[5] + t.Z * m[9];
    m[14] += t.X * m[2] + t.Y * m[6] + t.Z * m[10];
    for (u32 c = 0; c < 3; ++c) {
      m[c] *= q.Scale.X;
      m[4 + c] *= q.Scale.Y;
      m[8 + c] *= q.Scale.Z;
    }
    positionTransform = &quantized;
  }
  const matrix4& m = *positionTransform;
  if (positionTransform == &positionMatrix && in.ValueType == EVAVT_FLOAT && m.isIdentity()) {
    copyPositions(dst, out.Stride, src, in.Stride, count);
    return;
  }
  inChunks(count, [&](u32 first, u16 n) {
    f32* o = reinterpret_cast<f32*>(dst + size_t(out.Stride) * first);
    const u8* p = src + size_t(in.Stride) * first;
    if (in.ValueType == EVAVT_SHORT)
      core::transformPositions(o, out.Stride, reinterpret_cast<const s16*>(p), in.Stride, n, m);
    else
      core::transformPositions(o, out.Stride, reinterpret_cast<const f32*>(p), in.Stride, n, m);
  });
}

// Converts or fills the vertices of every step; the streams were checked and
// mapped (writes and reads point at each stream's first element).
void convertSteps(const SStep* steps, u32 stepCount, u8* const* writes, u8* const* reads, const SBatchInputItem& input,
                  const SBatchOutputItem& output, IVideoDriver* driver, bool transformPositions,
                  bool transformDirections, bool applyTexCoordModifiers, const IShader* shader,
                  const SRenderPass& pass) {
  const CMaterial* material = input.Material;
  const CVertexStreams& inVS = *input.Streams;
  const CVertexStreams& outVS = *output.Streams;
  const u32 count = input.VertexEnd - input.VertexStart;
  static const matrix4 identity;
  const matrix4& positionMatrix = transformPositions && driver ? driver->getTransform(ETS_WORLD) : identity;
  const matrix4& directionMatrix = transformDirections && driver ? driver->getTransform(ETS_WORLD) : identity;
  bool colorFetched = false;
  u32 defaultColor = 0xFFFFFFFFu;

  for (u32 s = 0; s < stepCount; ++s) {
    const SStep& step = steps[s];
    const SVertexStreamEntry& out = outVS.begin()[step.Out];
    u8* dst = writes[step.Out] + size_t(out.Stride) * output.VertexOffset;
    if (step.Action == EA_FILL) {
      switch (EGroup(step.Group)) {
        case EG_TEXCOORD:
          fillStrided(dst, out.Stride, count, vector2df(0.f, 0.f));
          break;
        case EG_DIRECTION:
          fillStrided(dst, out.Stride, count, vector3df(0.f, 1.f, 0.f));
          break;
        case EG_COLOR:
          if (!colorFetched) {
            colorFetched = true;
            for (u16 id = 0; id < material->getParameterCount(); ++id) {
              const SShaderParameterDef* def = material->getParameterDef(id);
              if (def->Type != ESPT_DIFFUSE_COLOR) continue;
              SColor color;
              if (def->ValueType == ESPVT_COLOR && material->getParameter(id, 0, color))
                std::memcpy(&defaultColor, &color, 4);
              break;
            }
          }
          fillStrided(dst, out.Stride, count, defaultColor);
          break;
        default:
          fillStrided(dst, out.Stride, count, input.InstanceId);
          break;
      }
      continue;
    }

    const SVertexStreamEntry& in = inVS.begin()[step.In];
    const u8* src = reads[step.In] + size_t(in.Stride) * input.VertexStart;
    switch (EGroup(step.Group)) {
      case EG_POSITION:
        convertPositions(dst, out, src, in, inVS, count, positionMatrix);
        break;
      case EG_TEXCOORD: {
        matrix4 a;
        if (applyTexCoordModifiers) {
          SModifierContext context{*material, *shader, pass, out.ArraySize};
          // The parameters that modify the attribute, in order: its linked
          // texture-coordinate modifier, then every texture reading it.
          if (step.Input->ParameterLink != SShaderVertexAttribute::NO_PARAMETER)
            a = product(a, modifierMatrix(context, step.Input->ParameterLink));
          const u16 parameterCount = shader->getParameterCount(ESS_VERTEX, ESPS_MAIN);
          for (u16 q = 0; q < parameterCount; ++q) {
            const SShaderParameterDef* def = shader->getParameter(q, ESS_VERTEX, ESPS_MAIN);
            if (def->Type == ESPT_TEXTURE && def->Extra == step.Input->Type) a = product(a, modifierMatrix(context, q));
          }
        }
        const u32 set = step.Attribute - EVA_TEXCOORD0;
        if (set < inVS.getTexCoordStreamCount() && inVS.isTexCoordQuantized(set)) {
          const vector3df& s = inVS.getTexCoordScale(set);
          const vector3df& t = inVS.getTexCoordOffset(set);
          a[8] += t.X * a[0] + t.Y * a[4];
          a[9] += t.X * a[1] + t.Y * a[5];
          a[0] *= s.X;
          a[1] *= s.X;
          a[4] *= s.Y;
          a[5] *= s.Y;
        }
        inChunks(count, [&](u32 first, u16 n) {
          f32* o = reinterpret_cast<f32*>(dst + size_t(out.Stride) * first);
          const u8* p = src + size_t(in.Stride) * first;
          if (in.ValueType == EVAVT_SHORT)
            core::transformTexCoords(o, out.Stride, reinterpret_cast<const s16*>(p), in.Stride, n, a);
          else
            core::transformTexCoords(o, out.Stride, reinterpret_cast<const f32*>(p), in.Stride, n, a);
        });
        break;
      }
      case EG_DIRECTION: {
        matrix4 m = directionMatrix;
        const f32 scale = in.ValueType == EVAVT_BYTE ? 1.f / 127.f : in.ValueType == EVAVT_SHORT ? 1.f / 32767.f : 1.f;
        for (u32 k : {0u, 1u, 2u, 4u, 5u, 6u, 8u, 9u, 10u}) m[k] *= scale;
        inChunks(count, [&](u32 first, u16 n) {
          f32* o = reinterpret_cast<f32*>(dst + size_t(out.Stride) * first);
          const u8* p = src + size_t(in.Stride) * first;
          if (in.ValueType == EVAVT_BYTE)
            core::transformDirections(o, out.Stride, reinterpret_cast<const s8*>(p), in.Stride, n, m);
          else if (in.ValueType == EVAVT_SHORT)
            core::transformDirections(o, out.Stride, reinterpret_cast<const s16*>(p), in.Stride, n, m);
          else
            core::transformDirections(o, out.Stride, reinterpret_cast<const f32*>(p), in.Stride, n, m);
        });
        break;
      }
      case EG_COLOR:
        copyStrided(dst, out.Stride, src, in.Stride, count, 4);
        break;
      default:
        copyStrided(dst, out.Stride, src, in.Stride, count, 1);
        break;
    }
  }
}

// Whether the plan was made for this item's renderer, technique, shader,
// tables and stream entries: then the item would be decided the same way.
bool planHolds(const SBatchVertexPlan& plan, const SBatchInputItem& input, const SBatchOutputItem& output,
               const CMaterialRenderer* renderer, const IShader* shader, u32 mask, const bool (&flags)[3]) {
  const CVertexStreams& inVS = *input.Streams;
  const CVertexStreams& outVS = *output.Streams;
  if (!plan.Valid || plan.Renderer != renderer || plan.Technique != input.Technique || plan.Shader != shader ||
      plan.InStreams != &inVS || plan.OutStreams != &outVS || plan.OutputMask != mask ||
      plan.InStreamCount != inVS.getStreamCount() || plan.OutStreamCount != outVS.getStreamCount() ||
      plan.Flags[0] != flags[0] || plan.Flags[1] != flags[1] || plan.Flags[2] != flags[2] ||
      plan.AttributeCount != shader->getVertexAttributeCount() ||
      plan.AttributeMask != shader->getVertexAttributeMask() ||
      (plan.AttributeCount && plan.Attributes != &shader->getVertexAttribute(0)))
    return false;
  // Only the entries the decision read: other attributes may map anywhere.
  for (u32 m = plan.TableRead; m; m &= m - 1) {
    const u32 a = std::countr_zero(m);
    if (plan.InTable[a] != input.AttributeMap[a] || plan.OutTable[a] != output.AttributeMap[a]) return false;
  }
  for (u32 m = plan.InLookedAt; m; m &= m - 1) {
    const u32 i = std::countr_zero(m);
    if (!sameKey(plan.InKeys[i], inVS.begin()[i])) return false;
  }
  for (u32 m = plan.OutLookedAt; m; m &= m - 1) {
    const u32 o = std::countr_zero(m);
    if (!sameKey(plan.OutKeys[o], outVS.begin()[o])) return false;
  }
  return true;
}

// How many vertices from the first a stream's buffer holds: coversVertices
// (first, end) is end <= first or end <= this. Every index for a stride of 0
// when the one element fits.
u64 heldVertices(const SVertexStreamEntry& entry) {
  const u64 size = entry.Buffer->getSize();
  const u64 element = entry.getElementSize();
  if (size < u64(entry.Offset) + element) return 0;
  if (entry.Stride == 0) return UINT64_MAX;
  return (size - entry.Offset - element) / entry.Stride + 1;
}

// coversVertices of an entry the plan's keys pin, by the count the plan
// worked out while the buffer has the size it had then.
[[gnu::always_inline]] inline bool coveredByPlan(const SVertexStreamEntry& entry, u32 size, u64 held, u32 first,
                                                 u32 end) {
  if (entry.Buffer->getSize() != size) return entry.coversVertices(first, end);
  return end <= first || end <= held;
}

// The checks of an item through a plan that holds for it: its vertex range
// against every stream a step touches, and every buffer's data against the
// mapping the decision would make. False when any fails: the full decision
// then gives the answer and the report. Reads gets every read stream's first
// element.
bool planCoversItem(const SBatchVertexPlan& plan, const SBatchInputItem& input, const SBatchOutputItem& output,
                    u8** reads) {
  const CVertexStreams& inVS = *input.Streams;
  const CVertexStreams& outVS = *output.Streams;
  const u32 count = input.VertexEnd - input.VertexStart;
  for (u32 s = 0; s < plan.StepCount; ++s) {
    const SStep& step = plan.Steps[s];
    const SBatchVertexPlan::SCover& cover = plan.Covers[s];
    if (!coveredByPlan(outVS.begin()[step.Out], cover.OutSize, cover.OutHeld, output.VertexOffset,
                       output.VertexOffset + count))
      return false;
    if (step.Action == EA_CONVERT &&
        !coveredByPlan(inVS.begin()[step.In], cover.InSize, cover.InHeld, input.VertexStart, input.VertexEnd))
      return false;
  }
  // A read of host data that nothing else maps is the host data itself, and
  // ends without a trace: those reads need no mapping.
  for (u32 m = plan.ReadMask; m; m &= m - 1) {
    const u32 i = std::countr_zero(m);
    const SVertexStreamEntry& stream = inVS.begin()[i];
    IBuffer* buffer = stream.Buffer.get();
    if (buffer->isMapped() || !buffer->getData()) return false;
    reads[i] = static_cast<u8*>(buffer->getData()) + stream.Offset;
  }
  // Every step writes, so a plan without a written buffer has no steps; the
  // written buffer, unmapped with host data, maps without fail.
  const IBuffer* out = plan.OutBuffer;
  return !out || (!out->isMapped() && out->getData());
}

// Converts an item planCoversItem passed.
void convertByPlan(const SBatchVertexPlan& plan, const SBatchInputItem& input, const SBatchOutputItem& output,
                   IVideoDriver* driver, const SRenderPass& pass, u8* const* reads) {
  IBuffer* out = plan.OutBuffer;
  if (!out) return;
  u8* base = static_cast<u8*>(out->map(EBA_WRITE, 0, out->getSize()));
  if (plan.PositionsOnly) {
    // The usual small draw: its positions are all it has.
    static const matrix4 identity;
    const SStep& step = plan.Steps[0];
    const SVertexStreamEntry& outStream = output.Streams->begin()[step.Out];
    const SVertexStreamEntry& inStream = input.Streams->begin()[step.In];
    convertPositions(base + outStream.Offset + size_t(outStream.Stride) * output.VertexOffset, outStream,
                     reads[step.In] + size_t(inStream.Stride) * input.VertexStart, inStream, *input.Streams,
                     input.VertexEnd - input.VertexStart,
                     plan.Flags[0] && driver ? driver->getTransform(ETS_WORLD) : identity);
    out->unmap();
    return;
  }
  u8* writes[EVA_COUNT];
  for (u32 s = 0; s < plan.StepCount; ++s)
    writes[plan.Steps[s].Out] = base + output.Streams->begin()[plan.Steps[s].Out].Offset;
  convertSteps(plan.Steps, plan.StepCount, writes, reads, input, output, driver, plan.Flags[0], plan.Flags[1],
               plan.Flags[2], plan.Shader, pass);
  out->unmap();
}

// Keeps the decision just made for the item in the plan, when the quick way
// can repeat it: every written stream in one buffer that is never also read.
void recordPlan(SBatchVertexPlan& plan, const SBatchInputItem& input, const SBatchOutputItem& output,
                const CMaterialRenderer* renderer, const IShader* shader, u32 mask, const bool (&flags)[3],
                const SStep* steps, u32 stepCount, u32 readMask, u32 writeMask) {
  const CVertexStreams& inVS = *input.Streams;
  const CVertexStreams& outVS = *output.Streams;
  plan.Valid = false;
  IBuffer* out = nullptr;
  for (u32 m = writeMask; m;) {
    const u32 o = std::countr_zero(m);
    m &= m - 1;
    IBuffer* buffer = outVS.begin()[o].Buffer.get();
    if (out && buffer != out) return;
    out = buffer;
  }
  for (u32 m = readMask; m;) {
    const u32 i = std::countr_zero(m);
    m &= m - 1;
    if (inVS.begin()[i].Buffer.get() == out) return;
  }
  plan.Renderer = renderer;
  plan.Technique = input.Technique;
  plan.Shader = shader;
  plan.AttributeCount = shader->getVertexAttributeCount();
  plan.AttributeMask = shader->getVertexAttributeMask();
  plan.Attributes = plan.AttributeCount ? &shader->getVertexAttribute(0) : nullptr;
  plan.InStreams = &inVS;
  plan.OutStreams = &outVS;
  plan.OutputMask = mask;
  plan.InStreamCount = inVS.getStreamCount();
  plan.OutStreamCount = outVS.getStreamCount();
  std::copy(flags, flags + 3, plan.Flags);
  std::memcpy(plan.InTable, input.AttributeMap, EVA_COUNT);
  std::memcpy(plan.OutTable, output.AttributeMap, EVA_COUNT);
  // The decision read the entries the tables name for the shader's
  // attributes, and nothing else of either set but the stream counts.
  plan.InLookedAt = plan.OutLookedAt = 0;
  plan.TableRead = 0;
  for (u8 n = 0; n < plan.AttributeCount; ++n) {
    const u32 a = shader->getVertexAttribute(n).Type;
    if (a >= EVA_COUNT) continue;
    plan.TableRead |= 1u << a;
    const u8 i = input.AttributeMap[a], o = output.AttributeMap[a];
    if (i < plan.InStreamCount) plan.InLookedAt |= 1u << (i < EVA_COUNT ? i : 31);
    if (o < plan.OutStreamCount) plan.OutLookedAt |= 1u << (o < EVA_COUNT ? o : 31);
  }
  if ((plan.InLookedAt | plan.OutLookedAt) >> EVA_COUNT) return;  // more streams than the keys have room for
  for (u32 m = plan.InLookedAt; m; m &= m - 1) plan.InKeys[std::countr_zero(m)] = keyOf(inVS.begin()[std::countr_zero(m)]);
  for (u32 m = plan.OutLookedAt; m; m &= m - 1)
    plan.OutKeys[std::countr_zero(m)] = keyOf(outVS.begin()[std::countr_zero(m)]);
  std::copy(steps, steps + stepCount, plan.Steps);
  plan.StepCount = static_cast<u8>(stepCount);
  // The decision found every step's streams with a buffer.
  for (u32 s = 0; s < stepCount; ++s) {
    const SVertexStreamEntry& outStream = outVS.begin()[steps[s].Out];
    plan.Covers[s] = {0, outStream.Buffer->getSize(), 0, heldVertices(outStream)};
    if (steps[s].Action != EA_CONVERT) continue;
    const SVertexStreamEntry& inStream = inVS.begin()[steps[s].In];
    plan.Covers[s].InSize = inStream.Buffer->getSize();
    plan.Covers[s].InHeld = heldVertices(inStream);
  }
  plan.ReadMask = readMask;
  plan.OutBuffer = out;
  plan.PositionsOnly = stepCount == 1 && steps[0].Group == EG_POSITION && steps[0].Action == EA_CONVERT;
  plan.Valid = true;
}

}  // namespace

bool appendVertices(const SBatchInputItem& input, const SBatchOutputItem& output, IVideoDriver* driver,
                    bool transformPositions, bool transformDirections, bool applyTexCoordModifiers,
                    SBatchVertexPlan* plan) {
  const CMaterial* material = input.Material;
  const CMaterialRenderer* renderer = material ? material->getMaterialRenderer().get() : nullptr;
  const bool techniqueValid =
      renderer && input.Technique < renderer->getTechniqueCount() && renderer->getPassCount(input.Technique) > 0;
  TBX_ASSERT_MSG(techniqueValid, "batching an item whose technique %u does not exist", input.Technique);
  if (!techniqueValid || !input.Streams || !output.Streams || !input.AttributeMap || !output.AttributeMap) return false;
  if (input.VertexEnd < input.VertexStart) return false;
  const SRenderPass& pass = renderer->getPass(input.Technique, 0);
  const IShader* shader = pass.Shader.get();
  if (!shader) return true;

  const CVertexStreams& inVS = *input.Streams;
  CVertexStreams& outVS = *output.Streams;
  const u32 count = input.VertexEnd - input.VertexStart;
  const u32 mask = output.AttributeMask & outVS.getAttributeMask();
  const bool flags[3] = {transformPositions, transformDirections, applyTexCoordModifiers};
  if (plan && planHolds(*plan, input, output, renderer, shader, mask, flags)) {
    u8* reads[EVA_COUNT];
    if (planCoversItem(*plan, input, output, reads)) {
      convertByPlan(*plan, input, output, driver, pass, reads);
      return true;
    }
  }

  // Stream indices are checked against the stream counts once, where they
  // are read from the tables; the entries are then taken without a check.
  // Each stream is mapped at most once. On every return the outputs are
  // unmapped first, then the inputs, each in reverse index order.
  //
  // Every draw of a batch comes through here: the mappings and their ends
  // are kept inline, a call each would cost more than the checks they make.
  struct SMappings {
    // The pointer arrays are read only where the masks say they were written.
    SMappings(const CVertexStreams& in, const CVertexStreams& out) : In(in), Out(out) {}
    const CVertexStreams& In;
    const CVertexStreams& Out;
    u8* Reads[EVA_COUNT];
    u8* Writes[EVA_COUNT];
    u32 ReadMask = 0;
    u32 WriteMask = 0;
    [[gnu::always_inline]] ~SMappings() {
      for (u32 m = WriteMask; m;) {
        const u32 i = 31 - std::countl_zero(m);
        Out.begin()[i].Buffer->unmap();
        m &= ~(1u << i);
      }
      for (u32 m = ReadMask; m;) {
        const u32 i = 31 - std::countl_zero(m);
        In.begin()[i].Buffer->unmap();
        m &= ~(1u << i);
      }
    }
    // The stream's first element in its whole mapped buffer; null (and the
    // report) when the buffer gives no pointer.
    [[gnu::always_inline]] static u8* map(const SVertexStream& stream, E_BUFFER_ACCESS access) {
      u8* base = static_cast<u8*>(stream.Buffer->map(access, 0, stream.Buffer->getSize()));
      TBX_ASSERT_MSG(base, "Failed to map the buffer in %s access.", access == EBA_READ ? "read" : "write");
      return base ? base + stream.Offset : nullptr;
    }
    // Output stream o mapped for writing, once.
    [[gnu::always_inline]] bool mapOutput(u8 o, u32 attribute) {
      if (WriteMask & (1u << o)) return true;
      Writes[o] = map(Out.begin()[o], EBA_WRITE);
      if (!Writes[o]) return failWith("Cannot map output buffer for batching stream %s.", attribute);
      WriteMask |= 1u << o;
      return true;
    }
  } mapped(inVS, outVS);
  SStep steps[EVA_COUNT];
  u32 stepCount = 0;

  // First every attribute is checked and every stream mapped, so that a
  // failure leaves the batch as it was.
  for (u8 n = 0; n < shader->getVertexAttributeCount(); ++n) {
    const SShaderVertexAttribute& vertexInput = shader->getVertexAttribute(n);
    if (stepCount == EVA_COUNT) break;
    const u32 a = vertexInput.Type;
    u8 o = a < EVA_COUNT ? output.AttributeMap[a] : 255;
    const u8 i = a < EVA_COUNT ? input.AttributeMap[a] : 255;
    if (o >= outVS.getStreamCount()) o = 255;
    if (o != 255 && !((mask >> outVS.begin()[o].AttributeId) & 1u)) continue;
    const EGroup group = groupOf(a);
    const SVertexStreamEntry* outStream = o != 255 ? &outVS.begin()[o] : nullptr;

    if (i < inVS.getStreamCount() && inVS.begin()[i].Buffer) {
      if (!outStream) continue;
      TBX_ASSERT(outStream->getBuffer());
      if (!outStream->Buffer) return false;
      if (!mapped.mapOutput(o, a)) return false;
      const SVertexStreamEntry& inStream = inVS.begin()[i];
      if (!(mapped.ReadMask & (1u << i))) {
        mapped.Reads[i] = SMappings::map(inStream, EBA_READ);
        if (!mapped.Reads[i]) return failWith("Cannot map input buffer for batching stream %s.", a);
        mapped.ReadMask |= 1u << i;
      }
      if (group == EG_REFUSED) return failWith("Cannot batch an item with stream %s", a);
      // A stream of another shape, or one that ends before the vertices do,
      // fails the item instead of being read or written past its end.
      if (!shapeFits(group, inStream, outStream) || !inStream.coversVertices(input.VertexStart, input.VertexEnd) ||
          !outStream->coversVertices(output.VertexOffset, output.VertexOffset + count))
        return failWith("Cannot batch an item with stream %s", a);
      steps[stepCount++] = {u8(a), u8(group), EA_CONVERT, i, o, &vertexInput};
      continue;
    }
    if (!outStream || !outStream->Buffer) continue;
    if (!mapped.mapOutput(o, a)) return false;
    if (group == EG_POSITION) continue;
    if (group == EG_REFUSED) return failWith("Cannot batch an item with stream %s", a);
    if (!fillFits(group, *outStream) || !outStream->coversVertices(output.VertexOffset, output.VertexOffset + count))
      return failWith("Cannot batch an item with stream %s", a);
    steps[stepCount++] = {u8(a), u8(group), EA_FILL, 255, o, &vertexInput};
  }

  if (plan) recordPlan(*plan, input, output, renderer, shader, mask, flags, steps, stepCount, mapped.ReadMask,
                       mapped.WriteMask);
  convertSteps(steps, stepCount, mapped.Writes, mapped.Reads, input, output, driver, transformPositions,
               transformDirections, applyTexCoordModifiers, shader, pass);
  return true;
}

bool appendTriangleListByPlan(SBatchVertexPlan& plan, const CPrimitiveStream& inPS, u32 triangles,
                              CPrimitiveStream& outPS, u32 firstTriangle, u32 vertexOffset,
                              const SBatchInputItem& input, const SBatchOutputItem& output, IVideoDriver* driver) {
  // What appendTriangles checks for a plain list into 16-bit indices.
  if (inPS.getIndexBuffer() || inPS.getType() != EPT_TRIANGLES || outPS.getType() != EPT_TRIANGLES ||
      outPS.getIndexType() != EIT_16BIT || triangles == 0 || u64(triangles) * 3 > inPS.getCount())
    return false;
  IBuffer* indexBuffer = outPS.getIndexBuffer().get();
  const u64 writeStart = u64(firstTriangle) * 6;
  const u32 indexCount = 3 * triangles;
  if (!indexBuffer || writeStart + u64(indexCount) * 2 > indexBuffer->getSize() || indexBuffer->isMapped() ||
      !indexBuffer->getData() || indexBuffer == plan.OutBuffer)
    return false;

  // What appendVertices checks before its decision.
  const CMaterial* material = input.Material;
  const CMaterialRenderer* renderer = material ? material->getMaterialRenderer().get() : nullptr;
  if (!renderer || input.Technique >= renderer->getTechniqueCount() || renderer->getPassCount(input.Technique) == 0 ||
      !input.Streams || !output.Streams || !input.AttributeMap || !output.AttributeMap ||
      input.VertexEnd < input.VertexStart)
    return false;
  const SRenderPass& pass = renderer->getPass(input.Technique, 0);
  const IShader* shader = pass.Shader.get();
  const bool flags[3] = {true, true, true};
  u8* reads[EVA_COUNT];
  if (!shader || !planHolds(plan, input, output, renderer, shader, output.AttributeMask & output.Streams->getAttributeMask(),
                            flags) ||
      !planCoversItem(plan, input, output, reads))
    return false;

  auto* indices = static_cast<u16*>(indexBuffer->map(EBA_WRITE, u32(writeStart), indexCount * 2));
  writeRun(indices, vertexOffset + inPS.getFirstVertex(), indexCount);
  indexBuffer->unmap();
  convertByPlan(plan, input, output, driver, pass, reads);
  return true;
}

}  // namespace orvane::core
