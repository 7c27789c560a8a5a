// The 2D drawer: picks one of its three built-in materials for each image,
// texture or rectangle, makes it current and hands the quad to the driver.
#include "orvane/video/C2DDrawer.h"

#include <cstdint>
#include <cstdlib>

#include "orvane/os.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/ITexture.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace orvane::video {

// Draws 2D quads with three materials that are created on first need and then shared by later
// draws. Images and rectangles are reduced to four corner colours and end in drawQuad, which makes
// sure 2D mode is on, has setMaterialFor put the texture and technique into the shared material,
// and passes the quad to the driver. Since a texture stays in its material after the draw, reset
// is what lets go of it. A failed creation is tried again at the next draw.
const char* const* getBuiltInRendererNames() {
  static const char* const* names = [] {
    static const char* table[BUILT_IN_RENDERER_NAME_COUNT];
    for (u32 id = 0; id < BUILT_IN_RENDERER_NAME_COUNT; ++id)
      table[id] = getBuiltinMaterialRendererName(static_cast<u8>(id));
    return table;
  }();
  return names;
}

// Gives the id of the first texture parameter and skips ids that have no definition. The -1 for
// "none" is turned into NO_PARAMETER by createMaterials.
s32 C2DDrawer::findTextureParameter(const CMaterial& material) {
  for (u16 id = 0; id < material.getParameterCount(); ++id) {
    const SShaderParameterDef* def = material.getParameterDef(id);
    if (def && def->Type == ESPT_TEXTURE) return id;
  }
  return -1;
}

C2DDrawer::C2DDrawer(IVideoDriver* driver) : mDriver(driver) {
  TBX_ASSERT_MSG(driver != nullptr, "2D drawer without a driver");
}

C2DDrawer::~C2DDrawer() = default;

// Works all or nothing: the members are assigned only once all three materials exist, so a failed
// attempt leaves the drawer as it was and can be repeated.
bool C2DDrawer::createMaterials() {
  if (mReady) return true;
  CMaterialRendererManager* manager = mDriver ? mDriver->getMaterialRendererManager() : nullptr;
  if (!manager) return false;
  const auto make = [&](E_BUILTIN_MATERIAL_RENDERER id, const char* name) {
    CMaterialPtr material = manager->createMaterialInstance(mDriver, id, 0, name);
    // Logged once per drawer, because creation is retried at each draw while it fails and would
    // otherwise fill the log.
    if (!material && !mReportedMissing) {
      mReportedMissing = true;
      os::logf(ELL_ERROR, "2D drawing: built-in renderer %u is missing", static_cast<u32>(id));
    }
    return material;
  };
  // Each material is made only if the one before it succeeded, so testing the last one covers all
  // three.
  CMaterialPtr untextured = make(EBMR_UNLIT_NON_TEXTURED_BLEND_NO_DEPTH, "2D untextured");
  CMaterialPtr alpha =
      untextured ? make(EBMR_UNLIT_TEXTURED_BLEND_TEXTURE_ALPHA_NO_CULLING_NO_DEPTH, "2D alpha") : nullptr;
  CMaterialPtr textured = alpha ? make(EBMR_UNLIT_TEXTURED_BLEND_NO_DEPTH, "2D textured") : nullptr;
  if (!textured) return false;
  const s32 alphaTexture = findTextureParameter(*alpha), texture = findTextureParameter(*textured);
  mUntexturedMaterial = untextured;
  mAlphaMaterial = alpha;
  // A material without a texture parameter is still accepted; getMaterialFor then just skips
  // setting the texture.
  mAlphaTextureParameter = alphaTexture < 0 ? NO_PARAMETER : static_cast<u16>(alphaTexture);
  mTexturedMaterial = textured;
  mTextureParameter = texture < 0 ? NO_PARAMETER : static_cast<u16>(texture);
  mReady = true;
  return true;
}

// The result is shared, not a fresh instance: its texture is replaced by the next call with the
// same useAlpha. Without a texture, useAlpha has no effect.
CMaterialPtr C2DDrawer::getMaterialFor(ITexture* texture, bool useAlpha) {
  TBX_ASSERT_MSG(mDriver != nullptr, "2D drawer without a driver");
  if (!createMaterials()) return nullptr;
  if (!texture) return mUntexturedMaterial;
  const CMaterialPtr& material = useAlpha ? mAlphaMaterial : mTexturedMaterial;
  const u16 parameter = useAlpha ? mAlphaTextureParameter : mTextureParameter;
  if (parameter != NO_PARAMETER) material->setParameter(parameter, 0, texture);
  return material;
}

CMaterialPtr C2DDrawer::setMaterialFor(ITexture* texture, bool useAlpha) {
  CMaterialPtr material = getMaterialFor(texture, useAlpha);
  if (!material) return nullptr;
  const bool split = texture && texture->getDescription().Split != 0;
  // Set on every call, including back to 0, since the previous user of the shared material may
  // have left technique 1 behind.
  material->setBaseTechnique(split ? 1 : 0);
  mDriver->setMaterial(material);
  return material;
}

void C2DDrawer::drawQuad(ITexture* texture, bool useAlpha, const core::rect<s32>& destination,
                         const core::rect<s32>& source, const SColor (&colors)[4],
                         const core::rect<s32>* clip) {
  // 2D mode first: entering it draws what is pending, which must not be the
  // quad's material half set up.
  const bool bracket = mDriver->getMode2D() != 1;
  // Opened only when 2D mode is not on yet, so a caller that already entered it keeps its own
  // bracket open across many quads.
  if (bracket) mDriver->begin2D();
  // Without a material nothing is drawn, but end2D below still runs and the bracket stays
  // balanced.
  if (setMaterialFor(texture, useAlpha)) mDriver->draw2DImageQuad(destination, source, colors, clip);
  if (bracket) mDriver->end2D();
}

void C2DDrawer::draw2DImage(ITexture* texture, const core::rect<s32>& destination,
                            const core::rect<s32>& source, const core::rect<s32>* clip, const SColor* colors,
                            bool useAlpha) {
  TBX_ASSERT_MSG(texture != nullptr, "draw2DImage without a texture");
  if (!texture) return;
  const SColor white(0xFFFFFFFFu);
  // When given, colors must point to four entries in the order left up, right up, right down, left
  // down. Null means white at each corner.
  const SColor corners[4] = {colors ? colors[0] : white, colors ? colors[1] : white,
                             colors ? colors[2] : white, colors ? colors[3] : white};
  drawQuad(texture, useAlpha, destination, source, corners, clip);
}

void C2DDrawer::draw2DImageAt(ITexture* texture, const core::position2d<s32>& position,
                              const core::rect<s32>& source, const core::rect<s32>* clip, SColor color,
                              bool useAlpha) {
  TBX_ASSERT_MSG(texture != nullptr, "draw2DImageAt without a texture");
  if (!texture) return;
  // The source's sides as given, whichever way its corners run; a
  // destination that would end beyond s32 is not drawn.
  const s64 width = std::llabs(static_cast<s64>(source.LowerRightCorner.X) - source.UpperLeftCorner.X);
  // A source from (64, 32) to (0, 0) gives width 64 and height 32, so at position (10, 10) the
  // destination is (10, 10, 74, 42). The source is passed on with its corners unswapped.
  const s64 height = std::llabs(static_cast<s64>(source.LowerRightCorner.Y) - source.UpperLeftCorner.Y);
  const s64 right = position.X + width, bottom = position.Y + height;
  // The sums are 64-bit, so they can't wrap before this test: X 2147483600 plus width 100 is
  // 2147483700, above 2147483647, and the image is skipped.
  if (right > INT32_MAX || bottom > INT32_MAX) return;
  const core::rect<s32> destination(position.X, position.Y, static_cast<s32>(right),
                                    static_cast<s32>(bottom));
  const SColor corners[4] = {color, color, color, color};
  drawQuad(texture, useAlpha, destination, source, corners, clip);
}

void C2DDrawer::draw2DTexture(ITexture* texture, const core::position2d<s32>& position) {
  // The null checks only keep the size calls off a null texture; draw2DImageAt then asserts and
  // returns.
  const core::rect<s32> whole(0, 0, texture ? texture->getWidth() : 0, texture ? texture->getHeight() : 0);
  draw2DImageAt(texture, position, whole, nullptr, SColor(0xFFFFFFFFu), false);
}

void C2DDrawer::draw2DRectangle(SColor color, const core::rect<s32>& rectangle, const core::rect<s32>* clip) {
  draw2DRectangle(rectangle, color, color, color, color, clip);
}

void C2DDrawer::draw2DRectangle(const core::rect<s32>& rectangle, SColor leftUp, SColor rightUp,
                                SColor leftDown, SColor rightDown, const core::rect<s32>* clip) {
  // The parameters come row by row, while the quad takes its corners going round, so the lower two
  // change places.
  const SColor corners[4] = {leftUp, rightUp, rightDown, leftDown};
  drawQuad(nullptr, false, rectangle, core::rect<s32>(0, 0, 0, 0), corners, clip);
}

void C2DDrawer::reset() {
  TBX_ASSERT_MSG(mDriver != nullptr, "2D drawer without a driver");
  if (!mDriver) return;
  // Runs before the clearing below, so whatever the flush still draws finds the textures and
  // techniques in place.
  if (mDriver->getFlags(EDF_IN_SCENE)) mDriver->flush(1);
  if (!mReady) return;
  const auto clear = [](const CMaterialPtr& material, u16 parameter) {
    if (parameter != NO_PARAMETER) material->setParameter(parameter, 0, static_cast<ITexture*>(nullptr));
    material->setBaseTechnique(0);
  };
  // The untextured material needs no clearing: it never receives a texture, and setMaterialFor
  // gives it technique 0 only.
  clear(mAlphaMaterial, mAlphaTextureParameter);
  clear(mTexturedMaterial, mTextureParameter);
}

}  // namespace orvane::video
