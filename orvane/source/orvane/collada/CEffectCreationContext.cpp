// The creation context of a renderer built from an effect: the effect's
// modifier definitions (the switches of the renderer and the shader defines
// each combination of them adds to a pass).
#include "orvane/collada/CEffectCreationContext.h"

#include "effectRecords.h"
#include "orvane/video/SRenderPassDesc.h"
#include "tbx/core/assert.h"

namespace orvane::collada {
namespace {

// One definition entry applied to a pass: source names, cleared and added
// defines per stage.
void applyEntry(const res::view& view, const u8* entry, video::SRenderPassDesc& pass) {
  // Round 0 edits the vertex stage and round 1 the fragment stage.
  for (u32 s = 0; s < 2; ++s) {
    const u8* stage = entry + s * SDefinitionEntry::kStageSize;
    video::ICodeShaderManager::SCodeDescription& code = s ? pass.FragmentStage : pass.VertexStage;
    const char* source = view.text(stage + SDefinitionEntry::kStageSource);
    // An entry without a source name leaves the file set earlier in place.
    if (source && *source) code.SourceFile = source;
    // The clear flags are counted from the entry, one byte per stage. Clearing must come before
    // the loop below, or it would wipe the entry's own defines.
    if (entry[SDefinitionEntry::kClear + s]) code.Options.clear();
    const res::array definitions = view.arrayOf(stage + SDefinitionEntry::kStageDefinitions, SDefinition::kSize);
    for (u32 d = 0; d < definitions.count; ++d) {
      const u8* definition = definitions.at(d, SDefinition::kSize);
      const char* name = view.text(definition + SDefinition::kName);
      if (!name || !*name) continue;
      const char* value = view.text(definition + SDefinition::kValue);
      // A define without a value is still set, as an empty string.
      code.Options[name] = value ? value : "";
    }
  }
}

// The entry that reference i of a table of references points at.
const u8* entryOf(const res::view& view, const u8* table, u32 i) {
  // The slot is checked before it is read: for i = 3, that is bytes 12 to 15 of the table.
  return table && view.holds(table + 4 * i, 4) ? view.reference(table + 4 * i, SDefinitionEntry::kSize) : nullptr;
}

}  // namespace

CEffectCreationContext::CEffectCreationContext(video::ICodeShaderManager*, CColladaDatabase& database,
                                               CColladaFactory*, const u8* definitions)
    : mDatabase(database), mDefinitions(definitions) {
  // A block that does not fit in the view counts as absent, so the other methods need only a null
  // test before reading its fields.
  if (mDefinitions && !mDatabase.getView().holds(mDefinitions, SModifierDefinitionBlock::kSize)) mDefinitions = nullptr;
}

u8 CEffectCreationContext::getTechniqueModifierCount() const {
  return mDefinitions ? mDefinitions[SModifierDefinitionBlock::kCount] : 0;
}

const char* CEffectCreationContext::getTechniqueModifierName(u8 modifier) const {
  TBX_ASSERT_MSG(modifier < getTechniqueModifierCount(), "invalid modifier query");
  // Without definitions the count is 0, so this also keeps a null block from being read below.
  // Null marks a bad index; a missing name gives an empty string.
  if (modifier >= getTechniqueModifierCount()) return nullptr;
  const res::view view = mDatabase.getView();
  const u8* names = view.reference(mDefinitions + SModifierDefinitionBlock::kModifiers,
                                   static_cast<size_t>(getTechniqueModifierCount()) * 8);
  const char* name = names ? view.text(names + 8 * modifier) : nullptr;
  return name ? name : "";
}

bool CEffectCreationContext::isUsingExplicitDefinitions() const {
  return !mDefinitions || res::read32(mDefinitions + SModifierDefinitionBlock::kGenerated) == 0;
}

// The first two arguments are ignored, and the result is true even if no entry matches the mask.
bool CEffectCreationContext::getShader(u8, u8, u8 techniqueModifierMask, video::SRenderPassDesc& desc) const {
  applyModifierDefinitions(techniqueModifierMask, desc);
  return true;
}

void CEffectCreationContext::applyModifierDefinitions(u8 modifiers, video::SRenderPassDesc& pass) const {
  TBX_ASSERT_MSG(!isUsingExplicitDefinitions(), "should never come here, logic error!!");
  if (isUsingExplicitDefinitions()) return;
  const res::view view = mDatabase.getView();
  // Room for one combination entry plus one for each of the eight bits.
  const u8* collected[9];
  u32 count = 0;
  u32 remaining = modifiers;

  // The first combination that lies within the requested bits.
  const u32 combinations = res::read32(mDefinitions + SModifierDefinitionBlock::kCombinationCount);
  const u8* masks = combinations ? view.reference(mDefinitions + SModifierDefinitionBlock::kMasks, combinations) : nullptr;
  const u8* table = masks ? view.reference(mDefinitions + SModifierDefinitionBlock::kCombinations,
                                           static_cast<size_t>(combinations) * 4)
                          : nullptr;
  for (u32 c = 0; table && c < combinations; ++c) {
    // A mask with a bit that was not requested is skipped. For modifiers 0b0111 and masks 0b1000,
    // 0b0011, 0b0111, the second wins and leaves 0b0100 for the bit loop; the exact match is not
    // reached, so table order matters.
    if (masks[c] & ~remaining) continue;
    if (const u8* entry = entryOf(view, table, c)) collected[count++] = entry;
    // These bits are spent even if the entry did not resolve, so their per-bit entries are not
    // added.
    remaining &= ~static_cast<u32>(masks[c]);
    break;
  }
  // Then one entry per remaining bit, from bit 0.
  const u8 bits = getTechniqueModifierCount();
  const u8* perBit = bits ? view.reference(mDefinitions + SModifierDefinitionBlock::kPerBit, static_cast<size_t>(bits) * 4)
                          : nullptr;
  for (u32 b = 0; b < 8; ++b) {
    if (!(remaining & (1u << b))) continue;
    if (b >= bits || !perBit) continue;
    if (const u8* entry = entryOf(view, perBit, b)) collected[count++] = entry;
  }
  // The order counts: a later entry can replace a source or define of an earlier one, and its
  // clear flag drops the defines gathered so far.
  for (u32 i = 0; i < count; ++i) applyEntry(view, collected[i], pass);
}

}  // namespace orvane::collada
