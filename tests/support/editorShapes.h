// The editor's unit shapes and its two plain textures, written as files of
// the editor's data folder: "SemiSphere.bdae" (a half-sphere of radius 1,
// its flat face on the origin and its dome towards +Z), "Cylinder.bdae"
// (radius 1, height 1, centred on its origin along Z), "Sphere.bdae"
// (radius 1), "editor_white.bmp" (white) and "editor_gm_selection.bmp" (the
// geometry builder's selection tint).
#pragma once

#include <string>

namespace lanthorn::test::bdae {

inline constexpr const char* kSemiSphereFileName = "SemiSphere.bdae";
inline constexpr const char* kCylinderFileName = "Cylinder.bdae";
inline constexpr const char* kSphereFileName = "Sphere.bdae";
inline constexpr const char* kEditorWhiteFileName = "editor_white.bmp";
inline constexpr const char* kEditorSelectionFileName = "editor_gm_selection.bmp";

std::string SemiSphereDocument();
std::string CylinderDocument();
std::string SphereDocument();
// An 8 x 8 uncompressed 24-bit BMP of one colour.
std::string SolidBitmap(unsigned char red, unsigned char green, unsigned char blue);

// Writes the five files into a folder; false when one cannot be written.
bool WriteEditorShapeFiles(const std::string& folder);

}  // namespace lanthorn::test::bdae
