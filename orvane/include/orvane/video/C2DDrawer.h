// The video driver's 2D drawer: images, textures and rectangles in screen
// pixels through three materials of the built-in renderers, handed to the
// driver's quad drawing as one quad each.
#pragma once

#include "orvane/IReferenceCounted.h"
#include "orvane/core/SColor.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/position2d.h"
#include "orvane/core/rect.h"
#include "orvane/video/CMaterial.h"

namespace orvane::video {

class IVideoDriver;
class ITexture;

// The names of the built-in material renderers by id, 0 to 17 (17 is
// "Invalid"); the material renderer manager and the editor list them.
const char* const* getBuiltInRendererNames();
constexpr u32 BUILT_IN_RENDERER_NAME_COUNT = 18;

class C2DDrawer : public IReferenceCounted {
 public:
  // The driver owns the drawer, which keeps a plain pointer back to it: a
  // counted one would keep the driver alive for ever.
  explicit C2DDrawer(IVideoDriver* driver);
  ~C2DDrawer() override;

  // The material for a draw of the texture (untextured without one; the
  // alpha material with useAlpha), the texture set into it.
  CMaterialPtr getMaterialFor(ITexture* texture, bool useAlpha);
  // As getMaterialFor; base technique 1 for a split texture, else 0, and
  // made current on the driver. Null when the built-in renderers are missing.
  CMaterialPtr setMaterialFor(ITexture* texture, bool useAlpha);

  // The source rectangle (texels) of the texture stretched over the
  // destination, tinted by the corner colours (left-top, right-top,
  // right-bottom, left-bottom; four white without them) and cut by the clip.
  void draw2DImage(ITexture* texture, const core::rect<s32>& destination, const core::rect<s32>& source,
                   const core::rect<s32>* clip, const SColor* colors, bool useAlpha);
  // The source rectangle unstretched with its upper-left corner at the
  // position, tinted by the colour.
  void draw2DImageAt(ITexture* texture, const core::position2d<s32>& position, const core::rect<s32>& source,
                     const core::rect<s32>* clip, SColor color, bool useAlpha);
  // The whole texture at the position, untinted, without its alpha.
  void draw2DTexture(ITexture* texture, const core::position2d<s32>& position);
  void draw2DRectangle(SColor color, const core::rect<s32>& rectangle, const core::rect<s32>* clip);
  // Corner colours as the rectangle's left-up, right-up, left-down and
  // right-down.
  void draw2DRectangle(const core::rect<s32>& rectangle, SColor leftUp, SColor rightUp, SColor leftDown,
                       SColor rightDown, const core::rect<s32>* clip);

  // Lets go of the textures the materials hold (and their split technique),
  // after the driver's pending batch is drawn when a scene is open.
  void reset();

  bool isReady() const { return mReady; }
  // The id of the material's first texture parameter; -1 without one.
  static s32 findTextureParameter(const CMaterial& material);
  // A parameter id of a material without a texture parameter.
  static constexpr u16 NO_PARAMETER = 0xFFFF;
  u16 getAlphaTextureParameter() const { return mAlphaTextureParameter; }
  u16 getTextureParameter() const { return mTextureParameter; }
  const CMaterialPtr& getUntexturedMaterial() const { return mUntexturedMaterial; }
  const CMaterialPtr& getAlphaMaterial() const { return mAlphaMaterial; }
  const CMaterialPtr& getTexturedMaterial() const { return mTexturedMaterial; }

 private:
  // Makes the three materials once; false (logged once) while a built-in
  // renderer is missing.
  bool createMaterials();
  // The material for the texture made current and the quad handed to the
  // driver, in 2D mode (entered and left around it when the caller is
  // outside).
  void drawQuad(ITexture* texture, bool useAlpha, const core::rect<s32>& destination,
                const core::rect<s32>& source, const SColor (&colors)[4], const core::rect<s32>* clip);

  IVideoDriver* mDriver;
  CMaterialPtr mUntexturedMaterial;
  CMaterialPtr mAlphaMaterial;
  u16 mAlphaTextureParameter = 0;
  CMaterialPtr mTexturedMaterial;
  u16 mTextureParameter = 0;
  bool mReady = false;
  bool mReportedMissing = false;
};

using C2DDrawerPtr = boost::intrusive_ptr<C2DDrawer>;

}  // namespace orvane::video
