// Free functions shared by the editor: units of length, path and identifier
// texts, parsers of the texts stored in the libraries, debugger output, a
// 4x4 matrix inverse and helpers over the engine's scene graph.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/colour.h>
#include <wx/string.h>

#include "orvane/core/SColor.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/quaternion.h"
#include "orvane/core/rect.h"
#include "orvane/core/triangle3d.h"
#include "orvane/core/vector2d.h"
#include "orvane/core/vector3d.h"

namespace orvane::scene {
class ISceneNode;
class CCameraSceneNode;
}  // namespace orvane::scene
namespace orvane::video {
class IVideoDriver;
}

// Units of length 0-6: inches, feet, miles, millimetres, centimetres, metres,
// kilometres. Any other unit is "unit unknown" with 0 metres per unit.
wxString GetUnitName(int unit);
float GetUnitScale(unsigned int unit);
// value x (metres of `from` x fromScale) / (metres of `to` x toScale); 1 when
// the divisor is 0.
float ConvertUnits(float value, int from, int to, float fromScale, float toScale);

float GetMaxFloat(float a, float b);

// The path of `target` relative to the folder `base`, lower-cased; "\" and "/"
// both separate, and the ".." steps are written with "\".
wxString MakeRelativePath(const wxString& base, const wxString& target);
// A path as the operating system takes it: UTF-8, separators made "/".
std::string SystemFilePath(const wxString& path);
// What a failed file call says after its message: " (path: reason)", the
// reason in the system's words for the error code ("Permission denied"),
// "unknown reason" without one.
wxString FileFailureText(const wxString& path, int code);
// The text after the last "\" or "/"; the whole path when it has neither.
wxString GetFileName(const wxString& path);
// base + "\" + the folder part of `path` (the whole path when it has no
// separator).
wxString MakeFolderPath(const wxString& base, const wxString& path);
// An upper-case constant name: every upper-case letter after the first
// character and every space add "_" (fooBar -> FOO_BAR).
std::string MakeIdentifier(const wxString& text);

// "x,y,z": false, and `out` untouched, without two commas.
bool ParseVector3(orvane::core::vector3df& out, const wxString& text);
// False for an empty text, `out` untouched; otherwise `out` becomes whether
// the text is "true" in any letter case, and is returned.
bool ParseBool(const wxString& text, bool& out);
// A whole decimal integer in int range, leading blanks allowed; false and
// `out` untouched otherwise.
bool ParseInt(const wxString& text, int& out);
// "r,g,b,a", each the low byte of an integer; a part that is not one counts
// as 0. False, and `out` untouched, for an empty text or fewer than three
// commas.
bool ParseColor(const wxString& text, wxColour& out);

// One number of a list whose numbers are separated by exactly one character
// (the level file's "1 2 3"): reads it at `position`, which then moves past
// it and past the one character after it (not past the end). False, nothing
// moved, when no number starts there. Numbers are read in the C locale.
bool ReadListNumber(const char*& position, float& out);
bool ReadListNumber(const char*& position, long long& out);
// `count` such numbers; false when the text holds fewer.
template <typename Number>
bool ReadListNumbers(const char* text, size_t count, Number* out) {
  for (size_t i = 0; i < count; ++i)
    if (!ReadListNumber(text, out[i])) return false;
  return true;
}

// A printf-formatted line for an attached debugger: at most 1021 characters,
// a line feed appended when missing.
void DebugOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Receives every line DebugOutput sends as well (tests listen); an empty one
// stops listening.
void SetDebugOutputListener(std::function<void(const std::string&)> listener);
// The line DebugOutput sends.
std::string FormatDebugOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The inverse of m by cofactors in double precision; false, and `out`
// untouched, when |determinant| <= 1e-9.
bool InvertMatrix(const orvane::core::matrix4& m, orvane::core::matrix4& out);

// Scene graph. Collada mesh nodes are the node types "daem", "daes" and
// "daeM"; "daer" is the root of a loaded collada scene.

// Refreshes the absolute transformations of the node's ancestors from the
// root down, each alone, then of the node's whole subtree: after a node
// moved, its world matrix and those below it are current.
void RefreshAbsoluteTransformations(orvane::scene::ISceneNode* node);
// The render device's video driver; null without a device or a driver.
orvane::video::IVideoDriver* RenderDriver();
// The screen point (pixels, top-left origin, sized by the current viewport)
// of a world position seen through the camera, or through the render
// device's active camera when none is given. False for a point behind or at
// the camera (w < 0.01), and without a camera or a video driver.
bool ProjectToScreen(const orvane::core::vector3df& position, orvane::core::vector2df& screen,
                     const orvane::scene::CCameraSceneNode* camera = nullptr);
// Fills the screen rectangle in one colour through the render device's video
// driver; nothing without a driver.
void Draw2DRectangle(orvane::video::SColor color, const orvane::core::rect<orvane::s32>& rectangle);
// Depth first, each node before its children: the first node whose name is
// exactly `name` (as UTF-8), or null.
orvane::scene::ISceneNode* FindSceneNodeByName(const wxString& name, orvane::scene::ISceneNode* node);
// Depth first, each node before its children: the first light node, or null.
orvane::scene::ISceneNode* FindLightNode(orvane::scene::ISceneNode* node);
// Replaces the three type bits of every collada mesh node of the subtree by
// the low three bits of value.
void SetColladaMeshFlags(orvane::scene::ISceneNode* node, unsigned int value);
// False when a collada mesh node of the subtree has a mesh buffer with
// indices; true otherwise.
bool HasNoColladaIndices(orvane::scene::ISceneNode* node);
// False when the node or a node below it is a mesh, skinned-mesh, morphing-
// mesh or level-of-detail mesh node (any level) whose mesh has a buffer with
// at least one primitive; true otherwise.
bool HasNoMeshGeometry(orvane::scene::ISceneNode* node);
// The rotation as a matrix with its first three rows multiplied by the
// scale's X, Y and Z, and the position as translation: an object's own
// placement.
orvane::core::matrix4 MakePlacement(const orvane::core::quaternion& rotation, const orvane::core::vector3df& scale,
                                    const orvane::core::vector3df& position);
// The node's world box: for a collada scene root, the boxes of its visible
// collada meshes grown from the point at the origin; for any other node its
// bounding box carried exactly through its absolute transformation.
void GetSceneNodeBox(orvane::scene::ISceneNode* node, orvane::core::aabbox3df& out);
// A box whose minimum and maximum are equal within 1e-6 on every axis.
bool IsPointBox(const orvane::core::aabbox3df& box);
// Adds to `box` the world boxes of the truly visible collada mesh nodes of
// the subtree; a hidden node hides its subtree. A box that is still a point
// is replaced by the first mesh box instead of grown.
void AddColladaMeshBoxes(orvane::scene::ISceneNode* node, orvane::core::aabbox3df& box);

// The inverse of the node's absolute transformation, by the editor's own
// inversion when the engine's gives up; false when neither can invert it.
bool GetNodeInverse(const orvane::scene::ISceneNode* node, orvane::core::matrix4& inverse);
// The triangles, in the node's own space, of an editor box, plane or
// cylinder node or of a navigation-mesh node (whose triangles with an index
// past its vertices are left out); false for any other node.
bool GetEditorNodeTriangles(orvane::scene::ISceneNode* node, std::vector<orvane::core::triangle3df>& triangles);
