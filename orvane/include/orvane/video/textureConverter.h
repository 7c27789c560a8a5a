// The outside texture converter: a Python script beside the engine that turns
// an image file into a DDS file.
#pragma once

#include <string>

namespace orvane::video {

// The engine path from the registry followed by
// "/tools/TextureConverter/TextureConverter.py".
std::string getTextureConverterScriptPath();

// Runs the script with python3 as "-o output -t type -f format input", and
// "-m" when mipmaps are wanted; each path is one argument, no shell sees
// them. True when the script ran and exited with status 0; a missing script
// or interpreter is logged ("Texture conversion failed (%d)") and answers
// false without waiting.
bool runTextureConverter(const std::string& scriptPath, const std::string& outputPath, const std::string& type,
                         const std::string& format, const std::string& inputPath, bool mipmaps);

}  // namespace orvane::video
