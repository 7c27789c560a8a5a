// Material renderers: the layout of the one block that holds a renderer (its
// techniques, parameters, default values, state keys, modifier names, passes,
// binding tables and name), its destruction, its look-ups and the technique
// state keys; and the value-type table that parameter storage follows.
#include "orvane/video/CMaterialRenderer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "orvane/core/orvaneAlloc.h"
#include "orvane/io/CAttributes.h"
#include "orvane/video/CGlobalMaterialParameterManager.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/IMaterialRendererFactory.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"
#include "tbx/core/hash.h"
#include "parameterAttributes.h"

namespace orvane::video {
namespace {

// Bytes per element in a parameter block, by value type.
constexpr u8 VALUE_TYPE_SIZES[ESPVT_COUNT] = {
    1,  2,  3,  4,      // ubyte .. ubyte4
    4,  8,  12, 16,     // int .. int4
    4,  8,  12, 16,     // float .. float4
    16, 36, 4,          // float2x2, float3x3, float4x4 (a matrix-pool handle)
    4,  4,  4,  4,  4,  // samplers (texture handles)
    4,  16, 4,          // color, colorf, light (a light handle)
};

// Bit s of entry t: a value of type s may be written into a parameter of type t.
constexpr u32 bit(u8 type) { return 1u << type; }
// These three types may be written into one another. That says nothing about their bytes: a color
// element takes 4 bytes while a colorf takes 16, so an accepted value may still need converting
// before it is stored.
constexpr u32 COLOR_LIKE = bit(ESPVT_FLOAT_VECTOR_4) | bit(ESPVT_COLOR) | bit(ESPVT_COLORF);
// Outside the color-like group a type accepts itself alone: a float4 target takes a color, but a
// float3 target takes nothing except a float3.
constexpr u32 acceptedSources(u8 target) {
  return (target == ESPVT_FLOAT_VECTOR_4 || target == ESPVT_COLOR || target == ESPVT_COLORF) ? COLOR_LIKE
                                                                                             : bit(target);
}

// Look-ups that return a string by reference need an object that outlives the call, so an
// out-of-range modifier gets this one.
const core::SSharedString NULL_NAME;

// The alignment must be a power of two for the mask to work: offset 13 with alignment 8 gives (13
// + 7) & ~7 = 16, and an offset that is already a multiple stays as it is.
size_t alignUp(size_t offset, size_t alignment) { return (offset + alignment - 1) & ~(alignment - 1); }

// Adds both stages, leading automatic parameters included; pair counts are worked out by
// subtracting from this total.
u16 totalParameterCount(const IShader& shader) {
  return static_cast<u16>(shader.getParameterCount(ESS_VERTEX, ESPS_MAIN) +
                          shader.getParameterCount(ESS_FRAGMENT, ESPS_MAIN));
}

// What the driver feeds of a pass: every engine-supplied parameter, and every
// bindable one whose slot is unbound.
u16 countAutomatic(const SMaterialRendererPassSource& pass) {
  const IShader& shader = *pass.Shader;
  u32 automatic = 0;
  // The slot index skips the leading automatic parameters and runs on from the vertex stage into
  // the fragment stage, as the binding list does. With 5 parameters, 2 of them leading, and one of
  // the 3 slots unbound, the result is 2 + 1 = 3.
  u32 slot = 0;
  for (u8 stage = 0; stage < ESS_COUNT; ++stage) {
    const u16 count = shader.getParameterCount(stage, ESPS_MAIN);
    const u16 first = shader.getAutomaticParameterCount(stage, ESPS_MAIN);
    automatic += first;
    for (u16 i = first; i < count; ++i, ++slot)
      if (!pass.BindingSlots || pass.BindingSlots[slot] == SRenderPass::UNBOUND) ++automatic;
  }
  return static_cast<u16>(automatic);
}

// Both allocate and the constructor take the count from here, so the room reserved for modifier
// names matches the number of names built there.
u8 modifierCountOf(const SMaterialRendererSource& source) {
  return source.Factory ? source.Factory->getTechniqueModifierCount() : 0;
}

// The pair list's order: the ordinary local pairs, then the special local
// ones, then the global ones.
enum EPairClass : u8 { ORDINARY, SPECIAL, GLOBAL };

// Local pairs that feed a texture, a light or a texture property go after
// the ordinary ones (so do texture-coordinate modifiers tied to a unit).
bool isSpecialType(u8 rendererType) {
  return rendererType == ESPT_TEXTURE || rendererType == ESPT_LIGHT || rendererType == ESPT_FRAMEBUFFER_COLOR ||
         rendererType == ESPT_FRAMEBUFFER_DEPTH || isTexturePropertyType(rendererType);
}

}  // namespace

// Where each part of the block starts, worked out once by allocate.
struct CMaterialRenderer::SLayout {
  size_t Techniques = 0;
  size_t Parameters = 0;
  // Byte offset of the default value block, which is kept 16-byte aligned.
  size_t Defaults = 0;
  size_t Keys = 0;
  size_t Modifiers = 0;
  size_t Passes = 0;
  // Binding pairs of all passes, end to end, one u32 for a bound shader parameter.
  size_t Pairs = 0;
  // Holds u16 entries: for one pass after another, its copied binding list followed by its
  // automatic list.
  size_t Lists = 0;
  // Also marks the end of the lists, which the constructor uses as a bound in its asserts.
  size_t Name = 0;
  size_t Total = 0;
};

namespace {

// Places the parts one after another, rounding the running offset up to what the next part needs.
// The constructor rebuilds its pointers from these offsets and fills the parts with the same
// counts, so a part added here has to be added there as well.
CMaterialRenderer::SLayout layoutBlock(const SMaterialRendererSource& source, u8 modifierCount, u32 passCount,
                                       u32 pairCount, u32 listLength) {
  CMaterialRenderer::SLayout layout;
  size_t offset = alignUp(sizeof(CMaterialRenderer), alignof(STechnique));
  layout.Techniques = offset;
  offset = alignUp(offset + sizeof(STechnique) * source.TechniqueCount, alignof(SShaderParameterDef));
  layout.Parameters = offset;
  // The value block gets 16 bytes of alignment whatever the size of the definitions before it.
  offset = alignUp(offset + sizeof(SShaderParameterDef) * source.ParameterCount, 16);
  layout.Defaults = offset;
  offset = alignUp(offset + source.DefaultValueSize, alignof(u32));
  layout.Keys = offset;
  offset = alignUp(offset + sizeof(u32) * source.TechniqueCount, alignof(core::SSharedString));
  layout.Modifiers = offset;
  offset = alignUp(offset + sizeof(core::SSharedString) * modifierCount, alignof(SRenderPass));
  layout.Passes = offset;
  offset = alignUp(offset + sizeof(SRenderPass) * passCount, alignof(u32));
  layout.Pairs = offset;
  // No rounding is needed from here on: u32 pairs end on a boundary that suits u16 lists, and the
  // name is plain bytes. With 3 pairs at offset 400 the lists start at 412, 5 list entries put the
  // name at 422, and a three-letter name with its terminator ends at 426.
  offset += sizeof(u32) * pairCount;
  layout.Lists = offset;
  offset += sizeof(u16) * listLength;
  layout.Name = offset;
  offset += std::strlen(source.Name) + 1;
  // Rounds the total as well, so the 426 bytes of such a block become 432 where the largest
  // alignment is 16.
  layout.Total = alignUp(offset, alignof(std::max_align_t));
  return layout;
}

}  // namespace

// An unknown type has size 0, so a range computed from it is empty. A float3x3 counts as 36 bytes,
// nine packed floats, whereas a float4x4 counts as 4 because the block holds just its handle.
u32 getShaderParameterValueTypeSize(u8 valueType) {
  return valueType < ESPVT_COUNT ? VALUE_TYPE_SIZES[valueType] : 0;
}

bool isShaderParameterValueTypeConvertible(u8 sourceType, u8 targetType) {
  TBX_ASSERT(sourceType < ESPVT_COUNT);
  TBX_ASSERT(targetType < ESPVT_COUNT);
  // Repeats the asserted condition for builds without asserts, where a type out of range would
  // otherwise go on to be used as a shift count.
  if (sourceType >= ESPVT_COUNT || targetType >= ESPVT_COUNT) return false;
  // Tests the source's bit in the target's mask; swapping the two arguments gives the same answer,
  // because the color-like group is symmetric.
  return (acceptedSources(targetType) & bit(sourceType)) != 0;
}

// ---- passes ------------------------------------------------------------------

SRenderPass::SRenderPass(const SRenderState& renderState, IShader* shader, const u16* definitionList,
                         const u32* pairs, const u16* automaticList, u16 ordinaryPairCount, u16 specialPairCount,
                         u16 automaticCount)
    : RenderState(renderState),
      Shader(shader),
      DefinitionList(definitionList),
      Pairs(pairs),
      AutomaticList(automaticList),
      OrdinaryPairCount(ordinaryPairCount),
      SpecialPairCount(specialPairCount),
      AutomaticCount(automaticCount) {}

// The total is derived instead of stored: 12 shader parameters with 4 fed by the driver leave 8
// pairs. If 5 of those are ordinary and 2 special, the last one is global. A pass without a shader
// has no pairs.
u16 SRenderPass::getPairCount() const {
  return Shader ? static_cast<u16>(totalParameterCount(*Shader) - AutomaticCount) : 0;
}

void SRenderPass::setRenderState(const SRenderState& renderState) {
  // Setting an equal state leaves both flags alone, so the technique's cached state key stays
  // valid and is not computed again.
  if (RenderState == renderState) return;
  RenderState = renderState;
  RenderStateChanged = 1;
  // Read by getTechniqueStateKey, which then hashes the new state; the hash is left until someone
  // asks for the key.
  RenderStateHashDirty = 1;
}

void SRenderPass::serializeAttributes(io::CAttributes* attributes, const u32* options) const {
  if (!attributes) return;
  // The shader is written just when the caller passes options with the details bit; null options
  // mean the short form.
  if (options && (*options & CMaterialRenderer::SERIALIZE_DETAILS)) {
    TBX_ASSERT_MSG(Shader != nullptr, "px != 0");
    attributes->beginGroup("Shader");
    if (Shader) Shader->serializeAttributes(attributes);
    attributes->endGroup();
  }
  attributes->beginGroup("Render States");
  RenderState.serializeAttributes(attributes);
  attributes->endGroup();
}

// ---- construction ----------------------------------------------------------

bool CMaterialRenderer::allocate(CMaterialRendererPtr& out, const SMaterialRendererSource& source) {
  // Measures first, then makes one allocation and builds the renderer in it. Clearing the output
  // here means that a false return leaves it null, whichever step failed.
  out = nullptr;
  u32 passCount = 0;
  u32 pairCount = 0;
  u32 listLength = 0;
  // This count has to agree with what the constructor writes for the same source, since its
  // cursors run through regions of exactly these sizes.
  for (u32 t = 0; t < source.TechniqueCount; ++t) {
    const SMaterialRendererTechniqueSource& technique = source.Techniques[t];
    passCount += technique.PassCount;
    for (u8 p = 0; p < technique.PassCount; ++p) {
      const SMaterialRendererPassSource& pass = technique.Passes[p];
      TBX_ASSERT(pass.Shader != nullptr);
      if (!pass.Shader) return false;
      const u16 total = totalParameterCount(*pass.Shader);
      const u16 automatic = countAutomatic(pass);
      // A pass without binding slots stores no definition list, so it needs room for its automatic
      // entries alone.
      const u16 bindable = pass.BindingSlots ? pass.Shader->getMaterialParameterCount(ESPS_MAIN) : 0;
      // For a pass with 10 parameters, 3 of them leading automatic and 2 of the other 7 unbound, 5
      // are automatic: it adds 10 - 5 = 5 pairs and 7 + 5 = 12 list entries.
      pairCount += total - automatic;
      listLength += bindable + automatic;
    }
  }
  const SLayout layout = layoutBlock(source, modifierCountOf(source), passCount, pairCount, listLength);
  void* block = OrvaneAlloc(layout.Total, 0);
  if (!block) return false;
  // The renderer sits at the very start of the block, so its address is also the address to free.
  out = new (block) CMaterialRenderer(source, layout);
  return true;
}

// Matches the OrvaneAlloc in allocate. Deleting a renderer runs the destructor and then returns
// the header and all its parts in one call.
void CMaterialRenderer::operator delete(void* block) { FreeMemory(block); }

// Fills a block that allocate has measured; source and layout must be the pair used there. The
// parts begin as raw memory, so objects with constructors are built in place, and the destructor
// has to take them down by hand.
CMaterialRenderer::CMaterialRenderer(const SMaterialRendererSource& source, const SLayout& layout)
    : mDriver(source.Driver),
      mName(nullptr),
      mID(source.ID),
      mParameterCount(source.ParameterCount),
      mModifierCount(modifierCountOf(source)),
      mTechniqueCount(static_cast<u8>(source.TechniqueCount)),
      mDefaultValueSize(source.DefaultValueSize),
      mBlockSize(static_cast<u32>(layout.Total)) {
  TBX_ASSERT(source.TechniqueCount <= 255);
  // The layout's offsets count from the object itself, which is why the constructor works only for
  // a renderer placed at the start of its block.
  u8* base = reinterpret_cast<u8*>(this);
  mTechniques = reinterpret_cast<STechnique*>(base + layout.Techniques);
  mParameters = reinterpret_cast<SShaderParameterDef*>(base + layout.Parameters);
  mDefaultValues = base + layout.Defaults;
  mTechniqueStateKeys = reinterpret_cast<u32*>(base + layout.Keys);
  mModifierNames = reinterpret_cast<core::SSharedString*>(base + layout.Modifiers);
  mPasses = reinterpret_cast<SRenderPass*>(base + layout.Passes);
  u32* pairs = reinterpret_cast<u32*>(base + layout.Pairs);
  u16* lists = reinterpret_cast<u16*>(base + layout.Lists);
  char* name = reinterpret_cast<char*>(base + layout.Name);
  // Pairs end where the lists begin and the lists end where the name begins; the asserts below
  // compare the moving cursors with these two limits.
  const u32* const pairsEnd = reinterpret_cast<const u32*>(base + layout.Lists);
  const u16* const listsEnd = reinterpret_cast<const u16*>(base + layout.Name);

  for (u8 m = 0; m < mModifierCount; ++m)
    new (&mModifierNames[m]) core::SSharedString(source.Factory->getTechniqueModifierName(m));
  // The target has never been constructed, so plain assignment would treat garbage names as live
  // strings; this copy constructs them instead.
  std::uninitialized_copy_n(source.Parameters, mParameterCount, mParameters);

  // Without a driver or a manager, global bindings are still stored in the pass but their uses are
  // not counted.
  CGlobalMaterialParameterManager* globals = mDriver ? mDriver->getGlobalMaterialParameterManager() : nullptr;
  // Passes of all techniques are laid end to end in technique order. getPassCount depends on that
  // to find the total from the last technique.
  SRenderPass* nextPass = mPasses;
  for (u32 t = 0; t < source.TechniqueCount; ++t) {
    const SMaterialRendererTechniqueSource& technique = source.Techniques[t];
    SRenderPass* firstPass = nextPass;
    for (u8 p = 0; p < technique.PassCount; ++p) {
      const SMaterialRendererPassSource& definition = technique.Passes[p];
      IShader& shader = *definition.Shader;
      u16 counts[ESS_COUNT];
      u16 leading[ESS_COUNT];
      u16 bindable = 0;
      for (u8 stage = 0; stage < ESS_COUNT; ++stage) {
        counts[stage] = shader.getParameterCount(stage, ESPS_MAIN);
        leading[stage] = shader.getAutomaticParameterCount(stage, ESPS_MAIN);
        // What is left after the leading automatic parameters of both stages is the length of the
        // pass's binding list.
        bindable = static_cast<u16>(bindable + counts[stage] - leading[stage]);
      }
      const u16* slots = definition.BindingSlots;
      // A pass without a binding list lets the driver feed everything.
      TBX_ASSERT(slots || bindable == 0);

      // Stays null for a pass with no bindings; the look-ups by pass test for that before they
      // read the list.
      const u16* definitionList = nullptr;
      if (slots && bindable != 0) {
        TBX_ASSERT(lists + bindable <= listsEnd);
        // The pass points at this copy in the block, so it does not depend on the source's array
        // after construction. Unbound slots are copied too, which keeps positions in the list
        // equal to slot numbers.
        std::memcpy(lists, slots, sizeof(u16) * bindable);
        definitionList = lists;
        lists += bindable;
      }

      // The class of a bound slot; a texture-coordinate modifier is special
      // when its shader parameter is tied to a texture unit.
      const auto classOf = [&](u16 value, u16 index, u8 stage) -> u8 {
        // Has to be tested before the table is indexed: a global value names a parameter of the
        // manager and not an entry of mParameters.
        if (value & SRenderPass::GLOBAL_BINDING) return GLOBAL;
        const u8 type = mParameters[value].Type;
        if (isSpecialType(type)) return SPECIAL;
        if (isTexCoordModifierType(type) &&
            shader.getParameter(index, stage, ESPS_MAIN)->SubID != SShaderParameterDef::UNSET)
          return SPECIAL;
        return ORDINARY;
      };

      // The first walk writes the automatic list, counts the pairs of each
      // class and adds the global parameters' uses; the second writes the
      // pairs in their final order: ordinary, special, global.
      u16* automaticList = lists;
      // Automatic entries are written at the list cursor, right behind the definition list, but
      // the cursor moves on only once their number is known.
      u16 automaticWritten = 0;
      u16 pairCounts[3] = {};
      u32 slot = 0;
      for (u8 stage = 0; stage < ESS_COUNT; ++stage) {
        const u16 stageBits = static_cast<u16>(stage << SRenderPass::STAGE_SHIFT);
        // Leading parameters have no slot in the binding list, so they are entered without
        // advancing slot. An entry combines the parameter's index within its stage with the stage
        // bits.
        for (u16 i = 0; i < leading[stage]; ++i) automaticList[automaticWritten++] = static_cast<u16>(i | stageBits);
        for (u16 i = leading[stage]; i < counts[stage]; ++i, ++slot) {
          // With no binding list the value reads as unbound throughout, which sends all bindable
          // parameters down the automatic path.
          const u16 value = slots ? slots[slot] : SRenderPass::UNBOUND;
          if (value == SRenderPass::UNBOUND) {
            // The driver feeds lights, fog, frame buffers and the like, and
            // texture properties whose texture it feeds.
            TBX_ASSERT(shader.getParameter(i, stage, ESPS_MAIN)->Type >= ESPT_LIGHT &&
                       shader.getParameter(i, stage, ESPS_MAIN)->Type <= ESPT_TEXTURE_SCALE_OFFSET);
            automaticList[automaticWritten++] = static_cast<u16>(i | stageBits);
            continue;
          }
          if (!(value & SRenderPass::GLOBAL_BINDING)) {
            TBX_ASSERT(value < mParameterCount);
            if (value >= mParameterCount) continue;
          } else {
            const u16 id = static_cast<u16>(value & ~SRenderPass::GLOBAL_BINDING);
            TBX_ASSERT(!globals || globals->getParameterDef(id) != nullptr);
            // Counts one use for a slot, so a global parameter bound in both stages is grabbed
            // twice. The destructor drops once for a pair, which balances it.
            if (globals) globals->grabParameter(id);
          }
          ++pairCounts[classOf(value, i, stage)];
        }
      }
      TBX_ASSERT_MSG(automaticWritten == definition.AutomaticCount,
                     "renderer \"%s\": pass %u of technique %u feeds %u parameters automatically, its definition %u",
                     source.Name, p, t, automaticWritten, definition.AutomaticCount);
      TBX_ASSERT(automaticList + automaticWritten <= listsEnd);
      const u32 pairTotal = u32(pairCounts[ORDINARY]) + pairCounts[SPECIAL] + pairCounts[GLOBAL];
      TBX_ASSERT(pairTotal == u32(counts[ESS_VERTEX] + counts[ESS_FRAGMENT] - automaticWritten));
      TBX_ASSERT(pairs + pairTotal <= pairsEnd);
      // One write position for each class. With 5 ordinary, 2 special and 1 global pair they start
      // at pairs, pairs + 5 and pairs + 7, and the next pass begins at pairs + 8.
      u32* cursors[3] = {pairs, pairs + pairCounts[ORDINARY], pairs + pairCounts[ORDINARY] + pairCounts[SPECIAL]};
      slot = 0;
      // The second walk must read the slots in the same order as the first; without a binding list
      // there are no pairs and it is skipped.
      for (u8 stage = 0; slots && stage < ESS_COUNT; ++stage) {
        const u16 stageBits = static_cast<u16>(stage << SRenderPass::STAGE_SHIFT);
        for (u16 i = leading[stage]; i < counts[stage]; ++i, ++slot) {
          const u16 value = slots[slot];
          if (value == SRenderPass::UNBOUND) continue;
          // The same values are skipped as in the first walk, so each cursor stops where the next
          // class starts. A pair keeps the bound value in its high 16 bits and the shader
          // parameter's index with its stage bits in the low 16.
          if (!(value & SRenderPass::GLOBAL_BINDING) && value >= mParameterCount) continue;
          *cursors[classOf(value, i, stage)]++ = (u32(value) << 16) | u32(i | stageBits);
        }
      }
      // Now the automatic list is complete, and the next pass may write behind it.
      lists += automaticWritten;
      new (nextPass) SRenderPass(definition.RenderState, definition.Shader, definitionList, pairs,
                                 automaticWritten != 0 ? automaticList : nullptr, pairCounts[ORDINARY],
                                 pairCounts[SPECIAL], automaticWritten);
      pairs += pairTotal;
      ++nextPass;
    }
    STechnique* record = new (&mTechniques[t]) STechnique();
    record->Name = technique.Name;
    // The passes are addressed by a pointer into the shared array; a technique without passes
    // points at whatever pass comes next and relies on its count of 0.
    record->Passes = firstPass;
    record->PassCount = technique.PassCount;
    // The pass count is tested first, so firstPass is read only when this technique has really
    // built a pass there.
    record->Batchable =
        technique.PassCount == 1 && (firstPass->Shader->getFlags() & IShader::FLAG_UNLIT_STATIC) ? 1 : 0;
    // Starts empty; getTechniqueStateKey fills it in on demand. For a technique without passes it
    // remains 0.
    mTechniqueStateKeys[t] = 0;
  }

  // Everything starts at zero but the 2x2 and 3x3 matrices, which start as
  // identities; the definition sets the other defaults afterwards.
  std::memset(mDefaultValues, 0, mDefaultValueSize);
  // Larger matrices are absent because a float4x4 element is a handle in this block, for which the
  // zero from the memset stands.
  static constexpr f32 IDENTITY_2X2[4] = {1, 0, 0, 1};
  static constexpr f32 IDENTITY_3X3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (u16 index = 0; index < mParameterCount; ++index) {
    const SShaderParameterDef& def = mParameters[index];
    // Index is a byte offset into the value block, and the whole array must fit behind it: two
    // float3x3 elements at offset 32 end at 32 + 72 = 104.
    TBX_ASSERT(u64(def.Index) + u64(getShaderParameterValueTypeSize(def.ValueType)) * def.ArraySize <=
               mDefaultValueSize);
    const f32* identity = def.ValueType == ESPVT_FLOAT_MATRIX_2   ? IDENTITY_2X2
                          : def.ValueType == ESPVT_FLOAT_MATRIX_3 ? IDENTITY_3X3
                                                                  : nullptr;
    if (!identity) continue;
    const u32 size = getShaderParameterValueTypeSize(def.ValueType);
    // Array elements are packed with no gap, so element 1 of a float3x3 array starts 36 bytes
    // after element 0.
    for (u32 element = 0; element < def.ArraySize; ++element)
      std::memcpy(defaultData(index) + size_t(element) * size, identity, size);
  }

  const size_t nameLength = std::strlen(source.Name);
  // The terminator is copied as well, for which the layout reserved one extra byte. The name lives
  // inside the block and is valid as long as the renderer.
  std::memcpy(name, source.Name, nameLength + 1);
  mName = name;
}

CMaterialRenderer::~CMaterialRenderer() {
  // Comes first, while the parameter definitions and the default block are both still intact.
  releaseParameterValues();
  CGlobalMaterialParameterManager* globals = mDriver ? mDriver->getGlobalMaterialParameterManager() : nullptr;
  for (u8 t = 0; t < mTechniqueCount; ++t) {
    STechnique& technique = mTechniques[t];
    for (u8 p = 0; p < technique.PassCount; ++p) {
      SRenderPass& pass = technique.Passes[p];
      if (globals) {
        // Global pairs are the tail of the pass's pair list, after the ordinary and special ones.
        // Their uses are dropped before the pass itself is destroyed, since its counts are needed
        // to find them.
        const u32* global = pass.Pairs + pass.OrdinaryPairCount + pass.SpecialPairCount;
        for (u16 i = 0; i < pass.getGlobalPairCount(); ++i)
          globals->dropParameter(static_cast<u16>((global[i] >> 16) & ~SRenderPass::GLOBAL_BINDING));
      }
      pass.~SRenderPass();
    }
    technique.~STechnique();
  }
  // These arrays were constructed in place, so nothing else would destroy their elements; the
  // memory goes afterwards, in operator delete.
  std::destroy_n(mModifierNames, mModifierCount);
  std::destroy_n(mParameters, mParameterCount);
}

// ---- look-ups --------------------------------------------------------------

const core::SSharedString& CMaterialRenderer::getTechniqueModifier(u8 modifier) const {
  TBX_ASSERT_MSG(modifier < mModifierCount, "invalid techinque modifier (%d) for renderer \"%s\", count is %d",
                 modifier, getName(), mModifierCount);
  return modifier < mModifierCount ? mModifierNames[modifier] : NULL_NAME;
}

// The fallback for a bad index: technique 0 stands in, which presumes a renderer with at least one
// technique, as a reference has to refer to something.
STechnique& CMaterialRenderer::techniqueOutOfRange(u8 technique) const {
  TBX_ASSERT(technique < mTechniqueCount);
  return mTechniques[0];
}

u8 CMaterialRenderer::getTechniqueIndex(const core::SSharedString& name) const {
  // An empty name is refused up front, so it cannot match a technique that has none. If several
  // techniques share a name, the lowest index is returned.
  if (name.empty()) return INVALID_TECHNIQUE;
  for (u8 t = 0; t < mTechniqueCount; ++t)
    if (mTechniques[t].Name == name) return t;
  return INVALID_TECHNIQUE;
}

u8 CMaterialRenderer::getBaseTechniqueIndex(const core::SSharedString& name) const {
  // Technique indices are 8 bits wide, so with 8 modifiers a single base technique would already
  // use up the 256 combinations.
  if (name.empty() || mModifierCount >= 8) return INVALID_TECHNIQUE;
  // A base technique is followed by its variants, one for each combination of modifier bits. With
  // 2 modifiers the step is 4, and a match at technique 8 gives base index 8 >> 2 = 2.
  const u32 step = 1u << mModifierCount;
  for (u32 t = 0; t < mTechniqueCount; t += step)
    if (mTechniques[t].Name == name) return static_cast<u8>(t >> mModifierCount);
  return INVALID_TECHNIQUE;
}

u8 CMaterialRenderer::getBaseTechniqueId(const char* name) const {
  // Looks the text up without interning it; text that was never interned cannot be the name of a
  // technique.
  return name ? getBaseTechniqueIndex(core::SSharedString::find(name)) : INVALID_TECHNIQUE;
}

u32 CMaterialRenderer::getPassCount() const {
  TBX_ASSERT(mTechniqueCount > 0);
  if (mTechniqueCount == 0) return 0;
  // Passes lie end to end, so the last technique's start plus its count is the total. Techniques
  // of 1, 2 and 2 passes put the last start at 3, giving 3 + 2 = 5.
  const STechnique& last = mTechniques[mTechniqueCount - 1];
  TBX_ASSERT(last.PassCount > 0);
  return static_cast<u32>(last.Passes - mPasses) + last.PassCount;
}

// The key holds the first pass's shader id in the high 16 bits and a hash of its render state in
// the low 16: id 0x12 with hash 0xBEEF makes 0x0012BEEF. Later passes do not enter into it. The
// method is not const because it refreshes the cache.
u32 CMaterialRenderer::getTechniqueStateKey(u8 technique) {
  TBX_ASSERT(technique < mTechniqueCount);
  if (technique >= mTechniqueCount) return 0;
  const STechnique& record = mTechniques[technique];
  if (record.PassCount == 0) return mTechniqueStateKeys[technique];
  // A single-pass technique is served from the cache until its render state changes; one with
  // several passes is computed again on each call.
  if (record.PassCount > 1 || record.Passes[0].RenderStateHashDirty) {
    const u32 shaderId = record.Passes[0].Shader ? record.Passes[0].Shader->getID() : 0xFFFF;
    // Replaces the high half and keeps the low one, which the call below then replaces in turn.
    mTechniqueStateKeys[technique] = (shaderId << 16) | (mTechniqueStateKeys[technique] & 0xFFFF);
    updateRenderStateHash(technique);
  }
  return mTechniqueStateKeys[technique];
}

void CMaterialRenderer::updateRenderStateHash(u8 technique) {
  TBX_ASSERT(technique < mTechniqueCount);
  if (technique >= mTechniqueCount || mTechniques[technique].PassCount == 0) return;
  SRenderPass& pass = mTechniques[technique].Passes[0];
  // Cutting the hash to 16 bits means that different states can share a value, so equal keys do
  // not prove equal states.
  const u32 hash = tbx::ComputeNameHash(&pass.RenderState, 0, sizeof(SRenderState)) & 0xFFFF;
  mTechniqueStateKeys[technique] = (mTechniqueStateKeys[technique] & 0xFFFF0000u) | hash;
  // Cleared only after the new hash is stored; from here on a single-pass technique's key can be
  // reused.
  pass.RenderStateHashDirty = 0;
}

// Counts distinct lights among the renderer's own parameters. Global bindings do not count, nor
// does a pass without a definition list.
u16 CMaterialRenderer::getPassLightParameterCount(u8 technique, u8 pass) const {
  TBX_ASSERT(technique < mTechniqueCount && pass < getPassCount(technique));
  if (technique >= mTechniqueCount || pass >= mTechniques[technique].PassCount) return 0;
  const SRenderPass& record = mTechniques[technique].Passes[pass];
  if (!record.DefinitionList) return 0;
  const u16 length = record.getDefinitionCount();
  u16 lights = 0;
  for (u16 k = 0; k < length; ++k) {
    const u16 value = record.DefinitionList[k];
    if ((value & SRenderPass::GLOBAL_BINDING) || value >= mParameterCount) continue;
    if (mParameters[value].Type != ESPT_LIGHT) continue;
    // Counts a light at its first place in the list only. For the list 3, 5, 3, with both
    // parameters being lights, the third entry is found again at the front and the result is 2.
    if (std::find(record.DefinitionList, record.DefinitionList + k, value) == record.DefinitionList + k) ++lights;
  }
  return lights;
}

// Searches the bindings of the stages from firstStage up to, but not including, endStage. The
// returned value is the raw binding, so a global hit still carries its GLOBAL_BINDING flag and
// must not be used as an index into the renderer's parameters.
u16 CMaterialRenderer::findPassParameterOfType(u8 technique, u8 pass, u8 firstStage, u8 endStage, u8 type,
                                               bool acceptTextures) const {
  TBX_ASSERT(technique < mTechniqueCount && pass < getPassCount(technique));
  if (technique >= mTechniqueCount || pass >= mTechniques[technique].PassCount) return SRenderPass::UNBOUND;
  const SRenderPass& record = mTechniques[technique].Passes[pass];
  if (!record.DefinitionList || !record.Shader) return SRenderPass::UNBOUND;
  const CGlobalMaterialParameterManager* globals =
      mDriver ? mDriver->getGlobalMaterialParameterManager() : nullptr;
  // Accepting other texture types takes effect only when the wanted type is itself a texture; for
  // other types the match stays exact.
  const bool wantTexture = acceptTextures && isTextureSemantic(type);
  u32 slot = 0;
  for (u8 stage = 0; stage < ESS_COUNT && stage < endStage; ++stage) {
    const u16 count = record.Shader->getMaterialParameterCount(stage, ESPS_MAIN);
    if (stage < firstStage) {
      // A skipped stage still uses up its slots, as both stages share one list: with 4 vertex
      // slots, a fragment-only search begins at slot 4.
      slot += count;
      continue;
    }
    for (u16 i = 0; i < count; ++i, ++slot) {
      const u16 value = record.DefinitionList[slot];
      u8 parameterType = ESPT_UNKNOWN;
      if (value == SRenderPass::UNBOUND) {
        TBX_ASSERT_MSG(false, "renderer \"%s\": unbound slot %u scanned for a parameter type", mName, slot);
        continue;
      }
      if (value & SRenderPass::GLOBAL_BINDING) {
        const SGlobalParameterDef* def =
            globals ? globals->getParameterDef(static_cast<u16>(value & ~SRenderPass::GLOBAL_BINDING)) : nullptr;
        TBX_ASSERT(def != nullptr);
        if (!def) continue;
        // A global binding has no entry in mParameters, so its type comes from the manager's
        // definition.
        parameterType = def->Semantic;
      } else {
        TBX_ASSERT(value < mParameterCount);
        if (value >= mParameterCount) continue;
        parameterType = mParameters[value].Type;
      }
      if (parameterType == type || (wantTexture && isTextureSemantic(parameterType))) return value;
    }
  }
  return SRenderPass::UNBOUND;
}

const char* CMaterialRenderer::getParameterName(u16 index) const {
  // An index without a definition yields an empty text and not null, so the result can be printed
  // directly.
  const SShaderParameterDef* def = getParameterDef(index);
  return def ? def->Name.text() : "";
}

u16 CMaterialRenderer::getParameterID(const char* name, u16 start) const {
  // A text that was never interned names no parameter: nothing is interned.
  const core::SSharedString wanted = core::SSharedString::find(name);
  if (wanted.isNull()) return INVALID_PARAMETER_ID;
  // A caller can find further parameters of the same name by passing the last hit plus one; a
  // start beyond the end finds nothing.
  for (u16 index = start; index < mParameterCount; ++index)
    if (mParameters[index].Name == wanted) return index;
  return INVALID_PARAMETER_ID;
}

// Returns the first match from start on, so repeated calls with the last hit plus one walk through
// all parameters of a type.
u16 CMaterialRenderer::findParameterOfType(u8 type, u16 start, bool acceptTextures) const {
  const bool wantTexture = acceptTextures && isTextureSemantic(type);
  for (u16 index = start; index < mParameterCount; ++index) {
    const u8 parameterType = mParameters[index].Type;
    if (parameterType == type || (wantTexture && isTextureSemantic(parameterType))) return index;
  }
  return INVALID_PARAMETER_ID;
}

// Writes a readable description into nested groups; each beginGroup needs its endGroup, or what
// follows lands one level too deep.
void CMaterialRenderer::serializeAttributes(io::CAttributes* attributes, const u32* options) const {
  if (!attributes) return;
  attributes->addString("Name", mName, true);
  attributes->addInt("Parameter Count", mParameterCount, true);
  attributes->beginGroup("Parameters and Default Values");
  detail::writeParameterAttributes(attributes, *this, mDefaultValues, options && (*options & SERIALIZE_DETAILS));
  attributes->endGroup();

  attributes->beginGroup("Technique Modifier");
  attributes->addInt("count", mModifierCount, true);
  if (mModifierCount != 0) {
    attributes->beginGroup("names");
    // The modifier index is a u8, so the longest key is "255" with its terminator, exactly 4
    // bytes.
    char key[4];
    for (u8 m = 0; m < mModifierCount; ++m) {
      std::snprintf(key, sizeof(key), "%u", m);
      attributes->addString(key, mModifierNames[m].text(), true);
    }
    attributes->endGroup();
  }
  attributes->endGroup();

  attributes->addInt("Technique Count", mTechniqueCount, true);
  attributes->beginGroup("Techniques");
  // The longest text is "Pass 255", 9 bytes with its terminator.
  char passGroup[16];
  for (u8 t = 0; t < mTechniqueCount; ++t) {
    const STechnique& technique = mTechniques[t];
    attributes->beginGroup(technique.Name.text());
    attributes->addInt("Id", t, true);
    for (u8 p = 0; p < technique.PassCount; ++p) {
      std::snprintf(passGroup, sizeof(passGroup), "Pass %u", p);
      attributes->beginGroup(passGroup);
      technique.Passes[p].serializeAttributes(attributes, options);
      attributes->endGroup();
    }
    attributes->endGroup();
  }
  attributes->endGroup();
}

bool CMaterialRenderer::setDefaultParameters(const CMaterial& source) {
  // The value blocks can be copied byte for byte only if both follow the same parameter
  // definitions, so a material of another renderer is refused.
  if (source.getMaterialRenderer().get() != this) return false;
  if (mDefaultValueSize == 0) return true;
  // The old values must be released before the copy overwrites their handles. The copied handles
  // are grabbed afterwards, so the defaults own references separate from those of the material.
  CMaterial::releaseParameterValues(*this, mDefaultValues);
  std::memcpy(mDefaultValues, source.getParameterBlock(), mDefaultValueSize);
  CMaterial::grabParameterValues(*this, mDefaultValues);
  return true;
}

}  // namespace orvane::video
