// Material instances: creation in one allocation, copying and resetting
// values, technique selection, hash codes and the two comparisons that
// batching and the render list use.
#include "orvane/video/CMaterial.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <new>

#include "orvane/video/CHandleTable.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CMatrixPool.h"
#include "orvane/video/IVideoDriver.h"
#include "parameterValueConversion.h"
#include "tbx/core/assert.h"

namespace orvane::video {
namespace {

using detail::IDENTITY_4X4;
using detail::readHandle;
using detail::writeHandle;
// A definition-list entry with this bit is bound globally and not by the material, so the hash,
// both comparisons and the signature pass over it.
constexpr u16 GLOBAL_PARAMETER_BIT = SRenderPass::GLOBAL_BINDING;

// The masks have 16 bits. A technique from 16 up has no bit, so it always reads as clear, and
// clearing it does nothing.
bool hasBit(u16 mask, u8 technique) { return technique < 16 && ((mask >> technique) & 1) != 0; }
void clearBit(u16& mask, u8 technique) {
  if (technique < 16) mask = static_cast<u16>(mask & ~(1u << technique));
}
// Semantics from 64 up cannot be named in the mask and count as not excluded; the test also keeps
// the shift in range.
bool isExcluded(u64 excludedSemantics, u8 semantic) {
  return semantic < 64 && ((excludedSemantics >> semantic) & 1);
}

// The 16 floats of a matrix element; the identity for an unset one.
const f32* matrixOf(const u8* slot) {
  // Slots hold handles into the matrix pool, not the floats themselves, so comparing slot bytes
  // would compare handles and not matrices.
  const f32* block = getMatrixBlock(readHandle(slot));
  return block ? block : IDENTITY_4X4;
}

// A texture as comparisons see it: a view counts as its parent.
const ITexture* textureIdentity(const u8* slot) {
  const ITexture* texture = getTextureHandleTable().get(readHandle(slot));
  // Only one step is taken: the parent's own parent is not looked up.
  if (texture && texture->getParent()) return texture->getParent().get();
  return texture;
}

// Bytes {1, 2} from a hash of 0 give 1 * 13 + 2 = 15. Order matters, and overflow wraps as
// unsigned arithmetic does.
u32 fold(u32 hash, const void* bytes, size_t count) {
  const auto* p = static_cast<const u8*>(bytes);
  for (size_t i = 0; i < count; ++i) hash = hash * 13 + p[i];
  return hash;
}

// The number of definition-list entries two passes are walked over: the
// material-bound parameters of the pass's shader, never more than the other
// pass's list holds.
size_t mapLength(const SRenderPass& pass, const SRenderPass& other) {
  // A pass without a definition list has nothing to walk, so comparing it with another pass looks
  // at no parameters.
  if (!pass.DefinitionList || !other.DefinitionList) return 0;
  const size_t length = pass.getDefinitionCount();
  const size_t otherLength = other.getDefinitionCount();
  return length < otherLength ? length : otherLength;
}

int sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

// Does not set up the parameter block or the hash codes, which lie behind the object in the same
// allocation. Only create makes a material ready for use.
CMaterial::CMaterial(const CMaterialRendererPtr& renderer, const char* name, const SMaterialState& state)
    : mRenderer(renderer),
      mTechnique(state.Technique),
      mGroup(state.Group),
      mDirtyTechniques(state.DirtyTechniques),
      mRebindTechniques(state.RebindTechniques),
      mName(name ? name : "") {}

// The parameter block is raw memory with no destructor of its own, so the matrices, textures and
// lights its slots hold must be given back here.
CMaterial::~CMaterial() {
  if (mRenderer->getParameterDataSize() != 0) releaseParameterValues(*mRenderer, parameterBlock());
}

CMaterialPtr CMaterial::allocate(const CMaterialRendererPtr& renderer, const char* name, u8 baseTechnique) {
  TBX_ASSERT(renderer != nullptr);
  if (!renderer) return nullptr;
  SMaterialState state;
  // The low bits of a technique are modifiers and the rest is the base technique. Base 2 with 3
  // modifiers becomes 16, with all modifiers off.
  state.Technique = static_cast<u8>(baseTechnique << renderer->getTechniqueModifierCount());
  return create(renderer, name, state, renderer->getDefaultParameterBlock(), nullptr);
}

CMaterialPtr CMaterial::create(const CMaterialRendererPtr& renderer, const char* name,
                               const SMaterialState& state, const u8* initialParameters,
                               const CMaterial* source) {
  CMaterialPtr result;
  TBX_ASSERT(renderer != nullptr);
  if (!renderer) return result;
  // A source must share the renderer, because the renderer fixes both the layout of the parameter
  // block and the number of hash codes copied from it.
  TBX_ASSERT(!source || source->mRenderer == renderer);
  TBX_ASSERT(state.Technique < renderer->getTechniqueCount());
  if ((source && source->mRenderer != renderer) || state.Technique >= renderer->getTechniqueCount())
    return result;

  const u32 dataSize = renderer->getParameterDataSize();
  // Rounded up to a multiple of 4 so the u32 hash codes are aligned: 10 bytes of parameters put
  // them at offset 12. The allocation holds the object, the parameters and then one code per
  // technique.
  const u32 hashOffset = (dataSize + 3) & ~3u;
  const size_t size = sizeof(CMaterial) + hashOffset + sizeof(u32) * renderer->getTechniqueCount();
  void* memory = ::operator new(size, std::nothrow);
  if (!memory) return result;

  CMaterial* material = new (memory) CMaterial(renderer, name, state);
  material->mHashCodes = reinterpret_cast<u32*>(material->parameterBlock() + hashOffset);
  if (dataSize != 0) {
    // The copied bytes contain handles that still belong to the source. grabParameterValues must
    // follow directly, or the destructor would release references this material never took.
    std::memcpy(material->parameterBlock(),
                initialParameters ? initialParameters : renderer->getDefaultParameterBlock(), dataSize);
    grabParameterValues(*renderer, material->parameterBlock());
  }
  // A copy starts with the source's codes but has every technique marked dirty, replacing the mask
  // passed in through state.
  if (source) {
    std::memcpy(material->mHashCodes, source->mHashCodes, sizeof(u32) * renderer->getTechniqueCount());
    material->mDirtyTechniques = 0xFFFF;
  } else {
    std::memset(material->mHashCodes, 0, sizeof(u32) * renderer->getTechniqueCount());
  }
  result = material;
  return result;
}

namespace {

enum class EHandleKind { Matrix, Texture, Light };

// Calls visit(kind, slot, handle) for every non-empty slot of the block that
// holds a handle: matrices, textures and lights.
template <typename Visit>
void forEachHandleSlot(const CMaterialRenderer& renderer, u8* block, Visit visit) {
  // This goes over all parameters of the renderer and not over a pass's definition list, so
  // handles used by no current pass are grabbed and released as well.
  for (u16 id = 0; id < renderer.getParameterCount(); ++id) {
    const SShaderParameterDef& def = *renderer.getParameterDef(id);
    EHandleKind kind;
    if (def.ValueType == ESPVT_FLOAT_MATRIX_4)
      kind = EHandleKind::Matrix;
    else if (isSamplerValueType(def.ValueType))
      kind = EHandleKind::Texture;
    else if (def.ValueType == ESPVT_LIGHT)
      kind = EHandleKind::Light;
    else
      continue;
    for (u32 i = 0; i < def.ArraySize; ++i) {
      // Index is a byte offset into the block, and each array element takes one 4-byte handle.
      // Element 2 of an array at offset 16 is at byte 24.
      u8* slot = block + def.Index + 4 * i;
      const u32 handle = readHandle(slot);
      if (handle != 0) visit(kind, slot, handle);
    }
  }
}

}  // namespace

// Run once on a block whose bytes were just copied. Textures and lights stay shared and gain a
// reference, while a matrix gets a block of its own.
void CMaterial::grabParameterValues(const CMaterialRenderer& renderer, u8* block) {
  forEachHandleSlot(renderer, block, [](EHandleKind kind, u8* slot, u32 handle) {
    if (kind == EHandleKind::Matrix) {
      // A copied block must not share the source's matrices.
      const u32 copy = allocateMatrixHandle();
      // If no matrix can be allocated the slot becomes 0, which matrixOf reads as the identity,
      // and the source's matrix is still not shared.
      if (copy != 0) std::memcpy(getMatrixBlock(copy), getMatrixBlock(handle), 64);
      writeHandle(slot, copy);
    } else if (kind == EHandleKind::Texture) {
      getTextureHandleTable().retain(handle);
    } else {
      getLightHandleTable().retain(handle);
    }
  });
}

void CMaterial::releaseParameterValues(const CMaterialRenderer& renderer, u8* block) {
  forEachHandleSlot(renderer, block, [](EHandleKind kind, u8* slot, u32 handle) {
    // The slot is emptied before its handle is released, so the block does not keep a released
    // handle and a second call finds nothing to release.
    writeHandle(slot, 0);
    if (kind == EHandleKind::Matrix)
      releaseMatrixHandle(handle);
    else if (kind == EHandleKind::Texture)
      getTextureHandleTable().release(handle);
    else
      getLightHandleTable().release(handle);
  });
}

// The new material gets its own matrices through create, so later changes to them do not reach
// this one. A null name keeps the current name.
CMaterialPtr CMaterial::clone(const char* name) const {
  const SMaterialState state{mTechnique, mGroup, mDirtyTechniques, mRebindTechniques};
  return create(mRenderer, name ? name : mName.c_str(), state, getParameterBlock(), this);
}

bool CMaterial::assign(const CMaterialPtr& other) {
  // Assigning to itself must stop here: the code below would release the values first and then
  // copy the emptied slots back over themselves.
  if (other.get() == this) return true;
  if (!other || other->mRenderer != mRenderer) return false;
  mTechnique = other->mTechnique;
  mGroup = other->mGroup;
  const u32 dataSize = mRenderer->getParameterDataSize();
  if (dataSize != 0) {
    // The old handles have to be released before the copy overwrites them, and the new ones
    // grabbed after it. A different order would lose references or release the wrong ones.
    releaseParameterValues(*mRenderer, parameterBlock());
    std::memcpy(parameterBlock(), other->getParameterBlock(), dataSize);
    grabParameterValues(*mRenderer, parameterBlock());
  }
  // The copied codes are starting values only, since all techniques are marked dirty right after.
  std::memcpy(mHashCodes, other->mHashCodes, sizeof(u32) * mRenderer->getTechniqueCount());
  mDirtyTechniques = 0xFFFF;
  mSignatureStale = true;
  return true;
}

void CMaterial::reset() {
  // Only the base technique returns to 0; the modifier bits below it are kept.
  setBaseTechnique(0);
  mGroup = 0;
  setDirty();
  const u32 dataSize = mRenderer->getParameterDataSize();
  if (dataSize != 0) {
    releaseParameterValues(*mRenderer, parameterBlock());
    std::memcpy(parameterBlock(), mRenderer->getDefaultParameterBlock(), dataSize);
    grabParameterValues(*mRenderer, parameterBlock());
  }
}

void CMaterial::clearParameters() {
  const u32 dataSize = mRenderer->getParameterDataSize();
  if (dataSize == 0) return;
  releaseParameterValues(*mRenderer, parameterBlock());
  // Zero is the empty handle, so there is nothing to grab afterwards. Matrices then read as the
  // identity and textures as none, which differs from the renderer's defaults that reset restores.
  std::memset(parameterBlock(), 0, dataSize);
  mSignatureStale = true;
}

// Gives the technique to draw with now, which may differ from the stored one when the driver has a
// current technique map. Without a driver it is the stored one.
u8 CMaterial::getTechnique() const {
  const IVideoDriver* driver = mRenderer->getVideoDriver();
  if (!driver) return mTechnique;
  return getTechnique(driver->getCurrentTechniqueMap(), driver->getMaterialRendererManager());
}

u8 CMaterial::getTechnique(s32 currentModifier, const CMaterialRendererManager* manager) const {
  // A negative modifier means that no map is in force, so the material's own technique is used.
  if (currentModifier < 0 || !manager) return mTechnique;
  return manager->getModifiedTechnique(*mRenderer, currentModifier, mGroup, mTechnique);
}

// An out-of-range base technique is reported and not taken: the technique
// indexes the renderer's technique table and the hash codes.
void CMaterial::setBaseTechnique(u8 technique) {
  TBX_ASSERT_MSG(
      technique < getBaseTechniqueCount(),
      "setting invalid base technique (%d) for material \"%s\" (instance of renderer \"%s\"), base "
      "technique count is %d",
      technique, getName(), mRenderer->getName(), getBaseTechniqueCount());
  if (technique >= getBaseTechniqueCount()) return;
  const u8 m = getTechniqueModifierCount();
  // With 2 modifier bits, base technique 3 and modifiers 01 give (3 << 2) | 1 = 13.
  mTechnique = static_cast<u8>((technique << m) | getTechniqueModifiers());
}

// The technique byte indexes the renderer's technique table and the hash
// codes, so a value past them is refused and the technique in use kept.
void CMaterial::setTechnique(u8 technique) {
  const u8 count = mRenderer->getTechniqueCount();
  TBX_ASSERT_MSG(technique < count,
                 "setting invalid mangled technique (%d) for material \"%s\" (instance of renderer \"%s\"), "
                 "maximum technique count is %d",
                 technique, getName(), mRenderer->getName(), count);
  if (technique >= count) return;
  mTechnique = technique;
}

bool CMaterial::getTechniqueModifier(u8 modifier) const {
  TBX_ASSERT_MSG(
      modifier < getTechniqueModifierCount(),
      "querying invalid technique modifier (%d) for material \"%s\" (instance of renderer \"%s\"), "
      "technique modifier count is %d",
      modifier, getName(), mRenderer->getName(), getTechniqueModifierCount());
  return modifier < 8 && ((mTechnique >> modifier) & 1) != 0;
}

void CMaterial::setTechniqueModifiers(u8 modifiers) {
  const u8 m = getTechniqueModifierCount();
  const u32 lowMask = (1u << m) - 1;
  TBX_ASSERT_MSG(
      modifiers <= lowMask,
      "setting overflowed modifier mask (0x%02x) for material \"%s\" (instance of renderer \"%s\"), only "
      "the %d least significant bits can be used",
      modifiers, getName(), mRenderer->getName(), m);
  // Bits above the modifier count are dropped so they cannot change the base technique: with 2
  // modifiers, a mask of 0x07 sets only 0x03.
  mTechnique = static_cast<u8>((mTechnique & ~lowMask) | (modifiers & lowMask));
}

// Brings the hash code up to date when the technique is marked both dirty and rebind and has
// exactly one pass. In other cases the code stays as it is and only the dirty bit is cleared.
void CMaterial::refreshTechnique(u8 technique) {
  if (!hasBit(mDirtyTechniques, technique)) return;
  if (hasBit(mRebindTechniques, technique) && technique < mRenderer->getTechniqueCount() &&
      mRenderer->getPassCount(technique) == 1) {
    const IShaderPtr& shader = mRenderer->getPass(technique, 0).Shader;
    updateHashCode(technique,
                   shader ? shader->getBatchingExcludedSemantics() : IShader::DEFAULT_EXCLUDED_SEMANTICS);
  }
  // Cleared last, because updateHashCode recomputes only while this bit is still set.
  clearBit(mDirtyTechniques, technique);
}

void CMaterial::computeHashCode(u8 technique, u64 excludedSemantics) {
  TBX_ASSERT(technique >= 16 || hasBit(mRebindTechniques, technique));
  TBX_ASSERT(technique < mRenderer->getTechniqueCount());
  if (technique >= mRenderer->getTechniqueCount()) return;
  TBX_ASSERT(mRenderer->getPassCount(getTechnique()) == 1);
  TBX_ASSERT(mRenderer->getPassCount(technique) >= 1);
  if (mRenderer->getPassCount(technique) == 0) return;

  const SRenderPass& pass = mRenderer->getPass(technique, 0);
  u32 textureHash = 0;
  u32 valueHash = 0;
  // A pass measured against itself gives its full definition count.
  const size_t length = mapLength(pass, pass);
  for (size_t k = 0; k < length; ++k) {
    const u16 id = pass.DefinitionList[k];
    if (id & GLOBAL_PARAMETER_BIT) continue;
    const SShaderParameterDef* def = getParameterDef(id);
    if (!def) continue;
    const u8* data = parameterData(*def);
    // Textures are tested before the exclusion mask, so they enter the hash even when their
    // semantic is excluded.
    if (isTextureSemantic(def->Type) && isSamplerValueType(def->ValueType)) {
      for (u32 i = 0; i < def->ArraySize; ++i) {
        const ITexture* texture = textureIdentity(data + 4 * i);
        // Empty slots add nothing, so the same texture in the first or the second element of an
        // array gives the same hash.
        if (!texture) continue;
        const u16 textureId = texture->getID();
        const u8 bytes[2] = {static_cast<u8>(textureId & 0xFF), static_cast<u8>(textureId >> 8)};
        textureHash = fold(textureHash, bytes, 2);
      }
    } else if (isExcluded(excludedSemantics, def->Type)) {
      continue;
    } else if (def->ValueType == ESPVT_FLOAT_MATRIX_4) {
      // The numbers are hashed and not the handle, because each material has its own matrix blocks
      // and equal matrices would otherwise hash differently.
      for (u32 i = 0; i < def->ArraySize; ++i) valueHash = fold(valueHash, matrixOf(data + 4 * i), 64);
    } else {
      valueHash =
          fold(valueHash, data, size_t(def->ArraySize) * getShaderParameterValueTypeSize(def->ValueType));
    }
  }
  // Textures fill the upper half and all other values the lower half. A single texture with ID 258
  // folds bytes 2 and 1 to 2 * 13 + 1 = 27, so the code starts with 0x001B.
  mHashCodes[technique] = (textureHash << 16) | (valueHash & 0xFFFF);
}

void CMaterial::updateHashCode(u8 technique, u64 excludedSemantics) {
  TBX_ASSERT(technique < mRenderer->getTechniqueCount());
  if (technique >= mRenderer->getTechniqueCount()) return;
  // One code describes one pass only, so NO_HASH_CODE is stored when the technique in use has
  // several.
  if (mRenderer->getPassCount(getTechnique()) > 1)
    mHashCodes[technique] = NO_HASH_CODE;
  else if (hasBit(mDirtyTechniques, technique))
    computeHashCode(technique, excludedSemantics);
  // Must come after the computation, since computeHashCode asserts that this bit is set.
  clearBit(mRebindTechniques, technique);
}

// Both techniques must have the passes a comparison walks.
bool CMaterial::passesExist(u8 passCount, u8 technique, const CMaterial& other, u8 otherTechnique) const {
  const bool exist = passCount <= mRenderer->getPassCount(technique) &&
                     passCount <= other.mRenderer->getPassCount(otherTechnique);
  TBX_ASSERT(exist);
  return exist;
}

// Within each pass the order goes by shader, then textures, then render state, then the remaining
// values, and the first difference decides. Equal materials give false both ways, as a sort needs.
bool CMaterial::isLessThan(u8 technique, u8 passCount, const CMaterial& other, u8 otherTechnique) const {
  const CMaterialRenderer& renderer = *mRenderer;
  const CMaterialRenderer& otherRenderer = *other.mRenderer;
  if (!passesExist(passCount, technique, other, otherTechnique)) return false;
  for (u8 p = 0; p < passCount; ++p) {
    const SRenderPass& pass = renderer.getPass(technique, p);
    const SRenderPass& otherPass = otherRenderer.getPass(otherTechnique, p);
    const u16 shaderId = pass.Shader ? pass.Shader->getID() : 0;
    const u16 otherShaderId = otherPass.Shader ? otherPass.Shader->getID() : 0;
    if (shaderId != otherShaderId) return shaderId < otherShaderId;

    // Holds the first difference found among the plain values. It is kept back because a later
    // texture or the render state takes precedence over it.
    int pending = 0;
    const size_t length = mapLength(pass, otherPass);
    for (size_t k = 0; k < length; ++k) {
      const u16 id = pass.DefinitionList[k];
      const u16 otherId = otherPass.DefinitionList[k];
      if ((id | otherId) & GLOBAL_PARAMETER_BIT) continue;
      const SShaderParameterDef* def = getParameterDef(id);
      const SShaderParameterDef* otherDef = other.getParameterDef(otherId);
      TBX_ASSERT(def && otherDef && def->ArraySize == otherDef->ArraySize &&
                 def->ValueType == otherDef->ValueType);
      // Entries that do not match in shape have no common order and are passed over, whereas
      // hasSameParameters returns false for them.
      if (!def || !otherDef || def->ArraySize != otherDef->ArraySize || def->ValueType != otherDef->ValueType)
        continue;
      const u8* data = parameterData(*def);
      const u8* otherData = other.parameterData(*otherDef);
      if (isTextureSemantic(def->Type) && isTextureSemantic(otherDef->Type) &&
          isSamplerValueType(def->ValueType)) {
        for (u32 i = 0; i < def->ArraySize; ++i) {
          const ITexture* a = textureIdentity(data + 4 * i);
          const ITexture* b = textureIdentity(otherData + 4 * i);
          // std::less orders unrelated pointers, which the plain operator does not promise. The
          // order follows addresses and can change from run to run.
          if (a != b) return std::less<const ITexture*>()(a, b);
        }
      } else if (pending == 0) {
        if (def->ValueType == ESPVT_FLOAT_MATRIX_4) {
          for (u32 i = 0; i < def->ArraySize && pending == 0; ++i)
            pending = sign(std::memcmp(matrixOf(data + 4 * i), matrixOf(otherData + 4 * i), 64));
        } else {
          pending = sign(std::memcmp(
              data, otherData, size_t(def->ArraySize) * getShaderParameterValueTypeSize(def->ValueType)));
        }
      }
    }
    const int state = std::memcmp(&pass.RenderState, &otherPass.RenderState, sizeof(SRenderState));
    if (state != 0) return state < 0;
    if (pending != 0) return pending < 0;
  }
  return false;
}

// Compares parameter values only. Shaders and render states are not looked at, so a true result
// does not mean that the passes draw with the same state.
bool CMaterial::hasSameParameters(u8 technique, u8 passCount, const CMaterial& other, u8 otherTechnique,
                                  u64 excludedSemantics, bool skipFlagged) const {
  const CMaterialRenderer& renderer = *mRenderer;
  const CMaterialRenderer& otherRenderer = *other.mRenderer;
  if (!passesExist(passCount, technique, other, otherTechnique)) return false;
  for (u8 p = 0; p < passCount; ++p) {
    const SRenderPass& pass = renderer.getPass(technique, p);
    const SRenderPass& otherPass = otherRenderer.getPass(otherTechnique, p);
    const size_t length = mapLength(pass, otherPass);
    for (size_t k = 0; k < length; ++k) {
      const u16 id = pass.DefinitionList[k];
      const u16 otherId = otherPass.DefinitionList[k];
      if ((id | otherId) & GLOBAL_PARAMETER_BIT) continue;
      const SShaderParameterDef* def = getParameterDef(id);
      const SShaderParameterDef* otherDef = other.getParameterDef(otherId);
      // An entry without a definition cannot be shown to be equal, so it counts as a difference.
      if (!def || !otherDef) return false;
      // Flagged parameters are skipped before their shapes are compared, so they may differ even
      // in array size.
      if (skipFlagged && (def->Flags & 1)) {
        TBX_ASSERT(otherDef->Flags & 1);
        continue;
      }
      // Excluded semantics are skipped for samplers too, unlike in computeHashCode, where textures
      // are hashed in spite of the mask.
      if (def->Type == ESPT_INSTANCE_TABLE || isExcluded(excludedSemantics, def->Type)) continue;
      if (def->ArraySize != otherDef->ArraySize || def->ValueType != otherDef->ValueType) return false;
      const u8* data = parameterData(*def);
      const u8* otherData = other.parameterData(*otherDef);
      if (def->ValueType == ESPVT_FLOAT_MATRIX_4) {
        for (u32 i = 0; i < def->ArraySize; ++i) {
          const f32* a = matrixOf(data + 4 * i);
          const f32* b = matrixOf(otherData + 4 * i);
          for (u32 j = 0; j < 16; ++j) {
            // Compared as floats, so -0 equals 0 and a NaN differs even from itself. Values
            // outside matrices are compared by bytes, where -0 and 0 differ.
            if (a[j] != b[j]) return false;
          }
        }
      } else if (isSamplerValueType(def->ValueType)) {
        for (u32 i = 0; i < def->ArraySize; ++i) {
          if (textureIdentity(data + 4 * i) != textureIdentity(otherData + 4 * i)) return false;
        }
      } else if (std::memcmp(data, otherData,
                             size_t(def->ArraySize) * getShaderParameterValueTypeSize(def->ValueType)) != 0) {
        return false;
      }
    }
  }
  return true;
}

namespace {

// One step of the signature's hash: a 64-bit multiply-xorshift over words.
u64 mixSignature(u64 hash, u64 word) {
  hash ^= word + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
  hash *= 0xFF51AFD7ED558CCDull;
  return hash ^ (hash >> 32);
}

u64 mixSignatureBytes(u64 hash, const u8* bytes, size_t count) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    u64 word;
    // Parameter data need not be aligned for 8-byte reads, so each word goes through memcpy.
    std::memcpy(&word, bytes + i, 8);
    hash = mixSignature(hash, word);
  }
  if (i < count) {
    u64 word = 0;
    std::memcpy(&word, bytes + i, count - i);
    // The tail is at most 7 bytes, and its length is mixed in at the top of the word. Without it,
    // a tail of 1 and a tail of 1, 0 would give the same word.
    hash = mixSignature(hash, word ^ (u64(count - i) << 56));
  }
  return hash;
}

}  // namespace

// Walks what hasSameParameters walks, each value as that comparison sees
// it: matrices by their sixteen numbers (so an unset matrix hashes as the
// identity, and -0 as 0), samplers by texture identity, the rest by bytes.
u64 CMaterial::getStateKey(u8 technique) const {
  // Interleaves the halves of both numbers: renderer key 0x11112222 and hash 0x33334444 give
  // 0x1111333322224444. Sorting by the key thus goes by the upper renderer half, the texture hash,
  // the lower renderer half and the value hash.
  const u32 rendererKey = mRenderer->getTechniqueStateKey(technique);
  const u32 hash = getHashCode(technique);
  const u32 low = (rendererKey << 16) | (hash & 0xFFFFu);
  const u32 high = (rendererKey & 0xFFFF0000u) | (hash >> 16);
  return (static_cast<u64>(high) << 32) | low;
}

u64 CMaterial::getStateSignature(u8 technique) const {
  // Only the last technique asked for is remembered, so switching between two techniques computes
  // the signature anew each time.
  if (!mSignatureStale && mSignatureTechnique == technique) return mStateSignature;
  const CMaterialRenderer& renderer = *mRenderer;
  // A technique out of range counts as having no passes and still gets a signature, without
  // touching the renderer's table.
  const u8 passCount = technique < renderer.getTechniqueCount() ? renderer.getPassCount(technique) : 0;
  u64 hash = mixSignature(0, passCount);
  for (u8 p = 0; p < passCount; ++p) {
    const SRenderPass& pass = renderer.getPass(technique, p);
    // Shader and texture addresses go into the hash, so a signature has meaning only within the
    // running process and must not be stored.
    hash = mixSignature(hash, reinterpret_cast<std::uintptr_t>(pass.Shader.get()));
    const size_t length = mapLength(pass, pass);
    for (size_t k = 0; k < length; ++k) {
      const u16 id = pass.DefinitionList[k];
      if (id & GLOBAL_PARAMETER_BIT) continue;
      const SShaderParameterDef* def = getParameterDef(id);
      if (!def || def->Type == ESPT_INSTANCE_TABLE) continue;
      const u8* data = parameterData(*def);
      if (def->ValueType == ESPVT_FLOAT_MATRIX_4) {
        for (u32 i = 0; i < def->ArraySize; ++i) {
          const f32* matrix = matrixOf(data + 4 * i);
          for (u32 j = 0; j < 16; ++j) {
            // Adding 0 turns -0 into 0, so matrices that hasSameParameters finds equal also have
            // equal bits here.
            const f32 value = matrix[j] + 0.0f;
            u32 bits;
            std::memcpy(&bits, &value, 4);
            hash = mixSignature(hash, bits);
          }
        }
      } else if (isSamplerValueType(def->ValueType)) {
        for (u32 i = 0; i < def->ArraySize; ++i)
          hash = mixSignature(hash, reinterpret_cast<std::uintptr_t>(textureIdentity(data + 4 * i)));
      } else {
        hash = mixSignatureBytes(hash, data,
                                 size_t(def->ArraySize) * getShaderParameterValueTypeSize(def->ValueType));
      }
    }
  }
  mStateSignature = hash;
  mSignatureTechnique = technique;
  // The flag is cleared only after the value and its technique have been stored together. Code
  // that changes parameters must set it again, as assign and clearParameters do.
  mSignatureStale = false;
  return hash;
}

void CMaterial::removeFromOwnerList() {
  IMaterialOwner* owner = mOwner;
  if (!owner) return;
  // Cleared before the call, because the owner drops its reference in removeMaterial. The release
  // that follows would otherwise find the owner still set and could come back here.
  mOwner = nullptr;
  owner->removeMaterial(this);
}

void intrusive_ptr_add_ref(const CMaterial* material) {
  // Taking a further reference needs no ordering, as the caller already holds one that keeps the
  // material alive.
  material->mReferenceCounter.fetch_add(1, std::memory_order_relaxed);
}

void intrusive_ptr_release(const CMaterial* constMaterial) {
  auto* material = const_cast<CMaterial*>(constMaterial);
  // Only the owner's reference is about to remain: let the owner let go.
  if (material->mOwner && material->mReferenceCounter.load(std::memory_order_acquire) == 2)
    material->removeFromOwnerList();
  // The ordering makes writes done by other threads before their release visible to the thread
  // that destroys the material.
  const s32 count = material->mReferenceCounter.fetch_sub(1, std::memory_order_acq_rel) - 1;
  TBX_ASSERT(count >= 0);
  if (count != 0) return;
  // The object was built by placement new in a larger raw allocation, so the destructor is called
  // by hand and the memory returned with the matching operator delete. A plain delete expression
  // would not match that allocation.
  material->~CMaterial();
  ::operator delete(material);
}

}  // namespace orvane::video
