// The one editing tool of the terrain builder: its settings (command, radius,
// shape, mirror, parameter slots, paint tile), the tile and corner under the
// mouse with the target corners around it, the queue of stroke events that
// the current brush command is applied to once per frame, and the outline
// geometry drawn over the terrain.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <vector>

#include "orvane/core/SColor.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/core/vector3d.h"
#include "orvane/scene/ISceneNode.h"

class CTerrain;
class CTerrainTile;
class CTile;

struct STerrainBrushTarget {
  CTerrainTile* tile = nullptr;
  // From the brush centre, in tiles.
  float distance = 0.0f;
  int corner = 0;
};

struct STerrainBrushEvent {
  int x = 0;
  int y = 0;
  // The event of the button press that starts a stroke.
  bool first = false;
};

// One outline vertex: a position and its colour (16 bytes).
struct STerrainBrushOutlineVertex {
  orvane::core::vector3df position;
  orvane::video::SColor colour;
};

class CTerrainBrush {
 public:
  static constexpr int kMaxRadius = 10;
  // The id of the outline's scene node.
  static constexpr int kOutlineNodeId = 1234;
  static constexpr int kIntSlots = 4;
  static constexpr int kColourSlots = 3;
  static constexpr int kColorSlots = kColourSlots;
  static constexpr int kBoolSlots = 4;

  // Brush command ids the terrain scene node draws for.
  static constexpr int kTilePaint = 8;
  static constexpr int kEraseTile = 9;
  static constexpr int kPaintCollision = 12;
  static constexpr int kForceExport = 13;

  CTerrainBrush();
  ~CTerrainBrush();
  CTerrainBrush(const CTerrainBrush&) = delete;
  CTerrainBrush& operator=(const CTerrainBrush&) = delete;

  void SetTerrain(CTerrain* terrain);
  CTerrain* GetTerrain() const { return m_pTerrain; }
  void SetCommand(int id) { m_CommandId = id; }
  int GetCommandId() const { return m_CommandId; }
  void SetPaintTile(CTile* tile) { m_pPaintTile = tile; }
  CTile* GetPaintTile() const { return m_pPaintTile; }
  // Clamped to 0..kMaxRadius, whatever sets it: the target list and the
  // outline's 16-bit indices are sized for that limit.
  void SetRadius(int radius);
  int GetRadius() const { return m_Radius; }
  void SetShape(int shape) { m_Shape = shape; }
  int GetShape() const { return m_Shape; }
  void SetMirror(bool on) { m_bMirror = on; }
  bool GetMirror() const { return m_bMirror; }
  void SetOutlineMode(int mode) {
    m_OutlineMode = mode;
    m_bDirty = true;
  }
  int GetOutlineMode() const { return m_OutlineMode; }
  // Slots outside the arrays are ignored (setters) or read as 0 / white.
  void SetIntValue(int i, int value);
  int GetIntValue(int i) const;
  void SetColorValue(int i, orvane::video::SColor colour);
  orvane::video::SColor GetColor(int i) const;
  void SetBoolValue(int i, bool value);
  bool GetBoolValue(int i) const;
  void ToggleBoolValue(int i);
  void MarkDirty() { m_bDirty = true; }
  bool IsDirty() const { return m_bDirty; }
  CTerrainTile* GetHoveredTile() const { return m_pHoveredTile; }
  int GetHoveredCorner() const { return static_cast<int>(m_HoveredCorner); }
  const orvane::core::vector3df& GetLastHitPoint() const { return m_LastHitPoint; }
  int GetTargetCount() const { return static_cast<int>(m_Targets.size()); }
  // Front to back: the newest target first.
  const std::list<STerrainBrushTarget>& GetTargets() const { return m_Targets; }
  int GetMouseX() const { return m_MouseX; }
  int GetMouseY() const { return m_MouseY; }
  size_t GetQueuedEventCount() const { return m_Events.size(); }

  void SetMousePosition(int x, int y);
  void QueueEvent(bool first);
  // Applies the current command once per queued event, in order.
  void ProcessEvents();
  void UpdateTargets(const STerrainBrushEvent& event);
  // The outline of the targets in the current outline mode and its box.
  void BuildOutline(std::vector<STerrainBrushOutlineVertex>& vertices, std::vector<uint16_t>& indices,
                    orvane::core::aabbox3df& box);
  orvane::video::SColor GetOutlineColour() const;

  // The node that draws the outline; the brush holds a reference.
  void SetNode(const orvane::scene::ISceneNodePtr& node) { m_pNode = node; }
  const orvane::scene::ISceneNodePtr& GetNode() const { return m_pNode; }
  // Binds the brush to the terrain being edited: the paint tile becomes the
  // tile set's second tile (its only one in a set of one) and the outline
  // node goes under the terrain's node.
  void Attach();
  void Detach();

 private:
  // Every applied event rebuilds the targets: the list's nodes are kept
  // for the next rebuild instead of being freed and allocated again.
  void ClearTargets() { m_SpareTargets.splice(m_SpareTargets.begin(), m_Targets); }
  void AddTarget(CTerrainTile* tile, float distance) {
    const STerrainBrushTarget target{tile, distance, static_cast<int>(m_HoveredCorner)};
    if (m_SpareTargets.empty()) {
      m_Targets.push_front(target);
      return;
    }
    m_Targets.splice(m_Targets.begin(), m_SpareTargets, m_SpareTargets.begin());
    m_Targets.front() = target;
  }
  void CollectTargets(CTerrainTile* hovered, int radius);
  void MirrorTargets();
  void Pick(int x, int y, CTerrainTile*& tile, int& corner);

  std::list<STerrainBrushTarget> m_Targets;
  std::list<STerrainBrushTarget> m_SpareTargets;
  CTerrain* m_pTerrain = nullptr;
  orvane::scene::ISceneNodePtr m_pNode;
  bool m_bDirty = true;
  bool m_bRepick = false;
  // The outline box's centre column and row: constant.
  int m_CentreColumn = 0;
  int m_CentreRow = 0;
  int m_Radius = 1;
  int m_MouseX = 0;
  int m_MouseY = 0;
  int m_OutlineMode = 0;
  int m_Shape = 0;
  int m_KindMask = 3;
  int m_IntValues[kIntSlots] = {};
  orvane::video::SColor m_ColorValues[kColourSlots] = {orvane::video::SColor(255, 255, 255, 255),
                                                       orvane::video::SColor(255, 255, 255, 255),
                                                       orvane::video::SColor(255, 255, 255, 255)};
  uint8_t m_BoolValues[kBoolSlots] = {};
  CTile* m_pPaintTile = nullptr;
  CTerrainTile* m_pHoveredTile = nullptr;
  uint32_t m_HoveredCorner = 0;
  orvane::core::vector3df m_LastHitPoint;
  orvane::core::vector3df m_HitPoint;
  int m_CommandId = 0;
  bool m_bMirror = false;
  std::deque<STerrainBrushEvent> m_Events;
};
