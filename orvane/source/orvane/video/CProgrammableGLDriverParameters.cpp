// The values the programmable driver supplies to programs itself: the cache
// of transformation matrices and the matrices derived from them, camera,
// viewport, time, irradiance and global-illumination values, one light's
// values, and the texture-coordinate scale and offset of quantized streams.
#include <algorithm>
#include <cmath>

#include "CProgrammableGLDriver.h"
#include "orvane/io/CAttributes.h"
#include "orvane/os.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CIrradianceProvider.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {

// Computes the values the driver itself feeds to uniforms and uploads them. setTransformImpl
// stores the base matrices and marks their dependants stale; getTransformParameter recomputes a
// derived matrix only when it is asked for. commitGlobalParameters walks a program's entries and
// may fold a position decode into the cached model matrix, which it undoes before returning. The
// float uploads merge a material's texture-coordinate modifiers with the stream's own scale and
// offset, and need the scale sent before the offset of the same attribute. commitLightParameter
// sends one value of one light, using the same matrix cache.
constexpr u32 bitOf(u8 type) { return 1u << (type - CProgrammableGLDriver::FIRST_MATRIX_TYPE); }

// The general inverse; a singular matrix inverts to the identity.
core::matrix4 inverseOf(const core::matrix4& m) {
  core::matrix4 out;
  if (!m.getInverse(out)) out.makeIdentity();
  return out;
}

// The engine's integer power of a float: repeated squaring, a negative
// exponent giving the reciprocal.
f32 integerPower(f32 base, s32 exponent) {
  const bool negative = exponent < 0;
  u32 e = static_cast<u32>(negative ? -exponent : exponent);
  f32 result = 1.0f;
  f32 square = base;
  // Walks the exponent's bits from the lowest. For 3 to the power 5 (binary 101), result becomes
  // 3, square goes 9 then 81, and the last bit gives 3 * 81 = 243. An exponent of 0 skips the loop
  // and gives 1.
  while (e) {
    if (e & 1u) result *= square;
    square *= square;
    e >>= 1;
  }
  return negative ? 1.0f / result : result;
}

}  // namespace

// ---- the matrix cache ----

void CProgrammableGLDriver::setTransformImpl(u32 state, const core::matrix4& matrix,
                                             const core::aabbox3df& box, u32 flags) {
  (void)flags;
  core::matrix4* cache = mTransformCache;
  switch (state) {
    case ETS_PROJECTION: {
      cache[ESPT_PROJECTION_MATRIX - FIRST_MATRIX_TYPE] = compensateProjection(matrix);
      // Compensating the identity yields the compensation on its own, which is kept in slot 0. It
      // is compared first, so that a new projection with the same compensation does not make the
      // matrices derived from slot 0 stale.
      const core::matrix4 compensation = compensateProjection(core::matrix4());
      if (compensation != cache[0]) {
        cache[0] = compensation;
        raiseStale(STALE_ON_COMPENSATION);
      }
      raiseStale(STALE_ON_PROJECTION);
      break;
    }
    case ETS_VIEW:
      cache[ESPT_VIEW_MATRIX - FIRST_MATRIX_TYPE] = matrix;
      raiseStale(STALE_ON_VIEW);
      break;
    case ETS_WORLD:
      cache[ESPT_MODEL_MATRIX - FIRST_MATRIX_TYPE] = matrix;
      // Only the world state carries a box that matters; the projection and view states ignore
      // theirs.
      setObjectBox(box);
      raiseStale(STALE_ON_MODEL);
      break;
    default:
      TBX_ASSERT_MSG(false, "transformation state %u out of range", state);
      break;
  }
}

// Returns a reference into the cache, not a copy: a later transform change or a commit with
// quantized positions can alter what it shows. Copy the matrix if it must outlast such a call.
const core::matrix4& CProgrammableGLDriver::getTransformParameter(u8 type) {
  static const core::matrix4 IDENTITY;
  const bool valid = type >= FIRST_MATRIX_TYPE && type <= LAST_MATRIX_TYPE;
  TBX_ASSERT_MSG(valid, "matrix parameter type %u out of range", type);
  if (!valid) return IDENTITY;
  // The range check has to come first, since bitOf shifts by the distance from the first type. The
  // stale mask is tested by single bits of a u32, so it has room for at most 32 matrix types.
  if (mStaleTransforms & bitOf(type)) computeTransformParameter(type);
  return mTransformCache[type - FIRST_MATRIX_TYPE];
}

// Fills one slot from other slots, fetched through getTransformParameter so that stale inputs are
// computed first. With everything stale, the inverse transpose of the model-view-projection asks
// for its inverse, that for the product, and that for the view-projection: four matrices are
// computed and all four stay cached. The recursion ends at the base matrices, so a new case must
// not depend on itself through the others.
void CProgrammableGLDriver::computeTransformParameter(u8 type) {
  const auto get = [this](u8 t) -> const core::matrix4& { return getTransformParameter(t); };
  core::matrix4 value;
  switch (type) {
    case ESPT_MODEL_VIEW_MATRIX:
      // The right-hand factor acts on a vector first, so the model matrix goes on the right and
      // the projection furthest left.
      value = get(ESPT_VIEW_MATRIX) * get(ESPT_MODEL_MATRIX);
      break;
    case ESPT_MODEL_VIEW_PROJECTION_MATRIX:
      // Built on the cached view-projection, so a draw that changes only the model matrix costs
      // one multiplication here instead of two.
      value = get(ESPT_VIEW_PROJECTION_MATRIX) * get(ESPT_MODEL_MATRIX);
      break;
    case ESPT_VIEW_PROJECTION_MATRIX:
      value = get(ESPT_PROJECTION_MATRIX) * get(ESPT_VIEW_MATRIX);
      break;
    case ESPT_MODEL_MATRIX_INVERSE:
      value = inverseOf(get(ESPT_MODEL_MATRIX));
      break;
    case ESPT_VIEW_MATRIX_INVERSE:
      value = inverseOf(get(ESPT_VIEW_MATRIX));
      break;
    case ESPT_VIEW_PROJECTION_MATRIX_INVERSE:
      value = inverseOf(get(ESPT_VIEW_PROJECTION_MATRIX));
      break;
    case ESPT_MODEL_VIEW_INVERSE:
      value = inverseOf(get(ESPT_MODEL_VIEW_MATRIX));
      break;
    case ESPT_MODEL_VIEW_PROJECTION_INVERSE:
      value = inverseOf(get(ESPT_MODEL_VIEW_PROJECTION_MATRIX));
      break;
    case ESPT_MODEL_MATRIX_INVERSE_TRANSPOSE:
      // Transposes the cached inverse rather than inverting again; a program using both pays for
      // one inversion. The other inverse transposes work the same way.
      value = get(ESPT_MODEL_MATRIX_INVERSE).getTransposed();
      break;
    case ESPT_VIEW_MATRIX_INVERSE_TRANSPOSE:
      value = get(ESPT_VIEW_MATRIX_INVERSE).getTransposed();
      break;
    case ESPT_VIEW_PROJECTION_MATRIX_INVERSE_TRANSPOSE:
      value = get(ESPT_VIEW_PROJECTION_MATRIX_INVERSE).getTransposed();
      break;
    case ESPT_VIEW_PROJECTION_MATRIX_TRANSPOSE:
      value = get(ESPT_VIEW_PROJECTION_MATRIX).getTransposed();
      break;
    case ESPT_MODEL_VIEW_MATRIX_INVERSE_TRANSPOSE:
      value = get(ESPT_MODEL_VIEW_INVERSE).getTransposed();
      break;
    case ESPT_MODEL_VIEW_PROJECTION_INVERSE_TRANSPOSE:
      value = get(ESPT_MODEL_VIEW_PROJECTION_INVERSE).getTransposed();
      break;
    case ESPT_MODEL_MATRIX_TRANSPOSE:
      value = get(ESPT_MODEL_MATRIX).getTransposed();
      break;
    case ESPT_VIEW_MATRIX_TRANSPOSE:
      value = get(ESPT_VIEW_MATRIX).getTransposed();
      break;
    case ESPT_MODEL_VIEW_MATRIX_TRANSPOSE:
      value = get(ESPT_MODEL_VIEW_MATRIX).getTransposed();
      break;
    case ESPT_MODEL_VIEW_PROJECTION_MATRIX_TRANSPOSE:
      value = get(ESPT_MODEL_VIEW_PROJECTION_MATRIX).getTransposed();
      break;
    case ESPT_PROJECTION_MATRIX_INVERSE:
      value = inverseOf(get(ESPT_PROJECTION_MATRIX));
      break;
    case ESPT_PROJECTION_MATRIX_TRANSPOSE:
      value = get(ESPT_PROJECTION_MATRIX).getTransposed();
      break;
    case ESPT_PROJECTION_MATRIX_INVERSE_TRANSPOSE:
      value = get(ESPT_PROJECTION_MATRIX_INVERSE).getTransposed();
      break;
    case ESPT_PROJECTION_COMPENSATION_MATRIX_INVERSE:
      value = inverseOf(get(ESPT_PROJECTION_COMPENSATION_MATRIX));
      break;
    case ESPT_PROJECTION_COMPENSATION_MATRIX_TRANSPOSE:
      value = get(ESPT_PROJECTION_COMPENSATION_MATRIX).getTransposed();
      break;
    case ESPT_PROJECTION_COMPENSATION_MATRIX_INVERSE_TRANSPOSE:
      value = get(ESPT_PROJECTION_COMPENSATION_MATRIX_INVERSE).getTransposed();
      break;
    default:
      // The four base matrices are stored, never computed.
      mStaleTransforms &= ~bitOf(type);
      return;
  }
  mTransformCache[type - FIRST_MATRIX_TYPE] = value;
  // Cleared only after the slot has been written, so a clear bit means that the slot can be read
  // as it is.
  mStaleTransforms &= ~bitOf(type);
  ++mComputedTransforms;
}

void CProgrammableGLDriver::serializeDriverAttributes(io::CAttributes* out) const {
  if (!out) return;
  // Reads slot 0 directly because this method is const and the getter may compute. That is enough
  // here, as the slot is stored by setTransformImpl and never derived.
  out->addMatrix("Projection Compensation", mTransformCache[0]);
}

// ---- texture-coordinate scale and offset ----

const SScaleOffset* CProgrammableGLDriver::findTexCoordScaleOffset(const SShaderParameterDef& parameter,
                                                                   const CVertexStreams* vertexStreams,
                                                                   const u8* attributeStreams) const {
  // SubID names a semantic, and attributeStreams must have an entry for each semantic below
  // EVA_COUNT. The lookup takes two steps: semantic to stream index, then that stream's
  // AttributeId to its scale and offset, since a stream may feed a semantic other than its own.
  // Null tells the callers to use the values without a decode.
  if (!vertexStreams || !attributeStreams || parameter.SubID >= EVA_COUNT) return nullptr;
  const u8 stream = attributeStreams[parameter.SubID];
  if (stream >= vertexStreams->getStreamCount()) return nullptr;
  return vertexStreams->getAttributeScaleOffset(vertexStreams->getStream(stream).AttributeId);
}

void CProgrammableGLDriver::uploadFloat2Parameter(const SShaderParameterDef& parameter, const f32* values,
                                                  const CVertexStreams* vertexStreams,
                                                  const u8* attributeStreams) {
  uploadFloat4Parameter(parameter, values, vertexStreams, attributeStreams);
}

void CProgrammableGLDriver::uploadFloat3Parameter(const SShaderParameterDef& parameter, const f32* values,
                                                  const CVertexStreams* vertexStreams,
                                                  const u8* attributeStreams) {
  uploadFloat4Parameter(parameter, values, vertexStreams, attributeStreams);
}

// The three float uploads share one body: the component count follows the
// program's uniform, as the uniform call must.
void CProgrammableGLDriver::uploadFloat4Parameter(const SShaderParameterDef& parameter, const f32* values,
                                                  const CVertexStreams* vertexStreams,
                                                  const u8* attributeStreams) {
  const SGLUniformCalls& gl = mUniformCalls;
  // Any value type other than the two- and three-component vectors is treated as four components,
  // so values must hold at least that many floats.
  const u32 components = parameter.ValueType == ESPVT_FLOAT_VECTOR_2   ? 2
                         : parameter.ValueType == ESPVT_FLOAT_VECTOR_3 ? 3
                                                                       : 4;
  const auto upload = [&](const f32* data, s32 count) {
    const auto call = components == 2   ? gl.pGlUniform2fv
                      : components == 3 ? gl.pGlUniform3fv
                                        : gl.pGlUniform4fv;
    if (!call || !data) return;
    call(parameter.Index, count, data);
    assertGLContext();
  };
  const u8 type = parameter.Type;
  // The range test relies on the three texture-coordinate types being neighbours in the
  // enumeration, with the scale in between. Other parameters, and draws without streams, pass the
  // material's values through with their full array size.
  if (type < ESPT_TEXCOORD_SCALE_OFFSET || type > ESPT_TEXCOORD_OFFSET || !vertexStreams) {
    upload(values, parameter.ArraySize);
    return;
  }
  TBX_ASSERT_MSG(parameter.ArraySize == 1, "texture-coordinate modifier %s is an array",
                 parameter.Name.text());
  const SScaleOffset* stream = findTexCoordScaleOffset(parameter, vertexStreams, attributeStreams);
  if (!stream) {
    upload(values, 1);
    return;
  }
  const u8 attribute = parameter.SubID;
  f32 v[4] = {};
  // Works on a copy, since values belongs to the caller. A fourth component is not touched by the
  // scale and offset loops and passes through unchanged.
  for (u32 i = 0; i < components; ++i) v[i] = values[i];
  const f32 scale[3] = {stream->Scale.X, stream->Scale.Y, stream->Scale.Z};
  const f32 offset[3] = {stream->Offset.X, stream->Offset.Y, stream->Offset.Z};
  if (type == ESPT_TEXCOORD_SCALE) {
    for (u32 i = 0; i < components && i < 3; ++i) v[i] = scale[i] * values[i];
    // Keeps a pointer to the material's unscaled values for the offset case below, not a copy, so
    // the values have to stay alive until that offset has been uploaded. SubID is below EVA_COUNT
    // here, because a stream was found.
    mTexCoordScales[attribute] = values;
    mTexCoordScaleMask |= u64(1) << attribute;
  } else if (type == ESPT_TEXCOORD_OFFSET) {
    // The program computes raw * scale + offset, while the material means its modifier for decoded
    // coordinates, (raw * s + o) * S + O. That equals raw * (s * S) + (O + S * o), so the offset
    // needs the material's scale S. With s = 0.5, o = 0.25, S = 2 and O = 0.1, the scale sent is 1
    // and the offset 0.1 + 2 * 0.25 = 0.6. Without a recorded scale, S counts as 1.
    const f32* recorded = (mTexCoordScaleMask >> attribute) & 1u ? mTexCoordScales[attribute] : nullptr;
    for (u32 i = 0; i < components && i < 3; ++i)
      v[i] = values[i] + (recorded ? recorded[i] : 1.0f) * offset[i];
  } else {
    TBX_ASSERT_MSG(components == 4, "texcoord_scale_offset %s has %u components", parameter.Name.text(),
                   components);
    if (components != 4) return;
    // The same merge in one vector: x and y hold the scale, z and w the offset. No record is
    // needed, because the material's scale is at hand in values[0] and values[1].
    v[0] = values[0] * scale[0];
    v[1] = values[1] * scale[1];
    v[2] = values[2] + values[0] * offset[0];
    v[3] = values[3] + values[1] * offset[1];
  }
  upload(v, 1);
}

// ---- driver-fed parameters ----

void CProgrammableGLDriver::uploadMatrix(const SShaderParameterDef& parameter, const core::matrix4& m,
                                         u32 count) {
  const SGLUniformCalls& gl = mUniformCalls;
  switch (parameter.ValueType) {
    case ESPVT_FLOAT_MATRIX_2: {
      // Takes the upper-left 2x2 part. Columns lie four floats apart, so the second one starts at
      // m[4]. The array holds a single matrix, which means count must be 1 for this size and for
      // 3x3.
      const f32 v[4] = {m[0], m[1], m[4], m[5]};
      if (!gl.pGlUniformMatrix2fv) return;
      gl.pGlUniformMatrix2fv(parameter.Index, static_cast<GLsizei>(count), GL_FALSE, v);
      break;
    }
    case ESPVT_FLOAT_MATRIX_3: {
      // Leaves out m[12] to m[14], the translation, so this size suits directions and normals. The
      // elements are already in OpenGL's column order, hence GL_FALSE for the transpose argument.
      const f32 v[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
      if (!gl.pGlUniformMatrix3fv) return;
      gl.pGlUniformMatrix3fv(parameter.Index, static_cast<GLsizei>(count), GL_FALSE, v);
      break;
    }
    case ESPVT_FLOAT_MATRIX_4:
      if (!gl.pGlUniformMatrix4fv) return;
      gl.pGlUniformMatrix4fv(parameter.Index, static_cast<GLsizei>(count), GL_FALSE, m.pointer());
      break;
    default:
      return;
  }
  assertGLContext();
}

void CProgrammableGLDriver::commitGlobalParameters(const IShader* program, const u16* entries, u32 count,
                                                   const CVertexStreams* vertexStreams,
                                                   const u8* attributeStreams, u8 paramSet) {
  if (!program) return;
  const SGLUniformCalls& gl = mUniformCalls;
  // A reference to the cache slot itself, so the edits below change what the derived matrices are
  // computed from.
  core::matrix4& model = mTransformCache[ESPT_MODEL_MATRIX - FIRST_MATRIX_TYPE];

  // Quantized positions: the model matrix decodes them for this draw.
  bool modelChanged = false;
  if (vertexStreams && attributeStreams) {
    const u8 stream = attributeStreams[EVA_POSITION];
    TBX_ASSERT_MSG(stream != CMaterialVertexAttributeMap::UNUSED, "the material feeds no position");
    if (stream < vertexStreams->getStreamCount()) {
      const SScaleOffset* decode =
          vertexStreams->getAttributeScaleOffset(vertexStreams->getStream(stream).AttributeId);
      if (decode) {
        // A position is raw * scale + offset, so the model matrix M can decode it when its axes
        // are scaled and its translation becomes M * offset. The offset has to be transformed
        // before the scaling below, or it would be scaled too. With a translation of 10 and no
        // rotation, a scale of 0.01 and an offset of 5 give a translation of 15, and raw 100 lands
        // at 16.
        core::vector3df origin = decode->Offset;
        model.transformVect(origin);
        const f32 scale[3] = {decode->Scale.X, decode->Scale.Y, decode->Scale.Z};
        // Each group of four floats is the image of one axis: elements 0 to 3 take the X scale, 4
        // to 7 the Y scale and 8 to 11 the Z scale.
        for (u32 row = 0; row < 3; ++row)
          for (u32 column = 0; column < 4; ++column) model[4 * row + column] *= scale[row];
        model[12] = origin.X;
        model[13] = origin.Y;
        model[14] = origin.Z;
        // Without this the model-view and similar matrices already cached would be uploaded
        // without the decode.
        raiseStale(STALE_ON_MODEL);
        modelChanged = true;
      }
    }
  }

  // Irradiance and global illumination are evaluated at the first parameter that needs them and
  // reused for the rest of this call, so a program without them costs nothing.
  bool haveIrradiance = false;
  scene::SIrradiance irradiance;
  bool haveGI = false;
  // Packs 12 basis colour floats, 3 for the hotspot position at index 12 and 4 for its colour at
  // index 15.
  f32 gi[19] = {};
  const auto uploadInts = [&](const SShaderParameterDef& p, const s32* v, u32 components) {
    const auto call = components == 1   ? gl.pGlUniform1iv
                      : components == 2 ? gl.pGlUniform2iv
                                        : gl.pGlUniform4iv;
    if (!call) return;
    call(p.Index, 1, v);
    assertGLContext();
  };
  const auto uploadFloats = [&](const SShaderParameterDef& p, const f32* v, u32 components, s32 elements) {
    if (components == 1) {
      // A single float ignores the element count and sends the first value only.
      if (gl.pGlUniform1f) gl.pGlUniform1f(p.Index, v[0]);
    } else {
      const auto call = components == 2   ? gl.pGlUniform2fv
                        : components == 3 ? gl.pGlUniform3fv
                                          : gl.pGlUniform4fv;
      if (!call) return;
      call(p.Index, elements, v);
    }
    assertGLContext();
  };

  for (u32 i = 0; i < count; ++i) {
    const u16 entry = entries[i];
    // An entry packs two numbers: the low bits give the parameter's index and the high bits its
    // shader stage.
    const SShaderParameterDef* p =
        program->getParameter(entry & SShaderBindingLists::INDEX_MASK,
                              static_cast<u8>(entry >> SShaderBindingLists::STAGE_SHIFT), paramSet);
    // Location -1 is OpenGL's answer for a uniform the linked program does not use, so there is
    // nothing to upload.
    if (!p || p->Index == -1 || p->isInactive()) continue;
    const u8 type = p->Type;
    const u8 valueType = p->ValueType;
    if (type >= FIRST_MATRIX_TYPE && type <= LAST_MATRIX_TYPE) {
      uploadMatrix(*p, getTransformParameter(type), 1);
      continue;
    }
    switch (type) {
      case ESPT_TEXCOORD_SCALE_OFFSET:
      case ESPT_TEXCOORD_SCALE:
      case ESPT_TEXCOORD_OFFSET: {
        const SScaleOffset* stream = findTexCoordScaleOffset(*p, vertexStreams, attributeStreams);
        if (type == ESPT_TEXCOORD_SCALE_OFFSET) {
          // No material values are involved here, so the program gets the stream's own decode. An
          // unquantized stream gives scale 1 and offset 0, which lets the same shader formula
          // serve both kinds.
          const f32 v[4] = {stream ? stream->Scale.X : 1.0f, stream ? stream->Scale.Y : 1.0f,
                            stream ? stream->Offset.X : 0.0f, stream ? stream->Offset.Y : 0.0f};
          uploadFloats(*p, v, 4, 1);
        } else {
          const core::vector3df value =
              stream ? (type == ESPT_TEXCOORD_SCALE ? stream->Scale : stream->Offset)
                     : (type == ESPT_TEXCOORD_SCALE ? core::vector3df(1.0f, 1.0f, 1.0f)
                                                    : core::vector3df(0.0f, 0.0f, 0.0f));
          const f32 v[3] = {value.X, value.Y, value.Z};
          uploadFloats(*p, v, valueType == ESPVT_FLOAT_VECTOR_2 ? 2 : 3, 1);
        }
        break;
      }
      case ESPT_ALPHA_REF: {
        const f32 v = getShadowRenderState().AlphaRef;
        uploadFloats(*p, &v, 1, 1);
        break;
      }
      case ESPT_POINT_SIZE: {
        const f32 v = getShadowRenderState().PointSize;
        uploadFloats(*p, &v, 1, 1);
        break;
      }
      case ESPT_CAMERA_NEAR_AND_FAR: {
        // From the projection as it was handed in, not the compensated one.
        const core::matrix4& projection = getTransform(ETS_PROJECTION);
        // A perspective matrix with clip depth -1..1 has p10 = -(f + n) / (f - n) and p14 = -2fn /
        // (f - n), which solve to the two quotients below. For n = 1 and f = 100, p10 is about
        // -1.0202 and p14 about -2.0202, giving 1 and 100. p10 + 1 is a small difference of nearly
        // equal numbers, so it is formed in f64.
        const f64 p10 = projection[10];
        const f64 p14 = projection[14];
        const f64 zNear = p14 / (p10 - 1.0);
        const f64 zFar = p14 / (p10 + 1.0);
        if (valueType == ESPVT_FLOAT_VECTOR_2) {
          const f32 v[2] = {static_cast<f32>(zNear), static_cast<f32>(zFar)};
          uploadFloats(*p, v, 2, 1);
        } else if (valueType == ESPVT_INT2) {
          // The conversion cuts off the fraction: a near plane of 0.5 arrives as 0.
          const s32 v[2] = {static_cast<s32>(zNear), static_cast<s32>(zFar)};
          uploadInts(*p, v, 2);
        }
        break;
      }
      case ESPT_EYE_POSITION:
      case ESPT_EYE_POSITION_IN_OBJECT_SPACE: {
        // The translation of an inverse view matrix, at elements 12 to 14, is the eye's position.
        // While quantized positions are being decoded, the model-view includes the decode, so the
        // object-space eye is in the space of the raw positions, as the program's vertices are.
        const core::matrix4& inverse = getTransformParameter(
            type == ESPT_EYE_POSITION ? ESPT_VIEW_MATRIX_INVERSE : ESPT_MODEL_VIEW_INVERSE);
        uploadFloats(*p, &inverse[12], valueType == ESPVT_FLOAT_VECTOR_4 ? 4 : 3, 1);
        break;
      }
      case ESPT_VIEWPORT:
      case ESPT_VIEWPORT_DIMENSIONS:
      case ESPT_VIEWPORT_DIMENSIONS_INVERSE: {
        const IRenderTarget* target = getCurrentRenderTarget();
        const core::rect<s32> area = target ? target->getViewport() : core::rect<s32>(0, 0, 0, 0);
        const s32 rect[4] = {area.UpperLeftCorner.X, area.UpperLeftCorner.Y, area.getWidth(),
                             area.getHeight()};
        // Both forms share one array of x, y, width and height; the dimensions start two elements
        // in. For an 800x600 viewport at the origin the program gets 0, 0, 800, 600 or just 800,
        // 600.
        const s32* values = type == ESPT_VIEWPORT ? rect : rect + 2;
        const u32 components = type == ESPT_VIEWPORT ? 4 : 2;
        if (type == ESPT_VIEWPORT_DIMENSIONS_INVERSE) {
          TBX_ASSERT_MSG(valueType == ESPVT_FLOAT_VECTOR_2, "%s: value type %u", p->Name.text(), valueType);
          if (valueType != ESPVT_FLOAT_VECTOR_2) break;
          const f32 v[2] = {1.0f / static_cast<f32>(rect[2]), 1.0f / static_cast<f32>(rect[3])};
          uploadFloats(*p, v, 2, 1);
        } else if (valueType == (components == 4 ? ESPVT_INT4 : ESPVT_INT2)) {
          uploadInts(*p, values, components);
        } else if (valueType == (components == 4 ? ESPVT_FLOAT_VECTOR_4 : ESPVT_FLOAT_VECTOR_2)) {
          const f32 v[4] = {f32(values[0]), f32(values[1]), components == 4 ? f32(values[2]) : 0.0f,
                            components == 4 ? f32(values[3]) : 0.0f};
          uploadFloats(*p, v, components, 1);
        } else {
          TBX_ASSERT_MSG(false, "%s: value type %u", p->Name.text(), valueType);
        }
        break;
      }
      case ESPT_TIME: {
        const u32 milliseconds = os::getTime();
        // An integer uniform receives milliseconds and a float uniform seconds: 1500 arrives as
        // 1500 or as 1.5.
        if (valueType == ESPVT_INT) {
          const s32 v = static_cast<s32>(milliseconds);
          uploadInts(*p, &v, 1);
        } else if (valueType == ESPVT_FLOAT) {
          const f32 v = static_cast<f32>(milliseconds) / 1000.0f;
          uploadFloats(*p, &v, 1, 1);
        } else {
          TBX_ASSERT_MSG(false, "%s: value type %u", p->Name.text(), valueType);
        }
        break;
      }
      case ESPT_IRRADIANCE_CAR:
      case ESPT_IRRADIANCE_CAG:
      case ESPT_IRRADIANCE_CAB:
      case ESPT_IRRADIANCE_CBR:
      case ESPT_IRRADIANCE_CBG:
      case ESPT_IRRADIANCE_CBB:
      case ESPT_IRRADIANCE_CC:
      case ESPT_IRRADIANCE_SPECULAR_DIRECTION:
      case ESPT_IRRADIANCE_SPECULAR_INTENSITY: {
        if (!haveIrradiance) {
          getIrradiance(irradiance);
          haveIrradiance = true;
        }
        // Counts never reach past the evaluated values.
        if (type <= ESPT_IRRADIANCE_CBB) {
          // Relies on the six types from CAR to CBB being consecutive and in the order of the rows
          // in Colors; CC is row 6. An array may run on from its first row: one of 7 elements
          // starting at CAG (first = 1) is cut to 6.
          const u32 first = type - ESPT_IRRADIANCE_CAR;
          const s32 elements = static_cast<s32>(std::min<u32>(p->ArraySize, 7 - first));
          uploadFloats(*p, irradiance.Colors[first], 4, elements);
        } else {
          const f32* v = type == ESPT_IRRADIANCE_CC                   ? irradiance.Colors[6]
                         : type == ESPT_IRRADIANCE_SPECULAR_DIRECTION ? irradiance.SpecularDirection
                                                                      : irradiance.SpecularIntensity;
          uploadFloats(*p, v, 3, 1);
        }
        break;
      }
      case ESPT_GI_BASIS_COLORS:
      case ESPT_GI_HOTSPOT_POSITION:
      case ESPT_GI_HOTSPOT_COLOR: {
        if (!haveGI) {
          scene::SGlobalIlluminationParameters parameters;
          getGlobalIlluminationParameters(parameters);
          // Flattens rows of four into one run, so k = 5 reads BasisColors[1][1]. The program then
          // reads the run as vectors of three.
          for (u32 k = 0; k < 12; ++k) gi[k] = parameters.BasisColors[k / 4][k % 4];
          gi[12] = parameters.HotspotPosition.X;
          gi[13] = parameters.HotspotPosition.Y;
          gi[14] = parameters.HotspotPosition.Z;
          for (u32 k = 0; k < 4; ++k) gi[15 + k] = parameters.HotspotColor[k];
          haveGI = true;
        }
        const u32 first = type == ESPT_GI_BASIS_COLORS ? 0 : type == ESPT_GI_HOTSPOT_POSITION ? 12 : 15;
        // Bounds the upload by the end of gi, not by the end of the group. Basis colours allow up
        // to 6 vectors, the hotspot position 2 and its colour 1; a basis array longer than 4
        // continues into the hotspot values.
        const s32 elements = static_cast<s32>(std::min<u32>(p->ArraySize, (19 - first) / 3));
        uploadFloats(*p, gi + first, 3, elements);
        break;
      }
      default:
        break;
    }
  }

  // The decode belongs to this draw's streams alone. The world matrix is copied back instead of
  // dividing the scale out, which would add rounding, and the dependants are marked stale again so
  // that the next draw does not reuse decoded ones. An early return added between the decode and
  // this point would skip the restore.
  if (modelChanged) {
    model = getTransform(ETS_WORLD);
    raiseStale(STALE_ON_MODEL);
  }
}

// ---- one light's values ----

void CProgrammableGLDriver::commitLightParameter(const SShaderParameterDef& p, const SLight& light) {
  const SGLUniformCalls& gl = mUniformCalls;
  const bool directional = light.Type == 2;
  // Expects four floats; a three-component uniform takes the first three. A wrong value type
  // raises the assertion, while a missing entry point is passed over quietly.
  const auto uploadVector = [&](const f32* v) {
    if (p.ValueType == ESPVT_FLOAT_VECTOR_3 && gl.pGlUniform3fv) {
      gl.pGlUniform3fv(p.Index, 1, v);
    } else if (p.ValueType == ESPVT_FLOAT_VECTOR_4 && gl.pGlUniform4fv) {
      gl.pGlUniform4fv(p.Index, 1, v);
    } else {
      TBX_ASSERT_MSG(p.ValueType == ESPVT_FLOAT_VECTOR_3 || p.ValueType == ESPVT_FLOAT_VECTOR_4,
                     "light value %s: value type %u", p.Name.text(), p.ValueType);
      return;
    }
    assertGLContext();
  };
  const auto uploadFloat = [&](f32 v) {
    TBX_ASSERT_MSG(p.ValueType == ESPVT_FLOAT, "light value %s: value type %u", p.Name.text(), p.ValueType);
    if (p.ValueType != ESPVT_FLOAT || !gl.pGlUniform1f) return;
    gl.pGlUniform1f(p.Index, v);
    assertGLContext();
  };
  // The factor applies to alpha too: an intensity of 2 turns an alpha of 1 into 2.
  const auto colour = [&](const SColorf& c, f32 factor) {
    const f32 v[4] = {c.r * factor, c.g * factor, c.b * factor, c.a * factor};
    uploadVector(v);
  };
  const core::vector3df position = light.getPosition();
  core::vector3df direction = light.getDirection();
  direction.normalize();

  switch (p.Type) {
    case ESPT_LIGHT_POSITION: {
      // The fourth component tells the two kinds apart: 0 marks a direction, which a translation
      // leaves alone, and 1 a point.
      const f32 v[4] = {directional ? direction.X : position.X, directional ? direction.Y : position.Y,
                        directional ? direction.Z : position.Z, directional ? 0.0f : 1.0f};
      uploadVector(v);
      break;
    }
    case ESPT_LIGHT_POSITION_OS: {
      const core::matrix4& inverse = getTransformParameter(ESPT_MODEL_MATRIX_INVERSE);
      f32 v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      // A direction is only rotated into object space, whereas a position needs the whole inverse,
      // translation included.
      if (directional) {
        core::vector3df d = direction;
        inverse.rotateVect(d);
        v[0] = d.X, v[1] = d.Y, v[2] = d.Z;
      } else {
        inverse.transformVect(v, position);
      }
      uploadVector(v);
      break;
    }
    case ESPT_LIGHT_DIRECTION: {
      const f32 v[4] = {direction.X, direction.Y, direction.Z, 0.0f};
      uploadVector(v);
      break;
    }
    case ESPT_LIGHT_DIRECTION_OS: {
      const core::matrix4& inverse = getTransformParameter(ESPT_MODEL_MATRIX_INVERSE);
      // For a light that is not directional this is the unit vector from the object's origin to
      // the light, not the light's own direction as in the world-space case above. Its length is
      // lost, so a distance has to come from the position.
      core::vector3df d = directional ? direction : position;
      if (directional) {
        inverse.rotateVect(d);
      } else {
        inverse.transformVect(d);
        d.normalize();
      }
      const f32 v[4] = {d.X, d.Y, d.Z, 0.0f};
      uploadVector(v);
      break;
    }
    case ESPT_LIGHT_ATTENUATION: {
      const f32 v[4] = {light.Attenuation.X, light.Attenuation.Y, light.Attenuation.Z, 0.0f};
      uploadVector(v);
      break;
    }
    case ESPT_LIGHT_INTENSITY:
      uploadFloat(light.Intensity);
      break;
    case ESPT_LIGHT_AMBIENT_COLOR:
      colour(light.AmbientColor, 1.0f);
      break;
    case ESPT_LIGHT_DIFFUSE_COLOR:
      colour(light.DiffuseColor, 1.0f);
      break;
    case ESPT_LIGHT_SPECULAR_COLOR:
      colour(light.SpecularColor, 1.0f);
      break;
    case ESPT_LIGHT_AMBIENT_COLOR_MULTIPLIED:
      colour(light.AmbientColor, light.Intensity);
      break;
    case ESPT_LIGHT_DIFFUSE_COLOR_MULTIPLIED:
      colour(light.DiffuseColor, light.Intensity);
      break;
    case ESPT_LIGHT_SPECULAR_COLOR_MULTIPLIED:
      colour(light.SpecularColor, light.Intensity);
      break;
    case ESPT_LIGHT_SPOT_EXPONENT:
      uploadFloat(light.Falloff);
      break;
    case ESPT_LIGHT_SPOT_CUTOFF:
      uploadFloat(light.OuterConeAngle);
      break;
    case ESPT_LIGHT_VIEW_PROJECTION_MATRIX: {
      TBX_ASSERT_MSG(p.ValueType == ESPVT_FLOAT_MATRIX_4, "light value %s: value type %u", p.Name.text(),
                     p.ValueType);
      if (p.ValueType != ESPVT_FLOAT_MATRIX_4) break;
      // The factor is pi / 180, so the cone angle is stored in degrees; the cutoff above is sent
      // in that unit, unconverted.
      f32 fov = light.OuterConeAngle * 0.01745329238474369f;
      const f32 aspect = light.AspectRatio;
      // Divides the extent at unit distance by the square root of the aspect, which keeps the area
      // of the square frustum when the other side is aspect times as long. For 90 degrees and an
      // aspect of 4, the extent 2 becomes sqrt(4 / 4) = 1, and the angle 2 * atan(0.5), about 53
      // degrees. An aspect of 1 would change nothing.
      if (aspect != 1.0f)
        fov = 2.0f * std::atan(std::sqrt(integerPower(2.0f * std::tan(fov / 2.0f), 2) / aspect) / 2.0f);
      const core::matrix4 projection = scene::makePerspectiveProjection(fov, aspect, 1.0f, 100.0f);
      // Without a node giving the up direction, world up; world z when the
      // light looks straight up or down.
      core::vector3df up(0.0f, 1.0f, 0.0f);
      core::vector3df forward = direction;
      forward.normalize();
      // An up vector parallel to the view direction leaves the sideways axis undefined. The limit
      // of 0.999 switches within about 2.6 degrees of the vertical.
      if (std::fabs(forward.dotProduct(up)) > 0.999f) up.set(0.0f, 0.0f, 1.0f);
      // The light looks against its direction vector, which points back towards the light, in line
      // with its use as the position of a directional light.
      const core::matrix4 view = core::makeLookAtViewMatrix(position, position - direction, up);
      core::matrix4 bias;
      // Maps clip coordinates from -1..1 to 0..1 for texture lookups: -1 * 0.5 + 0.5 = 0 and 1 *
      // 0.5 + 0.5 = 1. It stands leftmost in the product because it must act last, after the
      // projection.
      bias[0] = bias[5] = bias[10] = 0.5f;
      bias[12] = bias[13] = bias[14] = 0.5f;
      uploadMatrix(p, bias * projection * view, 1);
      break;
    }
    case ESPT_LIGHT_TYPE: {
      TBX_ASSERT_MSG(p.ValueType == ESPVT_INT, "light value %s: value type %u", p.Name.text(), p.ValueType);
      if (p.ValueType != ESPVT_INT || !gl.pGlUniform1i) break;
      gl.pGlUniform1i(p.Index, light.Type);
      assertGLContext();
      break;
    }
    default:
      // A type without a case uploads nothing, so the uniform keeps its earlier value.
      TBX_ASSERT_MSG(false, "light value %s of type %u is not supplied", p.Name.text(), p.Type);
      break;
  }
}

}  // namespace orvane::video
