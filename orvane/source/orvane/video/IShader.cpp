// Shader programs: construction and derived flags, parameter tables and
// look-ups, the description as attributes, and debugger substitutes with
// their parameter maps.
#include "orvane/video/IShader.h"

#include <algorithm>
#include <string>
#include <utility>

#include "attributeEnum.h"
#include "orvane/io/CAttributes.h"
#include "orvane/os.h"
#include "orvane/video/ITexture.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/shaderParameterNames.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {

// Keeps a program's parameter tables, one per stage and parameter set, and derives from them its
// flags, its lowest light index and the index maps to debugger substitutes. The setters fill the
// tables first; updateDerivedFlags reads both the vertex attributes and the vertex parameters, so
// it has to run after them. A description is checked as a whole against the tables before a value
// is taken from it. For a debug view, the binding lists are rewritten through a substitute's maps,
// which hold indices into the tables and so are rebuilt with them.
const char* const kStageGroups[ESS_COUNT] = {"Stage 0", "Stage 1"};

// The fewest entries a vertex attribute's group holds in a description
// written for the program.
constexpr u32 MIN_ATTRIBUTE_GROUP_ENTRIES = 4;

}  // namespace

// The comparison function sits unshifted in the flags, so it is masked to keep a large alphaFunc
// out of the other flag bits. Without the alpha test alphaFunc is ignored and the function is
// "always". A null name becomes an empty one.
IShader::IShader(u16 shaderId, const char* name, IVideoDriver* driver, bool alphaTest, u8 alphaFunc)
    : mID(shaderId),
      mName(name ? name : ""),
      mDriver(driver),
      mFlags(alphaTest ? static_cast<u16>((alphaFunc & FLAG_ALPHA_FUNC_MASK) | FLAG_HAS_DISCARD | FLAG_HAS_ALPHA_TEST)
                       : static_cast<u16>(ECF_ALWAYS)) {
  TBX_ASSERT_MSG(shaderId != INVALID_ID, "shader \"%s\" made with the invalid id", mName.c_str());
}

IShader::~IShader() = default;

// Asserts and also returns the result, so that where assertions are compiled out the callers still
// turn away a bad index instead of reading past mSets.
bool IShader::validStageAndSet(u8 stage, u8 paramSet) const {
  TBX_ASSERT_MSG(stage < ESS_COUNT, "corrupt shader stage");
  TBX_ASSERT_MSG(paramSet < ESPS_COUNT, "corrupt shader parameter set");
  return stage < ESS_COUNT && paramSet < ESPS_COUNT;
}

u16 IShader::getParameterCount(u8 stage, u8 paramSet) const {
  TBX_ASSERT(stage < ESS_COUNT);
  TBX_ASSERT(paramSet < ESPS_COUNT);
  if (stage >= ESS_COUNT || paramSet >= ESPS_COUNT) return 0;
  return static_cast<u16>(mSets[stage][paramSet].Parameters.size());
}

const SShaderParameterDef* IShader::getParameter(u16 index, u8 stage, u8 paramSet) const {
  // Called for every uniform of every draw: the stage and set are checked
  // here, and reported only when corrupt.
  if (stage >= ESS_COUNT || paramSet >= ESPS_COUNT) {
    validStageAndSet(stage, paramSet);
    return nullptr;
  }
  const std::vector<SShaderParameterDef>& parameters = mSets[stage][paramSet].Parameters;
  TBX_ASSERT(index < getParameterCount(stage, paramSet));
  // The returned pointer reaches into the vector, so it must not be kept across setParameters,
  // which replaces the table.
  return index < parameters.size() ? &parameters[index] : nullptr;
}

u16 IShader::getAutomaticParameterCount(u8 stage, u8 paramSet) const {
  if (!validStageAndSet(stage, paramSet)) return 0;
  return mSets[stage][paramSet].AutomaticCount;
}

// Cannot drop below zero: setParameters caps the automatic count at the table's size, and both
// counts are 0 for a bad stage or set.
u16 IShader::getMaterialParameterCount(u8 stage, u8 paramSet) const {
  return static_cast<u16>(getParameterCount(stage, paramSet) - getAutomaticParameterCount(stage, paramSet));
}

u16 IShader::getMaterialParameterCount(u8 paramSet) const {
  return static_cast<u16>(getMaterialParameterCount(ESS_VERTEX, paramSet) +
                          getMaterialParameterCount(ESS_FRAGMENT, paramSet));
}

// The mask has one bit per attribute type: types 0 and 3 give 0b1001, or 9. A type of 32 or more
// stays in the list but gets no bit, since shifting a 32-bit value that far is undefined.
void IShader::setVertexAttributes(std::vector<SShaderVertexAttribute> attributes) {
  mAttributes = std::move(attributes);
  mAttributeMask = 0;
  for (const SShaderVertexAttribute& attribute : mAttributes)
    if (attribute.Type < 32) mAttributeMask |= 1u << attribute.Type;
}

// Replaces one table and what depends on its indices. The derived flags are left as they were, so
// updateDerivedFlags has to follow once attributes and parameters are in place.
void IShader::setParameters(u8 stage, u8 paramSet, std::vector<SShaderParameterDef> parameters,
                            u16 automaticCount) {
  if (!validStageAndSet(stage, paramSet)) return;
  TBX_ASSERT(automaticCount <= parameters.size());
  TBX_ASSERT(parameters.size() < 0xFFFF);
  SParameterSet& set = mSets[stage][paramSet];
  // Must come before the move below, which empties the vector whose size is the cap: 5 automatic
  // parameters out of 3 are stored as 3.
  set.AutomaticCount = std::min<u16>(automaticCount, static_cast<u16>(parameters.size()));
  set.Parameters = std::move(parameters);
  // The maps of the substitutes were made for the previous tables.
  for (u8 slot = 1; slot < SUBSTITUTE_SLOT_COUNT; ++slot)
    if (mSubstitutes[slot]) setDebuggerSubstitute(slot, IShaderPtr(mSubstitutes[slot]));
  updateLowestLightIndex();
}

// Looks through both sets of both stages, because a light may be used in just one of them. 255
// stands for no per-light parameter; with SubIDs 2 and 1 the result is 1.
void IShader::updateLowestLightIndex() {
  mLowestLightIndex = 255;
  for (const auto& stageSets : mSets)
    for (const SParameterSet& set : stageSets)
      for (const SShaderParameterDef& def : set.Parameters)
        if (isPerLightType(def.Type) && def.SubID < mLowestLightIndex) mLowestLightIndex = def.SubID;
}

// A skinned program needs a skin attribute and bone matrices together; one without the other does
// not count. FLAG_UNLIT_STATIC is set when the program is neither skinned nor reads irradiance in
// its vertex stage.
void IShader::updateDerivedFlags() {
  const std::vector<SShaderParameterDef>& vertexParameters = mSets[ESS_VERTEX][ESPS_MAIN].Parameters;
  const u32 skinBits = (1u << EVA_SKIN_WEIGHTS) | (1u << EVA_SKIN_INDICES);
  const bool skinned =
      (mAttributeMask & skinBits) != 0 &&
      std::any_of(vertexParameters.begin(), vertexParameters.end(),
                  [](const SShaderParameterDef& def) { return def.Type == ESPT_BONE_MATRICES; });
  const bool readsIrradiance =
      std::any_of(vertexParameters.begin(), vertexParameters.end(), [](const SShaderParameterDef& def) {
        // A range test on the enum's order: a semantic inserted between these two values would
        // count as irradiance too.
        return def.Type >= ESPT_IRRADIANCE_CAR && def.Type <= ESPT_GI_HOTSPOT_COLOR;
      });
  // Both bits are cleared first, so that a second call after a change of tables does not keep an
  // outdated answer.
  mFlags = static_cast<u16>(mFlags & ~(FLAG_SKINNED | FLAG_UNLIT_STATIC));
  if (skinned) mFlags |= FLAG_SKINNED;
  if (!skinned && !readsIrradiance) mFlags |= FLAG_UNLIT_STATIC;
}

// The table keeps its length, so indices held elsewhere still name the same entry. The light index
// is searched anew because the old entry may have been the one that set it.
void IShader::replaceParameter(u16 index, u8 stage, u8 paramSet, const SShaderParameterDef& parameter) {
  if (!validStageAndSet(stage, paramSet)) return;
  std::vector<SShaderParameterDef>& parameters = mSets[stage][paramSet].Parameters;
  TBX_ASSERT(index < parameters.size());
  if (index >= parameters.size()) return;
  parameters[index] = parameter;
  updateLowestLightIndex();
}

// Searches the main set alone. To find further parameters of the same type, call again with the
// last result plus one as first; a first past the end gives NOT_FOUND.
u16 IShader::findParameterOfType(u8 type, u8 stage, u16 first) const {
  if (stage >= ESS_COUNT) return NOT_FOUND;
  const std::vector<SShaderParameterDef>& parameters = mSets[stage][ESPS_MAIN].Parameters;
  for (size_t i = first; i < parameters.size(); ++i)
    if (parameters[i].Type == type) return static_cast<u16>(i);
  return NOT_FOUND;
}

u16 IShader::findParameter(const core::SSharedString& name, u8 stage, u16 first) const {
  if (stage >= ESS_COUNT) return NOT_FOUND;
  const std::vector<SShaderParameterDef>& parameters = mSets[stage][ESPS_MAIN].Parameters;
  for (size_t i = first; i < parameters.size(); ++i)
    if (parameters[i].Name == name) return static_cast<u16>(i);
  return NOT_FOUND;
}

// The group and value names here are the ones descriptionFits and deserializeAttributes look up,
// so a change of one has to be made in all three.
void IShader::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions*) const {
  if (!out) return;
  out->addString("Name", mName.c_str(), true);
  out->addInt("ShaderId", mID, false);
  out->beginGroup("Vertex Attributes");
  for (const SShaderVertexAttribute& attribute : mAttributes) attribute.serializeAttributes(out);
  out->endGroup();
  // The cast turns bit 31 into the sign; reading casts back to u32, so the full mask survives the
  // round trip.
  out->addInt("VertexAttributeMask", static_cast<s32>(mAttributeMask), true);
  for (u8 stage = 0; stage < ESS_COUNT; ++stage) {
    out->beginGroup(kStageGroups[stage]);
    const std::vector<SShaderParameterDef>& normal = mSets[stage][ESPS_MAIN].Parameters;
    out->addInt("ParameterCount", static_cast<s32>(normal.size()), true);
    out->beginGroup("Parameters");
    for (const SShaderParameterDef& def : normal) def.serializeAttributes(out);
    out->endGroup();
    const std::vector<SShaderParameterDef>& extra = mSets[stage][ESPS_EXTRA].Parameters;
    if (!extra.empty()) {
      out->addInt("ExtraParameterCount", static_cast<s32>(extra.size()), true);
      out->beginGroup("Extra Parameters");
      for (const SShaderParameterDef& def : extra) def.serializeAttributes(out);
      out->endGroup();
    }
    out->endGroup();
  }
  out->addBool("HasDiscard", hasDiscard(), true);
  out->addBool("HasAlphaTest", hasAlphaTest(), true);
  out->addEnum("AlphaFunc", getAlphaFunc(), CompareFuncNames, true);
}

// Runs before deserializeAttributes changes anything, so a description that does not match leaves
// the program as it was. It compares counts and the presence of the attributes, not the parameter
// names.
bool IShader::descriptionFits(io::CAttributes* in) const {
  in->beginGroup("Vertex Attributes");
  const SShaderVertexAttribute* incomplete = nullptr;
  for (const SShaderVertexAttribute& attribute : mAttributes) {
    in->beginGroup(attribute.Name.text());
    // The first incomplete attribute is remembered rather than returned on at once, so that the
    // groups opened here are closed again before the function leaves.
    if (in->getAttributeCount() < MIN_ATTRIBUTE_GROUP_ENTRIES && !incomplete) incomplete = &attribute;
    in->endGroup();
  }
  in->endGroup();
  if (incomplete) {
    os::logf(ELL_ERROR, "reading shader \"%s\": vertex attribute \"%s\" is not described; nothing was read",
             mName.c_str(), incomplete->Name.text());
    return false;
  }
  for (u8 stage = 0; stage < ESS_COUNT; ++stage) {
    in->beginGroup(kStageGroups[stage]);
    const s32 stored = in->getAttributeAsInt("ParameterCount");
    const s32 own = static_cast<s32>(mSets[stage][ESPS_MAIN].Parameters.size());
    const s32 ownExtra = static_cast<s32>(mSets[stage][ESPS_EXTRA].Parameters.size());
    // The writer leaves this entry out for an empty extra set, so it is read just when the program
    // has extra parameters itself.
    const s32 storedExtra = ownExtra != 0 ? in->getAttributeAsInt("ExtraParameterCount") : 0;
    in->endGroup();
    if (stored != own) {
      os::logf(ELL_ERROR, "reading shader \"%s\": %s %s has %d parameters, the description %d; nothing was read",
               mName.c_str(), getShaderStageNames()[stage], "stage", own, stored);
      return false;
    }
    TBX_ASSERT_MSG(storedExtra == ownExtra, "shader extra parameter serialization mismatch");
    if (storedExtra != ownExtra) {
      os::logf(ELL_ERROR,
               "reading shader \"%s\": %s %s has %d extra parameters, the description %d; nothing was read",
               mName.c_str(), getShaderStageNames()[stage], "stage", ownExtra, storedExtra);
      return false;
    }
  }
  return true;
}

void IShader::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions*) {
  if (!in || !descriptionFits(in)) return;

  mName = in->getAttributeAsString("Name");

  in->beginGroup("Vertex Attributes");
  mAttributeMask = 0;
  for (SShaderVertexAttribute& attribute : mAttributes) {
    attribute.deserializeAttributes(in);
    if (attribute.Type < 32) mAttributeMask |= 1u << attribute.Type;
  }
  in->endGroup();

  for (u8 stage = 0; stage < ESS_COUNT; ++stage) {
    in->beginGroup(kStageGroups[stage]);
    for (u8 paramSet = 0; paramSet < ESPS_COUNT; ++paramSet) {
      std::vector<SShaderParameterDef>& parameters = mSets[stage][paramSet].Parameters;
      // An empty extra set has no group in the description, and an empty main set has nothing to
      // read.
      if (parameters.empty()) continue;
      in->beginGroup(paramSet == ESPS_MAIN ? "Parameters" : "Extra Parameters");
      for (SShaderParameterDef& def : parameters) {
        if (def.Name.isNull()) continue;
        in->beginGroup(def.Name.text());
        def.Type = readEnumAttribute(in, "Type", getShaderParameterSemanticNames());
        def.SubID = static_cast<u8>(in->getAttributeAsInt("SubID"));
        def.Extra = static_cast<u16>(in->getAttributeAsInt("Extra"));
        in->endGroup();
      }
      in->endGroup();
    }
    in->endGroup();
  }

  // The stored mask has the last word over the one gathered from the attributes above.
  mAttributeMask = static_cast<u32>(in->getAttributeAsInt("VertexAttributeMask"));
  // Collected in a local so that getAlphaFunc below still sees the old function. Bits outside
  // these three fields, such as FLAG_SKINNED, carry over.
  u16 flags = static_cast<u16>(mFlags & ~(FLAG_HAS_DISCARD | FLAG_HAS_ALPHA_TEST | FLAG_ALPHA_FUNC_MASK));
  if (in->getAttributeAsBool("HasDiscard")) flags |= FLAG_HAS_DISCARD;
  if (in->getAttributeAsBool("HasAlphaTest")) flags |= FLAG_HAS_ALPHA_TEST;
  // A negative result means no known name was found; the program then keeps its present function.
  const s32 alphaFunc = in->getAttributeAsEnumeration("AlphaFunc", CompareFuncNames);
  flags |= static_cast<u16>(alphaFunc >= 0 ? alphaFunc & FLAG_ALPHA_FUNC_MASK : getAlphaFunc());
  mFlags = flags;
}

// Slot 0 means that the view mode needs no substitute: mode 9 gives slot 1, mode 20 slot 2, mode 3
// slot 0. A slot above 0 does not promise a substitute, as the manager may have made none;
// getDebuggerSubstitute then returns null.
u8 IShader::getDebuggerSubstituteSlot(u8 debugViewMode) {
  u8 slot = 0;
  switch (debugViewMode) {
    case 1: case 4: case 5: case 9: case 16: case 17: case 18:
      slot = 1;
      break;
    case 2: case 6: case 8: case 10: case 20: case 21: case 22:
      slot = 2;
      break;
    default:
      return 0;
  }
  // Made on first use. While the slot stays empty, the manager is asked again on each call.
  if (!mSubstitutes[slot] && mDriver)
    if (IShaderManager* manager = mDriver->getShaderManager()) manager->createDebuggerSubstitute(this, slot);
  return slot;
}

// The map pointers reach into the block, so they are cleared along with it.
void IShader::clearSubstituteMaps(u8 slot) {
  mSubstituteMapBlocks[slot].reset();
  for (const u16*& map : mSubstituteMaps[slot]) map = nullptr;
}

void IShader::setDebuggerSubstitute(u8 slot, const IShaderPtr& substitute) {
  TBX_ASSERT_MSG(slot > 0 && slot < SUBSTITUTE_SLOT_COUNT, "invalid debugger substitute slot %u", slot);
  if (slot == 0 || slot >= SUBSTITUTE_SLOT_COUNT) return;
  clearSubstituteMaps(slot);
  if (substitute) {
    // One block serves both stages, vertex entries first: with 3 vertex and 2 fragment parameters
    // it has 5 entries and the fragment map starts at the fourth. A stage without parameters keeps
    // a null map.
    const size_t total = mSets[ESS_VERTEX][ESPS_MAIN].Parameters.size() + mSets[ESS_FRAGMENT][ESPS_MAIN].Parameters.size();
    if (total != 0) mSubstituteMapBlocks[slot].reset(new u16[total]);
    u16* next = mSubstituteMapBlocks[slot].get();
    for (u8 stage = 0; stage < ESS_COUNT; ++stage) {
      const std::vector<SShaderParameterDef>& parameters = mSets[stage][ESPS_MAIN].Parameters;
      std::vector<bool> matched(substitute->getParameterCount(stage, ESPS_MAIN), false);
      if (!parameters.empty()) {
        mSubstituteMaps[slot][stage] = next;
        for (const SShaderParameterDef& def : parameters) {
          // Parameters are paired by name within the same stage. One that the substitute lacks is
          // stored as NOT_FOUND and dropped later from the binding lists.
          const u16 found = substitute->findParameter(def.Name, stage);
          *next++ = found;
          if (found != NOT_FOUND) matched[found] = true;
        }
      }
      // Reports what the substitute expects but this program cannot supply. The substitute is
      // installed all the same.
      for (size_t i = 0; i < matched.size(); ++i) {
        if (matched[i]) continue;
        os::logf(ELL_ERROR, "setting up debugger substitute shader for \"%s\": unmatched parameter: \"%s\" (%s)",
                 mName.c_str(), substitute->getParameter(static_cast<u16>(i), stage, ESPS_MAIN)->Name.text(),
                 getShaderStageNames()[stage]);
      }
    }
  }
  mSubstitutes[slot] = substitute;
}

u16 IShader::getSubstituteParameter(u8 slot, u8 stage, u16 index) const {
  if (slot == 0 || slot >= SUBSTITUTE_SLOT_COUNT || stage >= ESS_COUNT) return NOT_FOUND;
  const u16* map = mSubstituteMaps[slot][stage];
  return map && index < mSets[stage][ESPS_MAIN].Parameters.size() ? map[index] : NOT_FOUND;
}

// Returns the substitute and points the lists at a translated copy. When it returns null the lists
// are untouched and still fit this program.
IShaderPtr IShader::getDebuggerSubstitute(u8 slot, SShaderBindingLists& lists) const {
  TBX_ASSERT_MSG(slot > 0 && slot < SUBSTITUTE_SLOT_COUNT, "invalid debugger substitute slot %u", slot);
  if (slot == 0 || slot >= SUBSTITUTE_SLOT_COUNT || !mSubstitutes[slot]) return nullptr;

  size_t total = 0;
  for (int list = 0; list < 3; ++list)
    if (lists.Begin[list] && lists.End[list] > lists.Begin[list]) total += size_t(lists.End[list] - lists.Begin[list]);
  // The total is an upper bound, since translation can drop entries but not add any. At least one
  // element is allocated, so that empty lists get valid pointers too.
  std::unique_ptr<u16[]> buffer(new u16[total != 0 ? total : 1]);
  u16* out = buffer.get();
  for (int list = 0; list < 3; ++list) {
    // The first two lists hold pairs, a parameter word and a second word copied unchanged; the
    // third holds single parameter words.
    const size_t step = list < 2 ? 2 : 1;
    const u16* begin = out;
    const u16* in = lists.Begin[list];
    const u16* end = lists.End[list];
    for (; in && in + step <= end; in += step) {
      const u8 stage = static_cast<u8>(in[0] >> SShaderBindingLists::STAGE_SHIFT);
      const u16 mapped = getSubstituteParameter(slot, stage, in[0] & SShaderBindingLists::INDEX_MASK);
      if (mapped == NOT_FOUND) continue;
      *out++ = static_cast<u16>((in[0] & ~SShaderBindingLists::INDEX_MASK) | (mapped & SShaderBindingLists::INDEX_MASK));
      if (step == 2) *out++ = in[1];
    }
    lists.Begin[list] = begin;
    lists.End[list] = out;
  }
  // Done last, because the lists read above may lie in the buffer that this replaces.
  lists.Buffer = std::move(buffer);
  return mSubstitutes[slot];
}

boost::intrusive_ptr<CShaderCompanion> IShader::getCompanion() const {
  IShaderManager* manager = mDriver ? mDriver->getShaderManager() : nullptr;
  return manager ? manager->getShaderCompanion(mID) : nullptr;
}

const SShaderProgramSource& IShader::getProgramSource(u8 stage) const {
  // Static, so that the reference returned for a bad stage stays valid after the call.
  static const SShaderProgramSource kNone;
  return stage < ESS_COUNT ? mPrograms[stage] : kNone;
}

void IShader::setProgramSource(u8 stage, SShaderProgramSource source) {
  if (stage < ESS_COUNT) mPrograms[stage] = std::move(source);
}

}  // namespace orvane::video
