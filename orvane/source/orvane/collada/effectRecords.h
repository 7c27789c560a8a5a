// The effect records of a binary COLLADA document as the material code reads
// them: the effect's profile with its techniques, passes, new parameters,
// technique modifiers and modifier definitions, the material's set-params,
// the document types of values and the LOD selector description. Offsets are
// from each record's start; every field is read through a res::view.
#pragma once

#include "orvane/core/orvaneTypes.h"

namespace orvane::collada {

// The profile embedded in an SEffect.
struct SEffectProfile {
  static constexpr u32 kOffset = 92;       // in the SEffect
  static constexpr u32 kTechniques = 0;    // array of STechniqueRecord
  static constexpr u32 kNewParams = 8;     // array of SNewParam
  static constexpr u32 kModifiers = 16;    // STechniqueModifierBlock
  static constexpr u32 kDefinitions = 40;  // SModifierDefinitionBlock
  static constexpr u32 kExtraFlag = 72;    // non-zero: techniques end with their shader parameters bound automatically
  static constexpr u32 kSize = 76;
};

struct STechniqueRecord {
  static constexpr u32 kName = 0;
  static constexpr u32 kPasses = 8;  // array of SPassRecord
  static constexpr u32 kValue = 16;  // u16, the technique's light limit
  static constexpr u32 kSize = 24;
};

// A pass. The two stage blocks are the effect's; the rest follows the video
// core's pass description (alpha test, alpha function, the stages' source
// file, extra text and option defines, the render state).
struct SPassRecord {
  static constexpr u32 kAlphaTest = 0;     // u8
  static constexpr u32 kAlphaFunc = 4;     // u32, E_COMPARE_FUNC
  static constexpr u32 kStages = 24;       // vertex stage; the fragment stage follows
  static constexpr u32 kStageSize = 40;
  // The packed render-state record (packedRenderState.h), inline: it may
  // use the slot's 40 bytes and no more.
  static constexpr u32 kRenderState = 104;
  static constexpr u32 kRenderStateSize = 40;
  static constexpr u32 kSize = 176;
};

struct SPassStageRecord {
  static constexpr u32 kBindSymbols = 0;     // array of SBindSymbol
  static constexpr u32 kAutoBindings = 8;    // array of 16-byte entries: 4 shader symbol, 12 engine value name
  static constexpr u32 kSource = 16;         // text
  static constexpr u32 kExtra = 24;          // text
  static constexpr u32 kOptions = 32;        // array of SDefinition
};

struct SBindSymbol {
  static constexpr u32 kSymbol = 4;
  static constexpr u32 kNewParamId = 12;  // u16
  static constexpr u32 kSize = 16;
};

struct SAutoBinding {
  static constexpr u32 kSymbol = 4;
  static constexpr u32 kValue = 12;
  static constexpr u32 kSize = 16;
};

// A define: name and value texts.
struct SDefinition {
  static constexpr u32 kName = 0;
  static constexpr u32 kValue = 8;
  static constexpr u32 kSize = 16;
};

struct SNewParam {
  static constexpr u32 kName = 0;
  static constexpr u32 kType = 8;        // document type
  static constexpr u32 kSemantic = 12;   // the renderer parameter's type (255: deduced)
  static constexpr u32 kDimensions = 16;
  static constexpr u32 kDefault = 20;    // reference to a value block
  static constexpr u32 kSize = 32;
};

struct SSetParam {
  static constexpr u32 kName = 0;
  static constexpr u32 kType = 16;
  static constexpr u32 kValue = 24;  // value block in place: {element count, reference to the elements}
  static constexpr u32 kSize = 32;
};

// A value block: a {count, reference} array of elements of the document type.
struct SValueBlock {
  static constexpr u32 kSize = 8;
};

struct STechniqueModifierBlock {
  static constexpr u32 kModifiers = 0;         // array of 8-byte entries (name text)
  static constexpr u32 kMappedTechniques = 8;  // array of 8-byte entries (name text)
  static constexpr u32 kMapping = 16;          // zero: no mapping
  static constexpr u32 kTable = 20;            // reference to modifiers x mapped techniques bytes
  static constexpr u32 kEntrySize = 8;
};

struct SModifierDefinitionBlock {
  static constexpr u32 kCount = 0;             // read as u8
  static constexpr u32 kModifiers = 4;         // reference to 8-byte entries (name text)
  static constexpr u32 kGenerated = 8;         // zero: explicit definitions
  static constexpr u32 kPerBit = 12;           // reference to one reference per modifier bit
  static constexpr u32 kCombinationCount = 16;
  static constexpr u32 kMasks = 20;            // reference to one mask byte per combination
  static constexpr u32 kCombinations = 28;     // reference to one reference per combination
  static constexpr u32 kSize = 32;
};

// Per stage a sub-record (source text, array of SDefinition), then the stages'
// clear bytes.
struct SDefinitionEntry {
  static constexpr u32 kStageSize = 24;
  static constexpr u32 kStageSource = 0;
  static constexpr u32 kStageDefinitions = 8;
  static constexpr u32 kClear = 48;  // vertex; fragment at 49
  static constexpr u32 kSize = 50;
};

struct SLodSelectorRecord {
  static constexpr u32 kKind = 0;      // 0 ranges, 1 areas
  static constexpr u32 kLodCount = 4;
  static constexpr u32 kArrays = 8;    // reference to two {count, reference} arrays of floats
  static constexpr u32 kSize = 16;
  static constexpr u32 kArraysSize = 16;
};

// The material record's second control byte (a value below 255).
struct SMaterialControl {
  static constexpr u32 kOffset = 56;
};

// The image record's sampler words.
struct SImageSampler {
  static constexpr u32 kWrapS = 4;
  static constexpr u32 kWrapT = 8;
  static constexpr u32 kFilter = 12;
};

// Document types of new parameters and set-params.
enum E_DOCUMENT_TYPE : u32 {
  EDT_INT4 = 7,
  EDT_FLOAT4X4 = 14,
  EDT_MATRIX_TEXTURE = 15,
  EDT_SAMPLER1D = 16,
  EDT_SAMPLER_RECT = 20,
  EDT_LIGHT = 23,
  EDT_URL = 27,
  EDT_TECHNIQUE = 28,
  EDT_COUNT = 29,
};

// "char" ... "technique"; "unknown" past the table.
const char* getDocumentTypeName(u32 type);
// Whether a parameter of the value type takes values of the document type.
bool acceptsDocumentType(u8 valueType, u32 documentType);
// The value type a document type converts from; 255 for none.
u8 getDocumentValueType(u32 documentType);
// Bytes per element of a value block of the document type; 0 when it has no
// elements the material code reads.
u32 getDocumentElementSize(u32 documentType);

}  // namespace orvane::collada
