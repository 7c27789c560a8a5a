// The dynamic-occlusion builder: collects the occluder boxes of the level,
// writes and reads the occlusion file and draws its boxes as lines.
#include "DynamicOcclusionBuilder/DynamicOcclusionBuilder.h"

#include <algorithm>
#include <cstring>

#include "LevelManager/LevelManager.h"
#include "LogManager/LogManager.h"
#include "NavMeshManager/ExportNodeWalk.h"
#include "Orvane/SceneNodes/EditorNodeGeometry.h"
#include "Utils/Utils.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/IVideoDriver.h"
#include "platform/files.h"
#include "tbx/core/bytearray.h"

namespace {

// Turns the occluder nodes of the loaded level into boxes of eight world corners, stores them as a
// small little-endian file and shows such a file as line meshes. An export collects objects, then
// boxes, then bytes, and outside export mode reads the written file back, so the view shows what
// the file holds. Level loading enters at the reading step. Both paths end in ShowBoxes(), which
// replaces the boxes and meshes that Render() draws. The single instance holds this display state
// together with the export and visibility flags.
constexpr size_t kBoxSize = sizeof(SOccluderBox);

// Copies the bit pattern through memcpy, since reading a float through an integer pointer breaks
// the aliasing rules. StoreLe32 fixes the byte order, so the file does not depend on the machine:
// 1.0f is 0x3F800000 and is stored as 00 00 80 3F.
void PutFloat(uint8_t* out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  tbx::StoreLe32(out, bits);
}

float GetFloat(const uint8_t* data) {
  const uint32_t bits = tbx::LoadLe32(data);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

// The twelve edges of box k over its vertices 8k .. 8k + 7: the ring of
// corners 0-3, the ring of corners 4-7 and the four edges joining them.
constexpr uint16_t kBoxEdges[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};

}  // namespace

CDynamicOcclusionBuilder::CDynamicOcclusionBuilder() : m_showOccluders(false), m_exportFlag(false) {}

CDynamicOcclusionBuilder::~CDynamicOcclusionBuilder() = default;

// The function-local static is built on the first call and lives until the program exits, longer
// than a video driver may; its meshes therefore have to be dropped through ClearDisplay() and not
// left to the destructor.
CDynamicOcclusionBuilder* CDynamicOcclusionBuilder::GetInstance() {
  static CDynamicOcclusionBuilder builder;
  return &builder;
}

// Callers must test the result for empty before using it as a path; a missing level manager counts
// as a missing level name.
wxString CDynamicOcclusionBuilder::GetOcclusionFileName() const {
  const CLevelManager* levels = CLevelManager::GetSingleton();
  const wxString level = levels != nullptr ? levels->GetLevelName() : wxString();
  if (level.empty()) return wxString();
  return GetExportFilePath(level + ".docc");
}

// Appends to boxes without clearing it, one entry for each node the walk hands to the lambda.
void CDynamicOcclusionBuilder::CollectOccluderBoxes(const std::vector<CLevelObject*>& objects,
                                                    std::vector<SOccluderBox>& boxes) const {
  WalkExportNodes(
      objects, "occluder_", [&boxes](orvane::scene::ISceneNode& node, const orvane::core::matrix4& world) {
        const orvane::core::aabbox3df& box = node.getBoundingBox();
        const orvane::core::vector3df& a = box.MinCorner;
        const orvane::core::vector3df& b = box.MaxCorner;
        SOccluderBox occluder;
        const orvane::core::vector3df corners[8] = {{a.X, a.Y, a.Z}, {b.X, a.Y, a.Z}, {b.X, b.Y, a.Z},
                                                    {a.X, b.Y, a.Z}, {a.X, a.Y, b.Z}, {b.X, a.Y, b.Z},
                                                    {b.X, b.Y, b.Z}, {a.X, b.Y, b.Z}};
        // Transforms the eight corners one by one because a rotated box is no longer aligned to
        // the world axes; its minimum and maximum alone could not describe it.
        for (int i = 0; i < 8; ++i) world.transformVect(occluder.Corners[i], corners[i]);
        boxes.push_back(occluder);
      });
}

// Having no level root, or no occluders and no old file, counts as success: false is kept for a
// file operation that failed.
bool CDynamicOcclusionBuilder::ExportDynamicOcclusion() {
  const CLevelManager* levels = CLevelManager::GetSingleton();
  CLevelObject* root = levels != nullptr ? levels->GetRoot() : nullptr;
  if (root == nullptr) {
    DebugOutput(
        "nothing to do with CDynamicOcclusionBuilder::ExportDynamicOcclusion() due to the "
        "CLevelManager::GetRoot() "
        "return NULL.");
    return true;
  }
  std::vector<CLevelObject*> objects;
  CollectCollidingObjects(root, objects);
  std::vector<SOccluderBox> boxes;
  CollectOccluderBoxes(objects, boxes);

  const wxString path = GetOcclusionFileName();
  if (boxes.empty()) {
    // The game would still load the boxes of an earlier export.
    ClearDisplay();
    // Testing the path first keeps an empty name away from the file functions. Without an old file
    // there is nothing stale to remove, so only the warning is left to give.
    if (path.empty() || !platform::files::Exists(SystemFilePath(path))) {
      EditorLogWarning("Export dynamic occlusion: the level has no occluders; no file is written.");
      return true;
    }
    if (platform::files::RemoveFile(SystemFilePath(path))) {
      EditorLogWarning("Export dynamic occlusion: the level has no occluders; the earlier file \"" +
                       wxString::FromUTF8(SystemFilePath(path)) + "\" is removed.");
      return true;
    }
    EditorLogError(
        "[CDynamicOcclusionBuilder::ExportDynamicOcclusion()] the level has no occluders, but its old file " +
        path + " cannot be removed.");
    return false;
  }

  const std::vector<uint8_t> data = WriteOcclusionData(boxes);
  // On failure the display is cleared too, so that boxes of an earlier load are not taken for the
  // result of this export.
  if (path.empty() || !platform::files::ReplaceFile(SystemFilePath(path), data.data(), data.size())) {
    EditorLogError("[CDynamicOcclusionBuilder::ExportDynamicOcclusion()]can't open or create file " +
                   (path.empty() ? wxString("(no solution or level name)") : path) + ".");
    ClearDisplay();
    return false;
  }
  // Reads the new file back through the same checks as a level load. The result is not looked at:
  // a failed read-back logs its own warning, while the export still counts as done.
  if (!m_exportFlag) LoadOcclusionFile(path);
  EditorLogMessage("Exported dynamic occlusion to file \"" + wxString::FromUTF8(SystemFilePath(path)) +
                   wxString::Format("\": %d occluders", static_cast<int>(boxes.size())));
  return true;
}

// The flag is stored before the early return because Render() and later exports read it: in export
// mode neither loads nor draws boxes.
void CDynamicOcclusionBuilder::LoadLevelOccluders(bool exportFlag) {
  m_exportFlag = exportFlag;
  if (exportFlag) return;
  const wxString path = GetOcclusionFileName();
  if (!path.empty()) LoadOcclusionFile(path);
}

bool CDynamicOcclusionBuilder::LoadOcclusionFile(const wxString& path) {
  using namespace platform::files;
  const FileHandle file = OpenFile(SystemFilePath(path), kOpenRead);
  if (file == kInvalidFile) return true;
  const int64_t size = GetFileSize(file);
  // A negative size gives an empty buffer here and then fails the test below, so it is never
  // converted to a huge unsigned length.
  std::vector<uint8_t> data(size > 0 ? static_cast<size_t>(size) : 0);
  // Fewer bytes than the reported size count as a failure, which keeps a half-filled buffer from
  // being parsed.
  const bool read = size >= 0 && ReadFileAt(file, data.data(), data.size(), 0) == size;
  CloseFile(file);
  if (!read) {
    EditorLogWarning("The occlusion file " + path + " cannot be read; its boxes are not shown.");
    return false;
  }
  // Has to come before the parser, which would refuse zero bytes as shorter than the header.
  if (data.empty()) return true;
  // Parsing fills a local list, and ShowBoxes() is reached only after it succeeds; a refused file
  // thus leaves the displayed boxes untouched.
  std::vector<SOccluderBox> boxes;
  wxString reason;
  if (!ReadOcclusionData(data.data(), data.size(), boxes, reason)) {
    EditorLogWarning("The occlusion file " + path + " is refused: " + reason);
    return false;
  }
  ShowBoxes(std::move(boxes));
  return true;
}

// The header is magic, version and box count, four bytes each; then come eight corners of three
// floats per box. Two boxes take 12 + 2 * 96 = 204 bytes. ReadOcclusionData() must be changed
// together with this layout.
std::vector<uint8_t> CDynamicOcclusionBuilder::WriteOcclusionData(const std::vector<SOccluderBox>& boxes) {
  std::vector<uint8_t> out(kHeaderSize + boxes.size() * kBoxSize);
  tbx::StoreLe32(&out[0], kMagic);
  tbx::StoreLe32(&out[4], kVersion);
  tbx::StoreLe32(&out[8], static_cast<uint32_t>(boxes.size()));
  uint8_t* record = out.data() + kHeaderSize;
  for (const SOccluderBox& box : boxes)
    for (const orvane::core::vector3df& corner : box.Corners) {
      PutFloat(record, corner.X);
      PutFloat(record + 4, corner.Y);
      PutFloat(record + 8, corner.Z);
      record += 12;
    }
  return out;
}

// Empties boxes first, so after a refusal the caller holds no boxes from before. The size is
// checked before the header fields are read.
bool CDynamicOcclusionBuilder::ReadOcclusionData(const uint8_t* data, size_t size,
                                                 std::vector<SOccluderBox>& boxes, wxString& reason) {
  boxes.clear();
  if (size < kHeaderSize) {
    reason = wxString::Format("it holds %zu bytes, fewer than its 12-byte header.", size);
    return false;
  }
  if (tbx::LoadLe32(data) != kMagic) {
    reason = "it does not begin with \"DOCC\".";
    return false;
  }
  const uint32_t version = tbx::LoadLe32(data + 4);
  if (version != kVersion) {
    reason = wxString::Format("its version is %u, not %u.", version, kVersion);
    return false;
  }
  const uint32_t count = tbx::LoadLe32(data + 8);
  // Dividing the bytes present avoids the overflow that multiplying an untested count could cause,
  // and bounds the resize below. With 204 bytes, (204 - 12) / 96 = 2, so a count of 3 is refused.
  // A smaller count passes, and the bytes after its boxes are ignored.
  if (count > (size - kHeaderSize) / kBoxSize) {
    reason = wxString::Format("it claims %u boxes but holds %zu bytes.", count, size);
    return false;
  }
  boxes.resize(count);
  const uint8_t* record = data + kHeaderSize;
  for (SOccluderBox& box : boxes)
    for (orvane::core::vector3df& corner : box.Corners) {
      corner.set(GetFloat(record), GetFloat(record + 4), GetFloat(record + 8));
      record += 12;
    }
  return true;
}

void CDynamicOcclusionBuilder::ClearDisplay() {
  m_boxes.clear();
  m_displayMeshes.clear();
}

// Takes the list by value so that a caller can move it in. The boxes are stored before the driver
// is asked for, so they remain readable even when no mesh can be built.
void CDynamicOcclusionBuilder::ShowBoxes(std::vector<SOccluderBox> boxes) {
  m_boxes = std::move(boxes);
  m_displayMeshes.clear();
  orvane::video::IVideoDriver* driver = RenderDriver();
  if (driver == nullptr) return;
  const orvane::video::SColor green(255, 0, 200, 0);
  std::vector<SColoredVertex> vertices;
  std::vector<uint16_t> indices;
  // Splits the boxes into parts that 16-bit indices can address: the last box of a full part uses
  // vertices 8 * 8191 = 65528 to 65535. With 10000 boxes the parts hold 8192 and 1808.
  for (size_t first = 0; first < m_boxes.size(); first += kBoxesPerPart) {
    const size_t count = std::min(kBoxesPerPart, m_boxes.size() - first);
    vertices.clear();
    indices.clear();
    for (size_t k = 0; k < count; ++k) {
      for (const orvane::core::vector3df& corner : m_boxes[first + k].Corners)
        vertices.push_back(SColoredVertex{corner, green});
      // k counts from the start of the part, not of the list, because each part has its own vertex
      // buffer. Box 2 of a part joins vertices 16 and 17 as its first edge.
      for (uint16_t edge : kBoxEdges) indices.push_back(static_cast<uint16_t>(8 * k + edge));
    }
    // A part whose mesh buffer cannot be created is left out, and the other parts are still shown.
    if (auto mesh = CreateColoredMeshBuffer(
            *driver, vertices.data(), static_cast<orvane::u32>(vertices.size()), indices.data(),
            static_cast<orvane::u32>(indices.size()), orvane::video::EPT_LINES))
      m_displayMeshes.push_back(mesh);
  }
}

void CDynamicOcclusionBuilder::Render() {
  if (m_exportFlag || !m_showOccluders || m_displayMeshes.empty()) return;
  orvane::video::IVideoDriver* driver = RenderDriver();
  if (driver == nullptr) return;
  const orvane::video::CMaterialPtr material = driver->getMaterialRendererManager()->createMaterialInstance(
      driver, orvane::video::EBMR_UNLIT_NON_TEXTURED_NO_DEPTH, 0, nullptr);
  if (!material) return;
  const orvane::u16 color = material->getMaterialRenderer()->findParameterOfType(orvane::video::ESPT_COLOR);
  // 0xFFFF means that the material has no colour parameter; the boxes are then drawn without
  // setting one.
  if (color != 0xFFFF) material->setParameter(color, 0, orvane::video::SColor(255, 255, 255, 0));
  driver->setMaterial(material);
  orvane::core::matrix4 lift;
  // The corners are already in world units, so the world transform only raises the lines by 10
  // along z.
  lift.setTranslation(orvane::core::vector3df(0.0f, 0.0f, 10.0f));
  driver->setTransform(orvane::video::ETS_WORLD, lift);
  for (const auto& mesh : m_displayMeshes) driver->drawMeshBuffer(mesh);
}
