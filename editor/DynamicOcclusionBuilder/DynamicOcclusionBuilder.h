// The dynamic-occlusion export of a level: the world boxes of its occluder
// meshes written to "<level>.docc" in the solution's "scene" folder, read
// back into a wire-box display and drawn in the level view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <wx/string.h>

#include "orvane/core/vector3d.h"

class CLevelObject;
namespace orvane::core {
class matrix4;
}
namespace orvane::scene {
class CMeshBuffer;
class ISceneNode;
}  // namespace orvane::scene

// The eight corners of one occluder in world units: the corners of the
// node's own box, (min, min, min), (max, min, min), (max, max, min),
// (min, max, min), then the same four at max z, each placed by the node's
// world transform.
struct SOccluderBox {
  orvane::core::vector3df Corners[8];
};
static_assert(sizeof(SOccluderBox) == 96, "an occluder record is 96 bytes");

class CDynamicOcclusionBuilder {
 public:
  // "DOCC" read as a little-endian 32-bit value, and the format's version.
  static constexpr uint32_t kMagic = 0x43434F44u;
  static constexpr uint32_t kVersion = 20131113u;
  static constexpr size_t kHeaderSize = 12;
  // Boxes a display part holds: 8 vertices each, so that every index of the
  // part fits 16 bits.
  static constexpr size_t kBoxesPerPart = 8192;

  static CDynamicOcclusionBuilder* GetInstance();

  // Writes the occlusion file of the loaded level. A level without occluders
  // writes none and removes the level's file of an earlier export. False,
  // with an error in the log, when the file cannot be written or the old one
  // cannot be removed.
  bool ExportDynamicOcclusion();
  // The level load's export flag: outside export the level's occlusion file
  // is loaded for display.
  void LoadLevelOccluders(bool exportFlag);
  // Draws the loaded boxes; nothing in export mode, when hidden or without
  // boxes.
  void Render();
  void SetShowOccluders(bool show) { m_showOccluders = show; }
  bool IsShowingOccluders() const { return m_showOccluders; }
  bool IsExportMode() const { return m_exportFlag; }

  // The full path of the level's occlusion file; empty without a solution
  // file or a level name.
  wxString GetOcclusionFileName() const;
  // Reads an occlusion file for display; a missing or empty file changes
  // nothing. False, with a warning in the log, for a file that is not an
  // occlusion file (short, wrong magic or version, more boxes claimed than
  // it holds); the display then stays as it was.
  bool LoadOcclusionFile(const wxString& path);

  // The file's bytes for these boxes.
  static std::vector<uint8_t> WriteOcclusionData(const std::vector<SOccluderBox>& boxes);
  // The boxes of a file's bytes; false with the reason when the bytes are not
  // an occlusion file.
  static bool ReadOcclusionData(const uint8_t* data, size_t size, std::vector<SOccluderBox>& boxes,
                                wxString& reason);

  // The boxes last loaded for display and their line meshes (one per
  // kBoxesPerPart boxes; none without a video driver).
  const std::vector<SOccluderBox>& GetDisplayedBoxes() const { return m_boxes; }
  const std::vector<boost::intrusive_ptr<orvane::scene::CMeshBuffer>>& GetDisplayMeshes() const {
    return m_displayMeshes;
  }
  // Drops the boxes and their meshes; the render device calls it before its
  // driver goes, whose buffers the meshes hold.
  void ClearDisplay();

 private:
  CDynamicOcclusionBuilder();
  ~CDynamicOcclusionBuilder();
  CDynamicOcclusionBuilder(const CDynamicOcclusionBuilder&) = delete;
  CDynamicOcclusionBuilder& operator=(const CDynamicOcclusionBuilder&) = delete;

  void CollectOccluderBoxes(const std::vector<CLevelObject*>& objects,
                            std::vector<SOccluderBox>& boxes) const;
  void ShowBoxes(std::vector<SOccluderBox> boxes);

  bool m_showOccluders;
  bool m_exportFlag;
  std::vector<SOccluderBox> m_boxes;
  std::vector<boost::intrusive_ptr<orvane::scene::CMeshBuffer>> m_displayMeshes;
};
