// What the material renderer manager asks of the creator of a renderer while
// it is defined: the technique modifiers (switches the driver turns on for
// everything it draws), whether the definer declares every modified
// technique itself, and the shader of a pass under a modifier set.
#pragma once

#include "orvane/core/orvaneTypes.h"

namespace orvane::video {

// The description of a pass whose shader is still to be made.
struct SRenderPassDesc;

class IMaterialRendererFactory {
 public:
  virtual ~IMaterialRendererFactory() = default;

  // 0 to 7 modifiers.
  virtual u8 getTechniqueModifierCount() const = 0;
  virtual const char* getTechniqueModifierName(u8 modifier) const = 0;
  // True when the definer declares every modified technique by name ("Lit",
  // then "Lit|Fog" ...); false when the manager generates them.
  virtual bool isUsingExplicitDefinitions() const = 0;
  // Turns the description of a pass into the description of the same pass
  // under the modifier mask; false when that combination has no shader.
  virtual bool getShader(u8 baseTechnique, u8 pass, u8 techniqueModifierMask, SRenderPassDesc& desc) const = 0;
};

// The factory of renderers defined without one: no modifiers, explicit
// definitions. Asking it for a modifier name or a modified shader is a
// programming error.
class CNullMaterialRendererFactory : public IMaterialRendererFactory {
 public:
  static CNullMaterialRendererFactory& getInstance();

  u8 getTechniqueModifierCount() const override { return 0; }
  const char* getTechniqueModifierName(u8 modifier) const override;
  bool isUsingExplicitDefinitions() const override { return true; }
  bool getShader(u8 baseTechnique, u8 pass, u8 techniqueModifierMask, SRenderPassDesc& desc) const override;
};

}  // namespace orvane::video

namespace orvane::video {

class CMaterialRenderer;

// The factory of a renderer derived from another: it presents the source's
// modifiers of a mask, in the source's order, as the derived renderer's own.
// The derived renderer declares every technique itself.
class CSubsetMaterialRendererFactory : public IMaterialRendererFactory {
 public:
  CSubsetMaterialRendererFactory(const CMaterialRenderer& source, u8 modifierMask);

  u8 getTechniqueModifierCount() const override { return Count; }
  // The source's name of the kept modifier; an index past the count is
  // reported and answers null.
  const char* getTechniqueModifierName(u8 modifier) const override;
  bool isUsingExplicitDefinitions() const override { return true; }
  // Never asked: every technique is declared explicitly.
  bool getShader(u8 baseTechnique, u8 pass, u8 techniqueModifierMask, SRenderPassDesc& desc) const override;

 private:
  const CMaterialRenderer& mSource;
  u8 Count = 0;
  // The source modifier index of each kept modifier, ascending.
  u8 ModifierIDMap[8] = {};
};

}  // namespace orvane::video
