// Units of length, path and identifier texts, library text parsers, debugger
// output, the matrix inverse and the scene-graph helpers shared by the editor.
#include "Utils/Utils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <vector>

#include "Orvane/MainOrvaneDevice.h"
#include "Orvane/SceneNodes/BoxSceneNode.h"
#include "Orvane/SceneNodes/CylinderSceneNode.h"
#include "Orvane/SceneNodes/NavMeshSceneNode.h"
#include "Orvane/SceneNodes/PlaneSceneNode.h"
#include "orvane/core/vector4d.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/CLodMeshSceneNode.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/IMesh.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/IVideoDriver.h"
#include "platform/files.h"
#include "platform/console.h"
#include "tbx/core/numberFormat.h"
#include "tbx/io/paths.h"

namespace {

// A unit's number is its position in kUnits, so reordering the table changes the meaning of every
// unit number passed to the functions below.
struct SUnit {
  const char* name;
  float metres;
};

// A mile is 1609.3 m here, not 1609.344: the settings and grids were made
// with this factor.
const SUnit kUnits[] = {
    {"Inches", 0.0254f},    {"Feet", 0.3048f}, {"Miles", 1609.3f},      {"Millimeters", 0.001f},
    {"Centimeters", 0.01f}, {"Meters", 1.0f},  {"Kilometers", 1000.0f},
};
const int kUnitCount = static_cast<int>(sizeof(kUnits) / sizeof(kUnits[0]));

// Listed by hand in the order of kUnits. kUnitCount follows the table by itself, this list does
// not, so a new unit needs an entry in both or GetUnitName reads past the end.
const wxString kUnitNames[] = {kUnits[0].name, kUnits[1].name, kUnits[2].name, kUnits[3].name,
                               kUnits[4].name, kUnits[5].name, kUnits[6].name};
const wxString kUnknownUnit = "unit unknown";

bool IsSeparator(wxUniChar c) { return c == '\\' || c == '/'; }

// ASCII only, so identifiers do not depend on the process locale.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsUpperAscii(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

wxString GetUnitName(int unit) { return (unit >= 0 && unit < kUnitCount) ? kUnitNames[unit] : kUnknownUnit; }

// A negative unit cast to unsigned becomes a huge number, so the single comparison turns it away
// too. The 0 for an unknown unit is what ConvertUnits tests for.
float GetUnitScale(unsigned int unit) {
  return unit < static_cast<unsigned int>(kUnitCount) ? kUnits[unit].metres : 0.0f;
}

// Goes through metres: 12 inches to feet with both scales 1 is 12 * 0.0254 / 0.3048 = 1. An
// unknown source unit has scale 0 and so gives 0.
float ConvertUnits(float value, int from, int to, float fromScale, float toScale) {
  const float divisor = GetUnitScale(static_cast<unsigned int>(to)) * toScale;
  // An unknown target unit or a zero target scale answers 1, whatever the value, instead of
  // dividing by zero.
  if (divisor == 0.0f) return 1.0f;
  return value * (GetUnitScale(static_cast<unsigned int>(from)) * fromScale) / divisor;
}

float GetMaxFloat(float a, float b) { return b > a ? b : a; }

// Compares lower-case copies and cuts the result from them, so the answer is in lower case too.
// From base "c:\a\b" to target "c:\a\d\x.txt" the common part ends after "c:\a\", and the result
// is "..\d\x.txt".
wxString MakeRelativePath(const wxString& baseText, const wxString& targetText) {
  const wxString base = baseText.Lower();
  const wxString target = targetText.Lower();
  const size_t shorter = std::min(base.length(), target.length());

  size_t matched = 0;
  size_t afterLastSeparator = 0;  // 0 while no common separator was met
  for (; matched < shorter; ++matched) {
    const wxUniChar a = base[matched];
    const wxUniChar b = target[matched];
    // Either kind of slash matches the other. The position after the last common one is kept
    // because names may agree in part: "bar" and "baz" differ only at their third letter, yet the
    // whole name must be replaced.
    if (IsSeparator(a) && IsSeparator(b)) {
      afterLastSeparator = matched + 1;
      continue;
    }
    if (a != b) break;
  }
  // Not even the first character agrees, as with two different drives, or one text is empty: no
  // relative path exists and the target is returned whole, in lower case.
  if (matched == 0) return target;

  // The target lies in the base folder itself: the walk used up the base and
  // stopped at a folder boundary.
  if (matched == base.length()) {
    // Base "c:\a" and target "c:\a\b.txt" give ".\b.txt"; two equal paths give just a dot.
    if (matched == target.length() || IsSeparator(target[matched])) return "." + target.Mid(matched);
    // The base ended in a separator, which was matched already, so the cut starts one character
    // earlier to keep it in the result.
    if (IsSeparator(base[matched - 1])) return "." + target.Mid(matched - 1);
  }

  // One step up for the folder the paths part in and one for every folder of
  // the base below it; a trailing separator of the base opens no folder.
  wxString rest = base.Mid(afterLastSeparator);
  // Without this, a base rest of "b\" would count one folder too many. A rest of "b\c" holds one
  // separator and gives two steps up in total.
  if (!rest.empty() && IsSeparator(rest.Last())) rest.RemoveLast();
  wxString result = "..\\";
  for (const wxUniChar c : rest)
    if (IsSeparator(c)) result += "..\\";
  return result + target.Mid(afterLastSeparator);
}

std::string SystemFilePath(const wxString& path) {
  std::string text = path.utf8_string();
  tbx::NormalizeSeparators(text);
  return text;
}

// Starts with a blank so that it can be appended directly to a message, and has a fallback wording
// for a code without a text.
wxString FileFailureText(const wxString& path, int code) {
  const std::string reason = platform::files::GetErrorText(code);
  return " (" + path + ": " + (reason.empty() ? wxString("unknown reason") : wxString::FromUTF8(reason)) + ")";
}

// Splits at whichever slash comes last; a path ending in a separator gives an empty name.
wxString GetFileName(const wxString& path) {
  const size_t separator = path.find_last_of("\\/");
  return separator == wxString::npos ? path : path.Mid(separator + 1);
}

// Drops the last part of the path and puts the rest under the base: "x\y.txt" under "c:\p" gives
// "c:\p\x". A path without a separator is taken as a folder name and kept whole.
wxString MakeFolderPath(const wxString& base, const wxString& path) {
  const size_t separator = path.find_last_of("\\/");
  return base + "\\" + (separator == wxString::npos ? path : path.Left(separator));
}

// Puts an underscore before each ASCII capital except at the start, then raises the letters:
// "myFileName" becomes "MY_FILE_NAME". A blank turns into an underscore of its own, so "My File"
// gives two in a row: "MY__FILE".
std::string MakeIdentifier(const wxString& text) {
  const std::string narrow = text.utf8_string();
  std::string result;
  for (const char c : narrow) {
    const char upper = UpperAscii(c);
    if (IsUpperAscii(c) && !result.empty()) result += '_';
    result += (c == ' ') ? '_' : upper;
  }
  return result;
}

// Reads one number and steps over the single character after it, whatever that is, so repeated
// calls walk a list such as "1.5,2". At the terminator the position stays put, which makes the
// next call fail and ends the caller's loop. On failure neither the position nor the result
// changes.
bool ReadListNumber(const char*& position, float& out) {
  const char* end = position;
  const float value = tbx::ParseFloat(position, &end);
  if (end == position) return false;
  out = value;
  position = *end != '\0' ? end + 1 : end;
  return true;
}

// The same walk for whole numbers. strtoll skips leading blanks and clamps a number beyond the
// range to the nearest limit, which still counts as read.
bool ReadListNumber(const char*& position, long long& out) {
  char* end = nullptr;
  const long long value = std::strtoll(position, &end, 10);
  if (end == position) return false;
  out = value;
  position = *end != '\0' ? end + 1 : end;
  return true;
}

// Needs at least two commas, otherwise the result is left untouched. The parts themselves cannot
// fail: "1,,x" gives (1, 0, 0).
bool ParseVector3(orvane::core::vector3df& out, const wxString& text) {
  const std::string narrow = text.utf8_string();
  const size_t first = narrow.find(',');
  if (first == std::string::npos) return false;
  const size_t second = narrow.find(',', first + 1);
  if (second == std::string::npos) return false;
  // atof in the C locale: each part is read up to the first character that
  // is not part of a number, and is 0 when none starts it.
  out.X = static_cast<float>(tbx::ParseDouble(narrow.substr(0, first).c_str()));
  out.Y = static_cast<float>(tbx::ParseDouble(narrow.substr(first + 1, second - first - 1).c_str()));
  out.Z = static_cast<float>(tbx::ParseDouble(narrow.substr(second + 1).c_str()));
  return true;
}

// Only the word true, in any letter case, sets the value to true; an empty text leaves it as it
// was.
bool ParseBool(const wxString& text, bool& out) {
  if (text.empty()) return false;
  out = text.Lower() == "true";
  return out;
}

bool ParseInt(const wxString& text, int& out) {
  if (text.empty()) return false;
  const std::string narrow = text.utf8_string();
  const char* start = narrow.c_str();
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise reject a good number.
  errno = 0;
  const long value = std::strtol(start, &end, 10);
  // The whole text must be a number: "12px" and "12 " fail, while " 12" passes because strtol
  // skips leading blanks. The comparisons with the int limits matter where long is wider than int.
  if (end == start || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
  // A text of blanks only has no digits: strtol then leaves end at start.
  out = static_cast<int>(value);
  return true;
}

// Reads red, green, blue and alpha, in that order, and fails only for an empty text or fewer than
// three commas, leaving the colour unchanged.
bool ParseColor(const wxString& text, wxColour& out) {
  if (text.empty()) return false;
  size_t commas[3];
  size_t from = 0;
  for (size_t& comma : commas) {
    comma = text.find(',', from);
    if (comma == wxString::npos) return false;
    from = comma + 1;
  }
  const wxString parts[4] = {text.Left(commas[0]), text.Mid(commas[0] + 1, commas[1] - commas[0] - 1),
                             text.Mid(commas[1] + 1, commas[2] - commas[1] - 1), text.Mid(commas[2] + 1)};
  int values[4];
  // A part that is not a whole number counts as 0. That includes a last part holding further
  // commas, so "1,2,3,4,5" has alpha 0.
  for (int i = 0; i < 4; ++i)
    if (!ParseInt(parts[i], values[i])) values[i] = 0;
  // Values outside a byte wrap instead of being clamped: 300 becomes 44 and -1 becomes 255.
  out.Set(static_cast<unsigned char>(values[0] & 0xFF), static_cast<unsigned char>(values[1] & 0xFF),
          static_cast<unsigned char>(values[2] & 0xFF), static_cast<unsigned char>(values[3] & 0xFF));
  return true;
}

namespace {

// Declared apart from its definition because GCC accepts such an attribute only on a declaration.
// The 0 says that the arguments come as a va_list, so only the format string itself is checked.
std::string FormatDebugLine(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

std::string FormatDebugLine(const char* format, va_list args) {
  // The line fits the 1024-byte buffer of the debugger channel with room for
  // the line feed and the terminator; longer texts are cut.
  constexpr size_t kMaxLength = 1021;
  std::string line = tbx::FormatCV(format, args);
  // Cut before the line feed is added, so a shortened text still ends in one: at most 1021 + 1
  // characters plus the terminator. An empty text becomes a lone line feed.
  if (line.size() > kMaxLength) line.resize(kMaxLength);
  if (line.empty() || line.back() != '\n') line += '\n';
  return line;
}

}  // namespace

std::string FormatDebugOutput(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string line = FormatDebugLine(format, args);
  va_end(args);
  return line;
}

// The listener lives inside the function so that it is constructed at first use, even if that
// happens while other globals are still being initialised.
static std::function<void(const std::string&)>& UtilsDebugOutputListener() {
  static std::function<void(const std::string&)> listener;
  return listener;
}

// Replaces the previous listener; an empty function switches listening off.
void SetDebugOutputListener(std::function<void(const std::string&)> listener) {
  UtilsDebugOutputListener() = std::move(listener);
}

void DebugOutput(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string line = FormatDebugLine(format, args);
  va_end(args);
  platform::console::WriteDebuggerOutput(line.c_str());
  // Calling an empty std::function throws, hence the test. The listener gets the same shortened
  // line as the debugger; it must not call DebugOutput unconditionally, as that would recurse
  // without end.
  if (UtilsDebugOutputListener()) UtilsDebugOutputListener()(line);
}

// Works in double precision and leaves the output untouched when it returns false. GetNodeInverse
// uses it as its second attempt.
bool InvertMatrix(const orvane::core::matrix4& m, orvane::core::matrix4& out) {
  // Laplace expansion in complementary 2x2 minors of the top two and the
  // bottom two rows.
  auto a = [&m](int row, int column) { return static_cast<double>(m(row, column)); };
  // s0 to s5 come from rows 0 and 1, c0 to c5 from rows 2 and 3. Each s pairs with the c of the
  // two remaining columns, so the numbers add up to 5: s0 covers columns 0 and 1, c5 columns 2 and
  // 3.
  const double s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
  const double s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
  const double s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
  const double s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
  const double s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
  const double s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
  const double c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
  const double c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
  const double c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
  const double c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
  const double c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
  const double c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
  const double determinant = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // The limit is absolute, so it also depends on scale: a uniform scale of 0.01 has determinant
  // 1e-6 and passes, while 0.0005 has 1.25e-10 and is refused.
  if (std::fabs(determinant) <= 1e-9) return false;
  const double d = 1.0 / determinant;

  // All sixteen values are computed before the first is stored, so the input and the output may be
  // the same matrix.
  const double inverse[16] = {
      (a(1, 1) * c5 - a(1, 2) * c4 + a(1, 3) * c3) * d,  (-a(0, 1) * c5 + a(0, 2) * c4 - a(0, 3) * c3) * d,
      (a(3, 1) * s5 - a(3, 2) * s4 + a(3, 3) * s3) * d,  (-a(2, 1) * s5 + a(2, 2) * s4 - a(2, 3) * s3) * d,
      (-a(1, 0) * c5 + a(1, 2) * c2 - a(1, 3) * c1) * d, (a(0, 0) * c5 - a(0, 2) * c2 + a(0, 3) * c1) * d,
      (-a(3, 0) * s5 + a(3, 2) * s2 - a(3, 3) * s1) * d, (a(2, 0) * s5 - a(2, 2) * s2 + a(2, 3) * s1) * d,
      (a(1, 0) * c4 - a(1, 1) * c2 + a(1, 3) * c0) * d,  (-a(0, 0) * c4 + a(0, 1) * c2 - a(0, 3) * c0) * d,
      (a(3, 0) * s4 - a(3, 1) * s2 + a(3, 3) * s0) * d,  (-a(2, 0) * s4 + a(2, 1) * s2 - a(2, 3) * s0) * d,
      (-a(1, 0) * c3 + a(1, 1) * c1 - a(1, 2) * c0) * d, (a(0, 0) * c3 - a(0, 1) * c1 + a(0, 2) * c0) * d,
      (-a(3, 0) * s3 + a(3, 1) * s1 - a(3, 2) * s0) * d, (a(2, 0) * s3 - a(2, 1) * s1 + a(2, 2) * s0) * d,
  };
  for (unsigned int i = 0; i < 16; ++i) out[i] = static_cast<float>(inverse[i]);
  return true;
}

using orvane::core::aabbox3df;
using orvane::core::vector3df;
using orvane::scene::ISceneNode;
using orvane::scene::isColladaMeshType;

// Null while there is no device, so callers have to test the result before drawing or projecting.
orvane::video::IVideoDriver* RenderDriver() {
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  return device != nullptr ? device->GetVideoDriver() : nullptr;
}

// All three axes must be within the tolerance; a box that is flat along one axis only is not a
// point. AddColladaMeshBoxes relies on this to recognise a box to which nothing was added.
bool IsPointBox(const aabbox3df& box) {
  return std::fabs(box.MinCorner.X - box.MaxCorner.X) <= 1e-6f &&
         std::fabs(box.MinCorner.Y - box.MaxCorner.Y) <= 1e-6f &&
         std::fabs(box.MinCorner.Z - box.MaxCorner.Z) <= 1e-6f;
}

void RefreshAbsoluteTransformations(ISceneNode* node) {
  if (node == nullptr) return;
  std::vector<ISceneNode*> ancestors;
  for (ISceneNode* parent = node->getParent(); parent != nullptr; parent = parent->getParent())
    ancestors.push_back(parent);
  // The list was gathered from the parent upwards and is walked backwards, root first, because
  // each absolute transform builds on its parent's and would otherwise use an old one.
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
    (*it)->refreshAbsoluteTransformation(false);
  node->refreshAbsoluteTransformation(true);
}

// Takes a world position through view, projection and viewport. The screen position is written
// only on success; a null camera stands for the scene's active one.
bool ProjectToScreen(const vector3df& position, orvane::core::vector2df& screen,
                     const orvane::scene::CCameraSceneNode* camera) {
  orvane::video::IVideoDriver* driver = RenderDriver();
  if (driver == nullptr) return false;
  if (camera == nullptr) {
    // The device needs no null test here: RenderDriver gave a driver, which it does only when the
    // device exists.
    const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
    if (device->GetSceneManager()) camera = device->GetSceneManager()->getActiveCamera().get();
    if (camera == nullptr) return false;
  }

  orvane::core::vector4df point(position.X, position.Y, position.Z, 1.0f);
  (camera->getProjectionMatrix() * camera->getViewMatrix()).transformVect(point);
  // With a perspective camera, W falls to zero or below for points level with or behind it.
  // Turning these away also keeps the divisions below from blowing up.
  if (point.W < 0.01f) return false;

  const orvane::core::rect<orvane::s32> viewport = driver->getViewPort();
  const float halfWidth = static_cast<float>(viewport.getWidth()) * 0.5f;
  const float halfHeight = static_cast<float>(viewport.getHeight()) * 0.5f;
  // Maps -1..1 to the viewport's size, with Y turned over because screen rows run downwards. In an
  // 800 by 600 viewport, (0.5, 0.5) lands at X 400 * 1.5 = 600 and Y 300 * 0.5 = 150.
  screen.X = halfWidth * (point.X / point.W + 1.0f);
  screen.Y = halfHeight * (1.0f - point.Y / point.W);
  return true;
}

void Draw2DRectangle(orvane::video::SColor color, const orvane::core::rect<orvane::s32>& rectangle) {
  if (orvane::video::IVideoDriver* driver = RenderDriver())
    driver->draw2DRectangle(rectangle, rectangle, color, color, color, color);
}

// Searches depth first, a node before its children, so among nodes of the same name the first in
// that order wins.
ISceneNode* FindSceneNodeByName(const wxString& name, ISceneNode* node) {
  if (node == nullptr) return nullptr;
  const std::string narrow = name.utf8_string();
  if (node->getName() == narrow) return node;
  for (ISceneNode& child : node->getChildren()) {
    if (ISceneNode* found = FindSceneNodeByName(name, &child)) return found;
  }
  return nullptr;
}

// Same search order as FindSceneNodeByName, but by type: the first light found is returned, the
// node itself included.
ISceneNode* FindLightNode(ISceneNode* node) {
  if (node == nullptr) return nullptr;
  if (node->getType() == orvane::scene::ESNT_LIGHT) return node;
  for (ISceneNode& child : node->getChildren()) {
    if (ISceneNode* found = FindLightNode(&child)) return found;
  }
  return nullptr;
}

// The value goes to the culling setting of each Collada mesh node in the subtree. Nodes of other
// types are left alone but still walked through, since mesh nodes may hang below them.
void SetColladaMeshFlags(ISceneNode* node, unsigned int value) {
  if (node == nullptr) return;
  if (isColladaMeshType(node->getType())) node->setAutomaticCulling(value);
  for (ISceneNode& child : node->getChildren()) SetColladaMeshFlags(&child, value);
}

// True only if no Collada mesh in the subtree has a buffer with indices; one such buffer ends the
// search. A null node, a node without a mesh and a null buffer all count as having none.
bool HasNoColladaIndices(ISceneNode* node) {
  if (node == nullptr) return true;
  for (ISceneNode& child : node->getChildren()) {
    if (!HasNoColladaIndices(&child)) return false;
  }
  if (!isColladaMeshType(node->getType())) return true;
  const orvane::scene::IMesh* mesh = orvane::scene::getNodeMesh(node);
  if (mesh == nullptr) return true;
  for (orvane::u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
    const orvane::scene::CMeshBuffer* buffer = mesh->getMeshBuffer(i);
    if (buffer != nullptr && buffer->getPrimitiveStream().getIndexCount() != 0) return false;
  }
  return true;
}

namespace {

// Looks at primitive counts, where HasNoColladaIndices looks at index counts, so the two can
// answer differently for the same mesh.
bool MeshHasPrimitives(const orvane::scene::IMesh* mesh) {
  if (mesh == nullptr) return false;
  for (orvane::u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
    const orvane::scene::CMeshBuffer* buffer = mesh->getMeshBuffer(i);
    if (buffer != nullptr && buffer->getPrimitiveStream().getPrimitiveCount() != 0) return true;
  }
  return false;
}

// The node's own meshes hold a primitive; a level-of-detail node counts
// every level, not only the one it draws now.
bool NodeHasMeshGeometry(ISceneNode* node) {
  const orvane::u32 type = node->getType();
  if (type == orvane::scene::ESNT_LOD_MESH) {
    auto* lod = static_cast<orvane::scene::CLodMeshSceneNode*>(node);
    // Without a selector there are no levels to ask, and the node counts as having no geometry.
    const orvane::u32 levels = lod->getSelector() != nullptr ? lod->getSelector()->getLodCount() : 0;
    for (orvane::u32 level = 0; level < levels; ++level)
      for (const orvane::scene::IMeshPtr& mesh : lod->getLodMeshes(level))
        if (MeshHasPrimitives(mesh.get())) return true;
    return false;
  }
  return isColladaMeshType(type) && MeshHasPrimitives(orvane::scene::getNodeMesh(node));
}

}  // namespace

// Covers the node and everything below it, visible or not, and stops at the first geometry found.
bool HasNoMeshGeometry(ISceneNode* node) {
  if (node == nullptr) return true;
  if (NodeHasMeshGeometry(node)) return false;
  for (ISceneNode& child : node->getChildren())
    if (!HasNoMeshGeometry(&child)) return false;
  return true;
}

orvane::core::matrix4 MakePlacement(const orvane::core::quaternion& rotation, const orvane::core::vector3df& scale,
                                    const orvane::core::vector3df& position) {
  orvane::core::matrix4 placement = rotation.getMatrix();
  // Each row is multiplied by the scale of its own axis: a scale of (2, 1, 1) doubles row 0 alone.
  // The translation is set afterwards, so the position is never scaled.
  for (unsigned row = 0; row < 3; ++row) placement.setRow(row, placement.getRow(row) * scale[row]);
  placement.setTranslation(position);
  return placement;
}

// Gives the box in world space. A null node leaves the output as it was, so the caller should
// initialise it.
void GetSceneNodeBox(ISceneNode* node, aabbox3df& out) {
  if (node == nullptr) return;
  if (node->getType() == orvane::scene::ESNT_COLLADA_ROOT) {
    // The point box at the origin marks "nothing collected yet". If no visible mesh is found below
    // the root it is also the result, and IsPointBox recognises it.
    out.reset(vector3df(0.0f, 0.0f, 0.0f));
    AddColladaMeshBoxes(node, out);
  } else {
    out = node->getBoundingBox();
    node->getAbsoluteTransformation().transformBoxEx(out);
  }
}

void AddColladaMeshBoxes(ISceneNode* node, aabbox3df& box) {
  // A node that is not truly visible ends the walk here, so its whole subtree adds nothing.
  if (node == nullptr || !node->isTrulyVisible()) return;
  if (isColladaMeshType(node->getType())) {
    aabbox3df meshBox = node->getBoundingBox();
    const orvane::scene::IMesh* mesh = orvane::scene::getNodeMesh(node);
    // A missing mesh gets kind 0, so the node's box is transformed like that of the kinds outside
    // 1 to 3.
    const orvane::u32 kind = mesh != nullptr ? mesh->getKind() : 0;
    // The animated kinds keep their box in world space already.
    if (kind < 1 || kind > 3) node->getAbsoluteTransformation().transformBoxEx(meshBox);
    // The first box replaces the starting point instead of extending it, or the origin would be
    // drawn in: a mesh from X 5 to 6 would yield 0 to 6.
    if (IsPointBox(box)) {
      box = meshBox;
    } else {
      box.addInternalBox(meshBox);
    }
  }
  for (ISceneNode& child : node->getChildren()) AddColladaMeshBoxes(&child, box);
}

// The matrix's own inverse is tried first and InvertMatrix runs only if that fails; false means
// that both gave up. The node must not be null.
bool GetNodeInverse(const ISceneNode* node, orvane::core::matrix4& inverse) {
  const orvane::core::matrix4& world = node->getAbsoluteTransformation();
  return world.getInverse(inverse) || InvertMatrix(world, inverse);
}

bool GetEditorNodeTriangles(ISceneNode* node, std::vector<orvane::core::triangle3df>& triangles) {
  std::vector<orvane::u8> types;
  std::vector<orvane::u8> more;
  // dynamic_cast of a null pointer gives null, so a null node falls through all four tests and
  // returns false.
  if (auto* box = dynamic_cast<CBoxSceneNode*>(node)) {
    box->CollectTriangles(triangles, types, more, false);
  } else if (auto* plane = dynamic_cast<CPlaneSceneNode*>(node)) {
    plane->CollectTriangles(triangles, types, more, false);
  } else if (auto* cylinder = dynamic_cast<CCylinderSceneNode*>(node)) {
    cylinder->CollectTriangles(triangles, types, more, false);
  } else if (auto* navMesh = dynamic_cast<CNavMeshSceneNode*>(node)) {
    navMesh->CollectTriangles(triangles, false);
  } else {
    return false;
  }
  // True says that the node is one of the four editor shapes, not that it supplied any triangles.
  return true;
}
