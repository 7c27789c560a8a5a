// Engine properties carried in uniform names ("_orvaneprops" followed by
// "_sem<type>", "_tc<attribute>", "_id<number>", "_inst<0|1>", in that order),
// and the steps that finish a linked program's parameter list: texture units,
// the order of the list, and the texture-coordinate attributes that texture
// matrices, scales and offsets modify.
#pragma once

#include "orvane/core/orvaneTypes.h"
#include "orvane/video/SShaderParameterDef.h"
#include "orvane/video/SShaderVertexAttribute.h"

namespace orvane::video {

// Ends the name in place where "_orvaneprops" starts and returns the text
// after the marker; null when the name carries no marker.
char* cutParameterProperties(char* name);

// Applies a property string (null: none) to a description: without one the
// type is guessed (with the hint name) and the sub id taken from the name.
// Every fault is an error line and false; the description keeps what was set
// before it.
bool parseShaderParameterProperties(SShaderParameterDef& def, const char* properties,
                                    const SShaderVertexAttribute* attributes, u32 attributeCount,
                                    const char* hintName = nullptr);

// Gives every texture without a unit the lowest unit no other texture has,
// and ties texture properties ("diffuse_size") to their texture's unit.
void assignTextureUnits(SShaderParameterDef* defs, u32 count);

// Moves the descriptions that satisfy the predicate to the front, ordered by
// type, the others after them in their order; returns how many moved.
u16 partitionShaderParameters(SShaderParameterDef* defs, u32 count, bool (*predicate)(const SShaderParameterDef&));
// The two predicates of a link: the values the driver supplies; those and
// the texture-coordinate scales and offsets.
bool isEngineSuppliedParameter(const SShaderParameterDef& def);
bool isEngineSuppliedOrTexCoordParameter(const SShaderParameterDef& def);

// Ties texture matrices and texture-coordinate scale and offset parameters
// ("texcoord0_scale") to the texture-coordinate attribute their name starts
// with, puts each offset right after the scale of its attribute, and links
// each attribute to its modifier. False (with an error line) when a scale and
// an offset of one attribute differ in component count.
bool bindTexCoordModifiers(SShaderParameterDef* defs, u32 count, SShaderVertexAttribute* attributes,
                           u32 attributeCount);

}  // namespace orvane::video
