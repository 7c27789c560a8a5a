// Running the outside COLLADA converter, whose location the current user's
// registry names ("Software\Hollenby\Lanthorn\ColladaConverter", "Path").
#pragma once

#include <string>

namespace orvane::collada {

// The converter's path, read from the registry until a value was found;
// empty (and logged) while it is unknown.
std::string getColladaConverterPath();

// Runs the converter on `input` writing `output` with the options (null: the
// default "-little_endian -quantized") and waits for it to end. 0 when it ran
// (or, with the cache, when the result came from the cache); -1 when it could
// not be started. The converter's own result is not examined.
int convertColladaFile(const char* input, const char* output, const char* options, bool useCache);

}  // namespace orvane::collada
