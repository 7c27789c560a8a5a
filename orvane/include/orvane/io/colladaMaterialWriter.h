// Engine materials as a COLLADA 1.4.1 document with COLLADA FX effects, for
// the outside COLLADA converter: one effect per renderer, one material per
// material name, one image per texture, and the passes' render states.
#pragma once

#include <string>
#include <vector>

#include "orvane/core/orvaneTypes.h"
#include "orvane/video/CMaterial.h"

namespace orvane::video {
class IVideoDriver;
}

namespace orvane::io {

// Writes the document to fileName and appends, per input material, the
// position of the "material" element written for its name. With
// absoluteImagePaths the images name their files by absolute path, else by
// file name alone. False (logged) when the list is empty or the file could
// not be saved.
bool writeColladaMaterials(const std::vector<video::CMaterialPtr>& materials, const std::string& fileName,
                           std::vector<u16>& materialIndices, bool absoluteImagePaths);

// The COLLADA FX profile of the driver's type; null when it has none.
const char* getShaderProfileName(const video::IVideoDriver* driver);

// Name tables, each with a default for codes it does not list.
const char* getColladaSemanticName(u8 semantic);
const char* getColladaParameterTypeName(u8 valueType);
const char* getColladaFilterName(u32 filter);
const char* getColladaWrapName(u32 wrap);
const char* getColladaCompareFuncName(u32 function);
const char* getColladaBlendFactorName(u32 factor);
const char* getColladaStencilOpName(u32 operation);

}  // namespace orvane::io
