// Selecting the program of a pass (or the debugger's variant of it) and
// feeding its uniforms: the material's values, the driver's global
// parameters, the values the driver computes itself and the textures with
// the properties derived from them.
#include <algorithm>
#include <cstring>
#include <vector>

#include "CProgrammableGLDriver.h"
#include "orvane/debugger/viewOptions.h"
#include "orvane/video/CGlobalMaterialParameterManager.h"
#include "orvane/video/CHandleTable.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMatrixPool.h"
#include "orvane/video/CTextureManager.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {

// The single-precision 1/255 that colour bytes are scaled by, applied in
// double precision.
constexpr f64 COLOR_BYTE_SCALE = 0.003921568859368563;

// Zeros for parameters whose value is missing: plain values read as 0, and
// handles as none (identity matrices, default textures, the default light).
const u8* zeroValues(u32 bytes) {
  // The buffer grows on demand and is shared by all callers, so a returned pointer holds until a
  // later call asks for more bytes than the buffer has; callers use it up before the next request.
  static std::vector<u8> zeros;
  if (zeros.size() < bytes) zeros.assign(bytes, 0);
  return zeros.data();
}

// Floats converted for one upload: on the stack for the usual few values,
// on the heap for long arrays.
class SmallFloats {
 public:
  explicit SmallFloats(size_t count) {
    // Up to 64 floats stay inline, which is four 4x4 matrices or sixteen colours. The inline array
    // starts uninitialised, so the caller has to write every float it uploads.
    if (count > INLINE_COUNT) mHeap.resize(count);
  }
  f32* data() { return mHeap.empty() ? mInline : mHeap.data(); }

 private:
  static constexpr size_t INLINE_COUNT = 64;
  f32 mInline[INLINE_COUNT];
  std::vector<f32> mHeap;
};

// A pair packs the program's parameter entry below the value's number: 0x00054003 splits into
// entry 0x4003 (stage 1, index 3) and value 5.
u32 pairEntry(u32 pair) { return pair & 0xFFFF; }
u16 pairValue(u32 pair) { return static_cast<u16>(pair >> 16); }

// Pairs rewritten for a program variant: the u16 lists the shader rewrites,
// turned back into 32-bit pairs.
std::vector<u32> toPairs(const u16* begin, const u16* end) {
  std::vector<u32> pairs;
  // A null begin gives an empty list, and a single half left over at the end is dropped rather
  // than read past.
  for (const u16* in = begin; in && in + 2 <= end; in += 2) pairs.push_back(u32(in[0]) | (u32(in[1]) << 16));
  return pairs;
}

std::vector<u16> toHalves(const u32* pairs, u32 count) {
  std::vector<u16> halves;
  halves.reserve(size_t(count) * 2);
  for (u32 i = 0; i < count; ++i) {
    // The entry goes first and the value second, the order toPairs reads them back in.
    halves.push_back(static_cast<u16>(pairEntry(pairs[i])));
    halves.push_back(pairValue(pairs[i]));
  }
  return halves;
}

}  // namespace

// The binding lists of one pass for the program it draws with.
struct CProgrammableGLDriver::SPassLists {
  // The list pointers refer either to the pass's own arrays or, for a variant, to the vectors
  // below. Those vectors belong to this object, so the pointers are valid just as long as it
  // lives, and a copy of the object would still point into the first one's storage.
  const IShader* Program = nullptr;
  const u32* Ordinary = nullptr;
  u32 OrdinaryCount = 0;
  const u32* Special = nullptr;
  u32 SpecialCount = 0;
  const u32* Global = nullptr;
  u32 GlobalCount = 0;
  const u16* Automatic = nullptr;
  u32 AutomaticCount = 0;
  // The rewritten lists of a variant.
  std::vector<u32> Storage[3];
  std::vector<u16> AutomaticStorage;
};

const SRenderPass* CProgrammableGLDriver::getCurrentPass(u8 pass) const {
  const CMaterial* material = getCurrentMaterial().get();
  const u8 technique = getCurrentTechnique();
  // Having no material or no technique is an ordinary state and answers null quietly; a technique
  // or pass number out of range is reported as well.
  if (!material || technique == NO_TECHNIQUE) return nullptr;
  const CMaterialRenderer* renderer = material->getMaterialRenderer().get();
  // The order of the tests matters: the renderer has to exist before it is asked for its
  // techniques, and the technique has to be in range before its passes are counted.
  const bool valid =
      renderer && technique < renderer->getTechniqueCount() && pass < renderer->getPassCount(technique);
  TBX_ASSERT_MSG(valid, "pass %u of technique %u of material \"%s\"", pass, technique, material->getName());
  return valid ? &renderer->getPass(technique, pass) : nullptr;
}

bool CProgrammableGLDriver::resolvePass(const SRenderPass& pass, SPassLists& lists) {
  lists.Program = pass.Shader.get();
  // The pass keeps its three kinds of pairs back to back in one array: ordinary, special, global.
  // With 3 ordinary and 2 special pairs, the special ones start at index 3 and the global ones at
  // index 5.
  lists.Ordinary = pass.Pairs;
  lists.OrdinaryCount = pass.OrdinaryPairCount;
  lists.Special = pass.Pairs ? pass.Pairs + pass.OrdinaryPairCount : nullptr;
  lists.SpecialCount = pass.SpecialPairCount;
  lists.Global = pass.Pairs ? pass.Pairs + pass.OrdinaryPairCount + pass.SpecialPairCount : nullptr;
  lists.GlobalCount = pass.Shader ? pass.getGlobalPairCount() : 0;
  lists.Automatic = pass.AutomaticList;
  lists.AutomaticCount = pass.AutomaticCount;
  if (!pass.Shader) return false;

  // Programs carry no variant bits of their own: with the selector at 0
  // there is nothing to look up.
  const u32 key = debugger::getShaderVariantSelector() * 4u;
  if (key == 0) return true;
  ++mVariantLookups;
  IShader& shader = *pass.Shader;
  // Slot 0 means the shader has no substitute for this key, and the pass then draws with its own
  // program and the lists set above. The answer is still true because there is a program.
  const u8 slot = shader.getDebuggerSubstituteSlot(static_cast<u8>(key));
  if (slot == 0) return true;

  // The shader works on lists of 16-bit halves while the pass holds 32-bit pairs, so the pairs are
  // split for the call and joined again afterwards.
  const std::vector<u16> ordinary = toHalves(lists.Ordinary, lists.OrdinaryCount);
  const std::vector<u16> special = toHalves(lists.Special, lists.SpecialCount);
  const std::vector<u16> global = toHalves(lists.Global, lists.GlobalCount);
  SShaderBindingLists first;
  first.Begin[0] = ordinary.data(), first.End[0] = ordinary.data() + ordinary.size();
  first.Begin[1] = special.data(), first.End[1] = special.data() + special.size();
  first.Begin[2] = lists.Automatic,
  first.End[2] = lists.Automatic ? lists.Automatic + lists.AutomaticCount : nullptr;
  const IShaderPtr substitute = shader.getDebuggerSubstitute(slot, first);
  if (!substitute) return true;
  // The first call uses its three ranges for ordinary, special and automatic entries, so the
  // global pairs need a second call with the same slot. Its returned program is ignored, as the
  // first call already gave it.
  SShaderBindingLists second;
  second.Begin[0] = global.data(), second.End[0] = global.data() + global.size();
  shader.getDebuggerSubstitute(slot, second);

  // The ranges may still point into the local vectors above, so the results are copied into the
  // lists before this function returns. The pointers are set after that, once the storage has its
  // final size.
  lists.Storage[0] = toPairs(first.Begin[0], first.End[0]);
  lists.Storage[1] = toPairs(first.Begin[1], first.End[1]);
  lists.Storage[2] = toPairs(second.Begin[0], second.End[0]);
  lists.AutomaticStorage.assign(first.Begin[2], first.End[2]);
  lists.Program = substitute.get();
  lists.Ordinary = lists.Storage[0].data(), lists.OrdinaryCount = static_cast<u32>(lists.Storage[0].size());
  lists.Special = lists.Storage[1].data(), lists.SpecialCount = static_cast<u32>(lists.Storage[1].size());
  lists.Global = lists.Storage[2].data(), lists.GlobalCount = static_cast<u32>(lists.Storage[2].size());
  lists.Automatic = lists.AutomaticStorage.data();
  lists.AutomaticCount = static_cast<u32>(lists.AutomaticStorage.size());
  return true;
}

void CProgrammableGLDriver::selectShader(u8 pass) {
  const SRenderPass* renderPass = getCurrentPass(pass);
  // With no such pass the current program and the committed pass number both stay as they were.
  if (!renderPass) return;
  SPassLists lists;
  // A pass without a program leaves none current: it draws nothing.
  const IShader* program = resolvePass(*renderPass, lists) ? lists.Program : nullptr;
  if (program != mCurrentProgram.get()) {
    // A program OpenGL cannot use (not linked, no program object) leaves
    // none current: its draw then shows nothing rather than another
    // program's output.
    if (!useProgram(program)) useProgram(nullptr);
  }
  // Recorded even when no program could be made current, so that a later draw of pass 0 knows it
  // has to select its own program again.
  mCommittedPass = pass;
  if (!mCurrentProgram || !mCurrentProgram->isLinked()) return;
  // Ordinary values do not depend on the geometry, so they go out at selection without vertex
  // streams. Values that need the streams wait for commitPassParameters.
  uploadParameters(mCurrentProgram.get(), getCurrentMaterial().get(), false, lists.Ordinary,
                   lists.OrdinaryCount, nullptr, nullptr, 0);
}

void CProgrammableGLDriver::commitPass(u8 pass, const CVertexStreams* vertexStreams,
                                       const CMaterialVertexAttributeMap* attributeMap) {
  // Pass 0 comes with the material, unless a draw of the same material left
  // another pass current.
  if (pass != 0 || mCommittedPass != 0) {
    const SRenderPass* renderPass = getCurrentPass(pass);
    if (!renderPass) return;
    selectShader(pass);
    setRequestedRenderState(renderPass->RenderState);
    applyRenderState(getRenderState());
  }
  commitPassParameters(pass, vertexStreams, attributeMap);
}

void CProgrammableGLDriver::buildAttributeStreams(u8 pass, const CVertexStreams* vertexStreams,
                                                  const CMaterialVertexAttributeMap* attributeMap,
                                                  u8 (&out)[32]) const {
  if (attributeMap) {
    // Filled before the lookup because the caller's array is uninitialised: a pass without an
    // entry in the map returns early and must leave every attribute marked as unused.
    std::fill(std::begin(out), std::end(out), CMaterialVertexAttributeMap::UNUSED);
    // The pass's entry is looked up once for all attributes.
    const CVertexAttributeMap* entry = attributeMap->getAttributeMap(pass).get();
    if (!entry) return;
    for (u8 attribute = 0; attribute < CMaterialVertexAttributeMap::ATTRIBUTE_COUNT; ++attribute) {
      const s8 stream = entry->getStreamIndex(attribute);
      // A negative stream index means no stream feeds the attribute; it is translated explicitly
      // to the marker that the table's readers compare with.
      out[attribute] = stream < 0 ? CMaterialVertexAttributeMap::UNUSED : static_cast<u8>(stream);
    }
    return;
  }
  buildAttributeStreamTable(vertexStreams, out);
}

void CProgrammableGLDriver::commitPassParameters(u8 pass, const CVertexStreams* vertexStreams,
                                                 const CMaterialVertexAttributeMap* attributeMap) {
  const IShader* program = mCurrentProgram.get();
  const SRenderPass* renderPass = getCurrentPass(pass);
  if (!program || !program->isLinked() || !renderPass) return;
  SPassLists lists;
  // The lists are resolved anew for each commit because selectShader keeps its own only for the
  // length of its call. With a variant selected this means another lookup and another conversion
  // of the pairs.
  resolvePass(*renderPass, lists);
  u8 streams[32];
  buildAttributeStreams(pass, vertexStreams, attributeMap, streams);
  // Clearing the mask has to come before the uploads, so that scales recorded for an earlier pass
  // are not taken for this one's.
  mTexCoordScaleMask = 0;

  // The special pairs take texture units from 0 and answer the next free one, from which the
  // global pairs go on. If the special pairs use units 0 to 2, the first global sampler gets unit
  // 3.
  const u32 unit = uploadParameters(program, getCurrentMaterial().get(), false, lists.Special,
                                    lists.SpecialCount, vertexStreams, streams, 0);
  uploadParameters(program, nullptr, true, lists.Global, lists.GlobalCount, vertexStreams, streams, unit);
  commitGlobalParameters(program, lists.Automatic, lists.AutomaticCount, vertexStreams, streams, ESPS_MAIN);

  std::vector<u16>& extra = mExtraEntries;
  // Clearing keeps the vector's capacity, so repeated commits seldom allocate. An entry is built
  // like those of the automatic list: parameter 2 of stage 1 becomes 0x4002.
  extra.clear();
  for (u8 stage = 0; stage < ESS_COUNT; ++stage) {
    const u16 extraCount = program->getParameterCount(stage, ESPS_EXTRA);
    for (u16 i = 0; i < extraCount; ++i)
      extra.push_back(static_cast<u16>(i | (stage << SShaderBindingLists::STAGE_SHIFT)));
  }
  if (!extra.empty())
    commitGlobalParameters(program, extra.data(), static_cast<u32>(extra.size()), vertexStreams, streams,
                           ESPS_EXTRA);
}

u32 CProgrammableGLDriver::uploadParameters(const IShader* program, const CMaterial* material, bool globals,
                                            const u32* pairs, u32 count, const CVertexStreams* vertexStreams,
                                            const u8* attributeStreams, u32 firstTextureUnit) {
  u32 unit = firstTextureUnit;
  if (!program || !pairs) return unit;
  const CGlobalMaterialParameterManager* globalParameters = getGlobalMaterialParameterManager();
  for (u32 i = 0; i < count; ++i) {
    const u32 entry = pairEntry(pairs[i]);
    const SShaderParameterDef* parameter =
        program->getParameter(static_cast<u16>(entry & SShaderBindingLists::INDEX_MASK),
                              static_cast<u8>(entry >> SShaderBindingLists::STAGE_SHIFT), ESPS_MAIN);
    // A parameter skipped here takes no texture unit, so the units of the samplers that follow
    // stay contiguous.
    if (!parameter || parameter->isInactive()) continue;

    SParameterValue value;
    const u16 source = pairValue(pairs[i]);
    if (globals) {
      // The value number of a global pair carries the GLOBAL_BINDING flag, which has to be masked
      // off before it can serve as an index into the global parameters.
      const SGlobalParameterDef* def =
          globalParameters
              ? globalParameters->getParameterDef(static_cast<u16>(source & ~SRenderPass::GLOBAL_BINDING))
              : nullptr;
      if (def) {
        value.Data = globalParameters->getValues() + def->Offset;
        value.ValueType = def->ValueType;
        value.ArraySize = def->ArraySize;
      }
    } else if (material) {
      const SShaderParameterDef* def = material->getParameterDef(source);
      if (def) {
        // For a material's parameter, Index is a byte offset into the parameter block, whereas for
        // a program's parameter the same field is the uniform location (see uploadValue).
        value.Data = material->getParameterBlock() + def->Index;
        value.ValueType = def->ValueType;
        value.ArraySize = def->ArraySize;
      }
    }
    if (!value.Data) {
      // A value nobody holds: the uniform's own type, all of it zero.
      value.ValueType = parameter->ValueType;
      value.ArraySize = parameter->ArraySize;
      // 64 bytes an element is enough for a 4x4 float matrix, so an array of 10 asks for 640 bytes
      // whatever its type.
      value.Data = zeroValues(64u * parameter->ArraySize);
    }
    unit = uploadValue(*parameter, value, vertexStreams, attributeStreams, unit);
  }
  return unit;
}

ITexture* CProgrammableGLDriver::textureOf(const SParameterValue& value, u32 element) {
  // An element past the value's array reads as no texture, and resolveTexture then puts the
  // default one in its place.
  if (element >= value.ArraySize) return nullptr;
  u32 handle = 0;
  // The handle is copied out byte by byte, so the value needs no particular alignment within its
  // block.
  std::memcpy(&handle, value.Data + 4 * element, 4);
  return getTextureHandleTable().get(handle);
}

u32 CProgrammableGLDriver::uploadValue(const SShaderParameterDef& parameter, const SParameterValue& value,
                                       const CVertexStreams* vertexStreams, const u8* attributeStreams,
                                       u32 unit) {
  const SGLUniformCalls& gl = mUniformCalls;
  const u8 valueType = value.ValueType;
  const s32 location = parameter.Index;

  // This comes before the type check because the value is a texture while the uniform may be a
  // float, a vector or an integer: the uniform receives something derived from the texture. Only
  // the first element counts.
  if (isSamplerValueType(valueType) && isTexturePropertyType(parameter.Type)) {
    // The difference from ESPVT_SAMPLER_1D is used as the texture type and compared with
    // getType(), so the sampler value types must keep the same order as the texture types.
    ITexture* texture = resolveTexture(textureOf(value, 0), valueType - ESPVT_SAMPLER_1D);
    if (parameter.Type == ESPT_TEXTURE_ALPHA) {
      // A texture without a separate alpha texture stands in for it. This is the one property that
      // binds a texture and so moves on to the next unit.
      ITexture* alpha = texture && texture->getAlphaTexture() ? texture->getAlphaTexture().get() : texture;
      return bindSamplerTexture(alpha, valueType - ESPVT_SAMPLER_1D, location, unit);
    }
    if (texture) uploadTextureProperty(parameter, *texture);
    return unit;
  }

  // A light feeds uniforms of the types its values have.
  const bool sameType = valueType == parameter.ValueType || valueType == ESPVT_LIGHT ||
                        (valueType < ESPVT_COUNT && parameter.ValueType < ESPVT_COUNT &&
                         isShaderParameterValueTypeConvertible(valueType, parameter.ValueType));
  TBX_ASSERT_MSG(sameType, "parameter %s: value type %u for a uniform of type %u", parameter.Name.text(),
                 valueType, parameter.ValueType);
  // After a mismatch nothing is sent: the uniform keeps what it held, and the texture unit is not
  // used up.
  if (!sameType) return unit;
  // The smaller of the two sizes keeps the upload inside both arrays. A value of 4 elements for a
  // uniform of 8 sends 4, and the other 4 elements of the uniform are left alone.
  const u32 count = std::min<u32>(parameter.ArraySize, value.ArraySize);
  if (count == 0) return unit;
  const s32 n = static_cast<s32>(count);
  const auto ints = reinterpret_cast<const s32*>(value.Data);
  const auto floats = reinterpret_cast<const f32*>(value.Data);
  const auto done = [&] { assertGLContext(); };

  switch (valueType) {
    case ESPVT_INT:
    case ESPVT_INT2:
    case ESPVT_INT3:
    case ESPVT_INT4: {
      // The table is indexed by the distance from ESPVT_INT, which requires the four integer types
      // to be consecutive: ESPVT_INT3 gives index 2, the three-component call.
      const SCheckedUniformVector<GLint>* calls[4] = {&gl.pGlUniform1iv, &gl.pGlUniform2iv, &gl.pGlUniform3iv,
                                                      &gl.pGlUniform4iv};
      if (const SCheckedUniformVector<GLint>& call = *calls[valueType - ESPVT_INT]) call(location, n, ints), done();
      break;
    }
    case ESPVT_FLOAT:
      if (gl.pGlUniform1fv) gl.pGlUniform1fv(location, n, floats), done();
      break;
    case ESPVT_FLOAT_VECTOR_2:
    case ESPVT_FLOAT_VECTOR_3:
    case ESPVT_FLOAT_VECTOR_4: {
      // The vector uploads take no count of their own, so the clamped count is passed on in a copy
      // of the parameter.
      SShaderParameterDef clipped = parameter;
      clipped.ArraySize = static_cast<u16>(count);
      if (valueType == ESPVT_FLOAT_VECTOR_2)
        uploadFloat2Parameter(clipped, floats, vertexStreams, attributeStreams);
      else if (valueType == ESPVT_FLOAT_VECTOR_3)
        uploadFloat3Parameter(clipped, floats, vertexStreams, attributeStreams);
      else
        uploadFloat4Parameter(clipped, floats, vertexStreams, attributeStreams);
      break;
    }
    case ESPVT_FLOAT_MATRIX_2:
      if (gl.pGlUniformMatrix2fv) gl.pGlUniformMatrix2fv(location, n, GL_FALSE, floats), done();
      break;
    case ESPVT_FLOAT_MATRIX_3:
      // The stream's scale and offset can be folded into a single matrix only when streams are
      // given. Arrays, and uploads made at selection time, send the matrix as it is.
      if (parameter.Type == ESPT_TEXTURE_MATRIX && count == 1 && vertexStreams) {
        uploadTextureMatrix(parameter, floats, 3, vertexStreams, attributeStreams);
      } else if (gl.pGlUniformMatrix3fv) {
        gl.pGlUniformMatrix3fv(location, n, GL_FALSE, floats), done();
      }
      break;
    case ESPVT_FLOAT_MATRIX_4: {
      // Materials and global parameters hold each matrix as a pooled
      // block's handle (none: the identity).
      SmallFloats matrices(size_t(count) * 16);
      for (u32 i = 0; i < count; ++i) {
        u32 handle = 0;
        std::memcpy(&handle, value.Data + 4 * i, 4);
        const f32* block = getMatrixBlock(handle);
        // The temporary identity matrix lives until the end of this statement, which is long
        // enough for the copy of its 64 bytes.
        std::memcpy(matrices.data() + 16 * i, block ? block : core::matrix4().pointer(), 64);
      }
      if (parameter.Type == ESPT_TEXTURE_MATRIX && count == 1 && vertexStreams)
        uploadTextureMatrix(parameter, matrices.data(), 4, vertexStreams, attributeStreams);
      else if (gl.pGlUniformMatrix4fv)
        gl.pGlUniformMatrix4fv(location, n, GL_FALSE, matrices.data()), done();
      break;
    }
    case ESPVT_SAMPLER_1D:
    case ESPVT_SAMPLER_2D:
    case ESPVT_SAMPLER_3D:
    case ESPVT_SAMPLER_CUBE:
    case ESPVT_SAMPLER_RECT: {
      const u32 type = valueType - ESPVT_SAMPLER_1D;
      if (count == 1) return bindSamplerTexture(textureOf(value, 0), type, location, unit);
      // Each element on a unit of its own, the units sent in one call.
      std::vector<s32> units(count);
      for (u32 i = 0; i < count; ++i) {
        units[i] = static_cast<s32>(unit);
        unit = bindSamplerTexture(textureOf(value, i), type, -1, unit);
      }
      if (gl.pGlUniform1iv) gl.pGlUniform1iv(location, n, units.data()), done();
      return unit;
    }
    case ESPVT_COLOR: {
      SmallFloats colors(size_t(count) * 4);
      // Four bytes make one colour and keep their order as components. Byte 255 comes out as 1.0
      // after rounding to single precision, and 128 as about 0.502.
      for (u32 i = 0; i < 4 * count; ++i)
        colors.data()[i] = static_cast<f32>(value.Data[i] * COLOR_BYTE_SCALE);
      if (gl.pGlUniform4fv) gl.pGlUniform4fv(location, n, colors.data()), done();
      break;
    }
    case ESPVT_COLORF:
      if (gl.pGlUniform4fv) gl.pGlUniform4fv(location, n, floats), done();
      break;
    case ESPVT_LIGHT: {
      // Only the first handle is read, whatever the array size. A handle without a light falls
      // back to the default light, and to a default-constructed one if there is none, so the
      // upload has a light to read in each case.
      u32 handle = 0;
      std::memcpy(&handle, value.Data, 4);
      SLight* light = getLightHandleTable().get(handle);
      if (!light) light = getDefaultLight().get();
      static const SLight NO_LIGHT;
      commitLightParameter(parameter, light ? *light : NO_LIGHT);
      break;
    }
    default:
      TBX_ASSERT_MSG(false, "parameter %s: value type %u has no upload", parameter.Name.text(), valueType);
      break;
  }
  return unit;
}

ITexture* CProgrammableGLDriver::resolveTexture(ITexture* texture, u32 type) {
  // The texture asked for is remembered because the override is looked up by it and not by its
  // linked texture; an override therefore wins over the link.
  ITexture* own = texture;
  if (texture && texture->getLinkedTexture()) texture = texture->getLinkedTexture().get();
  if (ITexture* replacement = debugger::getTextureOverride(own, type)) {
    // The texture drawn instead samples the way the texture would.
    if (own && replacement != own) replacement->copySamplingState(*own);
    texture = replacement;
  }
  // The check runs after link and override, so a replacement of the wrong type also ends up as the
  // default texture of the sampler's type.
  if (texture && texture->getType() != type) {
    TBX_ASSERT_MSG(false, "texture %s of type %u in a sampler of type %u", texture->getName().c_str(),
                   u32(texture->getType()), type);
    texture = nullptr;
  }
  if (!texture && getTextureManager()) {
    // A sampler without a texture samples the "not found" texture.
    ITexturePtr fallback = getTextureManager()->getDefaultTexture(0, type);
    texture = fallback.get();
  }
  return texture;
}

u32 CProgrammableGLDriver::bindSamplerTexture(ITexture* texture, u32 type, s32 location, u32 unit) {
  texture = resolveTexture(texture, type);
  // The range test comes first, so a unit beyond the limit is not passed to setTexture. The unit
  // is counted all the same, and the caller's numbering advances by one per sampler.
  const bool bound = unit < getDriverCaps().maxTextureUnits && setTexture(unit, texture, type);
  TBX_ASSERT_MSG(bound, "texture unit %u of %u", unit, getDriverCaps().maxTextureUnits);
  if (location != -1 && mUniformCalls.pGlUniform1i) {
    mUniformCalls.pGlUniform1i(location, static_cast<GLint>(unit));
    assertGLContext();
  }
  return unit + 1;
}

void CProgrammableGLDriver::uploadTextureProperty(const SShaderParameterDef& parameter,
                                                  const ITexture& texture) {
  const SGLUniformCalls& gl = mUniformCalls;
  const s32 location = parameter.Index;
  const f32 w = static_cast<f32>(texture.getWidth());
  const f32 h = static_cast<f32>(texture.getHeight());
  const f32 d = static_cast<f32>(texture.getDepth());
  const u8 uniform = parameter.ValueType;
  const auto asUniformType = [&](s32 value) {
    // OpenGL rejects a scalar call whose kind does not match a float or integer uniform, so the
    // uniform's declared type picks the call.
    if (uniform == ESPVT_INT) {
      if (gl.pGlUniform1i) gl.pGlUniform1i(location, value);
    } else if (gl.pGlUniform1f) {
      gl.pGlUniform1f(location, static_cast<f32>(value));
    }
  };
  const auto floats = [&](const f32* v, u32 components) {
    if (components == 1) {
      if (gl.pGlUniform1f) gl.pGlUniform1f(location, v[0]);
      return;
    }
    const SCheckedUniformVector<GLfloat>& call = components == 2   ? gl.pGlUniform2fv
                                                 : components == 3 ? gl.pGlUniform3fv
                                                                   : gl.pGlUniform4fv;
    if (call) call(location, 1, v);
  };
  f32 scale[3] = {1.0f, 1.0f, 1.0f};
  f32 offset[3] = {0.0f, 0.0f, 0.0f};
  switch (parameter.Type) {
    case ESPT_TEXTURE_BIAS: {
      const f32 v = texture.getLODBias();
      floats(&v, 1);
      break;
    }
    case ESPT_TEXTURE_SIZE: {
      const s32 iv[3] = {texture.getWidth(), texture.getHeight(), static_cast<s32>(texture.getDepth())};
      const f32 fv[3] = {w, h, d};
      // The uniform's type decides how much is sent: for a 256 by 128 texture a two-component
      // uniform gets 256 and 128, and a three-component one the depth as well. Other uniform types
      // get nothing.
      if (uniform == ESPVT_INT2 && gl.pGlUniform2iv) gl.pGlUniform2iv(location, 1, iv);
      if (uniform == ESPVT_INT3 && gl.pGlUniform3iv) gl.pGlUniform3iv(location, 1, iv);
      if (uniform == ESPVT_FLOAT_VECTOR_2) floats(fv, 2);
      if (uniform == ESPVT_FLOAT_VECTOR_3) floats(fv, 3);
      break;
    }
    case ESPT_TEXTURE_SIZE_INV: {
      const f32 v[3] = {1.0f / w, 1.0f / h, 1.0f / d};
      floats(v, uniform == ESPVT_FLOAT_VECTOR_2 ? 2 : 3);
      break;
    }
    case ESPT_TEXTURE_SIZE_PLUS_INV: {
      TBX_ASSERT_MSG(texture.getType() != ETT_3D, "sizeplusinv of the 3D texture %s",
                     texture.getName().c_str());
      // A 512 by 256 texture gives (512, 256, 0.001953125, 0.00390625). The four components leave
      // no room for a depth, hence the check for 3D textures.
      const f32 v[4] = {w, h, 1.0f / w, 1.0f / h};
      floats(v, 4);
      break;
    }
    case ESPT_TEXTURE_WIDTH:
      asUniformType(texture.getWidth());
      break;
    case ESPT_TEXTURE_HEIGHT:
      asUniformType(texture.getHeight());
      break;
    case ESPT_TEXTURE_DEPTH:
      asUniformType(static_cast<s32>(texture.getDepth()));
      break;
    case ESPT_TEXTURE_WIDTH_INV: {
      const f32 v = 1.0f / w;
      floats(&v, 1);
      break;
    }
    case ESPT_TEXTURE_HEIGHT_INV: {
      const f32 v = 1.0f / h;
      floats(&v, 1);
      break;
    }
    case ESPT_TEXTURE_DEPTH_INV: {
      const f32 v = 1.0f / d;
      floats(&v, 1);
      break;
    }
    case ESPT_TEXTURE_MIPMAP_COUNT:
      asUniformType(static_cast<s32>(texture.getMipmapCount()));
      break;
    case ESPT_TEXTURE_ALPHA_CHANNEL:
      if (gl.pGlUniform1i) gl.pGlUniform1i(location, static_cast<GLint>(texture.getAlphaChannel()));
      break;
    case ESPT_TEXTURE_ALPHA_CHANNEL_MASK: {
      f32 v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      // The result has a 1 at the alpha channel's position, so a dot product with the sampled
      // colour picks that channel; channel 3 gives (0, 0, 0, 1). The mask with 3 keeps the index
      // inside the array.
      v[texture.getAlphaChannel() & 3u] = 1.0f;
      floats(v, 4);
      break;
    }
    case ESPT_TEXTURE_OFFSET:
      texture.getScaleAndOffset(scale, offset);
      floats(offset, 3);
      break;
    case ESPT_TEXTURE_SCALE:
      texture.getScaleAndOffset(scale, offset);
      floats(scale, 3);
      break;
    case ESPT_TEXTURE_SCALE_OFFSET: {
      texture.getScaleAndOffset(scale, offset);
      // Four components hold just the first two of each, so the third scale and offset are left
      // out here; the separate scale and offset parameters send all three.
      const f32 v[4] = {scale[0], scale[1], offset[0], offset[1]};
      floats(v, 4);
      break;
    }
    default:
      // Nothing was sent for such a type, so the OpenGL check below is skipped.
      return;
  }
  assertGLContext();
}

void CProgrammableGLDriver::uploadTextureMatrix(const SShaderParameterDef& parameter, const f32* matrix,
                                                u32 size, const CVertexStreams* vertexStreams,
                                                const u8* attributeStreams) {
  const SGLUniformCalls& gl = mUniformCalls;
  f32 m[16];
  // The size is 3 or 4, the number of rows and columns, and the local array holds the larger.
  // Working on a copy leaves the material's or global parameters' values unchanged.
  std::memcpy(m, matrix, sizeof(f32) * size * size);
  if (const SScaleOffset* stream = findTexCoordScaleOffset(parameter, vertexStreams, attributeStreams)) {
    // Rows in the engine's layout; only their first two components change.
    f32* row0 = m;
    f32* row1 = m + size;
    f32* row2 = m + 2 * size;
    for (u32 c = 0; c < 2; ++c) {
      // Row 2 has to be computed first, since it needs rows 0 and 1 before they are scaled. The
      // matrix then acts as if the stream's scale and offset had been applied to the coordinate
      // beforehand. With the identity, scale (2, 2) and offset (0.5, 0.25), row 0 starts with 2,
      // 0, row 1 with 0, 2 and row 2 with 0.5, 0.25, so u = 0.1 becomes 0.7.
      row2[c] = row0[c] * stream->Offset.X + row1[c] * stream->Offset.Y + row2[c];
      row0[c] *= stream->Scale.X;
      row1[c] *= stream->Scale.Y;
    }
  }
  // The rows go out untransposed, so OpenGL reads each of them as a column, which matches a
  // coordinate multiplied from the left in the engine's layout.
  if (size == 3 && gl.pGlUniformMatrix3fv) gl.pGlUniformMatrix3fv(parameter.Index, 1, GL_FALSE, m);
  if (size == 4 && gl.pGlUniformMatrix4fv) gl.pGlUniformMatrix4fv(parameter.Index, 1, GL_FALSE, m);
  assertGLContext();
}

}  // namespace orvane::video
