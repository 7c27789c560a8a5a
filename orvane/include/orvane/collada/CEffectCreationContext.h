// Building material renderers from the effects of a binary COLLADA document:
// the technique map that picks, per technique modifier (quality level such
// as "LowEnd"), the effect techniques a renderer gets; the creation context
// through which the video core asks about the effect's modifier definitions
// while the renderer is defined; and the setting of material parameters and
// renderer defaults from document values.
#pragma once

#include <vector>

#include "orvane/collada/CColladaDatabase.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/video/IMaterialRendererFactory.h"

namespace orvane::video {
class CMaterial;
class CMaterialRenderer;
class ICodeShaderManager;
}  // namespace orvane::video

namespace orvane::collada {

class CColladaFactory;
class CRootSceneNode;

// The techniques a renderer gets from one effect: their names and, per
// name, the index of the profile technique that implements it under the
// chosen modifier. Empty (all zero) when the effect has no mapping.
struct STechniqueMap {
  const char** Names = nullptr;
  void (*ReleaseNames)(const char** names, void* data) = nullptr;
  void* NamesData = nullptr;
  const u8* Row = nullptr;
  void (*ReleaseRow)(const u8* row, void* data) = nullptr;
  void* RowData = nullptr;
  u32 Count = 0;

  // Calls the release functions that are set and empties the map.
  void release();
};

// One effect a renderer is built from, with the database it lies in.
struct SEffectSource {
  CColladaDatabase Database;
  const u8* Effect = nullptr;
};
using SEffectSourceList = std::vector<SEffectSource>;

// The video core's view of an effect's modifier definitions for one renderer
// build: the modifiers (switches), whether every modified technique is
// declared by the effect, and the shader options of a pass under a set of
// modifiers.
class CEffectCreationContext : public video::IMaterialRendererFactory {
 public:
  // Every renderer build hands over its shader manager and factory too; the
  // modifier definitions need neither.
  CEffectCreationContext(video::ICodeShaderManager* shaders, CColladaDatabase& database, CColladaFactory* factory,
                         const u8* definitions);

  u8 getTechniqueModifierCount() const override;
  // The modifier's name; an index past the count is reported and answers null.
  const char* getTechniqueModifierName(u8 modifier) const override;
  bool isUsingExplicitDefinitions() const override;
  // Applies the definitions of the modifier bits to the pass description.
  bool getShader(u8 baseTechnique, u8 pass, u8 techniqueModifierMask, video::SRenderPassDesc& desc) const override;

  // The definition entries of the modifier bits, in order, applied to the
  // pass: the first combination whose mask lies within the bits, then one
  // entry per remaining bit from bit 0.
  void applyModifierDefinitions(u8 modifiers, video::SRenderPassDesc& pass) const;

 private:
  CColladaDatabase& mDatabase;
  const u8* mDefinitions;
};

// Sets parameter `index` of the material from a document value block (an
// SSetParam's value, or a new parameter's default), with the type checks,
// conversions and messages of document values.
void setParameterFromDocument(CColladaDatabase& database, video::CMaterial& material, u16 index,
                              const u8* value, u32 documentType, CRootSceneNode* root);

}  // namespace orvane::collada
