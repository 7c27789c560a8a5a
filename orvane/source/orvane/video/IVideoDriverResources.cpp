// Driver services checked against the hardware features: hardware queries,
// texture creation checks, forced shader and texture commits (queued for the
// render thread when called elsewhere), and the clean-up of what nothing
// references and of everything before the API context goes.
#include <algorithm>
#include <cstdio>

#include "orvane/CTaskHandler.h"
#include "orvane/debugger/CDebugger.h"
#include "orvane/os.h"
#include "orvane/this_thread.h"
#include "orvane/video/CDriverRegistry.h"
#include "orvane/video/CGlobalMaterialParameterManager.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"
#include "tbx/task/task.h"
#include "texturePixelFormat.h"

namespace orvane::video {

// Puts a gate in front of the driver implementation: queries and textures are tested against the
// feature flags first, and only a request that passes reaches createQueryImpl or createTexture.
// The forced commits filter in the same way, then run at once on the thread owning the render
// context or as a task, and work by issuing tiny draws that use the shader or texture. These draws
// borrow the driver's current material and batching option, so both change for their duration. The
// clean-up functions first let go of the driver's own references and then ask the managers to
// release.
const char* getQueryTypeName(u8 type) {
  // Indexed by query type, so the strings follow the order of the enumeration. A type added there
  // needs its string here, since a missing initialiser leaves a null entry.
  static const char* const NAMES[EQT_COUNT] = {"Samples Passed",  "Any Samples Passed",  "Any Samples Passed Conservative",
                                               "Emitted vertex", "Primitives-written", "Elapsed server time"};
  return type < EQT_COUNT ? NAMES[type] : "unknown";
}

// Clears out first, so a refused request leaves no stale query behind. The created query may be of
// another type than the one asked for: with EQT_SAMPLES_PASSED unsupported but
// EQT_ANY_SAMPLES_PASSED available, the caller gets the latter, whose result tells whether samples
// passed and not how many.
bool IVideoDriver::createQuery(IQueryPtr& out, u8 type) {
  out = nullptr;
  if (!queryFeature(EVDF_HARDWARE_QUERIES)) {
    os::log("Hardware Queries not supported", ELL_ERROR);
    return false;
  }
  // Relies on the query features being numbered consecutively in the order of the query types. The
  // range test comes first, so that a type out of range does not ask about an unrelated feature.
  const auto supported = [&](u8 t) { return t < EQT_COUNT && queryFeature(EVDF_QUERY_TYPE0 + t); };
  u8 used = type;
  if (!supported(type)) {
    if (type == EQT_SAMPLES_PASSED && supported(EQT_ANY_SAMPLES_PASSED))
      used = EQT_ANY_SAMPLES_PASSED;
    else if (type == EQT_ANY_SAMPLES_PASSED && supported(EQT_SAMPLES_PASSED))
      used = EQT_SAMPLES_PASSED;
    else if (type == EQT_ANY_SAMPLES_PASSED_CONSERVATIVE)
      used = supported(EQT_ANY_SAMPLES_PASSED) ? u8(EQT_ANY_SAMPLES_PASSED) : u8(EQT_SAMPLES_PASSED);
    // A type with neither support nor a supported fallback gives no query.
    const bool fallback = used != type && supported(used);
    // used may still equal type here, or name a substitute that is itself unsupported; both count
    // as no fallback. The return hands the failure to the caller wherever the assertion lets
    // execution go on.
    TBX_ASSERT_MSG(fallback, "query type %u (%s) not supported", type, getQueryTypeName(type));
    if (!fallback) return false;
    os::logf(ELL_WARNING, "Query of type \"%s\" not supported; falling back to \"%s\"", getQueryTypeName(type),
             getQueryTypeName(used));
  }
  // Success needs both a true result and a query in out, so a caller that sees true can use the
  // pointer without a further test.
  return createQueryImpl(out, used) && out;
}

// The state turns pending before the implementation starts the query. A null query skips just that
// step and is still passed on to beginQueryImpl.
void IVideoDriver::beginQuery(IQuery* query) {
  const debugger::SScopedEvent event(debugger::EDE_BEGIN_QUERY);
  if (query) query->setState(IQuery::EQS_PENDING);
  beginQueryImpl(query);
}

void IVideoDriver::endQuery(IQuery* query) {
  const debugger::SScopedEvent event(debugger::EDE_END_QUERY);
  endQueryImpl(query);
}

// Tests run from the type to the pixel format and stop at the first failure, which is logged with
// the texture's name. The type must be tested first, because later messages index TextureTypeNames
// with it.
bool IVideoDriver::checkTextureCreation(const char* name, const STextureDesc& desc) const {
  name = name ? name : "";
  const u32 type = desc.Type;
  // Depth counts for 3D textures alone. For other types it is taken as 1, so a 2D description with
  // Depth 0 passes.
  const u32 depth = type == ETT_3D ? desc.Depth : 1;
  if (type >= ETT_COUNT || !queryFeature(EVDF_TEXTURE_1D + type)) {
    os::logf(ELL_ERROR, "adding texture %s: %s type not supported", name,
             type < ETT_COUNT ? TextureTypeNames[type] : "unknown");
    return false;
  }
  if (desc.Width == 0 || desc.Height == 0 || depth == 0) {
    os::logf(ELL_ERROR, "adding texture %s: null dimension not supported (provided: %dx%dx%u)", name, desc.Width,
             desc.Height, depth);
    return false;
  }
  // Cube maps must be square whatever the hardware offers: 64x32 is refused even with
  // EVDF_NON_SQUARE_TEXTURE. Without that feature a 3D texture must have three equal sides, so
  // 64x64x32 fails.
  if ((!queryFeature(EVDF_NON_SQUARE_TEXTURE) || type == ETT_CUBE_MAP) &&
      (desc.Width != desc.Height || (type == ETT_3D && depth != desc.Width))) {
    os::logf(ELL_ERROR, "adding texture %s: non square dimension for %s type not supported (provided: %dx%dx%u)", name,
             TextureTypeNames[type], desc.Width, desc.Height, depth);
    return false;
  }
  // A power of two shares no bit with its predecessor: 64 & 63 is 0, while 96 & 95 is 64. Zero
  // would pass too, but was refused above.
  const auto pow2 = [](u32 v) { return (v & (v - 1)) == 0; };
  if (type != ETT_RECTANGLE && !queryFeature(EVDF_NPOT_TEXTURE) &&
      (!pow2(desc.Width) || !pow2(desc.Height) || (type == ETT_3D && !pow2(depth)))) {
    os::logf(ELL_ERROR, "adding texture %s: non power-of-two dimension not supported (provided: %dx%dx%u)", name,
             desc.Width, desc.Height, depth);
    return false;
  }
  const SPixelFormatDesc& format = pixel_format::getDesc(desc.PixelFormat);
  // An unknown format has no block: one texel then.
  const u32 blockWidth = std::max<u32>(format.blockWidth, 1), blockHeight = std::max<u32>(format.blockHeight, 1),
            blockDepth = std::max<u32>(format.blockDepth, 1);
  // With a 4x4 block a width of 128 passes and 130 is refused, leaving a remainder of 2. The lower
  // bound of 1 above also keeps these remainders from dividing by zero.
  if (desc.Width % blockWidth || desc.Height % blockHeight || depth % blockDepth) {
    os::logf(ELL_ERROR, "adding texture %s: texture size is not a multiple of its pixel format's (%s) block size (%ux%ux%u)",
             name, pixel_format::getName(desc.PixelFormat), blockWidth, blockHeight, blockDepth);
    return false;
  }
  const u32 flags = format.flags;
  // Formats with bit 0x10 need EVDF_DEPTH_FORMATS, are refused for 3D textures, and need a second
  // feature for cube maps. Bit 0x2 depends on its own feature, whatever the texture type.
  if (((flags & 0x10) &&
       (!queryFeature(EVDF_DEPTH_FORMATS) || type == ETT_3D || (type == ETT_CUBE_MAP && !queryFeature(EVDF_DEPTH_CUBE_FORMATS)))) ||
      ((flags & 0x2) && !queryFeature(EVDF_FORMAT_FLAG_2))) {
    os::logf(ELL_ERROR, "adding texture %s: pixel format %s is not supported", name,
             pixel_format::getName(desc.PixelFormat));
    return false;
  }
  return true;
}

ITexturePtr IVideoDriver::addTexture(const char* name, const STextureDesc& desc) {
  if (!checkTextureCreation(name, desc)) return nullptr;
  return createTexture(name, desc);
}

// ---- forced commits ----

void IVideoDriver::forceCommitShader(const CMaterialPtr& material) {
  // Tested on the calling thread before anything is queued. The task does not test again, so
  // switching the option off later does not stop a commit already queued.
  if (!material || !queryFeature(EVDF_FORCE_COMMIT_SHADER) || !getOption(EVDO_FORCE_COMMIT_SHADER) ||
      getDriverType() == 0)
    return;
  if (!thread::this_thread::isRenderContextOwner()) {
    // The task keeps the driver and the material alive until it runs.
    IVideoDriverPtr self(this);
    pushTask(getRenderTaskManager(), new tbx::Task([self, material] { self->forceCommitShaderNow(material); }, true));
    return;
  }
  forceCommitShaderNow(material);
}

// Draws one triangle for each technique, since graphics drivers may put off part of a shader's
// preparation until its first draw. The three corners coincide, so no pixel is covered. With 3
// base techniques and 2 modifiers this makes 3 x 4 = 12 draws.
void IVideoDriver::forceCommitShaderNow(const CMaterialPtr& material) {
  const bool batching = getOption(EVDO_BATCHING);
  if (batching) setOption(EVDO_BATCHING, false);
  const s32 techniqueMap = mCurrentTechniqueMap;
  mCurrentTechniqueMap = -1;
  const CMaterialRenderer& renderer = *material->getMaterialRenderer();
  const u8 savedByte = material->getTechniqueByte();
  const u8 modifierCount = renderer.getTechniqueModifierCount();
  const u8 baseCount = renderer.getBaseTechniqueCount();
  for (u8 base = 0; base < baseCount; ++base) {
    material->setBaseTechnique(base);
    // The counter is wider than the modifier byte on purpose: with 8 modifiers the bound is 256,
    // which a u8 would never reach, and the loop would not end.
    for (u32 modifiers = 0; modifiers < (1u << modifierCount); ++modifiers) {
      material->setTechniqueModifiers(static_cast<u8>(modifiers));
      // Set again for each combination, because the technique has just been changed on the
      // material itself.
      setMaterial(material, nullptr);
      draw3DTriangle(core::triangle3df(core::vector3df(), core::vector3df(), core::vector3df()), SColor(0), true);
    }
  }
  // Leaves the driver without a material, whatever was set before the call; code that draws
  // afterwards has to set its own.
  setMaterial(nullptr, nullptr);
  // The byte holds the modifiers in its low bits and the base technique above them. With 2
  // modifiers, 13 (binary 1101) splits into base 3 and modifiers 1.
  material->setBaseTechnique(static_cast<u8>(savedByte >> modifierCount));
  material->setTechniqueModifiers(static_cast<u8>(savedByte & ((1u << modifierCount) - 1)));
  mCurrentTechniqueMap = techniqueMap;
  if (batching) setOption(EVDO_BATCHING, true);
}

void IVideoDriver::forceCommitTexture(const ITexturePtr& texture) {
  if (!texture || !queryFeature(EVDF_FORCE_COMMIT_TEXTURE) || !getOption(EVDO_FORCE_COMMIT_TEXTURE)) return;
  const u32 type = texture->getType();
  if (type == ETT_SHADOW_2D || type == ETT_SHADOW_CUBE || type == ETT_PROJECTION) return;
  if (!thread::this_thread::isRenderContextOwner()) {
    IVideoDriverPtr self(this);
    pushTask(getRenderTaskManager(), new tbx::Task([self, texture] { self->forceCommitTextureNow(texture); }, true));
    return;
  }
  forceCommitTextureNow(texture);
}

// Binds the texture to a small material and draws a single point with it, so that the texture is
// used once ahead of its first real draw. It replaces the current material meanwhile, hence the
// assertion that no draw is being set up.
void IVideoDriver::forceCommitTextureNow(const ITexturePtr& texture) {
  TBX_ASSERT_MSG(!getFlags(EDF_APPLY_TARGET), "forced texture commit during a draw");
  if (!mMaterialRendererManager) return;
  const CMaterialPtr commit =
      mMaterialRendererManager->createMaterialInstance(this, EBMR_FORCE_COMMIT_TEXTURE, 0, "texture commit");
  if (!commit) return;
  const u32 type = texture->getType();
  // Built on the first commit and kept for later ones. releaseResources clears the streams, which
  // makes the next commit build everything again.
  if (!mCommitVertexStreams) {
    SBufferDescription description;
    description.Kind = EBK_VERTEX_DATA;
    description.Usage = EBU_STATIC;
    description.Size = 12;
    description.ClientData = new u8[12]();
    description.TakeOwnership = 1;
    description.HostBufferCount = 1;
    IBufferPtr buffer;
    // Ownership of the array is taken to pass to the buffer on success alone, so a failure frees
    // it here. No member has been set yet, and the next commit tries again.
    if (!createBuffer(buffer, description) || !buffer) {
      delete[] static_cast<u8*>(description.ClientData);
      return;
    }
    mCommitVertexStreams = CVertexStreams::createFromMask(1u << EVA_POSITION);
    mCommitVertexStreams->setupStreams(buffer, 1u << EVA_POSITION);
    mCommitVertexStreams->setVertexCount(1);
    mCommitAttributeMap = new CMaterialVertexAttributeMap(1);
    mCommitAttributeMap->setStreamIndex(0, EVA_POSITION, 0);
    static const char* const kNames[5] = {"texture1d", "texture2d", "texture3d", "textureCube", "textureRect"};
    // The names stand in the order of the texture types, because the ids are later looked up by
    // type. They are read from this first instance and reused for the instances of later commits.
    for (u32 i = 0; i < 5; ++i) mCommitTextureIds[i] = commit->getParameterID(kNames[i]);
    TBX_ASSERT_MSG(mCommitTextureIds[ETT_2D] != 0xFFFF, "the texture-commit material has no texture2d");
  }
  const u16 id = type < 5 ? mCommitTextureIds[type] : u16(0xFFFF);
  // Leaves before any driver state has been touched, so there is nothing to restore for a type the
  // material has no parameter for.
  if (id == 0xFFFF || !commit->setParameter(id, 0, texture.get())) return;

  const bool batching = getOption(EVDO_BATCHING);
  if (batching) setOption(EVDO_BATCHING, false);
  // A counted reference, which keeps the previous material alive while the commit material takes
  // its place.
  const CMaterialPtr previousMaterial = mCurrentMaterial;
  const u8 previousTechnique = mCurrentTechnique;
  const CMaterialVertexAttributeMapPtr previousMap = mCurrentAttributeMap;
  // Uses the technique numbered like the texture type where the renderer has that many, else
  // technique 0: type 3 takes technique 3 of 5, but technique 0 of 2.
  const u8 technique = static_cast<u8>(type < commit->getMaterialRenderer()->getTechniqueCount() ? type : 0);
  setMaterialInternal(commit, technique, mCommitAttributeMap);
  mFlags &= ~EDF_BATCHING_SWITCHED_OFF;
  drawPrimitives(mCommitVertexStreams.get(), CPrimitiveStream(0, 1, EPT_POINTS), 1, mCommitAttributeMap.get());
  if (previousMaterial)
    setMaterialInternal(previousMaterial, previousTechnique, previousMap);
  else
    setCurrentMaterial(nullptr, NO_TECHNIQUE, nullptr);
  if (batching) setOption(EVDO_BATCHING, true);
}

// ---- clean-up ----

void IVideoDriver::removeUnused() {
  TBX_ASSERT_MSG(thread::this_thread::isRenderContextOwner(), "Remove unused must be done on a render thread");
  // The drawer and the current material are let go first, so that what they alone hold can count
  // as unused in the steps below. Shader codes follow the shaders and renderers, whose removal may
  // drop a code's last user.
  if (mDrawer) mDrawer->reset();
  setMaterial(nullptr, nullptr);
  if (mShaderManager) mShaderManager->removeUnusedShaders();
  if (mMaterialRendererManager) mMaterialRendererManager->removeUnused();
  if (mShaderManager) mShaderManager->releaseUnusedCodes();
  if (mDriverRegistry) mDriverRegistry->removeUnused();
  // The framework's director joins and deletes stopped workers at once, so
  // no finished worker is left to delete here.
}

// Drops the driver's references to materials, buffers and batches before the managers are emptied.
// Managers the driver does not own keep their parameters and textures, as others may still use
// them.
void IVideoDriver::releaseResources() {
  mDrawer = nullptr;
  setCurrentMaterial(nullptr, NO_TECHNIQUE, nullptr);
  mLastMaterial = nullptr;
  mLastTechnique = NO_TECHNIQUE;
  for (IRenderTargetPtr& target : mWindowTargets) target = nullptr;
  mCommitVertexStreams = nullptr;
  mCommitAttributeMap = nullptr;
  mLineStreams = mListStreams = mQuadStreams = nullptr;
  mPositionBuffer = mColorBuffer = mIndexBuffer = nullptr;
  mTemporaryBuffers.clear();
  mCurrentBatch = nullptr;
  mBatchRing.clear();
  mBatchKey = nullptr;
  mBatchSourceMaterial = nullptr;
  mBatchSnapshotMaterial = nullptr;
  mBatchMaterial = nullptr;
  if ((mFlags & EDF_OWNS_GLOBAL_PARAMETER_MANAGER) && mGlobalParameterManager) {
    // Removes count consecutive ids: first 40 with count 12 covers 40 to 51. The value 0xFFFF
    // marks a range that is not registered, and storing it afterwards makes a second release
    // harmless.
    const auto removeRange = [&](u16& first, u32 count) {
      if (first == 0xFFFF) return;
      for (u32 i = 0; i < count; ++i) mGlobalParameterManager->removeParameter(static_cast<u16>(first + i));
      first = 0xFFFF;
    };
    removeRange(mFirstDynamicLightId, mDriverCaps.maxDynamicLights);
    removeRange(mSceneAmbientLightId, 1);
    removeRange(mColorMatrixId, 1);
    removeRange(mFirstFogId, 12);
    // This range spans two ids for each framebuffer texture unit, so 4 units make 8 parameters.
    removeRange(mFirstFramebufferId, 2u * mDriverCaps.fboTextureUnits);
    mBoundDynamicLightCount = 0;
  }
  if ((mFlags & EDF_OWNS_TEXTURE_MANAGER) && mTextureManager) mTextureManager->removeAll();
  if (mShaderManager) mShaderManager->releaseAll();
}

}  // namespace orvane::video
